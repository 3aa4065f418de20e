#!/bin/sh
# Runs a GUI test program: "offscreen" with Qt's offscreen platform, "xvfb" in a private X
# server. Either way with a private runtime folder, as Qt expects.
# Usage: run_gui_test.sh offscreen|xvfb PROGRAM [ARGS...]
set -eu
mode=$1
shift
runtime=$(mktemp -d)
chmod 700 "$runtime"
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime"
case $mode in
offscreen) QT_QPA_PLATFORM=offscreen "$@" ;;
xvfb) QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24" "$@" ;;
*) echo "unknown mode $mode" >&2; exit 2 ;;
esac
