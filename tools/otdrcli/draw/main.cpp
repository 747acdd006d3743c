// otdrcli-draw: the commands of otdrcli that draw (and so need Qt), started by otdrcli with its
// own arguments. Each command is a source of this folder; otdrcli compiles the same sources
// without their code, so that it lists them and hands them over here.
#include "Command.h"

#include <iostream>

namespace {

int notADrawingCommand(int, char** argv)
{
    std::cerr << "otdrcli-draw: '" << argv[1] << "' is not a drawing command (run it with otdrcli)\n";
    return kExitUsage;
}

} // namespace

int main(int argc, char** argv)
{
    return runCliMain(argc, argv, &notADrawingCommand);
}
