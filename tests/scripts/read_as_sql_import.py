"""Reads a table file as an SQL import would: with dbfread's and python3-dbf's own parsing
of numbers, logicals and dates, where a blank number or logical is NULL.

Usage: read_as_sql_import.py TABLE.dbf FIELD...
Prints {"dbfread": [{field: value}], "dbf": [{field: value}]} for the records not marked
deleted: numbers as numbers, logicals true/false, dates "yyyy-mm-dd", NULL as null.
"""
import datetime
import json
import sys

import dbf
import dbfread


def plain(value):
    if value is None or value is dbf.Null or value is dbf.Unknown:
        return None
    if isinstance(value, bool) or value in (dbf.Truth, dbf.Falsth):
        return bool(value)
    if isinstance(value, (datetime.date, datetime.datetime)):
        return value.isoformat()
    if isinstance(value, dbf.Date):
        return value.isoformat() if value else None
    if isinstance(value, (int, float)):
        return float(value)
    return str(value).rstrip()


def main():
    path, fields = sys.argv[1], sys.argv[2:]
    by_dbfread = [{f: plain(r[f]) for f in fields}
                  for r in dbfread.DBF(path, lowernames=True, encoding='cp1251')]
    table = dbf.Table(path, codepage='cp1251')
    table.open(dbf.READ_ONLY)
    try:
        by_dbf = [{f: plain(r[f]) for f in fields} for r in table if not dbf.is_deleted(r)]
    finally:
        table.close()
    json.dump({'dbfread': by_dbfread, 'dbf': by_dbf}, sys.stdout, ensure_ascii=False)


if __name__ == '__main__':
    main()
