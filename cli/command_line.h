#pragma once

#include "classlib/cstring.h"

#include <vector>

enum class Overwrite { Ask, Always, Never };
enum class Verbosity { Quiet, Normal, Verbose };

// What kestrimo-cli was asked to do.
struct Options {
    enum class Action { Convert, ShowHelp, ShowVersion };
    Action action = Action::Convert;
    CString outputFolder;  // empty: asked for on the terminal
    Overwrite overwrite = Overwrite::Ask;
    Verbosity verbosity = Verbosity::Normal;
    std::vector<CString> files;

    // "-" as the only file: standard input cleaned to standard output.
    bool IsFilter() const { return files.size() == 1 && files[0] == u"-"; }
};

// Reads the arguments after the program's name, as the usual command-line tools
// do: short options may share one argument ("-qv", "-oDIR"), long ones take
// their value after "=" or as the next argument, "--" ends the options. False
// for bad usage, with `problem` saying what is wrong.
bool ParseCommandLine(const std::vector<CString>& arguments, Options& options, CString& problem);

// The text of --help.
CString UsageText();
