"""Every request bit of qz's column table is one the stand-in answers, with a
value of the kind qz reads it as. A column added to qz alone fails here,
naming its bit: velmora-sim would leave its value out of every list, and the
other end-to-end tests would pass without the column ever crossing.

qz's table is read from src/model/columns.h (product_columns.py); the
stand-in is asked by its own client, and the bytes of its lists are read by
the kinds of qz's table, not by the stand-in's own."""
# ctest: the stand-in's bitness matters

import os
import struct

from product_columns import COLUMNS
from qz_e2e import SIM_DIR, QzTestCase, entry, filetime, win_path, wine_command_line

CLIENT_EXE = os.path.join(SIM_DIR, "velmora-sim-client.exe")
HEADER = 20 + 8  # a version-2 list's header and its one item
WIDTHS = {"U32": 4, "U64": 8}

# A file with a value for every column.
DAY = filetime(2024, 3, 1, 12, 30)
FIXTURE = [entry("C:\\data", "report.txt", size=1234, created=DAY, modified=DAY + 1,
                 accessed=DAY + 2, attributes=0x21, run_count=7, date_run=DAY + 3,
                 recently_changed=DAY + 4)]


def list_bytes(output):
    """The version-2 list in the client's hex dump, or None when none came."""
    lines = output.decode("utf-8", "replace").splitlines()
    starts = [i for i, line in enumerate(lines) if line.startswith("reply dwdata=1 ")]
    if not starts:
        return None
    data = []
    for line in lines[starts[0] + 1:]:
        if line.startswith(("result=", "reply ", "no reply")):
            break
        data.append(line)
    return bytes.fromhex("".join(data))


def describe(column):
    return "request bit 0x%X (%s, \"%s\")" % (column.bit, column.id, column.header)


def encoding_fault(column, value):
    """Why the value is not one of the column's kind, or None when it is."""
    if column.kind in WIDTHS:
        width = WIDTHS[column.kind]
        return None if len(value) == width else "%d bytes, not %d" % (len(value), width)
    if len(value) < 6:
        return "%d bytes, too few for a text" % len(value)
    units = struct.unpack_from("<I", value)[0]
    if len(value) != 4 + 2 * units + 2 or value[-2:] != b"\0\0":
        return "%d bytes, not a text of %d units and its terminator" % (len(value), units)
    return None


class ColumnBits(QzTestCase):
    def setUp(self):
        super().setUp()
        self.assertTrue(os.path.exists(CLIENT_EXE), "%s is not built" % CLIENT_EXE)
        self.start_sim(FIXTURE)

    def query(self, request_flags):
        """The list the stand-in sends for a version-2 query of the flags."""
        args = ["--wait", "10000", "query2", "0", "0", "1", str(request_flags), "1", ""]
        line = wine_command_line(win_path(CLIENT_EXE), args)
        result = self._started_once_more(
            lambda: self._run_process(self.launch_argv(line, CLIENT_EXE)))
        data = list_bytes(result.stdout)
        self.assertIsNotNone(data, result)
        self.assertGreaterEqual(len(data), HEADER, result)
        return data

    def test_every_bit_of_the_column_table_is_answered(self):
        self.assertGreaterEqual(len(COLUMNS), 16)
        self.assertEqual(len({c.bit for c in COLUMNS}), len(COLUMNS))
        wanted = sum(c.bit for c in COLUMNS)
        flags = struct.unpack_from("<I", self.query(wanted), 12)[0]
        missing = [describe(c) for c in COLUMNS if not flags & c.bit]
        self.assertEqual(missing, [], "velmora-sim leaves these out of its lists: give each its "
                         "row in tools/velmora-sim/request_bits.h")

    def test_each_bit_alone_carries_a_value_of_its_columns_kind(self):
        for column in sorted(COLUMNS, key=lambda c: c.bit):
            with self.subTest(column=column.id):
                data = self.query(column.bit)
                flags = struct.unpack_from("<I", data, 12)[0]
                self.assertEqual(flags, column.bit, "velmora-sim leaves out " + describe(column))
                fault = encoding_fault(column, data[HEADER:])
                self.assertIsNone(fault, "%s of kind %s: %s" % (describe(column), column.kind,
                                                                fault))
