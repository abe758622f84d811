"""Export files (CSV, vfl, TXT, M3U, M3U8) and the formats on standard output: exact bytes."""

# ctest: the stand-in's bitness matters

import os
import subprocess

from qz_e2e import (RUN_TIMEOUT, QzTestCase, entry, filetime, folder, win_path,
                    wine_command_line)

MOD_REPORT = filetime(2024, 2, 3, 4, 5, 6)
NEW_REPORT = filetime(2024, 1, 15, 13, 45, 7)
MOD_SUB = filetime(2023, 12, 31, 23, 59, 0)
NEW_SUB = filetime(2023, 12, 31, 23, 59, 59)
REPORT = entry("C:\\data", "report.txt", size=1234567, created=NEW_REPORT, modified=MOD_REPORT,
               accessed=filetime(2024, 3, 4, 5, 6, 7), attributes=0x21, run_count=1234,
               date_run=filetime(2024, 7, 6, 7, 8, 9),
               recently_changed=filetime(2024, 6, 7, 8, 9, 10))
SUB = folder("C:\\data", "sub", created=NEW_SUB, modified=MOD_SUB, accessed="-", date_run="-",
             recently_changed="-")
EMPTY = entry("C:\\data", "empty.bin", size="-", created="-", modified="-", accessed="-",
              attributes=0, run_count=7, date_run="-", recently_changed="-")
FIXTURE = [REPORT, SUB, EMPTY]  # the service sorts by name: empty.bin, report.txt, sub
NAMES_TXT = b"C:\\data\\empty.bin\r\nC:\\data\\report.txt\r\nC:\\data\\sub\r\n"
ERROR_10 = b"Error 10: Failed to write output file.\r\n"


class ExportTestCase(QzTestCase):
    fixture = FIXTURE
    sim_options = ()

    def setUp(self):
        super().setUp()
        self.sim = self.start_sim(self.fixture, *self.sim_options)

    def export(self, *args, file="out", stdout=b""):
        self.sim.mark()
        self.assertRun(self.run_qz(*args), code=0, stdout=stdout)
        return self.read_file(file)

    def request_flags(self):
        queries = self.sim.queries()
        self.assertEqual(len(queries), 1, queries)
        return queries[0][1]["request_flags"]


class Csv(ExportTestCase):
    def test_columns_in_their_order(self):
        self.assertEqual(self.export("-export-csv", "out", "-size", "-name"),
                         b"Size,Name\r\n"
                         b'18446744073709551615,"empty.bin"\r\n'
                         b'1234567,"report.txt"\r\n'
                         b',"sub"\r\n')

    def test_size_alone_gets_the_filename_column(self):
        self.assertEqual(self.export("-export-csv", "out", "-size", "report"),
                         b'Size,Filename\r\n1234567,"C:\\data\\report.txt"\r\n')

    def test_every_column(self):
        data = self.export("-export-csv", "out", "-name", "-path-column", "-filename-column",
                           "-ext", "-size", "-dc", "-dm", "-da", "-attributes", "-flfn",
                           "-run-count", "-date-run", "-rc", "report")
        self.assertEqual(data,
                         b"Name,Path,Filename,Extension,Size,Date Created,Date Modified,"
                         b"Date Accessed,Attributes,File List Filename,Run Count,Date Run,"
                         b"Date Recently Changed\r\n"
                         b'"report.txt","C:\\data","C:\\data\\report.txt","txt",1234567,'
                         b"01/15/2024 13:45,02/03/2024 04:05,03/04/2024 05:06,RA,"
                         b'"",1234,07/06/2024 07:08,06/07/2024 08:09\r\n')

    def test_dates_follow_the_date_format(self):
        self.assertEqual(self.export("-export-csv", "out", "-dm", "-date-format", "1"),
                         b"Date Modified,Filename\r\n"
                         b',"C:\\data\\empty.bin"\r\n'
                         b'2024-02-03T04:05:06,"C:\\data\\report.txt"\r\n'
                         b'2023-12-31T23:59:00,"C:\\data\\sub"\r\n')
        self.assertEqual(self.export("-export-csv", "out", "-dm", "-date-format", "2", "sub"),
                         b'Date Modified,Filename\r\n%d,"C:\\data\\sub"\r\n' % MOD_SUB)

    def test_highlight_has_no_effect(self):
        self.assertEqual(self.export("-export-csv", "out", "-highlight", "-name", "-path-column",
                                     "port"),
                         b'Name,Path\r\n"report.txt","C:\\data"\r\n')
        self.assertEqual(self.request_flags(), 0x3)

    def test_pause_has_no_effect(self):
        self.assertEqual(self.export("-export-csv", "out", "-pause"), b"Filename\r\n" + b"".join(
            b'"%s"\r\n' % line for line in NAMES_TXT.split(b"\r\n")[:-1]))

    def test_empty_result_gives_the_header_alone(self):
        self.assertEqual(self.export("-export-csv", "out", "-name", "-size", "nomatch"),
                         b"Name,Size\r\n")

    def test_version_1_reply_leaves_the_header_alone(self):
        self.assertEqual(self.export("-ipc1", "-export-csv", "out", "-name", stdout=NAMES_TXT),
                         b"Name\r\n")

    def test_result_count_goes_to_the_console(self):
        self.assertEqual(self.export("-get-result-count", "-export-csv", "out", stdout=b"3\r\n"),
                         b"Filename\r\n")


class CsvQuoting(ExportTestCase):
    fixture = [entry("C:\\q", 'a"b'), entry("C:\\q", "c,d;e f")]

    def test_quotes_doubled_nothing_else_escaped(self):
        self.assertEqual(self.export("-export-csv", "out", "-name"),
                         b'Name\r\n"a""b"\r\n"c,d;e f"\r\n')


class Vfl(ExportTestCase):
    HEADER = b"Filename,Size,Date Modified,Date Created,Attributes\r\n"

    def test_all_probes_answered(self):
        self.assertEqual(self.export("-export-vfl", "out"), self.HEADER
                         + b'"C:\\data\\empty.bin",,,,0\r\n'
                         + b'"C:\\data\\report.txt",1234567,%d,%d,33\r\n' % (MOD_REPORT, NEW_REPORT)
                         + b'"C:\\data\\sub",,%d,%d,16\r\n' % (MOD_SUB, NEW_SUB))
        self.assertEqual(self.request_flags(), 0x4 | 0x10 | 0x20 | 0x40 | 0x100)
        self.assertEqual(self.sim.status_queries(), [(411, 1), (411, 4), (411, 3), (411, 6)])

    def test_dates_stay_raw_whatever_the_date_format(self):
        self.assertEqual(self.export("-export-vfl", "out", "-date-format", "1", "report"),
                         self.HEADER + b'"C:\\data\\report.txt",1234567,%d,%d,33\r\n'
                         % (MOD_REPORT, NEW_REPORT))

    def test_vfl_on_standard_output(self):
        self.sim.mark()
        self.assertRun(self.run_qz("-vfl", "sub"), code=0,
                       stdout=self.HEADER + b'"C:\\data\\sub",,%d,%d,16\r\n' % (MOD_SUB, NEW_SUB))


class VflWithoutProbes(ExportTestCase):
    sim_options = ("--probes", "0,0,0,0")

    def test_path_four_commas_and_the_folder_flag(self):
        self.assertEqual(self.export("-export-vfl", "out"), Vfl.HEADER
                         + b'"C:\\data\\empty.bin",,,,0\r\n'
                         + b'"C:\\data\\report.txt",,,,0\r\n'
                         + b'"C:\\data\\sub",,,,16\r\n')
        self.assertEqual(self.request_flags(), 0x4)

    def test_chosen_columns_are_kept_the_others_dropped(self):
        self.assertEqual(self.export("-export-vfl", "out", "-dm", "-name", "-attributes", "report"),
                         Vfl.HEADER + b'"C:\\data\\report.txt",,%d,,33\r\n' % MOD_REPORT)
        self.assertEqual(self.request_flags(), 0x4 | 0x40 | 0x100)


class VflSomeProbes(ExportTestCase):
    sim_options = ("--probes", "1,0,0,1", "--refuse-first", "2")

    def test_probes_sent_once_even_when_the_first_query_is_refused(self):
        self.assertEqual(self.export("-export-vfl", "out", "-timeout", "5000"), Vfl.HEADER
                         + b'"C:\\data\\empty.bin",,,,0\r\n'
                         + b'"C:\\data\\report.txt",1234567,,,33\r\n'
                         + b'"C:\\data\\sub",,,,16\r\n')
        self.assertEqual(self.sim.status_queries(),
                         [(0, 0), (1, 0), (411, 1), (411, 4), (411, 3), (411, 6), (0, 0), (1, 0)])
        self.assertEqual([(v, ok) for v, _, ok in self.sim.queries()], [(2, 0), (1, 0), (2, 1)])


class NoProbesForOtherFormats(ExportTestCase):
    def test_no_411_for_csv_txt_or_the_console(self):
        for args in (["-export-csv", "out"], ["-txt"], [], ["-m3u8", "-timeout", "1000"]):
            with self.subTest(args=args):
                self.sim.mark()
                self.assertEqual(self.run_qz(*args).code, 0)
                self.assertNotIn(411, [w for w, _ in self.sim.status_queries()])


class PlainLists(ExportTestCase):
    # Named to sort after the others.
    fixture = FIXTURE + [entry("C:\\x", "xcaf\xe9.txt"), entry("C:\\x", "y\u65e5\u672c.txt")]
    UTF8 = NAMES_TXT + "C:\\x\\xcaf\xe9.txt\r\nC:\\x\\y\u65e5\u672c.txt\r\n".encode("utf-8")
    ANSI = NAMES_TXT + b"C:\\x\\xcaf\xe9.txt\r\nC:\\x\\y??.txt\r\n"

    def test_txt_and_m3u8_are_utf8(self):
        for switch in ("-export-txt", "-export-m3u8"):
            with self.subTest(switch=switch):
                self.assertEqual(self.export(switch, "out", "-name", "-size", "-highlight"),
                                 self.UTF8)
                self.assertEqual(self.request_flags(), 0x4)

    def test_m3u_uses_the_ansi_code_page(self):
        self.assertEqual(self.export("-export-m3u", "out"), self.ANSI)

    def test_empty_result_gives_an_empty_file(self):
        for switch in ("-export-txt", "-export-m3u", "-export-m3u8"):
            with self.subTest(switch=switch):
                self.assertEqual(self.export(switch, "out", "nomatch"), b"")

    def test_formats_without_a_file_write_like_the_console(self):
        # Standard output gets the ANSI code page, not UTF-8, whatever the format.
        for switch in ("-txt", "-m3u", "-m3u8"):
            with self.subTest(switch=switch):
                self.assertRun(self.run_qz(switch), code=0, stdout=self.ANSI)
        self.assertRun(self.run_qz("-csv", "-name", "caf"), code=0,
                       stdout=b'Name\r\n"xcaf\xe9.txt"\r\n')

    def test_second_export_switch_takes_over(self):
        self.assertEqual(self.export("-export-csv", "first", "-export-txt", "out"), self.UTF8)
        self.assertEqual(self.read_file("first"), b"")

    def test_later_format_switch_changes_the_open_file(self):
        self.assertEqual(self.export("-export-csv", "out", "-m3u"), self.ANSI)


class LongExports(ExportTestCase):
    LONG = "C:\\" + "p" * 290
    fixture = [entry(LONG, "long.txt")] + [
        entry("C:\\bulk\\" + "f" * 40, "n%05d.txt" % i) for i in range(1500)]

    def test_path_of_300_characters_is_written_whole(self):
        self.assertEqual(self.export("-export-txt", "out", "long"),
                         (self.LONG + "\\long.txt\r\n").encode("ascii"))

    def test_export_larger_than_the_buffer_arrives_complete(self):
        data = self.export("-export-txt", "out", "-sort", "name", "n0")
        expected = b"".join(b"C:\\bulk\\" + b"f" * 40 + b"\\n%05d.txt\r\n" % i
                            for i in range(1500))
        self.assertGreater(len(expected), 65536)
        self.assertEqual(len(data), len(expected))
        self.assertEqual(data, expected)


class WriteFailure(ExportTestCase):
    def test_full_disk_is_error_10(self):
        if not os.path.exists("/dev/full"):
            self.skipTest("no /dev/full")
        for switch in ("-export-txt", "-export-csv"):
            with self.subTest(switch=switch):
                self.assertRun(self.run_qz(switch, "Z:\\dev\\full"), code=10, stderr=ERROR_10,
                               stdout=b"")

    def test_standard_output_on_a_full_disk_is_error_10(self):
        """Rows and formats redirected to a disk that takes nothing are no
        complete result: the run says so, as for an export file."""
        if not os.path.exists("/dev/full"):
            self.skipTest("no /dev/full")
        for args in (("report",), ("-txt", "report"), ("-csv", "report")):
            with self.subTest(args=args):
                argv = self.launch_argv(wine_command_line(win_path(self.qz), args), self.qz)
                err_path = self.path("full-%s.stderr" % "-".join(args))
                with open("/dev/full", "wb") as out, open(err_path, "wb") as err:
                    code = subprocess.run(argv, cwd=self.folder, env=self.env,
                                          stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                          timeout=RUN_TIMEOUT).returncode
                with open(err_path, "rb") as err:
                    self.assertEqual((code, err.read()), (10, ERROR_10))


class ReaderGone(QzTestCase):
    def test_a_pipe_whose_reader_goes_ends_the_run_as_it_would(self):
        """`qz.exe ... | more` left early: the reader took what it wanted, and
        the run stops writing and ends with 0, or with 13 for -has-results."""
        self.start_sim(None, "--rows", "200000")
        for args in (("x",), ("-txt", "x")):
            with self.subTest(args=args):
                argv = self.launch_argv(wine_command_line(win_path(self.qz), args), self.qz)
                err_path = self.path("gone-%s.stderr" % "-".join(args))
                with open(err_path, "wb") as err:
                    run = subprocess.Popen(argv, cwd=self.folder, env=self.env,
                                           stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                           stderr=err)
                    first = run.stdout.read(1000)
                    run.stdout.close()
                    code = run.wait(timeout=RUN_TIMEOUT)
                with open(err_path, "rb") as err:
                    self.assertEqual((code, err.read()), (0, b""))
                self.assertEqual(len(first), 1000)
