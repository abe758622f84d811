"""Demo-style runs against velmora-sim's built-in database, as scripts/try makes them.

The database belongs to the stand-in service, so these tests check what must
hold whatever it contains, not its rows one by one.
"""

from qz_e2e import CRLF, QzTestCase


class BuiltInDatabase(QzTestCase):
    def setUp(self):
        super().setUp()
        self.start_sim()

    def ok(self, *args):
        result = self.run_qz(*args)
        self.assertEqual((result.code, result.stderr), (0, b""), result)
        return result.stdout

    def test_count_matches_the_rows_listed(self):
        for words in ([], ["notes"], ["-ad"], ["-a-d", ".txt"]):
            with self.subTest(words=words):
                count = int(self.ok("-get-result-count", *words).rstrip(CRLF))
                listed = self.ok("-txt", *words).split(CRLF)[:-1]
                self.assertEqual(len(listed), count)
                self.assertEqual(len(self.ok(*words).split(CRLF)[:-1]), count)

    def test_every_row_holds_the_searched_word(self):
        rows = self.ok("-name", "-size", "-dm", "notes").split(CRLF)[:-1]
        self.assertGreater(len(rows), 0)
        for row in rows:
            self.assertIn(b"notes", row.lower())

    def test_limits_cut_the_full_list(self):
        full = self.ok("-sort", "size").split(CRLF)[:-1]
        self.assertGreater(len(full), 3)
        self.assertEqual(self.ok("-sort", "size", "-o", "1", "-n", "2").split(CRLF)[:-1],
                         full[1:3])

    def test_csv_of_a_non_ascii_word(self):
        out = self.ok("-csv", "-size", "caf\xe9")
        self.assertTrue(out.startswith(b"Size,Filename\r\n"), out)
        self.assertIn(b"caf\xe9", out)
