"""Version-2 results on redirected standard output: columns, values, code pages.

TZ and LC_ALL are pinned: UTC and en_US (month/day/year) unless a class says
otherwise. Expected rows are written out by hand, column by column.
"""

# ctest: the stand-in's bitness matters

import datetime

from qz_e2e import CRLF, QzTestCase, entry, filetime, folder

REPORT = entry("C:\\data", "report.txt", size=1234567,
               created=filetime(2024, 1, 15, 13, 45, 7),
               modified=filetime(2024, 2, 3, 4, 5, 6),
               accessed=filetime(2024, 3, 4, 5, 6, 7),
               attributes=0x21, run_count=1234,
               date_run=filetime(2024, 7, 6, 7, 8, 9),
               recently_changed=filetime(2024, 6, 7, 8, 9, 10))
SUB = folder("C:\\data", "sub",
             created=filetime(2023, 12, 31, 23, 59, 59),
             modified=filetime(2023, 12, 31, 23, 59, 0),
             accessed="-", date_run="-", recently_changed="-")
EMPTY = entry("C:\\data", "empty.bin", size="-", created="-", modified="-", accessed="-",
              attributes=0, run_count=7, date_run="-", recently_changed="-")
FIXTURE = [REPORT, SUB, EMPTY]  # the service sorts by name: empty.bin, report.txt, sub


def rows(*texts, encoding="cp1252"):
    return b"".join(t.encode(encoding) + CRLF for t in texts)


def sp(n):
    return " " * n


class ConsoleRows(QzTestCase):
    def setUp(self):
        super().setUp()
        self.start_sim(FIXTURE)

    def check(self, args, *expected_rows):
        self.assertRun(self.run_qz(*args), code=0, stdout=rows(*expected_rows))

    def test_default_search_shows_the_full_path_and_name(self):
        self.check([], "C:\\data\\empty.bin", "C:\\data\\report.txt", "C:\\data\\sub")

    def test_name_size_date_attributes_run_count(self):
        self.check(["-name", "-size", "-dm", "-attributes", "-run-count"],
                   "empty.bin" + sp(21) + " " + sp(14) + " " + sp(16) + " " + sp(4) + " "
                   + sp(5) + "7",
                   "report.txt" + sp(20) + " " + sp(5) + "1,234,567" + " " + "02/03/2024 04:05"
                   + " " + "RA" + sp(2) + " " + " 1,234",
                   "sub" + sp(27) + " " + "<DIR>" + sp(9) + " " + "12/31/2023 23:59" + " "
                   + "D" + sp(3) + " " + sp(5) + "0")

    def test_remaining_columns(self):
        self.check(["-ext", "-dc", "-da", "-flfn", "-date-run", "-rc", "report"],
                   "txt " + " " + "01/15/2024 13:45" + " " + "03/04/2024 05:06" + " " + sp(30)
                   + " " + "07/06/2024 07:08" + " " + "06/07/2024 08:09" + " "
                   + "C:\\data\\report.txt")

    def test_path_column_and_filename_column_order(self):
        self.check(["-path-column", "-name", "report"],
                   "C:\\data" + sp(40) + " " + "report.txt")
        self.check(["-name", "-full-path-and-name", "-name", "report"],
                   "C:\\data\\report.txt" + sp(29) + " " + "report.txt")

    def test_value_longer_than_its_column_pushes_and_the_grid_recovers(self):
        self.check(["-name-width", "5", "-name", "-size"],
                   "empty.bin" + " " + sp(10),
                   "report.txt" + " " + "1,234,567",
                   "sub" + sp(2) + " " + "<DIR>")

    def test_size_leading_zeros_only_without_digit_grouping(self):
        self.check(["-size", "-no-digit-grouping", "-size-leading-zero"],
                   "0" * 14 + " " + "C:\\data\\empty.bin",
                   "0" * 7 + "1234567" + " " + "C:\\data\\report.txt",
                   "<DIR>" + sp(9) + " " + "C:\\data\\sub")
        self.check(["-size", "-size-leading-zero", "report"],
                   sp(5) + "1,234,567" + " " + "C:\\data\\report.txt")
        self.check(["-size", "-no-digit-grouping", "report"],
                   sp(7) + "1234567" + " " + "C:\\data\\report.txt")

    def test_run_count_leading_zeros(self):
        self.check(["-run-count", "-no-digit-grouping", "-run-count-leading-zero", "report"],
                   "001234" + " " + "C:\\data\\report.txt")
        self.check(["-run-count", "-run-count-leading-zero", "-size-leading-zero",
                    "-no-digit-grouping", "-size", "report"],
                   "001234" + " " + "0000000" + "1234567" + " " + "C:\\data\\report.txt")

    def test_colours_are_not_switched_on_redirected_output(self):
        self.check(["-name-color", "12", "-size-color", "0", "-name", "-size", "report"],
                   "report.txt" + sp(20) + " " + sp(5) + "1,234,567")

    def test_highlight_markers_are_removed(self):
        self.check(["-highlight", "port"], "C:\\data\\report.txt")
        # The markers take no room: the fill follows the text as shown.
        self.check(["-highlight", "-name", "-path-column", "-highlight-color", "12", "t"],
                   "empty.bin" + sp(21) + " " + "C:\\data",
                   "report.txt" + sp(20) + " " + "C:\\data")

    def test_offset_and_maximum_reach_the_service(self):
        self.check(["-o", "1", "-n", "1"], "C:\\data\\report.txt")
        self.check(["-n", "0"])

    def test_result_count(self):
        self.check(["-get-result-count"], "3")
        self.check(["-get-result-count", "-name", "-o", "2", "report"], "1")
        self.check(["-get-result-count", "nomatch"], "0")

    def test_empty_list_writes_nothing(self):
        self.check(["nomatch"])
        self.check(["-name", "-size", "-pause", "nomatch"])


class AttributeLetters(QzTestCase):
    def test_all_letters_in_their_order(self):
        every = (0x1 | 0x2 | 0x4 | 0x10 | 0x20 | 0x8000 | 0x20000 | 0x80 | 0x100 | 0x200 | 0x400
                 | 0x800 | 0x1000 | 0x2000 | 0x4000)
        self.start_sim([entry("C:\\x", "all", attributes=every),
                        entry("C:\\x", "none", attributes=0x48)])
        self.assertRun(self.run_qz("-attributes", "-name"), code=0,
                       stdout=rows("RHSDAVXNTPLCOIE" + " " + "all", sp(4) + " " + "none"))


class SizeFormats(QzTestCase):
    SIZES = [0, 5, 999, 1000, 1024, 1536, 10239, 10240, 102400, 1023999, 1024000, 1 << 60,
             (1 << 64) - 2]

    def setUp(self):
        super().setUp()
        self.start_sim([entry("C:\\s", "s%02d" % i, size=size)
                        for i, size in enumerate(self.SIZES)]
                       + [entry("C:\\s", "s99", size="-")])

    def sizes(self, *args):
        """The size field of every row: the row less its separator and three-letter name."""
        result = self.run_qz("-size", "-name", *args)
        self.assertEqual((result.code, result.stderr), (0, b""), result)
        return [row[:-4].decode("ascii") for row in result.stdout.split(CRLF)[:-1]]

    def test_auto(self):
        self.assertEqual(self.sizes("-size-format", "0"), [
            sp(10) + "0  B", sp(10) + "5  B", sp(8) + "999  B", sp(7) + "0.97 KB",
            sp(7) + "1.00 KB", sp(7) + "1.50 KB", sp(7) + "9.99 KB", sp(7) + "10.0 KB",
            sp(8) + "100 KB", sp(8) + "999 KB", sp(7) + "0.97 MB", sp(6) + "1,024 PB",
            sp(5) + "16,383 PB", sp(14)])

    def test_fixed_units_round_up(self):
        self.assertEqual(self.sizes("-size-format", "2")[:5], [
            sp(10) + "0 KB", sp(10) + "1 KB", sp(10) + "1 KB", sp(10) + "1 KB",
            sp(10) + "1 KB"])
        self.assertEqual(self.sizes("-size-format", "2")[6], sp(9) + "10 KB")
        self.assertEqual(self.sizes("-size-format", "3")[10:12],
                         [sp(10) + "1 MB", "1,099,511,627,776 MB"])
        self.assertEqual(self.sizes("-size-format", "4")[11], "1,073,741,824 GB")

    def test_bytes_and_undefined_formats(self):
        expected = [sp(13) + "0", sp(13) + "5", sp(11) + "999", sp(9) + "1,000",
                    sp(9) + "1,024"]
        for args in ([], ["-size-format", "1"], ["-size-format", "7"]):
            with self.subTest(args=args):
                self.assertEqual(self.sizes(*args)[:5], expected)


class DateFormats(QzTestCase):
    def setUp(self):
        super().setUp()
        self.start_sim(FIXTURE)

    def test_formats(self):
        cases = [
            ("1", ["2024-02-03T04:05:06", "2023-12-31T23:59:00"]),
            ("2", [str(filetime(2024, 2, 3, 4, 5, 6)), str(filetime(2023, 12, 31, 23, 59))]),
            ("3", ["2024-02-03T04:05:06Z", "2023-12-31T23:59:00Z"]),
            ("0", ["02/03/2024 04:05", "12/31/2023 23:59"]),
            ("5", ["02/03/2024 04:05", "12/31/2023 23:59"]),
        ]
        for date_format, (report, sub) in cases:
            with self.subTest(date_format=date_format):
                # Longer values push the last column on; the no-value date is blank.
                self.assertRun(self.run_qz("-dm", "-date-format", date_format), code=0,
                               stdout=rows(sp(16) + " " + "C:\\data\\empty.bin",
                                           report + " " + "C:\\data\\report.txt",
                                           sub + sp(16 - len(sub)) + " " + "C:\\data\\sub"))


class BritishDates(QzTestCase):
    lc_all = "en_GB.UTF-8"

    def test_day_month_year(self):
        self.start_sim([REPORT])
        self.assertRun(self.run_qz("-dm", "-dc"), code=0,
                       stdout=rows("03/02/2024 04:05 15/01/2024 13:45 C:\\data\\report.txt"))


class JapaneseLocale(QzTestCase):
    lc_all = "ja_JP.UTF-8"

    def test_year_month_day_and_code_page_932(self):
        self.start_sim([entry("C:\\data", "\u65e5\u672c.txt", modified=filetime(2024, 2, 3, 4, 5))])
        self.assertRun(self.run_qz("-dm"), code=0,
                       stdout=b"2024/02/03 04:05 C:\\data\\\x93\xfa\x96\x7b.txt\r\n")


class TimeZoneWithDaylightSaving(QzTestCase):
    tz = "Europe/Berlin"

    def test_local_time_follows_the_rule_of_each_date(self):
        self.start_sim([REPORT])
        # Modified in February (UTC+1), run in July (UTC+2).
        self.assertRun(self.run_qz("-dm", "-date-run", "-dc", "-date-format", "1"), code=0,
                       stdout=rows("2024-02-03T05:05:06 2024-07-06T09:08:09 "
                                   "2024-01-15T14:45:07 C:\\data\\report.txt"))
        self.assertRun(self.run_qz("-dm", "-date-format", "3"), code=0,
                       stdout=rows("2024-02-03T04:05:06Z C:\\data\\report.txt"))


class CodePages(QzTestCase):
    def test_redirected_text_uses_the_ansi_code_page(self):
        self.start_sim([entry("C:\\caf\xe9", "\xe9t\xe9.txt"), entry("C:\\x", "\u65e5\u672c.txt")])
        self.assertRun(self.run_qz(), code=0,
                       stdout=b"C:\\caf\xe9\\\xe9t\xe9.txt\r\nC:\\x\\??.txt\r\n")

    def test_literal_star_in_a_highlighted_name(self):
        self.start_sim([entry("C:\\x", "a*b.txt")])
        self.assertRun(self.run_qz("-highlight", "b"), code=0, stdout=b"C:\\x\\a*b.txt\r\n")


class PauseWithRedirectedOutput(QzTestCase):
    def test_rows_are_written_unpaged(self):
        # No console to page on: the same rows as without -pause, and no wait
        # for keys (standard input is redirected too).
        self.start_sim([entry("C:\\p", "n%03d" % i, size=i) for i in range(40)])
        expected = rows(*("n%03d" % i + sp(27) + " " + sp(13 - len(str(i))) + str(i)
                          for i in range(40)))
        for switch in ("-pause", "-more"):
            with self.subTest(switch=switch):
                self.assertRun(self.run_qz(switch, "-name", "-size"), code=0, stdout=expected)
        self.assertRun(self.run_qz("-pause", "-name", "-size", stdin=b"q q q\r\n"), code=0,
                       stdout=expected)


# Enough results for qz to format them on worker threads beside the thread that
# writes them; names with a unit above 0x7F are written by the writing thread.
MANY = 6000


def many_name(i):
    return "f%05d%s.txt" % (i, "\u00e9" if i % 97 == 5 else "")


def many_fixture():
    return [entry("C:\\data", many_name(i), size=i * 7919,
                  modified=filetime(2020, 1, 1) + i * 3_600_000_000_017) for i in range(MANY)]


class ManyResults(QzTestCase):
    def setUp(self):
        super().setUp()
        self.start_sim(many_fixture())

    def test_thousands_of_rows_in_their_order(self):
        expected = []
        for i in range(MANY):
            moment = datetime.datetime(2020, 1, 1) + datetime.timedelta(
                microseconds=(i * 3_600_000_000_017) // 10)
            expected.append(many_name(i).ljust(30) + " " + format(i * 7919, ",").rjust(14)
                            + " " + moment.strftime("%m/%d/%Y %H:%M"))
        self.assertRun(self.run_qz("-name", "-size", "-dm", "f"), code=0,
                       stdout=rows(*expected))

    def test_thousands_of_rows_exported(self):
        self.assertRun(self.run_qz("-export-csv", "out", "-name", "-size", "f"), code=0,
                       stdout=b"")
        expected = "Name,Size\r\n" + "".join(
            '"%s",%d\r\n' % (many_name(i), i * 7919) for i in range(MANY))
        self.assertEqual(self.read_file("out"), expected.encode("utf-8"))
