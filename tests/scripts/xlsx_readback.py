#!/usr/bin/env python3
"""Reads a workbook back with openpyxl and prints what the sales book tests look at, as JSON:
the sheet names, and for the first sheet its page set-up, grid lines, column widths, merged
ranges and every written cell (value, kind, font, lines per edge, alignment, wrap, number
format). Usage: xlsx_readback.py FILE.xlsx"""
import json
import sys

import openpyxl
from openpyxl.worksheet import _reader


def keep_merged_cells(self):
    """openpyxl replaces the cells of a merged range (but its first) by placeholders that
    carry only the range's outer lines; the tests want each cell's own format as the file
    holds it, so the ranges are recorded and the cells left as read."""
    from openpyxl.worksheet.cell_range import MultiCellRange
    from openpyxl.worksheet.merge import MergedCellRange
    if not self.parser.merged_cells:
        return
    self.ws.merged_cells = MultiCellRange(
        [MergedCellRange(self.ws, cr.ref) for cr in self.parser.merged_cells.mergeCell])


_reader.WorksheetReader.bind_merged_cells = keep_merged_cells


def side(s):
    return s.style if s is not None and s.style else None


def main():
    wb = openpyxl.load_workbook(sys.argv[1])
    ws = wb.worksheets[0]
    cells = {}
    for row in ws.iter_rows():
        for c in row:
            if c.value is None and not c.has_style:
                continue
            kind = "none" if c.value is None else ("number" if isinstance(c.value, (int, float)) else "text")
            cells[c.coordinate] = {
                "value": c.value,
                "kind": kind,
                "bold": bool(c.font.b),
                "size": float(c.font.sz) if c.font.sz is not None else None,
                "left": side(c.border.left),
                "right": side(c.border.right),
                "top": side(c.border.top),
                "bottom": side(c.border.bottom),
                "horizontal": c.alignment.horizontal,
                "vertical": c.alignment.vertical,
                "wrap": bool(c.alignment.wrap_text),
                "format": c.number_format,
            }
    widths = {k: v.width for k, v in ws.column_dimensions.items() if v.customWidth}
    out = {
        "sheets": wb.sheetnames,
        "orientation": ws.page_setup.orientation,
        "paperSize": int(ws.page_setup.paperSize) if ws.page_setup.paperSize is not None else None,
        "scale": ws.page_setup.scale,
        "gridLines": ws.sheet_view.showGridLines is not False,
        "widths": widths,
        "merged": sorted(str(r) for r in ws.merged_cells.ranges),
        "maxRow": ws.max_row,
        "maxColumn": ws.max_column,
        "cells": cells,
    }
    json.dump(out, sys.stdout, ensure_ascii=False, sort_keys=True)


if __name__ == "__main__":
    main()
