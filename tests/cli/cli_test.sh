#!/usr/bin/env bash
# End-to-end runs of trimelan-cli on small files in a temporary directory, checking the exact
# bytes it writes to its files, stdout and stderr, and its exit status.
#
# Usage: cli_test.sh PATH-TO-trimelan-cli CASE
set -uo pipefail

cli="$1"
case_name="$2"
command_words=()
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"

case_calc() {
    local d="$T/data"
    mkdir "$d"
    printf '01:> 7\r\n' >"$d/YE2001.cnv"
    # The tool keeps the page's design-time choices; a settings file does not change them.
    printf '[ANY]\r\nMode=1\r\nCondition=0\r\nWithoutHoliday=0\r\n' >"$d/Trimelan.ini"

    run calc --data-dir "$d" --date1 01.01.2001 --count 10
    expect_status 0 "defaults"
    expect_bytes "$T/out" "defaults: without Sundays, holidays skipped" '11.01.2001\n'
    expect_bytes "$T/err" "defaults: no message" ''

    run calc --data-dir="$d" --rule=all --no-skip-holidays --date1 01.01.2001 --count 10
    expect_bytes "$T/out" "every day" '10.01.2001\n'

    run calc --data-dir "$d" --rule all --no-skip-holidays --skip-holidays --date1 01.01.2001 --count 10
    expect_bytes "$T/out" "the last of the holiday switches wins" '11.01.2001\n'

    run calc --data-dir "$d" --mo count --ru no-weekends --date1 01.01.2001 --date2 07.01.2001
    expect_status 0 "count"
    expect_bytes "$T/out" "count: a holiday on a Sunday leaves five working days" '5\n'

    run calc --data-dir "$d" --mode date1 --date2 abc --count 3
    expect_status 2 "failure"
    expect_bytes "$T/out" "failure: the result field" '?\n'
    expect_bytes "$T/err" "failure: the message word for word" \
        'trimelan-cli: Бестолочь. "Дата2"=abc НЕ корректна !\n'

    run calc --data-dir "$d" --mode date2 --date1 31.12.-001 --count 2
    expect_status 2 "past the last year"
    expect_bytes "$T/err" "past the last year" \
        'trimelan-cli: Странная ошибка-1 (видимо программист попался бестолковый)\n'

    # Counts on the command line are digits only, unlike the window's field.
    for bad in 1e3 28. 99999999999 -5 +5 ' 5' ''; do
        run calc --data-dir "$d" --date1 01.01.2001 --count="$bad"
        expect_status 2 "count «$bad»"
        expect_bytes "$T/out" "count «$bad»: nothing on stdout" ''
        expect_bytes "$T/err" "count «$bad»: the message names the value" \
            'trimelan-cli: недопустимое значение «%s» параметра «--count» (нужно целое число от 0 до 2147483647)\n' "$bad"
    done
    run calc --data-dir "$d" --rule all --no-skip-holidays --date1 01.01.2001 --count 0010
    expect_bytes "$T/out" "leading zeros" '10.01.2001\n'

    for bad in "--mode sideways" "--rule weekdays" "--date1" "extra" "--skip-holidays=1" "--d x"; do
        # shellcheck disable=SC2086
        run calc --data-dir "$d" $bad
        expect_status 2 "usage error: $bad"
        expect_bytes "$T/out" "usage error: $bad: nothing on stdout" ''
        grep -q '^trimelan-cli: ' "$T/err" || fail "usage error: $bad: no message"
    done

    expect_bytes "$d/Trimelan.ini" "the settings file is left alone" \
        '[ANY]\r\nMode=1\r\nCondition=0\r\nWithoutHoliday=0\r\n'
    [[ "$(ls "$d" | tr '\n' ' ')" == "Trimelan.ini YE2001.cnv " ]] || fail "calc wrote files"
}

case_batch() {
    local d="$T/data"
    mkdir "$d"
    # Mixed line ends, a code page 1251 remark, a line starting with a tab, no final line end.
    {
        printf '; расчёт отпусков\n' | iconv -f UTF-8 -t CP1251
        printf '1 01.01.2000 10 ?\r\n2 ? 0 15.01.2000\r\t3 tab line\n4 02.01.2000 0 01.01.2000'
    } >"$T/in.txt"
    lines '================================' 'Nп/п|  Дата1   |Дней|  Дата2   |' \
        '----+----------+----+-----------' '; расчёт отпусков' \
        '   1 01.01.2000   10 10.01.2000' '   2 15.01.2000    0 15.01.2000 -> Error' \
        "$(printf '\t3 tab line')" '   4 02.01.2000    0 01.01.2000' \
        '================================' >"$T/want.txt"

    # Failing lines are named by their line in the file, and make the exit status 3.
    run batch "$T/in.txt" --rule all --no-skip-holidays --data-dir "$d"
    expect_status 3 "batch to stdout"
    cmp -s "$T/out" "$T/want.txt" || fail "batch to stdout: table bytes differ"
    expect_bytes "$T/err" "batch: the failing lines' messages" 'trimelan-cli: %s\n' \
        'строка 3: не рассчитана (-> Error): нужны Дата1 и Дней, Дата1 и Дата2 или Дней и Дата2' \
        'строка 5: Бестолочь. "Дата2" меньше, чем "Дата1"  !!!'

    run batch "$T/in.txt" --rule all --no-skip-holidays --data-dir "$d" --output "$T/table.txt"
    expect_status 3 "batch to a file"
    expect_bytes "$T/out" "batch to a file: nothing on stdout" ''
    cmp -s "$T/table.txt" "$T/want.txt" || fail "batch to a file: table bytes differ"

    # A saved table runs again as it stands: no second frame, the copied date is now counted.
    run batch "$T/table.txt" --rule all --no-skip-holidays --data-dir "$d"
    sed 's/   2 15.01.2000    0 15.01.2000 -> Error/   2 15.01.2000    1 15.01.2000/' \
        "$T/want.txt" >"$T/want2.txt"
    cmp -s "$T/out" "$T/want2.txt" || fail "re-run of a saved table"

    # The defaults: without Sundays, holidays from the data directory skipped.
    printf '01:> 3\r\n' >"$d/YE2000.cnv"
    printf '1 01.01.2000 5 ?\n' >"$T/one.txt"
    run batch "$T/one.txt" --data-dir "$d"
    lines '================================' 'Nп/п|  Дата1   |Дней|  Дата2   |' \
        '----+----------+----+-----------' '   1 01.01.2000    5 07.01.2000' \
        '================================' >"$T/want-one.txt"
    cmp -s "$T/out" "$T/want-one.txt" || fail "batch defaults"

    : >"$T/empty.txt"
    run batch "$T/empty.txt" --data-dir "$d"
    expect_status 0 "empty file"
    expect_bytes "$T/out" "empty file gives an empty table" ''
}

case_batch_utf8() {
    local d="$T/data"
    mkdir "$d"
    # 中 has no code page 1251 form: a remark keeps it, a data line's field becomes "?".
    printf '* отпуск 中 \xff\n1 01.01.2000 10 ?\n5 中 0 ?\n' >"$T/in.txt"
    run batch "$T/in.txt" --encoding utf-8 --rule all --no-skip-holidays --data-dir "$d"
    expect_status 3 "utf-8"
    expect_bytes "$T/out" "utf-8 table" '%s\r\n' '================================' \
        'Nп/п|  Дата1   |Дней|  Дата2   |' '----+----------+----+-----------' \
        "$(printf '* отпуск 中 \xff')" '   1 01.01.2000   10 10.01.2000' \
        '   5 ?    0 ? -> Error' '================================'
}

case_batch_utf8_mark() {
    local d="$T/data"
    mkdir "$d"
    # A byte order mark makes the file UTF-8 without --encoding; its first case is calculated,
    # a tab separates fields, and the text after the fourth field stays. Under a UTF-8 locale the
    # table on stdout is UTF-8 and the mark leads it.
    use_locale C.UTF-8
    printf '\xef\xbb\xbf1\t01.01.2000\t10 ?  отпуск\n' >"$T/in.txt"
    run batch "$T/in.txt" --rule all --no-skip-holidays --data-dir "$d" --threads 1
    expect_status 0 "marked utf-8"
    {
        printf '\xef\xbb\xbf'
        printf '%s\r\n' '================================' 'Nп/п|  Дата1   |Дней|  Дата2   |' \
            '----+----------+----+-----------' '   1 01.01.2000   10 10.01.2000 отпуск' \
            '================================'
    } >"$T/want.txt"
    expect_same "$T/out" "$T/want.txt" "marked utf-8 table"
    run batch "$T/in.txt" --data-dir "$d" --threads 0
    expect_status 2 "--threads 0"
}

case_batch_errors() {
    local d="$T/data"
    mkdir "$d"
    run batch "$T/none.txt" --data-dir "$d"
    expect_status 1 "missing input"
    expect_bytes "$T/err" "missing input" \
        'trimelan-cli: Не удалось прочитать файл «%s»: нет такого файла или папки.\n' "$T/none.txt"

    printf '1 01.01.2000 10 ?\n' >"$T/in.txt"
    run batch "$T/in.txt" --data-dir "$d" --output "$T/no/such/dir/out.txt"
    expect_status 1 "unwritable output"
    grep -q '^trimelan-cli: Не удалось записать файл «' "$T/err" || fail "unwritable output: no message"
    [[ ! -e "$T/no" ]] || fail "unwritable output: something was created"

    "$cli" batch "$T/in.txt" --data-dir "$d" >/dev/full 2>"$T/err"
    status=$?
    expect_status 1 "full stdout"
    expect_bytes "$T/err" "full stdout" '%s\n' \
        'trimelan-cli: предупреждение: Для 2000 года праздники не заданы' \
        'trimelan-cli: не удалось записать в стандартный вывод'

    run batch "$T/in.txt" --data-dir "$d" --encoding koi8-r
    expect_status 2 "unknown encoding"
    run batch --data-dir "$d"
    expect_status 2 "no file"
}

case_month() {
    local d="$T/data"
    mkdir "$d"
    printf '01:> 1 2 7\r\n' >"$d/YE2001.cnv"
    run month 2001 1 --data-dir "$d" --encoding utf-8
    expect_status 0 "month"
    expect_bytes "$T/out" "month with holidays" '%s\n' 'Рабочих дней = 21' 'Суббот = 4' \
        'Воскресений = 4' 'Праздников = 3' 'Праздников поверх рабочих дней = 2' \
        'Праздников поверх суббот = 0' 'Праздников поверх воскресений = 1' \
        'Рабочих суббот и воскресений = 0' 'Перенесенных и нерабочих дней = 0' 'Сокращенных дней = 0' \
        'Норма часов (40 ч/нед) = 168' 'Норма часов (36 ч/нед) = 151,2' \
        'Норма часов (24 ч/нед) = 100,8'
    # Not to a terminal and not told otherwise, printed text is code page 1251.
    run month 2001 1 --data-dir "$d"
    printf 'Рабочих дней = 21\n' | iconv -f UTF-8 -t CP1251 >"$T/first"
    head -n 1 "$T/out" >"$T/got-first"
    expect_same "$T/got-first" "$T/first" "month in code page 1251"
    run month 2001 02 --data-dir "$d" --encoding=utf-8
    expect_bytes "$T/out" "month without holidays" '%s\n' 'Рабочих дней = 20' 'Суббот = 4' \
        'Воскресений = 4' 'Праздников = 0' 'Праздников поверх рабочих дней = 0' \
        'Праздников поверх суббот = 0' 'Праздников поверх воскресений = 0' \
        'Рабочих суббот и воскресений = 0' 'Перенесенных и нерабочих дней = 0' 'Сокращенных дней = 0' \
        'Норма часов (40 ч/нед) = 160' 'Норма часов (36 ч/нед) = 144' \
        'Норма часов (24 ч/нед) = 96'

    # November 2024: Saturday the 2nd worked and shortened, Monday the 4th a holiday.
    printf '11:> 4\r\n11:W> 2\r\n11:S> 2\r\n' >"$d/YE2024.cnv"
    run month 2024 11 --data-dir "$d" --encoding utf-8
    expect_status 0 "month with kinds"
    expect_bytes "$T/out" "month with kinds" '%s\n' 'Рабочих дней = 21' 'Суббот = 5' \
        'Воскресений = 4' 'Праздников = 1' 'Праздников поверх рабочих дней = 1' \
        'Праздников поверх суббот = 0' 'Праздников поверх воскресений = 0' \
        'Рабочих суббот и воскресений = 1' 'Перенесенных и нерабочих дней = 0' 'Сокращенных дней = 1' \
        'Норма часов (40 ч/нед) = 167' 'Норма часов (36 ч/нед) = 150,2' \
        'Норма часов (24 ч/нед) = 99,8'
    [[ "$(ls "$d" | tr '\n' ' ')" == "YE2001.cnv YE2024.cnv " ]] || fail "month wrote files"

    for bad in "2001 13" "abc 1" "2001 +1" "1e3 1" "0 1" "65536 1"; do
        # shellcheck disable=SC2086
        run month $bad --data-dir "$d"
        expect_status 2 "month $bad"
    done
    run month 2001 --data-dir "$d"
    expect_status 2 "one operand"
}

case_year() {
    local d="$T/data"
    mkdir "$d"
    # 2024 as the official calendar has it.
    printf '%s\r\n' '01:> 1 2 3 4 5 6 7 8' '02:> 23' '02:S> 22' '03:> 8' '03:S> 7' '04:> 29 30' \
        '04:T> 29 30' '04:W> 27' '05:> 1 9 10' '05:T> 10' '05:S> 8' '06:> 12' '06:S> 11' \
        '11:> 4' '11:W> 2' '11:S> 2' '12:> 30 31' '12:T> 30 31' '12:W> 28' >"$d/YE2024.cnv"
    cp "$d/YE2024.cnv" "$T/before"
    run year 2024 --data-dir "$d" --encoding utf-8
    expect_status 0 "year"
    expect_bytes "$T/out" "year 2024" '%s\n' \
        'Производственный календарь на 2024 год, пятидневная неделя' \
        'Месяц        Рабочих  Выходных  Часов 40  Часов 36  Часов 24' \
        'Январь            17        14       136     122,4      81,6' \
        'Февраль           20         9       159       143        95' \
        'Март              20        11       159       143        95' \
        'Апрель            21         9       168     151,2     100,8' \
        'Май               20        11       159       143        95' \
        'Июнь              19        11       151     135,8      90,2' \
        'Июль              23         8       184     165,6     110,4' \
        'Август            22         9       176     158,4     105,6' \
        'Сентябрь          21         9       168     151,2     100,8' \
        'Октябрь           23         8       184     165,6     110,4' \
        'Ноябрь            21         9       167     150,2      99,8' \
        'Декабрь           21        10       168     151,2     100,8' \
        'Итого            248       118      1979    1780,6    1185,4' \
        "Праздники 2024 года: файл $d/YE2024.cnv"
    expect_bytes "$T/err" "year 2024: no message" ''
    cmp -s "$d/YE2024.cnv" "$T/before" || fail "year changed the file"
    # The norm of a 38,5-hour week beside the three: April 21 x 7,7; the year 248 x 7,7 - 5.
    run year 2024 --data-dir "$d" --encoding utf-8 --hours 38,5
    grep -qx 'Месяц        Рабочих  Выходных  Часов 40  Часов 36  Часов 24 Часов 38,5' "$T/out" ||
        fail "year --hours: the heading"
    grep -qx 'Апрель            21         9       168     151,2     100,8     161,7' "$T/out" ||
        fail "year --hours: April"
    grep -qx 'Итого            248       118      1979    1780,6    1185,4    1904,6' "$T/out" ||
        fail "year --hours: the year"
    # A year without holidays says so under the table and on stderr; the shipped years name
    # their calendar's date.
    run year 2028 --data-dir "$d" --encoding utf-8
    expect_status 0 "year 2028"
    [[ "$(tail -n 1 "$T/out")" == 'Праздники 2028 года не заданы' ]] || fail "year 2028: the source"
    expect_bytes "$T/err" "year 2028: the warning" \
        'trimelan-cli: предупреждение: Для 2028 года праздники не заданы\n'
    run month 2028 2 --data-dir "$d" --encoding utf-8 --hours 35
    expect_bytes "$T/err" "month 2028: the warning" \
        'trimelan-cli: предупреждение: Для 2028 года праздники не заданы\n'
    grep -qx 'Норма часов (35 ч/нед) = 147' "$T/out" || fail "month --hours: 21 x 7"
    run year 2025 --data-dir "$d" --encoding utf-8
    [[ "$(tail -n 1 "$T/out")" == 'Праздники 2025 года: производственный календарь из поставки от 01.12.2024' ]] ||
        fail "year 2025: the shipped calendar"
    expect_bytes "$T/err" "year 2025: no message" ''
    for bad in 41 0,5 abc; do
        run year 2024 --data-dir "$d" --hours "$bad"
        expect_status 2 "year --hours $bad"
        expect_bytes "$T/out" "year --hours $bad: nothing on stdout" ''
    done
    [[ "$(ls "$d")" == "YE2024.cnv" ]] || fail "year wrote files"

    mkdir "$d/YE2025.cnv"
    run year 2025 --data-dir "$d"
    expect_status 1 "unreadable year file"
    expect_bytes "$T/out" "unreadable year file: nothing on stdout" ''
    for bad in "0" "65536" "x" "2024 1"; do
        # shellcheck disable=SC2086
        run year $bad --data-dir "$d"
        expect_status 2 "year $bad"
    done
}

# The official calendars: every year 2013-2027 gives the same production calendar from the shipped
# year file (nothing in the data folder) and after importing its calendar into an empty folder.
case_production() {
    local calendars y
    calendars="$(cd "$(dirname "$0")/../../data/calendars/ru" && pwd)"
    for y in $(seq 2013 2027); do
        mkdir "$T/shipped-$y" "$T/imported-$y"
        run year "$y" --data-dir "$T/shipped-$y" --encoding utf-8
        expect_status 0 "year $y, shipped"
        cp "$T/out" "$T/shipped.txt"
        [[ -z "$(ls "$T/shipped-$y")" ]] || fail "year $y wrote into the data folder"
        run holiday import "$calendars/xml/$y.xml" --data-dir "$T/imported-$y"
        expect_status 0 "import $y"
        run year "$y" --data-dir "$T/imported-$y" --encoding utf-8
        # The same table; only the line under it says where the holidays came from.
        head -n -1 "$T/out" >"$T/imported.txt"
        head -n -1 "$T/shipped.txt" >"$T/shipped-table.txt"
        expect_same "$T/imported.txt" "$T/shipped-table.txt" "year $y: imported as shipped"
        case "$y" in
            2024) grep -qx 'Итого            248       118      1979    1780,6    1185,4' "$T/out" ||
                fail "2024: 248 days, 1979 hours" ;;
            2025) grep -q '^Итого            247 .*  1972 ' "$T/out" || fail "2025: 247 days, 1972 hours" ;;
        esac
    done
    mkdir "$T/empty"
    run month 2024 4 --data-dir "$T/empty" --encoding utf-8
    grep -qx 'Рабочих дней = 21' "$T/out" || fail "April 2024: 21 days"
    grep -qx 'Норма часов (40 ч/нед) = 168' "$T/out" || fail "April 2024: 168 hours"

    # The clerk's cases over the shipped calendar: ten working days of the five-day week from
    # 1 January 2024, 28 calendar days of leave from 1 May 2024 (only 1 and 9 May are statutory
    # holidays), and the same as a batch, forward, backward and counted.
    run calc --mode date2 --rule no-weekends --date1 01.01.2024 --count 10 --data-dir "$T/empty"
    expect_bytes "$T/out" "ten working days" '22.01.2024\n'
    run calc --mode date2 --rule all --date1 01.05.2024 --count 28 --data-dir "$T/empty"
    expect_bytes "$T/out" "leave of 28 days" '30.05.2024\n'
    printf '1 01.01.2024 10 ?\r\n2 ? 10 22.01.2024\r\n3 01.04.2024 x 30.04.2024\r\n' >"$T/cases.txt"
    run batch "$T/cases.txt" --rule no-weekends --data-dir "$T/empty" --output "$T/table.txt"
    expect_status 0 "batch over the shipped calendar"
    tail -n 4 "$T/table.txt" | head -n 3 >"$T/rows.txt"
    expect_bytes "$T/rows.txt" "batch over the shipped calendar" '%s\r\n' \
        '   1 01.01.2024   10 22.01.2024' '   2 09.01.2024   10 22.01.2024' \
        '   3 01.04.2024   21 30.04.2024'
    [[ -z "$(ls "$T/empty")" ]] || fail "the calculations wrote into the data folder"
}

# Year files in the format before the day kinds give the very bytes the program gave then: the
# expected outputs in regression/expected were recorded with that program on regression/data.
case_regression() {
    local r d="$T/data" rule skip y m args
    r="$(cd "$(dirname "$0")" && pwd)/regression"
    cp -r "$r/data" "$d"
    for rule in all no-sundays no-saturdays no-weekends; do
        for skip in skip no-skip; do
            run batch "$r/cases.txt" --rule "$rule" "--$skip-holidays" --data-dir "$d" \
                --output "$T/table.txt"
            expect_same "$T/table.txt" "$r/expected/batch-$rule-$skip.txt" "batch $rule $skip"
        done
    done

    # The month's seven rows; the rows of the production calendar follow them.
    : >"$T/month.txt"
    for y in 2000 2001 2002 2003 2004; do
        for m in 1 2 3 4 5 6 7 8 9 10 11 12; do
            run month "$y" "$m" --data-dir "$d" --encoding utf-8
            expect_status 0 "month $y $m"
            head -n 7 "$T/out" >>"$T/month.txt"
        done
    done
    expect_same "$T/month.txt" "$r/expected/month.txt" "month"

    : >"$T/calc.txt"
    while read -r args && read -r _; do
        echo "$args" >>"$T/calc.txt"
        # shellcheck disable=SC2086
        run calc $args --data-dir "$d"
        cat "$T/out" >>"$T/calc.txt"
    done <"$r/expected/calc.txt"
    expect_same "$T/calc.txt" "$r/expected/calc.txt" "calc"

    diff -r "$r/data" "$d" >/dev/null || fail "reading changed the year files"
    for args in "mark 07.01.2001" "unmark 01.01.2001" "mark 31.12.2002" "mark 09.05.2003" \
        "mark 04.07.2001" "unmark 02.05.2001" "mark 29.02.2004"; do
        # shellcheck disable=SC2086
        run holiday $args --data-dir "$d"
        expect_status 0 "holiday $args"
    done
    for y in 2000 2001 2002 2003 2004; do
        expect_same "$d/YE$y.cnv" "$r/expected/holiday/YE$y.cnv" "holiday: YE$y.cnv"
    done
}

case_holiday() {
    local d="$T/data" w="$T/work"
    mkdir "$d" "$w"
    printf '; comment\n03:> 8\n' >"$d/YE2001.cnv"
    printf '01:> 1\n' >"$d/YE2002.cnv"
    printf 'not ours\n' >"$w/YE2001.cnv"
    cd "$w" || return

    run holiday mark 07.01.2001 --data-dir "$d"
    expect_status 0 "mark"
    expect_bytes "$d/YE2001.cnv" "mark keeps the other lines" '; comment\r\n03:> 8\r\n01:> 7\r\n'
    run holiday mark 01.01.01 --data-dir "$d"
    expect_bytes "$d/YE2001.cnv" "second mark" '; comment\r\n03:> 8\r\n01:> 1 7\r\n'
    run holiday unmark 07.01.2001 --data-dir "$d"
    expect_bytes "$d/YE2001.cnv" "unmark" '; comment\r\n03:> 8\r\n01:> 1\r\n'

    # Nothing to change: the day already is so, and nothing is written.
    run holiday unmark 09.05.2003 --data-dir "$d"
    expect_status 0 "unmark of an unmarked day"
    [[ ! -e "$d/YE2003.cnv" ]] || fail "unmark of an unmarked day wrote a file"
    printf '\xef\xbb\xbf05:> 9\r\n' >"$d/YE2003.cnv"
    run holiday mark 09.05.2003 --data-dir "$d"
    expect_bytes "$d/YE2003.cnv" "a mark already there writes nothing" '\xef\xbb\xbf05:> 9\r\n'

    # A byte order mark before the first line: the line is read and the mark is kept.
    run holiday mark 10.05.2003 --data-dir "$d"
    expect_bytes "$d/YE2003.cnv" "byte order mark kept" '\xef\xbb\xbf05:> 9 10\r\n'

    # A save that fails says so and does not exit 0.
    chmod 444 "$d/YE2003.cnv"
    run holiday mark 11.05.2003 --data-dir "$d"
    expect_status 1 "read-only year file"
    expect_bytes "$T/err" "read-only year file" \
        'trimelan-cli: Не удалось записать файл «%s»: файл только для чтения.\n' "$d/YE2003.cnv"
    expect_bytes "$d/YE2003.cnv" "read-only year file is kept" '\xef\xbb\xbf05:> 9 10\r\n'
    chmod 644 "$d/YE2003.cnv"

    run holiday mark 32.01.2001 --data-dir "$d"
    expect_status 2 "bad date"
    grep -q '^trimelan-cli: дата «32.01.2001»' "$T/err" || fail "bad date: no message"

    mkdir "$d/YE2004.cnv"
    run holiday mark 01.01.2004 --data-dir "$d"
    expect_status 1 "unreadable year file"
    expect_bytes "$T/err" "unreadable year file" \
        'trimelan-cli: Не удалось прочитать файл «%s»: это папка, а не файл.\n' "$d/YE2004.cnv"

    expect_bytes "$d/YE2002.cnv" "other years are left alone" '01:> 1\n'
    expect_bytes "$w/YE2001.cnv" "the working directory is left alone" 'not ours\n'
    [[ "$(ls "$d" | tr '\n' ' ')" == "YE2001.cnv YE2002.cnv YE2003.cnv YE2004.cnv " ]] ||
        fail "holiday wrote other files: $(ls "$d")"

    printf 'x' >"$T/plain"
    run holiday mark 01.01.2001 --data-dir "$T/plain/sub"
    expect_status 2 "data directory under a file"

    # The kinds of April 2024: Saturday the 27th worked, Monday the 29th a transferred day off.
    local k="$T/kinds"
    mkdir "$k"
    printf '04:> 29\r\n' >"$k/YE2024.cnv"
    run holiday transfer 29.04.2024 --data-dir "$k"
    expect_status 0 "transfer"
    run holiday work 27.04.2024 --data-dir "$k"
    run holiday short 27.04.2024 --data-dir "$k"
    expect_status 0 "short on a worked Saturday"
    expect_bytes "$k/YE2024.cnv" "kinds" '04:> 29\r\n04:T> 29\r\n04:W> 27\r\n04:S> 27\r\n'
    cp "$k/YE2024.cnv" "$T/kinds-before"
    local refused
    for refused in "short 29.04.2024" "short 28.04.2024" "work 26.04.2024"; do
        # shellcheck disable=SC2086
        run holiday $refused --data-dir "$k"
        expect_status 2 "refused: $refused"
        grep -q "^trimelan-cli: день ${refused#* } " "$T/err" || fail "refused: $refused: no message"
    done
    cmp -s "$k/YE2024.cnv" "$T/kinds-before" || fail "a refused mark wrote the file"
    run holiday mark 29.04.2024 --data-dir "$k"
    run holiday unmark 27.04.2024 --data-dir "$k"
    expect_bytes "$k/YE2024.cnv" "mark makes statutory, unmark clears every kind" \
        '04:> 29\r\n04:T>\r\n04:W>\r\n04:S>\r\n'
}

case_special_files() {
    local d="$T/data"
    mkdir "$d"
    printf '1 01.01.2000 10 ?\n' >"$T/in.txt"
    lines '================================' 'Nп/п|  Дата1   |Дней|  Дата2   |' \
        '----+----------+----+-----------' '   1 01.01.2000   10 10.01.2000' \
        '================================' >"$T/want.txt"

    # Inputs that are not regular files fail at once (ctest's timeout guards against a hang).
    mkfifo "$T/fifo" "$d/YE2001.cnv"
    ln -s /dev/zero "$d/YE2002.cnv"
    run batch "$T/fifo" --data-dir "$d"
    expect_status 1 "fifo input"
    expect_bytes "$T/err" "fifo input" \
        'trimelan-cli: Не удалось прочитать файл «%s»: это канал (FIFO), а не обычный файл.\n' "$T/fifo"
    run batch /dev/zero --data-dir "$d"
    expect_status 1 "device input"
    expect_bytes "$T/err" "device input" \
        'trimelan-cli: Не удалось прочитать файл «/dev/zero»: это устройство, а не обычный файл.\n'
    run month 2001 1 --data-dir "$d"
    expect_status 1 "fifo year file"
    grep -q 'это канал (FIFO), а не обычный файл' "$T/err" || fail "fifo year file: message"
    run holiday mark 01.01.2002 --data-dir "$d"
    expect_status 1 "year file linked to an endless device"
    grep -q 'это устройство, а не обычный файл' "$T/err" || fail "linked device: message"

    # Outputs that are not regular files are written directly and stay what they are.
    "$cli" batch "$T/in.txt" --rule all --no-skip-holidays --data-dir "$d" \
        --output /dev/stdout 2>"$T/err" | cat >"$T/piped"
    expect_same "$T/piped" "$T/want.txt" "--output /dev/stdout into a pipe"
    [[ -L /dev/stdout ]] || fail "/dev/stdout is no longer a link"
    script -qec "$(printf '%q ' "$cli" batch "$T/in.txt" --rule all --no-skip-holidays \
        --data-dir "$d" --output /dev/stdout)" /dev/null >"$T/terminal"
    grep -q '01.01.2000   10 10.01.2000' "$T/terminal" || fail "--output /dev/stdout on a terminal"
    run batch "$T/in.txt" --rule all --no-skip-holidays --data-dir "$d" --output /dev/stdout
    expect_status 0 "--output /dev/stdout into a file"
    expect_same "$T/out" "$T/want.txt" "--output /dev/stdout into a file"
    run batch "$T/in.txt" --rule all --no-skip-holidays --data-dir "$d" --output /dev/null
    expect_status 0 "--output /dev/null"
    [[ -c /dev/null ]] || fail "/dev/null is no longer a device"

    # A link is written through; a file without write permission is refused and kept.
    mkdir "$T/tables"
    printf 'old\r\n' >"$T/tables/table.txt"
    ln -s tables/table.txt "$T/table-link.txt"
    run batch "$T/in.txt" --rule all --no-skip-holidays --data-dir "$d" --output "$T/table-link.txt"
    expect_status 0 "output through a link"
    [[ -L "$T/table-link.txt" ]] || fail "output through a link: the link is gone"
    expect_same "$T/tables/table.txt" "$T/want.txt" "output through a link: the target"
    chmod 444 "$T/tables/table.txt"
    run batch "$T/in.txt" --data-dir "$d" --output "$T/table-link.txt"
    expect_status 1 "read-only output"
    expect_bytes "$T/err" "read-only output" \
        'trimelan-cli: Не удалось записать файл «%s»: файл только для чтения.\n' "$T/table-link.txt"
    expect_same "$T/tables/table.txt" "$T/want.txt" "read-only output is kept"

    # A year file linked into a shared folder: the link stays and its target gets the mark.
    mkdir "$T/shared"
    printf '; shared\r\n' >"$T/shared/YE2005.cnv"
    ln -s ../shared/YE2005.cnv "$d/YE2005.cnv"
    run holiday mark 03.01.2005 --data-dir "$d"
    expect_status 0 "mark through a link"
    [[ -L "$d/YE2005.cnv" ]] || fail "mark through a link: the link is gone"
    expect_bytes "$T/shared/YE2005.cnv" "mark through a link: the target" '; shared\r\n01:> 3\r\n'
}

case_import() {
    local d="$T/data" calendars
    calendars="$(cd "$(dirname "$0")/../../data/calendars/ru" && pwd)"
    mkdir "$d"

    run holiday import "$calendars/xml/2024.xml" --data-dir "$d"
    expect_status 0 "import"
    expect_same "$d/YE2024.cnv" "$calendars/YE2024.cnv" "import gives the shipped year file"
    "$cli" holiday import - --data-dir "$T/from-stdin" <"$calendars/xml/2024.xml" >"$T/out" 2>"$T/err"
    expect_same "$T/from-stdin/YE2024.cnv" "$calendars/YE2024.cnv" "import - reads stdin"
    "$cli" holiday import - --data-dir "$T/from-stdin" </dev/null >"$T/out" 2>"$T/err"
    status=$?
    expect_status 1 "import - of no calendar"
    grep -q '^trimelan-cli: Файл «-» не является производственным календарем' "$T/err" || fail "import -: $(cat "$T/err")"
    run holiday default 2025 --data-dir "$d"
    expect_status 0 "default"
    expect_same "$d/YE2025.cnv" "$calendars/YE2025.cnv" "default gives the shipped year file"

    # Refusals name the file and write nothing.
    head -c 300 "$calendars/xml/2026.xml" >"$T/cut.xml"
    sed 's/d="02.23"/d="02.30"/' "$calendars/xml/2026.xml" >"$T/no-such-day.xml"
    printf '<calendar year="1492"><days><day d="01.01" t="1"/></days></calendar>' >"$T/old.xml"
    mkdir "$d/YE2027.cnv"
    for bad in cut.xml no-such-day.xml old.xml none.xml; do
        run holiday import "$T/$bad" --data-dir "$d"
        expect_status 1 "import of $bad"
        grep -q "$T/$bad" "$T/err" || fail "import of $bad: the message names no file"
        grep -q 'Ничего не записано' "$T/err" || fail "import of $bad: no word of nothing written"
        if [[ $bad == no-such-day.xml ]]; then
            grep -q 'строка 23: дня "02.30" в этом году нет' "$T/err" ||
                fail "import: the day that does not exist is not named"
        fi
    done
    run holiday import "$calendars/xml/2027.xml" --data-dir "$d"
    expect_status 1 "import into an unreadable year file"
    expect_bytes "$T/err" "import into an unreadable year file" \
        'trimelan-cli: Не удалось прочитать файл «%s»: это папка, а не файл. Ничего не записано.\n' \
        "$d/YE2027.cnv"
    run holiday default 2031 --data-dir "$d"
    expect_status 2 "default without a shipped calendar"
    for bad in 1582 2024x; do
        run holiday default "$bad" --data-dir "$d"
        expect_status 2 "default $bad"
    done
    [[ "$(ls "$d" | tr '\n' ' ')" == "YE2024.cnv YE2025.cnv YE2027.cnv " ]] ||
        fail "refused imports wrote files: $(ls "$d")"

    # Every shipped year counts as its fresh import, and gives the official norms.
    local shipped="$T/shipped" imported="$T/imported"
    mkdir "$shipped" "$imported"
    for year in $(seq 2013 2027); do
        run year "$year" --data-dir "$shipped"
        cp "$T/out" "$T/shipped.txt"
        run holiday import "$calendars/xml/$year.xml" --data-dir "$imported"
        run year "$year" --data-dir "$imported"
        head -n -1 "$T/out" >"$T/imported.txt"
        head -n -1 "$T/shipped.txt" >"$T/shipped-table.txt"
        expect_same "$T/imported.txt" "$T/shipped-table.txt" "year $year: shipped and imported"
    done
    [[ -z "$(ls "$shipped")" ]] || fail "reading the shipped years wrote files: $(ls "$shipped")"
    run year 2024 --data-dir "$shipped" --encoding utf-8
    grep -Eq '^Апрель +21 +9 +168 ' "$T/out" || fail "April 2024: 21 days, 168 hours"
    grep -Eq '^Итого +248 +118 +1979 ' "$T/out" || fail "2024: 248 days, 1979 hours"
    run year 2025 --data-dir "$shipped" --encoding utf-8
    grep -Eq '^Итого +247 +118 +1972 ' "$T/out" || fail "2025: 247 days, 1972 hours"

    # A counted answer across a year with no holidays set says so, and still succeeds.
    run calc --data-dir "$shipped" --rule no-weekends --date1 01.12.2027 --count 40
    expect_status 0 "calc into 2028"
    expect_bytes "$T/out" "calc into 2028" '26.01.2028\n'
    expect_bytes "$T/err" "calc into 2028: the warning" \
        'trimelan-cli: предупреждение: Для 2028 года праздники не заданы\n'
    run calc --data-dir "$shipped" --rule no-weekends --no-skip-holidays --date1 01.12.2027 \
        --count 40
    expect_bytes "$T/err" "calc without holidays: no warning" ''
    run leave --start 20.12.2027 --days 28 --data-dir "$shipped"
    expect_status 0 "leave into 2028"
    expect_bytes "$T/err" "leave into 2028: the warning" \
        'trimelan-cli: предупреждение: Для 2028 года праздники не заданы\n'
}

# Many holiday commands at once on one folder: every command's change is in the file, and exit
# status 0 always means it is.
case_shared_folder() {
    local d="$T/data" day month i
    mkdir "$d"
    printf '; общий\r\n' >"$d/YE2001.cnv"
    # Every day of one month, all at once.
    for day in $(seq -w 1 31); do
        echo "mark $day.03.2001"
    done >"$T/march"
    # 200 commands across the twelve months of another year.
    for i in $(seq 0 199); do
        echo "mark $(printf '%02d.%02d' $((i / 12 + 1)) $((i % 12 + 1))).2002"
    done >"$T/year"
    # Marks and unmarks mixed in one month: days 1..15 marked before, unmarked now, 16..31 marked.
    printf '01:> %s\r\n' "$(seq -s ' ' 1 15)" >"$d/YE2003.cnv"
    for day in $(seq -w 1 31); do
        ((10#$day <= 15)) && echo "unmark $day.01.2003" || echo "mark $day.01.2003"
    done >"$T/mixed"
    for batch in march year mixed; do
        # Up to 40 at a time; each command's exit status is kept with its words.
        DATA="$d" xargs -P 40 -L 1 \
            sh -c '"$0" holiday "$1" "$2" --data-dir "$DATA" >/dev/null 2>&1; echo "$1 $2 $?"' \
            "$cli" <"$T/$batch" >"$T/$batch.status"
    done
    for batch in march year mixed; do
        local ok
        ok="$(grep -c ' 0$' "$T/$batch.status")"
        [[ "$ok" == "$(wc -l <"$T/$batch")" ]] ||
            fail "$batch: only $ok commands succeeded: $(grep -v ' 0$' "$T/$batch.status" | head -3)"
    done
    expect_bytes "$d/YE2001.cnv" "31 marks at once" '; общий\r\n03:> %s\r\n' "$(seq -s ' ' 1 31)"
    for month in $(seq 1 12); do
        local want=16
        ((month <= 200 - 16 * 12)) && want=17
        grep -qx "$(printf '%02d' "$month"):> $(seq -s ' ' 1 $want)"$'\r' "$d/YE2002.cnv" ||
            fail "200 commands: month $month is not days 1..$want: $(grep "^$(printf '%02d' "$month"):>" "$d/YE2002.cnv")"
    done
    expect_bytes "$d/YE2003.cnv" "marks and unmarks at once" '01:> %s\r\n' "$(seq -s ' ' 16 31)"

    # A save the folder's permissions refuse fails with a message and exit status 1, as an
    # ordinary user (root runs it as nobody, whom permissions stop).
    chmod 755 "$T"
    chmod 555 "$d"
    unprivileged "$cli" holiday mark 01.02.2001 --data-dir "$d" >"$T/out" 2>"$T/err"
    status=$?
    chmod 755 "$d"
    expect_status 1 "save into a read-only folder"
    expect_bytes "$T/err" "save into a read-only folder" \
        'trimelan-cli: Не удалось записать файл «%s»: нет прав доступа.\n' "$d/YE2001.cnv"
    grep -q '^02:>' "$d/YE2001.cnv" && fail "save into a read-only folder changed the file"
}

case_help() {
    use_locale C.UTF-8
    run --version
    expect_status 0 "--version"
    expect_bytes "$T/out" "--version" 'trimelan-cli %s\n' "$3"
    printf '%s\n' 'Коды выхода:' '  0  выполнено' '  1  не удалось прочитать или записать файл' \
        '  2  ошибка в командной строке или папка данных непригодна' \
        '  3  в пакетном файле или протоколе есть строки с ошибками' >"$T/codes"
    # Every command the tool lists, so that a new one keeps the conventions too.
    run --help
    local commands
    commands=$(sed -n '/^Команды:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p' "$T/out")
    [[ "$commands" == *calc*batch*service* ]] || fail "the general help lists no commands"
    for command in "" $commands; do
        # shellcheck disable=SC2086
        run $command --help
        expect_status 0 "$command --help"
        grep -q "^Использование: trimelan-cli ${command:-КОМАНДА}" "$T/out" || fail "$command --help"
        tail -n 5 "$T/out" >"$T/got-codes"
        expect_same "$T/got-codes" "$T/codes" "$command --help: the table of exit codes"
        [[ -z "$command" ]] && continue
        run "$command" --data-dir "$T" --help
        expect_status 0 "$command takes --data-dir"
    done
    run
    expect_status 2 "no command"
    run frob
    expect_status 2 "unknown command"
    expect_bytes "$T/err" "unknown command" \
        'trimelan-cli: неизвестная команда «frob»\nПодробнее: trimelan-cli --help\n'
    for words in "--frob" "calc --frob" "batch - -x"; do
        # shellcheck disable=SC2086
        run $words
        expect_status 2 "$words"
        grep -q '^trimelan-cli: неизвестный параметр «-' "$T/err" || fail "$words: $(cat "$T/err")"
    done
    # The operands of each command: a wrong number, or a year that is none, is refused first.
    local message
    while IFS='|' read -r words message; do
        # shellcheck disable=SC2086
        run $words --data-dir "$T"
        expect_status 2 "$words"
        # shellcheck disable=SC2059
        expect_bytes "$T/err" "$words" "trimelan-cli: $message\n"
    done <<'CASES'
calc 5|лишний аргумент «5»
leave --start 01.02.2025 --days 1 x|лишний аргумент «x»
month 2024|нужны два аргумента: ГОД МЕСЯЦ\nПодробнее: trimelan-cli month --help
year 2024 1|нужен один аргумент: ГОД\nПодробнее: trimelan-cli year --help
year 0|год «0» должен быть числом от 1 до 65535
month 2024 13|месяц «13» должен быть числом от 1 до 12
CASES
}

# Where the files go without --data-dir: a copy of the tool in a writable folder of its own, as an
# installation run by root has, writes nothing there unless the folder is a portable copy's.
case_places() {
    local bin="$T/bin" home="$T/home"
    mkdir "$bin" "$home"
    cp "$cli" "$bin/trimelan-cli"
    places() { env -i HOME="$home" "$bin/trimelan-cli" "$@" >"$T/out" 2>"$T/err"; status=$?; }

    places holiday mark 01.01.2001
    expect_status 0 "installed: mark"
    [[ "$(ls "$bin")" == "trimelan-cli" ]] || fail "installed: wrote beside the binary: $(ls "$bin")"
    [[ -f "$home/.local/share/trimelan/YE2001.cnv" ]] || fail "installed: no year file in XDG_DATA_HOME"
    [[ ! -e "$home/.config/trimelan" ]] || fail "installed: the tool made a settings folder"

    env -i HOME="$home" XDG_DATA_HOME="$T/xdg" "$bin/trimelan-cli" holiday mark 02.01.2001
    [[ -f "$T/xdg/trimelan/YE2001.cnv" ]] || fail "XDG_DATA_HOME is not followed"

    places calc --rule all --date1 31.12.2000 --count 2
    expect_bytes "$T/out" "installed: calc reads the per-user year file" '02.01.2001\n'

    : >"$bin/portable"
    places holiday mark 01.01.2002
    [[ -f "$bin/YE2002.cnv" ]] || fail "portable: the year file is not beside the binary"
    [[ ! -e "$home/.local/share/trimelan/YE2002.cnv" ]] || fail "portable: wrote the per-user folder"
}

# "-" is stdin for a file operand and stdout for --output.
case_dash() {
    local d="$T/data"
    mkdir "$d"
    printf '1 01.01.2000 10 ?\r\n' >"$T/in.txt"
    run batch "$T/in.txt" --rule all --no-skip-holidays --data-dir "$d"
    cp "$T/out" "$T/want.txt"
    "$cli" batch - --rule all --no-skip-holidays --data-dir "$d" <"$T/in.txt" >"$T/out" 2>"$T/err"
    expect_status 0 "batch from stdin"
    expect_same "$T/out" "$T/want.txt" "batch from stdin"
    run batch "$T/in.txt" --rule all --no-skip-holidays --data-dir "$d" --output -
    expect_same "$T/out" "$T/want.txt" "batch --output -"
    [[ ! -e ./- && ! -e "$d/-" ]] || fail "a file named - was written"
}

# A terminal on stdout gets the locale's encoding; a file the code page unless told.
case_terminal() {
    local d="$T/data"
    mkdir "$d"
    printf '1 01.01.2000 10 ?\r\n' >"$T/in.txt"
    on_terminal() {
        LC_ALL=C.UTF-8 script -qec "$(printf '%q ' "$cli" "$@")" /dev/null | tr -d '\r' >"$T/out"
    }
    on_terminal batch "$T/in.txt" --rule all --data-dir "$d"
    grep -q '^Nп/п|' "$T/out" || fail "batch on a UTF-8 terminal: $(od -c "$T/out" | head -3)"
    on_terminal batch "$T/in.txt" --rule all --data-dir "$d" --encoding cp1251
    printf 'Nп/п|' | iconv -f UTF-8 -t CP1251 >"$T/cp"
    grep -qF "$(cat "$T/cp")" "$T/out" || fail "batch --encoding cp1251 on a terminal"
    on_terminal month 2000 1 --data-dir "$d"
    grep -q '^Рабочих дней = ' "$T/out" || fail "month on a UTF-8 terminal"
    on_terminal batch "$T/in.txt" --rule all --data-dir "$d" --output "$T/table.txt"
    grep -qF "$(cat "$T/cp")" "$T/table.txt" || fail "a file from a terminal session is code page 1251"
}

# Under a UTF-8 locale, C and a code page 1251 locale: stdout in the locale's encoding whether it
# is a file or a pipe (--encoding overrides), files of --output in code page 1251, and every text
# input read by its bytes, so that what the tool printed reads back.
case_locales() {
    local d="$T/data" locale cp input
    mkdir "$d"
    printf '1 01.01.2000 10 ? отпуск\r\n' >"$T/utf8.txt"
    lines '1 01.01.2000 10 ? отпуск' >"$T/cp1251.txt"
    local table=('================================' 'Nп/п|  Дата1   |Дней|  Дата2   |'
        '----+----------+----+-----------' '   1 01.01.2000   10 10.01.2000 отпуск'
        '================================')
    local batch=(--rule all --no-skip-holidays --data-dir "$d")
    CP=CP1251 lines "${table[@]}" >"$T/want-cp1251"
    for locale in C.UTF-8 C "$cp1251_locale"; do
        use_locale "$locale"
        cp=UTF-8
        [[ "$locale" == "$cp1251_locale" ]] && cp=CP1251
        CP=$cp lines "${table[@]}" >"$T/want"
        for input in utf8 cp1251; do
            run batch "$T/$input.txt" "${batch[@]}"
            expect_same "$T/out" "$T/want" "$locale: the $input file's table on stdout"
        done
        run batch - "${batch[@]}" <"$T/utf8.txt"
        expect_same "$T/out" "$T/want" "$locale: the UTF-8 table from stdin"
        cp "$T/out" "$T/printed.txt"
        run batch "$T/printed.txt" "${batch[@]}"
        expect_same "$T/out" "$T/want" "$locale: the printed table read back"
        run batch "$T/utf8.txt" "${batch[@]}" --encoding cp1251
        grep -q 'Nп/п' "$T/out" && fail "$locale: --encoding cp1251 printed UTF-8"
        run batch "$T/utf8.txt" "${batch[@]}" --output "$T/table.txt"
        expect_same "$T/table.txt" "$T/want-cp1251" "$locale: --output is code page 1251"

        run month 2024 4 --data-dir "$d"
        [[ "$(LC_ALL=C grep -ac "^$(printf 'Рабочих' | iconv -f UTF-8 -t $cp)" "$T/out")" -gt 0 ]] ||
            fail "$locale: month | grep -c Рабочих"
        run year 2024 --data-dir "$d"
        [[ "$(LC_ALL=C awk -v word="$(printf 'Итого' | iconv -f UTF-8 -t $cp)" '$1 == word {print $2}' "$T/out")" == 248 ]] ||
            fail "$locale: year | awk Итого: $(tail -2 "$T/out")"
        run month 2024 4 --data-dir "$d" --encoding utf-8
        grep -q '^Рабочих' "$T/out" || fail "$locale: --encoding utf-8"

        run service --period 01.01.2000,31.12.2000 --data-dir "$d"
        cp "$T/out" "$T/protocol.txt"
        LC_ALL=C grep -aq "$(printf 'РЕЗУЛЬТАТ' | iconv -f UTF-8 -t $cp)" "$T/protocol.txt" ||
            fail "$locale: service printed $(head -c 80 "$T/protocol.txt" | od -c | head -3)"
        run service "$T/protocol.txt" --data-dir "$d"
        expect_same "$T/out" "$T/protocol.txt" "$locale: the printed protocol read back"
    done
}

# Every line on stderr starts with the program's name, but the pointer to --help; a file name's
# control characters are shown escaped, never sent to the terminal. The same under every locale
# (stderr is no terminal: UTF-8).
case_messages() {
    local d="$T/data" locale
    mkdir "$d"
    local name
    name=$(printf 'x\n\033[31mRED')
    printf '1 01.01.2000 10 ?\r\n2 ? ? ?\r\n3 01.01.2001 ? 01.01.2000\r\n' >"$T/in.txt"
    for locale in C.UTF-8 C "$cp1251_locale"; do
        use_locale "$locale"
        run batch "$T/$name" --data-dir "$d"
        expect_status 1 "$locale: batch of a strange name"
        expect_bytes "$T/err" "$locale: the name escaped" \
            'trimelan-cli: Не удалось прочитать файл «%s/x\\n\\033[31mRED»: нет такого файла или папки.\n' "$T"
        # The calculator's own words, the batch's lines, a usage error and a wrong protocol line.
        printf ' 1 01.01.2000 31.02.2000 +1.0:>\r\n' >"$T/p.txt"
        : >"$T/all-err"
        for words in "calc --date1 31.02.2001 --count 1" "batch $T/in.txt" "month 2024" \
            "service $T/p.txt" "holiday mark 31.02.2001"; do
            # shellcheck disable=SC2086
            run $words --data-dir "$d"
            [[ -s "$T/err" ]] || fail "$locale: $words said nothing"
            cat "$T/err" >>"$T/all-err"
        done
        grep -v -e '^trimelan-cli: ' -e '^Подробнее: trimelan-cli [a-z]* --help$' "$T/all-err" &&
            fail "$locale: a message line without the program's name"
        grep -q '^trimelan-cli: строка 2: ' "$T/all-err" || fail "$locale: the batch's line 2"
        grep -q '^Подробнее: trimelan-cli month --help$' "$T/all-err" || fail "$locale: the hint"
    done
}

# The same rules at every level and for every command, under every locale: --version after any
# command, unambiguous prefixes of --help and --version at the top level, --encoding on holiday,
# a year that holiday default cannot take is a wrong argument, and the commands that only read
# create no folder, neither --data-dir nor the per-user one.
case_every_level() {
    local locale command words commands
    printf '1 01.01.2000 10 ?\r\n' >"$T/in.txt"
    use_locale C.UTF-8
    run --help
    commands=$(sed -n '/^Команды:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p' "$T/out")
    [[ -n "$commands" ]] || fail "no commands in --help"
    for locale in C.UTF-8 C "$cp1251_locale"; do
        use_locale "$locale"
        for command in $commands; do
            run "$command" --version
            expect_status 0 "$locale: $command --version"
            expect_bytes "$T/out" "$locale: $command --version" 'trimelan-cli %s\n' "$3"
        done
        for words in --vers --v "calc --vers"; do
            # shellcheck disable=SC2086
            run $words
            expect_bytes "$T/out" "$locale: $words" 'trimelan-cli %s\n' "$3"
        done
        run --he
        expect_status 0 "$locale: --he"
        grep -q -- '--version' "$T/out" || fail "$locale: --he is no help"
        run --frob
        expect_status 2 "$locale: --frob"

        mkdir -p "$T/writes"
        run holiday mark 01.05.2001 --data-dir "$T/writes" --encoding utf-8
        expect_status 0 "$locale: holiday --encoding"
        run holiday default 2099 --data-dir "$T/writes"
        expect_status 2 "$locale: holiday default 2099"
        run holiday default 1500 --data-dir "$T/writes"
        expect_status 2 "$locale: holiday default 1500"

        for words in "calc --date1 01.01.2001 --count 3" "year 2024" "month 2024 4" \
            "batch $T/in.txt" "service --period 01.01.2000,31.12.2000" \
            "term --from 08.02.2025 --count 1 --unit months" "leave --start 22.04.2024 --days 28"; do
            # shellcheck disable=SC2086
            run $words --data-dir "$T/none"
            [[ $status == 0 || $status == 3 ]] || fail "$locale: $words: exit $status: $(cat "$T/err")"
            [[ -e "$T/none" ]] && fail "$locale: $words made its --data-dir"
            mkdir -p "$T/home"
            # shellcheck disable=SC2086
            HOME="$T/home" XDG_DATA_HOME="" XDG_CONFIG_HOME="" "$cli" $words >/dev/null 2>&1
            [[ -z "$(ls -A "$T/home")" ]] && rmdir "$T/home" || fail "$locale: $words made $(find "$T/home")"
        done
    done
}

run_case "$case_name" "$@"
