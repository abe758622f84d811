"""qz's own command-line language, given exact raw command lines through qz-launch."""

import struct

from qz_e2e import QzTestCase, entry

FIXTURE = [entry("C:\\data", "abc.txt")]


class RawCommandLines(QzTestCase):
    def setUp(self):
        super().setUp()
        self.sim = self.start_sim(FIXTURE)

    def query(self, raw):
        self.sim.mark()
        result = self.run_raw(raw)
        self.assertRun(result, code=0, stdout=None)
        queries = self.sim.queries()
        self.assertEqual(len(queries), 1, queries)
        return queries[0][1]

    def test_search_words_keep_their_quotes(self):
        cases = [
            ('qz.exe x"y z"w', 'x"y z"w'),
            ('qz.exe """x"""', '""x""'),
            ('qz.exe """" abc', '""" abc'),
            ('qz.exe "unclosed phrase', '"unclosed phrase'),
            ('qz.exe ""', '""'),
            ('qz.exe a\\"b', 'a\\"b'),
            ('qz.exe "C:\\My Files\\"', '"C:\\My Files\\"'),
            ("qz.exe \ta\t\r\nb  c", "a b c"),
            ("qz.exe abc   ", "abc "),
            ('"C:\\Program Files\\qz.exe" abc', "abc"),
            ('C:\\x\\qz.exe"with quote" abc', "abc"),
        ]
        for raw, text in cases:
            with self.subTest(raw=raw):
                self.assertEqual(self.query(raw)["search_text"], text)

    def test_quoted_switch_is_a_search_word(self):
        query = self.query('qz.exe "-case" abc')
        self.assertEqual((query["search_text"], query["search_flags"]), ('"-case" abc', 0))

    def test_switch_tokens_end_at_blanks_only(self):
        query = self.query("qz.exe\t-case\r\n-w abc")
        self.assertEqual((query["search_text"], query["search_flags"]), ("abc", 0x3))

    def test_parameters_lose_their_quotes(self):
        cases = [
            ('qz.exe -path "C:\\My Files\\"', '<"C:\\My Files\\"><>'),
            ('qz.exe -path C:\\"My Files"\\x', '<"C:\\My Files\\x\\"><>'),
            ('qz.exe -r "a b"', 'regex:"a b"'),
            ('qz.exe -r """x"""', 'regex:""x""'),
            ('qz.exe -n "5" abc', "abc"),
        ]
        for raw, text in cases:
            with self.subTest(raw=raw):
                self.assertEqual(self.query(raw)["search_text"], text)

    def test_numbers_in_quotes(self):
        query = self.query('qz.exe -n "5" -o ""7 abc')
        self.assertEqual((query["max_results"], query["offset"]), (5, 7))

    def test_empty_parameter_is_a_parameter(self):
        # -instance "" leaves the plain class, which this service owns.
        self.assertEqual(self.query('qz.exe -instance "" abc')["search_text"], "abc")


class QuotedInstanceNames(QzTestCase):
    def test_triple_quotes_give_one_literal_quote(self):
        sim = self.start_sim(FIXTURE, "--instance", '"work"')
        result = self.run_raw('qz.exe -instance """work""" -get-result-count')
        self.assertRun(result, code=0, stdout=b"1\r\n")
        self.assertEqual(len(sim.queries()), 1)

    def test_quotes_inside_a_parameter_are_removed(self):
        self.start_sim(FIXTURE, "--instance", "my work")
        result = self.run_raw('qz.exe -instance my" "wo"rk" -get-result-count')
        self.assertRun(result, code=0, stdout=b"1\r\n")

    def test_four_quotes_run_to_the_end(self):
        # One literal quote, then inside quotes to the end: the instance is '" x'.
        self.start_sim(FIXTURE, "--instance", '" x -get-result-count')
        result = self.run_raw('qz.exe -get-result-count -instance """" x -get-result-count')
        self.assertRun(result, code=0, stdout=b"1\r\n")


class RunCountNames(QzTestCase):
    def test_file_name_reaches_the_service_without_quotes(self):
        sim = self.start_sim(FIXTURE)
        self.assertRun(self.run_raw('qz.exe -inc-run-count "D:\\My Files\\a b.txt"'), code=0,
                       stdout=b"")
        message = sim.copy_data(24)[0]
        self.assertEqual(message.data, "D:\\My Files\\a b.txt\0".encode("utf-16-le"))
        self.assertRun(self.run_raw('qz.exe -set-run-count D:\\x" "y "7"'), code=0,
                       stdout=b"")
        message = sim.copy_data(22)[0]
        # The count's quotes are removed too.
        self.assertEqual(message.data, struct.pack("<I", 7) + "D:\\x y\0".encode("utf-16-le"))
        # Three quotes leave a literal one, and a quote is no digit.
        result = self.run_raw('qz.exe -set-run-count D:\\x """7"""')
        self.assertEqual((result.code, result.stderr),
                         (4, b"Error 4: Expected switch parameter.\r\n"))
        self.assertEqual(len(sim.copy_data(22)), 1)
