#!/bin/bash
# CPU of the desktop program at real speed, and its frame pacing: quib under
# its own Xvfb (with openbox, so the window is active), a 512 x 384 picture,
# measured for 20 s after 5 s of warm-up. Processor time comes from /proc for
# quib and for the X server; frames from quib's present log (QUIB_PRESENT_LOG).
# With bars off the window has neither toolbar nor status bar.
# Usage: quib_cpu_bench.sh QUIB [prompt|changing] [sound on|off] [iMLTB] [iFrameSkip] [bars on|off]
set -euo pipefail
quib=$1 scene=${2:-prompt} sound=${3:-off} mltb=${4:-0} skip=${5:-1} bars=${6:-on}
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null; rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/../tests/gui/xvfb_session.sh"
start_xvfb_session
xpid=${pids[0]}

mkdir -p "$work/config"
cat >"$work/config/settings.reg" <<REG
[Software\\Tarvo\\quib\\1.03]
"iZXModel"=dword:00000010
"bSound"=dword:0000000$([ "$sound" = on ] && echo 1 || echo 0)
"iMLTB"=dword:0000000$mltb
"iFrameSkip"=dword:0000000$skip
"iNextTip"=dword:00000000
"bToolbar"=dword:0000000$([ "$bars" = on ] && echo 1 || echo 0)
"bStatus"=dword:0000000$([ "$bars" = on ] && echo 1 || echo 0)
"rcClient"=hex:00,00,00,00,00,00,00,00,00,02,00,00,80,01,00,00
REG

# A 48K snapshot whose program inverts the whole picture every frame:
# EI; HALT; LD A,(9000h); CPL; LD (9000h),A; LD H,A; LD L,A; LD SP,5800h;
# 3072 x PUSH HL; LD SP,7F00h; JP 8001h.
make_changing_snapshot() {
  local sna=$1
  # I, the alternate set, HL DE BC, IY=5C3A, IX, IFF2, R, AF, SP=7EFE, IM 1, border 7
  printf '\x3f\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x3a\x5c\0\0\x04\0\0\0\xfe\x7e\x01\x07' >"$sna"
  head -c 49152 /dev/zero >"$work/ram"
  { printf '\xfb\x76\x3a\x00\x90\x2f\x32\x00\x90\x67\x6f\x31\x00\x58'
    head -c 3072 /dev/zero | tr '\0' '\345'
    printf '\x31\x00\x7f\xc3\x01\x80'; } >"$work/code"
  dd if="$work/code" of="$work/ram" bs=1 seek=$((0x4000)) conv=notrunc status=none
  printf '\x00\x80' | dd of="$work/ram" bs=1 seek=$((0x3efe)) conv=notrunc status=none
  # Black ink on white paper, so every inversion shows.
  head -c 768 /dev/zero | tr '\0' '8' | dd of="$work/ram" bs=1 seek=$((0x1800)) conv=notrunc status=none
  cat "$work/ram" >>"$sna"
}

args=()
if [ "$scene" = changing ]; then
  make_changing_snapshot "$work/changing.sna"
  args=("$work/changing.sna")
fi
QUIB_CONFIG_DIR=$work/config QUIB_PRESENT_LOG=$work/present.log SDL_AUDIODRIVER=dummy \
  QT_QPA_PLATFORM=xcb "$quib" "${args[@]}" >"$work/quib.log" 2>&1 &
qpid=$!
pids+=($qpid)
wid=$(timeout 20 xdotool search --sync --onlyvisible --pid "$qpid" --name quib | head -n1)
if [ "$scene" = prompt ]; then
  sleep 3
  # Past the copyright line to the BASIC prompt, as a real (XTest) key held
  # for some frames: the Spectrum reads its keyboard once a frame.
  xdotool windowactivate --sync "$wid" keydown Return sleep 0.2 keyup Return
fi
sleep 5
# What was measured, kept for a look: QUIB_BENCH_SHOT=file.png
[ -n "${QUIB_BENCH_SHOT:-}" ] && import -window root "$QUIB_BENCH_SHOT"

# Processor time in nanoseconds from the scheduler (/proc/.../schedstat),
# finer than the 10 ms ticks of /proc/.../stat.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{n += $1} END {printf "%.0f\n", n}'; }
# Each thread of quib: its id, name and time. The main thread is the window's;
# the one other thread named after the program is the emulation's.
thread_times() {
  for t in /proc/$qpid/task/*; do
    local id=${t##*/} name
    name=$(tr ' ' _ <"$t/comm")
    if [ "$id" = "$qpid" ]; then name=window; elif [ "$name" = quib ]; then name=emulation; fi
    printf '%s %s %s\n' "$id" "$name" "$(cut -d' ' -f1 "$t/schedstat")"
  done
}
thread_times >"$work/threads0"
q0=$(cpu_ns $qpid) x0=$(cpu_ns $xpid) t0=$(cut -d" " -f1 /proc/uptime)
sleep 20
q1=$(cpu_ns $qpid) x1=$(cpu_ns $xpid) t1=$(cut -d" " -f1 /proc/uptime)
thread_times >"$work/threads1"
xdotool windowactivate --sync "$wid" key alt+F4 2>/dev/null || true
for _ in $(seq 100); do kill -0 "$qpid" 2>/dev/null || break; sleep 0.1; done
kill "$qpid" 2>/dev/null || true
wait "$qpid" 2>/dev/null || true

awk -v q=$((q1 - q0)) -v x=$((x1 - x0)) -v t0="$t0" -v t1="$t1" \
  -v scene="$scene" -v sound="$sound" -v mltb="$mltb" -v skip="$skip" -v bars="$bars" 'BEGIN {
  s = t1 - t0
  printf "quib %s, sound %s, iMLTB %s, iFrameSkip %s, bars %s, 512x384, %.1f s: quib %.2f%% + X %.2f%% = %.2f%% of a core\n",
    scene, sound, mltb, skip, bars, s, q / 1e7 / s, x / 1e7 / s, (q + x) / 1e7 / s
}'
# Where quib's share went, thread by thread (those that ran).
awk -v s="$(awk -v a="$t0" -v b="$t1" 'BEGIN{print b - a}')" '
  NR == FNR { before[$1] = $3; next }
  $3 - before[$1] > 0 { printf "%s%s %.2f%%", sep, $2, ($3 - before[$1]) / 1e7 / s; sep = ", " }
  END { print "" }' "$work/threads0" "$work/threads1" | sed 's/^/threads: /'
# Frames handed to the window in the measured 20 s (steady clock = uptime here), and the worst gap between two.
awk -v t0="$t0" -v t1="$t1" '
  /^#/ { counts = $0; next }
  { t = $1 / 1e9 }
  t >= t0 - 0 && t <= t1 {
    n++; if (last) { gap = t - last; if (gap > worst) worst = gap }; last = t
  }
  END { printf "frames: %d in %.1f s = %.2f/s, worst gap %.1f ms (%s)\n", n, t1 - t0, n / (t1 - t0), worst * 1000, counts }' \
  "$work/present.log" 2>/dev/null || echo "frames: no present log"
