#!/bin/sh
# The installer under wine, in a prefix of the test's own: a silent install
# puts the program and its help in Program Files\mulbo and the shortcuts in
# the Start menu; the installed program runs; a silent removal leaves
# nothing behind. Arguments: the .msi and the built mulbo.exe.
set -eu
msi=$1
test -f "$msi" || { echo "no $msi: build it with --target msi"; exit 1; }
exe=$2
work=$(mktemp -d)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="winedbg.exe=d;mscoree=d;mshtml=d"
cleanup() {
    wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# The version resource and the icon, read back from the program.
strings -el "$exe" >"$work/strings"
for text in ProductName ProductVersion FileVersion FileDescription Mulbo 1.0.0; do
    grep -q "$text" "$work/strings" || fail "no $text in the version resource"
done
if command -v wrestool >/dev/null; then
    wrestool -l "$exe" | grep -q "type=group_icon" || fail "no icon"
    wrestool -l "$exe" | grep -q "language=1053 \\[type=version" || fail "no Swedish version resource"
fi

wineboot -i >/dev/null 2>&1
wineserver -w
wine msiexec /i "$msi" /qn || fail "msiexec /i failed"
wineserver -w
installed="$WINEPREFIX/drive_c/Program Files/mulbo"
test -f "$installed/mulbo.exe" || fail "mulbo.exe not installed"
test -f "$installed/mulbo.PRF" || fail "mulbo.PRF not installed"

# The all users' Start menu; wine may put a per-machine package's
# shortcuts into the installing user's own.
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Mulbo"
test -d "$menu" || menu=$(find "$WINEPREFIX/drive_c/users" -path "*/Start Menu/Programs/Mulbo" -type d)
test -n "$menu" || fail "no Start menu folder Mulbo"
for name in Addition Subtraktion Multiplikation Division "Plus och gånger med ord"; do
    test -f "$menu/$name.lnk" || fail "no shortcut $name"
    { strings -a "$menu/$name.lnk"; strings -a -el "$menu/$name.lnk"; } >"$work/link"
    grep -q 'C:\\Program Files\\mulbo\\mulbo.exe' "$work/link" || fail "$name: wrong target"
    grep -q '"/fC:\\users\\.*\\Documents\\Mulbo ' "$work/link" || fail "$name: no list file in Documents"
done
strings -el "$menu/Addition.lnk" | grep -q '/a "/f' || fail "Addition: not /a"
strings -el "$menu/Plus och gånger med ord.lnk" | grep -q '/a /m /l "/f' || fail "Plus och gånger med ord: not /a /m /l"
ls "$menu" | grep -q "^Alla fyra" || fail "no shortcut for all four"

# The installed program, through a pipe: its help, with the Windows switches.
wine "$installed/mulbo.exe" /? </dev/null >"$work/help.txt" 2>&1 || fail "mulbo.exe /? failed"
grep -q "  /a " "$work/help.txt" || fail "no help with /a"

wine msiexec /x "$msi" /qn || fail "msiexec /x failed"
wineserver -w
test ! -e "$installed" || fail "Program Files\\mulbo is still there"
test ! -e "$menu" || fail "the Start menu folder is still there"
echo "installer: installed, run and removed again"
