#!/usr/bin/env bash
# End-to-end runs of "trimelan-cli leave --balance" and "leave --compensation": the working years
# by art. 121, the balance, and the compensation on dismissal by art. 127 and п. 28 and 35 of the
# leave rules; and of "trimelan-cli avgdays", the days for average pay by Regulation 922. Each case was worked out by hand; the reasons are beside them. Checks the exact
# bytes on stdout and stderr and the exit status.
#
# Usage: leave_accounts_test.sh PATH-TO-trimelan-cli CASE
set -uo pipefail

cli="$1"
case_name="$2"
command_words=()
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"

# run ARGS... then the expected lines (UTF-8) on stdout, nothing on stderr, exit 0.
expect_lines() {
    local why="$1"
    shift
    local args=()
    while (($# > 0)) && [[ $1 != '=' ]]; do
        args+=("$1")
        shift
    done
    shift
    run "${args[@]}" --encoding utf-8
    expect_status 0 "$why"
    printf '%s\n' "$@" >"$T/want"
    expect_same "$T/out" "$T/want" "$why"
    expect_bytes "$T/err" "$why: no message" ''
}

case_balance() {
    # 2020 a whole year; 2021 moved 6 days by 20 unpaid days; 07.01-15.03.2022 is 2 months and
    # 9 days, the rest dropped: 2 x 28 / 12 = 4,666...; 60,666... less 50 used, up to hundredths.
    expect_lines "balance" leave --balance --hired 01.01.2020 --until 15.03.2022 --annual 28 \
        --unpaid 01.03.2021,20.03.2021 --used 50 = \
        'Рабочий год 1: 01.01.2020–31.12.2020, сдвиг 0 дн.; полный год; 28,00 дн.' \
        'Рабочий год 2: 01.01.2021–06.01.2022, сдвиг 6 дн. (без сохранения зарплаты 20 дн., сверх 14: 6 дн.); полный год; 28,00 дн.' \
        'Рабочий год 3: 07.01.2022–06.01.2023 (не завершён), сдвиг 0 дн.; по 15.03.2022 засчитано 2 мес. 9 дн.: остаток меньше половины месяца отброшен (п. 35) = 2 мес.; 4,67 дн.' \
        'Заработано: 60,67 дн.' 'Использовано: 50 дн.' 'Остаток: 10,67 дн.'
    # A child-care leave of June to November 2020 (183 days) moves the year by all of them, and
    # several periods of one kind may be given.
    expect_lines "excluded" leave --balance --hired 01.02.2020 --until 02.08.2021 --annual 28 \
        --excluded 01.06.2020,31.08.2020 --excluded 01.09.2020,30.11.2020 = \
        'Рабочий год 1: 01.02.2020–02.08.2021, сдвиг 183 дн. (не входит в стаж 183 дн.); полный год; 28,00 дн.' \
        'Заработано: 28,00 дн.' 'Использовано: 0 дн.' 'Остаток: 28,00 дн.'
}

case_compensation() {
    expect_lines "23 months" leave --compensation --hired 01.01.2024 --dismissed 30.11.2025 \
        --annual 28 = \
        'Рабочий год 1: 01.01.2024–31.12.2024, сдвиг 0 дн.; полный год; 28,00 дн.' \
        'Рабочий год 2: 01.01.2025–31.12.2025 (не завершён), сдвиг 0 дн.; по 30.11.2025 засчитано 11 мес. 0 дн.: целые месяцы = 11 мес.; 25,67 дн.' \
        'Заработано: 53,67 дн.' 'Использовано: 0 дн.' \
        'Компенсация: 53,67 дн., с округлением в пользу работника 54 дн.'
    expect_lines "5 months 15 days on reduction" leave --compensation --hired 01.01.2025 \
        --dismissed 15.06.2025 --annual 28 --reason reduction = \
        'Рабочий год 1: 01.01.2025–31.12.2025 (не завершён), сдвиг 0 дн.; по 15.06.2025 засчитано 5 мес. 15 дн.: от 5,5 мес. при увольнении по причине из п. 28 - полные дни; 28,00 дн.' \
        'Заработано: 28,00 дн.' 'Использовано: 0 дн.' 'Компенсация: 28,00 дн.'
    expect_lines "11 months of a first year" leave --compensation --hired 01.01.2025 \
        --dismissed 30.11.2025 --annual 28 --used 30 = \
        'Рабочий год 1: 01.01.2025–31.12.2025 (не завершён), сдвиг 0 дн.; по 30.11.2025 засчитано 11 мес. 0 дн.: не меньше 11 мес. в первом рабочем году - полные дни (п. 28); 28,00 дн.' \
        'Заработано: 28,00 дн.' 'Использовано: 30 дн.' \
        'Компенсация: 0,00 дн.; использовано сверх заработанного 2,00 дн.'

    # The text in code page 1251 without --encoding.
    run leave --compensation --hired 01.01.2025 --dismissed 31.12.2025 --annual 28
    expect_status 0 "code page 1251"
    printf '%s\n' 'Рабочий год 1: 01.01.2025–31.12.2025, сдвиг 0 дн.; полный год; 28,00 дн.' \
        'Заработано: 28,00 дн.' 'Использовано: 0 дн.' 'Компенсация: 28,00 дн.' |
        iconv -f UTF-8 -t CP1251 >"$T/want"
    expect_same "$T/out" "$T/want" "code page 1251"
}

case_avgdays() {
    # A sick leave of 21 days in June 2024: 29,3 / 30 x 9 = 8,79; 11 x 29,3 + 8,79 (п. 10).
    expect_lines "sick leave" avgdays --event 15.03.2025 --exclude 10.06.2024,30.06.2024 = \
        'Расчётный период: 01.03.2024–28.02.2025' \
        'Месяц    Дней  Исключено  Дней для среднего' \
        '03.2024    31          0              29,30' '04.2024    30          0              29,30' \
        '05.2024    31          0              29,30' '06.2024    30         21               8,79' \
        '07.2024    31          0              29,30' '08.2024    31          0              29,30' \
        '09.2024    30          0              29,30' '10.2024    31          0              29,30' \
        '11.2024    30          0              29,30' '12.2024    31          0              29,30' \
        '01.2025    31          0              29,30' '02.2025    28          0              29,30' \
        'Итого                                331,09'
    # Every day excluded: the 12 months before (п. 6), whole: 351,60.
    run avgdays --event 15.03.2025 --exclude 01.03.2024,30.06.2024 --exclude 01.07.2024,28.02.2025 \
        --encoding utf-8
    expect_status 0 "every day excluded"
    head -2 "$T/out" >"$T/head"
    printf '%s\n' 'Период 01.03.2024–28.02.2025: исключены все дни, берутся 12 месяцев до него (п. 6 Положения)' \
        'Расчётный период: 01.03.2023–29.02.2024' >"$T/want"
    expect_same "$T/head" "$T/want" "every day excluded"
    tail -1 "$T/out" >"$T/tail"
    printf '%s\n' 'Итого                                351,60' >"$T/want"
    expect_same "$T/tail" "$T/want" "every day excluded: the total"
}

case_errors() {
    local bad
    while IFS='|' read -r bad message; do
        # shellcheck disable=SC2086
        run $bad
        expect_status 2 "$bad"
        expect_bytes "$T/out" "$bad: nothing on stdout" ''
        # Every message starts with the program's name; the table gives it where the tool's
        # own words follow, and the texts of the core stand without it.
        [[ "$message" == trimelan-cli:* ]] || message="trimelan-cli: $message"
        expect_bytes "$T/err" "$bad: the message" '%s\n' "$message"
    done <<'CASES'
leave --compensation --hired 02.02.2021 --dismissed 01.01.2020 --annual 28|Дата 01.01.2020 раньше дня приёма 02.02.2021 !
leave --balance --hired 01.02.2020 --until 01.01.2021 --annual 28 --unpaid 20.01.2020,05.02.2020|Период 20.01.2020–05.02.2020 лежит вне работы с 01.02.2020 по 01.01.2021 !
leave --balance --hired 01.02.2020 --until 01.01.2021 --annual 28 --unpaid 10.03.2020,20.03.2020 --excluded 01.03.2020,10.03.2020|Периоды 01.03.2020–10.03.2020 и 10.03.2020–20.03.2020 пересекаются !
leave --balance --hired 01.02.2020 --until 01.01.2021 --annual 367|trimelan-cli: недопустимое значение «367» параметра «--annual» (нужно целое число от 1 до 366)
leave --balance --hired 01.02.2020 --until 01.01.2021 --annual 0|trimelan-cli: недопустимое значение «0» параметра «--annual» (нужно целое число от 1 до 366)
leave --balance --hired 01.02.2020 --until 01.01.2021 --annual 28 --used -1|trimelan-cli: недопустимое значение «-1» параметра «--used» (нужно целое число от 0 до 2147483647)
leave --balance --hired 01.02.2020 --until 01.01.2021 --annual 28 --unpaid 01.03.2020|trimelan-cli: в «--unpaid 01.03.2020» нужны ДАТА1,ДАТА2
leave --balance --hired 01.02.2020 --until 01.01.2021 --annual 28 --excluded 01.03.2020,31.02.2020|Бестолочь! Это="31.02.2020" НЕ корректная Дата !
leave --balance --hired 01.02.2020 --annual 28 --dismissed 01.01.2021|trimelan-cli: параметр «--dismissed» нужен только с «--compensation»
leave --compensation --hired 01.02.2020 --dismissed 01.01.2021 --annual 28 --until 01.01.2021|trimelan-cli: параметр «--until» не нужен с «--compensation»
leave --compensation --hired 01.02.2020 --dismissed 01.01.2021 --annual 28 --reason fired|trimelan-cli: недопустимое значение «fired» параметра «--reason» (допустимы general, reduction)
leave --compensation --hired 01.02.2020 --annual 28|trimelan-cli: не указан параметр «--dismissed»
leave --balance --compensation --hired 01.02.2020 --annual 28|trimelan-cli: параметры «--balance» и «--compensation» не совместимы
avgdays --event 31.12.1583|Событие 31.12.1583 раньше 1584 года: расчётный период начался бы до 1583 года !
avgdays --event 15.03.2025 --exclude 10.06.2024,30.06.2024 --exclude 01.06.2024,10.06.2024|Периоды 01.06.2024–10.06.2024 и 10.06.2024–30.06.2024 пересекаются !
avgdays --event 15.03.2025 --exclude 10.06.2024|trimelan-cli: в «--exclude 10.06.2024» нужны ДАТА1,ДАТА2
avgdays --exclude 10.06.2024,30.06.2024|trimelan-cli: не указан параметр «--event»
CASES

    use_locale C.UTF-8
    run leave --balance --help
    expect_status 0 "--help"
    grep -q -- '--compensation --hired ДАТА --dismissed ДАТА' "$T/out" || fail "--help"
}

run_case "$case_name" "$@"
