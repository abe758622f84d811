"""The user package: the zip the 32-bit build's CPack makes holds both programs, as built,
a README of its own, the guide and the licence, nothing else; and what its documents
name is in the zip.

QZ_PACKAGE_CONFIG is the 32-bit build's CPackConfig.cmake, QZ_WIN32_EXE and QZ_WIN64_EXE
the two built programs, QZ_SOURCE_DIR the top of the repository.
"""

import os
import re
import subprocess
import tempfile
import unittest
import zipfile

CONFIG = os.environ.get("QZ_PACKAGE_CONFIG", "build/windows/CPackConfig.cmake")
WIN32_EXE = os.environ.get("QZ_WIN32_EXE", "build/windows/qz.exe")
WIN64_EXE = os.environ.get("QZ_WIN64_EXE", "build/windows64/qz64.exe")
SOURCE_DIR = os.environ.get("QZ_SOURCE_DIR", ".")

DOCUMENTS = ("README.md", "USAGE.md")
LINK = re.compile(r"\]\(([^)\s]+)\)")
MARKDOWN_NAME = re.compile(r"[\w.-]+\.md\b")
FENCE = re.compile(r"^```.*?^```", re.M | re.S)
HEADING = re.compile(r"^#+ +(.+?) *$", re.M)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def build_package():
    """The zip's files by name."""
    with tempfile.TemporaryDirectory(prefix="qz-package-") as work:
        done = subprocess.run(["cpack", "--config", CONFIG, "-B", work], cwd=work,
                              capture_output=True)
        if done.returncode != 0:
            raise AssertionError("cpack failed: %r" % done)
        zips = [n for n in os.listdir(work) if n.endswith(".zip")]
        if len(zips) != 1:
            raise AssertionError("not one zip: %r" % os.listdir(work))
        with zipfile.ZipFile(os.path.join(work, zips[0])) as package:
            return {name: package.read(name) for name in package.namelist()}


def anchors(text):
    """The link anchors of a document's headings, as a forge renders them."""
    found = set()
    for heading in HEADING.findall(FENCE.sub("", text)):
        slug = re.sub(r"[^\w\- ]", "", heading.lower()).replace(" ", "-")
        found.add(slug)
    return found


def repository_names():
    """Names by which a document could point into the repository: each top folder
    with its slash, the top files, and every path below the top folders with the
    tails of it that still hold a slash (velmora-sim/fixture.tsv)."""
    names = set()
    for entry in os.listdir(SOURCE_DIR):
        if entry.startswith((".", "build")):
            continue
        top = os.path.join(SOURCE_DIR, entry)
        if not os.path.isdir(top):
            names.add(entry)
            continue
        names.add(entry + "/")
        for folder, subfolders, files in os.walk(top):
            for name in subfolders + files:
                parts = os.path.relpath(os.path.join(folder, name), SOURCE_DIR).split(os.sep)
                names.update("/".join(parts[i:]) for i in range(len(parts) - 1))
    return names


def exit_codes_section(readme):
    """The README's "Exit codes" section, its heading up to the next one."""
    start = readme.index("\n## Exit codes\n") + 1
    end = readme.find("\n## ", start)
    return readme[start:end + 1 if end >= 0 else len(readme)]


class Package(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.contents = build_package()

    def document(self, name):
        return self.contents[name].decode("utf-8")

    def test_both_programs_and_the_documents(self):
        expected = {
            "qz.exe": read(WIN32_EXE),
            "qz64.exe": read(WIN64_EXE),
            "LICENSE": read(os.path.join(SOURCE_DIR, "LICENSE")),
            "USAGE.md": read(os.path.join(SOURCE_DIR, "docs", "usage.md")),
        }
        self.assertEqual(sorted(self.contents), sorted(list(expected) + ["README.md"]))
        for name, data in expected.items():
            self.assertTrue(self.contents[name] == data, "%s differs from its source" % name)

    def test_readme_is_for_users_with_the_repositorys_exit_codes(self):
        readme = self.document("README.md")
        source = read(os.path.join(SOURCE_DIR, "README.md")).decode("utf-8")
        self.assertNotEqual(readme, source)
        self.assertIn(exit_codes_section(source), readme)
        self.assertIsNone(re.search(r"@[A-Z_]+@", readme), "a placeholder is left")

    def test_documents_name_no_file_outside_the_zip(self):
        outside = repository_names() - set(self.contents)
        for name in DOCUMENTS:
            text = self.document(name)
            with self.subTest(document=name):
                named = sorted(n for n in outside if n in text)
                self.assertEqual(named, [], "%s names files of the repository" % name)
                for md in MARKDOWN_NAME.findall(text):
                    self.assertIn(md, self.contents, "%s names %s" % (name, md))

    def test_every_link_reaches_a_file_and_heading_in_the_zip(self):
        for name in DOCUMENTS:
            for target in LINK.findall(self.document(name)):
                with self.subTest(document=name, link=target):
                    if target.startswith(("http://", "https://")):
                        continue
                    file, _, anchor = target.partition("#")
                    file = file or name
                    self.assertIn(file, self.contents)
                    if anchor:
                        self.assertIn(anchor, anchors(self.document(file)))


if __name__ == "__main__":
    unittest.main()
