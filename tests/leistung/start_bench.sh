#!/usr/bin/env bash
# Start-up and memory of the real program, measured against a bare WebKitGTK window
# (minimal_fenster.c) of the same size, alternately in one run on a display of our own.
#   (i)  first paint: from process start to the first frame drawn after the page has
#        loaded, median of the runs (target <= 1000 ms);
#  (ii)  memory at idle, some seconds after that frame: summed PSS of the program and
#        all its descendants (web and network process), median of the runs, and the
#        ratio of Zuvo's to the bare window's (target <= 1.15).
# Usage: tests/leistung/start_bench.sh [build folder configured with -DZUVO_TESTBUILD=ON]
# Environment: LAEUFE (10), RUHE seconds before the memory is read (3).
set -euo pipefail
quellen=$(cd "$(dirname "$0")/../.." && pwd)

if [ -z "${ZUVO_BENCH_ANZEIGE:-}" ]; then
  ZUVO_BENCH_ANZEIGE=1 exec "$quellen/tests/huelle/mit_anzeige.sh" "$0" "$@"
fi

bau=$(cd "${1:-$quellen/build-test}" && pwd)
zuvo="$bau/src/main/zuvo"
laeufe=${LAEUFE:-10}
ruhe=${RUHE:-3}
[ -x "$zuvo" ] || { echo "kein Programm: $zuvo" >&2; exit 1; }

arbeit=$(mktemp -d /tmp/zuvo-bench-XXXXXX)
halter=""
aufraeumen() {
  [ -n "$halter" ] && kill "$halter" 2>/dev/null
  rm -rf "$arbeit"
}
trap aufraeumen EXIT

gcc -O2 -Wall -Wextra -Wpedantic "$quellen/tests/leistung/minimal_fenster.c" -o "$arbeit/minimal_fenster" \
  $(pkg-config --cflags --libs webkit2gtk-4.1) -lm

# The X server resets whenever its last client leaves; a program connecting during a
# reset fails. One idle client keeps it from resetting between the runs.
xprop -root -spy >/dev/null 2>&1 &
halter=$!

# The program and every process below it.
nachfahren() {
  local liste="$1" neu
  while :; do
    neu=$(ps -e -o pid=,ppid= | awk -v l=" $liste " '{ if (index(l, " " $2 " ") && !index(l, " " $1 " ")) printf "%s ", $1 }')
    [ -z "$neu" ] && break
    liste="$liste $neu"
  done
  echo "$liste"
}

# "<pid>:<name>:<PSS kB>" for each process of the tree.
pss_liste() {
  local pid
  for pid in $(nachfahren "$1"); do
    [ -r "/proc/$pid/smaps_rollup" ] || continue
    printf '%s:%s:%s\n' "$pid" "$(cat "/proc/$pid/comm")" \
      "$(awk '/^Pss:/ { print $2 }' "/proc/$pid/smaps_rollup")"
  done
}

median() { sort -n | awk '{ a[NR] = $1 } END { if (NR % 2) print a[(NR + 1) / 2]; else print (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }

# messen NAME PROGRAM: one run; appends "<first paint ms> <PSS kB sum>" to $arbeit/NAME.werte
# and the tree's processes to $arbeit/NAME.prozesse.
messen() {
  local name="$1" programm="$2" heim="$arbeit/heim-$1" fehler="$arbeit/fehler-$1"
  rm -rf "$heim"
  mkdir -p "$heim"
  HOME="$heim" XDG_DATA_HOME="$heim/daten" XDG_CONFIG_HOME="$heim/konf" XDG_CACHE_HOME="$heim/cache" \
    ZUVO_ZEITMESSUNG=1 "$programm" >/dev/null 2>"$fehler" &
  local pid=$! ms="" i
  for i in $(seq 300); do
    ms=$(awk '/^erste-darstellung / { print $2; exit }' "$fehler")
    [ -n "$ms" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  if [ -z "$ms" ]; then
    echo "$name: keine erste Darstellung gemeldet" >&2
    cat "$fehler" >&2
    kill "$pid" 2>/dev/null
    exit 1
  fi
  sleep "$ruhe"
  local baum summe
  baum=$(pss_liste "$pid")
  summe=$(echo "$baum" | awk -F: '{ s += $3 } END { print s }')
  echo "$ms $summe" >>"$arbeit/$name.werte"
  echo "$baum" >>"$arbeit/$name.prozesse"
  local alle
  alle=$(nachfahren "$pid")
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null || true
  # The next run starts only when this one's web processes are gone too.
  for i in $(seq 100); do
    local lebt=""
    for p in $alle; do kill -0 "$p" 2>/dev/null && lebt=1; done
    [ -z "$lebt" ] && break
    sleep 0.05
  done
}

for lauf in $(seq "$laeufe"); do
  messen zuvo "$zuvo"
  messen minimal "$arbeit/minimal_fenster"
  printf 'Lauf %2d: Zuvo %5s ms %8s kB   minimal %5s ms %8s kB\n' "$lauf" \
    $(tail -1 "$arbeit/zuvo.werte") $(tail -1 "$arbeit/minimal.werte")
done

# Per process kind, to see where the memory goes.
aufteilung() {
  local art
  for art in $(cut -d: -f2 "$arbeit/$1.prozesse" | sort -u); do
    printf '    %-16s Median %7s kB\n' "$art" \
      "$(awk -F: -v a="$art" '$2 == a { print $3 }' "$arbeit/$1.prozesse" | median)"
  done
}

paint_zuvo=$(awk '{ print $1 }' "$arbeit/zuvo.werte" | median)
paint_minimal=$(awk '{ print $1 }' "$arbeit/minimal.werte" | median)
pss_zuvo=$(awk '{ print $2 }' "$arbeit/zuvo.werte" | median)
pss_minimal=$(awk '{ print $2 }' "$arbeit/minimal.werte" | median)
echo
if [ -n "${WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER:-}" ]; then echo "Beschleunigung: aus (WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER)"; else echo "Beschleunigung: Vorgabe"; fi
echo "Erste Darstellung, Median aus $laeufe: Zuvo $paint_zuvo ms (Ziel <= 1000), minimal $paint_minimal ms"
echo "PSS nach ${ruhe} s Ruhe, Median aus $laeufe: Zuvo $pss_zuvo kB, minimal $pss_minimal kB"
echo "  Zuvo:"
aufteilung zuvo
echo "  minimal:"
aufteilung minimal
awk -v z="$pss_zuvo" -v m="$pss_minimal" 'BEGIN { printf "Verhaeltnis Zuvo / minimal: %.3f (Ziel <= 1.15)\n", z / m }'
