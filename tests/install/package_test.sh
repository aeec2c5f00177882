#!/usr/bin/env bash
# Builds the Debian package from the build and checks what a sysadmin
# looks at: the licence in Debian's machine-readable form, the changelog
# of this version, gzipped man pages, the dependencies of the session bus
# and systemd pieces; and lintian: no error, and each warning it gives
# named in the README with its reason.
#   package_test.sh BUILD-DIR SOURCE-DIR
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package_test: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" > "$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/out/*.deb)
version=$(dpkg-deb -f "$deb" Version)
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsystemd0 libqt6dbus6 qt6-translations-l10n; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done

dpkg-deb -x "$deb" "$work/root"
doc=$work/root/usr/share/doc/tallybox
[ -f "$doc/copyright" ] || fail "no usr/share/doc/tallybox/copyright"
head -1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format"
grep -q '^License: Expat$' "$doc/copyright" || fail "the copyright file names no Expat (MIT) licence"
cmp -s <(sed -n '/^ Permission is hereby granted/,$p' "$doc/copyright" | sed 's/^ //; s/^\.$//') \
       <(sed -n '/^Permission is hereby granted/,$p' "$source/LICENSE") ||
  fail "the licence text of the package is not that of LICENSE"
gzip -t "$doc/changelog.Debian.gz" || fail "changelog.Debian.gz is not gzip"
zcat "$doc/changelog.Debian.gz" > "$work/changelog"
head -1 "$work/changelog" | grep -q "^tallybox ($version) " ||
  fail "the changelog's first entry is not version $version"
[ -z "$(find "$work/root/usr/share/man" -type f ! -name '*.gz')" ] || fail "a man page is not gzipped"
for page in man1/tlbx.1.gz ja/man1/tlbx.1.gz man1/tallybox.1.gz; do
  gzip -t "$work/root/usr/share/man/$page" || fail "no $page"
done

if ! command -v lintian > /dev/null; then
  echo "package_test: lintian is not installed; its check is left out"
  exit 0
fi
lintian --allow-root --pedantic "$deb" > "$work/lintian.txt" 2>&1 || true
if grep -q '^E:' "$work/lintian.txt"; then cat "$work/lintian.txt"; fail "lintian reports errors"; fi
for tag in $(sed -n 's/^W: [^ ]*: \([a-z0-9-]*\).*/\1/p' "$work/lintian.txt" | sort -u); do
  grep -q "\`$tag\`" "$source/README.md" || { cat "$work/lintian.txt"; fail "lintian warning $tag is not in the README"; }
done
