"""Bad input from the user's side under Wine: command lines at the system's length limit,
search texts past their capacity, overlong instance names, export paths that cannot be
files, and hand-broken settings files.

Standard error is compared byte for byte everywhere: a crash, a Wine exception or a crash
dialog's report would show there.
"""

import os

from default_settings import COLUMNS, DEFAULTS_BYTES, ini_keys, list_with
from qz_e2e import QZ_NAME, QzTestCase, entry, win_path

FIXTURE = [entry("C:\\data", "a.txt"), entry("C:\\data", "b.txt")]
RUN_TIMEOUT = 30
ERROR_5 = b"Error 5: Failed to create output file.\r\n"
ERROR_8 = b"Error 8: Velmora IPC window not found. Please make sure Velmora is running.\r\n"
SAVED = b"Settings saved.\r\n"
SEARCH_UNITS = 65535
# The system keeps window class names to 255 characters; with the service's
# prefix, "_(" and ")" that leaves 224 for an instance name.
LONGEST_INSTANCE = 224


class SearchCase(QzTestCase):
    def setUp(self):
        super().setUp()
        self.sim = self.start_sim(FIXTURE)

    def only_query(self, result):
        """The one QueryV2 that the run sent, and its cbData."""
        self.assertRun(result, code=0, stdout=None)
        sent = self.sim.copy_data(18)
        self.assertEqual(len(sent), 1, sent)
        queries = self.sim.queries()
        return queries[0][1], sent[0].cbdata


class LongCommandLines(SearchCase):
    def test_command_lines_of_32000_characters(self):
        words, line = [], "qz.exe"
        blanks = [" ", "\t", "  ", " \t\r\n "]
        while len(line) < 32000 - 20:
            words.append("w%05d" % len(words))
            line += blanks[len(words) % len(blanks)] + words[-1]
        words.append("z" * (32000 - len(line) - 2))
        line += " " + words[-1] + " "  # a last blank gives one more, empty, item
        phrase = '"' + "ab cd " * 5330 + '"'
        cases = [(line, " ".join(words) + " "),
                 ("qz.exe " + phrase + " " * (32000 - 7 - len(phrase)), phrase + " ")]
        for command_line, text in cases:
            with self.subTest(text=text[:20]):
                self.assertEqual(len(command_line), 32000)
                self.sim.mark()
                query, size = self.only_query(self.run_raw(command_line, timeout=RUN_TIMEOUT))
                self.assertEqual((query["search_text"], size), (text, 30 + 2 * len(text)))


class SearchTextCapacity(SearchCase):
    def test_search_items_beyond_65535_units_are_cut_there(self):
        # Attribute letters grow on the way: each short token adds two items.
        tokens = ["alpha"] + ["/ab-c"] * 5300
        items = ["alpha"] + ["attrib:b", "!attrib:c"] * 5300
        query, size = self.only_query(self.run_raw("qz.exe " + " ".join(tokens),
                                                   timeout=RUN_TIMEOUT))
        text = " ".join(items)
        self.assertGreater(len(text), SEARCH_UNITS)
        self.assertEqual(size, 30 + 2 * SEARCH_UNITS)
        self.assertEqual(query["search_text"], text[:SEARCH_UNITS])

    def test_filters_beyond_65535_units_are_cut_and_wrapped_within_capacity(self):
        count = 3900
        filters = " ".join(['"%s\\"' % win_path(self.folder)] * count)
        self.assertGreater(len(filters), SEARCH_UNITS)
        query, size = self.only_query(self.run_raw("qz.exe x" + " -path ." * count,
                                                   timeout=RUN_TIMEOUT))
        self.assertEqual(size, 30 + 2 * SEARCH_UNITS)
        self.assertEqual(query["search_text"], "<" + filters[:SEARCH_UNITS - 1])


class LongInstanceNames(QzTestCase):
    LONG = "".join(chr(ord("a") + i % 26) for i in range(300))

    def test_instance_switch_keeps_259_characters(self):
        self.assertRun(self.run_qz("-instance", self.LONG, "-save-settings"), code=0,
                       stdout=SAVED)
        self.assertIn(b"\r\ninstance=%s\r\n" % self.LONG[:259].encode("ascii"),
                      self.read_file("qz.ini"))

    def test_longest_instance_the_system_can_register_is_found(self):
        name = self.LONG[:LONGEST_INSTANCE]
        sim = self.start_sim(FIXTURE, "--instance", name)
        self.assertRun(self.run_qz("-instance", name, "-get-result-count", timeout=RUN_TIMEOUT),
                       code=0, stdout=b"2\r\n")
        self.write_file("qz.ini", "[QZ]\r\ninstance=%s\r\n" % name)
        self.assertRun(self.run_qz("-get-run-count", "C:\\data\\a.txt", timeout=RUN_TIMEOUT),
                       code=0, stdout=b"0")
        self.assertEqual(len(sim.copy_data(20)), 1)

    def test_instance_of_300_characters_finds_no_service(self):
        # Cut to a class name of 259 characters, longer than any window class.
        self.start_sim(FIXTURE, "--instance", self.LONG[:LONGEST_INSTANCE])
        self.assertRun(self.run_qz("-instance", self.LONG, "x", timeout=RUN_TIMEOUT), code=8,
                       stderr=ERROR_8, stdout=b"")
        self.write_file("qz.ini", "[QZ]\r\ninstance=%s\r\n" % self.LONG)
        self.assertRun(self.run_qz("-get-run-count", "x", timeout=RUN_TIMEOUT), code=8,
                       stderr=ERROR_8, stdout=b"")


class ExportPaths(QzTestCase):
    SWITCHES = ("-export-csv", "-export-vfl", "-export-txt", "-export-m3u", "-export-m3u8")

    def test_paths_that_cannot_be_created_are_error_5_without_help(self):
        os.mkdir(self.path("folder"))
        paths = {
            "a folder": win_path(self.path("folder")),
            "the current folder": ".",
            "a missing drive": "Q:\\x.csv",
            "empty": "",
            "a name of 32000 characters": "n" * 32000,
        }
        for what, path in paths.items():
            for switch in self.SWITCHES:
                with self.subTest(path=what, switch=switch):
                    result = self.run_raw('qz.exe x %s "%s"' % (switch, path),
                                          timeout=RUN_TIMEOUT)
                    self.assertRun(result, code=5, stderr=ERROR_5, stdout=b"")
        self.assertEqual(os.listdir(self.path("folder")), [])
        self.assertEqual(sorted(n for n in os.listdir(self.folder) if not n.startswith(".")),
                         ["folder", QZ_NAME])


DEFAULT_KEYS = dict(ini_keys(DEFAULTS_BYTES))
# The widths of all slots but the last, each its own number, for a value
# that ends in a long last one.
WIDTHS_BUT_THE_LAST = b"".join(b"%d," % i for i in range(1, COLUMNS))


class BrokenSettingsFiles(QzTestCase):
    """A hand-broken qz.ini, read back through the keys the next -save-settings writes."""

    def saved(self, ini):
        self.write_file("qz.ini", ini)
        self.assertRun(self.run_qz("-save-settings", timeout=RUN_TIMEOUT), code=0, stdout=SAVED)
        # Lines that hold no key of ours are the profile routines' business.
        keys = [(k, v) for k, v in ini_keys(self.read_file("qz.ini")) if k in DEFAULT_KEYS]
        self.assertEqual(sorted(k for k, _ in keys), sorted(DEFAULT_KEYS), "every key once")
        return dict(keys)

    def check(self, cases):
        for ini, changed in cases:
            with self.subTest(ini=ini[:70]):
                expected = dict(DEFAULT_KEYS)
                expected.update(changed)
                self.assertEqual(self.saved(ini), expected)

    def test_garbage_lines_leave_the_keys_readable(self):
        self.check([
            (b"\x00\x01garbage\xff\r\n[QZ]\r\nno equals sign\r\n=orphan value\r\n"
             b";match_path=1\r\nmatch_case=1\r\n\x01\x02\x03\x7f\r\n[QZ\r\nhighlight=1\r\n"
             b"columns=,,,;;;,7,x7,\xff\r\nsort=five\r\n" + b"#" * 5000 + b"\r\n",
             {b"match_case": b"1", b"highlight": b"1", b"columns": b"7,0", b"sort": b"0"}),
            (b"[QZ]\r\ndigit_grouping=0x\r\npause=12abc\r\nsize_format=-5\r\ndate_format=\x01\r\n",
             {b"digit_grouping": b"0", b"pause": b"12", b"size_format": b"0",
              b"date_format": b"0"}),
        ])

    def test_huge_numbers_wrap_modulo_2_to_the_32(self):
        self.check([
            (b"[QZ]\r\nmax_results=99999999999\r\noffset=0x1FFFFFFFF\r\ntimeout=4294967296\r\n"
             b"highlight_color=18446744073709551615\r\nsort_ascending=99999999999\r\n",
             {b"max_results": b"1215752191", b"offset": b"4294967295", b"timeout": b"0",
              b"highlight_color": b"4294967295", b"sort_ascending": b"1215752191"}),
            # Widths read the wrapped bits as signed, then clamp to 0..200; colours
            # keep the low 16 bits.
            (b"[QZ]\r\ncolumn_widths=99999999999,4294967295,2147483648,4294967496\r\n"
             b"column_colors=99999999999,0x1FFFFFFFF\r\n",
             {b"column_widths": list_with("column_widths", {0: 200, 1: 0, 2: 0, 3: 200}).encode(),
              b"column_colors": list_with("column_colors", {0: 59391, 1: 65535}).encode()}),
        ])

    def test_only_the_first_259_units_of_a_value_are_seen(self):
        letters = b"abcdefghijklmnopqrstuvwxyz" * 12
        self.check([
            (b"[QZ]\r\ninstance=" + letters + b"\r\n", {b"instance": letters[:259]}),
            (b"[QZ]\r\nmax_results=" + b"0" * 258 + b"12\r\n", {b"max_results": b"1"}),
            (b"[QZ]\r\ncolumns=" + b"1," * 140 + b"7\r\n", {b"columns": b"1"}),
            (b"[QZ]\r\ncolumn_widths=" + WIDTHS_BUT_THE_LAST + b"0" * 250 + b"99\r\n",
             {b"column_widths": WIDTHS_BUT_THE_LAST + b"0"}),
            # Letters of two bytes are counted as one unit each, and never cut
            # in half: 130 of them (260 bytes) load whole, 300 are cut to 259.
            (b"[QZ]\r\ninstance=" + "\u00e9".encode("utf-8") * 130 + b"\r\n",
             {b"instance": ("\u00e9" * 130).encode("utf-8")}),
            (b"[QZ]\r\ninstance=" + "\u00e9".encode("utf-8") * 300 + b"\r\n",
             {b"instance": ("\u00e9" * 259).encode("utf-8")}),
        ])

    def test_elements_after_the_last_column_are_ignored(self):
        many = b",".join(b"%d" % (i % 7 + 1) for i in range(COLUMNS + 24))
        self.check([
            (b"[QZ]\r\ncolumn_widths=" + many + b"\r\ncolumn_colors=" + many + b"\r\n",
             {b"column_widths": b",".join(many.split(b",")[:COLUMNS]),
              b"column_colors": b",".join(many.split(b",")[:COLUMNS])}),
            # Columns are a list of ids, not of slots: a later copy moves an id.
            (b"[QZ]\r\ncolumns=" + b",".join(b"%d" % i for i in range(COLUMNS)) + b",3,2,1,0\r\n",
             {b"columns": b",".join(b"%d" % i for i in range(4, COLUMNS)) + b",3,2,1,0"}),
        ])

    def test_invalid_utf8_instance_becomes_replacement_characters(self):
        self.check([(b"[QZ]\r\ninstance=w\xff\xferk\r\n",
                     {b"instance": "w\ufffd\ufffdrk".encode("utf-8")}),
                    (b"[QZ]\r\ninstance=\xc3\r\n", {b"instance": "\ufffd".encode("utf-8")})])

    def test_invalid_utf8_instance_is_the_name_looked_up(self):
        sim = self.start_sim(FIXTURE, "--instance", "w\ufffd\ufffdrk")
        self.write_file("qz.ini", b"[QZ]\r\ninstance=w\xff\xferk\r\n")
        self.assertRun(self.run_qz("-get-run-count", "x", timeout=RUN_TIMEOUT), code=0,
                       stdout=b"0")
        self.assertRun(self.run_qz("-get-result-count", timeout=RUN_TIMEOUT), code=0,
                       stdout=b"2\r\n")
        self.assertEqual(len(sim.copy_data(20)), 1)
