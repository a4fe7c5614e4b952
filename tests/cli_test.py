#!/usr/bin/python3
"""kestrimo-cli as its users run it: real files, real exit codes, real streams, real terminals.

Usage: cli_test.py CLI [UNITTEST_OPTION...] [--wine WINE_RUN ARG...]
With --wine, CLI is the Windows build, started through the command that follows
(cmake/wine-run with its options), and paths are handed over as Wine spells them
(Z:\\...). Wine gives a Windows program no console here, so the terminal cases run
natively only, on pseudo-terminals.
"""
import os
import pty
import re
import select
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from kill_test import wait_until_read

CLI = None
WINE_RUN = None
REPOSITORY = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def program_path(path):
    """A path as the program under test spells it."""
    if WINE_RUN:
        return "Z:" + path.replace("/", "\\")
    return path


def separator():
    return "\\" if WINE_RUN else "/"


def reason(native, wine):
    """The system's own error text, as the platform under test words it."""
    return wine if WINE_RUN else native


def project_version():
    """The version as the build's one place, the project's, has it."""
    with open(os.path.join(REPOSITORY, "CMakeLists.txt")) as f:
        return re.search(r"project\(Kestrimo VERSION ([0-9.]+)", f.read()).group(1)


def command(*arguments):
    base = [*WINE_RUN, CLI] if WINE_RUN else [CLI]
    return base + list(arguments)


def text_of(data):
    text = data.decode("utf-8")
    if WINE_RUN:
        # A Windows program ends its text lines with CR LF.
        text = text.replace("\r\n", "\n")
    return text


def without_wine_notes(err):
    # Wine's own diagnostics (such as volumes it cannot read a label from) are not the program's.
    return "".join(line for line in err.splitlines(keepends=True) if not line.startswith("wine: "))


def run_bytes(*arguments, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, data=None):
    """Runs the program; standard output comes back as bytes, standard error as text."""
    done = subprocess.run(command(*arguments), stdin=stdin if data is None else None, input=data, stdout=stdout,
                          stderr=subprocess.PIPE, timeout=120)
    return done.returncode, done.stdout, without_wine_notes(text_of(done.stderr))


def run(*arguments, **streams):
    status, out, err = run_bytes(*arguments, **streams)
    return status, text_of(out or b""), err


class Files(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory(prefix="kestrimo-cli-")
        self.root = self.scratch.name
        self.out = os.path.join(self.root, "out")
        os.mkdir(self.out)

    def tearDown(self):
        self.scratch.cleanup()

    def input(self, name, data):
        path = os.path.join(self.root, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def output(self, name):
        with open(os.path.join(self.out, "[NO-POBS]" + name), "rb") as f:
            return f.read()

    def existing_output(self, name, data=b"old\r\n"):
        with open(os.path.join(self.out, "[NO-POBS]" + name), "wb") as f:
            f.write(data)

    def output_path(self, name):
        return program_path(self.out) + separator() + "[NO-POBS]" + name


A_XER = b"%T\tOBS\r\n1\r\n%T\tPOBS\r\n2\r\n%T\tTASK\r\n3\n%E"
A_CLEAN = b"%T\tOBS\r\n1\r\n%T\tTASK\r\n3\r\n%E\r\n"


class Invocations(Files):
    """One table: what is on the command line, what exists, and the exit status,
    standard output and standard error that must come of it. In the texts, {out}
    is the output folder, {root} the folder of the inputs, {sep} the separator,
    {a} the input a.xer, {a_out} its output, each as the program spells it."""

    CASES = [
        # name, arguments, existing output of a.xer (None: none), status, stdout, stderr, a.xer's output afterwards
        ("-o DIR", ["-o", "{out}", "{a}"], None, 0, "1 files generated in the specified folder[{out}]\n", "", A_CLEAN),
        ("-oDIR", ["-o{out}", "{a}"], None, 0, "1 files generated in the specified folder[{out}]\n", "", A_CLEAN),
        ("--output DIR", ["--output", "{out}", "{a}"], None, 0, "1 files generated in the specified folder[{out}]\n",
         "", A_CLEAN),
        ("--output=DIR", ["--output={out}", "{a}"], None, 0, "1 files generated in the specified folder[{out}]\n", "",
         A_CLEAN),
        ("options after the files", ["{a}", "-o", "{out}"], None, 0,
         "1 files generated in the specified folder[{out}]\n", "", A_CLEAN),
        ("short options together", ["-vo", "{out}", "{a}"], None, 0,
         "1 files generated in the specified folder[{out}]\n", "kestrimo-cli: wrote {a_out}\n", A_CLEAN),
        ("-q prints nothing but errors", ["-q", "-o", "{out}", "{a}", "{root}{sep}missing.xer"], None, 1, "",
         "Failed to open file {root}{sep}missing.xer: {no_such_file}\n", A_CLEAN),
        ("-v names each output written", ["-v", "-o", "{out}", "{a}"], None, 0,
         "1 files generated in the specified folder[{out}]\n", "kestrimo-cli: wrote {a_out}\n", A_CLEAN),
        ("failures tell why, the rest goes on",
         ["-o", "{out}", "{root}{sep}missing.xer", "{root}", "{a}"], None, 1,
         "1 files generated in the specified folder[{out}]\n",
         "Failed to open file {root}{sep}missing.xer: {no_such_file}\nFailed to open file {root}: is a folder\n",
         A_CLEAN),
        ("an output in the way is a folder", ["--overwrite", "-o", "{out}", "{a}"], "folder", 1,
         "0 files generated in the specified folder[{out}]\n", "Failed to open file {a_out}: is a folder\n", "folder"),
        ("a path of 260 characters", ["-o", "{out}", "{long}"], None, 1,
         "0 files generated in the specified folder[{out}]\n",
         "Failed to open file {long}: path of 260 characters or more\n", None),
        ("an existing output is kept and said", ["-o", "{out}", "{a}"], b"old\r\n", 0,
         "0 files generated in the specified folder[{out}]\n",
         "kestrimo-cli: kept existing {a_out} (--overwrite replaces it)\n", b"old\r\n"),
        ("--no-overwrite keeps it and says so", ["--no-overwrite", "-o", "{out}", "{a}"], b"old\r\n", 0,
         "0 files generated in the specified folder[{out}]\n",
         "kestrimo-cli: kept existing {a_out} (--overwrite replaces it)\n", b"old\r\n"),
        ("-q keeps it without a word", ["-q", "-o", "{out}", "{a}"], b"old\r\n", 0, "", "", b"old\r\n"),
        ("--overwrite replaces it", ["--overwrite", "-o", "{out}", "{a}"], b"old\r\n", 0,
         "1 files generated in the specified folder[{out}]\n", "", A_CLEAN),
        ("a missing output folder: one line, nothing converted", ["-o", "{root}{sep}gone", "{a}", "{a}", "{a}"], None,
         2, "", "kestrimo-cli: cannot use output folder {root}{sep}gone: {no_such_folder_given}\n", None),
        ("an output folder that is a file", ["-o", "{a}", "{a}"], None, 2, "",
         "kestrimo-cli: cannot use output folder {a}: not a folder\n", None),
        ("--version", ["--version"], None, 0, "kestrimo-cli {version}\n", "", None),
        ("-- ends the options", ["-o", "{out}", "--", "{dash}"], None, 0,
         "1 files generated in the specified folder[{out}]\n", "", None),
    ]

    USAGE_ERRORS = [
        ("no files", ["-o", "{out}"], "no files given"),
        ("an unknown option", ["--frobnicate", "{a}"], "unknown option --frobnicate"),
        ("an unknown short option", ["-x", "{a}"], "unknown option -x"),
        ("-o without a folder", ["{a}", "-o"], "-o needs a folder"),
        ("--output= without a folder", ["--output=", "{a}"], "-o needs a folder"),
        ("--overwrite with --no-overwrite", ["--overwrite", "--no-overwrite", "-o", "{out}", "{a}"],
         "--overwrite and --no-overwrite exclude each other"),
        ("--no-overwrite with --overwrite", ["--no-overwrite", "-o", "{out}", "{a}", "--overwrite"],
         "--overwrite and --no-overwrite exclude each other"),
        ("-q with -v", ["-qv", "-o", "{out}", "{a}"], "-q and -v exclude each other"),
        ("no folder and no terminal", ["{a}"], "no output folder: give -o DIR, or run on a terminal to be asked"),
        ("- with other files", ["-o", "{out}", "{a}", "-"], "- (standard input) must be the only file"),
        ("- with -o", ["-o", "{out}", "-"], "-o has no use with -: the cleaned text goes to standard output"),
    ]

    def values(self):
        root = program_path(self.root)
        return {
            "out": program_path(self.out),
            "root": root,
            "sep": separator(),
            "a": program_path(self.input("a.xer", A_XER)),
            "a_out": self.output_path("a.xer"),
            "dash": program_path(self.input("-dash.xer", b"dash\n")),
            "long": root + separator() + "n" * (259 - len(root)),
            "version": project_version(),
            "no_such_file": reason("No such file or directory", "File not found."),
            "no_such_folder_given": reason("No such file or directory", "File not found."),
        }

    def test_the_table_of_invocations(self):
        for name, arguments, existing, status, out, err, afterwards in self.CASES:
            with self.subTest(name):
                values = self.values()
                for entry in os.listdir(self.out):
                    path = os.path.join(self.out, entry)
                    os.rmdir(path) if os.path.isdir(path) else os.remove(path)
                if existing == "folder":
                    os.mkdir(os.path.join(self.out, "[NO-POBS]a.xer"))
                elif existing is not None:
                    self.existing_output("a.xer", existing)
                got = run(*[a.format(**values) for a in arguments])
                self.assertEqual(got, (status, out.format(**values), err.format(**values)))
                if afterwards == "folder":
                    self.assertTrue(os.path.isdir(os.path.join(self.out, "[NO-POBS]a.xer")))
                elif afterwards is not None:
                    self.assertEqual(self.output("a.xer"), afterwards)
                elif name.startswith("a missing") or name.startswith("an output folder"):
                    self.assertEqual(os.listdir(self.out), [], "nothing is converted")

    def test_bad_usage_exits_2_with_a_hint_and_converts_nothing(self):
        for name, arguments, problem in self.USAGE_ERRORS:
            with self.subTest(name):
                values = self.values()
                got = run(*[a.format(**values) for a in arguments])
                self.assertEqual(got, (2, "", "kestrimo-cli: %s\nTry 'kestrimo-cli --help'.\n" % problem))
        self.assertEqual(os.listdir(self.out), [])

    def test_help_in_both_spellings(self):
        for option in ("-h", "--help"):
            with self.subTest(option):
                status, out, err = run(option)
                self.assertEqual((status, err), (0, ""))
                for word in ("-o, --output=DIR", "--overwrite", "--no-overwrite", "-q, --quiet", "-v, --verbose",
                             "--version", "[NO-POBS]", "Exit status"):
                    self.assertIn(word, out)

    def test_inputs_are_never_changed(self):
        data = b"%T\tPOBS\r\nx\r\n\x00\x1a\xff\r"
        a = self.input("a.xer", data)
        run("-o", program_path(self.out), program_path(a))
        run("--overwrite", "-o", program_path(self.out), program_path(a))
        with open(a, "rb") as f:
            run("-", stdin=f)
        with open(a, "rb") as f:
            self.assertEqual(f.read(), data)


def utf16(text, order):
    mark = b"\xff\xfe" if order == "le" else b"\xfe\xff"
    return mark + text.encode("utf-16-" + order)


class Filter(Files):
    """- as the only file: standard input, cleaned, to standard output, and nothing else there."""

    CASES = [
        # name, input, cleaned
        ("bytes", A_XER, A_CLEAN),
        ("an empty input", b"", b""),
        ("UTF-16, little-endian", utf16("%T\tPOBS\nx\n%T\tB\n\u20ac\n", "le"), utf16("%T\tB\r\n\u20ac\r\n", "le")),
        ("UTF-16, big-endian", utf16("a\r\n%T\tpobs\r\n%E", "be"), utf16("a\r\n%E\r\n", "be")),
    ]

    def test_from_a_file_and_from_a_pipe(self):
        for name, data, cleaned in self.CASES:
            path = self.input("in.xer", data)
            with self.subTest(name, stdin="a file"), open(path, "rb") as f:
                self.assertEqual(run_bytes("-", stdin=f), (0, cleaned, ""))
            with self.subTest(name, stdin="a pipe"):
                self.assertEqual(run_bytes("-", data=data), (0, cleaned, ""))
            with self.subTest(name, options="-q"):
                self.assertEqual(run_bytes("-q", "-", data=data), (0, cleaned, ""))

    def test_an_odd_length_after_a_mark(self):
        data = b"\xff\xfe%\x00T\x00\n\x00a"
        # A file's length is known before it is read: bytes, as for the files of a drop.
        with open(self.input("odd.xer", data), "rb") as f:
            self.assertEqual(run_bytes("-", stdin=f), (0, b"\xff\xfe%\x00T\x00\r\n\x00a\r\n", ""))
        # A pipe's is not: taken as UTF-16 on its mark, it fails where half a unit is left.
        status, out, err = run_bytes("-", data=data)
        self.assertEqual((status, err), (2, "kestrimo-cli: cannot read standard input: it ends in half a UTF-16 unit\n"))


class StandardOutputFailures(Files):
    """A full disk or a closed pipe on standard output: one message, exit status 2."""

    def full_disk(self):
        return reason("No space left on device", "Disk full.")

    def closed_pipe(self):
        return reason("Broken pipe", "Pipe not connected.")

    def test_dev_full(self):
        a = self.input("a.xer", A_XER)
        with open("/dev/full", "wb") as full, open(a, "rb") as data:
            self.assertEqual(run("-", stdin=data, stdout=full),
                             (2, "", "kestrimo-cli: cannot write to standard output: %s\n" % self.full_disk()))
            self.assertEqual(run("-o", program_path(self.out), program_path(a), stdout=full),
                             (2, "", "kestrimo-cli: cannot write to standard output: %s\n" % self.full_disk()))
        self.assertEqual(self.output("a.xer"), A_CLEAN, "the files are written all the same")

    def test_a_closed_pipe_gives_one_message(self):
        big = self.input("big.xer", b"%R\t" + b"x" * 100 + b"\r\n" * 200000)
        a = program_path(self.input("a.xer", A_XER))
        reader, writer = os.pipe()
        os.close(reader)
        try:
            with open(big, "rb") as f:
                got = run("-", stdin=f, stdout=writer)
            self.assertEqual(got, (2, "", "kestrimo-cli: cannot write to standard output: %s\n" % self.closed_pipe()))
            got = run("-o", program_path(self.out), a, stdout=writer)
            self.assertEqual(got, (2, "", "kestrimo-cli: cannot write to standard output: %s\n" % self.closed_pipe()))
        finally:
            os.close(writer)


def is_32_bit_windows_program(path):
    with open(path, "rb") as f:
        image = f.read(4096)
    pe = int.from_bytes(image[0x3C:0x40], "little")
    return image[pe:pe + 4] == b"PE\0\0" and int.from_bytes(image[pe + 4:pe + 6], "little") == 0x14C


class Memory(unittest.TestCase):
    """A line longer than a 32-bit process can hold, even large-address aware."""

    def test_exhausted_memory_is_reported_and_leaves_no_output(self):
        if "--wine" not in sys.argv or not is_32_bit_windows_program(sys.argv[1]):
            self.skipTest("only a 32-bit program runs out of address space on one line")
        with tempfile.TemporaryDirectory(prefix="kestrimo-cli-", dir="/dev/shm") as root:
            line = os.path.join(root, "line.xer")
            with open(line, "wb") as f:
                f.truncate(2 << 30)  # two gigabytes of NUL, one line, which UTF-16 makes four
            out = os.path.join(root, "out")
            os.mkdir(out)
            status, stdout, err = run("-o", program_path(out), program_path(line))
            self.assertEqual((status, stdout, err), (2, "", "Out of memory.\n"))
            self.assertEqual(os.listdir(out), [])


class TerminalRun:
    """The program on a real pseudo-terminal, which is also its controlling terminal
    (/dev/tty). Any standard stream can be something else instead: a file, a pipe."""

    def __init__(self, arguments, stdin=None, stdout=None, stderr=None):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            for target, source in ((0, stdin), (1, stdout), (2, stderr)):
                if source is not None:
                    os.dup2(source, target)
            os.execvp(command()[0], command(*arguments))
        self.shown = b""
        self.status = None

    def text(self):
        return self.shown.decode("utf-8", "replace").replace("\r\n", "\n")

    def read(self, until=None, timeout=30):
        """Reads what the terminal shows until `until` is shown, or to the end."""
        deadline = time.monotonic() + timeout
        while until is None or until not in self.text():
            ready, _, _ = select.select([self.fd], [], [], max(0, deadline - time.monotonic()))
            if not ready:
                os.kill(self.pid, signal.SIGKILL)
                raise AssertionError("the program stopped answering; shown so far: %r" % self.shown)
            try:
                chunk = os.read(self.fd, 4096)
            except OSError:
                chunk = b""
            if not chunk:
                if until is not None:
                    raise AssertionError("%r never shown; shown: %r" % (until, self.shown))
                break
            self.shown += chunk

    def answer(self, prompt, line):
        self.read(prompt)
        os.write(self.fd, line.encode("utf-8") + b"\n")

    def end_of_input(self, prompt):
        self.read(prompt)
        os.write(self.fd, b"\x04")

    def finish(self):
        self.read()
        _, status = os.waitpid(self.pid, 0)
        os.close(self.fd)
        self.status = os.waitstatus_to_exitcode(status)
        return self.status


def screen(shown):
    """The lines a terminal is left showing: a CR goes back to the start of its line."""
    lines = []
    for raw in shown.split("\n"):
        line = ""
        for part in raw.split("\r"):
            line = part + line[len(part):]
        lines.append(line.rstrip())
    return [line for line in lines if line]


@unittest.skipIf(WINE_RUN is not None or "--wine" in sys.argv, "Wine gives a Windows program no console here")
class Terminal(Files):
    def question(self, name):
        return "File %s already exists. Overwrite it? [y/N/a/q]" % self.output_path(name)

    def three_existing(self):
        names = ["a.xer", "b.xer", "c.xer"]
        paths = [self.input(name, b"new\n") for name in names]
        for name in names:
            self.existing_output(name)
        return names, paths

    def test_asks_for_the_folder_and_the_overwrite(self):
        a = self.input("a.xer", b"new\n")
        self.existing_output("a.xer")
        run_ = TerminalRun([a])
        run_.answer("please choose output directory:", self.out)
        run_.answer(self.question("a.xer"), "y")
        self.assertEqual(run_.finish(), 0, run_.shown)
        self.assertIn("1 files generated in the specified folder[%s]" % self.out, run_.text())
        self.assertEqual(self.output("a.xer"), b"new\r\n")

    def test_a_folder_that_cannot_be_used_is_asked_for_again(self):
        a = self.input("a.xer", b"a\n")
        run_ = TerminalRun([a])
        run_.answer("please choose output directory:", a)
        run_.read("kestrimo-cli: cannot use output folder %s: not a folder" % a)
        run_.answer("please choose output directory:", self.out)
        self.assertEqual(run_.finish(), 0, run_.shown)
        self.assertEqual(self.output("a.xer"), b"a\r\n")

    def test_an_empty_folder_answer_or_the_end_of_input_cancels(self):
        a = self.input("a.xer", b"a\n")
        for name, cancel in (("empty", lambda r: r.answer("please choose output directory:", "")),
                             ("end of input", lambda r: r.end_of_input("please choose output directory:"))):
            with self.subTest(name):
                run_ = TerminalRun([a])
                cancel(run_)
                self.assertEqual(run_.finish(), 1)
                self.assertNotIn("files generated", run_.text())
                self.assertEqual(os.listdir(self.out), [])

    def test_the_answers_a_and_q_hold_for_the_rest(self):
        cases = [
            # name, answers one by one, outputs replaced afterwards
            ("y, n, then y", ["y", "n", "y"], [True, False, True]),
            ("n, then a: yes to the rest", ["n", "a"], [False, True, True]),
            ("y, then q: no to the rest", ["y", "q"], [True, False, False]),
            ("words and capitals", ["YES", " no ", "All"], [True, False, True]),
            ("an unknown answer is asked again", ["maybe", "y", "n", "n"], [True, False, False]),
        ]
        for name, answers, replaced in cases:
            with self.subTest(name):
                names, paths = self.three_existing()
                run_ = TerminalRun(["-o", self.out] + paths)
                asked = 0
                for answer in answers:
                    if answer == "maybe":
                        run_.answer(self.question(names[asked]), answer)
                        run_.read("Please answer y (yes), n (no), a (yes to the rest) or q (no to the rest).")
                        continue
                    run_.answer(self.question(names[asked]), answer)
                    asked += 1
                self.assertEqual(run_.finish(), 0, run_.shown)
                for name_, new in zip(names, replaced):
                    self.assertEqual(self.output(name_), b"new\r\n" if new else b"old\r\n", name_)
                self.assertEqual(run_.text().count("already exists"), len(answers), "no question after a or q")
                self.assertNotIn("kept existing", run_.text(), "what the user answered needs no note")
                self.assertIn("%d files generated" % sum(replaced), run_.text())

    def test_the_end_of_input_is_no_and_ends_its_line(self):
        names, paths = self.three_existing()
        run_ = TerminalRun(["-o", self.out, paths[0]])
        run_.end_of_input(self.question("a.xer"))
        self.assertEqual(run_.finish(), 0, run_.shown)
        self.assertEqual(self.output("a.xer"), b"old\r\n")
        self.assertIn(self.question("a.xer") + " \n0 files generated", run_.text())

    def test_questions_use_the_terminal_whatever_standard_error_is(self):
        a = self.input("a.xer", b"new\n")
        self.existing_output("a.xer")
        with open(os.path.join(self.root, "log"), "wb") as log:
            run_ = TerminalRun(["-o", self.out, a], stderr=log.fileno())
            run_.answer(self.question("a.xer"), "y")
            self.assertEqual(run_.finish(), 0, run_.shown)
        self.assertEqual(self.output("a.xer"), b"new\r\n")

    def test_no_question_when_standard_input_is_no_terminal(self):
        a = self.input("a.xer", b"new\n")
        self.existing_output("a.xer")
        with open(os.devnull, "rb") as nothing:
            run_ = TerminalRun(["-o", self.out, a], stdin=nothing.fileno())
            self.assertEqual(run_.finish(), 0, run_.shown)
        self.assertEqual(screen(run_.text()), ["kestrimo-cli: kept existing %s (--overwrite replaces it)"
                                               % self.output_path("a.xer"),
                                               "0 files generated in the specified folder[%s]" % self.out])


@unittest.skipIf(WINE_RUN is not None or "--wine" in sys.argv, "Wine gives a Windows program no console here")
class Progress(unittest.TestCase):
    """A file that takes longer than a second shows one updating line on a terminal.
    The program is stopped for a while in the middle of the file, so that the
    file takes that long whatever the speed of the machine."""

    PROGRESS = re.compile(r"big\.xer: \d{1,3}%, \d+\.\d MB/s")

    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory(prefix="kestrimo-progress-", dir="/dev/shm")
        cls.big = os.path.join(cls.scratch.name, "big.xer")
        with open(cls.big, "wb") as f:
            f.write((b"%R\t" + b"x" * 96 + b"\r\n") * 600000)
        cls.out = os.path.join(cls.scratch.name, "out")
        os.mkdir(cls.out)

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def stop_for_a_while(self, run_):
        """Stops the program for longer than a second once it has read a tenth of the file."""

        class Process:
            pid = run_.pid

            @staticmethod
            def poll():
                return None

        self.assertTrue(wait_until_read(Process, self.big, 0.1), "the copy never reached a tenth")
        os.kill(run_.pid, signal.SIGSTOP)
        time.sleep(1.5)
        os.kill(run_.pid, signal.SIGCONT)

    def slow_run(self, options, stderr=None):
        run_ = TerminalRun(options + ["--overwrite", "-o", self.out, self.big], stderr=stderr)
        self.stop_for_a_while(run_)
        self.assertEqual(run_.finish(), 0, run_.shown)
        return run_

    def test_shown_while_the_file_is_slow_and_gone_when_it_is_done(self):
        run_ = self.slow_run([])
        self.assertRegex(run_.text(), self.PROGRESS)
        self.assertEqual(screen(run_.text()), ["1 files generated in the specified folder[%s]" % self.out])

    def test_never_with_q_nor_when_standard_error_is_no_terminal(self):
        run_ = self.slow_run(["-q"])
        self.assertEqual(run_.text(), "")
        with tempfile.TemporaryFile() as log:
            run_ = self.slow_run([], stderr=log.fileno())
            log.seek(0)
            self.assertEqual(log.read(), b"")
        self.assertEqual(run_.text(), "1 files generated in the specified folder[%s]\n" % self.out)

    def test_an_interruption_leaves_the_line_and_starts_its_own(self):
        for name in os.listdir(self.out):
            os.remove(os.path.join(self.out, name))
        run_ = TerminalRun(["--overwrite", "-o", self.out, self.big])
        self.stop_for_a_while(run_)
        run_.read("MB/s")
        # Stopped again before the signal, so that the file cannot be done first.
        os.kill(run_.pid, signal.SIGSTOP)
        os.kill(run_.pid, signal.SIGINT)
        os.kill(run_.pid, signal.SIGCONT)
        self.assertEqual(run_.finish(), 128 + signal.SIGINT, run_.shown)
        lines = screen(run_.text())
        self.assertEqual(len(lines), 2, lines)
        self.assertRegex(lines[0], self.PROGRESS)
        self.assertEqual(lines[1], "kestrimo-cli: interrupted (SIGINT); nothing half-written is left")
        self.assertEqual(os.listdir(self.out), [], "nothing half-written")

    def test_a_pipe_shows_what_was_read(self):
        reader, writer = os.pipe()
        with open(os.devnull, "wb") as nowhere:
            run_ = TerminalRun(["-"], stdin=reader, stdout=nowhere.fileno())
        os.close(reader)
        block = (b"%R\t" + b"x" * 96 + b"\r\n") * 10000
        os.write(writer, block)
        time.sleep(1.5)
        os.write(writer, block)
        run_.read("MB/s")
        os.close(writer)
        self.assertEqual(run_.finish(), 0, run_.shown)
        self.assertRegex(run_.text(), r"standard input: \d+\.\d MB, \d+\.\d MB/s")
        self.assertEqual(screen(run_.text()), [])


if __name__ == "__main__":
    CLI = sys.argv[1]
    rest = sys.argv[2:]
    if "--wine" in rest:
        WINE_RUN = rest[rest.index("--wine") + 1:]
        rest = rest[:rest.index("--wine")]
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
