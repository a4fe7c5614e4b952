"""The program killed while it writes a large output: nothing is left under the output's name."""

import time

from harness import check, scenario, wait_until, win, xer_export

OUT = "[NO-POBS]"
WRITING_WAIT = 60.0


def large_export(size):
    """An export of about `size` bytes with a POBS table near its start."""
    row = b"%R\t42\tPour slab section\tlevel 3\t" + b"x" * 60 + b"\r\n"
    rows = row * (size // len(row))
    return xer_export("large").replace(b"%T\tTASK\r\n", b"%T\tTASK\r\n" + rows)


@scenario
def a_window_killed_while_it_writes_leaves_no_output(s):
    """A drop of a 300 MB export; once a part of the copy stands on the disk, the process
    is killed as by the task manager or a log-off. The output's name is then free."""
    large = s.input(s.folder("in"), "large.xer", large_export(300 * 1000 * 1000))
    out = s.folder("out")
    app = s.start()
    app.drop(large)
    app.picker().choose(win(out))
    output = out / (OUT + "large.xer")
    deadline = time.monotonic() + WRITING_WAIT
    while not (output.exists() and output.stat().st_size > 1 << 20) and time.monotonic() < deadline:
        check(app.process.poll() is None, "the program ended before it had written a part of the copy")
        time.sleep(0.01)
    check(output.exists() and output.stat().st_size < large.stat().st_size,
          "the copy was not seen in the middle of its writing")
    app.kill()
    # The system closes a killed process's handles a moment later.
    wait_until(lambda: not output.exists(), "the unfinished output to go")
    s.expect_files(out, {})
