#!/usr/bin/env bash
# Encoding a 1920x1080 frame in every output format in process, with JPEG beside
# cjpeg and PNG beside ImageMagick's convert in the same run (whole processes;
# our in-process time plus process start is the fair comparison, so both are shown).
# Usage: bench/writers_vs_peers.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
dir=${REELWRIGHT_BENCH_DIR:-/tmp/reelwright-bench}
mkdir -p "$dir"
picture=$dir/frame_1080p.bmp
if [ ! -f "$picture" ]; then
    ffmpeg -hide_banner -loglevel error -f lavfi -i testsrc2=size=1920x1080:rate=1 -frames:v 1 \
        -pix_fmt bgr24 -y "$picture"
fi

echo "== in process (bench_image_writers, median of 5)"
"$build/bench/bench_image_writers" "$picture"

median_of_5() {
    local times=()
    for _ in 1 2 3 4 5; do
        local start end
        start=$(date +%s%N)
        "$@" >/dev/null
        end=$(date +%s%N)
        times+=("$(( (end - start) / 1000000 ))")
    done
    printf '%s\n' "${times[@]}" | sort -n | sed -n 3p
}
echo "== peers as whole processes (median of 5, ms)"
echo "cjpeg -quality 75: $(median_of_5 cjpeg -quality 75 -outfile "$dir/cjpeg.jpg" "$picture")"
echo "convert to PNG level 5: $(median_of_5 convert "$picture" -define png:compression-level=5 "$dir/im.png")"
