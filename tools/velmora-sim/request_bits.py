"""The stand-in's request bits as request_bits.h holds them, the one table
that its list writer and its client's decoder read: read from that file, so
that the self-test knows no bit of its own."""

import collections
import os
import re

HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "request_bits.h")

RequestBit = collections.namedtuple("RequestBit", "bit kind rule name")

_ROW = re.compile(r'\s*\{(0x[0-9A-Fa-f]+),\s*ValueKind::(\w+),\s*ValueRule::(\w+),\s*"(\w+)"\},$')


def read_rows(path=HEADER):
    """The rows of the table, in its order; any line of it that is no row in
    the one form is an error, so that no row is passed over."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    body = text.split("request_bits[] = {\n", 1)[1].split("\n};", 1)[0]
    rows = []
    for line in body.split("\n"):
        match = _ROW.match(line)
        if not match:
            raise ValueError("%s: not a row of request_bits: %r" % (path, line))
        bit, kind, rule, name = match.groups()
        rows.append(RequestBit(int(bit, 16), kind, rule, name))
    return rows


ROWS = read_rows()
BY_NAME = {row.name: row for row in ROWS}
KNOWN = sum(row.bit for row in ROWS)


def bits(*names):
    """The request flags of the values of these names."""
    return sum(BY_NAME[name].bit for name in names)
