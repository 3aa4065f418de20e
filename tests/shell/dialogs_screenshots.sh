#!/usr/bin/env bash
# Shows every dialog under its own Xvfb with a window manager, at scale 1 and
# 2, and keeps a screenshot of each in the given folder; then drives two
# dialogs with real key events and checks what they did.
#   dialogs_screenshots.sh GALLERY OUTDIR
set -euo pipefail
gallery=$1
out=$2
mkdir -p "$out"
for tool in Xvfb xdotool import openbox; do
    command -v $tool >/dev/null || { echo "missing $tool"; exit 1; }
done

display=:$((90 + RANDOM % 100))
Xvfb $display -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $wm $xvfb 2>/dev/null || true' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
wm=$!
sleep 1
export QT_QPA_PLATFORM=xcb

# Starts the gallery on $1 with the extra arguments, leaves its window id in
# $window and its output in $log.
start() {
    log=$(mktemp)
    "$gallery" "$@" >"$log" 2>/dev/null &
    pid=$!
    window=
    for _ in $(seq 100); do
        window=$(sed -n 's/^WINDOW //p' "$log")
        [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || { echo "no window for $1"; exit 1; }
    sleep 1.2 # mapped, placed by the window manager, painted
}

names="open open_fullscreen open_classic saveas saveas_classic saveas_fullscreen
options_0 options_1 options_2 options_3 options_4 options_5 options_6 options_7
about notice poke properties tips ula tape_tap tape_tzx joystick help help_keyboard help_options
help_search"
for scale in 1 2; do
    for name in $names; do
        QT_SCALE_FACTOR=$scale start "$name"
        import -window root -crop "$(xdotool getwindowgeometry --shell "$window" |
            awk -F= '/WIDTH/{w=$2}/HEIGHT/{h=$2}/X=/{x=$2}/Y=/{y=$2}
                     END{printf "%dx%d+%d+%d", w+20, h+50, (x>10?x-10:0), (y>40?y-40:0)}')" \
            "$out/${name}_x$scale.png"
        kill $pid 2>/dev/null || true
        wait $pid 2>/dev/null || true
    done
done

# The tape browser chosen with the keyboard: the second file down from the preselected one.
start tape_tap --report
xdotool windowactivate --sync "$window" key Down Return
wait $pid || true
grep -q "RESULT 1 ENTRY 2" "$log" || { echo "tape browser: $(cat "$log")"; exit 1; }

# A poke typed in: address, value, Poke, OK.
start poke --report
xdotool windowactivate --sync "$window"
xdotool key --window "$window" ctrl+a
xdotool type --delay 40 30000
xdotool key Tab ctrl+a
xdotool type --delay 40 77
xdotool key Tab space   # the Poke button
sleep 0.3
xdotool key Return      # OK, the default button
wait $pid || true
grep -q "RESULT 1 BYTE 77" "$log" || { echo "poke: $(cat "$log")"; exit 1; }
echo "screenshots in $out"
