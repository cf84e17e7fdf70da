#!/usr/bin/python3
"""A clerk's workbook through `trimelan-cli batch BOOK --output OUT` in its own format, as made by
openpyxl and as saved by LibreOffice: a merged title row above the header, a bold header, widths,
dates as date cells and as typed text, a formula column, a second sheet, a defined name and a
comment, 10,000 rows. Every part of the package but the calculated sheet comes out byte for byte;
in that sheet only the batch's cells differ; openpyxl reads the dates as dates and LibreOffice
reads the formula column's values as they were.

Usage: workbook_round_trip_test.py TRIMELAN-CLI [SOFFICE]   (without soffice, only openpyxl's books)
"""
import datetime
import os
import pathlib
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zipfile

import openpyxl
from openpyxl.comments import Comment
from openpyxl.styles import Font
from openpyxl.workbook.defined_name import DefinedName

CLI = sys.argv[1]
# GCC 12's LeakSanitizer on glibc 2.36 can crash at exit ("Tracer caught signal 11") while it
# walks the dynamic TLS of a module loaded with dlopen(), as the sheets module is; as in the
# spreadsheet CLI cases, the modules' leaks are checked in documents_tests and here only ASan checks.
if os.environ.get("ASAN_OPTIONS"):
    os.environ["ASAN_OPTIONS"] += ":detect_leaks=0"
SOFFICE = sys.argv[2] if len(sys.argv) > 2 and not sys.argv[2].endswith("NOTFOUND") else ""
ROWS = 10_000
FIRST_CASE = 4  # rows 1..3: the title, an empty row, the header
failures = []


def fail(message):
    failures.append(message)
    print("FAIL:", message, file=sys.stderr)


def start(n):
    return datetime.date(2001, 1, 1) + datetime.timedelta(days=n % 3000)


def case(n):
    """Row n's cells A..D as the clerk typed them, and its expected Date2 under «все дни»."""
    date1 = start(n)
    days = 1 + n % 40
    kind = n % 4
    typed = {0: datetime.datetime.combine(date1, datetime.time()),
             1: f"{date1.day}.{date1.month}.{date1.year}",          # d.m.yyyy
             2: date1.strftime("%d.%m.%y"),                          # dd.mm.yy
             3: date1.isoformat()}[kind]                             # yyyy-mm-dd
    # All days counted, the first one among them: Date2 = Date1 + N - 1.
    return [n, typed, days, None], date1 + datetime.timedelta(days=days - 1)


def make_book(path):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Отпуска"
    sheet["A1"] = "Отпуска сотрудников отдела кадров"
    sheet.merge_cells("A1:F1")
    sheet.append([])
    sheet.append(["№", "Дата1", "Дней", "Дата2", "Сотрудник", "Оплата"])
    for cell in sheet[3]:
        cell.font = Font(bold=True)
    for n in range(1, ROWS + 1):
        cells, _ = case(n)
        row = FIRST_CASE + n - 1
        sheet.append(cells + [f"Сотрудник {n}", f"=C{row}*1.15"])
        sheet.cell(row, 2).number_format = "dd.mm.yyyy"
        sheet.cell(row, 4).number_format = "dd.mm.yyyy"
    # A bad cell marks its row; the others are calculated.
    sheet.cell(FIRST_CASE + 5, 3).value = "десять"
    for column, width in zip("ABCDEF", (6, 12, 7, 12, 24, 10)):
        sheet.column_dimensions[column].width = width
    sheet["E3"].comment = Comment("ФИО полностью", "Кадры")
    other = book.create_sheet("Справочник")
    other.append(["Код", "Отдел"])
    other.append([1, "Бухгалтерия"])
    book.defined_names.append(DefinedName("Отделы", attr_text="Справочник!$A$1:$B$2"))
    book.save(path)


def parts(path):
    with zipfile.ZipFile(path) as package:
        return {info.filename: package.read(info.filename) for info in package.infolist()}


def sheet_part(files, ods):
    if ods:
        return "content.xml"
    return next(name for name in files if name.endswith("sheet1.xml"))


def xlsx_cells(xml):
    """Every cell of the sheet by its reference: the element as text."""
    ns = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
    root = ET.fromstring(xml)
    return {c.get("r"): ET.tostring(c) for c in root.iter(ns + "c")}


def check_book(made, ods):
    done = made.with_name(made.stem + "-done" + made.suffix)
    run = subprocess.run([CLI, "batch", str(made), "--output", str(done), "--rule", "all",
                          "--no-skip-holidays"], capture_output=True, text=True)
    label = made.name
    if run.returncode != 3:
        fail(f"{label}: exit {run.returncode}: {run.stderr[:500]}")
        return
    message = run.stderr.strip().removeprefix("trimelan-cli: ")
    if message != f"строка {FIRST_CASE + 5}: C{FIRST_CASE + 5}: не число дней: " \
                  "нужно целое число, пустая ячейка или «?»":
        fail(f"{label}: stderr: {run.stderr[:500]}")
    before, after = parts(made), parts(done)
    if list(before) != list(after):
        fail(f"{label}: the parts differ: {list(before)} / {list(after)}")
    calculated = sheet_part(before, ods)
    for name in before:
        if name != calculated and before[name] != after.get(name):
            fail(f"{label}: part {name} changed")
    if not ods:
        old, new = xlsx_cells(before[calculated]), xlsx_cells(after[calculated])
        for ref, element in old.items():
            column = ref.rstrip("0123456789")
            row = int(ref[len(column):])
            batch = row >= FIRST_CASE and column in "BCDG"
            if not batch and new.get(ref) != element:
                fail(f"{label}: cell {ref} changed: {element} -> {new.get(ref)}")
        for ref in new.keys() - old.keys():
            column = ref.rstrip("0123456789")
            if column not in "DG" and ref != "G3":
                fail(f"{label}: cell {ref} added")
        check_values(done, label)
    return done


def check_values(done, label):
    book = openpyxl.load_workbook(done)
    sheet = book["Отпуска"]
    if sheet["G3"].value != "Ошибка" or sheet["A1"].value != "Отпуска сотрудников отдела кадров":
        fail(f"{label}: header or title: {sheet['G3'].value!r} {sheet['A1'].value!r}")
    for n in range(1, ROWS + 1):
        row = FIRST_CASE + n - 1
        _, date2 = case(n)
        got = sheet.cell(row, 4).value
        if n == 6:
            if got is not None or not str(sheet.cell(row, 7).value).startswith("C9: "):
                fail(f"{label}: the bad row {row}: {got!r} {sheet.cell(row, 7).value!r}")
            continue
        if not isinstance(got, datetime.datetime) or got.date() != date2:
            fail(f"{label}: D{row} is {got!r}, not the date {date2}")
            return
        if sheet.cell(row, 7).value is not None:
            fail(f"{label}: G{row} holds {sheet.cell(row, 7).value!r}")
            return


def soffice(arguments, folder):
    profile = pathlib.Path(folder) / "profile"
    return subprocess.run([SOFFICE, f"-env:UserInstallation=file://{profile}", "--headless",
                           "--norestore"] + arguments, capture_output=True, text=True,
                          timeout=600, cwd=folder)


def converted(source, extension, folder):
    out = pathlib.Path(folder) / "lo"
    out.mkdir(exist_ok=True)
    soffice(["--convert-to", extension, "--outdir", str(out), str(source)], folder)
    result = out / (source.stem + "." + extension.split(":")[0])
    if not result.exists():
        fail(f"LibreOffice did not convert {source.name} to {extension}")
        return None
    return result


def check_formulas(done, folder):
    """LibreOffice, recalculating the book on load, reads the formula column as C * 1.15."""
    csv = converted(done, "csv:Text - txt - csv (StarCalc):59,34,76,1", folder)
    if not csv:
        return
    lines = csv.read_text(encoding="utf-8").splitlines()
    for line in lines[FIRST_CASE - 1:FIRST_CASE + 100]:
        fields = line.split(";")
        try:
            days, paid = float(fields[2]), float(fields[5].replace(",", "."))
        except ValueError:
            continue
        if abs(days * 1.15 - paid) > 1e-6:
            fail(f"{done.name}: the formula column reads {fields[5]} for {fields[2]} days")
            return


def main():
    with tempfile.TemporaryDirectory() as folder:
        made = pathlib.Path(folder) / "openpyxl.xlsx"
        make_book(made)
        done = check_book(made, ods=False)
        if SOFFICE:
            lo_xlsx = converted(made, "xlsx", folder)
            lo_ods = converted(made, "ods", folder)
            if lo_xlsx:
                lo_xlsx = lo_xlsx.rename(lo_xlsx.with_name("libreoffice.xlsx"))
                lo_done = check_book(lo_xlsx, ods=False)
                if lo_done:
                    check_formulas(lo_done, folder)
            if lo_ods:
                lo_ods = lo_ods.rename(lo_ods.with_name("libreoffice.ods"))
                ods_done = check_book(lo_ods, ods=True)
                if ods_done:
                    back = converted(ods_done, "xlsx", folder)
                    if back:
                        check_values(back, "libreoffice.ods read back by LibreOffice")
        elif done:
            print("SKIP: no soffice, the LibreOffice books not checked", file=sys.stderr)
    if failures:
        sys.exit(1)


main()
