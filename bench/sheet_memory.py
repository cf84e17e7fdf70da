#!/usr/bin/python3
"""Time and peak resident memory of `trimelan-cli batch BOOK --output OUT` on large sheets, beside
LibreOffice headless (converting the same file to the same format) and openpyxl in read-only mode
(reading every cell of the same file), in one run.

The books are written here (zipfile and plain XML, so that making them takes seconds): a header
row, then per row a row number, Дата1 as a date cell, Дней, an empty Дата2, a name from a few
shared strings and a formula with its cached value; the .ods holds the same cells, the .csv the
same values as text. Pairs: xlsx→xlsx, ods→ods, csv→xlsx, for 100,000 and 1,000,000 rows by
default. Each program runs `--rounds` times per pair (alternating); the figures are medians.

Usage: bench/sheet_memory.py CLI [--rows 100000,1000000] [--rounds 1] [--pairs xlsx:xlsx,...]
                             [--no-libreoffice] [--no-openpyxl]
Prints a Markdown table: per pair and size the median time (s) and peak RSS (MB) of each program.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cli_measure import run  # noqa: E402

NAMES = ["Иванов И.И.", "Петрова А.С.", "Сидоров П.П.", "Кузнецова Е.В."]
HEADER = ["№", "Дата1", "Дней", "Дата2", "Сотрудник", "Оплата"]


def case(i):
    """Row i's row number, Дата1 (a day number), Дней, name and the formula's value."""
    days = 1 + i % 40
    return i, 36892 + i % 3000, days, NAMES[i % len(NAMES)], days * 1.15


def write_xlsx(path, rows):
    main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
    rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    pkg = "http://schemas.openxmlformats.org/package/2006"
    strings = NAMES + HEADER
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as book:
        book.writestr("[Content_Types].xml", f'<?xml version="1.0" encoding="UTF-8"?><Types xmlns="{pkg}/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/><Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>')  # noqa: E501
        book.writestr("_rels/.rels", f'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="{pkg}/relationships"><Relationship Id="rId1" Type="{rel}/officeDocument" Target="xl/workbook.xml"/></Relationships>')  # noqa: E501
        book.writestr("xl/workbook.xml", f'<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="{main}" xmlns:r="{rel}"><sheets><sheet name="Случаи" sheetId="1" r:id="rId1"/></sheets></workbook>')  # noqa: E501
        book.writestr("xl/_rels/workbook.xml.rels", f'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="{pkg}/relationships"><Relationship Id="rId1" Type="{rel}/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="{rel}/styles" Target="styles.xml"/><Relationship Id="rId3" Type="{rel}/sharedStrings" Target="sharedStrings.xml"/></Relationships>')  # noqa: E501
        book.writestr("xl/styles.xml", f'<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns="{main}"><numFmts count="1"><numFmt numFmtId="164" formatCode="dd.mm.yyyy"/></numFmts><fonts count="2"><font><sz val="11"/><name val="Calibri"/></font><font><b/><sz val="11"/><name val="Calibri"/></font></fonts><fills count="1"><fill><patternFill patternType="none"/></fill></fills><borders count="1"><border/></borders><cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs><cellXfs count="3"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/><xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/><xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1"/></cellXfs></styleSheet>')  # noqa: E501
        book.writestr("xl/sharedStrings.xml", f'<?xml version="1.0" encoding="UTF-8"?><sst xmlns="{main}" count="{rows + 6}" uniqueCount="{len(strings)}">' + "".join(f"<si><t>{s}</t></si>" for s in strings) + "</sst>")  # noqa: E501
        with book.open("xl/worksheets/sheet1.xml", "w") as sheet:
            sheet.write(f'<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="{main}"><dimension ref="A1:F{rows + 1}"/><cols><col min="2" max="4" width="12" customWidth="1"/></cols><sheetData><row r="1">'.encode())  # noqa: E501
            sheet.write("".join(f'<c r="{c}1" s="2" t="s"><v>{len(NAMES) + k}</v></c>'
                                for k, c in enumerate("ABCDEF")).encode() + b"</row>")
            chunk = []
            for i in range(1, rows + 1):
                n, day, days, _, paid = case(i)
                r = i + 1
                chunk.append(f'<row r="{r}"><c r="A{r}"><v>{n}</v></c><c r="B{r}" s="1"><v>{day}</v></c><c r="C{r}"><v>{days}</v></c><c r="E{r}" t="s"><v>{i % len(NAMES)}</v></c><c r="F{r}"><f>C{r}*1.15</f><v>{paid!r}</v></c></row>')  # noqa: E501
                if len(chunk) == 10000:
                    sheet.write("".join(chunk).encode())
                    chunk = []
            sheet.write("".join(chunk).encode() + b"</sheetData></worksheet>")


def iso(day):
    import datetime
    return (datetime.date(1899, 12, 30) + datetime.timedelta(days=day)).isoformat()


def write_ods(path, rows):
    ns = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
          'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
          'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
          'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
          'xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" '
          'xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" office:version="1.2"')
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as book:
        book.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.spreadsheet",
                      compress_type=zipfile.ZIP_STORED)
        book.writestr("META-INF/manifest.xml", '<?xml version="1.0" encoding="UTF-8"?><manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2"><manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/><manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/><manifest:file-entry manifest:full-path="styles.xml" manifest:media-type="text/xml"/></manifest:manifest>')  # noqa: E501
        book.writestr("styles.xml", f'<?xml version="1.0" encoding="UTF-8"?><office:document-styles {ns}><office:styles/></office:document-styles>')  # noqa: E501
        with book.open("content.xml", "w") as content:
            content.write(f'<?xml version="1.0" encoding="UTF-8"?><office:document-content {ns}><office:automatic-styles><number:date-style style:name="N1"><number:day number:style="long"/><number:text>.</number:text><number:month number:style="long"/><number:text>.</number:text><number:year number:style="long"/></number:date-style><style:style style:name="ce1" style:family="table-cell" style:data-style-name="N1"/></office:automatic-styles><office:body><office:spreadsheet><table:table table:name="Случаи"><table:table-row>'.encode())  # noqa: E501
            content.write("".join(f'<table:table-cell office:value-type="string"><text:p>{h}</text:p></table:table-cell>' for h in HEADER).encode() + b"</table:table-row>")  # noqa: E501
            chunk = []
            for i in range(1, rows + 1):
                n, day, days, name, paid = case(i)
                chunk.append(f'<table:table-row><table:table-cell office:value-type="float" office:value="{n}"><text:p>{n}</text:p></table:table-cell><table:table-cell table:style-name="ce1" office:value-type="date" office:date-value="{iso(day)}"><text:p>{iso(day)}</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="{days}"><text:p>{days}</text:p></table:table-cell><table:table-cell/><table:table-cell office:value-type="string"><text:p>{name}</text:p></table:table-cell><table:table-cell table:formula="of:=[.C{i + 1}]*1.15" office:value-type="float" office:value="{paid!r}"><text:p>{paid:.2f}</text:p></table:table-cell></table:table-row>')  # noqa: E501
                if len(chunk) == 10000:
                    content.write("".join(chunk).encode())
                    chunk = []
            content.write("".join(chunk).encode() + b"</table:table></office:spreadsheet></office:body></office:document-content>")  # noqa: E501


def write_csv(path, rows):
    import datetime
    with open(path, "wb") as out:
        out.write(("\ufeff" + ";".join(HEADER) + "\r\n").encode())
        chunk = []
        for i in range(1, rows + 1):
            n, day, days, name, paid = case(i)
            date = (datetime.date(1899, 12, 30) + datetime.timedelta(days=day)).strftime("%d.%m.%Y")
            chunk.append(f"{n};{date};{days};;{name};{paid:.2f}\r\n")
            if len(chunk) == 10000:
                out.write("".join(chunk).encode())
                chunk = []
        out.write("".join(chunk).encode())


WRITERS = {"xlsx": write_xlsx, "ods": write_ods, "csv": write_csv}
# LibreOffice's filter names for --convert-to.
FILTERS = {"xlsx": "xlsx:Calc MS Excel 2007 XML", "ods": "ods", "csv": "csv"}

OPENPYXL_READ = """
import sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1], read_only=True)
count = 0
for row in book.active.iter_rows(values_only=True):
    count += sum(1 for value in row if value is not None)
print(count)
"""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cli")
    parser.add_argument("--rows", default="100000,1000000")
    parser.add_argument("--rounds", type=int, default=1)
    parser.add_argument("--pairs", default="xlsx:xlsx,ods:ods,csv:xlsx")
    parser.add_argument("--no-libreoffice", action="store_true")
    parser.add_argument("--no-openpyxl", action="store_true")
    args = parser.parse_args()
    soffice = None if args.no_libreoffice else shutil.which("soffice")
    python = "/usr/bin/python3"
    pairs = [tuple(p.split(":")) for p in args.pairs.split(",")]
    with tempfile.TemporaryDirectory() as folder:
        profile = os.path.join(folder, "profile")
        print("| pair | rows | trimelan-cli: s | MB | LibreOffice: s | MB | openpyxl read-only: s | MB |")
        print("|---|---|---|---|---|---|---|---|")
        for rows in (int(r) for r in args.rows.split(",")):
            for source_format, target_format in pairs:
                source = os.path.join(folder, f"book-{rows}.{source_format}")
                if not os.path.exists(source):
                    WRITERS[source_format](source, rows)
                target = os.path.join(folder, f"done-{rows}.{target_format}")
                figures = {"cli": [], "lo": [], "openpyxl": []}
                for _ in range(args.rounds):
                    figures["cli"].append(run([args.cli, "batch", source, "--output", target,
                                               "--rule", "all", "--no-skip-holidays"]))
                    if soffice:
                        out = os.path.join(folder, "lo")
                        figures["lo"].append(run([soffice, f"-env:UserInstallation=file://{profile}",
                                                  "--headless", "--norestore", "--convert-to",
                                                  FILTERS[target_format], "--outdir", out,
                                                  source]))
                    if not args.no_openpyxl and source_format == "xlsx":
                        script = os.path.join(folder, "read.py")
                        with open(script, "w") as f:
                            f.write(OPENPYXL_READ)
                        figures["openpyxl"].append(run([python, script, source]))

                def cell(name):
                    if not figures[name]:
                        return "– | –"
                    return (f"{statistics.median(s for s, _ in figures[name]):.2f} | "
                            f"{statistics.median(m for _, m in figures[name]):.0f}")
                print(f"| {source_format}→{target_format} | {rows:,} | {cell('cli')} | "
                      f"{cell('lo')} | {cell('openpyxl')} |", flush=True)


main()
