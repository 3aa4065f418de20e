#!/bin/sh
# Runs a GUI test program: "offscreen" with Qt's offscreen platform, "xvfb" in a private X
# server with a window manager, as on a desktop. Either way with a private runtime folder,
# as Qt expects.
# With CDMENU_FONT_PACKAGES set (Debian package names), the program sees only the fonts
# of those packages, as on a machine where only they are installed.
# Usage: run_gui_test.sh offscreen|xvfb PROGRAM [ARGS...]
set -eu
mode=$1
shift

# Inside the X server that the "xvfb" mode starts: the window manager, then the program.
if [ "$mode" = inside-xvfb ]; then
    ready="$XDG_RUNTIME_DIR/wm-ready"
    openbox --sm-disable --startup "touch $ready" >"$XDG_RUNTIME_DIR/openbox.log" 2>&1 &
    wm=$!
    tries=0
    while [ ! -e "$ready" ]; do
        tries=$((tries + 1))
        if [ $tries -gt 100 ] || ! kill -0 $wm 2>/dev/null; then
            echo "the window manager did not start:" >&2
            cat "$XDG_RUNTIME_DIR/openbox.log" >&2
            exit 2
        fi
        sleep 0.1
    done
    status=0
    "$@" || status=$?
    kill $wm 2>/dev/null || true
    wait $wm 2>/dev/null || true
    exit $status
fi

runtime=$(mktemp -d)
chmod 700 "$runtime"
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime"

if [ -n "${CDMENU_FONT_PACKAGES:-}" ]; then
    fonts="$runtime/fonts"
    mkdir -p "$fonts/cache"
    for package in $CDMENU_FONT_PACKAGES; do
        if ! files=$(dpkg -L "$package" 2>/dev/null); then
            echo "font package $package is not installed (scripts/install-deps)" >&2
            exit 2
        fi
        mkdir -p "$fonts/$package"
        echo "$files" | grep -E '\.(ttf|ttc|otf|pfb|pfa|t1|pcf|pcf\.gz)$' | while read -r file; do
            if [ -e "$file" ]; then ln -sf "$file" "$fonts/$package/"; fi
        done
        echo "  <dir>$fonts/$package</dir>" >>"$fonts/dirs"
    done
    {
        echo '<?xml version="1.0"?>'
        echo '<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">'
        echo '<fontconfig>'
        cat "$fonts/dirs"
        echo "  <cachedir>$fonts/cache</cachedir>"
        echo '  <include ignore_missing="yes">/etc/fonts/conf.d</include>'
        echo '</fontconfig>'
    } >"$fonts/fonts.conf"
    export FONTCONFIG_FILE="$fonts/fonts.conf"
fi

case $mode in
offscreen) QT_QPA_PLATFORM=offscreen "$@" ;;
xvfb) QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1600x1200x24" sh "$0" inside-xvfb "$@" ;;
*) echo "unknown mode $mode" >&2; exit 2 ;;
esac
