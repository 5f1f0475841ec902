#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs the whole test suite.
# Usage: scripts/test.sh [extra ctest arguments, e.g. -R Pattern or -L unit]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${ZRN_TEST_BUILD_DIR:-$root/build-test}"

bash "$root/scripts/setup.sh"
# Which folder may include which, checked before anything is built.
bash "$root/scripts/check_includes.sh"

cmake -S "$root" -B "$build" -G Ninja -DZRN_SANITIZE=ON -DZRN_BUILD_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" >/dev/null
cmake --build "$build" --parallel "$(nproc)"

# Leak reports stay on for our code; the GTK/WebKit stack keeps caches for the
# process's life, which the UI tests suppress.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

status=0
ctest --test-dir "$build" --output-on-failure --timeout 300 -j "$(nproc)" -LE ui "$@" || status=$?
if ctest --test-dir "$build" -N -L ui | grep -q "Total Tests: [1-9]"; then
  xvfb-run -a -s "-screen 0 1600x900x24" \
    ctest --test-dir "$build" --output-on-failure --timeout 300 -L ui "$@" || status=$?
fi
# The fuzz targets, a short fixed run each from their seeds (clang build); a
# finding fails the suite and its input is saved under build-fuzz/fuzz/artifacts.
bash "$root/scripts/fuzz.sh" ci || status=$?
exit $status
