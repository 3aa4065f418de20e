#!/bin/bash
# The install as a desktop sees it. `staged`: `cmake --install` into a staging
# folder (DESTDIR) under /usr; the desktop entry and the AppStream entry pass
# their validators, every file type quib opens has its type and is in the
# desktop entry, the icons have their sizes and the staged program runs.
# `package`: the Debian package built by CPack lists the same files, declares
# its library dependencies and its program runs.
# Usage: install_test.sh staged|package BUILD_DIR
set -euo pipefail
mode=$1 build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL ($mode): $*" >&2; exit 1; }

# The extensions of every file quib opens but ZIP; ZIP is in the desktop entry only.
extensions=(tap blk tzx pzx csw sna z80 slt scr dsk cpd p3d zxs zxsnap zxt zxtape zxd zxdisk szx rzx)
icon_sizes=(16 22 24 32 48 64 128 256)
expected_files=(
  usr/bin/quib
  usr/share/applications/quib.desktop
  usr/share/mime/packages/quib.xml
  usr/share/metainfo/org.quib.quib.metainfo.xml
  usr/share/icons/hicolor/scalable/apps/quib.svg
  usr/share/doc/quib/help/index.html
  usr/share/doc/quib/help/options.html
  usr/share/doc/quib/help/help.css
)
for n in "${icon_sizes[@]}"; do expected_files+=("usr/share/icons/hicolor/${n}x${n}/apps/quib.png"); done

check_tree() {
  local root=$1
  for f in "${expected_files[@]}"; do [ -s "$root/$f" ] || fail "$f is not installed"; done
  [ -x "$root/usr/bin/quib" ] || fail "quib is not executable"
  QT_QPA_PLATFORM=offscreen "$root/usr/bin/quib" --version >"$work/version" 2>&1 ||
    fail "quib --version failed: $(cat "$work/version")"
  grep -q '^quib [0-9]' "$work/version" || fail "quib --version says: $(cat "$work/version")"
}

case $mode in
staged)
  stage=$work/stage
  DESTDIR=$stage cmake --install "$build" --prefix /usr >"$work/install.log" ||
    fail "cmake --install failed: $(cat "$work/install.log")"
  check_tree "$stage"
  share=$stage/usr/share
  desktop-file-validate "$share/applications/quib.desktop" || fail "desktop-file-validate"
  appstreamcli validate --no-net "$share/metainfo/org.quib.quib.metainfo.xml" ||
    fail "appstreamcli validate"
  for n in "${icon_sizes[@]}"; do
    size=$(identify -format '%wx%h' "$share/icons/hicolor/${n}x${n}/apps/quib.png")
    [ "$size" = "${n}x${n}" ] || fail "the ${n}x${n} icon is $size"
  done
  # The file types as the desktop's database compiles them.
  update-mime-database "$share/mime" || fail "update-mime-database"
  mime_types=$(sed -n 's/^MimeType=//p' "$share/applications/quib.desktop" | tr ';' ' ')
  for ext in "${extensions[@]}"; do
    type=$(awk -F: -v g="*.$ext" '$3 == g { print $2 }' "$share/mime/globs2")
    [ -n "$type" ] || fail "no file type has *.$ext"
    [[ " $mime_types " == *" $type "* ]] || fail "$type (*.$ext) is not in the desktop entry"
  done
  grep -q ':\*\.zip$' "$share/mime/globs2" && fail "the ZIP type is claimed"
  [[ " $mime_types " == *" audio/x-wav "* ]] || fail "WAV recordings are not in the desktop entry"
  [[ " $mime_types " == *" application/zip "* ]] || fail "ZIP is not in the desktop entry"
  ;;
package)
  (cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) ||
    fail "cpack failed: $(cat "$work/cpack.log")"
  deb=$(ls "$work"/out/quib_*.deb)
  dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./||' >"$work/contents"
  for f in "${expected_files[@]}"; do grep -qx "$f" "$work/contents" || fail "the package lacks $f"; done
  grep -v '/$' "$work/contents" | grep -v '^usr/' && fail "the package installs outside /usr"
  depends=$(dpkg-deb -f "$deb" Depends)
  for lib in libqt6widgets6 libsdl2 zlib1g libc6; do
    [[ $depends == *"$lib"* ]] || fail "the package does not depend on $lib: $depends"
  done
  dpkg-deb -x "$deb" "$work/unpacked"
  check_tree "$work/unpacked"
  ;;
*) fail "unknown mode" ;;
esac
echo "ok ($mode)"
