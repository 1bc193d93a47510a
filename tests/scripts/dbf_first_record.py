"""Reads a table file with python3-dbf and prints its field names and first record as JSON.

Usage: dbf_first_record.py TABLE.dbf
Prints {"fields": [...], "count": N, "first": {field: value}}; logicals true/false/null,
text stripped of its trailing blanks.
"""
import json
import sys

import dbf


def plain(value):
    if isinstance(value, str):
        return value.rstrip()
    if value is None or isinstance(value, (bool, int, float)):
        return value
    if value is dbf.Unknown or value is dbf.Null:
        return None
    if value in (dbf.Truth, dbf.Falsth):
        return bool(value)
    return str(value)


def main():
    table = dbf.Table(sys.argv[1])
    table.open(dbf.READ_ONLY)
    try:
        names = list(table.field_names)
        first = {name: plain(table[0][name]) for name in names} if len(table) else {}
        print(json.dumps({"fields": names, "count": len(table), "first": first}, ensure_ascii=False))
    finally:
        table.close()


if __name__ == '__main__':
    main()
