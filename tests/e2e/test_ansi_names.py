"""Names outside the ANSI code page: never a look-alike in ANSI text."""

from qz_e2e import QzTestCase, entry

# A letter with a macron, a fullwidth backslash, a ligature: the system's
# best fit would turn the first two into a plain A and a real backslash.
FIXTURE = [entry("D:\\\u0100", "x.mp3"),
           entry("D:\\a\uff3cb", "y.mp3"),
           entry("D:\\music", "\ufb01le.mp3")]
PATHS = ["D:\\\u0100\\x.mp3", "D:\\a\uff3cb\\y.mp3", "D:\\music\\\ufb01le.mp3"]
ANSI = b"D:\\?\\x.mp3\r\nD:\\a?b\\y.mp3\r\nD:\\music\\?le.mp3\r\n"
UTF8 = "".join(p + "\r\n" for p in PATHS).encode("utf-8")


class AnsiNames(QzTestCase):
    def setUp(self):
        super().setUp()
        self.start_sim(FIXTURE)

    def test_redirected_output_has_the_default_character(self):
        self.assertRun(self.run_qz("mp3"), code=0, stdout=ANSI)

    def test_m3u_file_has_the_default_character(self):
        self.assertRun(self.run_qz("-export-m3u", "out.m3u", "mp3"), code=0, stdout=b"")
        self.assertEqual(self.read_file("out.m3u"), ANSI)

    def test_unicode_files_keep_the_names(self):
        self.assertRun(self.run_qz("-export-m3u8", "out.m3u8", "mp3"), code=0, stdout=b"")
        self.assertEqual(self.read_file("out.m3u8"), UTF8)
        self.assertRun(self.run_qz("-export-csv", "out.csv", "mp3"), code=0, stdout=b"")
        rows = "".join('"%s"\r\n' % p for p in PATHS).encode("utf-8")
        self.assertEqual(self.read_file("out.csv"), b"Filename\r\n" + rows)
