"""The help text and the fatal errors, as a script sees them: exit code, stderr, stdout."""

import os
import subprocess

from help_text import HELP_BYTES, HELP_LINES
from qz_e2e import QzTestCase, entry, wine_could_not_start

ERROR_4 = b"Error 4: Expected switch parameter.\r\n"
ERROR_5 = b"Error 5: Failed to create output file.\r\n"
ERROR_6 = b"Error 6: Unknown switch.\r\n"
ERROR_8 = b"Error 8: Velmora IPC window not found. Please make sure Velmora is running.\r\n"


class HelpText(QzTestCase):
    def test_help_has_160_crlf_lines(self):
        # Guards the expected text itself against a slip in transcription.
        self.assertEqual(len(HELP_LINES), 160)
        self.assertEqual(HELP_BYTES.count(b"\r\n"), 160)
        self.assertTrue(
            HELP_BYTES.startswith(b"QZ 1.1.0.13\r\nUsage: qz.exe [options] search text\r\n"))
        self.assertTrue(HELP_BYTES.endswith(b"Use ^ to escape \\, &, |, >, < and ^.\r\n"))

    def test_help_tokens_are_unknown_switches(self):
        for token in ("-h", "-help", "-?", "/?"):
            with self.subTest(token=token):
                self.assertRun(self.run_wine(token), code=6, stderr=ERROR_6, stdout=HELP_BYTES)

    def test_unknown_switch_after_search_words(self):
        self.assertRun(self.run_qz("abc", "-nosuchswitch"), code=6, stderr=ERROR_6,
                       stdout=HELP_BYTES)

    def test_stderr_to_a_file_holds_only_the_message(self):
        err_path = self.path("stderr.txt")
        for _ in range(2):
            with open(err_path, "wb") as err:
                process = subprocess.run(["wine", self.qz, "-h"], cwd=self.folder, env=self.env,
                                         stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                         stderr=err, timeout=60)
            # A run Wine never started is made once more.
            if not wine_could_not_start(process.returncode, process.stdout,
                                        self.read_file("stderr.txt")):
                break
        self.assertEqual(process.returncode, 6)
        self.assertEqual(self.read_file("stderr.txt"), ERROR_6)
        self.assertEqual(process.stdout, HELP_BYTES)

    def test_unknown_switch_forms(self):
        # Case matters, two dashes are not a switch, a lone dash is unknown, and
        # only -no-p turns path matching off.
        for args in (["-CASE"], ["--case"], ["-"], ["-no-match-path"], ["-NoDigitGrouping"],
                     ["-case", "-get-run-count", "x"]):
            with self.subTest(args=args):
                self.assertRun(self.run_qz(*args), code=6, stderr=ERROR_6, stdout=HELP_BYTES)


class MissingParameter(QzTestCase):
    def test_switch_at_the_end_is_error_4_with_help(self):
        for switch in ("-export-csv", "-n", "-offset", "-instance", "-r", "-path", "-sort",
                       "-connect", "-timeout", "-size-width", "-name-color", "-date-format",
                       "-set-run-count", "-get-run-count", "-inc-run-count"):
            with self.subTest(switch=switch):
                self.assertRun(self.run_qz(switch), code=4, stderr=ERROR_4, stdout=HELP_BYTES)
        self.assertEqual([n for n in os.listdir(self.folder) if n.endswith(".csv")], [])

    def test_unknown_sort_name_is_error_4(self):
        for name in ("bogus", "size-up", "Size", ""):
            with self.subTest(name=name):
                self.assertRun(self.run_qz("-sort", name), code=4, stderr=ERROR_4,
                               stdout=HELP_BYTES)

    def test_set_run_count_without_count_is_error_4(self):
        self.assertRun(self.run_qz("-set-run-count", "D:\\notes.txt"), code=4, stderr=ERROR_4,
                       stdout=HELP_BYTES)

    def test_empty_path_parameter_is_error_4(self):
        # A path whose full path cannot be built is refused like a missing one.
        for switch in ("-path", "-parent-path", "-parent"):
            with self.subTest(switch=switch):
                self.assertRun(self.run_qz(switch, ""), code=4, stderr=ERROR_4,
                               stdout=HELP_BYTES)


class ExportFileErrors(QzTestCase):
    def test_export_switch_followed_by_blanks_gets_an_empty_name(self):
        # The trailing blank yields one more, empty, token: the file name "".
        result = self.run_raw('qz.exe -export-csv ')
        self.assertRun(result, code=5, stderr=ERROR_5, stdout=b"")

    def test_file_that_cannot_be_created_is_error_5_without_help(self):
        result = self.run_qz("-export-txt", "no-such-folder\\out.txt")
        self.assertRun(result, code=5, stderr=ERROR_5, stdout=b"")

    def test_earlier_export_file_stays_empty_after_error_5(self):
        result = self.run_qz("-export-csv", "first.csv", "-export-txt", "no-such-folder\\b.txt")
        self.assertRun(result, code=5, stderr=ERROR_5, stdout=b"")
        self.assertEqual(self.read_file("first.csv"), b"")

    def test_export_then_unknown_switch_leaves_an_earlier_export_as_it_was(self):
        self.write_file("a.csv", "old content")
        result = self.run_qz("-export-csv", "a.csv", "-nosuchswitch")
        self.assertRun(result, code=6, stderr=ERROR_6, stdout=HELP_BYTES)
        self.assertEqual(self.read_file("a.csv"), b"old content")


class NoService(QzTestCase):
    def test_no_service_is_error_8(self):
        for args in (["abc"], ["-get-result-count"], ["-n", "3"]):
            with self.subTest(args=args):
                self.assertRun(self.run_qz(*args), code=8, stderr=ERROR_8, stdout=b"")

    def test_export_file_created_before_error_8_stays_empty(self):
        result = self.run_qz("-export-csv", "out.csv", "abc")
        self.assertRun(result, code=8, stderr=ERROR_8, stdout=b"")
        self.assertEqual(self.read_file("out.csv"), b"")


class EmptySearch(QzTestCase):
    def test_empty_search_help_writes_the_help_and_exits_0(self):
        self.assertRun(self.run_qz("-empty-search-help"), code=0, stderr=b"", stdout=HELP_BYTES)

    def test_hidden_empty_search_writes_nothing(self):
        # -offset and -sort alone do not make a search.
        for args in (["-hide-empty-search-results"],
                     ["-offset", "5", "-hide-empty-search-results"],
                     ["-hide-empty-search-results", "-sort", "size", "-case"],
                     ["-empty-search-help", "-hide-empty-search-results"]):
            with self.subTest(args=args):
                self.assertRun(self.run_qz(*args), code=0, stderr=b"", stdout=b"")

    def test_later_switch_wins_between_help_and_hide(self):
        self.assertRun(self.run_qz("-hide-empty-search-results", "-empty-search-help"), code=0,
                       stderr=b"", stdout=HELP_BYTES)

    def test_max_results_or_count_alone_is_a_search(self):
        # No service runs, so a search shows as error 8.
        for args in (["-n", "0", "-hide-empty-search-results"],
                     ["-get-result-count", "-empty-search-help"],
                     ["-ad", "-hide-empty-search-results"]):
            with self.subTest(args=args):
                self.assertRun(self.run_qz(*args), code=8, stderr=ERROR_8, stdout=b"")


class SearchWordsThatLookLikeSwitches(QzTestCase):
    def test_slash_h_and_lone_slash_are_search_words(self):
        sim = self.start_sim([entry("C:\\data", "a.txt")])
        for word in ("/h", "/", "/tmp", "/AH"):
            with self.subTest(word=word):
                result = self.run_qz(word)
                self.assertRun(result, code=0, stderr=b"", stdout=None)
                self.assertEqual(sim.queries()[-1][1]["search_text"], word)
