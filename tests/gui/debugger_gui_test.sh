#!/bin/bash
# The debugger window under a real X server: F6 opens it over the paused
# machine, F7 steps with real key events, and the window's grab changes with
# every step and with memory and a register typed over in place. Screenshots
# of the window stay in ARTIFACTS (name-SCALE.png).
# Usage: debugger_gui_test.sh QUIB ARTIFACTS [SCALE]
set -euo pipefail
quib=$1 artifacts=$2 scale=${3:-1}
mkdir -p "$artifacts"
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"
fail() { echo "FAIL (debugger x$scale): $*" >&2; cat "$work/quib.log" >&2 || true; exit 1; }

start_xvfb_session no-keys
mkdir -p "$work/config"
QT_SCALE_FACTOR=$scale QUIB_CONFIG_DIR=$work/config QT_QPA_PLATFORM=xcb "$quib" >"$work/quib.log" 2>&1 &
qpid=$!
pids+=($qpid)
wid=$(timeout 20 xdotool search --sync --onlyvisible --pid "$qpid" --name '^quib' | head -n1) ||
  fail "no main window"
sleep 3 # the ROM starts
xdotool windowactivate --sync "$wid" 2>/dev/null || true
xdotool key --window "$wid" F6
dbg=$(timeout 20 xdotool search --sync --onlyvisible --name 'quib Debugger' | head -n1) ||
  fail "F6 opened no debugger"
xdotool windowactivate --sync "$dbg" 2>/dev/null || true
sleep 1
import -window "$dbg" "$artifacts/debugger-opened-x$scale.png"
previous=$artifacts/debugger-opened-x$scale.png
for n in 1 2 3; do
  xdotool key --window "$dbg" F7
  sleep 1
  import -window "$dbg" "$artifacts/debugger-step$n-x$scale.png"
  cmp -s "$previous" "$artifacts/debugger-step$n-x$scale.png" && fail "step $n changed nothing"
  previous=$artifacts/debugger-step$n-x$scale.png
done
xdotool key --window "$dbg" F8
sleep 1
import -window "$dbg" "$artifacts/debugger-over-x$scale.png"
# Edits in place with real keys: Ctrl+G and an address, then hex over the
# screen's first bytes; Ctrl+R and a value over AF.
xdotool key --window "$dbg" ctrl+g
xdotool type --window "$dbg" --delay 50 '0x4000'
xdotool key --window "$dbg" Return
xdotool type --window "$dbg" --delay 50 'ffff00ff'
sleep 1
import -window "$dbg" "$artifacts/debugger-memory-edited-x$scale.png"
cmp -s "$artifacts/debugger-over-x$scale.png" "$artifacts/debugger-memory-edited-x$scale.png" &&
  fail "typing over memory changed nothing"
xdotool key --window "$dbg" ctrl+r
xdotool type --window "$dbg" --delay 50 '1234'
xdotool key --window "$dbg" Return
sleep 1
import -window "$dbg" "$artifacts/debugger-register-edited-x$scale.png"
cmp -s "$artifacts/debugger-memory-edited-x$scale.png" \
  "$artifacts/debugger-register-edited-x$scale.png" && fail "typing over AF changed nothing"
import -window root "$artifacts/debugger-screen-x$scale.png"
kill "$qpid" 2>/dev/null || true
echo "debugger x$scale: opened with F6, stepped with F7 and F8, memory and AF typed over"
