"""What scripts rely on: -no-settings, -utf8 on a pipe, -has-results as an
exit code, and numbers on the command line that are numbers."""

import os

from default_settings import list_with
from help_text import HELP_BYTES
from qz_e2e import QzTestCase, entry, filetime
from test_settings import DEFAULTS, ini_bytes, with_values

SAVED = b"Settings saved.\r\n"
ERROR_4 = b"Error 4: Expected switch parameter.\r\n"
ERROR_8 = b"Error 8: Velmora IPC window not found. Please make sure Velmora is running.\r\n"
NOTHING_FOUND = 13

DAY = filetime(2024, 3, 1, 12, 30)
TXT = [entry("C:\\notes", "%s.txt" % name, size=size, modified=DAY)
       for name, size in (("a", 10), ("b", 2000), ("c", 30), ("d", 400000), ("e", 5), ("f", 60))]

# A name outside the code page and one outside the Basic Multilingual Plane.
WIDE = [entry("D:\\m\u00fcsic", "\u65e5\u672c\u8a9e\u306e\u6b4c.mp3", size=7, modified=DAY),
        entry("D:\\m\u00fcsic", "\U0001F600.mp3", size=8, modified=DAY)]
WIDE_PATHS = ["D:\\m\u00fcsic\\\u65e5\u672c\u8a9e\u306e\u6b4c.mp3", "D:\\m\u00fcsic\\\U0001F600.mp3"]


def lines(texts, encoding="utf-8"):
    return "".join(t + "\r\n" for t in texts).encode(encoding, "replace")


class NoSettings(QzTestCase):
    """A qz.ini that sets -n 2, a sort, widths and colours, set aside for a run."""

    SAVED_INI = ini_bytes(with_values(
        max_results="2", sort="6", columns="7,0",
        column_widths=list_with("column_widths", {7: 3}),
        column_colors=list_with("column_colors", {0: 12, 7: 14})))

    def setUp(self):
        super().setUp()
        self.sim = self.start_sim(TXT)

    def without_ini(self, *args):
        result = self.run_qz(*args)
        self.assertRun(result, code=0, stdout=None)
        return result.stdout

    def test_rows_are_those_of_no_settings_file_wherever_the_switch_stands(self):
        cases = [("-size", ".txt"), ("-txt", ".txt"), ("-json", "-size", ".txt"),
                 ("-csv", "-size", ".txt")]
        for args in cases:
            with self.subTest(args=args):
                expected = self.without_ini(*args)
                self.assertEqual(expected.count(b"\r\n"), 6 + (args[0] == "-csv"))
                self.write_file("qz.ini", self.SAVED_INI)
                changed = self.run_qz(*args)
                self.assertRun(changed, code=0, stdout=None)
                self.assertNotEqual(changed.stdout, expected)
                for where in range(len(args) + 1):
                    line = list(args[:where]) + ["-no-settings"] + list(args[where:])
                    self.assertRun(self.run_qz(*line), code=0, stdout=expected)
                os.remove(self.path("qz.ini"))

    def test_the_query_is_that_of_the_defaults(self):
        self.write_file("qz.ini", self.SAVED_INI)
        self.sim.mark()
        self.assertRun(self.run_qz(".txt", "/nosettings"), code=0, stdout=None)
        [(version, query, _)] = self.sim.queries()
        self.assertEqual((version, query["max_results"], query["sort"], query["request_flags"]),
                         (2, 0xFFFFFFFF, 1, 0x4))

    def test_it_is_not_saved_and_with_save_settings_resets_the_file(self):
        self.write_file("qz.ini", self.SAVED_INI)
        self.assertRun(self.run_qz("-no-settings", "-save-settings"), code=0, stdout=SAVED)
        self.assertEqual(self.read_file("qz.ini"), ini_bytes(DEFAULTS))
        self.write_file("qz.ini", self.SAVED_INI)
        self.assertRun(self.run_qz("-size", "-save-settings", "-no-settings"), code=0,
                       stdout=SAVED)
        self.assertEqual(self.read_file("qz.ini"), ini_bytes(with_values(columns="7")))


class Utf8Output(QzTestCase):
    """-utf8 on a pipe: UTF-8 without a byte-order mark for every plain format."""

    def setUp(self):
        super().setUp()
        self.start_sim(WIDE)

    def test_rows_are_utf8(self):
        self.assertRun(self.run_qz("-utf8", ".mp3"), code=0, stdout=lines(WIDE_PATHS))
        self.assertRun(self.run_qz(".mp3", "-utf-8"), code=0, stdout=lines(WIDE_PATHS))

    def test_without_it_the_code_page_as_before(self):
        # Each unit the code page lacks is one question mark.
        ansi = b"D:\\m\xfcsic\\?????.mp3\r\nD:\\m\xfcsic\\??.mp3\r\n"
        self.assertRun(self.run_qz(".mp3"), code=0, stdout=ansi)
        self.assertRun(self.run_qz("-utf8", "-no-utf8", ".mp3"), code=0, stdout=ansi)
        self.assertRun(self.run_qz("-txt", ".mp3"), code=0, stdout=ansi)

    def test_each_format_is_what_its_utf8_file_holds(self):
        # The UTF-8 export files hold the same rows; M3U's file is ANSI, so
        # its rows are those of M3U8.
        for name, file_format in (("csv", "csv"), ("vfl", "vfl"), ("txt", "txt"),
                                  ("m3u", "m3u8"), ("m3u8", "m3u8")):
            with self.subTest(format=name):
                out = "out." + file_format
                self.assertRun(self.run_qz("-export-" + file_format, out, "-size", ".mp3"),
                               code=0, stdout=b"")
                expected = self.read_file(out)
                self.assertFalse(expected.startswith(b"\xef\xbb\xbf"))
                self.assertIn(WIDE_PATHS[1].encode("utf-8"), expected)
                self.assertRun(self.run_qz("-" + name, "-utf8", "-size", ".mp3"), code=0,
                               stdout=expected)

    def test_export_files_and_json_are_unchanged(self):
        self.assertRun(self.run_qz("-export-m3u", "a.m3u", "-utf8", ".mp3"), code=0, stdout=b"")
        self.assertEqual(self.read_file("a.m3u"),
                         b"D:\\m\xfcsic\\?????.mp3\r\nD:\\m\xfcsic\\??.mp3\r\n")
        plain = self.run_qz("-json", ".mp3")
        self.assertRun(plain, code=0, stdout=None)
        self.assertRun(self.run_qz("-json", "-utf8", ".mp3"), code=0, stdout=plain.stdout)

    def test_it_is_not_saved(self):
        self.assertRun(self.run_qz("-utf8", "-save-settings"), code=0, stdout=SAVED)
        self.assertEqual(self.read_file("qz.ini"), ini_bytes(DEFAULTS))


class HasResults(QzTestCase):
    def setUp(self):
        super().setUp()
        self.sim = self.start_sim(TXT)

    def test_exit_code_answers_and_nothing_is_written(self):
        cases = [((".txt",), 0), (("nosuchname",), NOTHING_FOUND),
                 (("-n", "0", ".txt"), 0), (("-o", "6", ".txt"), 0),
                 (("-get-result-count", "nosuchname"), NOTHING_FOUND),
                 (("-size", "-csv", ".txt"), 0), (("-ipc1", ".txt"), 0),
                 (("-ipc1", "nosuchname"), NOTHING_FOUND)]
        for args, code in cases:
            with self.subTest(args=args):
                self.assertRun(self.run_qz("-has-results", *args), code=code, stdout=b"")

    def test_one_result_is_asked_for_in_either_version(self):
        for version, args in ((2, ()), (1, ("-ipc1",))):
            with self.subTest(version=version):
                self.sim.mark()
                self.assertRun(self.run_qz("-n", "5", "-o", "3", "-has-results", *args, ".txt"),
                               code=0, stdout=b"")
                [(sent, query, _)] = self.sim.queries()
                self.assertEqual((sent, query["max_results"], query["offset"]), (version, 1, 0))

    def test_an_export_file_is_left_as_it_was(self):
        self.write_file("out.csv", b"yesterday")
        self.assertRun(self.run_qz("-export-csv", "out.csv", "-has-results", ".txt"), code=0,
                       stdout=b"")
        self.assertEqual(self.read_file("out.csv"), b"yesterday")

    def test_it_is_not_saved(self):
        self.assertRun(self.run_qz("-has-results", "-save-settings"), code=0, stdout=SAVED)
        self.assertEqual(self.read_file("qz.ini"), ini_bytes(DEFAULTS))


class HasResultsErrors(QzTestCase):
    def test_every_error_keeps_its_code(self):
        self.assertRun(self.run_qz("-has-results", "x"), code=8, stderr=ERROR_8, stdout=b"")
        self.assertRun(self.run_qz("-has-results", "-n", "abc", "x"), code=4, stderr=ERROR_4,
                       stdout=HELP_BYTES)


class Numbers(QzTestCase):
    SWITCHES = ["-n", "-max-results", "-o", "-offset", "-timeout", "-reply-timeout",
                "-size-format", "-date-format", "-highlight-color", "-size-width",
                "-filename-color", "-dm-width"]
    BAD = ["abc", "-5", "1e3", "", "4294967296", "0x100000000", "-size", "12abc", "0x"]

    def test_every_number_switch_refuses_what_is_no_number(self):
        for switch in self.SWITCHES:
            for bad in self.BAD:
                with self.subTest(switch=switch, parameter=bad):
                    self.assertRun(self.run_qz(switch, bad, "x"), code=4, stderr=ERROR_4,
                                   stdout=HELP_BYTES)

    def test_a_run_count_that_is_no_number(self):
        for bad in ("abc", "4294967297", "-1"):
            with self.subTest(count=bad):
                self.assertRun(self.run_qz("-set-run-count", "C:\\x.exe", bad), code=4,
                               stderr=ERROR_4, stdout=HELP_BYTES)

    def test_decimal_and_hexadecimal_still_work(self):
        self.start_sim(TXT)
        for count in ("2", "0x2", "0X02", "002"):
            with self.subTest(count=count):
                result = self.run_qz("-n", count, "-sort", "name", ".txt")
                self.assertRun(result, code=0, stdout=lines(["C:\\notes\\a.txt", "C:\\notes\\b.txt"]))
        self.assertRun(self.run_qz("-n", "4294967295", "-o", "0xFFFFFFFF", ".txt"), code=0,
                       stdout=b"")

    def test_the_settings_file_reads_as_leniently_as_before(self):
        self.write_file("qz.ini", ini_bytes(with_values(max_results="abc", offset="12abc",
                                                        timeout="-5")))
        self.assertRun(self.run_qz("-save-settings"), code=0, stdout=SAVED)
        self.assertEqual(self.read_file("qz.ini"),
                         ini_bytes(with_values(max_results="0", offset="12", timeout="0")))
