#!/usr/bin/env bash
# The `zopgeo view` examples of README.md, as written there, on Qt's
# offscreen platform: the screenshot example writes its PNG file, and the
# windows of the others open and stay open until closed (here: for three
# seconds).
#
# usage: readme_view.sh ZOPGEO SOURCE_DIR WORKDIR
set -u
zopgeo=$(realpath "$1") readme=$(realpath "$2")/README.md work=$3
fail() { echo "FAILED: $*"; exit 1; }
rm -rf "$work" && mkdir -p "$work/bin" "$work/xdg" && cd "$work" || exit 1
chmod 700 xdg
export XDG_RUNTIME_DIR=$work/xdg QT_QPA_PLATFORM=offscreen PATH=$work/bin:$PATH
ln -s "$zopgeo" bin/zopgeo
# The files the examples name: the demo's map and landmark list, and a shelf.
zopgeo map generate alps 45.5,5.5,48,11 --step 0.5,1 --size 1000x700 >/dev/null || fail "map generate"
printf '46.948 7.4474 crossbox Bern\n46.5775 7.9853 triangle Jungfrau\n' >alps-landmarks.txt
mkdir shelf && cp alps.xml alps.bmp shelf/
zopgeo map render alps.xml scan.png --size 1000x700 >/dev/null || fail "map render"

mapfile -t examples < <(awk '
  /^## / { section = $0; next }
  /^```sh/ { inblock = (section ~ /A map in a window/); next }
  /^```/ { inblock = 0; next }
  inblock && NF { sub(/[ \t][ \t]+# .*$/, ""); print }
' "$readme")
[ "${#examples[@]}" -eq 4 ] || fail "expected 4 zopgeo view examples in README.md, found ${#examples[@]}"
# The Calibrate mode's examples open their windows too.
mapfile -t calibrating < <(awk '
  /^## / { section = $0; next }
  /^```sh/ { inblock = (section ~ /Calibrating a scanned map by hand/); next }
  /^```/ { inblock = 0; next }
  inblock && NF { sub(/[ \t][ \t]+# .*$/, ""); print }
' "$readme")
[ "${#calibrating[@]}" -eq 2 ] || fail "expected 2 zopgeo view --calibrate examples in README.md, found ${#calibrating[@]}"
examples+=("${calibrating[@]}")
for cmd in "${examples[@]}"; do
  if [[ "$cmd" == *--screenshot* ]]; then
    out=$(timeout 60 bash -c "$cmd" 2>&1) || fail "$cmd: $out"
    shot=$(sed -E 's/.*--screenshot ([^ ]+).*/\1/' <<<"$cmd")
    [ "$(head -c 8 "$shot" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$cmd wrote no PNG file"
    [[ "$out" == *"wrote $shot (1000 x "* ]] || fail "$cmd: $out"
  else
    timeout 3 bash -c "$cmd" >out.txt 2>&1
    rc=$?
    [ $rc -eq 124 ] || fail "$cmd ended (status $rc) instead of showing its window: $(cat out.txt)"
  fi
  echo "ok: $cmd"
done

# Refusals: one line on standard error, status 2 for bad usage, 1 for a
# map that cannot be shown.
refused() {
  local status=$1 pattern=$2
  shift 2
  err=$(timeout 30 zopgeo view "$@" 2>&1 >/dev/null)
  rc=$?
  [ $rc -eq "$status" ] || fail "zopgeo view $*: status $rc, expected $status ($err)"
  [[ "$err" == "zopgeo view: "* ]] && grep -qE -- "$pattern" <<<"$err" || fail "zopgeo view $*: message \"$err\""
  echo "ok: refused zopgeo view $*"
}
refused 2 'missing map file' --screenshot x.png
refused 1 'does not exist' nothere.xml --screenshot x.png
refused 2 'bad --goto' alps.xml --goto 46.5 --screenshot x.png
refused 2 'outside -90..90' alps.xml --goto 95,7 --screenshot x.png
refused 1 'not on the map' alps.xml --goto 40,7 --screenshot x.png
refused 2 'outside 50x50' alps.xml --size 10x10 --screenshot x.png
refused 2 '--magnify must lie in 1/64\.\.64' alps.xml --magnify 0 --screenshot x.png
refused 2 '--graticule-step must lie in 0\.\.60' alps.xml --graticule-step 61 --screenshot x.png
refused 2 'bad --graticule-step' alps.xml --graticule-step fine --screenshot x.png
refused 2 '--calibrate takes one' --calibrate alps.xml scan.png --screenshot x.png
refused 2 '--places goes with --calibrate' alps.xml --places alps-landmarks.txt --screenshot x.png
refused 1 'holds no named landmark' --calibrate alps.xml --places alps.xml --screenshot x.png
(unset QT_QPA_PLATFORM DISPLAY WAYLAND_DISPLAY; refused 1 'no display' alps.xml) || exit 1
