"""The settings file qz.ini beside the executable, through Wine's real profile routines.

What a run loads is observed through a following -save-settings, which writes
every key back.
"""

import os
import re

from default_settings import COLUMNS, DEFAULTS, DEFAULTS_BYTES, list_with
from qz_e2e import QzTestCase

SAVED = b"Settings saved.\r\n"
ERROR_6 = b"Error 6: Unknown switch.\r\n"
ERROR_9 = b"Error 9: Failed to save settings.\r\n"


def ini_bytes(pairs):
    """A profile file as Wine writes one from scratch: the section, then key=value lines."""
    return b"[QZ]\r\n" + b"".join(("%s=%s\r\n" % kv).encode("utf-8") for kv in pairs)


def with_values(**changed):
    return [(k, changed.pop(k, v)) for k, v in DEFAULTS]


GUIDE = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "docs",
                     "usage.md")


def guide_sample():
    """The save command of the guide's section on settings, and the qz.ini it
    shows that save writing, in the bytes of the file."""
    with open(GUIDE, encoding="utf-8") as f:
        section = f.read().split("\n## Settings\n", 1)[1].split("\n## ", 1)[0]
    command = re.search(r"^> qz\.exe (.*) -save-settings$", section, re.M)
    sample = re.search(r"the save above wrote:\n\n```\n(.*?)```", section, re.S)
    return command.group(1).split(" "), sample.group(1).replace("\n", "\r\n").encode("utf-8")


def parse_ini(data):
    """The keys of section QZ, in file order."""
    keys = []
    section = None
    for line in data.decode("utf-8").split("\r\n"):
        if line.startswith("["):
            section = line.strip("[]")
        elif "=" in line and section == "QZ":
            keys.append(tuple(line.split("=", 1)))
    return keys


class SaveSettings(QzTestCase):
    def save(self, *args):
        result = self.run_qz(*args, "-save-settings")
        self.assertRun(result, code=0, stderr=b"", stdout=SAVED)
        return self.read_file("qz.ini")

    def test_defaults_without_a_settings_file(self):
        self.assertEqual(self.save(), DEFAULTS_BYTES)
        self.assertEqual(ini_bytes(DEFAULTS), DEFAULTS_BYTES)

    def test_the_guides_sample_is_the_defaults_with_what_its_command_sets(self):
        args, sample = guide_sample()
        self.assertEqual(args, ["-name", "-size", "-dm", "-sort", "size", "-size-format", "0"])
        self.assertEqual(sample, ini_bytes(with_values(sort="6", columns="1,7,9", size_format="0")))

    def test_the_guides_command_writes_its_sample(self):
        args, sample = guide_sample()
        self.assertEqual(self.save(*args), sample)

    def test_switches_reach_their_keys(self):
        data = self.save("-case", "-w", "-p", "-a", "-highlight", "-highlight-color", "12",
                         "-no-digit-grouping", "-size-leading-zero", "-run-count-leading-zero",
                         "-offset", "5", "-n", "0x10", "-timeout", "300", "-size-format", "3",
                         "-date-format", "2", "-pause", "-empty-search-help", "-instance",
                         "work")
        self.assertEqual(data, ini_bytes(with_values(
            instance="work", highlight_color="12", highlight="1", match_whole_word="1",
            match_path="1", match_case="1", match_diacritics="1", size_leading_zero="1",
            run_count_leading_zero="1", digit_grouping="0", offset="5", max_results="16",
            timeout="300", size_format="3", date_format="2", pause="1", empty_search_help="1")))

    def test_saved_values_by_switch(self):
        cases = [
            (["-sort-size-descending"], dict(sort="6", sort_ascending="4294967295")),
            (["-sort", "size-ascending"], dict(sort="5", sort_ascending="1")),
            (["-sort", "datemodified-descending"], dict(sort="14", sort_ascending="4294967295")),
            (["-sort-ascending", "-sort", "date-modified"], dict(sort="13", sort_ascending="1")),
            (["-o-n"], dict(sort="2", sort_ascending="4294967295")),
            (["/on"], dict(sort="1", sort_ascending="1")),
            (["-s"], dict(sort="3")),
            (["-size", "-name", "-size"], dict(columns="1,7")),
            (["-name", "-size", "-highlight"], dict(columns="1,7", highlight="1")),
            (["-dm", "-no-dm", "-no-size"], dict(columns="")),
            (["-size-width", "250", "-name-width", "20"],
             dict(column_widths=list_with("column_widths", {1: 20, 4: 20, 7: 200}))),
            (["-path-width", "4294967295", "-rc-width", "7"],
             dict(column_widths=list_with("column_widths", {2: 0, 5: 0, 15: 7}))),
            (["-name-color", "12", "-filename-color", "0x10005", "-size-color", "0"],
             dict(column_colors=list_with("column_colors", {0: 5, 1: 12, 3: 5, 7: 0}))),
            (["-empty-search-help", "-hide-empty-search-results"],
             dict(hide_empty_search_results="1")),
            (["-hide-empty-search-results", "-empty-search-help"], dict(empty_search_help="1")),
            (["-no-time-out"], dict()),
        ]
        for args, changed in cases:
            with self.subTest(args=args):
                if os.path.exists(self.path("qz.ini")):
                    os.remove(self.path("qz.ini"))
                self.assertEqual(self.save(*args), ini_bytes(with_values(**changed)))

    def test_a_long_non_ascii_instance_survives_the_next_save(self):
        # 259 units, the most a name holds, take 777 bytes in UTF-8.
        for name in ["\u65e5" * 259, "\xe9" * 200 + "x" * 59]:
            with self.subTest(units=len(name), first=name[0]):
                first = self.save("-instance", name)
                self.assertEqual(first, ini_bytes(with_values(instance=name)))
                self.assertEqual(self.save(), first)

    def test_search_words_are_not_saved_and_nothing_is_sent(self):
        # No service runs: a query would end with error 8.
        self.assertEqual(self.save("alpha", "-csv", "-ipc1", "-get-result-count"),
                         ini_bytes(DEFAULTS))

    def test_unwritable_settings_file_is_error_9(self):
        os.mkdir(self.path("qz.ini"))
        result = self.run_qz("-case", "-save-settings")
        self.assertRun(result, code=9, stderr=ERROR_9, stdout=b"")


class LoadSettings(QzTestCase):
    """A prepared qz.ini, read back through the keys the next save writes."""

    def loaded(self, ini_text, *args):
        self.write_file("qz.ini", ini_text)
        result = self.run_qz(*args, "-save-settings")
        self.assertRun(result, code=0, stderr=b"", stdout=SAVED)
        return dict(parse_ini(self.read_file("qz.ini")))

    def test_loaded_values(self):
        # A width for every slot; one more element goes unread.
        every_slot = ",".join(str(i) for i in range(1, COLUMNS + 1))
        cases = [
            ("columns=7,1,7", dict(columns="1,7")),
            ("columns=3,20,abc", dict(columns="3,0")),
            ("columns=,,5,,", dict(columns="5")),
            ("column_widths=250,,-5",
             dict(column_widths=list_with("column_widths", {0: 200, 2: 0}))),
            ("column_widths=%s,99" % every_slot, dict(column_widths=every_slot)),
            ("column_colors=,12", dict(column_colors=list_with("column_colors", {1: 12}))),
            ("column_colors=0x1F%s9" % ("," * COLUMNS),
             dict(column_colors=list_with("column_colors", {0: 31}))),
            ("column_colors=65537", dict(column_colors=list_with("column_colors", {0: 1}))),
            ("max_results=0x10", dict(max_results="16")),
            ("highlight_color=abc", dict(highlight_color="0")),
            ("sort=27\r\nsort_ascending=1", dict(sort="27", sort_ascending="1")),
            ("timeout=", dict()),
            ("instance=w\xf6rk \u65e5\u672c", dict(instance="w\xf6rk \u65e5\u672c")),
        ]
        for text, changed in cases:
            with self.subTest(ini=text):
                expected = dict(DEFAULTS)
                expected.update(changed)
                self.assertEqual(self.loaded("[QZ]\r\n%s\r\n" % text), expected)

    def test_other_sections_and_unknown_keys_are_left_alone(self):
        keys = self.loaded("[Other]\r\nsort=9\r\n[QZ]\r\nbogus=1\r\n")
        self.assertEqual(keys["sort"], "1")
        self.assertEqual(keys["bogus"], "1")

    def test_command_line_overrides_the_file(self):
        keys = self.loaded("[QZ]\r\nmatch_case=1\r\ncolumns=1\r\n", "-no-case", "-size")
        self.assertEqual((keys["match_case"], keys["columns"]), ("0", "1,7"))

    def test_descending_sort_loads_back_as_minus_one(self):
        # Saved as its unsigned form, then applied to the next run's sort name.
        keys = self.loaded("[QZ]\r\nsort_ascending=4294967295\r\n", "-sort", "name")
        self.assertEqual((keys["sort"], keys["sort_ascending"]), ("2", "4294967295"))

    def test_saved_ascending_direction_applies_to_a_new_sort(self):
        keys = self.loaded("[QZ]\r\nsort_ascending=1\r\n", "-sort", "size")
        self.assertEqual(keys["sort"], "5")

    def test_dash_s_keeps_a_saved_descending_direction(self):
        keys = self.loaded("[QZ]\r\nsort_ascending=4294967295\r\n", "-s")
        self.assertEqual(keys["sort"], "4")

    def test_saved_empty_search_help_applies(self):
        self.write_file("qz.ini", "[QZ]\r\nempty_search_help=1\r\n")
        result = self.run_qz()
        self.assertEqual((result.code, result.stderr), (0, b""))
        self.assertTrue(result.stdout.startswith(b"QZ 1.1.0.13\r\n"), result)


class ClearSettings(QzTestCase):
    def test_clear_deletes_the_file(self):
        self.write_file("qz.ini", "[QZ]\r\nmatch_case=1\r\n")
        self.assertRun(self.run_qz("-clear-settings"), code=0, stderr=b"", stdout=SAVED)
        self.assertFalse(os.path.exists(self.path("qz.ini")))

    def test_clear_without_a_file_still_confirms(self):
        self.assertRun(self.run_qz("-clear-settings"), code=0, stderr=b"", stdout=SAVED)
        self.assertFalse(os.path.exists(self.path("qz.ini")))

    def test_nothing_after_clear_is_read(self):
        # An unknown switch or a save after it would otherwise show.
        for args in (["-clear-settings", "-nosuchswitch"],
                     ["-clear-settings", "-case", "-save-settings"],
                     ["-case", "-clear-settings", "-export-csv"]):
            with self.subTest(args=args):
                self.write_file("qz.ini", "[QZ]\r\nmatch_case=1\r\n")
                self.assertRun(self.run_qz(*args), code=0, stderr=b"", stdout=SAVED)
                self.assertFalse(os.path.exists(self.path("qz.ini")))

    def test_unknown_switch_before_clear_is_still_an_error(self):
        self.write_file("qz.ini", "[QZ]\r\nmatch_case=1\r\n")
        result = self.run_qz("-nosuchswitch", "-clear-settings")
        self.assertEqual((result.code, result.stderr), (6, ERROR_6))
        self.assertTrue(os.path.exists(self.path("qz.ini")))


class ExportFileWithImmediateCommands(QzTestCase):
    def test_export_file_stays_empty(self):
        for args in (["-export-csv", "a.csv", "-save-settings"],
                     ["-export-txt", "a.csv", "-clear-settings"]):
            with self.subTest(args=args):
                self.assertRun(self.run_qz(*args), code=0, stderr=b"", stdout=SAVED)
                self.assertEqual(self.read_file("a.csv"), b"")

    def test_export_file_stays_empty_with_the_empty_search_rules(self):
        from help_text import HELP_BYTES
        for args, out in ((["-export-csv", "a.csv", "-empty-search-help"], HELP_BYTES),
                          (["-export-vfl", "a.csv", "-hide-empty-search-results"], b"")):
            with self.subTest(args=args):
                self.assertRun(self.run_qz(*args), code=0, stderr=b"", stdout=out)
                self.assertEqual(self.read_file("a.csv"), b"")


class SettingsBesideTheProgram(QzTestCase):
    """The settings file of a program in a folder whose name the ANSI code
    page (1252 here) cannot spell: its ANSI form, with a look-alike for the
    letter, names the sibling folder "A", whose qz.ini is not the program's.
    Wine reaches such a folder only with a UTF-8 locale that is installed."""

    lc_all = "C.UTF-8"

    def move_program(self, folder):
        target = self.path(folder, os.path.basename(self.qz))
        os.makedirs(os.path.dirname(target))
        os.rename(self.qz, target)
        self.qz = target

    def test_a_look_alike_folder_is_neither_read_nor_written(self):
        from help_text import HELP_BYTES
        self.move_program("\u0100")
        other = self.write_file(os.path.join("A", "qz.ini"), "[QZ]\r\nempty_search_help=1\r\n")
        with open(other, "rb") as f:
            before = f.read()
        # The help would show that the sibling's file was read; no service
        # runs, so the empty search is error 8.
        result = self.run_qz()
        self.assertEqual(result.code, 8)
        self.assertFalse(result.stdout.startswith(HELP_BYTES[:40]))
        self.assertRun(self.run_qz("-case", "-save-settings"), code=9, stderr=ERROR_9, stdout=b"")
        self.assertRun(self.run_qz("-clear-settings"), code=0, stderr=b"", stdout=SAVED)
        with open(other, "rb") as f:
            self.assertEqual(f.read(), before)
        self.assertEqual(os.listdir(self.path("\u0100")), [os.path.basename(self.qz)])

    def test_a_folder_the_code_page_spells_keeps_its_file(self):
        self.move_program("caf\xe9")
        result = self.run_qz("-case", "-save-settings")
        self.assertRun(result, code=0, stderr=b"", stdout=SAVED)
        keys = dict(parse_ini(self.read_file(os.path.join("caf\xe9", "qz.ini"))))
        self.assertEqual(keys["match_case"], "1")
