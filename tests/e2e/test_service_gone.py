"""A service that accepts the query and goes away before replying."""

# ctest: the stand-in's bitness matters

import threading
import time

from qz_e2e import QzTestCase, entry

FIXTURE = [entry("C:\\data", "abc.txt")]
ROW = b"C:\\data\\abc.txt\r\n"
ERROR_11 = b"Error 11: Velmora IPC window closed before replying.\r\n"
# How soon qz sees the window gone (four looks a second) is held on the fake
# clock (service_window_test); here a qz that never looked would wait for a
# reply that never comes, until the run's time-out, and a qz that waited for
# a bound of its own would end with another error.


class ServiceGone(QzTestCase):
    def run_against(self, sim, *args):
        """Runs qz and sees the sim end too."""
        ended = {}

        def watch():
            sim.process.wait()
            ended["sim"] = True

        watcher = threading.Thread(target=watch, daemon=True)
        watcher.start()
        result = self.run_qz(*args)
        watcher.join(10)
        self.assertIn("sim", ended, "velmora-sim was still running after qz ended")
        return result

    def test_service_that_exits_after_accepting_gives_error_11(self):
        for args in (("abc",), ("-timeout", "5000", "abc")):
            with self.subTest(args=args):
                sim = self.start_sim(FIXTURE, "--no-reply", "--exit-after", "1",
                                     name="sim%d" % len(args))
                result = self.run_against(sim, *args)
                self.assertRun(result, code=11, stdout=b"", stderr=ERROR_11)
                self.assertEqual([q[2] for q in sim.queries()], [1])

    def test_service_that_stays_up_a_while_keeps_qz_waiting(self):
        sim = self.start_sim(FIXTURE, "--no-reply", "--lifetime", "4000")
        start = time.monotonic()
        result = self.run_against(sim, "abc")
        self.assertRun(result, code=11, stdout=b"", stderr=ERROR_11)
        self.assertEqual(len(sim.queries()), 1)
        # qz waited for the service's end, not for a bound of its own.
        self.assertGreaterEqual(time.monotonic() - start, 1.0)

    def test_reply_that_comes_late_is_taken(self):
        self.start_sim(FIXTURE, "--reply-delay", "1500")
        for args in (("abc",), ("-timeout", "3000", "abc")):
            with self.subTest(args=args):
                self.assertRun(self.run_qz(*args), code=0, stdout=ROW)

    def test_late_reply_followed_by_the_exit_is_taken(self):
        self.start_sim(FIXTURE, "--reply-delay", "800", "--exit-after", "1")
        self.assertRun(self.run_qz("abc"), code=0, stdout=ROW)
