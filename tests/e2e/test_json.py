"""JSON Lines on standard output and in -export-json files: every line parsed with a
real JSON parser and compared value by value with what velmora-sim sent."""

# ctest: the stand-in's bitness matters

import datetime
import json

from qz_e2e import NO_VALUE, QzTestCase, entry, filetime, folder

ALL_COLUMNS = ("-name", "-path-column", "-filename-column", "-ext", "-size", "-dc", "-dm",
               "-da", "-attributes", "-flfn", "-run-count", "-date-run", "-rc")
# The keys those switches give, in their order, after the folder flag.
ALL_KEYS = ["folder", "name", "path", "filename", "extension", "size", "date_created",
            "date_modified", "date_accessed", "attributes", "file_list_filename", "run_count",
            "date_run", "date_recently_changed"]
FIELDS = ["kind", "path", "name", "size", "date_created", "date_modified", "date_accessed",
          "attributes", "run_count", "date_run", "date_recently_changed"]
DATE_KEYS = ("date_created", "date_modified", "date_accessed", "date_run",
             "date_recently_changed")

LAST_TICK_9999 = filetime(9999, 12, 31, 23, 59, 59) + 9_999_999
FRACTION = filetime(2024, 2, 3, 4, 5, 6) + 1_234_567

FIXTURE = [
    entry("C:\\data", "report.txt", size=1234567, created=filetime(2024, 1, 15, 13, 45, 7),
          modified=FRACTION, accessed=filetime(2024, 3, 4, 5, 6, 7) + 10, attributes=0x21,
          run_count=1234, date_run=filetime(2024, 7, 6, 7, 8, 9), recently_changed=0),
    folder("C:\\data", "sub", created=LAST_TICK_9999, modified=LAST_TICK_9999 + 1,
           accessed=NO_VALUE, date_run=2 ** 63, recently_changed=2 ** 63 - 1),
    entry("C:\\data", "nosize.bin", size=NO_VALUE, created=NO_VALUE, modified=NO_VALUE,
          accessed=NO_VALUE, attributes=0xFFFFFFFF, run_count=0xFFFFFFFF, date_run=NO_VALUE,
          recently_changed=NO_VALUE),
    entry("C:\\data", "huge.bin", size=2 ** 64 - 2, attributes=0),
    entry("C:\\x", "caf\xe9 \u65e5\u672c.txt", size=1),
    entry("C:\\x", "smile\U0001F600.txt", size=2),
    entry("C:\\x", "lone\udc80.txt", size=3),
    entry("C:\\x", "high\ud800", size=4),
    entry("C:\\x", "swapped\udc00\ud800x", size=5),
    entry("C:\\x", 'q"b\\c.txt', size=6),
    entry("C:\\x", "ctl\x01\x08\x0c\x1f\r\x0b\x7f.txt", size=7),
]


def json_date(field):
    """What qz must give for a fixture's FILETIME field: UTC text, or None."""
    if field == NO_VALUE or int(field) >= 2 ** 63:
        return None
    ticks = int(field)
    seconds, fraction = divmod(ticks, 10_000_000)
    try:
        moment = datetime.datetime(1601, 1, 1) + datetime.timedelta(seconds=seconds)
    except OverflowError:
        return None
    text = moment.strftime("%Y-%m-%dT%H:%M:%S")
    return text + (".%07d" % fraction if fraction else "") + "Z"


def number(text):
    return None if text == NO_VALUE else int(text, 0)


def expected_object(line):
    """The object of one fixture line with every column."""
    f = dict(zip(FIELDS, line.split("\t")))
    full = f["path"] + "\\" + f["name"]
    dot = f["name"].rfind(".")
    value = {
        "folder": f["kind"] == "D",
        "name": f["name"],
        "path": f["path"],
        "filename": full,
        "extension": "" if f["kind"] == "D" or dot < 0 else f["name"][dot + 1:],
        "size": number(f["size"]),
        "attributes": number(f["attributes"]),
        "file_list_filename": "",
        "run_count": number(f["run_count"]),
    }
    for key in DATE_KEYS:
        value[key] = json_date(f[key])
    return value


def parse_lines(data):
    """Each "\r\n"-ended line as a JSON object, keys in their order."""
    test_lines = data.split(b"\r\n")
    assert test_lines[-1] == b"", data[-40:]
    return [json.loads(line.decode("utf-8"), object_pairs_hook=lambda pairs: pairs)
            for line in test_lines[:-1]]


class JsonTestCase(QzTestCase):
    fixture = FIXTURE

    def setUp(self):
        super().setUp()
        self.sim = self.start_sim(self.fixture)

    def json_stdout(self, *args):
        result = self.run_qz("-json", *args)
        self.assertRun(result, code=0, stdout=None)
        return result.stdout


class EveryColumn(JsonTestCase):
    def test_values_match_what_the_service_sent(self):
        rows = parse_lines(self.json_stdout(*ALL_COLUMNS))
        expected = {expected_object(line)["filename"]: expected_object(line)
                    for line in self.fixture}
        self.assertEqual(len(rows), len(self.fixture))
        for pairs in rows:
            self.assertEqual([key for key, _ in pairs], ALL_KEYS)
            value = dict(pairs)
            with self.subTest(filename=value["filename"]):
                self.assertEqual(value, expected[value["filename"]])

    def test_dates_at_their_edges(self):
        rows = {dict(p)["name"]: dict(p) for p in parse_lines(self.json_stdout("-dc", "-dm",
                                                                                "-da", "-date-run",
                                                                                "-rc", "-name"))}
        report, sub = rows["report.txt"], rows["sub"]
        self.assertEqual(report["date_modified"], "2024-02-03T04:05:06.1234567Z")
        self.assertEqual(report["date_created"], "2024-01-15T13:45:07Z")
        self.assertEqual(report["date_accessed"], "2024-03-04T05:06:07.0000010Z")
        self.assertEqual(report["date_recently_changed"], "1601-01-01T00:00:00Z")
        self.assertEqual(sub["date_created"], "9999-12-31T23:59:59.9999999Z")
        for key in ("date_modified", "date_accessed", "date_run", "date_recently_changed"):
            self.assertIsNone(sub[key], key)

    def test_export_file_holds_the_same_bytes(self):
        stdout = self.json_stdout(*ALL_COLUMNS)
        self.assertRun(self.run_qz("-export-json", "out.json", *ALL_COLUMNS), code=0, stdout=b"")
        self.assertEqual(self.read_file("out.json"), stdout)

    def test_texts_are_escaped_exactly_and_written_in_utf8(self):
        data = self.json_stdout("-name")
        self.assertFalse(data.startswith(b"\xef\xbb\xbf"))
        for raw in (b'"ctl\\u0001\\b\\f\\u001f\\r\\u000b\x7f.txt"', b'"q\\"b\\\\c.txt"',
                    b'"lone\\udc80.txt"', b'"high\\ud800"', b'"swapped\\udc00\\ud800x"',
                    "\"caf\xe9 \u65e5\u672c.txt\"".encode("utf-8"),
                    "\"smile\U0001F600.txt\"".encode("utf-8")):
            with self.subTest(raw=raw):
                self.assertIn(b'{"folder":false,"name":' + raw + b"}\r\n", data)

    def test_no_spaces_between_tokens(self):
        self.assertRun(self.run_qz("-json", "-size", "report"), code=0,
                       stdout=b'{"folder":false,"size":1234567,'
                              b'"filename":"C:\\\\data\\\\report.txt"}\r\n')


class ResultWindow(JsonTestCase):
    fixture = [entry("C:\\w", "n%d.txt" % i, size=i) for i in range(5)]

    def names(self, *args):
        return [dict(pairs)["name"] for pairs in parse_lines(self.json_stdout("-name", *args))]

    def test_order_limits_and_sort(self):
        self.assertEqual(self.names("-sort", "name"), ["n%d.txt" % i for i in range(5)])
        self.assertEqual(self.names("-sort", "size-descending"),
                         ["n%d.txt" % i for i in (4, 3, 2, 1, 0)])
        self.assertEqual(self.names("-n", "2", "-o", "1", "-sort", "name"), ["n1.txt", "n2.txt"])

    def test_default_column_highlight_and_pause_as_for_csv(self):
        self.assertRun(self.run_qz("/json", "-highlight", "-pause", "n3"), code=0,
                       stdout=b'{"folder":false,"filename":"C:\\\\w\\\\n3.txt"}\r\n')

    def test_empty_result_writes_nothing(self):
        self.assertRun(self.run_qz("-json", "nomatch"), code=0, stdout=b"")
        self.assertRun(self.run_qz("-export-json", "out.json", "nomatch"), code=0, stdout=b"")
        self.assertEqual(self.read_file("out.json"), b"")

    def test_result_count_is_written_as_today(self):
        self.assertRun(self.run_qz("-json", "-get-result-count"), code=0, stdout=b"5\r\n")
        self.assertRun(self.run_qz("-export-json", "out.json", "-get-result-count"), code=0,
                       stdout=b"5\r\n")
        self.assertEqual(self.read_file("out.json"), b"")


class Version1Reply(JsonTestCase):
    fixture = [entry("D:\\b", "a1"), entry("D:\\a", "\u65e5\udc80"), entry("", "root.txt"),
               entry("C:\\z", 'q"')]

    def filenames(self, data):
        rows = parse_lines(data)
        for pairs in rows:
            self.assertEqual([key for key, _ in pairs], ["filename"])
        return [pairs[0][1] for pairs in rows]

    def test_one_filename_object_per_item_in_the_plain_order(self):
        # The local re-sort by path (-s) included.
        for args in ([], ["-s"]):
            with self.subTest(args=args):
                plain = self.run_qz("-ipc1", *args).stdout.split(b"\r\n")[:-1]
                names = self.filenames(self.json_stdout("-ipc1", *args))
                self.assertEqual(sorted(names), sorted(["D:\\b\\a1", "D:\\a\\\u65e5\udc80",
                                                        "root.txt", "C:\\z\\q\""]))
                self.assertEqual([n.encode("cp1252", "replace") for n in names], plain)

    def test_export_file_holds_the_same_bytes(self):
        stdout = self.json_stdout("-ipc1", "-s")
        self.assertRun(self.run_qz("-ipc1", "-s", "-export-json", "out.json"), code=0,
                       stdout=b"")
        self.assertEqual(self.read_file("out.json"), stdout)
