#!/usr/bin/env bash
# Lanczos3 resize of a 1920x1080 frame to 1280x720, ours beside ImageMagick and
# libvips in one run: in process (bench_resize: ResampleImage against
# vips_resize, and bench_editor_ops' own figure), then as whole processes
# (convert, vips resize, and reelwright edit once the command exists), each the
# median of 5, with the ratios ours / peer.
# Usage: bench/resize_vs_peers.sh [BUILD_DIR]
set -euo pipefail
source "$(dirname "$0")/peer_common.sh"

echo "== in process (median of 5 after a warm-up)"
in_process=$("$build/bench/bench_resize" "$picture" 5)
echo "$in_process"
"$build/bench/bench_editor_ops" "$picture" --benchmark_filter='BM_Resample1080pTo720p/5/' \
    --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null |
    grep -E '_(median|mean|stddev) ' || true

echo "== whole processes (median of 5, ms)"
im=$(median_of_5 convert "$picture" -filter Lanczos -resize '1280x720!' "$dir/im_720p.bmp")
echo "convert -filter Lanczos -resize 1280x720! to BMP: $im ($(identify -format '%wx%h' "$dir/im_720p.bmp"))"
vips_v=$(median_of_5 vips resize "$picture" "$dir/vips_720p.v" 0.666667 --vscale 0.666667 \
    --kernel lanczos3)
echo "vips resize --kernel lanczos3 to .v: $vips_v ($(vipsheader "$dir/vips_720p.v" | sed 's/.*: //'))"
vips_bmp=$(median_of_5 vips resize "$picture" "$dir/vips_720p.bmp" 0.666667 --vscale 0.666667 \
    --kernel lanczos3)
echo "vips resize --kernel lanczos3 to BMP: $vips_bmp"
im_start=$(median_of_5 convert -version)
vips_start=$(median_of_5 vips --version)
echo "process start alone: convert -version $im_start, vips --version $vips_start"
if [ ! -x "$build/reelwright" ]; then
    echo "reelwright edit: $build/reelwright is not built"
elif "$build/reelwright" edit --help >/dev/null 2>&1; then
    ours=$(median_of_5 "$build/reelwright" edit "$picture" -o "$dir/ours_720p.bmp" \
        --resize 1280x720 --filter lanczos3)
    echo "reelwright edit --resize 1280x720 --filter lanczos3 to BMP: $ours"
    echo "ratio reelwright edit / convert: $(ratio "$ours" "$im")"
    echo "ratio reelwright edit / vips (to BMP): $(ratio "$ours" "$vips_bmp")"
else
    ours_start=$(median_of_5 "$build/reelwright" --version)
    ours_in=$(echo "$in_process" | sed -n 's/^ours .*: \([0-9.]*\) ms (CPU.*$/\1/p')
    echo "reelwright edit: not available in this build; process start (reelwright --version)" \
        "$ours_start ms + in-process resize $ours_in ms"
    echo "estimate (start + resize, no file I/O) / convert:" \
        "$(ratio "$(awk -v a="$ours_start" -v b="$ours_in" 'BEGIN { print a + b }')" "$im")"
fi
