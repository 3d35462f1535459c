#!/usr/bin/env bash
# Installs what is missing, builds Zuvo three ways (plain test build, with Address- and
# UndefinedBehaviorSanitizer, with ThreadSanitizer for the threaded suites) and runs every
# test: the C++ suites (window tests on Xvfb displays started here), the page tests and the
# walk through the real window driven by WebKitWebDriver.
set -euo pipefail
cd "$(dirname "$0")"
source tools/pakete.sh
pakete_installieren test
npm_pakete

# WebKit turns its sandbox off for every program on the machine while this file exists.
if [ -e /.flatpak-info ]; then
  echo "/.flatpak-info ist da: die WebKit-Sandbox wäre aus. Bitte entfernen." >&2
  exit 1
fi

bauen build-test -DZUVO_TESTBUILD=ON
bauen build-san -DZUVO_TESTBUILD=ON -DZUVO_SANITIZER=address,undefined
bauen build-tsan -DZUVO_SANITIZER=thread

# A display of our own for the window tests.
anzeige=90
while [ -e "/tmp/.X11-unix/X$anzeige" ] || [ -e "/tmp/.X$anzeige-lock" ]; do anzeige=$((anzeige + 1)); done
Xvfb ":$anzeige" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$anzeige" ] && break; sleep 0.1; done
export DISPLAY=":$anzeige"
export WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER=1
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"

jobs=$(( $(nproc) > 8 ? 8 : $(nproc) ))
dbus-run-session -- bash -c "
  set -e
  ctest --test-dir build-test -j$jobs --output-on-failure
  ctest --test-dir build-san -j$jobs --output-on-failure
  ctest --test-dir build-tsan -j$jobs -L faeden --output-on-failure
  node --test tests/ui/
  node --test tests/app/
"
