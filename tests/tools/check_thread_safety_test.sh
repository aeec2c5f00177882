#!/usr/bin/env bash
# tools/check_thread_safety on small trees: sources that keep their locking
# rules pass, and each kind of breach fails with clang's line for it.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
check=$root/tools/check_thread_safety
work=$(mktemp -d "${TMPDIR:-/tmp}/check_thread_safety.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

# A counter whose value is guarded by its mutex; the header includes the
# wrapper, so the source is checked through it.
make_tree() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree"/{compression,backup,tests}
  cp "$root/compression/mutex_core.h" "$work/tree/compression/"
  cat > "$work/tree/backup/counter.h" <<'H'
#pragma once
#include "compression/mutex_core.h"
class Counter {
 public:
  void Add();
  int Take();
 private:
  void Bump() REQUIRES(mu_);
  Mutex mu_;
  CondVar changed_;
  int value_ GUARDED_BY(mu_) = 0;
};
H
  cat > "$work/tree/backup/counter.cpp" <<'C'
#include "backup/counter.h"
void Counter::Bump() { ++value_; }
void Counter::Add() {
  MutexLock lock(mu_);
  Bump();
  changed_.SignalAll();
}
int Counter::Take() {
  MutexLock lock(mu_);
  while (value_ == 0) changed_.Wait(mu_);
  lock.Unlock();
  lock.Lock();
  return value_--;
}
C
  # Tests are not checked.
  printf 'int Unchecked(int* p) { return *p; }\n' > "$work/tree/tests/t.cpp"
}

expect_pass() {
  local what=$1
  if ! out=$("$check" "$work/tree" 2>&1); then
    echo "FAIL ($what): a clean tree failed:"; echo "$out"; failures=$((failures + 1))
  fi
}

# expect_fault WHAT TEXT: the check fails and says TEXT.
expect_fault() {
  local what=$1 text=$2
  if out=$("$check" "$work/tree" 2>&1); then
    echo "FAIL ($what): passed"; failures=$((failures + 1))
  elif ! grep -qF -- "$text" <<< "$out"; then
    echo "FAIL ($what): no line with '$text':"; echo "$out"; failures=$((failures + 1))
  fi
}

make_tree
expect_pass "clean"

make_tree
sed -i 's/^void Counter::Add() {$/void Counter::Add() {\n  value_ = 0;/' "$work/tree/backup/counter.cpp"
expect_fault "guarded member written without the lock" "writing variable 'value_' requires holding mutex 'mu_'"

make_tree
sed -i 's/^  lock.Unlock();$/  lock.Unlock();\n  if (value_ < 0) return 0;/' "$work/tree/backup/counter.cpp"
expect_fault "guarded member read after the lock was let go" "reading variable 'value_' requires holding mutex 'mu_'"

make_tree
sed -i 's/^int Counter::Take() {$/void Counter::Drop() { Bump(); }\nint Counter::Take() {/' "$work/tree/backup/counter.cpp"
sed -i 's/^  int Take();$/  int Take();\n  void Drop();/' "$work/tree/backup/counter.h"
expect_fault "function that needs the lock called without it" "calling function 'Bump' requires holding mutex 'mu_'"

make_tree
sed -i 's/^  while (value_ == 0) changed_.Wait(mu_);$/  lock.Unlock();\n  changed_.Wait(mu_);\n  lock.Lock();/' "$work/tree/backup/counter.cpp"
expect_fault "waiting without the lock" "calling function 'Wait' requires holding mutex 'mu_'"

# A source with no header of its own that includes the wrapper itself.
make_tree
printf '#include "compression/mutex_core.h"\nMutex m;\nint v GUARDED_BY(m);\nvoid F() { v = 1; }\n' \
  > "$work/tree/backup/direct.cpp"
expect_fault "source including the wrapper directly" "writing variable 'v' requires holding mutex 'm'"

# A tree where nothing uses the wrapper is a fault of the check's own
# finding, not a pass.
make_tree
rm "$work/tree/backup/counter.h" "$work/tree/backup/counter.cpp"
expect_fault "nothing to check" "no source uses compression/mutex_core.h"

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
