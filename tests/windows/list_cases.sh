#!/bin/sh
# The table of list cases (tests/lists/cases.txt) run under wine: each case
# starts its runs of mulbo.exe on one list file on a drive letter of its
# own and checks that the file holds what it held before, followed by each
# appending run's list whole, and nothing of a failing run.
#
# A failing run's list cannot go in on a full drive: a small tmpfs, mounted
# here (which needs root), filled to its last page before the run, so that
# the run finds no room and does not begin the list. The order
# "during-cut-back" uses the test build of the program, which tells where
# it is through files in a folder: the drive is filled only once the
# failing run has found room, so that its list fails half way, and the run
# holds its half-written list until the appending run has ended or waits
# for the lock.
#   list_cases.sh mulbo.exe mulbo_seams.exe cases.txt
set -u
program=$1
seams_program=$2
cases=$3
work=$(mktemp -d)
mounted=""
letter=""
cleanup() {
    # A run that a timeout cut short may still hold its file open.
    [ -n "$mounted" ] && { umount "$mounted" 2>/dev/null || umount -l "$mounted"; }
    [ -n "$letter" ] && rm -f "$WINEPREFIX/dosdevices/$letter"
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM
failures=0
skipped=0

cp "$program" "$work/mulbo.exe"
cp "$seams_program" "$work/seams.exe"
# Wrong answers in many passes make a long list, about 80 bytes a question.
misses() { # misses COUNT FILE
    i=0
    : >"$2"
    while [ "$i" -lt "$1" ]; do printf '99999\n' >>"$2"; i=$((i + 1)); done
    printf '\033j' >>"$2"
}
misses 2 "$work/short-keys"
misses 70 "$work/keys"      # over 4 KB
misses 100 "$work/long-keys" # over 6 KB, more than a full drive takes

# A drive letter that nobody uses in this prefix.
for candidate in m n o p q r s t u v w x y; do
    if [ ! -e "$WINEPREFIX/dosdevices/$candidate:" ] && [ ! -L "$WINEPREFIX/dosdevices/$candidate:" ]; then
        letter="$candidate:"
        break
    fi
done
[ -n "$letter" ] || { echo "no free drive letter in $WINEPREFIX"; exit 1; }
list_name="$letter\\klassen.txt"

# run NAME PROGRAM KEYS [ENVIRONMENT...]: one run in the background; its
# status arrives in NAME.status when it ends.
run() {
    run_name=$1 run_exe=$2 run_keys=$3
    shift 3
    (cd "$work" && env "$@" wine "./$run_exe" -a -s -m "-f$list_name" <"$run_keys" \
        >"$run_name.out" 2>"$run_name.err"
     echo $? >"$work/$run_name.status") &
}

# wait_until CONDITION...: at most a minute, polling.
wait_until() {
    tries=0
    while ! "$@"; do
        tries=$((tries + 1))
        [ "$tries" -lt 1200 ] || return 1
        sleep 0.05
    done
}
exists() { [ -e "$1" ]; }
# fill_drive FOLDER: every free block of its file system taken by a ballast file.
fill_drive() {
    block=$(stat -f -c %S "$1")
    free=$(stat -f -c %a "$1")
    head -c "$((block * free))" /dev/zero >>"$1/ballast" 2>/dev/null
}
either_exists() { [ -e "$1" ] || [ -e "$2" ]; }

# whole_lists FILE COUNT: FILE holds COUNT whole lists one after the other,
# each line ending in CR LF, each list numbered 1..n.
whole_lists() {
    awk -v expected="$2" '
        BEGIN { header = "M_u_l_b_o  -  Att \303\266va mer p\303\245:\r"; state = 0; lists = 0 }
        function torn(why) { printf "line %d: %s: %s\n", NR, why, $0; bad = 1; exit 1 }
        # Every list starts with two empty lines, its header and one more.
        state == 0 && $0 == "\r" { state = 1; next }
        state == 1 && $0 == "\r" { state = 2; next }
        state == 2 && $0 == header { state = 3; next }
        state == 3 && $0 == "\r" { state = 4; lists++; number = 0; next }
        state == 4 && substr($0, 1, 1) == "(" {
            number++
            label = sprintf("(%3d)", number)
            if (substr($0, 1, 5) != label) torn("number " number " expected")
            tail = "  -----  " label "\r"
            if (length($0) < 5 + 2 + 53 + 5 + length(tail) || substr($0, length($0) - length(tail) + 1) != tail)
                torn("not a whole line")
            next
        }
        state == 4 && $0 == "\r" { state = 1; next }
        { torn("unexpected") }
        END {
            if (bad) exit 1
            if (lists != expected) { printf "%d lists, not %d\n", lists, expected; exit 1 }
            if (state != 4) { print "the last list is not whole"; exit 1 }
        }' "$1"
}

# The two lists from earlier runs, made once and copied where a case needs them.
mkdir "$work/earlier"
ln -s "$work/earlier" "$WINEPREFIX/dosdevices/$letter"
for earlier in 1 2; do
    run earlier-$earlier mulbo.exe "$work/short-keys"
    wait
done
cp "$work/earlier/klassen.txt" "$work/two-lists"
rm -f "$WINEPREFIX/dosdevices/$letter"
whole_lists "$work/two-lists" 2 || { echo "the earlier lists are not two whole lists"; exit 1; }

check_case() { # check_case NAME APPENDING FAILING DRIVE
    case_name=$1 appending=$2 failing=$3 drive=$4
    ok=1
    i=0
    while [ "$i" -lt "$appending" ]; do
        status=$(cat "$work/append-$i.status" 2>/dev/null)
        if [ "$status" != 0 ]; then
            echo "  appending run $i ended with status ${status:-none}: $(cat "$work/append-$i.err")"
            ok=0
        fi
        i=$((i + 1))
    done
    i=0
    while [ "$i" -lt "$failing" ]; do
        status=$(cat "$work/fail-$i.status" 2>/dev/null)
        if [ "$status" != 2 ]; then
            echo "  failing run $i ended with status ${status:-none}"
            ok=0
        elif ! grep -q "kunde inte skrivas" "$work/fail-$i.err"; then
            echo "  failing run $i said: $(cat "$work/fail-$i.err")"
            ok=0
        fi
        i=$((i + 1))
    done
    list="$drive/klassen.txt"
    if [ ! -e "$list" ]; then
        [ "$appending" -eq 0 ] && [ ! -s "$work/before" ] || { echo "  no list file"; ok=0; }
    else
        size=$(wc -c <"$work/before")
        if ! cmp -s -n "$size" "$work/before" "$list" 2>/dev/null || [ "$(wc -c <"$list")" -lt "$size" ]; then
            echo "  the file no longer begins with what it held before"
            ok=0
        else
            tail -c +"$((size + 1))" "$list" >"$work/added"
            if [ "$appending" -eq 0 ]; then
                [ ! -s "$work/added" ] || { echo "  $(wc -c <"$work/added") bytes added"; ok=0; }
            elif ! report=$(whole_lists "$work/added" "$appending"); then
                echo "  $report"
                ok=0
            elif [ "$(tail -c 2 "$work/added" | od -An -c | tr -d ' ')" != '\r\n' ]; then
                echo "  the file does not end with a whole line"
                ok=0
            fi
        fi
    fi
    if [ "$ok" -eq 1 ]; then
        echo "ok: $case_name"
    else
        echo "FAILED: $case_name"
        failures=$((failures + 1))
    fi
}

# The table: "case before appending failing order", comments and empty lines skipped.
grep -v -e '^#' -e '^[[:space:]]*$' "$cases" >"$work/table"
while read -r name before appending failing order; do
    rm -f "$work"/*.status "$work"/*.out "$work"/*.err
    rm -rf "$work/case" "$work/seam-"*
    mkdir "$work/case"
    drive="$work/case"
    if [ "$failing" -gt 0 ]; then
        # A full drive: 64 KiB of tmpfs, the list file on it, and the rest
        # filled but for the last page of the list file.
        if ! mount -t tmpfs -o size=64k,mode=0755 tmpfs "$drive" 2>/dev/null; then
            echo "skipped: $name (mounting a small tmpfs needs root)"
            skipped=$((skipped + 1))
            continue
        fi
        mounted="$drive"
    fi
    case "$before" in
    none) : >"$work/before" ;;
    two-lists) cp "$work/two-lists" "$work/before"; cp "$work/before" "$drive/klassen.txt" ;;
    *) echo "FAILED: $name: unknown 'before' $before"; failures=$((failures + 1)); continue ;;
    esac
    ln -s "$drive" "$WINEPREFIX/dosdevices/$letter"
    case "$order" in
    together)
        [ "$failing" -eq 0 ] || fill_drive "$drive"
        i=0
        while [ "$i" -lt "$failing" ]; do run fail-$i mulbo.exe "$work/long-keys"; i=$((i + 1)); done
        i=0
        while [ "$i" -lt "$appending" ]; do run append-$i mulbo.exe "$work/keys"; i=$((i + 1)); done
        if [ "$failing" -gt 0 ] && [ "$appending" -gt 0 ]; then
            echo "  (appending runs on a full drive cannot succeed: such a case needs another order)"
        fi
        wait
        ;;
    during-cut-back)
        if [ "$failing" -ne 1 ]; then
            echo "FAILED: $name: during-cut-back is run here with one failing run"
            failures=$((failures + 1))
            wait
            continue
        fi
        mkdir "$work/seam-fail"
        run fail-0 seams.exe "$work/long-keys" MULBO_SEAM_DIR="$(winepath -w "$work/seam-fail")"
        # The drive fills once the run has found room: its write fails half way.
        wait_until either_exists "$work/seam-fail/checked" "$work/fail-0.status" ||
            echo "  the failing run never found room"
        fill_drive "$drive"
        : >"$work/seam-fail/write"
        if ! wait_until either_exists "$work/seam-fail/held" "$work/fail-0.status"; then
            echo "  the failing run never held its list"
        elif [ ! -e "$work/seam-fail/held" ]; then
            echo "  the failing run ended without failing half way"
        elif [ "$(wc -c <"$drive/klassen.txt")" -le "$(wc -c <"$work/before")" ]; then
            echo "  the failing run holds no half-written list"
        fi
        # Room again on the drive for the other runs' lists.
        rm -f "$drive/ballast"
        i=0
        while [ "$i" -lt "$appending" ]; do
            mkdir "$work/seam-$i"
            : >"$work/seam-$i/write"
            run append-$i seams.exe "$work/keys" MULBO_SEAM_DIR="$(winepath -w "$work/seam-$i")"
            i=$((i + 1))
        done
        # Each appending run has either appended or waits for the lock.
        i=0
        while [ "$i" -lt "$appending" ]; do
            wait_until either_exists "$work/seam-$i/waiting" "$work/append-$i.status" ||
                echo "  appending run $i neither ended nor waited for the lock"
            i=$((i + 1))
        done
        : >"$work/seam-fail/go"
        wait
        ;;
    *)
        echo "FAILED: $name: unknown order $order"
        failures=$((failures + 1))
        wait
        ;;
    esac
    rm -f "$drive/ballast"
    check_case "$name" "$appending" "$failing" "$drive"
    rm -f "$WINEPREFIX/dosdevices/$letter"
    if [ -n "$mounted" ]; then
        umount "$mounted"
        mounted=""
    fi
done <"$work/table"

if [ "$failures" -gt 0 ]; then
    echo "$failures cases failed"
    exit 1
fi
if [ "$skipped" -gt 0 ]; then
    echo "$skipped cases skipped"
    exit 77
fi
echo "every case kept the lists whole"
