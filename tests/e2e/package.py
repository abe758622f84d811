"""The user package: the zip the 32-bit build's CPack makes holds both programs, as built,
and their documents, nothing else.

QZ_PACKAGE_CONFIG is the 32-bit build's CPackConfig.cmake, QZ_WIN32_EXE and QZ_WIN64_EXE
the two built programs, QZ_SOURCE_DIR the top of the repository.
"""

import os
import subprocess
import tempfile
import unittest
import zipfile

CONFIG = os.environ.get("QZ_PACKAGE_CONFIG", "build/windows/CPackConfig.cmake")
WIN32_EXE = os.environ.get("QZ_WIN32_EXE", "build/windows/qz.exe")
WIN64_EXE = os.environ.get("QZ_WIN64_EXE", "build/windows64/qz64.exe")
SOURCE_DIR = os.environ.get("QZ_SOURCE_DIR", ".")


def read(path):
    with open(path, "rb") as f:
        return f.read()


class Package(unittest.TestCase):

    def test_both_programs_and_the_documents(self):
        with tempfile.TemporaryDirectory(prefix="qz-package-") as work:
            done = subprocess.run(["cpack", "--config", CONFIG, "-B", work], cwd=work,
                                  capture_output=True)
            self.assertEqual(done.returncode, 0, done)
            zips = [n for n in os.listdir(work) if n.endswith(".zip")]
            self.assertEqual(len(zips), 1, os.listdir(work))
            with zipfile.ZipFile(os.path.join(work, zips[0])) as package:
                contents = {name: package.read(name) for name in package.namelist()}
        expected = {
            "qz.exe": read(WIN32_EXE),
            "qz64.exe": read(WIN64_EXE),
            "README.md": read(os.path.join(SOURCE_DIR, "README.md")),
            "LICENSE": read(os.path.join(SOURCE_DIR, "LICENSE")),
            "USAGE.md": read(os.path.join(SOURCE_DIR, "docs", "usage-summary.md")),
        }
        self.assertEqual(sorted(contents), sorted(expected))
        for name, data in expected.items():
            self.assertTrue(contents[name] == data, "%s differs from the built file" % name)


if __name__ == "__main__":
    unittest.main()
