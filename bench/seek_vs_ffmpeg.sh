#!/usr/bin/env bash
# Frame-accurate grabbing against the ffmpeg command line, in one run:
#   - bench_seek: seek + grab in process at 20 random targets, then one frame
#     forward and back inside a group of pictures;
#   - `reelwright grab` as a whole process per target;
#   - `ffmpeg -ss T -i FILE -frames:v 1` per target.
# The clip (1920x1080 H.264 with B-frames, a key frame every 10 s, 60 s) is
# made once in $REELWRIGHT_BENCH_DIR (default /tmp/reelwright-bench).
# Usage: bench/seek_vs_ffmpeg.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
dir=${REELWRIGHT_BENCH_DIR:-/tmp/reelwright-bench}
mkdir -p "$dir"
clip=$dir/h264_1080p_gop10s.avi
if [ ! -f "$clip" ]; then
    echo "Making $clip ..."
    ffmpeg -hide_banner -loglevel error -f lavfi -i testsrc2=size=1920x1080:rate=25 -t 60 \
        -c:v libx264 -preset veryfast -bf 2 -g 250 -keyint_min 250 -sc_threshold 0 \
        -pix_fmt yuv420p -y "$clip"
fi

# 20 targets from a fixed seed, with hundredths, inside the clip.
mapfile -t targets < <(awk 'BEGIN { srand(42); for (i = 0; i < 20; i++) printf "%.2f\n", rand() * 59.5 }')

now_ms() { date +%s%N | awk '{ printf "%.1f", $1 / 1e6 }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
clock_text() { awk -v t="$1" 'BEGIN { h = int(t / 3600); m = int((t - h * 3600) / 60); s = t - h * 3600 - m * 60; printf "%d:%02d:%05.2f", h, m, s }'; }

echo "== in process (bench_seek)"
in_process=$("$build/bench/bench_seek" "$clip" "${targets[@]}" | tail -3)
echo "$in_process"
in_process_median=$(echo "$in_process" | awk '/median seek\+grab/ { print $3 }')

echo "== whole processes, per target"
ours=()
theirs=()
for t in "${targets[@]}"; do
    start=$(now_ms)
    "$build/reelwright" grab "$clip" --at "$(clock_text "$t")" -o "$dir/ours.bmp" >/dev/null
    ours+=("$(awk -v a="$start" -v b="$(now_ms)" 'BEGIN { printf "%.1f", b - a }')")
    start=$(now_ms)
    ffmpeg -hide_banner -loglevel error -ss "$t" -i "$clip" -frames:v 1 -y "$dir/ffmpeg.bmp"
    theirs+=("$(awk -v a="$start" -v b="$(now_ms)" 'BEGIN { printf "%.1f", b - a }')")
done
ours_median=$(printf '%s\n' "${ours[@]}" | median)
theirs_median=$(printf '%s\n' "${theirs[@]}" | median)
echo "median reelwright grab: $ours_median ms"
echo "median ffmpeg -ss T -i FILE -frames:v 1: $theirs_median ms"
awk -v a="$ours_median" -v b="$theirs_median" -v c="$in_process_median" 'BEGIN {
    printf "ratio ours/ffmpeg, whole processes: %.2f\n", a / b
    printf "ratio ours/ffmpeg, in process: %.2f (budget 0.5)\n", c / b }'
