/*
 * Hands the wide arguments after the program's name, as text, to kestrimo-cli.
 */
#include "kestrimo_cli.h"

#include "classlib/wide_win.h"

#include <vector>

int wmain(int argc, wchar_t** argv)
{
    std::vector<CString> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.push_back(FromWide(argv[i]));
    }
    return RunKestrimoCli(arguments);
}
