"""Names that hold control characters: on the console each control shows as '?'
and nothing of the name is obeyed (no colour, no title, no carriage return);
on a pipe and in every export format every unit stays as it is."""
# ctest: one entry per test

import re

from qz_e2e import QzTestCase, Terminal, entry

# ESC sequences that colour and set the window's title, a bell that ends the
# title, a carriage return and U+009B, the one-unit form of ESC [.
NAME = "a\x1b[31mRED\x1b[0m\x1b]2;TITLE-CHANGED\x07b\rc\x9b7md.txt"
SHOWN = "C:\\a?[31mRED?[0m?]2;TITLE-CHANGED?b?c?7md.txt"
# The path in the ANSI code page (1252, where U+009B has no place) and in UTF-8.
ANSI = b"C:\\a\x1b[31mRED\x1b[0m\x1b]2;TITLE-CHANGED\x07b\rc?7md.txt"
UTF8 = ("C:\\" + NAME).encode("utf-8")
JSON = (b'{"folder":false,"filename":"C:\\\\a\\u001b[31mRED\\u001b[0m\\u001b]2;TITLE-CHANGED'
        b'\\u0007b\\rc\xc2\x9b7md.txt"}\r\n')
VFL_HEADER = b"Filename,Size,Date Modified,Date Created,Attributes\r\n"
EXITED = "[exit 0]"
SGR = re.compile(r"\x1b\[[0-9;]*m")


def v1_line(path):
    """A version-1 line: path, backslash and name, also after a root's own."""
    return path[:3] + path[2:]


def csv(path):
    return b'Filename\r\n"' + path + b'"\r\n'


def vfl(path):
    return VFL_HEADER + b'"' + path + b'",0,0,0,0\r\n'


class ConsoleCase(QzTestCase):
    """A name written to a real console: Wine's, inside tmux."""

    def shown(self, *args):
        """The screen, plain and with its colours, once qz has run with args;
        the pane's title is checked against one of a pane that ran nothing."""
        untouched = Terminal(self, 100, 25)
        self.addCleanup(untouched.close)
        untouched.start("sleep 600")
        term = self.start_terminal(*args, "TITLE")
        lines = term.wait_for(lambda s: any(EXITED in line for line in s), "the end of the run")
        self.assertNotIn("TITLE", term.title())
        self.assertEqual(term.title(), untouched.title())
        return lines, term.screen(escapes=True)

    def assert_plain(self, lines, escaped, shown=SHOWN):
        """The name's line in its place, and no colour anywhere on the screen."""
        self.assertEqual(lines[0].rstrip(), shown, "\n".join(lines))
        self.assertNotIn("\x1b", "\n".join(escaped), escaped)


class OnTheConsole(ConsoleCase):
    def setUp(self):
        super().setUp()
        self.start_sim([entry("C:\\", NAME)])

    def test_rows(self):
        self.assert_plain(*self.shown())

    def test_pager(self):
        self.assert_plain(*self.shown("-pause"))

    def test_txt_without_a_file(self):
        self.assert_plain(*self.shown("-txt"))

    def test_csv_without_a_file(self):
        lines, escaped = self.shown("-csv")
        self.assertEqual(lines[0].rstrip(), "Filename")
        self.assertEqual(lines[1].rstrip(), '"%s"' % SHOWN)
        self.assertNotIn("\x1b", "\n".join(escaped), escaped)

    def test_highlighted_rows(self):
        lines, escaped = self.shown("-highlight")
        self.assertEqual(lines[0].rstrip(), SHOWN)
        # The one colour is qz's own highlight of the search word.
        self.assertEqual(len(SGR.findall(escaped[0])), 2, repr(escaped[0]))
        self.assertEqual(SGR.split(escaped[0])[1], "TITLE")


class VersionOneOnTheConsole(ConsoleCase):
    def test_lines(self):
        self.start_sim([entry("C:\\", NAME)], "--refuse-v2")
        self.assert_plain(*self.shown(), shown=v1_line(SHOWN))


class PipesAndFiles(QzTestCase):
    """The name is data there: byte for byte what the service sent, as before."""

    def test_redirected_output_keeps_every_unit(self):
        self.start_sim([entry("C:\\", NAME)])
        cases = [((), ANSI + b"\r\n"),
                 (("-csv",), csv(ANSI)),
                 (("-vfl",), vfl(ANSI)),
                 (("-txt",), ANSI + b"\r\n"),
                 (("-m3u",), ANSI + b"\r\n"),
                 (("-m3u8",), ANSI + b"\r\n"),
                 (("-json",), JSON),
                 (("-highlight",), ANSI + b"\r\n")]
        for args, expected in cases:
            with self.subTest(args=args):
                self.assertRun(self.run_qz(*args, "TITLE"), code=0, stdout=expected)

    def test_export_files_keep_every_unit(self):
        self.start_sim([entry("C:\\", NAME)])
        cases = [("csv", csv(UTF8)), ("vfl", vfl(UTF8)), ("txt", UTF8 + b"\r\n"),
                 ("m3u", ANSI + b"\r\n"), ("m3u8", UTF8 + b"\r\n"), ("json", JSON)]
        for kind, expected in cases:
            with self.subTest(kind=kind):
                name = "out." + kind
                self.assertRun(self.run_qz("-export-" + kind, name, "TITLE"), code=0, stdout=b"")
                self.assertEqual(self.read_file(name), expected)

    def test_version_one_lines_keep_every_unit(self):
        self.start_sim([entry("C:\\", NAME)], "--refuse-v2")
        self.assertRun(self.run_qz("TITLE"), code=0, stdout=v1_line(ANSI) + b"\r\n")
