"""Every kind of broken result list against every way of writing results.

velmora-sim sends the broken list; the expected output is worked out here from
the very bytes it sends (fetched again with velmora-sim-client for the same
query), read as qz must read them: nothing outside the message, a value or
record that does not lie within it is not carried, a text ends at its
terminator or at the end of the message. A list that breaks its layout so
(or a version-1 text that runs unterminated to the end of the message)
ends the run with error 14 once all it held is written; any other list
with 0. Standard error holds that message or nothing: a crash, a Wine
exception or a crash dialog's report would show there.
"""

# ctest: the stand-in's bitness matters
# ctest: one entry per test

import os
import struct

from qz_e2e import SIM_DIR, QzTestCase, entry, folder, win_path, wine_command_line

CLIENT_EXE = os.path.join(SIM_DIR, "velmora-sim-client.exe")
RUN_TIMEOUT = 30
ERROR_14 = b"Error 14: Velmora IPC reply was malformed.\r\n"
FIXTURE = [entry("C:\\data", "a.txt", size=1, modified=7, created=5, attributes=0x20),
           entry("C:\\data", "b.txt", size=22), folder("C:\\data", "sub")]

KINDS = ["v1-count-past-end", "v1-offset-outside", "v1-no-terminator", "v2-short-header",
         "v2-count-past-end", "v2-offset-outside", "v2-text-past-end", "v2-no-terminator",
         "cbdata-0", "count-ffffffff", "all-flags", "overlapping", "backwards", "long-text"]
# The kinds that also break a version-1 list.
V1_QUERY_KINDS = ("v1-count-past-end", "v1-offset-outside", "v1-no-terminator", "overlapping",
                  "backwards", "count-ffffffff")
assert set(V1_QUERY_KINDS) <= set(KINDS), "a version-1 kind that is not run"

# name: (arguments, the file written or None for standard output)
OUTPUTS = {
    "default": ([], None),
    "highlight": (["-highlight"], None),
    "pause": (["-pause"], None),
    "csv": (["-export-csv", "out.csv"], "out.csv"),
    "vfl": (["-export-vfl", "out.vfl"], "out.vfl"),
    "txt": (["-export-txt", "out.txt"], "out.txt"),
    "m3u": (["-export-m3u", "out.m3u"], "out.m3u"),
    "m3u8": (["-export-m3u8", "out.m3u8"], "out.m3u8"),
}

# What test_malformed_v2 already shows.
COVERED = {(kind, "default") for kind in (
    "v2-short-header", "v2-count-past-end", "v2-offset-outside", "v2-text-past-end",
    "v2-no-terminator", "cbdata-0", "count-ffffffff", "all-flags", "overlapping", "backwards",
    "long-text")} | {(kind, "txt") for kind in ("v2-offset-outside", "v2-text-past-end")}

# How each request bit's value is sent: this test's own knowledge of the wire.
TEXT_BITS = {0x1, 0x2, 0x4, 0x8, 0x200, 0x2000, 0x4000, 0x8000}
U32_BITS = {0x100, 0x400}
U64_BITS = {0x10, 0x20, 0x40, 0x80, 0x800, 0x1000}
NO_VALUE = 0xFFFFFFFFFFFFFFFF
FILENAME, NAME, SIZE, MODIFIED, CREATED, ATTRIBUTES, HIGHLIGHTED_FILENAME = (
    0x4, 0x1, 0x10, 0x40, 0x20, 0x100, 0x8000)


# ---- reading a list as qz must -------------------------------------------------

def u32(data, at):
    return struct.unpack_from("<I", data, at)[0]


def terminated(data, at):
    """UTF-16 units from at to the terminator or the end of the message, and
    whether the terminator was found."""
    units = []
    while at + 2 <= len(data):
        unit = struct.unpack_from("<H", data, at)[0]
        if unit == 0:
            return units, True
        units.append(unit)
        at += 2
    return units, False


def text_at(data, at):
    return terminated(data, at)[0]


def v2_items(data):
    """(flags, value of a request bit or None) for every record within the message."""
    if len(data) < 20:
        return []
    count, flags = u32(data, 4), u32(data, 12)
    records = min(count, (len(data) - 20) // 8)
    return [(u32(data, 20 + 8 * i), lambda bit, i=i: v2_value(data, flags, i, bit))
            for i in range(records)]


def v2_value(data, flags, index, wanted):
    if not flags & wanted:
        return None
    place = u32(data, 20 + 8 * index + 4)
    for bit in (1 << b for b in range(32)):
        if not flags & bit:
            continue
        if bit not in TEXT_BITS | U32_BITS | U64_BITS:
            raise AssertionError("request bit 0x%x is sent in a way this test does not know" % bit)
        text = bit in TEXT_BITS
        if place + (4 if text else 0) > len(data):
            return None
        size = 4 + 2 * u32(data, place) if text else (4 if bit in U32_BITS else 8)
        if bit == wanted:
            if size > len(data) - place:
                return None
            if text:
                return text_at(data, place + 4)
            return int.from_bytes(data[place:place + size], "little")
        place += size + (2 if text else 0)
    return None


def v2_broken(data):
    """Whether the header, a record or a value of any record lies not whole
    within the message (a text's terminator may be missing)."""
    if len(data) < 20:
        return True
    count, flags = u32(data, 4), u32(data, 12)
    records = min(count, (len(data) - 20) // 8)
    if records < count:
        return True
    for i in range(records):
        place = u32(data, 20 + 8 * i + 4)
        for bit in (1 << b for b in range(16)):
            if not flags & bit:
                continue
            text = bit in TEXT_BITS
            if place + (4 if text else 0) > len(data):
                return True
            size = 4 + 2 * u32(data, place) if text else (4 if bit in U32_BITS else 8)
            if size > len(data) - place:
                return True
            place += size + (2 if text else 0)
    return False


def v1_broken(data):
    """Whether the count, a record or a text read lies not whole within the
    message: a version-1 text has no length, so one that runs to the end of
    the message without its terminator may have been cut."""
    if len(data) < 28:
        return True
    count = u32(data, 20)
    records = min(count, (len(data) - 28) // 12)
    if records < count:
        return True
    for i in range(records):
        flags, name, path = struct.unpack_from("<III", data, 28 + 12 * i)
        for offset in ([name] if flags & 0x2 else [path, name]):
            if offset >= len(data) or not terminated(data, offset)[1]:
                return True
    return False


def v1_lines(data):
    """The plain lines of a version-1 list."""
    if len(data) < 28:
        return []
    records = min(u32(data, 20), (len(data) - 28) // 12)
    lines = []
    for i in range(records):
        flags, name, path = struct.unpack_from("<III", data, 28 + 12 * i)
        units = text_at(data, name) if flags & 0x2 else (
            text_at(data, path) + [ord("\\")] + text_at(data, name))
        lines.append(units)
    return lines


# ---- writing values as the system's conversions do ----------------------------

def as_text(units):
    text = b"".join(struct.pack("<H", u) for u in units).decode("utf-16-le", "surrogatepass")
    # A lone surrogate cannot be converted: UTF-8 gets the replacement character.
    return "".join("\ufffd" if 0xD800 <= ord(c) <= 0xDFFF else c for c in text)


def utf8(units):
    return as_text(units).encode("utf-8")


def ansi(units):
    return as_text(units).encode("cp1252", "replace")


def without_markers(units):
    out, i = [], 0
    while i < len(units):
        if units[i] == ord("*"):
            if i + 1 < len(units) and units[i + 1] == ord("*"):
                out.append(units[i])
                i += 1
        else:
            out.append(units[i])
        i += 1
    return out


def csv_quoted(units):
    return b'"' + utf8(units).replace(b'"', b'""') + b'"'


def number(value):
    return b"" if value is None or value == NO_VALUE else str(value).encode("ascii")


def vfl_row(flags, value):
    name = value(FILENAME)
    attributes = value(ATTRIBUTES)
    if attributes is None:
        attributes = 16 if flags & 1 else 0
    return b",".join([b"" if name is None else csv_quoted(name), number(value(SIZE)),
                      number(value(MODIFIED)), number(value(CREATED)),
                      str(attributes).encode("ascii")])


def expected_v2(output, data, column=FILENAME):
    """(standard output, file bytes) for a version-2 reply."""
    def text(value, bit, convert):
        units = value(bit)
        return b"" if units is None else convert(units)

    items = v2_items(data)
    if output in ("default", "pause"):
        return b"".join(text(v, column, ansi) + b"\r\n" for _, v in items), None
    if output == "highlight":
        return b"".join(text(v, HIGHLIGHTED_FILENAME, lambda u: ansi(without_markers(u)))
                        + b"\r\n" for _, v in items), None
    if output == "csv":
        header = b"Filename\r\n" if column == FILENAME else b"Name\r\n"
        return b"", header + b"".join(text(v, column, csv_quoted) + b"\r\n" for _, v in items)
    if output == "vfl":
        return b"", b"Filename,Size,Date Modified,Date Created,Attributes\r\n" + b"".join(
            vfl_row(f, v) + b"\r\n" for f, v in items)
    convert = ansi if output == "m3u" else utf8
    return b"", b"".join(text(v, FILENAME, convert) + b"\r\n" for _, v in items)


def expected_v1(output, data):
    """A version-1 reply is plain lines whatever the output; a file keeps its header alone."""
    lines = b"".join(ansi(units) + b"\r\n" for units in v1_lines(data))
    headers = {"csv": b"Filename\r\n",
               "vfl": b"Filename,Size,Date Modified,Date Created,Attributes\r\n"}
    return lines, (headers.get(output, b"") if OUTPUTS[output][1] else None)


# ---- the tests -----------------------------------------------------------------

class BrokenLists(QzTestCase):
    def setUp(self):
        super().setUp()
        self.sims = 0

    def service(self, kind):
        # One service at a time: each kind's is stopped before the next starts.
        self.sims += 1
        sim = self.start_sim(FIXTURE, "--malformed", kind, name="sim%d-%s" % (self.sims, kind))
        self.lists = {}
        return sim

    def sent_list(self, sim, version, query):
        """The bytes the service sends for this query, asked again by the client."""
        if version == 2:
            args = ["query2", query["search_flags"], query["offset"], query["max_results"],
                    query["request_flags"], query["sort"], query["search_text"]]
        else:
            args = ["query1", query["search_flags"], query["max_results"], query["search_text"]]
        key = tuple(args)
        if key not in self.lists:
            line = wine_command_line(win_path(CLIENT_EXE), [str(a) for a in args])
            done = self._run_process(self.launch_argv(line, CLIENT_EXE), timeout=RUN_TIMEOUT)
            self.assertEqual(done.code, 0, done)
            self.lists[key] = client_list(done.stdout)
        return self.lists[key]

    def check(self, sim, kind, output, *extra, column=FILENAME):
        args, file = OUTPUTS[output]
        with self.subTest(kind=kind, output=output, extra=extra):
            if file and os.path.exists(self.path(file)):
                os.remove(self.path(file))
            sim.mark()
            result = self.run_qz(*extra, *args, timeout=RUN_TIMEOUT)
            queries = sim.queries()
            self.assertEqual(len(queries), 1, queries)
            version, query, _ = queries[0]
            data = self.sent_list(sim, version, query)
            if version == 1:
                stdout, content = expected_v1(output, data)
                broken = v1_broken(data)
            else:
                stdout, content = expected_v2(output, data, column)
                broken = v2_broken(data)
            self.assertEqual((result.code, result.stderr),
                             (14, ERROR_14) if broken else (0, b""), result)
            self.assertEqual(result.stdout, stdout)
            if file:
                self.assertEqual(self.read_file(file), content)

    def every_output(self, kind):
        sim = self.service(kind)
        for output in OUTPUTS:
            if (kind, output) not in COVERED:
                self.check(sim, kind, output)
        sim.stop()

    def version_1_query(self, kind):
        sim = self.service(kind)
        for output in ("highlight", "pause", "csv", "vfl", "m3u"):
            self.check(sim, kind, output, "-ipc1")
        sim.stop()

    def test_text_of_100000_units_is_written_whole(self):
        sim = self.service("long-text")
        for output in ("default", "pause", "csv"):
            self.check(sim, "long-text", output, "-name", column=NAME)
        sim.stop()
        self.assertTrue(b'"' + b"x" * 100000 + b'"\r\n' in self.read_file("out.csv"),
                        "the long name is not in the CSV export whole")


# One test a kind, so that the kinds run side by side: every output, and for
# the kinds that also break a version-1 list, the same answering a version-1 query.
def kind_test(kind):
    def test(self):
        self.every_output(kind)
        if kind in V1_QUERY_KINDS:
            self.version_1_query(kind)
    return test


for _kind in KINDS:
    setattr(BrokenLists, "test_" + _kind.replace("-", "_"), kind_test(_kind))


def client_list(output):
    """The first list in velmora-sim-client's hex dump."""
    lines = output.decode("utf-8").splitlines()
    start = next(i for i, line in enumerate(lines) if line.startswith("reply dwdata="))
    size = int(lines[start].split("cbdata=")[1])
    hex_lines = []
    for line in lines[start + 1:]:
        if line.startswith("result=") or line.startswith("reply"):
            break
        hex_lines.append(line)
    data = bytes.fromhex("".join(hex_lines))
    if len(data) != size:
        raise AssertionError("client dump of %d bytes for cbData %d" % (len(data), size))
    return data
