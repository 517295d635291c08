#!/usr/bin/env bash
# "Open GIF" against ffmpeg decoding the same file, as whole processes: the
# 300-frame 640x480 animation of bench_gif_load, made once in
# $REELWRIGHT_BENCH_DIR (default /tmp/reelwright-bench), opened into a project
# in a fresh folder by `bench_gif_load --open` (every frame written as a frame
# file, the folder removed at the end) and decoded by `ffmpeg -i FILE -f null -`
# with its default threads. The two run alternately $RUNS times (default 7);
# prints the median wall and CPU (user + system) time of each and the median
# of the pair ratios ours/ffmpeg with the smallest and largest.
# Usage: bench/gif_open_vs_ffmpeg.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
dir=${REELWRIGHT_BENCH_DIR:-/tmp/reelwright-bench}
runs=${RUNS:-7}
mkdir -p "$dir"
gif=$dir/animation_300x640x480.gif
if [ ! -f "$gif" ]; then
    echo "Making $gif ..."
    REELWRIGHT_BENCH_GIF=$gif "$build/bench/bench_gif_load" \
        --benchmark_filter='BM_ReadGifAnimation/' >/dev/null
fi
work=$(mktemp -d "$dir/gif.XXXXXX")
trap 'rm -rf "$work"' EXIT

. "$(dirname "$0")/common.sh"

# One timed run: prints "wall_s cpu_s".
timed() {
    local start end
    start=$(date +%s%N)
    /usr/bin/time -f "%U %S" -o "$work/time" "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    awk -v ns=$((end - start)) '{ printf "%.3f %.3f\n", ns / 1e9, $1 + $2 }' "$work/time"
}

: >"$work/ours"
: >"$work/ffmpeg"
: >"$work/ratio"
for _ in $(seq "$runs"); do
    read -r ours_wall ours_cpu < <(REELWRIGHT_BENCH_DIR=$work timed "$build/bench/bench_gif_load" --open "$gif")
    read -r ff_wall ff_cpu < <(timed ffmpeg -nostdin -v error -i "$gif" -f null -)
    echo "$ours_wall $ours_cpu" >>"$work/ours"
    echo "$ff_wall $ff_cpu" >>"$work/ffmpeg"
    awk -v a="$ours_wall" -v b="$ff_wall" 'BEGIN { printf "%.3f\n", a / b }' >>"$work/ratio"
done
for who in ours ffmpeg; do
    printf "%-7s wall %s s  cpu %s s\n" "$who" "$(cut -d' ' -f1 "$work/$who" | median)" \
        "$(cut -d' ' -f2 "$work/$who" | median)"
done
printf "ours/ffmpeg wall: median %s (%s to %s)\n" "$(median <"$work/ratio")" \
    "$(sort -g "$work/ratio" | head -1)" "$(sort -g "$work/ratio" | tail -1)"
