"""The query messages on the wire, as velmora-sim logged them."""

# ctest: the stand-in's bitness matters

import struct

from qz_e2e import QzTestCase, entry

FIXTURE = [
    entry("C:\\data", "abc.txt", size=3),
    entry("C:\\data", "abcd.txt", size=4),
    entry("C:\\data\\sub", "other.bin", size=5),
]


def utf16z(text):
    return (text + "\0").encode("utf-16-le")


class QueryPayloads(QzTestCase):
    def setUp(self):
        super().setUp()
        self.sim = self.start_sim(FIXTURE)

    def only_query(self, *args, version=2):
        self.sim.mark()
        result = self.run_qz(*args)
        self.assertRun(result, code=0, stdout=None)
        messages = self.sim.copy_data()
        self.assertEqual(len(messages), 1, messages)
        message = messages[0]
        self.assertEqual(message.dwdata, 18 if version == 2 else 2)
        self.assertNotEqual(message.wparam, 0)
        return message, result

    def test_version_2_example_bytes(self):
        message, _ = self.only_query("abc")
        self.assertEqual(message.cbdata, 36)
        self.assertEqual(message.data, struct.pack("<7I", message.wparam, 1, 0, 0, 0xFFFFFFFF,
                                                   0x4, 1) + utf16z("abc"))
        self.assertEqual(message.result, 1)

    def test_no_readiness_queries_without_a_time_out(self):
        self.only_query("abc")
        self.assertEqual(self.sim.status_queries(), [])

    def test_version_1_never_sends_the_offset(self):
        message, _ = self.only_query("-ipc1", "-offset", "100", "abc", version=1)
        self.assertEqual(message.cbdata, 28)
        self.assertEqual(message.data, struct.pack("<5I", message.wparam, 0, 0, 0, 0xFFFFFFFF)
                         + utf16z("abc"))

    def test_result_count_asks_for_nothing_but_the_count(self):
        cases = [
            (["-get-result-count"], 2, struct.pack("<6I", 1, 0, 0, 0, 0, 1), "", b"3\r\n"),
            (["-get-result-count", "-ipc1"], 1, struct.pack("<4I", 0, 0, 0, 0), "", b"3\r\n"),
            (["-get-result-count", "-name", "-size", "-n", "5", "abc"], 2,
             struct.pack("<6I", 1, 0, 0, 0, 0, 1), "abc", b"2\r\n"),
        ]
        for args, version, fixed, text, out in cases:
            with self.subTest(args=args):
                message, result = self.only_query(*args, version=version)
                self.assertEqual(message.cbdata, (30 if version == 2 else 22) + 2 * len(text))
                self.assertEqual(message.data, struct.pack("<I", message.wparam) + fixed
                                 + utf16z(text))
                self.assertEqual(result.stdout, out)

    def test_search_flags(self):
        cases = [
            (["-case"], 0x1), (["-i"], 0x1), (["-w"], 0x2), (["-whole-words"], 0x2),
            (["-p"], 0x4), (["-match-path"], 0x4), (["-a"], 0x10), (["-diacritics"], 0x10),
            (["-case", "-diacritics"], 0x11), (["-case", "-no-case"], 0),
            (["-w", "-p", "-no-w", "-no-p"], 0), (["-i", "-ww", "-p", "-a"], 0x17),
            (["-no-a", "-no-i", "-no-ww"], 0),
        ]
        for args, flags in cases:
            with self.subTest(args=args):
                message, _ = self.only_query(*args, "abc")
                self.assertEqual(struct.unpack_from("<I", message.data, 8)[0], flags)

    def test_request_flags_follow_the_columns(self):
        every = ["-ext", "-size", "-dc", "-dm", "-da", "-attributes", "-flfn", "-run-count",
                 "-date-run", "-rc"]
        cases = [
            (["-name", "-size"], 0x11),
            (["-size", "-dm"], 0x50 | 0x4),          # the filename column is added
            (["-filename-column", "-path-column", "-dm"], 0x46),
            (["-highlight"], 0x8000),
            (["-highlight", "-name", "-path-column"], 0x6000),
            (["-highlight", "-full-path-and-name", "-size"], 0x8010),
            (["-name", "-no-name"], 0x4),
            (every, 0x1FF8 | 0x4),
        ]
        for args, flags in cases:
            with self.subTest(args=args):
                message, _ = self.only_query(*args, "abc")
                self.assertEqual(struct.unpack_from("<I", message.data, 20)[0], flags)

    def test_sort_codes(self):
        cases = [
            ([], 1), (["-s"], 3), (["-sort", "size"], 6), (["-sort", "size-ascending"], 5),
            (["-sort-size"], 6), (["-sort-size-ascending"], 5), (["-sortsizeascending"], 5),
            (["-sort-name-descending"], 2), (["-sort", "datemodified-descending"], 14),
            (["-sort", "dm"], 14), (["-sort-ascending", "-sort", "date-modified"], 13),
            (["-sort-descending", "-sort", "name"], 2), (["-sort", "daterun"], 26),
            (["-sort", "attribs"], 15), (["-sort-rc-ascending"], 21), (["-sort", "ext"], 7),
            (["-sort", "file-list-file-name"], 17), (["-sort", "run-count"], 20),
            (["-sort", "da"], 24), (["-sort", "dc"], 12),
            (["/on"], 1), (["/o-n"], 2), (["/os"], 5), (["/o-s"], 6), (["/oe"], 7),
            (["/o-e"], 8), (["/od"], 13), (["/o-d"], 14),
            (["-sort-descending", "-s"], 4), (["/o-s", "-sort-size"], 6),
        ]
        for args, sort in cases:
            with self.subTest(args=args):
                message, _ = self.only_query(*args, "abc")
                self.assertEqual(struct.unpack_from("<I", message.data, 24)[0], sort)

    def test_offset_and_maximum(self):
        cases = [
            (["-o", "7", "-n", "5", "abc"], 7, 5, "abc"),
            (["-offset", "0x10", "-max-results", "0", "abc"], 16, 0, "abc"),
            (["-n", "0"], 0, 0, ""),
        ]
        for args, offset, maximum, text in cases:
            with self.subTest(args=args):
                message, _ = self.only_query(*args)
                self.assertEqual(struct.unpack_from("<II", message.data, 12), (offset, maximum))
                self.assertEqual(message.data[28:], utf16z(text))

    def test_connect_has_no_effect(self):
        message, _ = self.only_query("-connect", "somewhere", "abc")
        self.assertEqual(message.data[4:], struct.pack("<6I", 1, 0, 0, 0xFFFFFFFF, 4, 1)
                         + utf16z("abc"))

    def test_only_one_version_when_asked(self):
        self.only_query("-ipc2", "abc", version=2)
        self.only_query("-ipc1", "abc", version=1)


class InstanceName(QzTestCase):
    def test_instance_from_the_command_line(self):
        self.start_sim(FIXTURE, "--instance", "work")
        self.assertRun(self.run_qz("-instance", "work", "-get-result-count"), code=0,
                       stdout=b"3\r\n")
        self.assertEqual(self.run_qz("-get-result-count").code, 8)

    def test_plain_class_is_not_an_instance(self):
        self.start_sim(FIXTURE)
        self.assertEqual(self.run_qz("-instance", "work", "-get-result-count").code, 8)

    def test_non_ascii_instance_from_the_settings_file(self):
        name = "w\xf6rk \u65e5\u672c"
        self.start_sim(FIXTURE, "--instance", name)
        self.write_file("qz.ini", "[QZ]\r\ninstance=%s\r\n" % name)
        self.assertRun(self.run_qz("-get-result-count"), code=0, stdout=b"3\r\n")
