"""-version as a script sees it: the help's first line, exit 0, and nothing sent."""

import os

from help_text import HELP_LINES
from qz_e2e import QzTestCase

VERSION = (HELP_LINES[0] + "\r\n").encode("ascii")


class Version(QzTestCase):
    def test_version_line_alone_and_nothing_reaches_the_service(self):
        sim = self.start_sim()
        sim.mark()
        # What comes after -version is not read; an earlier -save-settings
        # is not carried out.
        for args in (["-version"], ["/version"], ["-case", "-version", "foo"],
                     ["-version", "-nosuch"], ["-save-settings", "-size", "-version"]):
            with self.subTest(args=args):
                self.assertRun(self.run_qz(*args), code=0, stderr=b"", stdout=VERSION)
        self.assertEqual(VERSION, b"QZ 1.1.0.13\r\n")
        self.assertEqual(sim.messages(), [])
        self.assertFalse(os.path.exists(self.path("qz.ini")))
        # The same service takes a search at once: its empty log was not a
        # service that never listened.
        self.assertRun(self.run_qz("-get-result-count", "notes"), code=0, stderr=b"",
                       stdout=b"3\r\n")
        self.assertEqual(len(sim.queries()), 1)
