# The help text qz writes for errors 4 and 6 and for -empty-search-help: the
# golden file that the unit tests compare with as well, its exact bytes.

import os

HELP_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "golden",
                         "help.txt")

with open(HELP_FILE, "rb") as _file:
    HELP_BYTES = _file.read()

# One entry per line, without its CRLF.
HELP_LINES = HELP_BYTES.decode("ascii").split("\r\n")[:-1]
