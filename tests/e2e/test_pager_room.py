"""The Pager in a real console: its room below what is on screen, a narrow console,
one exactly as wide as the status line."""

from qz_e2e import QzTestCase, entry

STATUS = "ESC=Quit; Up,Down,Left,Right,Page Up,Page Down,Home,End=Scroll"
HUNDRED = [entry("C:\\data", "item%03d.txt" % i, size=i) for i in range(100)]
EXITED = "[exit 0]"


def row(i):
    return "C:\\data\\item%03d.txt" % i


def earlier(k):
    return "earlier %d" % (k + 10)


class MakeRoom(QzTestCase):
    def setUp(self):
        super().setUp()
        self.start_sim(HUNDRED)

    def test_page_starts_below_every_earlier_line(self):
        # Ten rows and the status line below lines that leave the cursor on
        # rows 14 (room enough), 20, 22 and 24 of 25.
        for lines in (14, 20, 22, 24):
            with self.subTest(lines=lines):
                before = "for /L %%i in (10,1,%d) do @echo earlier %%i" % (lines + 9)
                term = self.start_terminal("-pause", "item00", width=60, before=before)
                screen = term.wait_for(lambda s: any(EXITED in line for line in s),
                                       "the end of the run")
                text = [line.rstrip() for line in screen if line.strip()]
                # The page, the line the shell writes after it and its cursor
                # line leave 13 rows above.
                shown = min(lines, 13)
                expected = ([earlier(k) for k in range(lines - shown, lines)]
                            + [row(i) for i in range(10)] + [EXITED])
                self.assertEqual(text, expected, "\n".join(screen))
                term.close()


class NarrowConsole(QzTestCase):
    def test_status_line_is_cut_to_the_width_and_nothing_scrolls(self):
        self.start_sim(HUNDRED)
        term = self.start_terminal("-pause", width=40)
        lines = term.wait_for(lambda s: s[23].rstrip() == row(23) and
                              s[24].rstrip() == STATUS[:40], "the page and the cut status line")
        self.assertEqual([line.rstrip() for line in lines[:24]], [row(i) for i in range(24)])
        term.keys("Down")
        lines = term.wait_for(lambda s: s[0].rstrip() == row(1) and s[23].rstrip() == row(24),
                              "the page from item 1")
        self.assertEqual([line.rstrip() for line in lines[:24]], [row(i) for i in range(1, 25)])
        self.assertEqual(lines[24].rstrip(), STATUS[:40])
        term.keys("q")
        lines = term.wait_for(lambda s: any(EXITED in line for line in s), "the end of the run")
        # What follows the program starts on the erased status line.
        text = [line.rstrip() for line in lines if line.strip()]
        self.assertEqual(text[-2:], [row(24), EXITED])
        self.assertNotIn(STATUS[:40], "\n".join(lines))

    def test_status_line_as_wide_as_the_console_moves_nothing(self):
        # The status line fills all 62 columns of the buffer's last row. A
        # row wider than the window keeps the view waiting for a key.
        wide = "w" * 70 + ".txt"
        self.start_sim([entry("C:\\data", "item%03d.txt" % i) for i in range(9)]
                       + [entry("C:\\data", wide)])
        page = [row(i) for i in range(9)] + [("C:\\data\\" + wide)[:62]]
        # Twenty earlier lines: room for the page is made by scrolling six.
        before = "for /L %i in (10,1,29) do @echo earlier %i"
        term = self.start_terminal("-pause", width=62, before=before)
        paging = [earlier(k) for k in range(6, 20)] + page + [STATUS]
        lines = term.wait_for(lambda s: [line.rstrip() for line in s] == paging,
                              "the earlier lines, the page and the status line below it")
        self.assertEqual(len(lines), 25)
        term.keys("q")
        lines = term.wait_for(lambda s: any(EXITED in line for line in s), "the end of the run")
        # The shell's line goes on the erased status line, and its cursor
        # line below scrolls everything up by one.
        ended = [earlier(k) for k in range(7, 20)] + page + [EXITED, ""]
        self.assertEqual([line.rstrip() for line in lines], ended, "\n".join(lines))
