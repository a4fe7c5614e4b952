/*
 * Turns kestrimo-cli's arguments into Options in a single pass. Each argument is taken as a file,
 * as "--", as a long option, or as a cluster of short letters. The flags go into Seen and are
 * checked against each other only after the last argument, so their order never matters; they then
 * become the overwrite and verbosity settings. Help and version return at once, before any check.
 * After the flags, the file list is checked: at least one file, "-" only on its own, and no output
 * folder with "-". On false, `problem` holds the reason.
 */
#include "command_line.h"

namespace {

constexpr const char16_t* kUsage =
    u"Usage: kestrimo-cli [OPTION]... FILE...\n"
    u"       kestrimo-cli [-q] -\n"
    u"\n"
    u"Writes a copy of each FILE without its POBS table into the output folder,\n"
    u"named \"[NO-POBS]\" + the file's name. FILE is only read. The files are\n"
    u"handled in the order given, as the files of one drop on Kestrimo's window.\n"
    u"Line ends become CR LF; every other byte is copied as it is. With - as the\n"
    u"only FILE, standard input is cleaned to standard output.\n"
    u"\n"
    u"  -o, --output=DIR    the output folder; without it the folder is asked for\n"
    u"                      on the terminal (an empty answer cancels)\n"
    u"      --overwrite     replace existing outputs without asking\n"
    u"      --no-overwrite  keep existing outputs without asking\n"
    u"  -q, --quiet         print nothing but errors\n"
    u"  -v, --verbose       also name each output written\n"
    u"  -h, --help          show this text and exit\n"
    u"      --version       show the version and exit\n"
    u"      --              end the options: every later argument is a FILE\n"
    u"\n"
    u"An existing output is asked about on the terminal when standard input is\n"
    u"one: y replaces it, n keeps it, a replaces it and the rest, q keeps it and\n"
    u"the rest. Otherwise it is kept, and named on standard error, unless\n"
    u"--overwrite is given. Failures and notes go to standard error; the count\n"
    u"of files generated goes to standard output. A file that takes longer than\n"
    u"a second shows its progress when standard error is a terminal.\n"
    u"\n"
    u"Exit status: 0 when every file was converted or kept by choice; 1 when a\n"
    u"file could not be opened or created, or the folder question was cancelled;\n"
    u"2 when a read or write error ended the run, the output folder is unusable,\n"
    u"standard output failed, or for bad usage; 128 + the signal's number when\n"
    u"interrupted.\n"
    u"\n"
    u"The manual: man kestrimo-cli";

// Compares code unit by code unit until the prefix's NUL. An empty prefix always matches, and a
// text shorter than the prefix never does.
bool StartsWith(const CString& text, const char16_t* prefix)
{
    std::size_t i = 0;
    for (; prefix[i] != u'\0'; ++i) {
        if (i >= text.GetLength() || text[i] != prefix[i]) {
            return false;
        }
    }
    return true;
}

// `start` must not exceed the length; a start equal to the length gives an empty text.
CString After(const CString& text, std::size_t start)
{
    return CString(text.GetString() + start, text.GetLength() - start);
}

// What the options said, before they are checked against each other.
struct Seen {
    bool overwrite = false;
    bool noOverwrite = false;
    bool quiet = false;
    bool verbose = false;
    // A folder was given, which is needed to reject -o when "-" is the input.
    bool output = false;
};

// The folder of -o or --output: `attached` when it came in the same argument,
// otherwise the next argument.
bool TakeFolder(const std::vector<CString>& arguments, std::size_t& index, const CString* attached, Options& options,
                Seen& seen, CString& problem)
{
    // When the folder is the next argument, `index` moves onto it, so the caller's loop skips it.
    // "-o -q" therefore takes "-q" as the folder.
    if (attached) {
        options.outputFolder = *attached;
    } else if (index + 1 < arguments.size()) {
        options.outputFolder = arguments[++index];
    } else {
        options.outputFolder = CString();
    }
    // "--output=", or -o or --output as the last argument, all leave the folder empty and fail. A
    // later -o replaces an earlier one.
    if (options.outputFolder.IsEmpty()) {
        problem = u"-o needs a folder";
        return false;
    }
    seen.output = true;
    return true;
}

}  // namespace

CString UsageText()
{
    return kUsage;
}

bool ParseCommandLine(const std::vector<CString>& arguments, Options& options, CString& problem)
{
    Seen seen;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const CString& argument = arguments[i];
        // Arguments shorter than two characters, and those not starting with '-', are files, so
        // "-" alone is a file; after "--", every argument is a file.
        if (optionsEnded || argument.GetLength() < 2 || argument[0] != u'-') {
            options.files.push_back(argument);  // "-" too: standard input
        } else if (argument == u"--") {
            optionsEnded = true;
        } else if (StartsWith(argument, u"--output=")) {
            // 9 is the length of "--output=": "--output=out" gives "out".
            const CString folder = After(argument, 9);
            if (!TakeFolder(arguments, i, &folder, options, seen, problem)) {
                return false;
            }
        } else if (argument == u"--output") {
            if (!TakeFolder(arguments, i, nullptr, options, seen, problem)) {
                return false;
            }
        } else if (argument == u"--help") {
            // Returning at once leaves later arguments unread, so "--help --bogus" still shows
            // help.
            options.action = Options::Action::ShowHelp;
            return true;
        } else if (argument == u"--version") {
            options.action = Options::Action::ShowVersion;
            return true;
        } else if (argument == u"--overwrite") {
            seen.overwrite = true;
        } else if (argument == u"--no-overwrite") {
            seen.noOverwrite = true;
        } else if (argument == u"--quiet") {
            seen.quiet = true;
        } else if (argument == u"--verbose") {
            seen.verbose = true;
        } else if (argument[1] == u'-') {
            problem = u"unknown option " + argument;
            return false;
        } else {
            // Letters are read left to right: "-qv" sets both. 'o' takes the rest of the argument
            // as the folder ("-qoDIR" gives "DIR"), or the next argument when nothing follows it,
            // and then ends the cluster.
            for (std::size_t j = 1; j < argument.GetLength(); ++j) {
                const char16_t letter = argument[j];
                if (letter == u'o') {
                    const CString folder = After(argument, j + 1);
                    if (!TakeFolder(arguments, i, folder.IsEmpty() ? nullptr : &folder, options, seen, problem)) {
                        return false;
                    }
                    break;
                }
                // As with --help, earlier letters are kept and the rest is ignored.
                if (letter == u'h') {
                    options.action = Options::Action::ShowHelp;
                    return true;
                }
                if (letter == u'q') {
                    seen.quiet = true;
                } else if (letter == u'v') {
                    seen.verbose = true;
                } else {
                    problem = u"unknown option -" + CString(&letter, 1);
                    return false;
                }
            }
        }
    }

    // Repeating an option is allowed; only opposite options conflict.
    if (seen.overwrite && seen.noOverwrite) {
        problem = u"--overwrite and --no-overwrite exclude each other";
        return false;
    }
    if (seen.quiet && seen.verbose) {
        problem = u"-q and -v exclude each other";
        return false;
    }
    // Neither option means each existing output is asked about.
    options.overwrite = seen.overwrite ? Overwrite::Always : seen.noOverwrite ? Overwrite::Never : Overwrite::Ask;
    options.verbosity = seen.quiet ? Verbosity::Quiet : seen.verbose ? Verbosity::Verbose : Verbosity::Normal;
    // Help and version have already returned, so only a conversion needs files.
    if (options.files.empty()) {
        problem = u"no files given";
        return false;
    }
    for (const CString& file : options.files) {
        if (file == u"-" && options.files.size() > 1) {
            problem = u"- (standard input) must be the only file";
            return false;
        }
    }
    if (options.IsFilter() && seen.output) {
        problem = u"-o has no use with -: the cleaned text goes to standard output";
        return false;
    }
    return true;
}
