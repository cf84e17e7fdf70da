# The locales the shell tests run the tools under; sourced after shell_preamble.sh.
#   use_cp1251_locale   makes ru_RU.CP1251 with localedef in $T/locale (a Debian system ships no
#                       code page 1251 locale) and sets LC_ALL to it, LOCPATH to the folder
#   use_locale NAME     sets LC_ALL to NAME (C, C.UTF-8, ...), the made locale still in reach
cp1251_locale="ru_RU.CP1251"

use_cp1251_locale() {
    if [[ ! -d "$T/locale/$cp1251_locale" ]]; then
        mkdir -p "$T/locale"
        localedef -i ru_RU -f CP1251 "$T/locale/$cp1251_locale" >"$T/localedef.log" 2>&1 || {
            cat "$T/localedef.log" >&2
            echo "localedef made no $cp1251_locale (the locales package: scripts/setup-debian.sh test)" >&2
            return 1
        }
    fi
    export LOCPATH="$T/locale" LC_ALL="$cp1251_locale"
    unset LANG LANGUAGE
}

use_locale() {
    export LC_ALL="$1"
}
