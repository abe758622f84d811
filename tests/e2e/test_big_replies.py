"""Replies of millions of rows from another process, both ways the service may send them.

velmora-sim --rows N answers every query with N rows made by one rule; the expected
bytes are made here from the same rule, never from qz's output, and compared by digest.
A service per way and size serves all the runs of one test. The ten-million-row case is
for qz64.exe only: qz.exe takes it too, but one run of that size per test run is enough.
"""

import hashlib
import unittest

from qz_e2e import QZ_NAME, QzTestCase

BIG_RUN_TIMEOUT = 300  # seconds: ten million rows on a loaded machine
WAYS = (("inside the query's handling", ()), ("posted after it", ("--reply-after-return",)))


def name(i):
    """The name of velmora-sim's synthetic row i."""
    return b"r%07d.txt" % i


def full(i):
    return b"C:\\q\\" + name(i)


class Expected:
    """Digest and length of bytes made row by row, without holding them all."""

    def __init__(self, rows, line):
        digest = hashlib.sha256()
        size = 0
        chunk = 100000
        for first in range(0, rows, chunk):
            part = b"".join(line(i) for i in range(first, min(rows, first + chunk)))
            digest.update(part)
            size += len(part)
        self.digest = digest.hexdigest()
        self.size = size


class SyntheticRows(QzTestCase):
    def start_services(self, rows):
        """One service per way of sending, told apart by their instance names."""
        for index, (_, options) in enumerate(WAYS):
            self.start_sim(None, "--rows", rows, "--instance", "w%d" % index, *options,
                           name="sim%d" % index)

    def run_both_ways(self, *args):
        """(way, result) of qz run with args against each service."""
        return [(way, self.run_qz("-instance", "w%d" % index, *args, timeout=BIG_RUN_TIMEOUT))
                for index, (way, _) in enumerate(WAYS)]


class BigReplies(SyntheticRows):
    def assertOutput(self, args, expected, rows_text):
        for way, result in self.run_both_ways(*args):
            with self.subTest(way=way, args=args):
                self.assertEqual((result.code, result.stderr), (0, b""), result)
                self.assertEqual(len(result.stdout), expected.size, rows_text)
                self.assertEqual(hashlib.sha256(result.stdout).hexdigest(), expected.digest,
                                 rows_text)

    def test_a_million_rows(self):
        # 48 bytes a row in the reply: 48 MB, past the old limit twenty times over.
        self.start_services(1000000)
        self.assertOutput(("x",), Expected(1000000, lambda i: full(i) + b"\r\n"), "1M rows")

    @unittest.skipUnless(QZ_NAME == "qz64.exe", "one ten-million-row run per test run")
    def test_ten_million_rows(self):
        # 480 MB of reply.
        self.start_services(10000000)
        self.assertOutput(("x",), Expected(10000000, lambda i: full(i) + b"\r\n"), "10M rows")


class PastTheOldLimit(SyntheticRows):
    """Every path that reads a list, with a list past the 2 MB that once was the limit."""

    ROWS = 100000

    def setUp(self):
        super().setUp()
        self.start_services(self.ROWS)

    def test_result_count(self):
        # Version 2 asks for no rows; version 1 gets all of them, 4.8 MB, and reads its count.
        for args in (("-get-result-count", "x"), ("-ipc1", "-get-result-count", "x")):
            for way, result in self.run_both_ways(*args):
                with self.subTest(way=way, args=args):
                    self.assertRun(result, code=0, stdout=b"100000\r\n")

    def test_version_1_lines(self):
        expected = Expected(self.ROWS, lambda i: full(i) + b"\r\n")
        for way, result in self.run_both_ways("-ipc1", "x"):
            with self.subTest(way=way):
                self.assertEqual((result.code, result.stderr), (0, b""), result)
                self.assertEqual(hashlib.sha256(result.stdout).hexdigest(), expected.digest)

    def test_csv_export(self):
        # 46 bytes a row in the reply: 4.6 MB.
        expected = Expected(self.ROWS, lambda i: b'%d,"%s"\r\n' % (i, name(i)))
        header = b"Size,Name\r\n"
        for way, result in self.run_both_ways("-export-csv", "out.csv", "-size", "-name", "x"):
            with self.subTest(way=way):
                self.assertRun(result, code=0, stdout=b"")
                data = self.read_file("out.csv")
                self.assertEqual(data[:len(header)], header)
                self.assertEqual(len(data), len(header) + expected.size)
                self.assertEqual(hashlib.sha256(data[len(header):]).hexdigest(), expected.digest)


if __name__ == "__main__":
    unittest.main()
