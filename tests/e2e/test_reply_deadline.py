"""The wait for the reply: its deadline, and a service that ends once it has replied."""

# ctest: the stand-in's bitness matters

import sys
import time

from qz_e2e import QZ_NAME, QzTestCase, entry

FIXTURE = [entry("C:\\data", "abc.txt"), entry("C:\\data", "abd.txt")]
ROWS = b"C:\\data\\abc.txt\r\nC:\\data\\abd.txt\r\n"
ERROR_12 = b"Error 12: Velmora IPC reply did not arrive.\r\n"
STATUS = "ESC=Quit; Up,Down,Left,Right,Page Up,Page Down,Home,End=Scroll"
HUNDRED = [entry("C:\\data", "item%03d.txt" % i) for i in range(100)]
EXITED = "[exit 0]"
# A deadline past which a run must end, and a bound on how late it may end
# that no load reaches yet well short of a run that never ends; the
# lateness itself is printed, for the record.
DEADLINE_MS = 3000
LATE_BOUND = 10.0


def report_lateness(what, took):
    """Prints how long past the deadline a run ended, measured from its start
    (so Wine's start-up is counted in: the true lateness is smaller)."""
    sys.stderr.write("\n%s, %s: ended %.3f s after its start, %.3f s past the %d ms deadline\n"
                     % (what, QZ_NAME, took, took - DEADLINE_MS / 1000, DEADLINE_MS))


class ReplyDeadline(QzTestCase):
    def timed(self, *args):
        start = time.monotonic()
        result = self.run_qz(*args)
        return result, time.monotonic() - start

    def test_a_service_that_never_replies_gives_error_12(self):
        sim = self.start_sim(FIXTURE, "--no-reply")
        for args in (("-reply-timeout", "700", "ab"),
                     ("-timeout", "2000", "-replytimeout", "700", "ab")):
            with self.subTest(args=args):
                sim.mark()
                result, took = self.timed(*args)
                self.assertRun(result, code=12, stdout=b"", stderr=ERROR_12)
                # One query, accepted, and no other after the deadline.
                self.assertEqual([q[2] for q in sim.queries()], [1])
                self.assertGreaterEqual(took, 0.7)

    def test_a_reply_before_the_deadline_is_taken(self):
        # The deadline counts from the query's send: a second after its
        # acceptance the list comes, well within two and a half.
        for options in (("--reply-delay", "1000"), ("--reply-delay", "1000", "--exit-after", "1")):
            with self.subTest(options=options):
                self.start_sim(FIXTURE, *options, name="sim%d" % len(options))
                result, took = self.timed("-reply-timeout", "2500", "ab")
                self.assertRun(result, code=0, stdout=ROWS)
                self.assertGreaterEqual(took, 1.0)

    def test_a_reply_after_the_deadline_is_too_late(self):
        self.start_sim(FIXTURE, "--reply-delay", "3000")
        self.assertRun(self.run_qz("-reply-timeout", "500", "ab"), code=12, stdout=b"",
                       stderr=ERROR_12)

    def test_no_reply_timeout_takes_the_bound_away(self):
        self.start_sim(FIXTURE, "--reply-delay", "2000")
        for args in (("-reply-timeout", "1000", "-no-reply-timeout", "ab"),
                     ("-replytimeout", "1000", "/noreplytimeout", "ab")):
            with self.subTest(args=args):
                result, took = self.timed(*args)
                self.assertRun(result, code=0, stdout=ROWS)
                self.assertGreaterEqual(took, 2.0)

    def test_the_deadline_is_not_saved(self):
        self.assertRun(self.run_qz("-reply-timeout", "500", "-save-settings"), code=0,
                       stdout=b"Settings saved.\r\n")
        self.assertNotIn(b"reply", self.read_file("qz.ini").lower())


class DeadlineInsideTheSend(QzTestCase):
    """A service that never returns from the query's handling holds qz inside the
    query's send: the deadline ends the run there all the same."""

    def run_to_the_deadline(self, what, *args, before=0.0):
        """qz with the deadline, armed `before` seconds after its start at the
        earliest; it must end at it, and no more than LATE_BOUND later (the
        lateness is printed)."""
        start = time.monotonic()
        result = self.run_qz("-reply-timeout", str(DEADLINE_MS), *args)
        took = time.monotonic() - start - before
        report_lateness(what, took)
        self.assertGreaterEqual(took, DEADLINE_MS / 1000)
        self.assertLess(took, DEADLINE_MS / 1000 + LATE_BOUND)
        return result

    def test_a_service_that_stops_answering_before_the_query(self):
        # Its window no longer returns from one of the status questions. The
        # readiness wait asks within what -timeout has left and then sends
        # the query unasked; the probes of a file list are bounded by the
        # deadline as the query is.
        cases = (("0", (), ("-timeout", "1500", "ab"), 1.5, []),
                 ("401", ("--status0", "1"), ("-timeout", "1500", "ab"), 1.5, [(0, 0), (1, 0)]),
                 ("411", (), ("-export-vfl", "out", "ab"), 0.0, []))
        for index, (wparam, options, args, before, asked) in enumerate(cases):
            with self.subTest(wparam=wparam):
                sim = self.start_sim(FIXTURE, "--hang-in-status", wparam, *options,
                                     name="sim%d" % index)
                result = self.run_to_the_deadline("inside status question " + wparam, *args,
                                                  before=before)
                self.assertRun(result, code=12, stdout=b"", stderr=ERROR_12)
                # What was answered before the question it is still inside.
                self.assertEqual(sim.status_queries(), asked)
                self.assertEqual(sim.copy_data(), [])
                self.assertIsNone(sim.process.poll())

    def test_a_service_that_never_returns_from_the_query(self):
        for index, (args, stdout) in enumerate((
                (("ab",), b""),
                (("-timeout", "1000", "ab"), b""),
                # Output written before the query comes out before the message.
                (("-csv", "-name", "ab"), b"Name\r\n"))):
            with self.subTest(args=args):
                sim = self.start_sim(FIXTURE, "--hang-in-query", name="sim%d" % index)
                result = self.run_to_the_deadline("inside the query's send", *args)
                self.assertRun(result, code=12, stdout=stdout, stderr=ERROR_12)
                # The query never returned: the service logs a message once it
                # has handled it, and is still inside it.
                self.assertEqual(sim.copy_data(), [])
                self.assertIsNone(sim.process.poll())

    def test_a_service_that_never_returns_after_its_list(self):
        # The list came from inside the query's handling and was written;
        # the query's send never returns. At the deadline the run ends as it
        # would have: its output whole, the export file closed, its own code.
        cases = ((("ab",), 0, ROWS, None),
                 (("-has-results", "zz"), 13, b"", None),
                 (("-has-results", "ab"), 0, b"", None),
                 (("-export-csv", "out", "-name", "ab"), 0, b"",
                  b'Name\r\n"abc.txt"\r\n"abd.txt"\r\n'))
        for index, (args, code, stdout, export) in enumerate(cases):
            with self.subTest(args=args):
                sim = self.start_sim(FIXTURE, "--hang-after-reply", name="sim%d" % index)
                result = self.run_to_the_deadline("after the list, inside the query's send",
                                                  *args)
                self.assertRun(result, code=code, stdout=stdout, stderr=b"")
                if export is not None:
                    self.assertEqual(self.read_file("out"), export)
                # The list was sent and taken; the service, still inside the
                # query, has not logged it as handled.
                self.assertEqual([result for _, _, result in sim.sent()], [1])
                self.assertEqual(sim.copy_data(), [])
                self.assertIsNone(sim.process.poll())

    def test_the_pager_open_past_the_deadline(self):
        self.start_sim(HUNDRED)
        term = self.start_terminal("-pause", "-reply-timeout", str(DEADLINE_MS))
        term.wait_for(lambda lines: lines[0].rstrip() == "C:\\data\\item000.txt"
                      and lines[24].rstrip() == STATUS, "the first page")
        # The query was sent before the page showed: the user reads it past
        # the deadline.
        time.sleep(DEADLINE_MS / 1000 + 1.0)
        term.keys("Down")
        term.wait_for(lambda lines: lines[0].rstrip() == "C:\\data\\item001.txt",
                      "the page scrolled past the deadline")
        term.keys("q")
        lines = term.wait_for(lambda s: any(EXITED in line for line in s), "the end of the run")
        self.assertNotIn("Error", "\n".join(lines))


class ServiceEndsAfterReplying(QzTestCase):
    """The service sends the list from inside the query's handling and ends before
    the query's send returns: the send fails, yet every row was written."""

    def test_redirected_output_ends_without_error(self):
        for index, args in enumerate((("ab",), ("-timeout", "2000", "ab"), ("-ipc1", "ab"),
                                      ("-reply-timeout", "5000", "ab"))):
            with self.subTest(args=args):
                self.start_sim(FIXTURE, "--exit-after-reply", name="sim%d" % index)
                self.assertRun(self.run_qz(*args), code=0, stdout=ROWS)

    def test_the_service_ends_while_the_user_pages(self):
        sim = self.start_sim(HUNDRED)
        term = self.start_terminal("-pause")
        term.wait_for(lambda lines: lines[0].rstrip() == "C:\\data\\item000.txt"
                      and lines[24].rstrip() == STATUS, "the first page")
        sim.stop()
        term.keys("Down")
        term.wait_for(lambda lines: lines[0].rstrip() == "C:\\data\\item001.txt",
                      "the page scrolled after the service ended")
        term.keys("Escape")
        lines = term.wait_for(lambda s: any(EXITED in line for line in s), "the end of the run")
        self.assertNotIn("Error", "\n".join(lines))
