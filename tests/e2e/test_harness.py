"""What the harness itself holds to under Wine."""

import os

from qz_e2e import BUILD_DIR, QzTestCase, wine_could_not_start

CRASH_EXE = os.path.join(BUILD_DIR, "qz-crash.exe")
ACCESS_VIOLATION = 0xC0000005


class Crash(QzTestCase):
    def test_a_program_that_crashes_ends_its_run_at_once(self):
        # Wine starts no debugger for it, which would wait for a user and
        # keep the run from ending before its time-out.
        self.assertTrue(os.path.exists(CRASH_EXE), "%s is not built" % CRASH_EXE)
        # As for every program, only a start that Wine failed is made again.
        result = self._started_once_more(
            lambda: self._run_process(self.launch_argv("qz-crash.exe", CRASH_EXE)))
        # The launcher ends with the program's exit code, which Unix cuts to
        # its low byte.
        self.assertEqual(result.code, ACCESS_VIOLATION & 0xFF, result)
        self.assertTrue(result.stderr.startswith(b"qz-crash: about to crash\r\n"), result)
        self.assertIn(b"Unhandled page fault", result.stderr, result)


class Desktop(QzTestCase):
    def test_a_desktop_whose_window_manager_did_not_start_starts_nothing(self):
        # As when Wine fails to start it: the launcher says so, in the words
        # the harness knows, and qz does not run (no settings file is made).
        env = dict(self.env, WINEDLLOVERRIDES=self.env["WINEDLLOVERRIDES"] + ";explorer.exe=d")
        result = self._run_process(self.launch_argv('qz.exe -save-settings', self.qz), env=env)
        self.assertEqual(wine_could_not_start(result.code, result.stdout, result.stderr),
                         "desktop", result)
        self.assertFalse(os.path.exists(self.path("qz.ini")))
