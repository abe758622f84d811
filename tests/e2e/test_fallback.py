"""Query versions: the fall-back from version 2 to 1, refusals and error 7."""

# ctest: the stand-in's bitness matters

from qz_e2e import QzTestCase, entry

FIXTURE = [entry("C:\\data", "abc.txt"), entry("C:\\data", "abd.txt")]
ERROR_7 = b"Error 7: Unable to send IPC message.\r\n"
V2_ROWS = b"C:\\data\\abc.txt\r\nC:\\data\\abd.txt\r\n"
V1_LINES = V2_ROWS  # plain path lines, the same text here


class Fallback(QzTestCase):
    def versions(self, sim):
        return [(version, accepted) for version, _, accepted in sim.queries()]

    def test_refused_version_2_falls_back_to_version_1_at_once(self):
        sim = self.start_sim(FIXTURE, "--refuse-v2")
        self.assertRun(self.run_qz("ab"), code=0, stdout=V1_LINES)
        self.assertEqual(self.versions(sim), [(2, 0), (1, 1)])

    def test_version_1_list_ignores_the_columns(self):
        # A version-1 reply is written as path lines, whatever the columns say.
        self.start_sim(FIXTURE, "--refuse-v2")
        self.assertRun(self.run_qz("-name", "-size", "ab"), code=0, stdout=V1_LINES)

    def test_only_version_2_against_a_refusing_service_is_error_7(self):
        sim = self.start_sim(FIXTURE, "--refuse-v2")
        self.assertRun(self.run_qz("-ipc2", "ab"), code=7, stderr=ERROR_7, stdout=b"")
        self.assertEqual(self.versions(sim), [(2, 0)])

    def test_only_version_1_against_a_refusing_service_is_error_7(self):
        sim = self.start_sim(FIXTURE, "--refuse-v1")
        self.assertRun(self.run_qz("-ipc1", "ab"), code=7, stderr=ERROR_7, stdout=b"")
        self.assertEqual(self.versions(sim), [(1, 0)])

    def test_an_answer_of_2_is_a_refusal(self):
        sim = self.start_sim(FIXTURE, "--answer", "2")
        self.assertRun(self.run_qz("ab"), code=7, stderr=ERROR_7, stdout=b"")
        self.assertEqual(self.versions(sim), [(2, 2), (1, 2)])

    def test_refused_queries_are_retried_within_the_time_out(self):
        sim = self.start_sim(FIXTURE, "--refuse-first", "3")
        self.assertRun(self.run_qz("-timeout", "5000", "ab"), code=0, stdout=V1_LINES)
        self.assertEqual(self.versions(sim), [(2, 0), (1, 0), (2, 0), (1, 1)])

    def test_version_2_accepted_on_a_later_attempt(self):
        sim = self.start_sim(FIXTURE, "--refuse-first", "2")
        self.assertRun(self.run_qz("-timeout", "5000", "ab"), code=0, stdout=V2_ROWS)
        self.assertEqual(self.versions(sim), [(2, 0), (1, 0), (2, 1)])


UNRELATED = 5  # the dwData of the message the sim sends before its list, when asked


class ReplyDelivery(QzTestCase):
    def test_reply_from_inside_or_after_the_send(self):
        # qz tells the service it took the list, 1, and that it did not take
        # an unrelated message, 0, whether the list comes from inside the
        # query's handling or after the query's send returned.
        option_sets = ([], ["--reply-after-return"], ["--unrelated-first"],
                       ["--unrelated-first", "--reply-after-return"])
        for number, options in enumerate(option_sets):
            for version in ("-ipc1", "-ipc2"):
                with self.subTest(options=options, version=version):
                    name = "sim%d%s" % (number, version)
                    sim = self.start_sim(FIXTURE, *options, name=name)
                    self.assertRun(self.run_qz(version, "ab"), code=0, stdout=V2_ROWS)
                    sim.stop()
                    [(_, query, _)] = sim.queries()
                    answers = [(dwdata, result) for dwdata, _, result in sim.sent()]
                    expected = [(query["reply_id"], 1)]
                    if "--unrelated-first" in options:
                        expected.insert(0, (UNRELATED, 0))
                    self.assertEqual(answers, expected)
