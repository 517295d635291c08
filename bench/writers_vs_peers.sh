#!/usr/bin/env bash
# Encoding a 1920x1080 frame in every output format in process, with JPEG beside
# cjpeg and PNG beside ImageMagick's convert in the same run (whole processes;
# our in-process time plus process start is the fair comparison, so both are shown).
# Usage: bench/writers_vs_peers.sh [BUILD_DIR]
set -euo pipefail
source "$(dirname "$0")/peer_common.sh"

echo "== in process (bench_image_writers, median of 5)"
"$build/bench/bench_image_writers" "$picture"

echo "== peers as whole processes (median of 5, ms)"
echo "cjpeg -quality 75: $(median_of_5 cjpeg -quality 75 -outfile "$dir/cjpeg.jpg" "$picture")"
echo "convert to PNG level 5: $(median_of_5 convert "$picture" -define png:compression-level=5 "$dir/im.png")"

echo "== whole processes side by side: reelwright convert against the peers (median of 5, ms)"
ours_jpeg=$(median_of_5 "$build/reelwright" convert "$picture" -o "$dir/ours.jpg" --quality 75 \
    --color-space ycbcr)
peer_jpeg=$(median_of_5 cjpeg -quality 75 -outfile "$dir/cjpeg.jpg" "$picture")
ours_png=$(median_of_5 "$build/reelwright" convert "$picture" -o "$dir/ours.png" --level 5)
peer_png=$(median_of_5 convert "$picture" -define png:compression-level=5 "$dir/im.png")
echo "JPEG q75: reelwright convert $ours_jpeg, cjpeg $peer_jpeg, ratio $(ratio "$ours_jpeg" "$peer_jpeg")"
echo "PNG level 5: reelwright convert $ours_png, convert $peer_png, ratio $(ratio "$ours_png" "$peer_png")"
echo "sizes (bytes): ours.jpg $(stat -c %s "$dir/ours.jpg"), cjpeg.jpg $(stat -c %s "$dir/cjpeg.jpg"), ours.png $(stat -c %s "$dir/ours.png"), im.png $(stat -c %s "$dir/im.png")"
