"""Writes a table file with python3-dbf, as another program (or an earlier installation)
would.

Usage: dbf_make.py REQUEST.json
REQUEST.json: {"path": ..., "fields": "name C(30); summa N(12,3); ...", "codepage": "cp866",
"dialect": "container" | "db3", "records": [{field: value}], "deleted": [record indexes]}.
"container" is the dialect with the database container: version byte 0x30, the 263-byte
backlink, and the most field kinds; "db3" is the plain dialect.
Dates are "yyyy-mm-dd"; numbers are given as text and written exactly.
"""
import datetime
import decimal
import json
import sys

import dbf


def convert(value):
    if isinstance(value, str) and len(value) == 10 and value[4] == '-' and value[7] == '-':
        return datetime.date.fromisoformat(value)
    return value


def table_type(dialect):
    if dialect != 'container':
        return dialect
    candidates = [(len(getattr(cls, '_field_types', {})), name) for name, cls in dbf.table_types.items()
                  if getattr(cls, '_dbfTableHeader', b' ')[:1] == b'\x30'
                  and len(getattr(cls, '_dbfTableHeaderExtra', b'')) == 263]
    return max(candidates)[1]


def main():
    with open(sys.argv[1], encoding='utf-8') as f:
        request = json.load(f)
    table = dbf.Table(request['path'], request['fields'], codepage=request['codepage'], dbf_type=table_type(request['dialect']))
    table.open(dbf.READ_WRITE)
    numeric = {name for name in table.field_names if table.field_info(name).field_type in (dbf.FieldType.NUMERIC, dbf.FieldType.FLOAT)}
    try:
        for row in request['records']:
            values = {}
            for name, value in row.items():
                if name in numeric and isinstance(value, str):
                    value = decimal.Decimal(value)
                values[name] = convert(value)
            table.append(values)
        for index in request.get('deleted', []):
            dbf.delete(table[index])
    finally:
        table.close()
    print(len(request['records']))


if __name__ == '__main__':
    main()
