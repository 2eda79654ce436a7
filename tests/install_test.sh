#!/bin/sh
# Installs the built program and runs its help from where it landed: an
# installed program finds its help in the data directory, also after the
# whole tree has been moved.
set -eu
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

shows_help() {
    "$1" '-?' >"$root/help.txt"
    grep -q "mulbo -a -m" "$root/help.txt"
    grep -q "^  -d " "$root/help.txt"
}

cmake --install "$build" --prefix "$root/prefix" >/dev/null
test "$(ls "$root/prefix/bin")" = mulbo  # nothing but the program in bin/
for file in share/mulbo/mulbo.PRF share/man/man1/mulbo.1 share/man/sv/man1/mulbo.1 \
            share/doc/mulbo/README.md share/applications/mulbo.desktop \
            share/icons/hicolor/scalable/apps/mulbo.svg \
            share/metainfo/org.example.mulbo.metainfo.xml; do
    test -f "$root/prefix/$file" || { echo "missing: $file"; exit 1; }
done
# The pages name the help where the configured prefix puts it.
grep -q "/share/mulbo/mulbo.PRF" "$root/prefix/share/man/man1/mulbo.1"
grep -q "/share/mulbo/mulbo.PRF" "$root/prefix/share/man/sv/man1/mulbo.1"
shows_help "$root/prefix/bin/mulbo"
mv "$root/prefix" "$root/moved"
shows_help "$root/moved/bin/mulbo"
echo "install: the help is found in the data directory, also after a move"
