"""A full path is the text the system wrote, not the count it returned."""

from qz_e2e import QzTestCase, entry


class FullPath(QzTestCase):
    def test_path_filters_of_a_path_the_count_overstates(self):
        # Wine counts 6 units for this name and writes "Z:\".
        sim = self.start_sim([entry("C:\\data", "abc.txt")])
        cases = [("-path", '<"Z:\\"><>'),
                 ("-parent-path", '<"Z:\\"><>'),
                 ("-parent", '<parent:"Z:\\"><>')]
        for switch, search in cases:
            with self.subTest(switch=switch):
                sim.mark()
                result = self.run_qz(switch, "/...\\")
                self.assertEqual(result.code, 0, result)
                queries = sim.queries()
                self.assertEqual(len(queries), 1, queries)
                self.assertEqual(queries[0][1]["search_text"], search)
