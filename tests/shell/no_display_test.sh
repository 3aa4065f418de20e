#!/bin/sh
# quib started where there is no display to show its window on: one line that says so
# and a failure status, instead of the toolkit's own lines and its abort.
# Usage: no_display_test.sh QUIB
set -u
program=$1
runtime=$(mktemp -d)
chmod 700 "$runtime"
trap 'rm -rf "$runtime"' EXIT
failed=0

# check WHAT [VARIABLE=VALUE...]: runs the program without any display but what is given.
check() {
    what=$1
    shift
    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$runtime" "$@" \
        timeout 30 "$program" >"$runtime/out" 2>"$runtime/err" || status=$?
    lines=$(wc -l <"$runtime/err")
    if [ "$status" -ne 1 ] || [ "$lines" -ne 1 ] || [ -s "$runtime/out" ] ||
        ! grep -q "^quib needs a display (X11 or Wayland)" "$runtime/err"; then
        echo "FAILED $what: exit status $status, $lines lines on stderr:" >&2
        cat "$runtime/out" "$runtime/err" >&2
        failed=1
    else
        echo "ok $what: $(cat "$runtime/err")"
    fi
}

check "no display set"
check "a display with no server" DISPLAY=:999
check "the X platform asked for, no display set" QT_QPA_PLATFORM=xcb
exit $failed
