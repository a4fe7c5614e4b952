#!/usr/bin/env bash
# Takes docs/window.png: the built Kestrimo.exe (the 32-bit program) under Wine in
# an Xvfb of its own, inside a Wine virtual desktop just larger than the window (so
# that the window has its frame and nothing else shows). Uses a Wine prefix of its
# own under the build folder, so the tests' prefix stays as it is.
# Usage: docs/take_screenshot.sh BUILD_DIR [OUTPUT.png]
set -euo pipefail
build=$(cd "$1" && pwd)
output=${2:-$(dirname "$0")/window.png}
desktop=Kestrimo
size=480x260

export WINEPREFIX=$build/screenshot-prefix
wine_run=("$(dirname "$0")/../cmake/wine-run" --arch win32)
cleanup() {
  wineserver -k 2>/dev/null || true
  kill "${xvfb_pid:-}" 2>/dev/null || true
}
trap cleanup EXIT
source "$(dirname "$0")/../scripts/xvfb.sh"
start_xvfb 1024x768x24 "$build/screenshot-xvfb.log"

"${wine_run[@]}" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d "$desktop" /f >/dev/null 2>&1
"${wine_run[@]}" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v "$desktop" /d "$size" /f >/dev/null 2>&1
"${wine_run[@]}" explorer /desktop="$desktop,$size" "$build/app/Kestrimo.exe" >/dev/null 2>&1 &

window=
for _ in $(seq 1 100); do
  if xwininfo -root -tree | grep -q '"Kestrimo"'; then
    window=$(xwininfo -root -tree | awk '/Wine desktop|"Kestrimo - Wine/ {print $1; exit}')
    [ -n "$window" ] && break
  fi
  sleep 0.2
done
if [ -z "$window" ]; then
  echo "take_screenshot: the window did not appear" >&2
  xwininfo -root -tree >&2
  exit 1
fi
sleep 1
xwd -id "$window" -silent -out "$build/window.xwd"
python=/usr/bin/python3  # Debian's, which has python3-pil
[ -x "$python" ] || python=python3
"$python" "$(dirname "$0")/xwd_to_png.py" "$build/window.xwd" "$output"
echo "wrote $output"
