"""Reads a table file with dbfread and prints its records as JSON.

Usage: dbfread_dump.py TABLE.dbf [ENCODING]
Without ENCODING dbfread takes the code page from the header's mark. Prints
{"encoding": ..., "fields": [...], "records": [{field: value}], "deleted": [...]}, where
numbers are the stored digits as text (no binary floating point), dates "yyyy-mm-dd" or
null, logicals true/false/null and text as dbfread decodes it.
"""
import datetime
import json
import sys

from dbfread import DBF, FieldParser


class ExactParser(FieldParser):
    def parseN(self, field, data):
        return data.strip(b' \0').decode('ascii')

    parseF = parseN


def plain(value):
    if isinstance(value, bytes):
        return value.hex()
    if isinstance(value, (datetime.date, datetime.datetime)):
        return value.isoformat()
    return value


def main():
    path = sys.argv[1]
    encoding = sys.argv[2] if len(sys.argv) > 2 else None
    table = DBF(path, encoding=encoding, parserclass=ExactParser, lowernames=True, load=True)
    out = {
        'encoding': table.encoding,
        'fields': [f.name.lower() for f in table.fields],
        'records': [{k: plain(v) for k, v in r.items()} for r in table.records],
        'deleted': [{k: plain(v) for k, v in r.items()} for r in table.deleted],
    }
    json.dump(out, sys.stdout, ensure_ascii=False)


if __name__ == '__main__':
    main()
