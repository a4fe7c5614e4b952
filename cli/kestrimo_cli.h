#pragma once

#include "classlib/cstring.h"

#include <vector>

// kestrimo-cli with the arguments after the program's name; returns the exit
// status. The entry of each platform (main_posix.cpp, main_win.cpp) hands the
// arguments over as text.
int RunKestrimoCli(const std::vector<CString>& arguments);
