#!/usr/bin/env bash
# tools/check_includes on small trees: a clean tree passes, and each kind of
# fault fails with its own line.
set -uo pipefail
check=$(cd "$(dirname "$0")/../.." && pwd)/tools/check_includes
work=$(mktemp -d "${TMPDIR:-/tmp}/check_includes.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

# A tree of three layers whose DEPS match its includes.
make_tree() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree"/{platform,shell,savesets,compression,backup,restore,cli,desktop/common,tests/backup,tests/desktop,bench}
  cd "$work/tree"
  echo 'tallybox_engine_target(platform)' > platform/CMakeLists.txt
  echo 'tallybox_engine_target(shell_core DEPS platform)' > shell/CMakeLists.txt
  echo 'tallybox_engine_target(savesets DEPS platform shell_core)' > savesets/CMakeLists.txt
  printf '%s\n' 'tallybox_engine_target(codec_core SOURCES' '  check_code.cpp check_code.h)' \
    'tallybox_engine_target(compression DEPS codec_core savesets)' > compression/CMakeLists.txt
  echo 'tallybox_engine_target(backup DEPS savesets)' > backup/CMakeLists.txt
  echo 'tallybox_engine_target(restore DEPS savesets)' > restore/CMakeLists.txt
  printf '#pragma once\n' > platform/file.h
  printf '#include "platform/file.h"\n' > shell/run_services.h
  printf '#include "platform/file.h"\n#include "shell/run_services.h"\n' > savesets/save_set.h
  printf '#pragma once\n' > compression/check_code.h
  printf '#include "compression/check_code.h"\n' > compression/check_code.cpp
  printf '#include "compression/check_code.h"\n#include "savesets/save_set.h"\n' > compression/lzss.cpp
  printf '#include "savesets/save_set.h"\n' > backup/backup_run.cpp
  printf '#include "savesets/save_set.h"\n' > restore/restore_entry.cpp
  printf '#include "backup/backup_run.h"\n#include "restore/restore_entry.h"\n' > cli/main.cpp
  printf '#include <QDialog>\n#include "restore/restore_entry.h"\n' > desktop/common/status_dialog.cpp
  printf '#include <QWidget>\n' > desktop/common/status_dialog.h
  printf '#include <QtTest>\n#include "desktop/common/status_dialog.h"\n' > tests/desktop/status_dialog_test.cpp
  printf '#include <QApplication>\n#include "desktop/common/status_dialog.h"\n' > bench/gui_host_bench.cpp
  printf '#include "backup/backup_run.h"\n' > tests/backup/backup_run_test.cpp
}

# expect NAME STATUS PATTERN: the check of the tree exits STATUS and, when
# PATTERN is given, says it.
expect() {
  local out status
  out=$("$check" "$work/tree" 2>&1)
  status=$?
  if [ "$status" -ne "$2" ] || { [ -n "$3" ] && ! grep -qF -- "$3" <<<"$out"; }; then
    echo "FAIL: $1 (exit $status, expected $2; wanted \"$3\")"
    echo "$out" | sed 's/^/    /'
    failures=$((failures + 1))
  fi
}

make_tree; expect "a clean tree" 0 ""

make_tree; printf '#include "savesets/save_set.h"\n' >> shell/run_services.h
expect "shell including savesets" 1 "shell/run_services.h:2: includes savesets/save_set.h, a header of a higher layer"

make_tree; printf '#include "backup/backup_run.h"\n' >> restore/restore_entry.cpp
expect "restore including backup" 1 "a header of backup, which restore may not include"

make_tree; printf '#include "platform/file.h"\n' >> compression/check_code.h
expect "a codec core including platform" 1 "compression/check_code.h:2: includes platform/file.h"

# The codec core is what codec_core lists, not what a name looks like: a
# listed header may not include the compression layer, and an unlisted
# file named like a core is of the compression layer.
make_tree; printf '#pragma once\n' > compression/lzss_state.h
printf '#include "compression/lzss_state.h"\n' >> compression/check_code.h
expect "a codec core including a header it does not list" 1 \
  "compression/check_code.h:2: includes compression/lzss_state.h, a header of a higher layer (compression)"

make_tree; printf '#include "savesets/save_set.h"\n' > compression/fast_core.h
expect "a file named like a core but not listed" 0 ""

make_tree; printf '#include "desktop/common/status_dialog.h"\n' >> backup/backup_run.cpp
expect "an engine file including a desktop header" 1 \
  "backup/backup_run.cpp:2: includes desktop/common/status_dialog.h, a file of the desktop application"

make_tree; printf '#include <QString>\n' >> savesets/save_set.h
expect "an engine file including a Qt header" 1 "savesets/save_set.h:3: includes <QString>, a Qt header"

make_tree; printf '#include "desktop/common/status_dialog.h"\n' >> cli/main.cpp
expect "tlbx including a desktop header" 1 "cli/main.cpp:3: includes desktop/common/status_dialog.h"

make_tree; printf '#include <QCoreApplication>\n' >> cli/main.cpp
expect "tlbx including a Qt header" 1 "cli/main.cpp:3: includes <QCoreApplication>, a Qt header"

make_tree; printf '#include "cli/commands.h"\n' >> desktop/common/status_dialog.cpp
expect "the desktop application including a tlbx header" 1 \
  "desktop/common/status_dialog.cpp:3: includes cli/commands.h, a file of tlbx"

make_tree; printf '#include "cli/commands.h"\n' >> restore/restore_entry.cpp
expect "an engine file including a tlbx header" 1 "restore/restore_entry.cpp:2: includes cli/commands.h, a file of tlbx"

make_tree; printf '#include <QString>\n#include "desktop/common/status_dialog.h"\n' >> tests/backup/backup_run_test.cpp
expect "an engine test including Qt and a desktop header" 1 "tests/backup/backup_run_test.cpp:2: includes <QString>"
expect "an engine test including a desktop header" 1 \
  "tests/backup/backup_run_test.cpp:3: includes desktop/common/status_dialog.h"

make_tree; mkdir gui; printf '#include "shell/run_services.h"\n' > gui/app.cpp
expect "a folder of no layer" 1 "gui/app.cpp: lies in no layer"

make_tree; echo 'tallybox_engine_target(savesets DEPS platform)' > savesets/CMakeLists.txt
expect "a use the DEPS do not name" 1 "target savesets includes headers of shell_core but its DEPS do not name it"

make_tree; echo 'tallybox_engine_target(backup DEPS savesets platform)' > backup/CMakeLists.txt
expect "a DEPS entry never used" 1 "target backup names platform in its DEPS but includes none of its headers"

make_tree; printf '#include "restore/restore_entry.h"\n#include "procedures/procedure_file.h"\n' >> desktop/common/status_dialog.cpp
printf '#include "backup/backup_run.h"\n#include "shell/run_services.h"\n' >> cli/main.cpp
expect "front ends include any engine layer" 0 ""

[ "$failures" -eq 0 ] && echo "check_includes: all cases passed"
exit "$failures"
