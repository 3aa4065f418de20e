#!/bin/bash
# Runs a command on its own X server (Xvfb) with a window manager (openbox)
# that binds no keys, so every key combination reaches the program.
# Usage: run_under_xvfb.sh COMMAND [ARGS...]
set -euo pipefail
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"
start_xvfb_session no-keys
export QT_QPA_PLATFORM=xcb
"$@"
