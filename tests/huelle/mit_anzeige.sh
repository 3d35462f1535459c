#!/bin/sh
# Runs the given command on a fresh Xvfb display inside dbus-run-session.
# Without a session bus GLib would launch one and leave daemons behind.
pruefen() {
    if [ -e /.flatpak-info ]; then
        echo "/.flatpak-info exists: WebKit's sandbox is switched off on this machine" >&2
        exit 1
    fi
}
pruefen
export NO_AT_BRIDGE=1  # no accessibility bus: faster, fewer daemons
nummer=$(mktemp)
# -noreset: Xvfb would otherwise reset whenever its last client leaves, and a
# program connecting during that reset fails to open the display.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$nummer" 2>/dev/null &
xvfb=$!
i=0
while [ ! -s "$nummer" ] && [ $i -lt 100 ]; do sleep 0.05; i=$((i + 1)); done
anzeige=$(cat "$nummer")
rm -f "$nummer"
if [ -z "$anzeige" ]; then
    echo "Xvfb did not start" >&2
    kill $xvfb 2>/dev/null
    exit 1
fi
DISPLAY=":$anzeige" dbus-run-session -- "$@"
code=$?
kill $xvfb 2>/dev/null
wait $xvfb 2>/dev/null
pruefen
exit $code
