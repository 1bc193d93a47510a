"""Appends records to an existing table file with python3-dbf, behind the program's back.

Usage: dbf_append.py TABLE.dbf RECORDS.json
RECORDS.json holds a list of objects, field name -> value; dates as "yyyy-mm-dd".
"""
import datetime
import json
import sys

import dbf


def convert(value):
    if isinstance(value, str) and len(value) == 10 and value[4] == '-' and value[7] == '-':
        return datetime.date.fromisoformat(value)
    return value


def main():
    path, records = sys.argv[1], sys.argv[2]
    with open(records, encoding='utf-8') as f:
        rows = json.load(f)
    table = dbf.Table(path)
    table.open(dbf.READ_WRITE)
    try:
        for row in rows:
            table.append({name: convert(value) for name, value in row.items()})
    finally:
        table.close()
    print(len(rows))


if __name__ == '__main__':
    main()
