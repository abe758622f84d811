"""qz's column table as src/model/columns.h holds it, read at test time: each
column's id, header, request bit and the kind of value a version-2 list
carries for it. Any line of the table that is not a row in the table's one
form is an error, so that no column is passed over."""

import collections
import os
import re

HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "src",
                      "model", "columns.h")

Column = collections.namedtuple("Column", "id header bit kind")

_ROW = re.compile(r'\s*\{(COLUMN_\w+),\s*u"([^"]*)",\s*\d+,\s*(?:true|false),\s*(0x[0-9A-Fa-f]+),'
                  r'\s*VALUE_(TEXT|U32|U64),')


def read_columns(path=HEADER):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    body = text.split("column_table[] = {\n", 1)[1].split("\n};", 1)[0]
    columns = []
    for line in body.split("\n"):
        match = _ROW.match(line)
        if not match:
            raise ValueError("%s: not a row of column_table: %r" % (path, line))
        name, header, bit, kind = match.groups()
        columns.append(Column(name, header, int(bit, 16), kind))
    return columns


COLUMNS = read_columns()
