/*
 * Turns the first argument into a request by exact comparison, and builds the texts that main
 * prints for the two informational requests before it takes the guard or creates a window.
 */
#include "CommandLine.h"

#include <string_view>

TCommandLineRequest ReadCommandLine(int argc, const char* const argv[])
{
    // The null test must come before the string_view is made, which cannot be built from a null
    // pointer.
    if (argc < 2 || argv[1] == nullptr)
        return TCommandLineRequest::RunProgram;
    const std::string_view argument = argv[1];
    if (argument == "--version")
        return TCommandLineRequest::PrintVersion;
    if (argument == "--help")
        return TCommandLineRequest::PrintHelp;
    return TCommandLineRequest::RunProgram;
}

std::string VersionText()
{
    // The literals are joined at compile time, so PELMORA_VERSION must expand to a string literal.
    return "pelmora " PELMORA_VERSION "\n";
}

std::string HelpText()
{
    return "Usage: pelmora [--help | --version]\n"
           "\n"
           "Pelmora (ペルモラ), a memo pad filled by picking words from your own vocabulary.\n"
           "Started without an argument it opens its window, or brings forward the window of\n"
           "the copy that already runs for you.\n"
           "\n"
           "  --help     print this help and exit\n"
           "  --version  print the version and exit\n"
           "\n"
           "The manual page pelmora(1) describes its files and settings.\n";
}
