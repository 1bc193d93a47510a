"""Reads a database container (.dbc with its .dct) with dbfread and prints what it holds.

Usage: read_dbc.py JOURNAL.dbc [with-deleted]
Output: one line 'header version flags record_length header_length', one line 'fields'
with NAME:TYPE:LENGTH items, then one line per live row:
'objectid|parentid|objecttype|objectname|property as hex'; with 'with-deleted', then the
rows marked deleted in the same form, each line starting with '*'.
"""
import os
import shutil
import sys
import tempfile

try:
    import dbfread
except ImportError:  # an interpreter of its own without the system's packages
    sys.path.append('/usr/lib/python3/dist-packages')
    import dbfread


def row_line(row):
    prop = row['PROPERTY'] or ''
    if isinstance(prop, str):
        prop = prop.encode('latin-1')
    return '%d|%d|%s|%s|%s' % (row['OBJECTID'], row['PARENTID'], row['OBJECTTYPE'], row['OBJECTNAME'], bytes(prop).hex())


def main(dbc, with_deleted=False):
    with open(dbc, 'rb') as f:
        head = f.read(32)
    print('header %02x %02x %d %d' % (head[0], head[28], int.from_bytes(head[10:12], 'little'),
                                      int.from_bytes(head[8:10], 'little')))
    # dbfread finds the memo file by the .fpt extension only.
    folder = tempfile.mkdtemp()
    try:
        shutil.copy(dbc, os.path.join(folder, 'c.dbf'))
        shutil.copy(os.path.splitext(dbc)[0] + '.dct', os.path.join(folder, 'c.fpt'))
        table = dbfread.DBF(os.path.join(folder, 'c.dbf'), encoding='latin-1', char_decode_errors='strict')
        print('fields ' + ' '.join('%s:%s:%d' % (f.name, f.type, f.length) for f in table.fields))
        for row in table:
            print(row_line(row))
        if with_deleted:
            for row in table.deleted:
                print('*' + row_line(row))
    finally:
        shutil.rmtree(folder)


if __name__ == '__main__':
    main(sys.argv[1], len(sys.argv) > 2 and sys.argv[2] == 'with-deleted')
