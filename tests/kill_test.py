#!/usr/bin/python3
"""kestrimo-cli ended in the middle of a large file: by SIGKILL, SIGINT, SIGTERM and
SIGHUP, at random points of the copy. Afterwards no file stands under the output's name,
or, where the run had finished, the complete and exact one; nothing else is left in the
output folder, and the input is unchanged. Also: a second run that finishes under the same
name while the first is still writing keeps its output.

Usage: kill_test.py CLI [UNITTEST_OPTION...] [--wine WINE_RUN ARG...]
With --wine, CLI is the Windows build, started through the command that follows
(cmake/wine-run with its options).

The files live on a tmpfs (/dev/shm) so that the copy is fast; the signal is sent once the
program has read a randomly chosen share of its input, found from the position of its input
file in /proc, so that it always lands mid-copy.
"""
import hashlib
import os
import random
import signal
import subprocess
import sys
import tempfile
import time
import unittest

CLI = None
WINE_RUN = None
INPUT_SIZE = 300 * 1000 * 1000
PREFIX = "[NO-POBS]"
RUNS_PER_SIGNAL = 3


def program_path(path):
    return "Z:" + path.replace("/", "\\") if WINE_RUN else path


def command(*arguments):
    return ([*WINE_RUN, CLI] if WINE_RUN else [CLI]) + list(arguments)


def start(*arguments):
    # A script's background jobs start with SIGINT ignored, and the program keeps
    # what it was given; this test wants it to see the signal.
    return subprocess.Popen(command(*arguments), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))


def make_export(path, rows, marker):
    """An export with a POBS table in the middle, of about `rows` rows of 100 bytes."""
    row = ("%R\t" + marker + "\t" + "x" * 90 + "\r\n").encode()
    block = row * 10000
    with open(path, "wb") as f:
        f.write(b"ERMHDR\t8.0\r\n%T\tPROJECT\r\n")
        for _ in range(rows // 20000):
            f.write(block)
        f.write(b"%T\tPOBS\r\n" + row * 1000)
        f.write(b"%T\tTASK\r\n")
        for _ in range(rows // 20000):
            f.write(block)
        f.write(b"%E\r\n")


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for chunk in iter(lambda: f.read(1 << 20), b""):
            digest.update(chunk)
    return digest.hexdigest()


def read_position(pid, path):
    """How far process `pid` has read the file at `path`; None while it has not opened it."""
    fd_folder = "/proc/%d/fd" % pid
    try:
        for fd in os.listdir(fd_folder):
            try:
                if os.readlink(os.path.join(fd_folder, fd)) == path:
                    with open("/proc/%d/fdinfo/%s" % (pid, fd)) as info:
                        for line in info:
                            if line.startswith("pos:"):
                                return int(line.split()[1])
            except OSError:
                continue
    except OSError:
        pass
    return None


def wait_until_read(process, path, share):
    """Waits until `process` has read `share` of the file at `path`; False when it ended first."""
    goal = int(share * os.path.getsize(path))
    deadline = time.monotonic() + 120
    while process.poll() is None and time.monotonic() < deadline:
        position = read_position(process.pid, path)
        if position is not None and position >= goal:
            return True
        time.sleep(0.001)
    return False


class Scratch(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory(prefix="kestrimo-kill-", dir="/dev/shm")
        cls.root = cls.scratch.name
        cls.input = os.path.join(cls.root, "in", "big.xer")
        os.mkdir(os.path.dirname(cls.input))
        make_export(cls.input, INPUT_SIZE // 100, "big")
        cls.input_hash = sha256(cls.input)
        # The exact output, from a run that nothing disturbs.
        cls.out = os.path.join(cls.root, "out")
        os.mkdir(cls.out)
        done = subprocess.run(command("-o", program_path(cls.out), program_path(cls.input)),
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=600)
        assert done.returncode == 0, done.stderr
        cls.output = os.path.join(cls.out, PREFIX + "big.xer")
        cls.expected_hash = sha256(cls.output)
        os.remove(cls.output)

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def tearDown(self):
        for name in os.listdir(self.out):
            os.remove(os.path.join(self.out, name))
        self.assertEqual(sha256(self.input), self.input_hash, "the input changed")

    def settled_listing(self, finished):
        """What the output folder holds once the system is done with the ended run.
        Under Wine the server closes a killed program's handles, and so deletes its
        unfinished output, a moment after the process itself has ended; on a busy
        machine that moment can be long. An output that stays fails all the same."""
        deadline = time.monotonic() + (10 if WINE_RUN and not finished else 0)
        left = os.listdir(self.out)
        while left and time.monotonic() < deadline:
            time.sleep(0.05)
            left = os.listdir(self.out)
        return left

    def assert_whole_or_absent(self, finished, what):
        left = self.settled_listing(finished)
        if finished:
            self.assertEqual(left, [PREFIX + "big.xer"], what)
            self.assertEqual(sha256(self.output), self.expected_hash, what + ": the output is not exact")
        else:
            self.assertEqual(left, [], what + ": something is left in the output folder")


class Interrupted(Scratch):
    def expected_status(self, sig):
        if sig == signal.SIGKILL:
            return -sig
        if WINE_RUN:
            # Wine turns SIGINT into Ctrl+C (STATUS_CONTROL_C_EXIT, of which the exit
            # status keeps the low byte); SIGTERM and SIGHUP end the Wine process itself.
            return 0xC000013A & 0xFF if sig == signal.SIGINT else -sig
        return 128 + sig

    def test_each_signal_at_random_points_leaves_no_output(self):
        rng = random.Random(int.from_bytes(os.urandom(4), "little"))
        for sig in (signal.SIGKILL, signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            for run in range(RUNS_PER_SIGNAL):
                share = rng.uniform(0.02, 0.9)
                what = "%s after %.0f%% of the input" % (sig.name, share * 100)
                with self.subTest(what):
                    process = start("--overwrite", "-o", program_path(self.out), program_path(self.input))
                    try:
                        mid_copy = wait_until_read(process, self.input, share)
                        process.send_signal(sig)
                        _, err = process.communicate(timeout=120)
                    finally:
                        if process.poll() is None:
                            process.kill()
                            process.communicate()
                    finished = process.returncode == 0
                    if not finished:
                        self.assertTrue(mid_copy, what + ": the signal did not land mid-copy")
                        self.assertEqual(process.returncode, self.expected_status(sig), what)
                        if sig != signal.SIGKILL and not (WINE_RUN and sig != signal.SIGINT):
                            lines = [l for l in err.decode().splitlines() if not l.startswith("wine: ")]
                            self.assertEqual(len(lines), 1, err)
                            self.assertTrue(lines[0].startswith("kestrimo-cli: "), err)
                    self.assert_whole_or_absent(finished, what)

    def test_in_filter_mode_the_message_claims_nothing_of_what_went_out(self):
        with open(self.input, "rb") as source:
            process = subprocess.Popen(command("-"), stdin=source, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                       preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))
            mid_copy = wait_until_read(process, self.input, 0.3)
            process.send_signal(signal.SIGINT)
            _, err = process.communicate(timeout=120)
        self.assertTrue(mid_copy)
        lines = [line for line in err.decode().splitlines() if not line.startswith("wine: ")]
        said = "kestrimo-cli: interrupted (Ctrl+C)" if WINE_RUN else "kestrimo-cli: interrupted (SIGINT)"
        self.assertEqual((process.returncode, lines), (self.expected_status(signal.SIGINT), [said]))

    def test_an_old_output_is_gone_too_once_replacing_began(self):
        with open(self.output, "wb") as f:
            f.write(b"old\r\n")
        process = start("--overwrite", "-o", program_path(self.out), program_path(self.input))
        mid_copy = wait_until_read(process, self.input, 0.3)
        process.send_signal(signal.SIGKILL)
        process.communicate(timeout=120)
        self.assertTrue(mid_copy)
        self.assert_whole_or_absent(False, "replaced, then killed")


class SameName(Scratch):
    """Two runs write the same output name; a small one finishes while the large one writes."""

    def small_run(self):
        other = os.path.join(self.root, "other")
        os.makedirs(other, exist_ok=True)
        small = os.path.join(other, "big.xer")
        with open(small, "wb") as f:
            f.write(b"%T\tA\r\nsmall\r\n")
        return subprocess.run(command("-o", program_path(self.out), program_path(small)),
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=120)

    def test_a_run_that_finishes_meanwhile_keeps_its_output(self):
        for end in ("killed", "finished"):
            with self.subTest(end):
                large = start("-o", program_path(self.out), program_path(self.input))
                try:
                    self.assertTrue(wait_until_read(large, self.input, 0.1))
                    small = self.small_run()
                    self.assertEqual(small.returncode, 0, small.stderr)
                    if WINE_RUN:
                        # Windows: the large run's output stands under its name while it
                        # is written, so the small run finds it and, without a terminal,
                        # keeps it.
                        self.assertTrue(small.stdout.startswith(b"0 files generated"), small.stdout)
                    if end == "killed":
                        large.send_signal(signal.SIGTERM)
                    _, err = large.communicate(timeout=300)
                finally:
                    if large.poll() is None:
                        large.kill()
                    large.communicate()
                if WINE_RUN:
                    self.assert_whole_or_absent(end == "finished", end)
                else:
                    # The large run never writes over the small run's output: it ends
                    # with a write error when it finishes last.
                    self.assertNotEqual(large.returncode, 0, err)
                    with open(self.output, "rb") as f:
                        self.assertEqual(f.read(), b"%T\tA\r\nsmall\r\n", end)
                    self.assertEqual(os.listdir(self.out), [PREFIX + "big.xer"], end)
                for name in os.listdir(self.out):
                    os.remove(os.path.join(self.out, name))


if __name__ == "__main__":
    CLI = sys.argv[1]
    rest = sys.argv[2:]
    if "--wine" in rest:
        WINE_RUN = rest[rest.index("--wine") + 1:]
        rest = rest[:rest.index("--wine")]
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
