#!/usr/bin/python3
"""kestrimo-cli's manual page and its install: the page renders without a warning;
an install into a scratch prefix puts the program and the page where the usual
tools look for them; --help, the page and the README tell the same options.

Usage: manual_test.py CMAKE BUILD_DIR CLI
"""
import os
import re
import subprocess
import sys
import tempfile
import unittest

CMAKE = BUILD = CLI = None
REPOSITORY = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PAGE = "cli/kestrimo-cli.1"


def render(page):
    """The page as plain text, and what groff said about it with every warning on."""
    done = subprocess.run(["groff", "-man", "-Tutf8", "-ww", "-P", "-cbou", page], capture_output=True, timeout=60)
    return done.returncode, done.stdout.decode("utf-8"), done.stderr.decode("utf-8")


def readme_section():
    with open(os.path.join(REPOSITORY, "README.md")) as f:
        readme = f.read()
    return readme[readme.index("## kestrimo-cli"):readme.index("## How a file is cleaned")]


def help_options():
    """The options as --help lists them: the words starting with a dash in its option lines."""
    text = subprocess.run([CLI, "--help"], capture_output=True, timeout=60).stdout.decode("utf-8")
    options = set()
    for line in text.splitlines():
        field = re.match(r"^ +(-\S.*?)(?:  |$)", line)
        if field:
            options.update(re.findall(r"(?<![\w-])(--?[a-z-]*)", field.group(1)))
    return options


class Manual(unittest.TestCase):
    def test_renders_without_a_warning(self):
        status, text, warnings = render(os.path.join(BUILD, PAGE))
        self.assertEqual((status, warnings), (0, ""))
        for section in ("NAME", "SYNOPSIS", "OPTIONS", "HOW A FILE IS CLEANED", "EXIT STATUS", "FILES", "EXAMPLES"):
            self.assertIn("\n" + section + "\n", text)

    def test_carries_the_programs_version(self):
        version = subprocess.run([CLI, "--version"], capture_output=True, timeout=60).stdout.decode().split()[1]
        _, text, _ = render(os.path.join(BUILD, PAGE))
        self.assertIn("Kestrimo " + version, text)

    def test_help_the_page_and_the_readme_name_the_same_options(self):
        options = help_options()
        self.assertTrue({"-o", "--output", "--overwrite", "--no-overwrite", "-q", "--quiet", "-v", "--verbose", "-h",
                         "--help", "--version", "--"} <= options, options)
        _, page, _ = render(os.path.join(BUILD, PAGE))
        readme = readme_section()
        for option in sorted(options):
            with self.subTest(option):
                self.assertRegex(page, r"(?<![\w-])%s(?![\w-])" % re.escape(option), "the manual page")
                self.assertRegex(readme, r"(?<![\w-])%s(?![\w-])" % re.escape(option), "the README")

    def test_the_page_and_the_readme_tell_the_same_answers_and_reasons(self):
        _, page, _ = render(os.path.join(BUILD, PAGE))
        readme = readme_section()
        for text in ("[y/N/a/q]", "path of 260 characters or more", "is a folder", "not a folder",
                     "not a regular file", "is a link", "in use by another program",
                     "kept existing out/[NO-POBS]a.xer (--overwrite replaces it)"):
            with self.subTest(text):
                self.assertIn(text, page)
                self.assertIn(text, readme)


class Install(unittest.TestCase):
    def test_into_a_scratch_prefix(self):
        with tempfile.TemporaryDirectory(prefix="kestrimo-install-") as prefix:
            done = subprocess.run([CMAKE, "--install", BUILD, "--prefix", prefix], capture_output=True, timeout=120)
            self.assertEqual(done.returncode, 0, done.stderr)
            program = os.path.join(prefix, "bin", "kestrimo-cli")
            page = os.path.join(prefix, "share", "man", "man1", "kestrimo-cli.1")
            self.assertTrue(os.access(program, os.X_OK))
            installed = subprocess.run([program, "--version"], capture_output=True, timeout=60)
            self.assertEqual(installed.stdout, subprocess.run([CLI, "--version"], capture_output=True).stdout)
            self.assertEqual(render(page)[0::2], (0, ""))
            everything = sorted(os.path.relpath(os.path.join(folder, name), prefix)
                                for folder, _, names in os.walk(prefix) for name in names)
            self.assertEqual(everything, ["bin/kestrimo-cli", "share/man/man1/kestrimo-cli.1"], "nothing else")


if __name__ == "__main__":
    CMAKE, BUILD, CLI = sys.argv[1:4]
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:], verbosity=2)
