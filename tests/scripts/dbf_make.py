"""Writes a table file with python3-dbf, as another program (or an earlier installation)
would.

Usage: dbf_make.py SPEC.json
SPEC.json: {"path": ..., "fields": "name C(30); summa N(12,3); ...", "codepage": "cp866",
"dbf_type": "vfp" | "db3", "records": [{field: value}], "deleted": [record indexes]}.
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


def main():
    with open(sys.argv[1], encoding='utf-8') as f:
        spec = json.load(f)
    table = dbf.Table(spec['path'], spec['fields'], codepage=spec['codepage'], dbf_type=spec['dbf_type'])
    table.open(dbf.READ_WRITE)
    numeric = {name for name in table.field_names if table.field_info(name).field_type in (dbf.FieldType.NUMERIC, dbf.FieldType.FLOAT)}
    try:
        for row in spec['records']:
            values = {}
            for name, value in row.items():
                if name in numeric and isinstance(value, str):
                    value = decimal.Decimal(value)
                values[name] = convert(value)
            table.append(values)
        for index in spec.get('deleted', []):
            dbf.delete(table[index])
    finally:
        table.close()
    print(len(spec['records']))


if __name__ == '__main__':
    main()
