"""Reads a workbook back for the tests, with openpyxl (an independent reader):
prints JSON with the sheet names and, per sheet, its rows of cells (null for an
empty cell, else {"t": "n"|"d"|"s", "v": value}; a date also gives its serial
day number) and the widths of the columns given one.
usage: python3 read_workbook.py FILE"""
import json
import sys

import openpyxl
from openpyxl.utils.datetime import to_excel


def cell(c):
    v = c.value
    if v is None:
        return None
    if c.is_date:
        return {"t": "d", "v": v.isoformat(), "serial": to_excel(v)}
    if isinstance(v, bool):
        return {"t": "b", "v": v}
    if isinstance(v, (int, float)):
        return {"t": "n", "v": v}
    return {"t": "s", "v": str(v)}


def main(path):
    # Through a file object: openpyxl judges a file name by its extension,
    # and the exports may write one without.
    with open(path, "rb") as f:
        wb = openpyxl.load_workbook(f)
    out = {"sheets": wb.sheetnames, "rows": {}, "widths": {}}
    for ws in wb.worksheets:
        rows = [[cell(c) for c in row] for row in ws.iter_rows()]
        # An empty sheet still reports one empty cell.
        if rows == [[None]]:
            rows = []
        out["rows"][ws.title] = rows
        out["widths"][ws.title] = {k: d.width for k, d in ws.column_dimensions.items() if d.customWidth}
    json.dump(out, sys.stdout)


if __name__ == "__main__":
    main(sys.argv[1])
