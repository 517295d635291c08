#!/usr/bin/env bash
# An AVI movie of 100 pictures against the ffmpeg command line: 100 PNG files
# of 640x480 (ffmpeg's mandelbrot source with grain, made once in
# $REELWRIGHT_BENCH_DIR, default /tmp/reelwright-bench), written at 10 frames
# per second in MS Video 1 by
#   reelwright avi DIR -o ours.avi --fps 10              (frame size from the pictures)
#   ffmpeg -framerate 10 -i DIR/%03d.png -c:v msvideo1 theirs.avi
# The two run alternately, ours then ffmpeg's, $RUNS times (default 5), so both
# see the machine in the same state; the ratio ours/ffmpeg is taken pair by
# pair. Prints the median wall time of each, the median pair ratio with the
# smallest and largest, the median CPU time (user + system) and its ratio, the
# median peak resident memory, and the two files' sizes.
# Usage: bench/avi_vs_ffmpeg.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
dir=${REELWRIGHT_BENCH_DIR:-/tmp/reelwright-bench}
runs=${RUNS:-5}
pictures=$dir/avi_pictures_640x480
if [ ! -f "$pictures/100.png" ]; then
    echo "Making $pictures ..."
    mkdir -p "$pictures"
    ffmpeg -hide_banner -loglevel error -f lavfi -i "mandelbrot=size=640x480:rate=10" \
        -vf "noise=alls=20:allf=t" -frames:v 100 -start_number 1 -y "$pictures/%03d.png"
fi

work=$(mktemp -d "$dir/avi.XXXXXX")
trap 'rm -rf "$work"' EXIT

. "$(dirname "$0")/common.sh"

ours=("$build/reelwright" avi "$pictures" -o "$work/ours.avi" --fps 10)
theirs=(ffmpeg -hide_banner -loglevel error -y -framerate 10 -i "$pictures/%03d.png"
    -c:v msvideo1 "$work/theirs.avi")
rows=()
for _ in $(seq "$runs"); do
    rows+=("$(timed "${ours[@]}") $(timed "${theirs[@]}")")
done
col() { printf '%s\n' "${rows[@]}" | awk -v c="$1" '{ print $c }'; }
ratios=$(printf '%s\n' "${rows[@]}" | awk '{ printf "%.3f\n", $1 / $4 }')
echo "runs: $runs pairs, load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "wall ms, median: ours $(col 1 | median), ffmpeg $(col 4 | median)"
echo "wall ratio ours/ffmpeg by pair: median $(printf '%s\n' "$ratios" | median)" \
    "(smallest $(printf '%s\n' "$ratios" | sort -g | head -1)," \
    "largest $(printf '%s\n' "$ratios" | sort -g | tail -1); budget 1.0)"
echo "cpu s, median: ours $(col 2 | median), ffmpeg $(col 5 | median);" \
    "ratio $(printf '%s\n' "${rows[@]}" | awk '{ printf "%.3f\n", $2 / $5 }' | median)"
echo "peak MB, median: ours $(col 3 | median), ffmpeg $(col 6 | median)"
echo "file MB: ours $(du -m "$work/ours.avi" | cut -f1) (every frame a key frame)," \
    "ffmpeg $(du -m "$work/theirs.avi" | cut -f1) (a key frame about every 25 frames)"
