"""Version-1 replies: plain path lines, the local re-sort by path, malformed lists."""

# ctest: the stand-in's bitness matters

from qz_e2e import QzTestCase, entry

ERROR_CASES_TIMEOUT = 60
ERROR_14 = b"Error 14: Velmora IPC reply was malformed.\r\n"


class Version1Lines(QzTestCase):
    def test_path_backslash_name(self):
        # The separator is written even after a path that ends in a backslash.
        self.start_sim([entry("D:\\x", "a.txt"), entry("D:\\", "b")])
        self.assertRun(self.run_qz("-ipc1"), code=0, stdout=b"D:\\x\\a.txt\r\nD:\\\\b\r\n")

    def test_item_without_a_path_writes_its_name_only(self):
        self.start_sim([entry("", "lonely.txt"), entry("D:\\x", "m.txt")])
        self.assertRun(self.run_qz("-ipc1"), code=0, stdout=b"lonely.txt\r\nD:\\x\\m.txt\r\n")

    def test_text_is_converted_to_the_ansi_code_page(self):
        self.start_sim([entry("D:\\caf\xe9", "\u65e5.txt")])
        self.assertRun(self.run_qz("-ipc1"), code=0, stdout=b"D:\\caf\xe9\\?.txt\r\n")

    def test_result_count(self):
        self.start_sim([entry("D:\\x", "a%d.txt" % i) for i in range(7)])
        self.assertRun(self.run_qz("-ipc1", "-get-result-count"), code=0, stdout=b"7\r\n")
        self.assertRun(self.run_qz("-ipc1", "-get-result-count", "-n", "2"), code=0,
                       stdout=b"7\r\n")

    def test_empty_list_writes_nothing(self):
        self.start_sim([entry("D:\\x", "a.txt")])
        self.assertRun(self.run_qz("-ipc1", "nomatch"), code=0, stdout=b"")


class Version1Sort(QzTestCase):
    # Names in an order unlike that of the paths, so the service's own order
    # (whatever it is) differs from the path order.
    FIXTURE = [
        entry("D:\\b", "a1"),
        entry("d:\\A", "y"),
        entry("D:\\a", "w"),
        entry("C:\\Z", "b1"),
        entry("C:\\_", "z9"),
        entry("C:\\abc", "c1"),
        entry("C:\\ab", "x1"),
    ]
    BY_PATH = (b"C:\\_\\z9\r\nC:\\ab\\x1\r\nC:\\abc\\c1\r\nC:\\Z\\b1\r\n"
               b"D:\\a\\w\r\nd:\\A\\y\r\nD:\\b\\a1\r\n")

    def setUp(self):
        super().setUp()
        self.start_sim(self.FIXTURE)

    def test_sort_3_sorts_by_path_then_name_folding_only_ascii_letters(self):
        for args in (["-s"], ["-sort", "path"], ["-sort-path-ascending"], ["/o-n", "-s", "/os",
                                                                             "-s"]):
            with self.subTest(args=args):
                self.assertRun(self.run_qz("-ipc1", *args), code=0, stdout=self.BY_PATH)

    def test_other_sorts_keep_the_service_order(self):
        service_order = self.run_qz("-ipc1")
        self.assertEqual(service_order.code, 0)
        self.assertEqual(sorted(service_order.stdout.split(b"\r\n")),
                         sorted(self.BY_PATH.split(b"\r\n")))
        self.assertNotEqual(service_order.stdout, self.BY_PATH)
        for args in (["-sort", "path-descending"], ["-sort", "size"], ["-s", "-sort-descending"]):
            with self.subTest(args=args):
                self.assertRun(self.run_qz("-ipc1", *args), code=0, stdout=service_order.stdout)


class MalformedVersion1Lists(QzTestCase):
    FIXTURE = [entry("D:\\x", "a.txt"), entry("D:\\x", "b.txt"), entry("D:\\y", "c.txt")]
    GOOD = b"D:\\x\\a.txt\r\nD:\\x\\b.txt\r\nD:\\y\\c.txt\r\n"

    # Kinds whose list lies whole within its message: odd, not broken.
    WHOLE = ("overlapping", "long-text", "backwards")

    def malformed(self, kind):
        """Standard output, once the run has ended with 0 for a list that lies
        whole within its message, else with error 14 after what it held."""
        # One service at a time: each case stops its own before the next starts.
        self.sims = getattr(self, "sims", 0) + 1
        sim = self.start_sim(self.FIXTURE, "--malformed", kind,
                             name="sim%d-%s" % (self.sims, kind))
        result = self.run_qz("-ipc1", timeout=ERROR_CASES_TIMEOUT)
        sim.stop()
        self.assertEqual((result.code, result.stderr),
                         (0, b"") if kind in self.WHOLE else (14, ERROR_14), result)
        return result.stdout

    def test_no_crash_no_hang(self):
        # The backwards list's texts lie over its header and records, each
        # ended by the zero unit there.
        for kind in ("v1-count-past-end", "count-ffffffff", "backwards", "cbdata-0"):
            with self.subTest(kind=kind):
                self.malformed(kind)

    def test_count_past_the_end_still_writes_the_real_items(self):
        self.assertTrue(self.malformed("v1-count-past-end").startswith(self.GOOD))
        self.assertTrue(self.malformed("count-ffffffff").startswith(self.GOOD))

    def test_offsets_outside_give_empty_texts(self):
        self.assertEqual(self.malformed("v1-offset-outside"),
                         b"\\\r\nD:\\x\\b.txt\r\nD:\\y\\c.txt\r\n")

    def test_missing_terminator_ends_at_the_end_of_the_message(self):
        # The text is written as far as it goes; without a terminator qz
        # cannot tell whether the message cut it, so the run ends with 14.
        self.assertEqual(self.malformed("v1-no-terminator"), self.GOOD)

    def test_overlapping_items_repeat_the_first(self):
        self.assertEqual(self.malformed("overlapping"), b"D:\\x\\a.txt\r\n" * 3)

    def test_long_text_is_written_whole(self):
        out = self.malformed("long-text")
        self.assertIn(b"D:\\x\\" + b"x" * 100000 + b"\r\n", out)


class Version1ManyLines(QzTestCase):
    """Enough lines for the re-sort and the lines to be shared with worker threads."""
    COUNT = 6000

    @staticmethod
    def folded(text):
        return "".join(chr(ord(c) + 32) if "A" <= c <= "Z" else c for c in text)

    def test_thousands_of_lines_sorted_by_path(self):
        items = []
        for i in range(self.COUNT):
            path = ("D:\\dir%02d" if i % 3 else "d:\\DIR%02d") % (i * 7 % 37)
            name = "n%05d%s" % (i * 4999 % self.COUNT, "\xe9" if i % 83 == 4 else "")
            items.append((path, name))
        self.start_sim([entry(path, name) for path, name in items])
        expected = sorted(items, key=lambda item: (self.folded(item[0]), self.folded(item[1])))
        self.assertRun(self.run_qz("-ipc1", "-sort", "path"), code=0,
                       stdout=b"".join((p + "\\" + n).encode("cp1252") + b"\r\n"
                                       for p, n in expected))
