#!/bin/sh
# Installs and packages the built program, and runs the help of each from
# where it landed: the help must be found beside the program.
set -eu
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

shows_help() {
    "$1" -? >"$root/help.txt"
    grep -q "mulbo -a -m" "$root/help.txt"
    grep -q "^  -d " "$root/help.txt"
}

cmake --install "$build" --prefix "$root/prefix" >/dev/null
test -x "$root/prefix/bin/mulbo"
test -f "$root/prefix/bin/mulbo.PRF"
test -f "$root/prefix/share/man/man1/mulbo.1"
shows_help "$root/prefix/bin/mulbo"

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$root/package" >/dev/null
package=$(ls "$root"/package/mulbo_*.deb)
dpkg-deb -f "$package" Package Version Section Depends
dpkg-deb -x "$package" "$root/extracted"
shows_help "$root/extracted/usr/bin/mulbo"
echo "package and install: the help is found and shown"
