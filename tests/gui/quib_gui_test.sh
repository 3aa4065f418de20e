#!/bin/bash
# The desktop program under a real X server: starts its own Xvfb and window
# manager, runs quib, drives it with XTest key events (xdotool) and compares
# window grabs with the pictures quibrun renders. Screenshots stay in ARTIFACTS.
# Usage: quib_gui_test.sh CASE QUIB QUIBRUN TESTDATA ARTIFACTS [XDND_DROP]
set -euo pipefail
case=$1 quib=$2 quibrun=$3 testdata=$4 artifacts=$5 xdnd_drop=${6:-}
software=$testdata/corpus/software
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
compare_tool=$(command -v compare-im6.q16 || command -v compare)
convert_tool=$(command -v convert-im6.q16 || command -v convert)
identify_tool=$(command -v identify-im6.q16 || command -v identify)

fail() { echo "FAIL ($case): $*" >&2; [ -f "$work/quib.log" ] && cat "$work/quib.log" >&2; exit 1; }

# A 48K with the picture alone under the menu bar (no toolbar, no status
# bar), opening tapes without the tape browser.
write_settings() {
  mkdir -p "$work/config"
  cat >"$work/config/settings.reg" <<REG
[Software\\Tarvo\\quib\\1.03]
"iZXModel"=dword:00000010
"bToolbar"=dword:00000000
"bStatus"=dword:00000000
"iNextTip"=dword:00000000
"bBrowseTapes"=dword:00000000
REG
}

# Starts quib with the given arguments and waits for its window.
start_quib() {
  QUIB_CONFIG_DIR=$work/config QT_QPA_PLATFORM=xcb "$quib" "$@" >"$work/quib.log" 2>&1 &
  qpid=$!
  pids+=($qpid)
  wid=$(timeout 20 xdotool search --sync --onlyvisible --pid "$qpid" --name 'quib' | head -n1) ||
    fail "no window"
}

grab() { import -window "$wid" "$1"; }

# True when the window grab $1 shows the picture $2 (colour conversions may
# differ slightly). The picture fills the bottom of the window, under the menu bar.
same_picture() {
  local diff size
  size=$("$identify_tool" -format '%wx%h' "$2")
  "$convert_tool" "$1" -gravity South -crop "$size+0+0" +repage "$work/cropped.png"
  diff=$("$compare_tool" -metric AE -fuzz 4% "$work/cropped.png" "$2" null: 2>&1 || true)
  [ "$diff" = 0 ]
}

# Holds a key long enough for the Spectrum's keyboard scan to see it.
press() { xdotool keydown "$1"; sleep 0.1; xdotool keyup "$1"; sleep 0.1; }

reference() { "$quibrun" --model 48k "$@"; }

# Waits until the window shows the picture in $1 (copied to $2 when given).
wait_for_picture() {
  for _ in $(seq 100); do
    grab "$work/shot.png"
    if same_picture "$work/shot.png" "$1"; then
      [ -n "${2:-}" ] && cp "$work/shot.png" "$2"
      return 0
    fi
    sleep 0.2
  done
  [ -n "${2:-}" ] && cp "$work/shot.png" "$2"
  return 1
}

# Waits until the window shows something other than the picture in $1
# (copied to $2 when given).
wait_for_change() {
  for _ in $(seq 100); do
    grab "$work/shot.png"
    if ! same_picture "$work/shot.png" "$1"; then
      [ -n "${2:-}" ] && cp "$work/shot.png" "$2"
      return 0
    fi
    sleep 0.2
  done
  return 1
}

# quib started, showing the 48K's copyright screen (reference in $work/copyright.png).
start_at_copyright() {
  reference --frames 200 --screenshot "$work/copyright.png"
  start_quib "$@"
  wait_for_picture "$work/copyright.png" || fail "the 48K did not start"
}

start_xvfb_session || fail "no X server"
write_settings
case $case in
copyright)
  reference --frames 200 --screenshot "$artifacts/copyright_ref.png"
  start_quib
  wait_for_picture "$artifacts/copyright_ref.png" "$artifacts/copyright.png" ||
    fail "the window does not show the 48K copyright screen"
  import -window root "$artifacts/copyright_desktop.png"
  ;;
copyright2x)
  reference --frames 200 --screenshot "$work/ref.png"
  "$convert_tool" "$work/ref.png" -scale 200% "$artifacts/copyright2x_ref.png"
  export QT_SCALE_FACTOR=2
  start_quib
  wait_for_picture "$artifacts/copyright2x_ref.png" "$artifacts/copyright2x.png" ||
    fail "at twice the scale the picture is not the copyright screen at twice the size"
  ;;
typing | typing2x)
  # Only the changed rows are repainted: a stale row would show in the grab.
  reference --frames 150 --keys "P 2 RShift+K 2 Enter" --frames 50 --screenshot "$work/ref.png"
  # SYMBOL SHIFT from Ctrl: xdotool presses Shift_R (and Control_R) only
  # together with the left key, which a real keyboard never does.
  echo '"bBothSHIFTs"=dword:00000000' >>"$work/config/settings.reg"
  if [ "$case" = typing2x ]; then
    "$convert_tool" "$work/ref.png" -scale 200% "$artifacts/${case}_ref.png"
    reference --frames 200 --screenshot "$work/copyright1x.png"
    "$convert_tool" "$work/copyright1x.png" -scale 200% "$work/copyright.png"
    export QT_SCALE_FACTOR=2
    start_quib
    wait_for_picture "$work/copyright.png" || fail "the 48K did not start"
  else
    cp "$work/ref.png" "$artifacts/${case}_ref.png"
    start_at_copyright
  fi
  press p
  press 2
  xdotool keydown Control_L
  sleep 0.1
  press k
  xdotool keyup Control_L
  sleep 0.1
  press 2
  press Return
  wait_for_picture "$artifacts/${case}_ref.png" "$artifacts/$case.png" ||
    fail "PRINT 2+2 did not show 4"
  ;;
tape)
  reference --open "$software/jetpaco_loading.scr" --screenshot "$artifacts/tape_ref.png"
  # A name with blanks, given unquoted: the arguments arrive split.
  mkdir -p "$work/my tapes"
  cp "$software/jetpaco.tap" "$work/my tapes/jet paco.tap"
  # shellcheck disable=SC2086
  start_quib $work/my tapes/jet paco.tap
  wait_for_picture "$artifacts/tape_ref.png" "$artifacts/tape.png" ||
    fail "the tape named on the command line did not reach its loading screen"
  ;;
focus)
  # Q held while the focus goes to another window: the emulation pauses and
  # Q is let go, although its release went to the other window.
  reference --frames 150 --keys "Q" --frames 100 --screenshot "$work/ref1.png"
  reference --frames 150 --keys "Q" --frames 116 --screenshot "$work/ref2.png"
  xmessage -geometry +0+0 "another window" &
  pids+=($!)
  other=$(timeout 10 xdotool search --sync --onlyvisible --class xmessage | head -n1)
  start_at_copyright
  xdotool windowactivate --sync "$wid"
  sleep 0.3
  # Shorter than the Spectrum's key repeat delay.
  xdotool keydown q
  sleep 0.2
  xdotool windowactivate --sync "$other"
  xdotool keyup q
  # The pause and its picture follow the focus change a moment later: wait
  # until two grabs half a second apart agree (the cursor of a running
  # machine flashes every 0.32 s), then check that the picture stays.
  grab "$work/settle_a.png"
  for _ in $(seq 20); do
    sleep 0.5
    grab "$work/settle_b.png"
    same_picture "$work/settle_a.png" "$work/settle_b.png" && break
    cp "$work/settle_b.png" "$work/settle_a.png"
  done
  for i in 1 2 3 4 5; do grab "$artifacts/focus_paused_$i.png"; sleep 0.25; done
  for i in 2 3 4 5; do
    same_picture "$artifacts/focus_paused_1.png" "$artifacts/focus_paused_$i.png" ||
      fail "the emulation kept running without the focus"
  done
  xdotool windowactivate --sync "$wid"
  sleep 0.3
  press F3 # resume
  sleep 2
  grab "$artifacts/focus_resumed.png"
  same_picture "$artifacts/focus_resumed.png" "$work/ref1.png" ||
    same_picture "$artifacts/focus_resumed.png" "$work/ref2.png" ||
    fail "the key held when the focus went is still down"
  ;;
pctyping)
  # Typing characters: " and < come from the PC keys that print them (Shift
  # with ' and with , on this US layout), not from their Spectrum places.
  reference --frames 150 --type '"<' --frames 50 --screenshot "$artifacts/pctyping_ref.png"
  echo '"bPCKeyboard"=dword:00000001' >>"$work/config/settings.reg"
  start_at_copyright
  press quotedbl
  press less
  wait_for_picture "$artifacts/pctyping_ref.png" "$artifacts/pctyping.png" ||
    fail 'typing " and < did not put "< on the Spectrum screen'
  ;;
windowborder)
  # The window shows the picture with its border, and is sized for it.
  reference --window-border --frames 200 --screenshot "$artifacts/windowborder_ref.png"
  # As the Display page leaves it: the border on and the window sized for it.
  cat >>"$work/config/settings.reg" <<'REG'
"bWindowBorder"=dword:00000001
"rcClient"=hex:00,00,00,00,00,00,00,00,40,01,00,00,f0,00,00,00
REG
  start_quib
  wait_for_picture "$artifacts/windowborder_ref.png" "$artifacts/windowborder.png" ||
    fail "the window does not show the 48K with its border at 320 x 240"
  ;;
fkeys)
  start_at_copyright
  # The function keys that are no command (the others are menu_keys_test's).
  for key in F1 F10 F11 F12 F3 F3; do press $key; done
  sleep 1
  grab "$artifacts/fkeys.png"
  same_picture "$artifacts/fkeys.png" "$work/copyright.png" ||
    fail "a function key reached the Spectrum (the copyright line is gone)"
  ;;
close)
  start_quib
  sleep 2
  xdotool windowactivate --sync "$wid" key --clearmodifiers alt+F4
  status=0
  for _ in $(seq 100); do kill -0 "$qpid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$qpid" 2>/dev/null && fail "quib did not end when its window closed"
  wait "$qpid" || status=$?
  [ "$status" = 0 ] || fail "quib ended with status $status"
  settings=$work/config/settings.reg
  grep -q '"rcClient"=hex:' "$settings" || fail "the settings were not saved"
  grep -qi '"iZXModel"=\(hex:10,00,00,00\|dword:00000010\)' "$settings" ||
    fail "the saved settings lost the model"
  cp "$settings" "$artifacts/close_settings.reg"
  ;;
drop)
  [ -x "$xdnd_drop" ] || fail "no drop helper"
  reference --open "$software/jetpaco_loading.scr" --screenshot "$artifacts/drop_ref.png"
  start_at_copyright
  "$xdnd_drop" "$wid" "$software/jetpaco.tap" || fail "the drop was refused"
  wait_for_picture "$artifacts/drop_ref.png" "$artifacts/drop.png" ||
    fail "the dropped tape did not load"
  xprop -id "$wid" _NET_WM_NAME | grep -q '"jetpaco.tap - quib"' ||
    fail "the caption does not name the dropped file: $(xprop -id "$wid" _NET_WM_NAME)"
  ;;
bars | bars2x)
  # The whole window with its toolbar and status bar, for a person to look at.
  sed -i 's/"bToolbar"=dword:00000000/"bToolbar"=dword:00000001/; s/"bStatus"=dword:00000000/"bStatus"=dword:00000001/' \
    "$work/config/settings.reg"
  scale=1
  [ "$case" = bars2x ] && scale=2 && export QT_SCALE_FACTOR=2
  start_quib
  sleep 3
  grab "$artifacts/$case.png"
  xdotool windowactivate --sync "$wid"
  press F3 # paused: the load and the lamps hold still
  sleep 0.5
  # The pointer over the picture, then over Open (the second button), then back.
  strip() { "$convert_tool" "$1" -gravity south -crop 0x$((18 * scale))+0+0 +repage "$2"; }
  xdotool mousemove --window "$wid" $((128 * scale)) $((110 * scale))
  sleep 0.5
  grab "$work/before.png"
  xdotool mousemove --window "$wid" $((40 * scale)) $((34 * scale))
  sleep 1
  grab "$artifacts/${case}_hover_open.png"
  xdotool mousemove --window "$wid" $((14 * scale)) $((34 * scale)) # Reset
  sleep 1
  grab "$work/reset.png"
  xdotool mousemove --window "$wid" $((128 * scale)) $((110 * scale))
  sleep 0.5
  grab "$work/after.png"
  strip "$work/before.png" "$work/before_strip.png"
  strip "$artifacts/${case}_hover_open.png" "$work/hover_strip.png"
  strip "$work/after.png" "$work/after_strip.png"
  strip "$work/reset.png" "$work/reset_strip.png"
  same_picture "$work/before_strip.png" "$work/hover_strip.png" &&
    fail "hovering Open left the status bar as it was"
  same_picture "$work/hover_strip.png" "$work/reset_strip.png" &&
    fail "Open and Reset show the same help"
  same_picture "$work/before_strip.png" "$work/after_strip.png" ||
    fail "the status bar's parts did not come back after the pointer left Open"
  ;;
rewind | rewind2x)
  # F11 held runs the machine backwards: typed keys vanish from the screen
  # again, and on release the machine stands where it was before the typing.
  rm -f "$artifacts/${case}"_*.png
  reference --frames 200 --screenshot "$work/ref.png"
  if [ "$case" = rewind2x ]; then
    "$convert_tool" "$work/ref.png" -scale 200% "$work/copyright.png"
    export QT_SCALE_FACTOR=2
    start_quib
    wait_for_picture "$work/copyright.png" || fail "the 48K did not start"
  else
    cp "$work/ref.png" "$work/copyright.png"
    start_quib
    wait_for_picture "$work/copyright.png" || fail "the 48K did not start"
  fi
  xdotool windowactivate --sync "$wid"
  sleep 3 # the copyright screen for a while, so a rewind has it to come back to
  for key in p 1 2 3 4 5 6 7 8 9; do press "$key"; done
  wait_for_change "$work/copyright.png" || fail "the typing did not show"
  sleep 0.5 # the last key's echo
  grab "$artifacts/${case}_before.png"
  # Held until the screen is the copyright screen again (the typing took
  # some seconds of xdotool calls), then released at once.
  xdotool keydown F11
  reached=0
  for i in $(seq 200); do
    grab "$work/back.png"
    if same_picture "$work/back.png" "$work/copyright.png"; then reached=1; break; fi
    # The first picture on the way back that is neither end.
    if [ ! -f "$artifacts/${case}_during.png" ] && [ "$i" -ge 5 ] &&
      ! same_picture "$work/back.png" "$artifacts/${case}_before.png"; then
      cp "$work/back.png" "$artifacts/${case}_during.png"
    fi
    sleep 0.1
  done
  xdotool keyup F11
  [ "$reached" = 1 ] || fail "holding F11 did not bring the screen from before the typing back"
  [ -f "$artifacts/${case}_during.png" ] || fail "the screen went back at once, not frame by frame"
  sleep 1
  grab "$artifacts/${case}_after.png"
  same_picture "$artifacts/${case}_after.png" "$work/copyright.png" ||
    fail "after the release the screen is not the one from before the typing"
  # Released: the machine runs on from there and takes keys again.
  press p
  wait_for_change "$work/copyright.png" || fail "no keys taken after the rewind"
  ;;
*) fail "unknown case" ;;
esac
