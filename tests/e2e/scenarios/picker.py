"""The folder picker of the first drop: whatever the user does in it, the folder remembered
exists, and it is the one the user typed or selected where there is one."""

from harness import check_equal, desktop_folder, scenario, win, xer_export
from reference import clean

OUT = "[NO-POBS]"
# What Wine's picker says before it closes when Open is pressed on a name that is not there.
NOTHING_THERE = "File does not exist"

# The picker starts on the Desktop, which holds the folder out, which holds sub; the folder
# elsewhere lies outside the Desktop. Each case: what the user does in the picker, and the
# folder remembered.
PICKER_CASES = [
    ("presses Open on the untouched text",
     lambda picker, folders: picker.open_with_notice(NOTHING_THERE), "Desktop"),
    ("browses into out and presses Open on the untouched text",
     lambda picker, folders: (picker.browse("out"), picker.open_with_notice(NOTHING_THERE)), "out"),
    ("types the full path of a folder elsewhere",
     lambda picker, folders: picker.choose(folders["elsewhere"][1]), "elsewhere"),
    ("browses into out and types sub",
     lambda picker, folders: (picker.browse("out"), picker.choose("sub")), "sub"),
]


@scenario
def the_folder_remembered_exists_and_is_the_one_typed_where_one_was(s):
    """The untouched text, a folder browsed into, a full path, a relative name: each leaves a folder that exists."""
    desktop, elsewhere, inputs = s.folder("desktop"), s.folder("elsewhere"), s.folder("in")
    s.folder("desktop/out/sub")
    first = s.input(inputs, "first.xer", xer_export("first"))
    second = s.input(inputs, "second.xer", xer_export("second"))
    outputs = {OUT + "first.xer": clean(xer_export("first")), OUT + "second.xer": clean(xer_export("second"))}
    with desktop_folder(s.session, desktop) as desktop_path:
        # Each folder: where it is, and its path as the program sees it.
        folders = {
            "Desktop": (desktop, desktop_path),
            "out": (desktop / "out", desktop_path + "\\out"),
            "sub": (desktop / "out" / "sub", desktop_path + "\\out\\sub"),
            "elsewhere": (elsewhere, win(elsewhere)),
        }
        for what, act, remembered in PICKER_CASES:
            folder, path = folders[remembered]
            app = s.start()
            try:
                app.drop(first)
                act(app.picker(), folders)
                app.count_message(1, path).ok()
                # Remembered: the next drop goes there without asking.
                app.drop(second)
                app.count_message(1, path).ok()
            except AssertionError as failure:
                raise type(failure)(f"the user {what}: {failure}") from None
            written = {p.name: p.read_bytes() for p in folder.iterdir() if p.is_file()}
            check_equal(written, outputs, f"the files written after the user {what}")
            for name in outputs:
                (folder / name).unlink()
            app.press_close()
            app.expect_exit()
