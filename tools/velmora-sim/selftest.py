"""velmora-sim driven by velmora-sim-client under Wine: layouts, matching,
sorting, run counts, the steering switches, the log and the broken lists.

The build folder comes from SIM_BUILD_DIR, the Wine prefix from WINEPREFIX.
Every service runs under an instance name of its own, so that it cannot meet
another test's service.
"""

import os
import struct
import subprocess
import tempfile
import time
import unittest
import uuid

from request_bits import BY_NAME, KNOWN, ROWS, bits

BUILD_DIR = os.path.abspath(os.environ.get("SIM_BUILD_DIR", "build/windows"))
SIM_EXE = os.path.join(BUILD_DIR, "velmora-sim.exe")
CLIENT_EXE = os.path.join(BUILD_DIR, "velmora-sim-client.exe")
ENV = dict(os.environ, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
NO_VALUE = 0xFFFFFFFFFFFFFFFF


def win_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def u32(value):
    return struct.pack("<I", value)


def u64(value):
    return struct.pack("<Q", value)


def units(text):
    return text.encode("utf-16-le") + b"\0\0"


def text_value(text):
    """A version-2 text: count, units, terminator."""
    return u32(len(text.encode("utf-16-le")) // 2) + units(text)


def value_bytes(row, value):
    """A version-2 value as the row's kind encodes it."""
    if row.kind == "TEXT":
        return text_value(value)
    return u32(value) if row.kind == "U32" else u64(value)


def hex_of(client_output):
    """The bytes of the first list in the client's hex dump."""
    lines = client_output.splitlines()
    start = next(i for i, line in enumerate(lines) if line.startswith("reply dwdata=0")
                 or line.startswith("reply dwdata=1")) + 1
    data = []
    for line in lines[start:]:
        if line.startswith("result=") or line.startswith("reply"):
            break
        data.append(line)
    return bytes.fromhex("".join(data))


class Service:
    def __init__(self, case, *options, fixture=None, wait=True):
        self.case = case
        self.instance = "selftest-" + uuid.uuid4().hex[:10]
        self.log = os.path.join(case.folder, self.instance + ".log")
        self.ready = os.path.join(case.folder, self.instance + ".ready")
        argv = ["wine", SIM_EXE, "--instance", self.instance, "--log", win_path(self.log),
                "--ready-file", win_path(self.ready), "--lifetime", "60000"]
        if fixture is not None:
            path = os.path.join(case.folder, self.instance + ".tsv")
            with open(path, "w", encoding="utf-8", newline="\n") as f:
                f.write("".join(line + "\n" for line in fixture))
            argv += ["--fixture", win_path(path)]
        if "--counts" not in options:
            argv += ["--counts", win_path(os.path.join(case.folder, "counts.txt"))]
        argv += [str(o) for o in options]
        self.started = time.monotonic()
        self.process = subprocess.Popen(argv, cwd=case.folder, env=ENV, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        case.addCleanup(self.stop)
        if wait:
            self.wait_ready()

    def wait_ready(self, timeout=20):
        deadline = time.monotonic() + timeout
        while not os.path.exists(self.ready):
            if self.process.poll() is not None:
                self.case.fail("velmora-sim ended early: %r" % self.process.stderr.read())
            if time.monotonic() > deadline:
                self.case.fail("velmora-sim showed no window")
            time.sleep(0.02)
        self.ready_at = time.monotonic()  # the window existed by then

    def client(self, *args, decode=False):
        argv = ["wine", CLIENT_EXE, "--instance", self.instance, "--wait", "2000"]
        argv += ["--decode"] if decode else []
        done = subprocess.run(argv + [str(a) for a in args], cwd=self.case.folder, env=ENV,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        return done.stdout.decode("utf-8")

    def names(self, text, search_flags=0, sort=1, offset=0, max_results=0xFFFFFFFF,
              flags=bits("name")):
        """The values of the decoded list, '|'-joined, and its total."""
        out = self.client("query2", search_flags, offset, max_results, flags, sort, text,
                          decode=True)
        total = int(out.split("total=")[1].split()[0])
        values = [line.split("=", 1)[1] for line in out.splitlines() if line.startswith(" ")]
        return "|".join(values), total

    def log_lines(self):
        with open(self.log, encoding="utf-8") as f:
            return f.read().splitlines()

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(10)
        self.process.stderr.close()


class SimCase(unittest.TestCase):
    def setUp(self):
        for exe in (SIM_EXE, CLIENT_EXE):
            self.assertTrue(os.path.exists(exe), exe + " is not built")
        self.folder = tempfile.mkdtemp(prefix="velmora-selftest-")


SMALL = [
    "F\tD:\\x\ta.txt\t5\t100\t200\t300\t32\t3\t400\t500",
    "D\tD:\\\tx\t-\t1\t2\t3\t16\t0\t-\t-",
    "D\t\tC:\t-\t7\t8\t9\t16\t0\t-\t-",
]

# Every value of SMALL's a.txt, by the name of its request bit. The texts
# marked for highlighting are unmarked: an empty search marks nothing.
A_TXT = {
    "name": "a.txt", "path": "D:\\x", "filename": "D:\\x\\a.txt", "extension": "txt",
    "size": 5, "created": 100, "modified": 200, "accessed": 300, "attributes": 32,
    "file_list_filename": "", "run_count": 3, "date_run": 400, "recently_changed": 500,
    "highlighted_name": "a.txt", "highlighted_path": "D:\\x",
    "highlighted_filename": "D:\\x\\a.txt",
}


def a_txt_block():
    """a.txt's data block with a value for every request bit the table has."""
    return b"".join(value_bytes(row, A_TXT[row.name]) for row in ROWS)


class Layouts(SimCase):
    def test_every_request_bit_of_the_table_carries_its_value_as_its_kind(self):
        sim = Service(self, fixture=SMALL)
        self.assertEqual(sorted(A_TXT), sorted(BY_NAME), "a value of a.txt for every bit")
        # The first bit past the table's is dropped from the list and its flags.
        unknown = 1 << KNOWN.bit_length()
        got = hex_of(sim.client("query2", 0, 0, 1, KNOWN | unknown, 1, ""))
        self.assertEqual(got, u32(3) + u32(1) + u32(0) + u32(KNOWN) + u32(1) + u32(0) + u32(28)
                         + a_txt_block())
        # The client names each value by its row, in bit order.
        out = sim.client("query2", 0, 0, 1, KNOWN, 1, "", decode=True)
        values = [line[1:].split("=", 1) for line in out.splitlines() if line.startswith(" ")]
        self.assertEqual([name for name, _ in values], [row.name for row in ROWS])
        self.assertEqual(values[0], ["name", "a.txt"])
        for row in ROWS:
            with self.subTest(bit=row.bit):
                alone = hex_of(sim.client("query2", 0, 0, 1, row.bit, 1, ""))
                self.assertEqual(alone[28:], value_bytes(row, A_TXT[row.name]), row.name)

    def test_version2_list_holds_the_requested_values_in_bit_order(self):
        sim = Service(self, fixture=SMALL)
        # Name, filename, size, attributes, run count; sorted by name: a.txt, C:, x.
        flags = bits("name", "filename", "size", "attributes", "run_count")
        got = hex_of(sim.client("query2", 0, 0, 0xFFFFFFFF, flags, 1, ""))
        blocks = [
            text_value("a.txt") + text_value("D:\\x\\a.txt") + u64(5) + u32(32) + u32(3),
            text_value("C:") + text_value("C:") + u64(NO_VALUE) + u32(16) + u32(0),
            text_value("x") + text_value("D:\\x") + u64(NO_VALUE) + u32(16) + u32(0),
        ]
        header = u32(3) + u32(3) + u32(0) + u32(flags) + u32(1)
        first = 20 + 3 * 8
        items = (u32(0) + u32(first) + u32(1) + u32(first + len(blocks[0])) + u32(1)
                 + u32(first + len(blocks[0]) + len(blocks[1])))
        self.assertEqual(got, header + items + b"".join(blocks))

    def test_version2_offset_max_and_dates(self):
        sim = Service(self, fixture=SMALL)
        # Sort 13 (date modified ascending): x (2), C: (8), a.txt (200); offset 1, one item.
        flags = bits("created", "modified", "accessed", "date_run", "recently_changed")
        got = hex_of(sim.client("query2", 0, 1, 1, flags, 13, ""))
        block = u64(7) + u64(8) + u64(9) + u64(NO_VALUE) + u64(NO_VALUE)
        self.assertEqual(got, u32(3) + u32(1) + u32(1) + u32(flags) + u32(13)
                         + u32(1) + u32(28) + block)

    def test_version1_list_has_paths_names_and_name_only_roots(self):
        sim = Service(self, fixture=SMALL)
        got = hex_of(sim.client("query1", 0, 0xFFFFFFFF, ""))
        texts = [("D:\\x", "a.txt"), ("", "C:"), ("D:\\", "x")]
        header = u32(2) + u32(1) + u32(3) + u32(0) + u32(0) + u32(3) + u32(0)
        at = 28 + 3 * 12
        items, data = b"", b""
        for flags, (path, name) in zip((0, 3, 1), texts):
            path_at, name_at = at, at + len(units(path))
            items += u32(flags) + u32(name_at) + u32(path_at)
            data += units(path) + units(name)
            at = name_at + len(units(name))
        self.assertEqual(got, header + items + data)

    def test_lists_hold_every_match_past_two_megabytes(self):
        names = ["%05d" % i + "n" * 145 for i in range(8000)]
        sim = Service(self, fixture=["F\tD:\\\t%s\t1\t1\t1\t1\t32\t0\t1\t1" % n for n in names])
        out = sim.client("query2", 0, 0, 0xFFFFFFFF, bits("name"), 1, "", decode=True)
        # Header 20 bytes, then 8 + 4 + 300 + 2 bytes per item: 2.5 MB.
        self.assertIn("reply dwdata=1 cbdata=%d\ntotal=8000 count=8000 " % (20 + 8000 * 314), out)
        self.assertIn(" name=%s\n" % names[7999], out)

    def test_synthetic_rows_follow_their_rule(self):
        epoch = 133500000000000000
        sim = Service(self, "--rows", "10000001")
        # Version 2, name, filename, size, date modified; the last two rows.
        flags = bits("name", "filename", "size", "modified")
        got = hex_of(sim.client("query2", 0, 9999999, 5, flags, 1, "ignored"))
        blocks = [text_value(name) + text_value("C:\\q\\" + name) + u64(i) + u64(epoch + i * 10**7)
                  for i, name in ((9999999, "r9999999.txt"), (10000000, "r10000000.txt"))]
        header = u32(10000001) + u32(2) + u32(9999999) + u32(flags) + u32(1)
        first = 20 + 2 * 8
        items = u32(0) + u32(first) + u32(0) + u32(first + len(blocks[0]))
        self.assertEqual(got, header + items + b"".join(blocks))
        # Version 1 from the first row, the maximum cutting it.
        got = hex_of(sim.client("query1", 0, 2, "ignored"))
        header = u32(0) + u32(2) + u32(10000001) + u32(0) + u32(0) + u32(2) + u32(0)
        at = 28 + 2 * 12
        items, data = b"", b""
        for name in ("r0000000.txt", "r0000001.txt"):
            name_at = at + len(units("C:\\q"))
            items += u32(0) + u32(name_at) + u32(at)
            data += units("C:\\q") + units(name)
            at = name_at + len(units(name))
        self.assertEqual(got, header + items + data)

    def test_replies_carry_the_query_reply_id_and_are_counted_in_total(self):
        sim = Service(self)
        out = sim.client("query2", 0, 0, 0, bits("name"), 1, "notes", decode=True)
        self.assertIn("reply dwdata=1", out)
        self.assertIn("total=3 count=0", out)
        self.assertIn("reply dwdata=0", sim.client("query1", 0, 0, "notes"))


class Matching(SimCase):
    CASES = [
        # text, search flags, names in name order
        ("song", 0, "song one.mp3|Song Two.MP3"),
        ("song", 0x1, "song one.mp3"),
        ("SONG two", 0, "Song Two.MP3"),
        ('"song one"', 0, "song one.mp3"),
        ("notes", 0x2, "notes*draft.txt|notes.txt|notes.txt"),
        ("note", 0x2, ""),
        ("cafe", 0, "café.txt"),
        ("cafe", 0x10, ""),
        ("uber", 0, "Übersicht.txt"),
        ("uber", 0x1, ""),
        ("übersicht", 0x10, "Übersicht.txt"),
        ("日本", 0, "日本語.txt"),
        ("*", 0, "notes*draft.txt"),
        ("Music", 0, "Music"),
        ("music one", 0x4, "song one.mp3"),
        ("regex:^s.*3$", 0, "song one.mp3|Song Two.MP3"),
        ("regex:^s.*3$", 0x1, "song one.mp3"),
        ('regex:"^report 2023"', 0, "report 2023.docx"),
        ("regex:(", 0, ""),
        ("attrib:h", 0, "desktop.ini|Holiday.JPG|pagefile.sys|Pictures"),
        ("attrib:RS", 0, "kernel32.dll"),
        ("attrib:hs !attrib:d", 0, "desktop.ini|pagefile.sys"),
        ("attrib:z", 0, ""),
        ("!attrib:ad", 0, "README"),
        ("<folder:><>", 0, "ann|backup|Documents|Music|Pictures|projects|System32|Users|Windows"),
        ("<file:><notes>", 0, "notes*draft.txt|notes.txt|notes.txt"),
        ("folder:o", 0, "Documents|projects|Windows"),
        ('<parent:"D:\\backup\\"><>', 0, "disk.img|lost+found.bin|notes.txt"),
        ('parent:"c:\\"', 0, "pagefile.sys|Users|Windows"),
        ('"C:\\Users\\ann\\Music\\"', 0, "party.m3u|song one.mp3|Song Two.MP3"),
        ('<"d:\\" file:><txt>', 0, "notes.txt"),
        ('<parent:"C:\\Users\\ann\\Documents\\" file:><notes draft>', 0, "notes*draft.txt"),
    ]

    def test_terms_and_flags(self):
        sim = Service(self)
        for text, flags, expected in self.CASES:
            with self.subTest(text=text, flags=flags):
                self.assertEqual(sim.names(text, flags)[0], expected)

    def test_empty_text_finds_everything_and_path_matching_widens(self):
        sim = Service(self)
        self.assertEqual(sim.names("", max_results=0)[1], 29)
        self.assertEqual(sim.names("ann", max_results=0)[1], 1)
        self.assertEqual(sim.names("ann", 0x4, max_results=0)[1], 17)

    HIGHLIGHTS = [
        # text, search flags, value asked, first value
        ("notes draft", 0, "highlighted_name", "*notes****draft*.txt"),
        ("s*d", 0, "highlighted_name", "note*s**d*raft.txt"),
        ("song o", 0, "highlighted_name", "*song* *o*ne.mp3"),
        ("cafe", 0, "highlighted_filename", "C:\\Users\\ann\\Documents\\*café*.txt"),
        ("c regex:^caf", 0, "highlighted_filename", "C:\\Users\\ann\\Documents\\*c*afé.txt"),
        ("c regex:^caf", 0, "highlighted_path", "C:\\Users\\ann\\Documents"),
        ("c regex:caf", 0x4, "highlighted_filename", "*C*:\\Users\\ann\\Do*c*uments\\*c*afé.txt"),
        ("ann", 0x4, "highlighted_path", "C:\\Users"),
        ("ann regex:ann$", 0x4, "highlighted_filename", "C:\\Users\\*ann*"),
    ]

    def test_highlighted_values_mark_what_the_plain_terms_matched(self):
        sim = Service(self)
        for text, flags, value, expected in self.HIGHLIGHTS:
            with self.subTest(text=text, value=value):
                self.assertEqual(sim.names(text, flags, max_results=1, flags=bits(value))[0],
                                 expected)


class Sorting(SimCase):
    BACKUP = '<parent:"D:\\backup\\"><>'
    CASES = [
        (BACKUP, 1, "disk.img|lost+found.bin|notes.txt"),
        (BACKUP, 2, "notes.txt|lost+found.bin|disk.img"),
        (BACKUP, 5, "notes.txt|disk.img|lost+found.bin"),
        (BACKUP, 6, "lost+found.bin|disk.img|notes.txt"),
        (BACKUP, 7, "lost+found.bin|disk.img|notes.txt"),
        (BACKUP, 9, "disk.img|lost+found.bin|notes.txt"),
        (BACKUP, 11, "notes.txt|disk.img|lost+found.bin"),
        (BACKUP, 13, "notes.txt|lost+found.bin|disk.img"),
        (BACKUP, 15, "disk.img|lost+found.bin|notes.txt"),
        (BACKUP, 16, "notes.txt|disk.img|lost+found.bin"),
        (BACKUP, 23, "lost+found.bin|notes.txt|disk.img"),
        (BACKUP, 0, "disk.img|lost+found.bin|notes.txt"),
        ('parent:"C:\\"', 3, "pagefile.sys|Users|Windows"),
        ('parent:"C:\\"', 4, "Windows|Users|pagefile.sys"),
    ]

    def test_sort_codes(self):
        sim = Service(self)
        for text, sort, expected in self.CASES:
            with self.subTest(text=text, sort=sort):
                self.assertEqual(sim.names(text, sort=sort)[0], expected)

    def test_ties_go_by_full_path_and_descending_run_count(self):
        sim = Service(self)
        self.assertEqual(sim.names("notes.txt", flags=bits("filename"))[0],
                         "C:\\Users\\ann\\Documents\\notes.txt|D:\\backup\\notes.txt")
        self.assertEqual(sim.names("file:", sort=20, max_results=4)[0],
                         "notepad.exe|Song Two.MP3|song one.mp3|main.cpp")

    def test_offset_and_maximum_apply_after_sorting(self):
        sim = Service(self)
        self.assertEqual(sim.names("file:", offset=2, max_results=3),
                         ("desktop.ini|disk.img|Holiday.JPG", 20))
        self.assertEqual(sim.names("file:", offset=19, max_results=5), ("日本語.txt", 20))
        self.assertEqual(sim.names("file:", offset=25), ("", 20))


class RunCounts(SimCase):
    NOTEPAD = "C:\\Windows\\System32\\notepad.exe"
    PARTY = "C:\\Users\\ann\\Music\\party.m3u"

    def test_get_set_inc_persist_and_show_in_lists(self):
        sim = Service(self)
        self.assertEqual(sim.client("get-run-count", self.NOTEPAD), "result=42\n")
        self.assertEqual(sim.client("get-run-count", "unknown"), "result=0\n")
        self.assertEqual(sim.client("set-run-count", self.PARTY, 9), "result=9\n")
        self.assertEqual(sim.client("inc-run-count", self.PARTY), "result=10\n")
        self.assertEqual(sim.client("inc-run-count", "x"), "result=1\n")
        self.assertEqual(sim.names("party", flags=bits("run_count"))[0], "10")
        with open(os.path.join(self.folder, "counts.txt"), encoding="utf-8") as f:
            self.assertEqual(f.read(), "10\t%s\n1\tx\n" % self.PARTY)
        sim.stop()
        again = Service(self)
        self.assertEqual(again.client("get-run-count", self.PARTY), "result=10\n")
        self.assertEqual(again.client("get-run-count", self.PARTY.lower()), "result=0\n")

    def test_default_counts_file_lies_beside_the_fixture(self):
        sim = Service(self, "--counts", "", fixture=SMALL)
        sim.client("set-run-count", "D:\\x\\a.txt", 5)
        with open(os.path.join(self.folder, "velmora-counts.txt"), encoding="utf-8") as f:
            self.assertEqual(f.read(), "5\tD:\\x\\a.txt\n")


class Steering(SimCase):
    def status(self, sim, wparam, lparam=0):
        return sim.client("status", wparam, lparam)

    def test_ready_service_answers(self):
        sim = Service(self)
        for (wparam, lparam), answer in [((0, 0), 0), ((1, 0), 0), ((401, 0), 1), ((411, 1), 1),
                                         ((411, 4), 1), ((411, 3), 1), ((411, 6), 1),
                                         ((411, 2), 0), ((7, 0), 0)]:
            self.assertEqual(self.status(sim, wparam, lparam), "result=%d\n" % answer)

    def test_probes_and_status0(self):
        sim = Service(self, "--probes", "0,1,0,-1", "--status0", "3")
        got = [self.status(sim, 411, k) for k in (1, 4, 3, 6)] + [self.status(sim, 0)]
        self.assertEqual(got, ["result=0\n", "result=1\n", "result=0\n", "result=-1\n",
                               "result=3\n"])

    def test_loading_ends_after_its_time(self):
        sim = Service(self, "--loading", "4000")
        self.assertEqual((self.status(sim, 0), self.status(sim, 401)), ("result=1\n", "result=0\n"))
        time.sleep(max(0.0, sim.ready_at + 4.1 - time.monotonic()))
        self.assertEqual((self.status(sim, 0), self.status(sim, 401)), ("result=0\n", "result=1\n"))

    def test_refusals_send_no_list(self):
        for options, answers in [(("--refuse-v2",), ["result=0", "result=1"]),
                                 (("--refuse-v1",), ["result=1", "result=0"]),
                                 (("--refuse-first", "2"), ["result=0", "result=0"]),
                                 (("--answer", "2"), ["result=2", "result=2"])]:
            with self.subTest(options=options):
                sim = Service(self, *options)
                outs = [sim.client("query2", 0, 0, 5, 1, 1, "x"), sim.client("query1", 0, 5, "x")]
                for out, answer in zip(outs, answers):
                    self.assertIn(answer + "\n", out)
                    self.assertEqual("reply dwdata" in out, answer == "result=1")

    def test_exit_after_and_appear_after(self):
        sim = Service(self, "--exit-after", "2")
        sim.client("query2", 0, 0, 5, 1, 1, "x")
        self.assertIn("reply dwdata=0", sim.client("query1", 0, 5, "x"))
        self.assertEqual(sim.process.wait(10), 0)
        late = Service(self, "--appear-after", "700", wait=False)
        late.wait_ready()
        self.assertGreaterEqual(time.monotonic() - late.started, 0.7)

    def test_lifetime_ends_the_service(self):
        sim = Service(self, "--lifetime", "300")
        self.assertEqual(sim.process.wait(15), 0)

    def test_reply_after_return_and_unrelated_first(self):
        sim = Service(self)
        inside = sim.client("query2", 0, 0, 5, 1, 1, "zzz").splitlines()
        self.assertEqual((inside[0], inside[-1]), ("reply dwdata=1 cbdata=20", "result=1"))
        later = Service(self, "--reply-after-return", "--unrelated-first")
        out = later.client("query2", 0, 0, 5, 1, 1, "zzz").splitlines()
        self.assertEqual(out, ["result=1", "reply dwdata=5 cbdata=4", "554e524c",
                               "reply dwdata=1 cbdata=20", "00000000000000000000000001000000",
                               "01000000"])

    def test_a_hang_never_returns_from_its_message(self):
        cases = ((("--hang-in-query",), ["query2", "0", "0", "5", "1", "1", "x"]),
                 (("--hang-in-status", "401"), ["status", "401", "0"]))
        for options, message in cases:
            with self.subTest(options=options):
                sim = Service(self, *options)
                # Another status question is answered until the hang.
                if "status" in message:
                    self.assertEqual(sim.client("status", "1", "0"), "result=0\n")
                before = sim.log_lines()
                argv = ["wine", CLIENT_EXE, "--instance", sim.instance] + message
                client = subprocess.Popen(argv, cwd=self.folder, env=ENV,
                                          stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                          stderr=subprocess.DEVNULL)
                self.addCleanup(client.stdout.close)
                # A while later the send has not returned, and nothing more
                # was logged.
                time.sleep(2)
                self.assertIsNone(client.poll())
                self.assertEqual(sim.log_lines(), before)
                # It returns, with nothing, only as the service ends: so it
                # was inside it.
                sim.stop()
                self.assertEqual(client.communicate(timeout=60)[0], b"result=0\n")

    def test_instance_name_is_part_of_the_class(self):
        sim = Service(self)
        plain = subprocess.run(["wine", CLIENT_EXE, "--instance", sim.instance + "x", "status",
                                "0", "0"], env=ENV, capture_output=True, timeout=60)
        self.assertEqual(plain.stdout, b"no service window\n")

    def test_bad_arguments_end_with_code_2(self):
        for argv in (["--bogus"], ["--lifetime"], ["--lifetime", "x"], ["--malformed", "nope"],
                     ["--probes", "1,2,3"], ["--fixture", "a", "--folder", "b"],
                     ["--fixture", "Z:\\does\\not\\exist.tsv"]):
            with self.subTest(argv=argv):
                done = subprocess.run(["wine", SIM_EXE, "--lifetime", "2000"] + argv, env=ENV,
                                      capture_output=True, timeout=60)
                self.assertEqual(done.returncode, 2)
                self.assertTrue(done.stderr.startswith(b"velmora-sim: "))

    def test_bad_fixture_line_is_reported(self):
        path = os.path.join(self.folder, "bad.tsv")
        with open(path, "w") as f:
            f.write("# fine\n\nF\tD:\\\ta\t1\t2\t3\t4\t5\t6\n")
        done = subprocess.run(["wine", SIM_EXE, "--fixture", win_path(path)], env=ENV,
                              capture_output=True, timeout=60)
        self.assertEqual(done.returncode, 2)
        self.assertIn(b"fixture line 3", done.stderr)


class Logging(SimCase):
    def test_every_message_is_logged_with_its_result(self):
        sim = Service(self, fixture=SMALL)
        sim.client("status", 411, 4)
        sim.client("query1", 0x11, 0, "ab")
        sim.client("set-run-count", "n", 16)
        lines = sim.log_lines()
        self.assertEqual(lines[0], "msg=1024 wparam=411 lparam=4 result=1")
        # The list goes out from inside the query's handling, so its send is
        # logged first; the client took it (a version-1 list, reply id 0).
        self.assertRegex(lines[1], r"^sent=74 dwdata=0 cbdata=\d+ result=1$")
        fields = dict(p.split("=") for p in lines[2].split(" "))
        payload = (u32(int(fields["wparam"])) + u32(0) + u32(0x11) + u32(0) + u32(0)
                   + units("ab"))
        self.assertEqual(lines[2], "msg=74 wparam=%s dwdata=2 cbdata=26 data=%s result=1"
                         % (fields["wparam"], payload.hex()))
        self.assertEqual(lines[3], "msg=74 wparam=0 dwdata=22 cbdata=8 data=%s result=16"
                         % (u32(16) + units("n")).hex())
        self.assertEqual(len(lines), 4)


class Malformed(SimCase):
    def broken(self, kind, version=2, flags=bits("name", "filename", "size")):
        sim = Service(self, "--malformed", kind, fixture=SMALL)
        if version == 2:
            out = sim.client("query2", 0, 0, 0xFFFFFFFF, flags, 1, "")
        else:
            out = sim.client("query1", 0, 0xFFFFFFFF, "")
        dwdata = int(out.split("reply dwdata=")[1].split()[0])
        self.assertEqual(dwdata, version - 1, kind)
        cbdata = int(out.split("cbdata=")[1].split()[0])
        return hex_of(out) if cbdata else b""

    def item(self, data, version, i, field):
        return struct.unpack_from("<I", data, (28 + 12 * i if version == 1 else 20 + 8 * i) + field)[0]

    def test_version1_kinds(self):
        good = self.broken("overlapping", 1)  # same size as the well-formed list
        size = len(good)
        data = self.broken("v1-count-past-end", 1)
        self.assertEqual(struct.unpack_from("<I", data, 20)[0], (size - 28) // 12 + 1)
        data = self.broken("v1-offset-outside", 1)
        self.assertEqual((self.item(data, 1, 0, 4), self.item(data, 1, 0, 8)), (size, 0xFFFFFFF0))
        data = self.broken("v1-no-terminator", 1)
        self.assertEqual(len(data), size - 2)
        self.assertEqual(data[-2:], "x".encode("utf-16-le"))
        self.assertEqual({self.item(good, 1, i, 4) for i in range(3)}, {self.item(good, 1, 0, 4)})
        data = self.broken("backwards", 1)
        self.assertEqual([self.item(data, 1, i, 8) for i in range(3)], [28, 40, 52])

    def test_version2_kinds(self):
        size = len(self.broken("overlapping"))
        self.assertEqual(len(self.broken("v2-short-header")), 12)
        data = self.broken("v2-count-past-end")
        self.assertEqual(struct.unpack_from("<I", data, 4)[0], (size - 20) // 8 + 1)
        data = self.broken("v2-offset-outside")
        self.assertEqual((self.item(data, 2, 0, 4), self.item(data, 2, 2, 4)), (size, 0xFFFFFFF8))
        self.assertEqual(self.broken("cbdata-0"), b"")
        self.assertEqual(struct.unpack_from("<I", self.broken("count-ffffffff"), 4)[0], 0xFFFFFFFF)
        data = self.broken("backwards")
        self.assertEqual([self.item(data, 2, i, 4) for i in range(3)], [0, 8, 16])

    def test_text_kinds_end_in_a_text(self):
        # The size is dropped: texts only.
        data = self.broken("v2-no-terminator", flags=bits("name", "filename", "size"))
        self.assertEqual(struct.unpack_from("<I", data, 12)[0], bits("name", "filename"))
        self.assertEqual(data[-8:], "D:\\x".encode("utf-16-le"))
        data = self.broken("v2-text-past-end", flags=bits("size"))  # no text asked: the filename
        last = self.item(data, 2, 2, 4)
        length = struct.unpack_from("<I", data, last)[0]
        self.assertEqual(last + 4 + 2 * length, len(data) + 2 * 4)

    def test_all_flags_and_long_text(self):
        data = self.broken("all-flags", flags=bits("name"))
        self.assertEqual(struct.unpack_from("<I", data, 12)[0], 0xFFFFFFFF)
        # Sorted by name, a.txt first: a value for every bit of the table.
        first, second = self.item(data, 2, 0, 4), self.item(data, 2, 1, 4)
        self.assertEqual(data[first:second], a_txt_block())
        data = self.broken("long-text", flags=bits("filename"))
        self.assertEqual(struct.unpack_from("<I", data, 12)[0], bits("name", "filename"))
        self.assertEqual(struct.unpack_from("<I", data, self.item(data, 2, 0, 4))[0], 100000)
        data = self.broken("long-text", 1)
        name_at = self.item(data, 1, 0, 4)
        self.assertEqual(data[name_at:name_at + 200000], "x".encode("utf-16-le") * 100000)


class Folder(SimCase):
    def test_indexes_a_real_tree(self):
        tree = os.path.join(self.folder, "tree")
        os.makedirs(os.path.join(tree, "sub", "deeper"))
        with open(os.path.join(tree, "sub", "deeper", "leaf.txt"), "wb") as f:
            f.write(b"12345")
        with open(os.path.join(tree, "top.bin"), "wb") as f:
            f.write(b"")
        with open(os.path.join(tree, "Übersicht.txt"), "wb") as f:
            f.write(b"1")
        sim = Service(self, "--folder", win_path(tree) + "\\")
        root = win_path(tree)
        self.assertEqual(sim.names("", flags=bits("filename"), sort=3)[0], "|".join(
            [root + "\\sub", root + "\\sub\\deeper", root + "\\sub\\deeper\\leaf.txt",
             root + "\\top.bin", root + "\\Übersicht.txt"]))
        flags = bits("size", "attributes", "run_count", "date_run", "recently_changed")
        out = sim.client("query2", 0, 0, 5, flags, 1, "leaf", decode=True)
        self.assertIn(" size=5\n", out)
        self.assertIn(" run_count=0\n date_run=-\n recently_changed=-\n", out)
        self.assertIn("item 0 flags=0", out)
        self.assertIn("item 0 flags=1", sim.client("query2", 0, 0, 5, bits("size"), 1, "deeper",
                                                   decode=True))


if __name__ == "__main__":
    unittest.main()
