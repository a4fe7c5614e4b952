#!/usr/bin/python3
"""Checks the end-to-end tests' own reference of the cleaning against the golden cases
(NAME.xer and NAME.expected, the bytes of its cleaned copy), so that a fault in the
reference cannot hide a fault of the program.

Usage: reference_check.py GOLDEN_CASES_FOLDER
"""

import pathlib
import sys

# No bytecode caches in the source tree.
sys.dont_write_bytecode = True
from reference import clean  # noqa: E402


def main():
    inputs = sorted(pathlib.Path(sys.argv[1]).glob("*.xer"))
    if not inputs:
        print(f"no golden cases in {sys.argv[1]}")
        return 1
    failures = 0
    for path in inputs:
        expected = path.with_suffix(".expected").read_bytes()
        actual = clean(path.read_bytes())
        if actual != expected:
            failures += 1
            print(f"FAIL {path.stem}: expected {expected!r}, got {actual!r}")
    print(f"{len(inputs) - failures} of {len(inputs)} golden cases hold")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
