"""A reply past the largest qz.exe takes, with -reply-timeout: the run ends at the deadline.

qz.exe takes replies up to 805,293,580 bytes (its main thread's 768 MiB stack reserve,
onto which Wine unpacks a received message); a larger one Wine never delivers, and the
thread stays inside the delivery. velmora-sim --rows makes one of 808 MB, sent both ways
the service may send it. qz64.exe takes 4 GiB and has no such reply.
"""

# ctest: runs alone

import sys
import time
import unittest

from qz_e2e import QZ_NAME, QzTestCase

# 48 bytes a row up to row 9,999,999 and 50 from there: 808,000,020 bytes for qz's
# default query.
ROWS = 16560000
DEADLINE_MS = 3000
LATE_BOUND = 10.0  # seconds past the deadline: no load reaches it, a hung run does
RUN_TIMEOUT = 120
ERROR_12 = b"Error 12: Velmora IPC reply did not arrive.\r\n"
WAYS = (("inside the query's handling", ()), ("posted after it", ("--reply-after-return",)))


@unittest.skipUnless(QZ_NAME == "qz.exe", "qz64.exe takes replies of up to 4 GiB")
class PastTheLargestReply(QzTestCase):
    def test_the_deadline_ends_the_run_inside_the_delivery(self):
        for index, (way, options) in enumerate(WAYS):
            with self.subTest(way=way):
                sim = self.start_sim(None, "--rows", ROWS, *options, name="sim%d" % index)
                # The first run may end while the service still builds the list
                # (inside the query's send) or while Wine moves it; the second
                # gets the list built by then and ends inside its delivery.
                for run in ("first", "second"):
                    start = time.monotonic()
                    result = self.run_qz("-reply-timeout", str(DEADLINE_MS), "x",
                                         timeout=RUN_TIMEOUT)
                    took = time.monotonic() - start
                    self.assertRun(result, code=12, stdout=b"", stderr=ERROR_12)
                    sys.stderr.write("\n%s, %s run: ended %.3f s after its start, %.3f s past "
                                     "the %d ms deadline\n"
                                     % (way, run, took, took - DEADLINE_MS / 1000, DEADLINE_MS))
                    self.assertGreaterEqual(took, DEADLINE_MS / 1000)
                    self.assertLess(took, DEADLINE_MS / 1000 + LATE_BOUND)
                # Each run's query reached the service, which logs it once
                # handled: sent from inside its handling, once qz has ended.
                self.assertEqual(self.version_2_queries(sim, 2), 2)
                sim.stop()

    @staticmethod
    def version_2_queries(sim, count):
        """The version-2 queries logged, once there are `count` or the time is up."""
        deadline = time.monotonic() + RUN_TIMEOUT
        while True:
            logged = sum(1 for q in sim.queries() if q[0] == 2)
            if logged >= count or time.monotonic() > deadline:
                return logged
            time.sleep(0.1)


if __name__ == "__main__":
    unittest.main()
