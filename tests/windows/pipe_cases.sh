#!/bin/sh
# The Windows program under wine, driven through pipes and files as the
# Linux tests drive theirs: messages, statuses, a drill, the practice list.
#   pipe_cases.sh mulbo.exe mulbo.PRF
set -u
program=$1
help_source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
passes=0

cp "$program" "$work/mulbo.exe"
cp "$help_source" "$work/mulbo.PRF"

# run INPUT ARGS...: runs the program; leaves out, err and status.
run() {
    input=$1
    shift
    printf "$input" | (cd "$work" && wine ./mulbo.exe "$@") >"$work/out" 2>"$work/err"
    status=$?
}

check() {  # check NAME CONDITION...
    name=$1
    shift
    if "$@"; then
        passes=$((passes + 1))
    else
        failures=$((failures + 1))
        echo "FAILED: $name (status $status)"
        echo "-- out:"; head -c 600 "$work/out"; echo
        echo "-- err:"; head -c 600 "$work/err"; echo
    fi
}
shows() { grep -qF -- "$1" "$work/out"; }
says() { grep -qF -- "$1" "$work/err"; }
status_is() { [ "$status" -eq "$1" ]; }

banner='M_u_l_b_o  -  tränar dig i enkel huvudräkning'

run '' '/?'
sed -e 's|%1\$c|/|g' -e 's|%2\$c|/|g' -e 's|%3\$c|·|g' "$help_source" >"$work/help-expected"
check "help on request" status_is 0
check "help shows /a" shows "  /a    addition"
check "help shows the signs" shows "8·2="
{ printf '%s\n' "$banner"; sed -n 2p "$work/out" | tr -d '\n'; cat "$work/help-expected"; } >"$work/all-expected"
check "help text whole" cmp -s "$work/out" "$work/all-expected"

run ''
check "no switches" status_is 1
check "count message" shows "Fel antal omkopplare. Mellan en och fyra är påbjudet."

run '' '-x'
check "bad switch" status_is 1
check "bad switch message" shows "Ogiltig omkopplare: 'x'"

run '' 'a'
check "bad switch character" shows "Ogiltigt omkopplartecken: 'a'"

run '' '-a2'
check "bad modifier" status_is 1
check "bad modifier message" shows "Addition, ogiltig omkopplarmodifierare: '2'"

run '' '-l'
check "no questions" status_is 0
check "rate zero" shows "0 frågor/minut.   ☻ ☺ ☻ ☺ ☻"

run '' '/a' '-m'
check "closed input" status_is 0
check "count" shows "200 frågor."
check "goodbye" shows "Gör om detta någon annan gång."

run '\n\n\n' '-m'
check "line feed is Enter" sh -c "[ \$(grep -o 'Försök igen.' '$work/out' | wc -l) -eq 3 ]"

run '99\n99\n\033j' '-a' '-flista.txt'
check "practice list offered" shows "[nj] ja"
check "practice list ends well" status_is 0
check "list has CR LF line ends" sh -c "head -c 40 '$work/lista.txt' | od -c | grep -q '\\\\r  \\\\n  \\\\r  \\\\n   M'"
check "list line" grep -q "^(  1)  .*-----  (  1)" "$work/lista.txt"

run '99\n\033J' '-a' '-fno\such\dir\x.txt'
check "unopenable list" status_is 2
check "unopenable list message" says "mulbo: Filen 'no\\such\\dir\\x.txt' går inte att öppna."

# The help along PATH, and not from the current directory alone.
mkdir -p "$work/bin" "$work/share"
cp "$program" "$work/bin/mulbo.exe"
cp "$help_source" "$work/mulbo.PRF"
(cd "$work" && WINEPATH='Z:\nowhere' wine bin/mulbo.exe '/?') >"$work/out" 2>"$work/err"
status=$?
check "help not found" status_is 2
check "help not found message" says "hittas inte."
cp "$help_source" "$work/share/mulbo.PRF"
(cd "$work" && WINEPATH="$(winepath -w "$work/share" 2>/dev/null)" wine bin/mulbo.exe '/?') >"$work/out" 2>"$work/err"
status=$?
check "help along PATH" status_is 0
check "help along PATH shown" shows "  /a    addition"

# Names outside every ANSI code page: the help found beside the program in
# such a folder, the list written where it is named, and the name in a
# message as the screen's code page 437 shows it.
for folder in "Łukasz:?ukasz" "Åsa:Åsa" "سارة:????"; do
    shown=${folder#*:}
    folder=${folder%%:*}
    mkdir -p "$work/$folder" "$work/elsewhere"
    cp "$program" "$work/$folder/mulbo.exe"
    cp "$help_source" "$work/$folder/mulbo.PRF"
    (cd "$work/elsewhere" && wine "$work/$folder/mulbo.exe" '/?') >"$work/out" 2>"$work/err"
    status=$?
    check "help beside the program in $folder" status_is 0
    check "help in $folder shown" shows "  /a    addition"
    run '99\n99\n\033j' '-a' "-f$folder\\lista $folder.txt"
    check "list in $folder" status_is 0
    check "list in $folder written" grep -q "^(  1)  " "$work/$folder/lista $folder.txt"
    run '99\n\033j' '-a' "-f$folder\\saknas\\x.txt"
    check "unopenable list in $folder" says "mulbo: Filen '$shown\\saknas\\x.txt' går inte att öppna."
done

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
