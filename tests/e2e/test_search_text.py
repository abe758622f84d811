"""The one search string qz builds from its command line, as the service receives it."""

from qz_e2e import QzTestCase, entry, win_path

FIXTURE = [entry("C:\\data", "abc.txt")]


class SearchText(QzTestCase):
    def setUp(self):
        super().setUp()
        self.sim = self.start_sim(FIXTURE)

    def search_text(self, *args, raw=None, cwd=None):
        self.sim.mark()
        result = self.run_raw(raw, cwd=cwd) if raw is not None else self.run_qz(*args, cwd=cwd)
        self.assertRun(result, code=0, stdout=None)
        queries = self.sim.queries()
        self.assertEqual(len(queries), 1, queries)
        return queries[0][1]["search_text"]

    def test_items(self):
        cases = [
            (["alpha", "beta"], "alpha beta"),
            (["two words"], '"two words"'),
            (["-r", "a b"], 'regex:"a b"'),
            (["-regex", "^x.*$"], "regex:^x.*$"),
            (["x", "-r", "y"], "x regex:y"),
            (["/ahs-r"], "attrib:hs !attrib:r"),
            (["/a-hs"], "attrib:s !attrib:h"),
            (["/aRH"], "attrib:rh"),
            (["-ar-"], "attrib:r"),
            (["/apps"], "attrib:pps"),
            (["/AH"], "/AH"),
            (["/a-", "x"], "x"),
            (["-ad"], "<folder:><>"),
            (["-a-d"], "<file:><>"),
            (["-ad", "-a-d", "x"], "<folder: file:><x>"),
            (["-parent", "E:\\a"], '<parent:"E:\\a\\"><>'),
            (["-parent-path", "E:\\a\\b"], '<"E:\\a\\"><>'),
            (["-parent-path", "E:\\"], '<"E:\\"><>'),
            (["-path", "E:\\"], '<"E:\\"><>'),
            (["-path", "E:\\a\\", "-ad", "w"], '<"E:\\a\\" folder:><w>'),
            (["alpha", "-r", "b.*c", "/ahs-r", "-parent", "E:\\a", "beta"],
             '<parent:"E:\\a\\"><alpha regex:b.*c attrib:hs !attrib:r beta>'),
            (["-case", "x", "-no-case", "y"], "x y"),
            ([], ""),
        ]
        for args, text in cases:
            with self.subTest(args=args):
                self.assertEqual(self.search_text(*args), text)

    def test_relative_path_resolves_against_the_current_folder(self):
        here = win_path(self.folder)
        cases = [
            (["-path", "sub"], '<"%s\\sub\\"><>' % here),
            (["-path", "."], '<"%s\\"><>' % here),
            (["-parent-path", "sub\\file.txt"], '<"%s\\sub\\"><>' % here),
            (["-parent", "sub"], '<parent:"%s\\sub\\"><>' % here),
        ]
        for args, text in cases:
            with self.subTest(args=args):
                self.assertEqual(self.search_text(*args, cwd=self.folder), text)

    def test_long_full_path_is_used_whole(self):
        name = "d" * 300
        text = self.search_text("-path", name, cwd=self.folder)
        self.assertEqual(text, '<"%s\\%s\\"><>' % (win_path(self.folder), name))

    def test_empty_tokens_are_items(self):
        # An empty token adds only its separating space.
        self.assertEqual(self.search_text(raw='qz.exe a "" b'), 'a "" b')
        self.assertEqual(self.search_text(raw="qz.exe abc "), "abc ")
        self.assertEqual(self.search_text(raw="qz.exe -r "), "regex:")
