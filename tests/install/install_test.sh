#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop
# needs: the programs, the menu entry (valid, with its icon in the hicolor
# sizes), the manual and the man page; then that the installed programs
# start and run a procedure.
#   install_test.sh BUILD-DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "install_test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" > "$work/install.log" || { cat "$work/install.log"; fail "cmake --install failed"; }

for f in bin/tallybox bin/tlbx share/applications/tallybox.desktop share/man/man1/tlbx.1.gz share/man/ja/man1/tlbx.1.gz share/man/man1/tallybox.1.gz share/locale/ja/LC_MESSAGES/tlbx.mo \
         share/doc/tallybox/manual/index.html share/doc/tallybox/manual/help.html; do
  [ -e "$prefix/$f" ] || fail "missing $f"
done
desktop-file-validate "$prefix/share/applications/tallybox.desktop" || fail "the menu entry does not validate"
grep -q '^Name\[ja\]=' "$prefix/share/applications/tallybox.desktop" || fail "no Japanese name"
icon=$(sed -n 's/^Icon=//p' "$prefix/share/applications/tallybox.desktop")
for size in 16 22 24 32 48 64 128 256; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png
  [ -s "$png" ] || fail "no ${size}x${size} icon $icon"
  head -c 8 "$png" | od -An -tx1 | grep -q '89 50 4e 47' || fail "$png is not a PNG"
done
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$prefix/share/applications/tallybox.desktop")
[ -x "$prefix/bin/$exec_name" ] || fail "Exec=$exec_name is not an installed program"
zgrep -q "^\.TH TLBX 1" "$prefix/share/man/man1/tlbx.1.gz" || fail "the man page has no title line"

export TALLYBOX_HOME=$work/home
export QT_QPA_PLATFORM=offscreen
unset XDG_RUNTIME_DIR
"$prefix/bin/tlbx" --help > /dev/null || fail "installed tlbx does not start"
# Installed elsewhere than the build was configured for, tlbx finds its
# catalogue beside it, in ../share/locale.
help_ja=$(LANG=ja_JP.UTF-8 "$prefix/bin/tlbx" --help)
help_c=$(LANG=C "$prefix/bin/tlbx" --help)
grep -q '端末フロントエンド' <<<"$help_ja" || fail "installed tlbx speaks no Japanese"
grep -q 'terminal front end' <<<"$help_c" || fail "installed tlbx speaks no English under C"
set +e
"$prefix/bin/tallybox" a b 2> /dev/null
status=$?
set -e
[ "$status" = 2 ] || fail "installed tallybox: usage error gave $status"

mkdir -p "$work/src"
echo "installed" > "$work/src/a.txt"
"$prefix/bin/tlbx" procedure create "$work/p.prc" --quit > /dev/null
"$prefix/bin/tlbx" procedure add "$work/p.prc" T "$work/SET" "$work/src" --no-wait-first > /dev/null
timeout 120 "$prefix/bin/tallybox" "$work/p.prc" || fail "installed tallybox did not run the procedure"
"$prefix/bin/tlbx" --batch test "$work/SET" > /dev/null || fail "the save set of the installed tallybox does not test"
echo "install_test: ok"
