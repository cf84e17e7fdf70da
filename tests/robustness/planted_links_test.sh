#!/usr/bin/env bash
# A shared data folder turned against the clerk by another user, end to end with two real users:
# the clerk (root, then nobody) runs trimelan-cli on a data folder where another user (nobody,
# then a user without an account) has planted a link or the lock. In a folder others may write
# to (1777, 0777) a link out of the folder, to another user's file, a dangling one and one
# another user owns are refused with the link named and the year file as it was; the clerk's
# own link within the folder still works; in the clerk's own 0700 folder links are written
# through. A planted lock link, a foreign 0600 lock and a held lock are refused naming the lock
# (and its holder). In no case does anything outside the data folder change: the victims'
# folders are compared with a snapshot taken before.
#
# Usage: planted_links_test.sh PATH-TO-trimelan-cli PATH-TO-save_settings
#        (as root; exit 77, skipped, otherwise)
set -uo pipefail
cli="$1"
save_settings="$2"
here="$(cd "$(dirname "$0")" && pwd)"
if ((EUID != 0)); then
    echo "skipped: two users are needed, and only root can be both"
    exit 77
fi
# shellcheck source=../support/shell_preamble.sh
source "$here/../support/shell_preamble.sh" planted
chmod 755 "$T"
nobody=65534
stranger=4243  # a user without an account, for when nobody is the clerk

as() {
    local uid="$1"
    shift
    if ((uid == 0)); then
        "$@"
    else
        setpriv --reuid="$uid" --regid="$uid" --clear-groups -- "$@"
    fi
}

# Every object under the folders with its kind, mode, owner and bytes' digest.
snapshot() {
    find "$@" -printf '%p %y %m %U %l\n' | sort
    find "$@" -type f -exec md5sum {} + | sort
}

# A fresh scene for the clerk CLERK and the other user OTHER: the clerk's victims (a key file
# and a private 0700 folder), another user's file, and an empty data folder of mode MODE (the
# clerk's when 0700, else root's). Sets $d and $victims.
scene() {
    local clerk="$1" other="$2" mode="$3"
    rm -rf "$T/s"
    mkdir -p "$T/s/clerk/.ssh" "$T/s/clerk/private" "$T/s/other" "$T/s/data"
    printf 'ssh-ed25519 AAAA clerk\n' >"$T/s/clerk/.ssh/authorized_keys"
    chmod 600 "$T/s/clerk/.ssh/authorized_keys"
    chmod 700 "$T/s/clerk/private"
    chown -R "$clerk:$clerk" "$T/s/clerk"
    chmod 755 "$T/s/clerk"
    printf 'notes of another user\n' >"$T/s/other/notes"
    chmod 666 "$T/s/other/notes"
    chown -R "$other:$other" "$T/s/other"
    d="$T/s/data"
    if [[ "$mode" == 0700 ]]; then
        chown "$clerk:$clerk" "$d"
    fi
    chmod "$mode" "$d"
    victims=("$T/s/clerk" "$T/s/other")
}

# A year file of the user's with one holiday, 09.05.
year_file() {
    printf '05:> 9\r\n' >"$2"
    chown "$1:$1" "$2"
}

# The clerk marks a day; the outcome is checked against WANT: "refused" (exit 1, the message
# naming the link, the link and the victims untouched) or "written" (exit 0).
mark() {
    local what="$1" clerk="$2" want="$3"
    local before
    before="$(snapshot "${victims[@]}")"
    as "$clerk" "$cli" holiday mark 01.05.2024 --data-dir "$d" >"$T/out" 2>"$T/err"
    local status=$?
    if [[ "$want" == refused ]]; then
        ((status == 1)) || fail "$what: exit $status, not 1: $(cat "$T/err")"
        grep -q "ссылка «$d/YE2024.cnv» ведёт за пределы своей папки" "$T/err" ||
            fail "$what: the message does not name the link: $(cat "$T/err")"
    else
        ((status == 0)) || fail "$what: exit $status, not 0: $(cat "$T/err")"
    fi
    [[ -L "$d/YE2024.cnv" ]] || fail "$what: the link is gone"
    if [[ "$want" == refused ]]; then
        [[ "$(snapshot "${victims[@]}")" == "$before" ]] ||
            fail "$what: outside the data folder something changed:"$'\n'"$(diff <(echo "$before") <(snapshot "${victims[@]}"))"
    fi
}

# The links another user plants in a folder others may write to, and the clerk's own.
for clerk_other in "0 $nobody" "$nobody $stranger"; do
    read -r clerk other <<<"$clerk_other"
    home="$T/s/clerk"
    for mode in 1777 0777; do
        at="clerk $clerk, folder $mode"
        scene "$clerk" "$other" "$mode"
        as "$other" ln -s "$home/.ssh/authorized_keys" "$d/YE2024.cnv"
        mark "$at: a link to the clerk's key file" "$clerk" refused
        # A read goes no further than a save.
        as "$clerk" "$cli" month 2024 5 --data-dir "$d" >/dev/null 2>"$T/err" &&
            fail "$at: month read through the planted link"
        grep -q "файл не прочитан" "$T/err" || fail "$at: month: $(cat "$T/err")"

        scene "$clerk" "$other" "$mode"
        as "$other" ln -s "$T/s/other/notes" "$d/YE2024.cnv"
        mark "$at: a link to another user's file" "$clerk" refused

        # The settings file, as the window saves it.
        scene "$clerk" "$other" "$mode"
        as "$other" ln -s "$home/.ssh/authorized_keys" "$d/Trimelan.ini"
        before="$(snapshot "${victims[@]}")"
        as "$clerk" "$save_settings" "$d/" 2>"$T/err" && fail "$at: settings saved through a link"
        [[ "$(snapshot "${victims[@]}")" == "$before" ]] || fail "$at: the settings changed a victim"

        scene "$clerk" "$other" "$mode"
        as "$other" ln -s "$home/private/YE2024.cnv" "$d/YE2024.cnv"
        mark "$at: a dangling link into a 0700 folder" "$clerk" refused

        scene "$clerk" "$other" "$mode"
        year_file "$clerk" "$d/YE2024.real"
        as "$other" ln -s YE2024.real "$d/YE2024.cnv"
        mark "$at: another user's link within the folder" "$clerk" refused
        grep -qx $'05:> 9\r' "$d/YE2024.real" || fail "$at: the year file changed"

        scene "$clerk" "$other" "$mode"
        year_file "$clerk" "$d/YE2024.real"
        as "$clerk" ln -s YE2024.real "$d/YE2024.cnv"
        mark "$at: the clerk's own link within the folder" "$clerk" written
        grep -qx $'05:> 1 9\r' "$d/YE2024.real" || fail "$at: own link: $(cat "$d/YE2024.real")"

        # The lock: a link planted in its place, and (where the clerk is not root, whom no
        # permission stops) a lock file of another user's that only that user may open.
        scene "$clerk" "$other" "$mode"
        as "$other" ln -s "$home/.ssh/authorized_keys" "$d/.trimelan.lock"
        before="$(snapshot "${victims[@]}")"
        as "$clerk" "$cli" holiday mark 01.05.2024 --data-dir "$d" >/dev/null 2>"$T/err" &&
            fail "$at: saved through a planted lock link"
        grep -q "блокировку папки данных «$d/.trimelan.lock»: это символическая ссылка" "$T/err" ||
            fail "$at: planted lock: $(cat "$T/err")"
        [[ "$(snapshot "${victims[@]}")" == "$before" ]] || fail "$at: the planted lock changed a victim"
        if ((clerk != 0)); then
            scene "$clerk" "$other" "$mode"
            as "$other" sh -c "umask 077; : >'$d/.trimelan.lock'"
            as "$clerk" "$cli" holiday mark 01.05.2024 --data-dir "$d" >/dev/null 2>"$T/err" &&
                fail "$at: saved past a foreign 0600 lock"
            grep -q "Не удалось открыть блокировку папки данных «$d/.trimelan.lock»: нет прав доступа" "$T/err" ||
                fail "$at: foreign lock: $(cat "$T/err")"
        fi
        [[ -e "$d/YE2024.cnv" ]] && fail "$at: a year file was written past the lock"
    done

    # The clerk's own 0700 folder: links are written through, to wherever they lead.
    at="clerk $clerk, folder 0700"
    scene "$clerk" "$other" 0700
    year_file "$clerk" "$home/private/YE2024.cnv"
    as "$clerk" ln -s "$home/private/YE2024.cnv" "$d/YE2024.cnv"
    mark "$at: the clerk's own link out of the folder" "$clerk" written
    grep -qx $'05:> 1 9\r' "$home/private/YE2024.cnv" || fail "$at: not written through"
done

# A lock another user holds: the save gives up after 10 s naming the lock, the holding process
# and its user, and writes nothing.
scene 0 "$nobody" 1777
year_file 0 "$d/YE2024.cnv"
: >"$d/.trimelan.lock"
chmod 666 "$d/.trimelan.lock"
setpriv --reuid=$nobody --regid=$nobody --clear-groups -- /usr/bin/python3 -c '
import fcntl, sys, time
f = open(sys.argv[1], "r+")
fcntl.lockf(f, fcntl.LOCK_EX)
print("held", flush=True)
time.sleep(60)' "$d/.trimelan.lock" >"$T/holder" &
holder=$!
for _ in $(seq 1 100); do
    [[ -s "$T/holder" ]] && break
    sleep 0.1
done
"$cli" holiday mark 01.05.2024 --data-dir "$d" >/dev/null 2>"$T/err"
status=$?
kill "$holder"
wait "$holder" 2>/dev/null
((status == 1)) || fail "held lock: exit $status"
grep -qx "trimelan-cli: Папка данных занята: блокировку «$d/.trimelan.lock» держит процесс $holder (пользователь nobody) дольше 10 с." "$T/err" ||
    fail "held lock: $(cat "$T/err")"
grep -qx $'05:> 9\r' "$d/YE2024.cnv" || fail "held lock: the year file changed"

if ((failures > 0)); then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "ok: no planted link or lock turns a save against the clerk"
