#!/usr/bin/python3
"""Writes the spreadsheet fixtures of the documents tests into data/.

cases.xlsx, cases-no-header.xlsx and garbage.xlsx come from openpyxl; cases.ods and cases.xls
(an old binary workbook) are cases.xlsx converted by LibreOffice's headless Calc
(`soffice --headless --convert-to ods|xls`), when it is installed; no-sheet.xlsx is a workbook package without a sheet. The files are committed, so the
tests need neither program. cases.csv is written by hand (code page 1251, CR LF).
"""
import datetime
import pathlib
import shutil
import subprocess
import tempfile
import zipfile

import openpyxl

HERE = pathlib.Path(__file__).resolve().parent / "data"

D = datetime.datetime
# Row number, Date1, N, Date2, a column of the clerk's own.
CASES = [
    (1, D(2001, 1, 1), 10, None, "дата2 по дате1"),     # date cells
    (2, "01.01.2001", None, "31.01.2001", "число дней по тексту"),
    (3, None, 5, D(2001, 2, 5), "дата1 по дате2"),
    (4, "?", "?", D(2001, 3, 1), "одна дата: ошибка"),
    (5, "31.02.2001", 3, None, "нет такой даты"),
    (6, D(2001, 5, 10), 0, D(2001, 5, 1), "дата2 раньше дата1"),
]


def write_book(path, header):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Случаи"
    if header:
        sheet.append(["№", "Дата1", "Дней", "Дата2", "Примечание"])
    for row in CASES:
        sheet.append(list(row))
    for cells in sheet.iter_rows():
        for cell in cells:
            if isinstance(cell.value, datetime.datetime):
                cell.number_format = "dd.mm.yyyy"
    book.save(path)


def write_garbage(path):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.append([1, "01.01.2001", 10, None])
    sheet.append([2, "01.01.2001", "десять", None])
    book.save(path)


def write_no_sheet(path):
    with zipfile.ZipFile(path, "w") as package:
        package.writestr("[Content_Types].xml", '<?xml version="1.0"?><Types xmlns='
                         '"http://schemas.openxmlformats.org/package/2006/content-types"/>')
        package.writestr("xl/workbook.xml", '<?xml version="1.0"?><workbook xmlns='
                         '"http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
                         '<sheets/></workbook>')


def main():
    HERE.mkdir(exist_ok=True)
    write_book(HERE / "cases.xlsx", header=True)
    write_book(HERE / "cases-no-header.xlsx", header=False)
    write_garbage(HERE / "garbage.xlsx")
    write_no_sheet(HERE / "no-sheet.xlsx")
    soffice = shutil.which("soffice")
    if soffice:
        with tempfile.TemporaryDirectory() as profile:
            for target in ("ods", "xls"):
                subprocess.run([soffice, f"-env:UserInstallation=file://{profile}", "--headless",
                                "--convert-to", target, "--outdir", str(HERE),
                                str(HERE / "cases.xlsx")], check=True, capture_output=True)


if __name__ == "__main__":
    main()
