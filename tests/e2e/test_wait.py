"""Finding the service and waiting for it within the time-out."""

# ctest: the stand-in's bitness matters

import time

from qz_e2e import QzTestCase, entry

FIXTURE = [entry("C:\\data", "abc.txt")]
ERROR_8 = b"Error 8: Velmora IPC window not found. Please make sure Velmora is running.\r\n"
ROW = b"C:\\data\\abc.txt\r\n"
HANG = 30  # seconds: far beyond any wait these runs may make


class WaitForTheWindow(QzTestCase):
    def timed(self, *args):
        start = time.monotonic()
        result = self.run_qz(*args)
        return result, time.monotonic() - start

    def test_no_time_out_and_no_window_is_error_8_at_once(self):
        result, elapsed = self.timed("abc")
        self.assertRun(result, code=8, stderr=ERROR_8, stdout=b"")
        self.assertLess(elapsed, HANG)

    def test_short_time_out_and_no_window_is_error_8_after_waiting(self):
        result, elapsed = self.timed("-timeout", "50", "abc")
        self.assertRun(result, code=8, stderr=ERROR_8, stdout=b"")
        self.assertGreaterEqual(elapsed, 0.05)
        self.assertLess(elapsed, HANG)

    def test_time_out_from_the_settings_file_applies(self):
        self.write_file("qz.ini", "[QZ]\r\ntimeout=400\r\n")
        result, elapsed = self.timed("abc")
        self.assertRun(result, code=8, stderr=ERROR_8, stdout=b"")
        self.assertGreaterEqual(elapsed, 0.4)

    def test_window_that_appears_later_is_found(self):
        sim = self.start_sim(FIXTURE, "--appear-after", "500", wait=False)
        sim.wait_started()
        result = self.run_qz("-timeout", "2000", "abc")
        self.assertRun(result, code=0, stdout=ROW)
        self.assertEqual(len(sim.queries()), 1)


class Readiness(QzTestCase):
    def test_ready_service_is_not_asked_401(self):
        sim = self.start_sim(FIXTURE)
        self.assertRun(self.run_qz("-timeout", "1000", "abc"), code=0, stdout=ROW)
        self.assertEqual(sim.status_queries(), [(0, 0), (1, 0)])
        self.assertEqual(len(sim.queries()), 1)

    def test_positive_status_leads_to_401(self):
        sim = self.start_sim(FIXTURE, "--status0", "1")
        self.assertRun(self.run_qz("-timeout", "1000", "abc"), code=0, stdout=ROW)
        self.assertEqual(sim.status_queries(), [(0, 0), (1, 0), (401, 0)])

    def test_no_readiness_test_without_a_time_out(self):
        sim = self.start_sim(FIXTURE, "--loading", "60000")
        self.assertRun(self.run_qz("abc"), code=0, stdout=ROW)
        self.assertEqual(sim.status_queries(), [])
        self.assertEqual(len(sim.queries()), 1)

    def test_query_waits_until_the_service_has_loaded(self):
        # Loading outlasts qz's own start-up even on a loaded machine, so qz
        # sees the service loading before it sees it ready.
        sim = self.start_sim(FIXTURE, "--loading", "3000", "--status0", "1")
        self.assertRun(self.run_qz("-timeout", "20000", "abc"), code=0, stdout=ROW)
        answers = [m.result for m in sim.messages() if m.msg == 1024 and m.wparam == 401]
        self.assertGreater(len(answers), 1)
        self.assertEqual(answers[-1] != 0, True, answers)
        self.assertTrue(all(a == 0 for a in answers[:-1]), answers)
        self.assertEqual(len(sim.queries()), 1)

    def test_service_that_stays_loading_is_queried_after_the_time_out(self):
        sim = self.start_sim(FIXTURE, "--loading", "100000")
        start = time.monotonic()
        result = self.run_qz("-timeout", "300", "abc")
        elapsed = time.monotonic() - start
        self.assertRun(result, code=0, stdout=ROW)
        self.assertGreaterEqual(elapsed, 0.3)
        self.assertLess(elapsed, HANG)
        self.assertEqual(len(sim.queries()), 1)
        # The last attempt skips the readiness test: the query follows a 401 directly.
        last = sim.messages()[-2:]
        self.assertEqual([(m.msg, m.wparam) for m in last[:1]], [(1024, 401)], last)
        self.assertEqual(last[1].msg, 74)
