"""qz's own calendar and its cached zone offsets give the system's dates.

qz-date-check.exe converts dates from 1970 to 2040 (every second around each
change of offset) and a spread over the whole FILETIME range, both ways, in
zones without and with daylight saving, changing by an hour east of UTC and
by half an hour, and west of UTC on the half hour. Each zone other than UTC
and Berlin (which the result tests use too) costs a Wine prefix and server
of its own, so the list stays short.
"""

import os
import unittest

from qz_e2e import BUILD_DIR, QzTestCase

CHECK_EXE = os.path.join(BUILD_DIR, "qz-date-check.exe")


class DatesIn(QzTestCase):
    def check_zone(self):
        result = self._run_process(["wine", CHECK_EXE], timeout=600)
        self.assertEqual(result.code, 0, result.stdout.decode("latin-1"))
        self.assertIn(b"0 differ", result.stdout)


def zone_case(tz):
    name = "Zone_" + "".join(c if c.isalnum() else "_" for c in tz)
    cls = type(name, (DatesIn,), {"tz": tz, "test_same_as_the_system": DatesIn.check_zone})
    return name, cls


for _tz in ("UTC", "Europe/Berlin", "Australia/Lord_Howe", "America/St_Johns"):
    _name, _cls = zone_case(_tz)
    globals()[_name] = _cls
del _tz, _name, _cls
del DatesIn.check_zone

if __name__ == "__main__":
    unittest.main()
