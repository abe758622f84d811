"""What the harness itself holds to under Wine."""

import os

from qz_e2e import BUILD_DIR, QzTestCase

CRASH_EXE = os.path.join(BUILD_DIR, "qz-crash.exe")
ACCESS_VIOLATION = 0xC0000005


class Crash(QzTestCase):
    def test_a_program_that_crashes_ends_its_run_at_once(self):
        # Wine starts no debugger for it, which would wait for a user and
        # keep the run from ending before its time-out.
        self.assertTrue(os.path.exists(CRASH_EXE), "%s is not built" % CRASH_EXE)
        result = self._run_process(self.launch_argv("qz-crash.exe", CRASH_EXE))
        # The launcher ends with the program's exit code, which Unix cuts to
        # its low byte.
        self.assertEqual(result.code, ACCESS_VIOLATION & 0xFF, result)
        self.assertTrue(result.stderr.startswith(b"qz-crash: about to crash\r\n"), result)
        self.assertIn(b"Unhandled page fault", result.stderr, result)
