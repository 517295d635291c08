#!/usr/bin/env bash
# Retakes the help page's pictures of the windows (src/app/help/images/) and the
# README's two (docs/). Run it from anywhere after a window changes; it builds the
# picture taker in ./build, makes its sample clips and pictures with ffmpeg in a
# temporary folder and runs it on a virtual display with a fresh home folder, so
# no settings or frames of yours end up in the pictures.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
images=$top/src/app/help/images

[ -f "$build/CMakeCache.txt" ] || cmake -G Ninja -S "$top" -B "$build"
cmake --build "$build" --target help_screenshots

# The windows show their folders, so the fresh home has a short, plain name.
work=$(mktemp -d /tmp/screenshots.XXXX)
trap 'rm -rf "$work"' EXIT
home=$work/home
samples=$home/Videos
mkdir -p "$samples/pictures" "$home/.config" "$images"

ffmpeg_quiet=(ffmpeg -hide_banner -loglevel error -y)
# Six seconds of moving test picture with a tone: an AVI for the Video window
# and the splitter, a MOV for the player.
"${ffmpeg_quiet[@]}" -f lavfi -i testsrc2=size=640x360:rate=25 -f lavfi -i sine=frequency=440 \
  -t 6 -c:v mpeg4 -q:v 3 -c:a pcm_s16le "$samples/clip.avi"
"${ffmpeg_quiet[@]}" -f lavfi -i testsrc2=size=640x360:rate=25 -f lavfi -i sine=frequency=440 \
  -t 6 -c:v mpeg4 -q:v 3 -c:a aac "$samples/clip.mov"
# A picture a second for the picture pickers.
"${ffmpeg_quiet[@]}" -i "$samples/clip.avi" -vf fps=1 "$samples/pictures/shot%02d.png"

rm -f "$images"/*.png
HOME=$home XDG_CONFIG_HOME=$home/.config REELWRIGHT_TEST_DEVICES=1 \
  xvfb-run -a -s '-screen 0 1280x800x24' "$build/tools/help_screenshots/help_screenshots" \
  "$images" "$samples"

# Smaller files, still sharp: no metadata, and a palette where it loses nothing visible.
for png in "$images"/*.png; do
  convert "$png" -strip +dither -colors 256 "PNG8:$png"
done
cp "$images/main-window.png" "$top/docs/screenshot.png"
cp "$images/video-window.png" "$top/docs/video-window.png"

if [ -n "${KEEP_HELP_CHECK:-}" ]; then
  cp "$samples/help-window-check.png" "$KEEP_HELP_CHECK"
fi
du -ch "$images"/*.png | tail -n 1
