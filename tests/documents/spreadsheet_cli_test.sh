#!/usr/bin/env bash
# trimelan-cli batch on spreadsheets written by other programs (openpyxl, LibreOffice, by hand):
# the completed files are opened again with openpyxl and checked cell by cell, PDF files are
# read back with pdftotext page by page.
#
# Usage: spreadsheet_cli_test.sh PATH-TO-trimelan-cli TEST-FOLDER CASE   ($PYTHON3: python3)
set -uo pipefail

cli="$1"
here="$2"
case_name="$3"
data="$here/data"
python="${PYTHON3:-python3}"
# GCC 12's LeakSanitizer on glibc 2.36 can crash at exit ("Tracer caught signal 11") while it
# walks the dynamic TLS of a module loaded with dlopen(), depending only on the memory layout.
# The modules' code is leak-checked in documents_tests, which links it; here only ASan checks.
if [[ -n "${ASAN_OPTIONS:-}" ]]; then
    export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0"
fi
command_words=()
# shellcheck source=../cli/checks.sh
source "$here/../cli/checks.sh"
# The readers below print UTF-8 whatever the locale of the tool's runs.
export PYTHONIOENCODING=utf-8
mkdir "$T/data"
command_words=(batch --data-dir "$T/data")

# The completed sheet as openpyxl reads it: one line per row, cells joined by "|", dates as
# yyyy-mm-dd, empty cells empty.
sheet_rows() {
    "$python" - "$1" <<'PY'
import datetime, sys
import openpyxl
sheet = openpyxl.load_workbook(sys.argv[1]).active
print("sheet", sheet.title)
for row in sheet.iter_rows(values_only=True):
    cells = []
    for value in row:
        if isinstance(value, datetime.datetime):
            cells.append(value.strftime("%Y-%m-%d"))
        else:
            cells.append("" if value is None else str(value))
    print("|".join(cells))
PY
}

expect_rows() {
    local file="$1" label="$2" expected="$3"
    local got
    got="$(sheet_rows "$file" 2>&1)"
    [[ "$got" == "$expected" ]] || fail "$label: rows differ
--- got
$got
--- expected
$expected"
}

# An .ods package read with zipfile and ElementTree, lines as sheet_rows prints them; the
# package must start with "mimetype", stored, and dates must be date cells.
expect_ods_rows() {
    local file="$1" label="$2" expected="$3"
    local got
    got="$("$python" - "$file" <<'PY' 2>&1
import sys, zipfile
import xml.etree.ElementTree as ET
ns = {"table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
      "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
      "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0"}
def q(prefix, name):
    return "{%s}%s" % (ns[prefix], name)
package = zipfile.ZipFile(sys.argv[1])
first = package.infolist()[0]
assert first.filename == "mimetype" and first.compress_type == zipfile.ZIP_STORED, first
assert package.read("mimetype") == b"application/vnd.oasis.opendocument.spreadsheet"
assert "META-INF/manifest.xml" in package.namelist()
table = ET.fromstring(package.read("content.xml")).find(".//table:table", ns)
def paragraph(element):
    text = element.text or ""
    for child in element:
        if child.tag == q("text", "s"):
            text += " " * int(child.get(q("text", "c"), "1"))
        elif child.tag == q("text", "tab"):
            text += "\t"
        else:
            text += paragraph(child)
        text += child.tail or ""
    return text
print("sheet", table.get(q("table", "name")))
rows = []
for row in table.findall("table:table-row", ns):
    cells = []
    for cell in row.findall("table:table-cell", ns):
        kind = cell.get(q("office", "value-type"))
        if kind == "date":
            assert cell.get(q("table", "style-name")), "a date cell has its date style"
            value = cell.get(q("office", "date-value"))
        elif kind == "float":
            value = cell.get(q("office", "value"))
        elif kind == "string":
            value = "\n".join(paragraph(p) for p in cell.findall("text:p", ns))
        else:
            value = ""
        cells += [value] * min(int(cell.get(q("table", "number-columns-repeated"), "1")), 64)
    while cells and not cells[-1]:
        cells.pop()
    rows += [cells] * min(int(row.get(q("table", "number-rows-repeated"), "1")), 64)
while rows and not rows[-1]:
    rows.pop()
# As openpyxl gives them: every row as wide as the widest.
width = max(len(cells) for cells in rows)
for cells in rows:
    print("|".join(cells + [""] * (width - len(cells))))
PY
)"
    [[ "$got" == "$expected" ]] || fail "$label: rows differ
--- got
$got
--- expected
$expected"
}

# The cases of make_fixtures.py, completed without Sundays (the default rule) and no holidays:
# what came out in the cells that change, texts that say the same date kept as typed, the
# failing rows' cells as they were.
unclassified='не рассчитана: нужны Дата1 и Дней, Дата1 и Дата2 или Дней и Дата2'
completed_cases="1|2001-01-01|10|2001-01-11|дата2 по дате1|
2|01.01.2001|27|31.01.2001|число дней по тексту|
3|2001-01-31|5|2001-02-05|дата1 по дате2|
4|?|?|2001-03-01|одна дата: ошибка|$unclassified
5|31.02.2001|3||нет такой даты|$unclassified
6|2001-05-10|0|2001-05-01|дата2 раньше дата1|Бестолочь. \"Дата2\" меньше, чем \"Дата1\"  !!!"
completed_header='№|Дата1|Дней|Дата2|Примечание|Ошибка'

case_xlsx() {
    run "$data/cases.xlsx" --output "$T/out.xlsx"
    expect_status 3 "xlsx to xlsx, with failing rows"
    expect_bytes "$T/err" "failing rows named on stderr by their row in the sheet, then the years without holidays" \
        'trimelan-cli: %s\n' "строка 5: $unclassified" "строка 6: $unclassified" \
        'строка 7: Бестолочь. "Дата2" меньше, чем "Дата1"  !!!' \
        'предупреждение: Для 2001 года праздники не заданы'
    expect_rows "$T/out.xlsx" "xlsx to xlsx" "sheet Случаи
$completed_header
$completed_cases"

    run "$data/cases.xlsx" --output "$T/out.csv"
    expect_status 3 "xlsx to csv"
    expect_bytes "$T/out.csv" "csv in UTF-8 with a byte order mark, «;», CR LF, dates as text" \
        '%s\r\n' $'\xEF\xBB\xBF''№;Дата1;Дней;Дата2;Примечание;Ошибка' \
        '1;01.01.2001;10;11.01.2001;дата2 по дате1;' \
        '2;01.01.2001;27;31.01.2001;число дней по тексту;' \
        '3;31.01.2001;5;05.02.2001;дата1 по дате2;' \
        "4;?;?;01.03.2001;одна дата: ошибка;\"$unclassified\"" \
        "5;31.02.2001;3;;нет такой даты;\"$unclassified\"" \
        '6;10.05.2001;0;01.05.2001;дата2 раньше дата1;"Бестолочь. ""Дата2"" меньше, чем ""Дата1""  !!!"'

    run "$data/cases.xlsx" --output "$T/out.xlsx.table" --format csv
    expect_status 3 "--format forces csv"
    expect_same "$T/out.xlsx.table" "$T/out.csv" "--format csv"

    run "$data/cases.xlsx" --output "$T/out-1251.csv" --encoding cp1251
    expect_status 3 "xlsx to csv in code page 1251"
    iconv -f cp1251 -t utf-8 "$T/out-1251.csv" | cat <(printf '\xEF\xBB\xBF') - |
        cmp -s - "$T/out.csv" || fail "--encoding cp1251: the same table in code page 1251"

    run "$data/cases.xlsx"
    expect_status 3 "without --output: the text table"
    grep -q '^   2 01.01.2001   27 31.01.2001' "$T/out" || fail "the text table on stdout"
}

case_ods() {
    run "$data/cases.ods" --output "$T/out.xlsx"
    expect_status 3 "ods to xlsx"
    expect_rows "$T/out.xlsx" "ods to xlsx" "sheet Случаи
$completed_header
$completed_cases"

    run "$data/cases.ods" --output "$T/out.ods"
    expect_status 3 "ods to ods"
    expect_ods_rows "$T/out.ods" "ods to ods" "sheet Случаи
$completed_header
$completed_cases"

    run "$data/cases.xlsx" --output "$T/out.table" --format ods
    expect_status 3 "--format forces ods"
    expect_ods_rows "$T/out.table" "--format ods" "sheet Случаи
$completed_header
$completed_cases"

    run "$data/cases.ods" --output "$T/out.table" --format odt
    expect_status 2 "an unknown --format"
    grep -q -- 'xlsx, ods, csv' "$T/err" || fail "--format odt: the message names the formats"
}

case_csv() {
    run "$data/cases.csv" --output "$T/out.csv"
    expect_status 0 "csv to csv in UTF-8"
    expect_bytes "$T/out.csv" "UTF-8 with a byte order mark, the quoted field kept" \
        '%s\r\n' $'\xEF\xBB\xBF''№;Дата1;Дней;Дата2;Примечание;Ошибка' \
        '1;01.01.2001;10;11.01.2001;первый;' \
        '2;01.01.2001;27;31.01.2001;"с ;точкой";' \
        '3;31.01.2001;5;05.02.2001;;'

    run "$data/cases.csv" --output "$T/out.xlsx"
    expect_status 0 "csv to xlsx"
    expect_rows "$T/out.xlsx" "csv to xlsx: real dates, N as numbers" 'sheet Лист1
№|Дата1|Дней|Дата2|Примечание|Ошибка
1|2001-01-01|10|2001-01-11|первый|
2|2001-01-01|27|2001-01-31|с ;точкой|
3|2001-01-31|5|2001-02-05||'
}

# An old binary workbook is read with its date cells, and saved as .xlsx, never as .xls.
case_xls() {
    run "$data/cases.xls" --output "$T/out.xlsx"
    expect_status 3 "xls to xlsx"
    expect_rows "$T/out.xlsx" "xls to xlsx" "sheet Случаи
$completed_header
$completed_cases"
    run "$data/cases.xls" --output "$T/out.xls"
    expect_status 2 "xls is not written"
    grep -q "в старом формате .xls таблица не записывается" "$T/err" || fail "xls out: $(cat "$T/err")"
    cp "$data/cases.xlsx" "$T/renamed.xls"
    run "$T/renamed.xls" --output "$T/out.xlsx"
    expect_status 1 "a zip package named .xls"
    grep -q "не книга .xls" "$T/err" || fail "renamed: $(cat "$T/err")"
}

# A zip64 package (as writers make for large books) reads and is written back.
case_zip64() {
    "$python" - "$T/zip64.xlsx" "$data/cases.xlsx" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[2]) as old, zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as new:
    for info in old.infolist():
        with new.open(info.filename, "w", force_zip64=True) as part:
            part.write(old.read(info.filename))
PY
    run "$T/zip64.xlsx" --output "$T/out.xlsx"
    expect_status 3 "a zip64 book"
    expect_rows "$T/out.xlsx" "zip64 to xlsx" "sheet Случаи
$completed_header
$completed_cases"
}

case_no_header() {
    run "$data/cases-no-header.xlsx" --output "$T/out.xlsx"
    expect_status 3 "without a header row"
    expect_rows "$T/out.xlsx" "without a header row" "sheet Случаи
$completed_cases"
}

case_errors() {
    run "$data/garbage.xlsx" --output "$T/garbage.xlsx"
    expect_status 3 "a row of garbage is marked, the others calculated"
    expect_bytes "$T/err" "the message names the row and the cell" 'trimelan-cli: %s\n' \
        'строка 2: C2: не число дней: нужно целое число, пустая ячейка или «?»' \
        'предупреждение: Для 2001 года праздники не заданы'
    expect_rows "$T/garbage.xlsx" "garbage: its row marked, its cells kept" "sheet Sheet
1|01.01.2001|10|2001-01-11|
2|01.01.2001|десять||C2: не число дней: нужно целое число, пустая ячейка или «?»"

    printf 'old' >"$T/out.xlsx"
    head -c 2000 "$data/cases.xlsx" >"$T/damaged.xlsx"
    run "$T/damaged.xlsx" --output "$T/out.xlsx"
    expect_status 1 "a damaged file"
    grep -q "damaged.xlsx».*повреждён" "$T/err" || fail "damaged: $(cat "$T/err")"

    printf '\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1' >"$T/protected.xlsx"
    head -c 1000 /dev/zero >>"$T/protected.xlsx"
    run "$T/protected.xlsx" --output "$T/out.xlsx"
    expect_status 1 "a password-protected file"
    grep -q "защищён паролем" "$T/err" || fail "protected: $(cat "$T/err")"

    # A part that unpacks to a thousand times its size is refused before it is read through.
    "$python" - "$T/bomb.xlsx" "$data/cases.xlsx" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[2]) as old, zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as new:
    for info in old.infolist():
        data = old.read(info.filename)
        if info.filename.endswith("sheet1.xml"):
            data = data.replace(b"<sheetData>", b"<sheetData>" + b" " * (200 << 20))
        new.writestr(info.filename, data)
PY
    run "$T/bomb.xlsx" --output "$T/out.xlsx"
    expect_status 1 "a part packed a thousand times"
    grep -q "сжата в 400 раз" "$T/err" || fail "bomb: $(cat "$T/err")"

    run "$data/no-sheet.xlsx" --output "$T/out.xlsx"
    expect_status 1 "a workbook without a sheet"
    grep -q "нет ни одного листа" "$T/err" || fail "no sheet: $(cat "$T/err")"

    run "$data/cases.xlsx" --output "$T/out.txt"
    expect_status 2 "an output format the extension does not name"
    run "$data/cases.xlsx" --output "$T/out.xlsx" --format pdf
    expect_status 2 "--format pdf"
    expect_bytes "$T/out.xlsx" "nothing written after those" 'old'
}

# pdftotext of page N of the file.
page_text() {
    pdftotext -layout -f "$2" -l "$2" "$1" -
}

case_pages() {
    {
        printf '№;Дата1;Дней;Дата2\r\n'
        for i in $(seq 1 150); do printf '%d;01.01.2001;%d;\r\n' "$i" "$i"; done
    } >"$T/many.csv"
    run "$T/many.csv" --pdf "$T/many.pdf" --rule all
    expect_status 0 "a long table to PDF"
    local pages
    pages=$(pdfinfo "$T/many.pdf" | awk '/^Pages:/ {print $2}')
    [[ "$pages" -ge 2 ]] || fail "150 lines take more than one page, got $pages"
    : >"$T/all-pages"
    for p in $(seq 1 "$pages"); do
        page_text "$T/many.pdf" "$p" >"$T/page"
        grep -q "Расчёт по таблице «$T/many.csv»" "$T/page" || fail "page $p: what was calculated"
        grep -q "Страница $p из $pages" "$T/page" || fail "page $p: its number"
        grep -q 'Nп/п| *Дата1 *|Дней| *Дата2 *|' "$T/page" || fail "page $p: the table's heading"
        grep -q '^Режимы расчёта: Дата2 = Дата1 + Дней$' "$T/page" &&
            grep -q 'Условия расчёта: «Все дни», «Без праздников»' "$T/page" &&
            grep -q 'Для 2001 года праздники не заданы' "$T/page" ||
            fail "page $p: how it was calculated"
        grep -E '^ +[0-9]+ 01\.01\.2001' "$T/page" >>"$T/all-pages"
    done
    for i in 1 2 75 149 150; do
        local date2
        date2=$(date -d "2001-01-01 + $((i - 1)) days" +%d.%m.%Y)
        [[ $(grep -c "^ *$i 01.01.2001 *$i $date2\$" "$T/all-pages") == 1 ]] ||
            fail "line $i whole on exactly one page"
    done
    [[ $(wc -l <"$T/all-pages") == 150 ]] || fail "all 150 lines are printed"

    printf '1 01.01.2001 10 ?\r\n' >"$T/cases.txt"
    run "$T/cases.txt" --pdf "$T/text.pdf"
    expect_status 0 "the text batch to PDF"
    pdftotext -layout "$T/text.pdf" - | grep -q '^ *1 01.01.2001 *10 11.01.2001' ||
        fail "text batch PDF: $(pdftotext -layout "$T/text.pdf" -)"
    # Under another rule and with the holidays counted the heading says so, and it names the
    # modes the lines asked for.
    printf '1 01.01.2001 10 ?\r\n2 01.01.2001 ? 10.01.2001\r\n' >"$T/two.txt"
    run "$T/two.txt" --pdf "$T/other.pdf" --rule no-weekends --no-skip-holidays
    pdftotext -layout "$T/other.pdf" - >"$T/other.txt"
    grep -q 'Условия расчёта: «Без суббот и воскресений», праздники считаются' "$T/other.txt" &&
        grep -q '^Режимы расчёта: Дата2 = Дата1 + Дней; Дней = Дата2 - Дата1$' "$T/other.txt" ||
        fail "text batch PDF: the modes, the rule and the holidays: $(cat "$T/other.txt")"

    # A text batch of several pages, read back page by page from where it was held: every page
    # says what was calculated and its number, and the pages hold the table's lines in order.
    {
        for i in $(seq 1 150); do printf '%d 01.01.2001 %d ?\r\n' "$i" "$i"; done
        lines '; примечание' '151 ? 0 ?'
    } >"$T/long.txt"
    run "$T/long.txt" --pdf "$T/long.pdf" --rule all
    expect_status 3 "a long text batch to PDF (its last line fails)"
    pages=$(pdfinfo "$T/long.pdf" | awk '/^Pages:/ {print $2}')
    [[ "$pages" -ge 2 ]] || fail "the long text batch takes more than one page, got $pages"
    for p in $(seq 1 "$pages"); do
        page_text "$T/long.pdf" "$p" >"$T/page"
        grep -q "Расчёт по файлу «$T/long.txt»" "$T/page" || fail "text page $p: what was calculated"
        grep -q "Страница $p из $pages" "$T/page" || fail "text page $p: its number"
    done
    pdftotext -layout "$T/long.pdf" - | grep -E '^ *[0-9]+ (01\.01\.2001|\?)|примечание' |
        tr -s ' ' | sed 's/^ //; s/ $//' >"$T/printed"
    iconv -f CP1251 -t UTF-8 "$T/out" | tr -d '\r' | grep -E '^ *[0-9]+ (01\.01\.2001|\?)|примечание' |
        tr -s ' ' | sed 's/^ //; s/ $//' >"$T/table"
    [[ $(wc -l <"$T/table") == 152 ]] || fail "the table on stdout has every line"
    expect_same "$T/printed" "$T/table" "the long text batch's PDF holds the table"

    # A file that fails to read outputs nothing (stdin is a folder here): no table on stdout,
    # the old PDF as it was. A PDF that cannot be written leaves stdout as it was before.
    printf 'old' >"$T/old.pdf"
    "$cli" "${command_words[@]}" - --pdf "$T/old.pdf" <"$T" >"$T/out" 2>"$T/err"
    status=$?
    expect_status 1 "text batch to PDF, read error"
    expect_bytes "$T/out" "read error: nothing on stdout" ''
    expect_bytes "$T/old.pdf" "read error: the PDF is left as it was" 'old'
    grep -q 'стандартный ввод' "$T/err" || fail "read error: $(cat "$T/err")"
    printf 'earlier\r\n' >"$T/appended"
    "$cli" "${command_words[@]}" "$T/long.txt" --pdf "$T/none/long.pdf" >>"$T/appended" 2>"$T/err"
    status=$?
    expect_status 1 "text batch to a PDF in a missing folder"
    expect_bytes "$T/appended" "failed PDF: stdout keeps only its earlier bytes" 'earlier\r\n'
    grep -qF "$T/none/long.pdf" "$T/err" || fail "failed PDF: $(cat "$T/err")"
}

case_service() {
    command_words=(service)
    run --period 01.01.2000,31.12.2000 --period 01.01.2001,30.06.2001,+1.5 --pdf "$T/service.pdf"
    expect_status 0 "service to PDF"
    expect_bytes "$T/out" "service with --pdf writes nothing to stdout" ''
    pdftotext -layout "$T/service.pdf" - | tr -s ' ' >"$T/service.txt"
    grep -q 'Расчёт стажа' "$T/service.txt" || fail "service PDF: the title"
    grep -q 'Страница 1 из 1' "$T/service.txt" || fail "service PDF: the page number"
    grep -q 'Метод: месяц - 30 дней, год - 12 месяцев' "$T/service.txt" &&
        grep -q 'Пересечения не объединяются' "$T/service.txt" || fail "service PDF: the method"
    run --period 01.01.2000,31.12.2009 --method insurance --merge-overlaps --pdf "$T/insured.pdf"
    pdftotext -layout "$T/insured.pdf" - | tr -s ' ' >"$T/insured.txt"
    grep -q 'Метод: страховой стаж' "$T/insured.txt" &&
        grep -q 'Пересечения один раз' "$T/insured.txt" &&
        grep -q '^ *Страховой стаж 10 лет' "$T/insured.txt" ||
        fail "insurance PDF: the method and the rate under the title: $(head -8 "$T/insured.txt")"
    run --period 01.01.2000,31.12.2000 --period 01.01.2001,30.06.2001,+1.5
    local line
    while IFS= read -r line; do
        line="${line%$'\r'}"
        [[ -z "${line// /}" ]] && continue
        grep -qF -- "$(iconv -f cp1251 -t utf-8 <<<"$line" | tr -s ' ' | sed 's/ *$//')" "$T/service.txt" ||
            fail "service PDF lacks the protocol line «$line»"
    done <"$T/out"

    # A protocol of several pages, laid out once to count them and once to print them: every
    # page says how many there are, and every period is on one of them, in order.
    local i
    {
        lines '|Nп/п|   Дата1   |   Дата2   |Коэфф.|   Дней | Лет/Мес/Дней' \
            '|----+-----------+-----------+------+--------+-------------'
        for ((i = 1; i <= 200; i++)); do
            printf ' %4d  01.01.%d  31.12.%d   +1.0:>\r\n' "$i" $((1800 + i)) $((1800 + i))
        done
    } >"$T/long.txt"
    run "$T/long.txt" --pdf "$T/long.pdf" --merge-overlaps
    expect_status 0 "long service PDF"
    local pages
    pages=$(pdfinfo "$T/long.pdf" | sed -n 's/^Pages: *//p')
    ((pages > 2)) || fail "long service PDF: $pages pages"
    for ((i = 1; i <= pages; i++)); do
        pdftotext -f "$i" -l "$i" -layout "$T/long.pdf" - | grep -q "Страница $i из $pages" ||
            fail "long service PDF: page $i does not say «Страница $i из $pages»"
    done
    pdftotext -layout "$T/long.pdf" - | grep -oE '01\.01\.[0-9]{4} +31\.12\.' | cut -c7-10 \
        >"$T/numbers"
    seq 1801 2000 >"$T/want-numbers"
    expect_same "$T/numbers" "$T/want-numbers" "long service PDF: the periods in order"
}

# A text batch saved as a sheet by the name or by --format (also on stdout), and a workbook that
# arrives on stdin, from a pipe or a redirected file, read by its signature.
case_streams() {
    printf '1 01.01.2001 10 ?\r\n; a remark\r\n2 ? 0 15.01.2001\r\n3 31.01.2001 x 05.02.2001\r\n' \
        >"$T/cases.txt"
    local rows="sheet Лист1
№|Дата1|Кол-во Дней|Дата2|Ошибка
1|2001-01-01|10|2001-01-11|
2|2001-01-15|0|2001-01-15|$unclassified
3|2001-01-31|5|2001-02-05|"
    run "$T/cases.txt" --output "$T/text.xlsx"
    expect_status 3 "text as .xlsx"
    expect_bytes "$T/err" "text as .xlsx: the failing line of the file" 'trimelan-cli: %s\n' \
        'строка 3: не рассчитана (-> Error): нужны Дата1 и Дней, Дата1 и Дата2 или Дней и Дата2' \
        'предупреждение: Для 2001 года праздники не заданы'
    expect_rows "$T/text.xlsx" "text as .xlsx" "$rows"
    run "$T/cases.txt" --format xlsx
    expect_status 3 "text as xlsx on stdout"
    cp "$T/out" "$T/stdout.xlsx"
    expect_rows "$T/stdout.xlsx" "text as xlsx on stdout" "$rows"
    run "$T/cases.txt" --output "$T/text.ods"
    expect_ods_rows "$T/text.ods" "text as .ods" "sheet Лист1
№|Дата1|Кол-во Дней|Дата2|Ошибка
1|2001-01-01|10|2001-01-11|
2|2001-01-15|0|2001-01-15|$unclassified
3|2001-01-31|5|2001-02-05|"
    run "$T/cases.txt" --output "$T/text.csv"
    expect_bytes "$T/text.csv" "text as .csv" '%s\r\n' $'\xEF\xBB\xBF''№;Дата1;Кол-во Дней;Дата2;Ошибка' \
        '1;01.01.2001;10;11.01.2001;' "2;15.01.2001;0;15.01.2001;\"$unclassified\"" '3;31.01.2001;5;05.02.2001;'

    # The workbook on stdin gives what the named file gives, whichever way stdin comes.
    local book
    for book in cases.xlsx cases.ods; do
        run "$data/$book" --format csv
        cp "$T/out" "$T/named.csv"
        "$cli" "${command_words[@]}" - --format csv <"$data/$book" >"$T/out" 2>"$T/err"
        expect_same "$T/out" "$T/named.csv" "$book on stdin from a file"
        cat "$data/$book" | "$cli" "${command_words[@]}" - --format csv >"$T/out" 2>"$T/err"
        expect_same "$T/out" "$T/named.csv" "$book on stdin from a pipe"
        # A writer that pauses after the signature: the first entry's name is waited for.
        { head -c 6 "$data/$book"; sleep 0.3; tail -c +7 "$data/$book"; } |
            "$cli" "${command_words[@]}" - --format csv >"$T/out" 2>"$T/err"
        expect_same "$T/out" "$T/named.csv" "$book on stdin from a slow pipe"
    done
    # A zip's signature and no more: a damaged workbook, named as stdin, not a text table.
    printf 'PK\003\004' | "$cli" "${command_words[@]}" - >"$T/out" 2>"$T/err"
    status=$?
    expect_status 1 "a zip's signature alone"
    expect_bytes "$T/err" "a zip's signature alone" '%s\n' \
        'trimelan-cli: файл «-»: файл повреждён или это не файл .xlsx'
    expect_bytes "$T/out" "a zip's signature alone: nothing on stdout" 
    # Text on a pipe is still the text batch, read from its first byte.
    cat "$T/cases.txt" | "$cli" "${command_words[@]}" - >"$T/out" 2>"$T/err"
    "$cli" "${command_words[@]}" "$T/cases.txt" >"$T/named.txt" 2>"$T/err"
    expect_same "$T/out" "$T/named.txt" "text on a pipe"

    # --pdf -: the PDF alone on stdout, whole or not at all.
    run "$T/cases.txt" --pdf - --output "$T/table.txt"
    expect_status 3 "--pdf -"
    [[ $(head -c 5 "$T/out") == "%PDF-" ]] || fail "--pdf -: no PDF on stdout"
    expect_same "$T/table.txt" "$T/named.txt" "--pdf -: the table in its file"
    run "$T/cases.txt" --pdf - --output -
    expect_status 2 "--pdf - with --output -"
    "$cli" "${command_words[@]}" "$T/cases.txt" --pdf - >/dev/full 2>"$T/err"
    status=$?
    expect_status 1 "--pdf - to a full stdout"
    grep -q 'не удалось записать PDF в стандартный вывод' "$T/err" || fail "full stdout: $(cat "$T/err")"
    "$cli" service --pdf - >"$T/out" 2>"$T/err"
    [[ $(head -c 5 "$T/out") == "%PDF-" ]] || fail "service --pdf -: no PDF on stdout"
}

"case_$case_name"
exit $((failures > 0))
