# Sourced by the scripts that run programs on their own X server. Needs
# `work` (the caller's scratch folder) and `pids` (the processes the caller's
# clean-up kills). start_xvfb_session starts Xvfb (1024 x 768) and openbox,
# and exports DISPLAY and XDG_RUNTIME_DIR. With "no-keys" the window manager
# binds no keys, so every key combination reaches the program; otherwise it
# keeps its own, Alt+F4 closing the active window among them. Keys do not
# repeat: on a loaded machine a key held between xdotool's keydown and keyup
# would otherwise repeat and carry out its command again.
start_xvfb_session() {
  mkdir -p -m 700 "$work/runtime"
  export XDG_RUNTIME_DIR=$work/runtime
  : >"$work/display"
  Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp -ardelay 3600000 \
    5>"$work/display" 2>/dev/null &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  [ -s "$work/display" ] || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=:$(head -n1 "$work/display")
  local config=()
  if [ "${1:-}" = no-keys ]; then
    cat >"$work/openbox.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <keyboard></keyboard>
</openbox_config>
XML
    config=(--config-file "$work/openbox.xml")
  fi
  openbox --sm-disable "${config[@]}" >/dev/null 2>&1 &
  pids+=($!)
  sleep 1
}
