# The settings file that saving the defaults writes: the golden file that the
# unit tests compare with as well, its exact bytes and its keys.

import os

DEFAULTS_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "golden",
                             "qz-defaults.ini")

with open(DEFAULTS_FILE, "rb") as _file:
    DEFAULTS_BYTES = _file.read()


def ini_keys(data):
    """The key=value lines of section QZ, as bytes, in file order."""
    keys, section = [], None
    for line in data.split(b"\r\n"):
        if line.startswith(b"["):
            section = line.strip(b"[]")
        elif b"=" in line and section == b"QZ":
            keys.append(tuple(line.split(b"=", 1)))
    return keys


# The keys and their default values, as texts, in file order.
DEFAULTS = [(key.decode("ascii"), value.decode("ascii")) for key, value in ini_keys(DEFAULTS_BYTES)]

# One slot per column in the width and colour lists.
COLUMNS = dict(DEFAULTS)["column_widths"].count(",") + 1


def list_with(key, changes):
    """The default of a list key ("column_widths", "column_colors") with the
    elements at the given slots (a dict of slot to value) replaced."""
    elements = dict(DEFAULTS)[key].split(",")
    for slot, value in changes.items():
        elements[slot] = str(value)
    return ",".join(elements)
