#!/usr/bin/python3
"""Inspects the artifacts that scripts/package.sh wrote: the Windows zip and the
Debian package of kestrimo-cli, as a user and an IT department would check them.

Usage: check_release.py DIST_FOLDER VERSION
"""
import hashlib
import io
import os
import subprocess
import sys
import tempfile
import unittest
import zipfile

import pefile

DIST = VERSION = None


def pe_version(data):
    """The FileVersion and ProductVersion texts of an image's version resource."""
    image = pefile.PE(data=data)
    values = {}
    for info in getattr(image, "FileInfo", [[]])[0]:
        for table in getattr(info, "StringTable", []):
            values.update({k.decode(): v.decode() for k, v in table.entries.items()})
    return image, values


class WindowsZip(unittest.TestCase):
    def setUp(self):
        self.path = os.path.join(DIST, f"kestrimo-{VERSION}-win32.zip")
        self.zip = zipfile.ZipFile(self.path)
        self.folder = f"kestrimo-{VERSION}/"

    def tearDown(self):
        self.zip.close()

    def read(self, name):
        return self.zip.read(self.folder + name)

    def test_holds_one_folder_with_the_programs_their_guide_the_license_and_the_checksums(self):
        names = sorted(self.zip.namelist())
        self.assertEqual(names, sorted(self.folder + name for name in
                                       ("Kestrimo.exe", "kestrimo-cli.exe", "README.txt", "LICENSE", "SHA256SUMS")))

    def test_the_checksums_are_those_of_the_other_files(self):
        lines = self.read("SHA256SUMS").decode().splitlines()
        listed = {}
        for line in lines:
            digest, name = line.split("  ", 1)
            listed[name] = digest
        self.assertEqual(sorted(listed), ["Kestrimo.exe", "LICENSE", "README.txt", "kestrimo-cli.exe"])
        for name, digest in listed.items():
            self.assertEqual(hashlib.sha256(self.read(name)).hexdigest(), digest, name)

    def test_the_programs_are_32_bit_images_of_this_version_without_a_time_stamp(self):
        for name, subsystem in (("Kestrimo.exe", pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_GUI"]),
                                ("kestrimo-cli.exe", pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_CUI"])):
            with self.subTest(name):
                image, values = pe_version(self.read(name))
                self.assertEqual(image.FILE_HEADER.Machine, pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_I386"])
                self.assertEqual(image.OPTIONAL_HEADER.Subsystem, subsystem)
                self.assertEqual(image.FILE_HEADER.TimeDateStamp, 0)
                if name == "Kestrimo.exe":
                    self.assertEqual((values["FileVersion"], values["ProductVersion"]), (VERSION, VERSION))

    def test_the_guide_is_plain_text_with_cr_lf_and_names_the_version(self):
        text = self.read("README.txt")
        self.assertNotIn(b"\n", text.replace(b"\r\n", b""))
        self.assertIn(VERSION.encode(), text)
        self.assertIn(b"kestrimo-cli.exe", text)

    def test_the_license_is_mit_of_the_kestrimo_authors(self):
        text = self.read("LICENSE").decode()
        self.assertTrue(text.startswith("MIT License"))
        self.assertIn("Copyright (c) the Kestrimo authors", text)


class DebianPackage(unittest.TestCase):
    def setUp(self):
        self.path = os.path.join(DIST, f"kestrimo-cli_{VERSION}_amd64.deb")

    def field(self, name):
        return subprocess.run(["dpkg-deb", "-f", self.path, name], capture_output=True, text=True,
                              check=True).stdout.strip()

    def test_metadata(self):
        self.assertEqual(self.field("Package"), "kestrimo-cli")
        self.assertEqual(self.field("Version"), VERSION)
        self.assertEqual(self.field("Architecture"), "amd64")
        self.assertEqual(self.field("Section"), "utils")
        self.assertIn("<", self.field("Maintainer"))
        description = self.field("Description").splitlines()
        self.assertEqual(description[0], "copy XER exports without their POBS table")
        self.assertGreater(len(description), 1, "a long description too")
        depends = self.field("Depends")
        for library in ("libc6", "libstdc++6"):
            self.assertIn(library, depends, "dependencies computed from the program")

    def test_holds_the_program_its_manual_page_and_its_documents(self):
        listing = subprocess.run(["dpkg-deb", "-c", self.path], capture_output=True, text=True,
                                 check=True).stdout.splitlines()
        files = sorted(line.split()[-1] for line in listing if not line.startswith("d"))
        self.assertEqual(files, ["./usr/bin/kestrimo-cli", "./usr/share/doc/kestrimo-cli/changelog.gz",
                                 "./usr/share/doc/kestrimo-cli/copyright",
                                 "./usr/share/man/man1/kestrimo-cli.1.gz"])
        for line in listing:
            self.assertIn("root/root", line)

    def test_the_installed_program_runs(self):
        with tempfile.TemporaryDirectory() as root:
            subprocess.run(["dpkg-deb", "-x", self.path, root], check=True)
            done = subprocess.run([os.path.join(root, "usr/bin/kestrimo-cli"), "--version"], capture_output=True,
                                  text=True)
            self.assertEqual((done.returncode, done.stdout), (0, f"kestrimo-cli {VERSION}\n"))

    def test_lintian_finds_no_error(self):
        done = subprocess.run(["lintian", "--tag-display-limit", "0", self.path], capture_output=True, text=True)
        errors = [line for line in done.stdout.splitlines() if line.startswith("E:")]
        self.assertEqual(errors, [], done.stdout)


if __name__ == "__main__":
    DIST, VERSION = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0]], verbosity=2)
