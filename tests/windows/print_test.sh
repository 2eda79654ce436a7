#!/bin/sh
# "prn" under wine is the default printer of a private CUPS server of the
# test's own, with a PDF printer, reached only through CUPS_SERVER; wine
# hands the print spooler's jobs to CUPS. In a prefix of the test's own.
#   print_test.sh mulbo.exe
set -u
program=$1
for needed in /usr/sbin/cupsd /usr/sbin/lpadmin /usr/bin/lpstat /usr/lib/cups/backend/cups-pdf \
              /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd; do
    [ -e "$needed" ] || { echo "skipped: $needed is not installed"; exit 77; }
done
work=$(mktemp -d)
server=""
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="winedbg.exe=d;mscoree=d;mshtml=d"
export CUPS_SERVER="$work/cups.sock"
cleanup() {
    wineserver -k 2>/dev/null
    [ -n "$server" ] && kill "$server" && wait "$server" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

for directory in spool spool/tmp cache state log; do mkdir -p "$work/$directory"; done
cat >"$work/cupsd.conf" <<EOF
Listen $work/cups.sock
LogLevel warn
PreserveJobFiles Yes
PreserveJobHistory Yes
WebInterface No
Browsing No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
    Allow all
  </Limit>
</Policy>
EOF
cat >"$work/cups-files.conf" <<EOF
ServerRoot $work
RequestRoot $work/spool
TempDir $work/spool/tmp
CacheDir $work/cache
StateDir $work/state
ErrorLog $work/log/error_log
AccessLog $work/log/access_log
PageLog $work/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
FileDevice No
Sandboxing Relaxed
EOF
/usr/sbin/cupsd -f -c "$work/cupsd.conf" -s "$work/cups-files.conf" &
server=$!
# lpstat -r ends with status 0 whether the scheduler runs or not.
tries=0
until [ "$(lpstat -r 2>/dev/null)" = "scheduler is running" ]; do
    tries=$((tries + 1))
    [ "$tries" -lt 400 ] || { cat "$work/log/error_log"; echo "FAILED: cupsd did not start"; exit 1; }
    sleep 0.05
done

wineboot -i >/dev/null 2>&1
wineserver -w
cp "$program" "$work/mulbo.exe"

# run: a drill with two wrong answers, Escape and "j", the list to "prn".
run() {
    printf '99\n99\n\033j' | (cd "$work" && wine ./mulbo.exe -a) >"$work/out" 2>"$work/err"
    status=$?
}

# Without any printer there is no default one: the list cannot be printed.
run
[ "$status" -eq 2 ] || fail "no printer: status $status"
grep -qF "mulbo: Filen 'prn' går inte att öppna." "$work/err" || fail "no printer: $(cat "$work/err")"

lpadmin -p PDF -v cups-pdf:/ -E -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd 2>/dev/null &&
    lpadmin -d PDF || { cat "$work/log/error_log"; echo "FAILED: no PDF printer"; exit 1; }
run
[ "$status" -eq 0 ] || fail "the default printer: status $status: $(cat "$work/err")"
grep -qF "[nj] ja" "$work/out" || fail "no offer answered: $(cat "$work/out")"
# One job, with one document: the list as a Windows text, each line in CR LF.
jobs=$(lpstat -W all -o)
[ "$(printf '%s\n' "$jobs" | grep -c '^PDF-')" -eq 1 ] || fail "jobs: $jobs"
set -- "$work"/spool/d*
[ "$#" -eq 1 ] && [ -f "$1" ] || { fail "documents in the spool: $*"; exit 1; }
printf '\r\n\r\nM_u_l_b_o  -  Att \303\266va mer p\303\245:\r\n\r\n(  1)  ' >"$work/start"
cmp -s -n "$(wc -c <"$work/start")" "$work/start" "$1" || fail "the document: $(head -c 200 "$1" | od -c)"
lines=$(tr -cd '\n' <"$1" | wc -c)
[ "$lines" -ge 5 ] && [ "$lines" -le 6 ] || fail "$lines lines in the document"
[ "$(tr -cd '\r' <"$1" | wc -c)" -eq "$lines" ] || fail "a line end that is not CR LF"
cr=$(printf '\r')
grep -q "^(  [12])  .*-----  (  [12])$cr\$" "$1" || fail "no list line"

[ "$failures" -eq 0 ] || exit 1
echo "prn: the practice list reached the default printer's queue"
