#!/usr/bin/env bash
# Every text of tlbx that goes through Tr/TrN/TrFormat/TrNoop has its
# Japanese in cli/po/ja.po, and ja.po holds no text the sources lost.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
xgettext --language=C++ --from-code=UTF-8 --keyword=Tr --keyword=TrN:1,2 --keyword=TrNFormat:1,2 --keyword=TrFormat \
  --keyword=TrNoop --flag=TrFormat:1:c-format --flag=Tr:1:c-format --flag=TrN:1:c-format \
  --flag=TrN:2:c-format --flag=TrNFormat:1:c-format --flag=TrNFormat:2:c-format -o "$work/tlbx.pot" "$top"/cli/*.cpp "$top"/cli/*.h
status=0
# Each source text is in ja.po with a translation.
if ! msgcmp "$top/cli/po/ja.po" "$work/tlbx.pot" 2>"$work/missing"; then
  echo "texts of the sources without Japanese in cli/po/ja.po:"; cat "$work/missing"; status=1
fi
# No entry of ja.po is left over from a text the sources no longer have.
msgattrib --no-obsolete "$top/cli/po/ja.po" -o "$work/ja.po"
if ! msgcmp --use-untranslated "$work/tlbx.pot" "$work/ja.po" 2>"$work/extra" >/dev/null; then
  echo "entries of cli/po/ja.po that no source text has:"; cat "$work/extra"; status=1
fi
# The formats agree with their English (msgfmt --check) and nothing is fuzzy.
msgfmt --check --statistics -o /dev/null "$top/cli/po/ja.po" 2>"$work/stats"
if grep -Eq 'fuzzy|untranslated' "$work/stats"; then cat "$work/stats"; status=1; fi
exit $status
