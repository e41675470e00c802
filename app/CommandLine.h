#pragma once
// The command line: the program reads its first argument only, and knows two. Anything else
// starts the program as if there were no argument.

#include <string>

enum class TCommandLineRequest {
    RunProgram,
    PrintVersion, // --version
    PrintHelp, // --help
};

TCommandLineRequest ReadCommandLine(int argc, const char* const argv[]);

// What --version prints: "pelmora <version>" and a line end.
std::string VersionText();

// What --help prints: the usage and what the program does, in a few lines.
std::string HelpText();
