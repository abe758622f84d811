"""-clear-settings says when qz.ini stays (a missing or deleted file: test_settings)."""

import os

from qz_e2e import QzTestCase

ERROR_9 = b"Error 9: Failed to save settings.\r\n"


class ClearSettings(QzTestCase):
    def test_file_that_cannot_be_deleted_is_error_9(self):
        os.mkdir(self.path("qz.ini"))
        self.assertRun(self.run_qz("-clear-settings"), code=9, stdout=b"", stderr=ERROR_9)
        self.assertTrue(os.path.isdir(self.path("qz.ini")))

