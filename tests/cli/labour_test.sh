#!/usr/bin/env bash
# End-to-end runs of "trimelan-cli term" and "trimelan-cli leave" over the official production
# calendars of 2024 and 2025 (and January 2026), written as year files into the data folder.
# Each case was worked out by hand from articles 14 and 120 of the Labour Code; the reasons are
# beside them. Checks the exact bytes on stdout and stderr and the exit status.
#
# Usage: labour_test.sh PATH-TO-trimelan-cli CASE
set -uo pipefail

cli="$1"
case_name="$2"
command_words=()
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"

d="$T/data"
mkdir "$d"
# Days off (MM:>), of them the transferred ones (MM:T>), worked Saturdays (MM:W>).
printf '%s\r\n' '01:> 1 2 3 4 5 6 7 8' '02:> 23' '03:> 8' '04:> 29 30' '04:T> 29 30' '04:W> 27' \
    '05:> 1 9 10' '05:T> 10' '06:> 12' '11:> 4' '11:W> 2' '12:> 30 31' '12:T> 30 31' \
    '12:W> 28' >"$d/YE2024.cnv"
printf '%s\r\n' '01:> 1 2 3 4 5 6 7 8' '02:> 23' '03:> 8' '05:> 1 2 8 9' '05:T> 2 8' \
    '06:> 12 13' '06:T> 13' '11:> 3 4' '11:T> 3' '11:W> 1' '12:> 31' '12:T> 31' >"$d/YE2025.cnv"
printf '%s\r\n' '01:> 1 2 3 4 5 6 7 8 9' '01:T> 9' >"$d/YE2026.cnv"

# term ARGS... EXPECTED-LINES...: the term's lines on stdout (UTF-8), nothing on stderr.
expect_term() {
    local why="$1" args="$2"
    shift 2
    # shellcheck disable=SC2086
    run term --data-dir "$d" --encoding utf-8 $args
    expect_status 0 "$why"
    printf '%s\n' "$@" >"$T/want"
    expect_same "$T/out" "$T/want" "$why"
    expect_bytes "$T/err" "$why: no message" ''
}

case_term() {
    expect_term "31.01 + 1 month: no 31.02, so the last day of February, a Friday" \
        "--from 31.01.2025 --count 1 --unit months" 28.02.2025
    expect_term "30.01 + 1 month in a leap year" "--from 30.01.2024 --count 1 --unit months" \
        29.02.2024
    expect_term "29.02 + 1 year: no 29.02.2025" "--from 29.02.2024 --count 1 --unit years" \
        28.02.2025
    expect_term "08.03.2025 is a Saturday and a holiday, 09.03 a Sunday" \
        "--from 08.02.2025 --count 1 --unit months" 10.03.2025 \
        '08.03.2025 → 10.03.2025: нерабочий день'
    expect_term "03.01.2025 lies inside the New Year holidays 1-8 January" \
        "--from 03.12.2024 --count 1 --unit months" 09.01.2025 \
        '03.01.2025 → 09.01.2025: нерабочий день'
    expect_term "10 calendar days include the days off and end on Christmas" \
        "--from 28.12.2024 --count 10 --unit days" 09.01.2025 \
        '07.01.2025 → 09.01.2025: нерабочий день'
    expect_term "2 weeks from Tuesday 24.12.2024 end on Tuesday 07.01.2025" \
        "--from 24.12.2024 --count 2 --unit weeks" 09.01.2025 \
        '07.01.2025 → 09.01.2025: нерабочий день'
    expect_term "02.05.2025 is a transferred day off; 03-04.05 the weekend" \
        "--from 02.04.2025 --count 1 --unit months" 05.05.2025 \
        '02.05.2025 → 05.05.2025: нерабочий день'
    expect_term "the same without the calendar: 26.04, 29.04, 30.04" \
        "--from 25.04.2024 --count 3 --unit days --working --no-skip-holidays" 30.04.2024
    expect_term "six-day week: Saturday 26.04.2025 is a working day" \
        "--from 26.03.2025 --count 1 --unit months --rule no-sundays" 26.04.2025
    expect_term "without the move" "--from 03.12.2024 --count 1 --unit months --no-move" 03.01.2025

    # In code page 1251 the arrow, which it lacks, is "->".
    run term --data-dir "$d" --from 08.02.2025 --count 1 --unit months
    expect_bytes "$T/out" "code page 1251" '10.03.2025\n08.03.2025 -> 10.03.2025: \xed\xe5\xf0\xe0\xe1\xee\xf7\xe8\xe9 \xe4\xe5\xed\xfc\n'
}

case_leave() {
    run leave --data-dir "$d" --start 25.02.2025 --days 11
    expect_status 0 "leave"
    expect_bytes "$T/out" "ends the day before the holiday 08.03, back after it and Sunday" \
        '07.03.2025\n10.03.2025\n'
    expect_bytes "$T/err" "no message" ''

    run leave --earned --from 01.01.2025 --to 14.06.2025 --annual 28
    expect_status 0 "earned"
    expect_bytes "$T/out" "5 months and 14 days: the rest is dropped, 5 x 28 / 12" '11,67\n'
    run leave --earned --from 01.01.2025 --to 15.06.2025 --annual 28
    expect_bytes "$T/out" "5 months and 15 days: the rest is a month, 6 x 28 / 12" '14,00\n'
}

# What needs the kinds of day: worked Saturdays count as working days, and transferred days off
# count in a leave while statutory holidays do not.
case_kinds() {
    expect_term "3 working days: 26.04, the worked Saturday 27.04, then past 29-30.04 and 01.05" \
        "--from 25.04.2024 --count 3 --unit days --working" 02.05.2024

    # 29-30.04 and 10.05.2024 are transferred and count; 01.05 and 09.05 do not.
    run leave --data-dir "$d" --start 22.04.2024 --days 28
    expect_status 0 "May holidays"
    expect_bytes "$T/out" "May holidays: 9 + 7 + 12 days, back on Wednesday" '21.05.2024\n22.05.2024\n'
    run leave --data-dir "$d" --start 01.05.2024 --days 28
    expect_bytes "$T/out" "from 01.05.2024: 7 + 21 days" '30.05.2024\n31.05.2024\n'
    run leave --data-dir "$d" --start 25.12.2024 --days 14
    expect_bytes "$T/out" "over the New Year: 7 days, 01-08.01 not counted, 7 days" \
        '15.01.2025\n16.01.2025\n'
    expect_bytes "$T/err" "no message" ''
}

# The same cases over the official calendars the program ships, as `holiday default` writes them.
case_shipped() {
    d="$T/shipped"
    mkdir "$d"
    local year
    for year in 2024 2025 2026; do
        "$cli" holiday default "$year" --data-dir "$d" >/dev/null 2>&1 ||
            fail "holiday default $year"
    done
    case_term
    case_kinds
    case_leave
}

# Over the shipped calendars alone (an empty data folder): only the holidays art. 112 part 1 names
# extend a leave (art. 120); the days off of the presidential decrees of 2020 and 2021 count in
# it like any transferred day off.
case_statutory() {
    local shipped="$T/shipped-only" args out
    mkdir "$shipped"
    while IFS='|' read -r args out; do
        # shellcheck disable=SC2086
        run $args --data-dir "$shipped" --encoding utf-8
        expect_status 0 "$args"
        # shellcheck disable=SC2059
        expect_bytes "$T/out" "$args" "$out"
        expect_bytes "$T/err" "$args: no message" ''
    done <<'CASES'
leave --start 01.04.2020 --days 28|28.04.2020\n12.05.2020\n
leave --start 15.06.2020 --days 14|28.06.2020\n29.06.2020\n
leave --start 25.10.2021 --days 14|08.11.2021\n09.11.2021\n
leave --start 01.05.2021 --days 10|12.05.2021\n13.05.2021\n
CASES
    # 01.04.2020: April holds no holiday, 28 days end on 28.04; 29.04-11.05 are decreed days
    # off and the May holidays, so work resumes on Tuesday 12.05. 15.06.2020: 24.06 (the
    # decree's day) counts, so 14 days end on Sunday 28.06. 25.10.2021: of 30.10-07.11 only
    # 04.11 is a holiday, 14 days + 1 end on Monday 08.11. 01.05.2021: 01.05 and 09.05 are
    # holidays, 02-08.05 count (03 and 10.05 transferred, 04-07.05 decreed): 12 days, 01-12.05.

    # The month's holidays are those of the article; the other days off have their own row.
    run month 2024 4 --data-dir "$shipped" --encoding utf-8
    grep -qx 'Праздников = 0' "$T/out" || fail "April 2024 has no holiday (29-30.04 transferred)"
    grep -qx 'Перенесенных и нерабочих дней = 2' "$T/out" || fail "April 2024: 29 and 30 April"
    run month 2020 4 --data-dir "$shipped" --encoding utf-8
    grep -qx 'Праздников = 0' "$T/out" || fail "April 2020: decreed days are no holidays"
    grep -qx 'Перенесенных и нерабочих дней = 30' "$T/out" || fail "April 2020: 30 decreed days"
    run month 2020 5 --data-dir "$shipped" --encoding utf-8
    grep -qx 'Праздников = 2' "$T/out" || fail "May 2020: 1 and 9 May"
    [[ -z "$(ls "$shipped")" ]] || fail "the calculations wrote files: $(ls "$shipped")"
}

# Terms from a start and before a date, probation, calendar-day and child-care leaves and the
# hours norm, over the shipped calendars alone. Each row: the command, its stdout (UTF-8); the
# reasons, worked by hand from the articles named, are in the comments above each group.
case_deadlines() {
    local shipped="$T/shipped-only" args out
    mkdir "$shipped"
    while IFS='|' read -r args out; do
        [[ -z "$args" || "$args" == '#'* ]] && continue
        # shellcheck disable=SC2086
        run $args --data-dir "$shipped" --encoding utf-8
        expect_status 0 "$args"
        # shellcheck disable=SC2059
        expect_bytes "$T/out" "$args" "$out"
        expect_bytes "$T/err" "$args: no message" ''
    done <<'CASES'
# Art. 14 part 1: the first day counts. 15.01.2025 + 3 months: the day before 15.04. 31.01 + 1
# month: February has no 31st. 2 weeks from 25.12.2024 end on Christmas 07.01.2025, then 08.01.
term --start 15.01.2025 --count 3 --unit months|14.04.2025\n
term --start 31.01.2025 --count 1 --unit months|28.02.2025\n
term --start 25.12.2024 --count 2 --unit weeks|09.01.2025\n07.01.2025 → 09.01.2025: нерабочий день\n
# Deadlines before a date. Leave pay for a leave from 12.05.2025 (art. 136): 09-11.05 lie between,
# 08.05 is a transferred day off. Notice 2 weeks before 24.03.2025 (art. 123). A warning 2 months
# before 09.01.2025 (art. 180) falls on Saturday 09.11.2024. 2 weeks before 22.01.2025 is the
# holiday 08.01: back past the holidays, 30-31.12 (transferred), Sunday 29.12, to the worked
# Saturday 28.12.2024.
term --before 12.05.2025 --count 3 --unit days|07.05.2025\n08.05.2025 → 07.05.2025: нерабочий день, крайний срок - предыдущий рабочий день\n
term --before 12.05.2025 --count 3 --unit days --no-move|08.05.2025\n
term --before 24.03.2025 --count 2 --unit weeks|10.03.2025\n
term --before 09.01.2025 --count 2 --unit months|08.11.2024\n09.11.2024 → 08.11.2024: нерабочий день, крайний срок - предыдущий рабочий день\n
term --before 22.01.2025 --count 2 --unit weeks|28.12.2024\n08.01.2025 → 28.12.2024: нерабочий день, крайний срок - предыдущий рабочий день\n
# Probation (art. 70): 3 months from 15.01.2025 to 14.04; sick leave 03-07.02 and leave without
# pay 10-11.03 extend it by 7 days. 3 months from 10.02.2025 end on the holiday 09.05: said, and
# with --move moved past the weekend (art. 14 part 4).
probation --start 15.01.2025 --months 3|14.04.2025\n
probation --start 15.01.2025 --months 3 --absence 10.03.2025,11.03.2025 --absence 03.02.2025,07.02.2025|21.04.2025\n
probation --start 10.02.2025 --months 3|09.05.2025\n09.05.2025: нерабочий день, окончание испытания не переносится\n
probation --start 10.02.2025 --months 3 --move|12.05.2025\n09.05.2025 → 12.05.2025: нерабочий день\n
probation --start 23.12.2024 --weeks 2|05.01.2025\n05.01.2025: нерабочий день, окончание испытания не переносится\n
# Maternity leave of 140 calendar days from 15.04.2025 (art. 255) counts 01.05, 09.05 and 12.06:
# 16 + 31 + 30 + 31 + 31 + 1 days, to Monday 01.09; as an annual leave it would end 04.09.
leave --start 15.04.2025 --days 140 --calendar-days|01.09.2025\n02.09.2025\n
leave --start 15.04.2025 --days 140|04.09.2025\n05.09.2025\n
# Child care (art. 256) to the day before the age: born 29.02.2024, 1,5 years on 29.08.2025; 3
# years on 28.02.2027, since 2027 has no 29.02 (art. 14 part 3).
leave --child-care --birth 29.02.2024 --until 1.5|28.08.2025\n29.08.2025\n
leave --child-care --birth 29.02.2024 --until 3|27.02.2027\n01.03.2027\n
leave --child-care --birth 03.07.2023 --until 1,5|02.01.2025\n09.01.2025\n
# The norm of Q1 2025: January 17 days, February 20, March 21 with the shortened 07.03 (art.
# 95): 58 x 8 - 1 = 463 h; at 38,5 h 58 x 7,7 - 1. Sick leave 03-09.02 is 5 days (40 h), 06-10.03
# three days, one shortened (23 h).
norm --from 01.01.2025 --to 31.03.2025|Период 01.01.2025-31.03.2025\nРабочих дней = 58\nСокращенных дней = 1\nНорма часов (40 ч/нед) = 463\n
norm --from 01.01.2025 --to 31.03.2025 --hours 38,5|Период 01.01.2025-31.03.2025\nРабочих дней = 58\nСокращенных дней = 1\nНорма часов (38,5 ч/нед) = 445,6\n
norm --from 01.01.2025 --to 31.03.2025 --absence 06.03.2025,10.03.2025 --absence 03.02.2025,09.02.2025|Период 01.01.2025-31.03.2025\nРабочих дней = 58\nСокращенных дней = 1\nНорма часов (40 ч/нед) = 463\nОтсутствие 03.02.2025-09.02.2025: рабочих дней = 5, сокращенных = 0, часов = 40\nОтсутствие 06.03.2025-10.03.2025: рабочих дней = 3, сокращенных = 1, часов = 23\nНорма часов за вычетом отсутствий = 400\n
# A week of 4 hours has days of 0,8 h: the shortened 07.03.2025 loses its 0,8 h, not an hour
# (art. 95 part 1 shortens the day itself), so March 2025 is 21 x 0,8 - 0,8 = 16, never less.
month 2025 3 --hours 4|Рабочих дней = 21\nСуббот = 5\nВоскресений = 5\nПраздников = 1\nПраздников поверх рабочих дней = 0\nПраздников поверх суббот = 1\nПраздников поверх воскресений = 0\nРабочих суббот и воскресений = 0\nПеренесенных и нерабочих дней = 0\nСокращенных дней = 1\nНорма часов (40 ч/нед) = 167\nНорма часов (36 ч/нед) = 150,2\nНорма часов (24 ч/нед) = 99,8\nНорма часов (4 ч/нед) = 16\n
norm --from 07.03.2025 --to 07.03.2025 --hours 1|Период 07.03.2025-07.03.2025\nРабочих дней = 1\nСокращенных дней = 1\nНорма часов (1 ч/нед) = 0\n
CASES
    [[ -z "$(ls "$shipped")" ]] || fail "the calculations wrote files: $(ls "$shipped")"
}

# An empty data folder: the shipped calendars end with 2027, and a calculation that needed the
# holidays of a later year says so on stderr once, and still succeeds. Without holidays, or with
# no day to look at, nothing is said.
case_no_holidays() {
    local empty="$T/empty" args out warning
    mkdir "$empty"
    while IFS='|' read -r args out warning; do
        # shellcheck disable=SC2086
        run $args --data-dir "$empty" --encoding utf-8
        expect_status 0 "$args"
        # shellcheck disable=SC2059
        expect_bytes "$T/out" "$args" "$out"
        if [[ -n "$warning" ]]; then
            expect_bytes "$T/err" "$args: the warning" \
                'trimelan-cli: предупреждение: %s праздники не заданы\n' "$warning"
        else
            expect_bytes "$T/err" "$args: no warning" ''
        fi
    done <<'CASES'
term --from 15.01.2031 --count 1 --unit months|17.02.2031\n15.02.2031 → 17.02.2031: нерабочий день\n|Для 2031 года
term --from 01.12.2029 --count 300 --unit days --working|24.01.2031\n|Для 2029-2031 годов
leave --start 25.12.2027 --days 14|07.01.2028\n10.01.2028\n|Для 2028 года
term --from 15.01.2031 --count 1 --unit months --no-skip-holidays|17.02.2031\n15.02.2031 → 17.02.2031: нерабочий день\n|
term --from 15.01.2031 --count 1 --unit months --no-move|15.02.2031\n|
term --from 15.01.2027 --count 1 --unit months|15.02.2027\n|
CASES
    [[ -z "$(ls "$empty")" ]] || fail "the calculations wrote files: $(ls "$empty")"
}

case_errors() {
    local bad
    while IFS='|' read -r bad message; do
        # shellcheck disable=SC2086
        run $bad --data-dir "$d"
        expect_status 2 "$bad"
        expect_bytes "$T/out" "$bad: nothing on stdout" ''
        # Every message starts with the program's name; the table gives it where the tool's
        # own words follow, and the texts of the core stand without it.
        [[ "$message" == trimelan-cli:* ]] || message="trimelan-cli: $message"
        expect_bytes "$T/err" "$bad: the message" '%s\n' "$message"
    done <<'CASES'
term --from 31.02.2025 --count 1 --unit days|Бестолочь! Это="31.02.2025" НЕ корректная Дата !
term --from 01.02.2025 --count -1 --unit days|trimelan-cli: недопустимое значение «-1» параметра «--count» (нужно целое число от 0 до 2147483647)
term --from 01.02.2025 --count 2147483648 --unit days|trimelan-cli: недопустимое значение «2147483648» параметра «--count» (нужно целое число от 0 до 2147483647)
term --from 01.02.2025 --count 1 --unit fortnights|trimelan-cli: недопустимое значение «fortnights» параметра «--unit» (допустимы days, weeks, months, years)
term --from 01.02.2025 --count 1|trimelan-cli: не указан параметр «--unit»
term --count 1 --unit days|trimelan-cli: не указан параметр «--from», «--start» или «--before»
term --from 01.02.2025 --count 1 --unit weeks --working|Рабочими могут быть только дни, не недели, месяцы или годы !
term --from 31.12.9999 --count 30000000 --unit days|Срок оканчивается после 31.12.65535 !
term --from 01.01.2025 --count 63600 --unit years|Срок оканчивается после 31.12.65535 !
leave --start 01.01.2025 --days 0|trimelan-cli: недопустимое значение «0» параметра «--days» (нужно целое число от 1 до 2147483647)
leave --start 01.01.2025|trimelan-cli: не указан параметр «--days»
leave --start 31.12.9999 --days 2147483647|Срок оканчивается после 31.12.65535 !
leave --earned --from 15.06.2025 --to 14.06.2025 --annual 28|Бестолочь! Вероятно перепутаны Начальная и Конечная Даты !!!
leave --earned --from 01.01.2025 --to 14.06.2025 --annual 367|trimelan-cli: недопустимое значение «367» параметра «--annual» (нужно целое число от 1 до 366)
leave --earned --from 1.1.2025 --to 14.06.2025 --annual 28|Бестолочь! Это="1.1.2025" НЕ корректная Дата !
leave --earned --from 01.01.2025 --to 14.06.2025|trimelan-cli: не указан параметр «--annual»
leave --start 01.01.2025 --days 5 --annual 28|trimelan-cli: параметр «--annual» нужен только с «--earned»
leave --child-care --birth 29.02.2024 --until 2|trimelan-cli: недопустимое значение «2» параметра «--until» (допустимы 1.5 и 3)
leave --child-care --birth 29.02.2024 --until 3 --days 5|trimelan-cli: параметр «--days» не нужен с «--child-care»
leave --start 01.01.2025 --days 5 --birth 29.02.2024|trimelan-cli: параметр «--birth» нужен только с «--child-care»
leave --earned --child-care --birth 29.02.2024 --until 3|trimelan-cli: параметры «--earned» и «--child-care» несовместимы
term --start 01.02.2025 --count 0 --unit days|Срок от первого дня должен быть не короче одного дня, недели или месяца !
term --from 01.02.2025 --start 01.02.2025 --count 1 --unit days|trimelan-cli: параметры «--from» и «--start» несовместимы
term --count 1 --unit days --working --before 01.02.2025|Срок до даты считается в календарных днях, неделях или месяцах !
probation --start 15.01.2025 --months 0|Срок испытания 0 мес.: испытание не короче одного дня !
probation --start 15.01.2025 --months 7|Срок испытания 7 мес. больше шести месяцев (ст. 70 ТК РФ): с 15.01.2025 не позже 14.07.2025 !
probation --start 15.01.2025 --months 3 --weeks 2|trimelan-cli: параметры «--months» и «--weeks» несовместимы
probation --start 15.01.2025|trimelan-cli: не указан срок испытания: «--months», «--weeks» или «--days»
probation --start 15.01.2025 --months 3 --absence 10.01.2025,16.01.2025|Отсутствие 10.01.2025-16.01.2025 начинается раньше испытания (15.01.2025) !
probation --start 15.01.2025 --months 3 --absence 15.04.2025,16.04.2025|Отсутствие 15.04.2025-16.04.2025 начинается после конца испытания (14.04.2025) !
probation --start 15.01.2025 --months 3 --absence 01.02.2025,05.02.2025 --absence 05.02.2025,12.02.2025|Отсутствия 01.02.2025-05.02.2025 и 05.02.2025-12.02.2025 пересекаются !
probation --start 15.01.2025 --months 3 --absence 01.02.2025|trimelan-cli: значение «01.02.2025» параметра «--absence» должно быть двумя датами через запятую: ДАТА,ДАТА
probation --start 15.01.2025 --months 3 --absence 01.02.2025,31.02.2025|Бестолочь! Это="31.02.2025" НЕ корректная Дата !
norm --from 01.01.2025 --to 31.03.2025 --hours 41|Бестолочь! Это="41" НЕ корректное количество часов в неделю (от 1 до 40, можно с десятыми: 38,5) !
norm --from 01.01.2025 --to 31.03.2025 --absence 25.03.2025,02.04.2025|Отсутствие 25.03.2025-02.04.2025 выходит за период 01.01.2025-31.03.2025 !
norm --from 31.03.2025 --to 01.01.2025|Бестолочь! Вероятно перепутаны Начальная и Конечная Даты !!!
CASES
}

run_case "$case_name" "$@"
