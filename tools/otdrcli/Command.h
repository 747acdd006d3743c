// otdrcli's command table. Each command lives in its own source (a *Command.cpp file) and adds
// itself to the table with OTDRCLI_COMMAND; main.cpp dispatches on the first argument.
//
// Commands that draw (their sources live in draw/) need Qt. otdrcli itself never loads Qt: it
// knows a drawing command only by its texts (run is nullptr) and hands it to the executable
// otdrcli-draw beside it, which holds the same commands with their code.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

struct CliCommand {
    const char* name;     // the word on the command line, e.g. "info"
    const char* args;     // argument synopsis for the usage text, e.g. "FILE"
    const char* summary;  // one line for the usage text
    const char* help;     // what `otdrcli NAME --help` adds to the usage line: what the command
                          // does, then its options one per line ("  --name VALUE  what it does")
    // Runs with the arguments after the command name; returns the exit code. nullptr for a
    // drawing command in otdrcli: otdrcli-draw runs it.
    int (*run)(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
};

// Exit codes shared by the commands.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // the work could not be done (unreadable file, ...)
inline constexpr int kExitUsage = 2;    // wrong arguments
inline constexpr int kExitRejected = 3; // the work was done and something failed its limits

// The table, sorted by name.
const std::vector<CliCommand>& cliCommands();
bool registerCliCommand(const CliCommand& command);
const CliCommand* findCliCommand(const std::string& name);

// Usage line of one command, for its own argument errors.
std::string cliUsage(const CliCommand& command);
// The usage line, the help text of the command and the --help line.
void printCliCommandHelp(const CliCommand& command, std::ostream& out);
// The list of commands for `otdrcli --help`: one line per command, its name first.
void printCliUsage(std::ostream& out);

// Runs the command named by argv[1] with the rest of the arguments (`PROGRAM --help` and
// `PROGRAM COMMAND --help` print help). A command without code is handed to `runExternal`,
// which gets argv unchanged and returns the exit code.
int runCliMain(int argc, char** argv, int (*runExternal)(int argc, char** argv));

#define OTDRCLI_CONCAT2(a, b) a##b
#define OTDRCLI_CONCAT(a, b) OTDRCLI_CONCAT2(a, b)
// At namespace scope in a command's source:
//   OTDRCLI_COMMAND({"info", "FILE", "summary", kHelp, &runInfo})
#define OTDRCLI_COMMAND(...) \
    namespace { \
    [[maybe_unused]] const bool OTDRCLI_CONCAT(otdrcliRegistered, __LINE__) = registerCliCommand(__VA_ARGS__); \
    }

// The run member of a drawing command: its function in otdrcli-draw (built with
// OTDRCLI_DRAWING), nullptr in otdrcli.
#ifdef OTDRCLI_DRAWING
#define OTDRCLI_DRAWING_RUN(function) (&function)
#else
#define OTDRCLI_DRAWING_RUN(function) nullptr
#endif
