"""Broken version-2 lists: qz stays inside the message and writes what is valid; a list
that breaks its layout then ends the run with error 14, one that only looks odd with 0."""

# ctest: the stand-in's bitness matters

from qz_e2e import QzTestCase, entry

FIXTURE = [entry("C:\\data", "a.txt", size=1), entry("C:\\data", "b.txt", size=22),
           entry("C:\\data", "c.txt", size=333)]
GOOD = b"C:\\data\\a.txt\r\nC:\\data\\b.txt\r\nC:\\data\\c.txt\r\n"
TIMEOUT = 60
ERROR_14 = b"Error 14: Velmora IPC reply was malformed.\r\n"
# Kinds whose list lies whole within its message: odd, not broken.
WHOLE = ("all-flags", "overlapping", "long-text", "v2-no-terminator")


class MalformedVersion2Lists(QzTestCase):
    def run_malformed(self, kind, *args):
        # One service at a time: each case stops its own before the next starts.
        self.sims = getattr(self, "sims", 0) + 1
        sim = self.start_sim(FIXTURE, "--malformed", kind, name="sim%d-%s" % (self.sims, kind))
        result = self.run_qz(*args, timeout=TIMEOUT)
        sim.stop()
        return result

    def malformed(self, kind, *args):
        """Standard output, once the run has ended as the kind of list asks:
        with 0 for a list that lies whole within its message, else error 14."""
        result = self.run_malformed(kind, *args)
        whole = kind in WHOLE
        self.assertEqual((result.code, result.stderr), (0, b"") if whole else (14, ERROR_14),
                         result)
        return result.stdout

    def test_no_crash_no_hang(self):
        # Items whose data blocks lie over the header and the records read
        # whatever those hold: no crash, no hang, and either a whole answer
        # or error 14 (test_bad_input_lists works out which from the bytes).
        for kind in ("backwards", "long-text", "v2-no-terminator"):
            for args in ([], ["-name", "-size", "-path-column"]):
                with self.subTest(kind=kind, args=args):
                    result = self.run_malformed(kind, *args)
                    self.assertIn((result.code, result.stderr), ((0, b""), (14, ERROR_14)))
                    if kind in WHOLE:
                        self.assertEqual(result.code, 0, result)

    def test_nothing_to_write(self):
        for kind in ("v2-short-header", "cbdata-0"):
            with self.subTest(kind=kind):
                self.assertEqual(self.malformed(kind), b"")

    def test_counts_past_the_end_still_write_the_real_items(self):
        for kind in ("v2-count-past-end", "count-ffffffff"):
            with self.subTest(kind=kind):
                self.assertTrue(self.malformed(kind).startswith(GOOD))

    def test_values_outside_the_message_are_not_carried(self):
        self.assertEqual(self.malformed("v2-offset-outside"), b"\r\nC:\\data\\b.txt\r\n\r\n")

    def test_text_whose_count_runs_past_the_end_is_not_carried(self):
        # The last item's text claims units beyond the message: its column
        # writes nothing, the items before it are whole.
        self.assertEqual(self.malformed("v2-text-past-end"),
                         b"C:\\data\\a.txt\r\nC:\\data\\b.txt\r\n\r\n")

    def test_unknown_flag_bits_are_not_read(self):
        self.assertEqual(self.malformed("all-flags"), GOOD)
        self.assertEqual(self.malformed("all-flags", "-name", "-size"),
                         b"a.txt" + b" " * 25 + b" " + b" " * 13 + b"1\r\n"
                         + b"b.txt" + b" " * 25 + b" " + b" " * 12 + b"22\r\n"
                         + b"c.txt" + b" " * 25 + b" " + b" " * 11 + b"333\r\n")

    def test_overlapping_items_repeat_the_first(self):
        self.assertEqual(self.malformed("overlapping"), b"C:\\data\\a.txt\r\n" * 3)

    def test_broken_lists_in_every_output_format(self):
        # A count reads the header alone, which these lists keep whole.
        for kind in ("v2-offset-outside", "v2-text-past-end"):
            for args in (["-csv", "-name", "-size"], ["-vfl"], ["-export-txt", "out.txt"],
                         ["-get-result-count"]):
                with self.subTest(kind=kind, args=args):
                    result = self.run_malformed(kind, *args)
                    counted = args == ["-get-result-count"]
                    self.assertEqual((result.code, result.stderr),
                                     (0, b"") if counted else (14, ERROR_14), result)
                    if counted:
                        self.assertEqual(result.stdout, b"3\r\n")
