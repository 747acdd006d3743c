/*
 * Holds the command table and the program's entry logic. Each OTDRCLI_COMMAND inserts its command
 * into a function-local static vector kept sorted by name, so the order in which sources register
 * does not matter. runCliMain answers the top-level help words and looks up the command. It then
 * answers --help before anything runs and hands a command without run to runExternal. Otherwise it
 * runs the command on std::cout and std::cerr, and a failed write to standard output becomes
 * kExitFailure.
 */
#include "Command.h"

#include <algorithm>
#include <cstring>
#include <iostream>

namespace {

std::vector<CliCommand>& table()
{
    // The function-local static is constructed on first use, so registrations from other sources'
    // static initialisers never reach an unconstructed vector.
    static std::vector<CliCommand> commands;
    return commands;
}

// `--help` anywhere before a "--" that ends the options.
bool asksForHelp(int argc, char** argv, int first)
{
    // Option values are not told apart from options, so "--help" given as some option's value
    // still asks for help.
    for (int i = first; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            return false;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return true;
    }
    return false;
}

} // namespace

bool registerCliCommand(const CliCommand& command)
{
    auto& commands = table();
    // lower_bound inserts a duplicate name before the existing entry. findCliCommand then finds
    // the one registered last.
    const auto at = std::lower_bound(commands.begin(), commands.end(), command,
        [](const CliCommand& a, const CliCommand& b) { return std::strcmp(a.name, b.name) < 0; });
    commands.insert(at, command);
    return true;
}

const std::vector<CliCommand>& cliCommands()
{
    return table();
}

const CliCommand* findCliCommand(const std::string& name)
{
    // A linear search; the sorting serves the listings.
    for (const CliCommand& c : cliCommands())
        if (name == c.name)
            return &c;
    return nullptr;
}

std::string cliUsage(const CliCommand& command)
{
    std::string usage = std::string("otdrcli ") + command.name;
    // A null or empty synopsis adds no trailing space.
    if (command.args && *command.args)
        usage += std::string(" ") + command.args;
    return usage;
}

void printCliCommandHelp(const CliCommand& command, std::ostream& out)
{
    out << "usage: " << cliUsage(command) << "\n\n" << command.summary << "\n";
    const std::string help = command.help ? command.help : "";
    if (!help.empty())
        out << '\n' << help;
    // The header is added unless the help text already has an "options:" line, so --help joins the
    // command's own list. For help "Shows a trace.\n" a new "options:" block is opened.
    if (help.rfind("options:\n", 0) != 0 && help.find("\noptions:\n") == std::string::npos)
        out << "\noptions:\n";
    out << "  --help                     print this text\n";
}

void printCliUsage(std::ostream& out)
{
    std::size_t width = 0;
    for (const CliCommand& c : cliCommands())
        width = std::max(width, std::strlen(c.name));
    out << "usage: otdrcli COMMAND [ARGUMENTS]\n"
           "       otdrcli COMMAND --help\n\ncommands:\n";
    for (const CliCommand& c : cliCommands())
        out << "  " << c.name << std::string(width + 2 - std::strlen(c.name), ' ') << c.summary << '\n';
    out << "\nusage of each command:\n";
    for (const CliCommand& c : cliCommands())
        out << "  " << cliUsage(c) << '\n';
}

int runCliMain(int argc, char** argv, int (*runExternal)(int argc, char** argv))
{
    // Unsyncing lets iostreams buffer on their own. Output written through C stdio may then appear
    // out of order with it.
    std::ios::sync_with_stdio(false);
    if (argc < 2) {
        printCliUsage(std::cerr);
        return kExitUsage;
    }
    const std::string name = argv[1];
    if (name == "help" || name == "--help" || name == "-h") {
        printCliUsage(std::cout);
        return kExitOk;
    }
    const CliCommand* command = findCliCommand(name);
    if (!command) {
        std::cerr << "otdrcli: unknown command '" << name << "'\n";
        printCliUsage(std::cerr);
        return kExitUsage;
    }
    // Help is checked only after the lookup, so "otdrcli nosuch --help" reports the unknown
    // command.
    if (asksForHelp(argc, argv, 2)) {
        printCliCommandHelp(*command, std::cout);
        return kExitOk;
    }
    // The external runner gets the full argv, command name included.
    if (!command->run)
        return runExternal(argc, argv);
    const std::vector<std::string> args(argv + 2, argv + argc);
    const int code = command->run(args, std::cout, std::cerr);
    // Flushing before the stream test catches write failures that would otherwise surface only at
    // exit. Such a failure overrides the command's own exit code.
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "otdrcli: cannot write to standard output\n";
        return kExitFailure;
    }
    return code;
}
