"""The built program as a file: its format, stack, the DLLs it needs and its version resource.

qz.exe is a 32-bit program that may use 4 GB of address space, qz64.exe a 64-bit one;
both reserve stack room for the largest reply they take, need no DLL beyond the
system's and carry the project's version in their version resource and manifest,
the 64-bit one saying so in its descriptions.

QZ_PROGRAM_EXE is the program, QZ_PROGRAM_BITS 32 or 64, QZ_VERSION the project's
version, QZ_OBJDUMP and QZ_WINDRES the toolchain's tools.
"""

import os
import re
import subprocess
import unittest

EXE = os.environ.get("QZ_PROGRAM_EXE", "build/windows/qz.exe")
BITS = int(os.environ.get("QZ_PROGRAM_BITS", "32"))
VERSION = os.environ.get("QZ_VERSION", "")
OBJDUMP = os.environ.get("QZ_OBJDUMP", "objdump")
WINDRES = os.environ.get("QZ_WINDRES", "windres")

SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "shlwapi.dll", "msvcrt.dll"}


def tool_output(argv):
    done = subprocess.run(argv, capture_output=True, check=True)
    return done.stdout.decode("utf-8", "replace")


class ProgramFile(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.headers = tool_output([OBJDUMP, "-p", EXE])
        cls.resources = tool_output([WINDRES, "-i", EXE, "-O", "rc"])

    def header(self, name):
        found = re.search(r"^%s\s+(.*)$" % re.escape(name), self.headers, re.M)
        self.assertIsNotNone(found, "%s has no %s" % (EXE, name))
        return found.group(1).strip()

    def value(self, name):
        found = re.search(r'VALUE "%s", "([^"]*)"' % re.escape(name), self.resources)
        self.assertIsNotNone(found, "%s's version resource has no %s" % (EXE, name))
        return found.group(1)

    def test_format_and_address_space(self):
        magic = "020b\t(PE32+)" if BITS == 64 else "010b\t(PE32)"
        self.assertEqual(self.header("Magic"), magic)
        characteristics = self.headers.split("Characteristics", 1)[1].split("\n\n", 1)[0]
        self.assertIn("large address aware", characteristics)

    def test_stack_reserve_holds_the_largest_reply(self):
        # Wine unpacks a received reply onto the main thread's stack. The
        # reserve is address space only: what is committed at once stays small.
        reserve = int(self.header("SizeOfStackReserve"), 16)
        if BITS == 64:
            self.assertGreater(reserve, 0xFFFFFFFF, "a reply of any 32-bit byte count")
        else:
            self.assertGreater(reserve, 512 << 20, "replies of 512 MiB")
            self.assertLess(reserve, 1 << 30, "Wine does not start a 32-bit program reserving 1 GiB")
        self.assertLessEqual(int(self.header("SizeOfStackCommit"), 16), 64 << 10)

    def test_only_system_dlls(self):
        dlls = {name.lower() for name in re.findall(r"DLL Name: (\S+)", self.headers)}
        self.assertTrue(dlls, self.headers)
        self.assertLessEqual(dlls, SYSTEM_DLLS)

    def test_version_resource(self):
        name = os.path.basename(EXE)
        numbers = ", ".join(VERSION.split("."))
        self.assertIn(" FILEVERSION %s\n" % numbers, self.resources)
        self.assertIn(" PRODUCTVERSION %s\n" % numbers, self.resources)
        self.assertEqual(self.value("FileVersion"), VERSION)
        self.assertEqual(self.value("ProductVersion"), VERSION)
        self.assertEqual(self.value("OriginalFilename"), name)
        self.assertEqual(self.value("InternalName"), os.path.splitext(name)[0])
        self.assertEqual(self.value("FileDescription").endswith(" (64-bit)"), BITS == 64)

    def test_manifest(self):
        identity = re.search(r'<assemblyIdentity [^>]*version=""([^"]*)"" '
                             r'processorArchitecture=""([^"]*)""', self.resources)
        self.assertIsNotNone(identity, self.resources)
        self.assertEqual(identity.groups(), (VERSION, "amd64" if BITS == 64 else "x86"))
        description = re.search(r"<description>([^<]*)</description>", self.resources)
        self.assertEqual(description.group(1).endswith(" (64-bit)"), BITS == 64)


if __name__ == "__main__":
    unittest.main()
