"""An export file keeps an earlier export until the run writes its own."""

import os
import stat

from qz_e2e import WINEPREFIX, QzTestCase, entry, win_path

FIXTURE = [entry("C:\\data", "abc.txt", size=3)]
EARLIER = b"Size,Filename\r\n" + b"".join(
    b'%d,"C:\\old\\file%03d.txt"\r\n' % (i, i) for i in range(200))
ERROR_6 = b"Error 6: Unknown switch.\r\n"
ATTRIB_EXE = os.path.join(WINEPREFIX, "drive_c", "windows", "system32", "attrib.exe")


class EarlierExport(QzTestCase):
    def test_run_that_ends_before_its_export_leaves_the_file_as_it_was(self):
        self.write_file("qz.ini", "")
        cases = [
            (("-export-csv", "report.csv", "-sizee", "x"), 6),
            (("-export-csv", "report.csv", "-save-settings"), 0),
            (("-export-csv", "report.csv", "-version"), 0),
        ]
        for args, code in cases:
            with self.subTest(args=args):
                self.write_file("report.csv", EARLIER)
                result = self.run_qz(*args)
                self.assertEqual(result.code, code, result)
                self.assertEqual(self.read_file("report.csv"), EARLIER)

    def test_run_that_finds_no_service_leaves_the_file_as_it_was(self):
        # The export had started (its header was made) but nothing reached the file.
        self.write_file("report.csv", EARLIER)
        result = self.run_qz("-export-csv", "report.csv", "-size", "abc")
        self.assertEqual(result.code, 8, result)
        self.assertEqual(self.read_file("report.csv"), EARLIER)

    def test_file_the_failed_run_created_stays_empty(self):
        result = self.run_qz("-export-csv", "report.csv", "-sizee", "x")
        self.assertEqual(result.code, 6, result)
        self.assertTrue(result.stderr.startswith(ERROR_6), result)
        self.assertEqual(self.read_file("report.csv"), b"")

    def test_run_that_writes_the_export_leaves_exactly_the_new_one(self):
        self.start_sim(FIXTURE)
        self.write_file("report.csv", EARLIER)
        self.assertRun(self.run_qz("-export-csv", "report.csv", "-size", "abc"), code=0,
                       stdout=b"")
        self.assertEqual(self.read_file("report.csv"),
                         b'Size,Filename\r\n3,"C:\\data\\abc.txt"\r\n')
        self.write_file("report.txt", EARLIER)
        self.assertRun(self.run_qz("-export-txt", "report.txt", "nothing-matches"), code=0,
                       stdout=b"")
        self.assertEqual(os.path.getsize(self.path("report.txt")), 0)

    def test_export_file_is_plain_so_the_next_run_replaces_it(self):
        # A file made read-only is a Unix file without write permission under
        # Wine, and a second run could not open it again.
        self.start_sim(FIXTURE)
        for run in range(2):
            with self.subTest(run=run):
                self.assertRun(self.run_qz("-export-csv", "fresh.csv", "-size", "abc"), code=0,
                               stdout=b"")
                mode = os.stat(self.path("fresh.csv")).st_mode
                self.assertTrue(mode & stat.S_IWUSR, oct(mode))
                self.assertEqual(self.read_file("fresh.csv"),
                                 b'Size,Filename\r\n3,"C:\\data\\abc.txt"\r\n')
        # As the system shows it: an archive file and nothing more.
        name = win_path(self.path("fresh.csv"))
        shown = self._run_process(self.launch_argv('attrib.exe "%s"' % name, ATTRIB_EXE))
        self.assertEqual(shown.code, 0, shown)
        flags, _, rest = shown.stdout.partition(name.encode("utf-8"))
        self.assertEqual((flags.strip(), rest), (b"A", b"\r\n"), shown)
