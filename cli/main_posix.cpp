#include "kestrimo_cli.h"

#include "classlib/utf8.h"

#include <csignal>
#include <vector>

int main(int argc, char** argv)
{
    // A reader that went away is a write error to report once, not a signal
    // that ends the program without a word.
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<CString> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.push_back(FromUtf8(argv[i]));
    }
    return RunKestrimoCli(arguments);
}
