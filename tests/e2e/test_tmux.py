"""Smoke tests in a real console: Wine's console inside tmux, screens read back."""

import re

from qz_e2e import QzTestCase, entry

STATUS = "ESC=Quit; Up,Down,Left,Right,Page Up,Page Down,Home,End=Scroll"
HUNDRED = [entry("C:\\data", "item%03d.txt" % i, size=i) for i in range(100)]
EXITED = "[exit 0]"


def row(i):
    return "C:\\data\\item%03d.txt" % i


class ColouredSearch(QzTestCase):
    def test_column_colour_and_highlight_reach_the_screen(self):
        self.start_sim([entry("C:\\data", "report.txt", size=1234567),
                        entry("C:\\data", "other.txt")])
        term = self.start_terminal("-filename-color", "12", "-highlight", "-size", "port")
        plain = term.wait_for(lambda s: any(EXITED in line for line in s), "the end of the run")
        self.assertEqual(plain[0].rstrip(), "     1,234,567 C:\\data\\report.txt")
        coloured = term.screen(escapes=True)[0]
        # Column colour, highlight colour, column colour again: three switches,
        # the highlight differing from the column's own.
        found = re.search(r"(\x1b\[[0-9;]*m)C:\\data\\re(\x1b\[[0-9;]*m)port(\x1b\[[0-9;]*m)\.txt",
                          coloured)
        self.assertIsNotNone(found, repr(coloured))
        self.assertNotEqual(found.group(1), found.group(2))
        self.assertEqual(found.group(1), found.group(3))


class Pager(QzTestCase):
    def setUp(self):
        super().setUp()
        self.start_sim(HUNDRED)

    def page_at(self, term, top, what):
        def check(lines):
            return (lines[0].rstrip() == row(top) and lines[23].rstrip() == row(top + 23)
                    and lines[24].rstrip() == STATUS)
        term.wait_for(check, "%s: the page from item %d" % (what, top))

    def test_keys_scroll_the_page_and_q_ends(self):
        term = self.start_terminal("-pause")
        self.page_at(term, 0, "start")
        term.keys("Down")
        self.page_at(term, 1, "Down")
        term.keys("NPage")
        self.page_at(term, 25, "Page Down")
        term.literal("\x1b[F")
        self.page_at(term, 76, "End")
        term.keys("q")
        lines = term.wait_for(lambda s: any(EXITED in line for line in s), "the end of the run")
        # What follows the program starts on the erased status line, right
        # below the last page row.
        text = [line.rstrip() for line in lines if line.strip()]
        self.assertEqual(text[-2:], [row(99), EXITED])
        self.assertNotIn(STATUS, "\n".join(lines))

    def test_pager_ends_at_once_when_everything_fits(self):
        term = self.start_terminal("-pause", "item00")
        lines = term.wait_for(lambda s: any(EXITED in line for line in s), "the end of the run")
        self.assertEqual([line.rstrip() for line in lines[:11]],
                         [row(i) for i in range(10)] + [EXITED])

    def test_redirected_input_writes_the_rows_unpaged(self):
        term = self.start_terminal("-pause", stdin="/dev/null")
        lines = term.wait_for(lambda s: any(EXITED in line for line in s), "the end of the run")
        text = [line.rstrip() for line in lines if line.strip()]
        self.assertEqual(text[-3:], [row(98), row(99), EXITED])
        self.assertNotIn(STATUS, "\n".join(lines))
