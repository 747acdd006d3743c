// otdrcli: the command-line companion of the OTDR program (no window, no display). The first
// argument names the command; each command is a source of its own that registers itself.
// otdrcli loads no Qt library, so that it starts fast: the commands that draw run in the
// executable otdrcli-draw from otdrcli's own folder, which otdrcli replaces itself with.
#include "Command.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <unistd.h>

namespace {

constexpr const char* kDrawingProgram = "otdrcli-draw";

int runDrawingCommand(int argc, char** argv)
{
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path program =
        (ec ? std::filesystem::path(argv[0]).parent_path() : self.parent_path()) / kDrawingProgram;
    std::vector<char*> arguments(argv, argv + argc);
    arguments.push_back(nullptr);
    std::cout.flush();
    ::execv(program.c_str(), arguments.data());
    std::cerr << "otdrcli: cannot start " << program.string() << " for the command '" << argv[1]
              << "': " << std::strerror(errno) << '\n';
    return kExitFailure;
}

} // namespace

int main(int argc, char** argv)
{
    return runCliMain(argc, argv, &runDrawingCommand);
}
