"""NO_COLOR in the environment: set and not empty, the console gets no colour,
whatever the saved settings and the command line ask for; set empty, the
colours are as before. The screen's text is the same either way."""
# ctest: one entry per test

import re

from qz_e2e import QzTestCase, entry

FIXTURE = [entry("C:\\data", "report.txt", size=1234567), entry("C:\\data", "other.txt")]
ROW = "     1,234,567 C:\\data\\report.txt"
EXITED = "[exit 0]"
SGR = re.compile(r"\x1b\[[0-9;]*m")


class NoColor(QzTestCase):
    def setUp(self):
        super().setUp()
        self.start_sim(FIXTURE)
        # Colours for the file name and the highlight, kept in qz.ini.
        saved = self.run_qz("-filename-color", "12", "-highlight-color", "13", "-save-settings")
        self.assertRun(saved, code=0, stdout=b"Settings saved.\r\n")

    def screen(self, no_color, *args):
        """The screen's lines, plain and with their colours, after a run with
        NO_COLOR set to no_color and the column colour of sizes on the command
        line."""
        self.env["NO_COLOR"] = no_color
        term = self.start_terminal("-size", "-size-color", "14", "-highlight", *args, "port")
        plain = term.wait_for(lambda s: any(EXITED in line for line in s), "the end of the run")
        self.assertEqual(plain[0].rstrip(), ROW, "\n".join(plain))
        return plain, term.screen(escapes=True)

    def assert_colourless(self, no_color, *args):
        plain, coloured = self.screen(no_color, *args)
        self.assertNotIn("\x1b", "\n".join(coloured), coloured)
        self.assertEqual([line.rstrip() for line in coloured], [line.rstrip() for line in plain])

    def assert_coloured(self, *args):
        _, coloured = self.screen("", *args)
        # The size's colour, the name's, the highlight's, the name's again.
        found = SGR.findall(coloured[0])
        self.assertGreaterEqual(len(found), 4, repr(coloured[0]))
        self.assertEqual(SGR.sub("", coloured[0]).rstrip(), ROW)
        parts = SGR.split(coloured[0])
        self.assertIn("port", parts, repr(coloured[0]))

    def test_set_rows_have_no_colour(self):
        self.assert_colourless("1")

    def test_set_pager_has_no_colour(self):
        self.assert_colourless("1", "-pause")

    def test_any_value_but_empty_counts(self):
        self.assert_colourless("0")

    def test_empty_rows_are_coloured_as_before(self):
        self.assert_coloured()

    def test_empty_pager_is_coloured_as_before(self):
        self.assert_coloured("-pause")
