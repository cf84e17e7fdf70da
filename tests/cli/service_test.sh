#!/usr/bin/env bash
# End-to-end runs of "trimelan-cli service" on the fixture protocol service_protocol.txt (code
# page 1251, CR LF), checking the exact bytes on stdout and stderr and the exit status.
#
# Usage: service_test.sh PATH-TO-trimelan-cli PATH-TO-service_protocol.txt CASE
set -uo pipefail

cli="$1"
fixture="$2"
case_name="$3"
command_words=(service)
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"

header=('|Nп/п|   Дата1   |   Дата2   |Коэфф.|   Дней | Лет/Мес/Дней'
    '|----+-----------+-----------+------+--------+-------------')
separator='<--------------------------------------------------------->'
result='                          РЕЗУЛЬТАТ :> '
# The fixture's lines once calculated: earlier results replaced, the missing columns filled in,
# the remark kept, the wrong coefficient marked.
calculated=('    1  01.09.1990  30.06.1995   +1.0:>   1764     4/ 9/30'
    '    2  01.07.1995  10.07.2001   +1.5:>   3303     9/ 0/15 :=(6/0/10 + 3/0/5)'
    'Справка № 12 от 05.03.2002: период уточнить'
    '    3  01.01.1993  31.03.1993   -1.0:>    -90     0/ 3/ 1'
    '    4  01.01.2002  31.12.2002   +1.2:>  Error')

case_file() {
    lines "${header[@]}" "${calculated[@]}" "$separator" "${result}  4977    13/ 7/14" >"$T/want"
    # The wrong coefficient names its line of the protocol and makes the exit status 3.
    run "$fixture"
    expect_status 3 "fixture"
    expect_same "$T/out" "$T/want" "fixture"
    expect_bytes "$T/err" "fixture: the wrong line" 'trimelan-cli: %s\n' \
        'строка 7: период не рассчитан (Error): даты или коэффициент не читаются'

    # From stdin, and once more over its own output: the same protocol.
    "$cli" service - <"$fixture" >"$T/once" 2>"$T/err"
    expect_same "$T/once" "$T/want" "stdin"
    "$cli" service - <"$T/once" >"$T/twice" 2>"$T/err"
    expect_same "$T/twice" "$T/want" "second run"

    # Periods follow the file's lines and are numbered from 1 in this run.
    lines "${header[@]}" "${calculated[@]}" \
        '    1  01.01.2003  31.12.2003   +1.0:>    365     1/ 0/ 1' \
        "$separator" "${result}  5342    14/ 7/15" >"$T/want"
    run "$fixture" --period '01.01.2003,31.12.2003'
    expect_status 3 "fixture and a period"
    expect_same "$T/out" "$T/want" "fixture and a period"

    : >"$T/empty"
    run "$T/empty"
    expect_status 0 "empty file"
    expect_bytes "$T/out" "empty file prints nothing" ''
}

case_periods() {
    # Without a file: the header, then the periods; dates as typed, blanks and all.
    lines "${header[@]}" \
        '    1  01.01.2000  31.12.2000   +1.0:>    366     1/ 0/ 1' \
        '    2  01.01.2001  14.03.2002   +1.5:>    657     1/ 9/21 :=(1/2/14 + 0/7/7)' \
        '    3  01.01.2001  31.01.2001   -1.0:>    -31     0/ 1/ 1' \
        "$separator" "${result}   992     2/ 8/21" >"$T/want"
    run --period 01.01.2000,31.12.2000 --per=' 01.01.01 , 14.03.2002 ,+1.5' \
        --period 01.01.2001,31.01.2001,-1.0
    expect_status 0 "periods"
    expect_same "$T/out" "$T/want" "periods"

    run --period ' 31.02.2000 ,01.03.2000'
    expect_status 2 "invalid start"
    expect_bytes "$T/out" "invalid start: nothing on stdout" ''
    expect_bytes "$T/err" "invalid start: the page's message" \
        'trimelan-cli: Бестолочь! Это="31.02.2000" НЕ корректная Дата !\n'

    run "$fixture" --period 01.01.2000,31.12.2000 --period 31.12.2000,01.01.2000
    expect_status 2 "swapped dates"
    expect_bytes "$T/out" "swapped dates: nothing on stdout" ''
    expect_bytes "$T/err" "swapped dates: the page's message" \
        'trimelan-cli: Бестолочь! Вероятно перепутаны Начальная и Конечная Даты !!!\n'

    for bad in "--period 01.01.2000" "--period 01.01.2000,02.01.2000,1.5" \
        "--period 01.01.2000,02.01.2000,+1.0,x" "--encoding koi8-r" "one two" "--period"; do
        # shellcheck disable=SC2086
        run $bad
        expect_status 2 "usage error: $bad"
        expect_bytes "$T/out" "usage error: $bad: nothing on stdout" ''
        grep -q '^trimelan-cli: ' "$T/err" || fail "usage error: $bad: no message"
    done

    run "$T/none.txt"
    expect_status 1 "missing file"
    expect_bytes "$T/err" "missing file" \
        'trimelan-cli: Не удалось прочитать файл «%s»: нет такого файла или папки.\n' "$T/none.txt"

    # --data-dir as every command takes it: a usable folder changes nothing, an unusable one is
    # the command line's fault.
    run --data-dir "$T/data" --period 01.01.2000,31.12.2000
    expect_status 0 "--data-dir"
    printf 'x' >"$T/plain"
    run --data-dir "$T/plain/sub" --period 01.01.2000,31.12.2000
    expect_status 2 "unusable --data-dir"
    grep -q '^trimelan-cli: папка данных' "$T/err" || fail "unusable --data-dir: no message"

    use_locale C.UTF-8
    run --help
    expect_status 0 "--help"
    grep -q '^Использование: trimelan-cli service' "$T/out" || fail "--help"
}

case_options() {
    # June 2000 lies in both periods: noted by default, counted once with --merge-overlaps.
    local periods=(--period 01.01.2000,30.06.2000 --period 01.06.2000,31.12.2000)
    local first='    1  01.01.2000  30.06.2000   +1.0:>    182'
    local note='<---- Пересечение периодов 1 и 2: 01.06.2000–30.06.2000, 30 дн.'
    lines "${header[@]}" "$first     0/ 5/30" \
        '    2  01.06.2000  31.12.2000   +1.0:>    214     0/ 7/ 1' \
        "$separator" "${result}   396     1/ 1/ 1" "$note" >"$T/want"
    run "${periods[@]}"
    expect_status 0 "overlap noted"
    expect_same "$T/out" "$T/want" "overlap noted"

    lines "${header[@]}" "$first     0/ 5/30" \
        '    2  01.06.2000  31.12.2000   +1.0:>    184     0/ 6/ 1 :-(без 30 дн. пересечения)' \
        "$separator" "${result}   366     0/12/ 1" '<---- то есть 1 год 0 мес. 1 дн.' "$note" \
        >"$T/want"
    run "${periods[@]}" --merge-overlaps
    expect_status 0 "merged"
    expect_same "$T/out" "$T/want" "merged"

    # Six and seven whole calendar months.
    lines "${header[@]}" "$first     0/ 6/ 0" \
        '    2  01.06.2000  31.12.2000   +1.0:>    214     0/ 7/ 0' \
        "$separator" "${result}   396     1/ 1/ 0" "$note" >"$T/want"
    run "${periods[@]}" --method calendar
    expect_status 0 "calendar method"
    expect_same "$T/out" "$T/want" "calendar method"

    # Only the notes, for the shapes of overlap: nested, touching (none), three-way.
    notes() {
        run "$@" --encoding utf-8
        expect_status 0 "notes $*"
        grep '^<---- ' "$T/out" | tr -d '\r' >"$T/notes"
    }
    notes --period 01.01.2000,31.12.2001 --period 01.03.2001,30.06.2001
    printf '%s\n' '<---- Пересечение периодов 1 и 2: 01.03.2001–30.06.2001, 122 дн.' >"$T/want"
    expect_same "$T/notes" "$T/want" "nested: March to June 2001, 31+30+31+30 days"
    notes --period 01.01.2000,31.12.2000 --period 01.01.2001,31.12.2001
    expect_bytes "$T/notes" "touching periods do not overlap" ''
    notes --period 01.01.2000,31.12.2000 --period 01.07.2000,30.06.2001 \
        --period 01.12.2000,31.01.2001,+1.5 --period 01.06.2000,31.01.2001,-1.0
    printf '%s\n' '<---- Пересечение периодов 1 и 2: 01.07.2000–31.12.2000, 184 дн.' \
        '<---- Пересечение периодов 1 и 3: 01.12.2000–31.12.2000, 31 дн.' \
        '<---- Пересечение периодов 2 и 3: 01.12.2000–31.01.2001, 62 дн.' >"$T/want"
    expect_same "$T/notes" "$T/want" "three-way: each pair once; the subtracted period is not compared"

    # The insurance record: 17 days of March 2017, April 2017 to February 2025, 14 days of
    # March 2025 are 8 years and a day, which pays 100 % (255-FZ art. 7).
    lines "${header[@]}" '    1  15.03.2017  14.03.2025   +1.0:>   2922     8/ 0/ 1' \
        "$separator" "${result}  2922     8/ 0/ 1" \
        '<---- Страховой стаж 8 лет 0 мес. 1 дн.: пособие 100 % среднего заработка' >"$T/want"
    run --period 15.03.2017,14.03.2025 --method insurance
    expect_status 0 "insurance method"
    expect_same "$T/out" "$T/want" "insurance method"

    run "${periods[@]}" --method months
    expect_status 2 "unknown method"
    expect_bytes "$T/out" "unknown method: nothing on stdout" ''
    expect_bytes "$T/err" "unknown method" \
        'trimelan-cli: недопустимое значение «months» параметра «--method» (допустимы 30-days, calendar, insurance)\n'
}

case_utf8() {
    # 中 has no code page 1251 form: the remark that the totals leave alone keeps it.
    { iconv -f CP1251 -t UTF-8 "$fixture"; printf '* отпуск 中 \xff\r\n'; } >"$T/in.txt"
    {
        CP=UTF-8 lines "${header[@]}" "${calculated[@]}"
        printf '* отпуск 中 \xff\r\n'
        CP=UTF-8 lines "$separator" "${result}  4977    13/ 7/14"
    } >"$T/want"
    run "$T/in.txt" --encoding utf-8
    expect_status 3 "utf-8"
    expect_same "$T/out" "$T/want" "utf-8"

    # A byte order mark makes the protocol UTF-8 without --encoding; it leads a UTF-8 output too.
    use_locale C.UTF-8
    { printf '\xef\xbb\xbf'; cat "$T/in.txt"; } >"$T/marked.txt"
    { printf '\xef\xbb\xbf'; cat "$T/want"; } >"$T/want-marked"
    run "$T/marked.txt"
    expect_same "$T/out" "$T/want-marked" "utf-8 with a byte order mark"
    run "$T/marked.txt" --merge-overlaps
    expect_same "$T/out" "$T/want-marked" "utf-8 with a byte order mark, merged"
    # The merge reads the whole protocol first; it reports the same line.
    run "$T/in.txt" --encoding utf-8 --merge-overlaps
    expect_status 3 "utf-8, merged"
    grep -q '^trimelan-cli: строка 7: ' "$T/err" || fail "merged: the wrong line is not named"
}

case_streams() {
    # 3000 periods, each overlapping the next and some nested, with every tenth an earlier
    # result line to drop: more than one block of the reader for the merge's two readings.
    local i
    for ((i = 1; i <= 3000; i++)); do
        printf ' %4d  01.%02d.%d  28.%02d.%d   +1.%d:>\r\n' "$i" $((i % 12 + 1)) $((1950 + i % 60)) \
            $(((i + 4) % 12 + 1)) $((1951 + i % 60)) $((i % 3 == 0 ? 5 : 0))
        ((i % 10 == 0)) && printf '%s\r\n' "$separator"
    done >"$T/big.txt"
    run "$T/big.txt" --merge-overlaps
    expect_status 0 "merged"
    cp "$T/out" "$T/merged"
    iconv -f CP1251 -t UTF-8 "$T/merged" | grep -c ':-(без ' >"$T/count"
    (($(cat "$T/count") > 1000)) || fail "merged: too few periods gave days up"
    # From stdin (which cannot be read twice), and over its own output: the same protocol.
    "$cli" service - --merge-overlaps <"$T/big.txt" >"$T/out" 2>"$T/err"
    expect_same "$T/out" "$T/merged" "merged from stdin"
    run "$T/merged" --merge-overlaps
    expect_same "$T/out" "$T/merged" "merged twice"

    # A read error outputs nothing, in every mode: stdin is a folder here. A build without Qt
    # has no PDF to try (it refuses --pdf as a wrong command line).
    printf 'old' >"$T/old.pdf"
    local modes=("" "--merge-overlaps")
    "$cli" service --pdf "$T/probe.pdf" >/dev/null 2>&1
    (($? != 2)) && modes+=("--pdf $T/old.pdf" "--merge-overlaps --pdf $T/old.pdf")
    for mode in "${modes[@]}"; do
        # shellcheck disable=SC2086
        "$cli" service - $mode <"$T" >"$T/out" 2>"$T/err"
        status=$?
        expect_status 1 "read error [$mode]"
        expect_bytes "$T/out" "read error [$mode]: nothing on stdout" ''
        expect_bytes "$T/err" "read error [$mode]: the message" \
            'trimelan-cli: не удалось прочитать стандартный ввод\n'
    done
    expect_bytes "$T/old.pdf" "read error: the PDF is left as it was" 'old'
}

run_case "$case_name" "$@"
