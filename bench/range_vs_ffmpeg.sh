#!/usr/bin/env bash
# Range capture against the ffmpeg command line, side by side in one run, on a
# 70 s 1920x1080 H.264 clip in AVI with B-frames and a key frame every 10 s
# (made once in $REELWRIGHT_BENCH_DIR, default /tmp/reelwright-bench):
#   - every 0.1 s from 0:00:10 to 0:00:40 to JPEG   (ffmpeg -vf fps=10)
#   - the same with YCbCr JPEGs, the kind ffmpeg writes
#   - every 1 s to JPEG                              (fps=1)
#   - every 0.1 s to BMP                             (fps=10)
#   - every 10 s from 0:00:00 to 0:01:00 to JPEG     (fps=0.1)
# Each pair runs alternately $RUNS times (default 3), each run into an empty
# folder after a sync; the script prints the median wall time, the median CPU
# time (user + system), the median peak resident memory (/usr/bin/time %M) and
# the ratios ours/ffmpeg, then bench_range's in-process figures.
# Usage: bench/range_vs_ffmpeg.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
dir=${REELWRIGHT_BENCH_DIR:-/tmp/reelwright-bench}
runs=${RUNS:-3}
mkdir -p "$dir"
clip=$dir/h264_1080p_gop10s_70s.avi
if [ ! -f "$clip" ]; then
    echo "Making $clip ..."
    ffmpeg -hide_banner -loglevel error -f lavfi -i testsrc2=size=1920x1080:rate=25 -t 70 \
        -c:v libx264 -preset veryfast -bf 2 -g 250 -keyint_min 250 -sc_threshold 0 \
        -pix_fmt yuv420p -y "$clip"
fi

# The BMP series writes 301 x 6.2 MB; leave 1 GB beside it, and 10 GB at least.
free_kb=$(df -Pk "$dir" | awk 'NR == 2 { print $4 }')
bmp_ok=1
if [ "$free_kb" -lt $((10 * 1024 * 1024)) ] || [ "$free_kb" -lt $((301 * 6075 + 1024 * 1024)) ]; then
    bmp_ok=0
    echo "Less than 10 GB free in $dir: the BMP series is skipped."
fi

work=$(mktemp -d "$dir/range.XXXXXX")
trap 'rm -rf "$work"' EXIT

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One timed run into an empty folder: prints "wall_ms cpu_s peak_mb files".
timed() {
    rm -rf "$work/out"
    mkdir "$work/out"
    sync
    local start end
    start=$(date +%s%N)
    /usr/bin/time -f "%U %S %M" -o "$work/time" "$@" >/dev/null
    end=$(date +%s%N)
    local files
    files=$(find "$work/out" -type f | wc -l)
    awk -v ms="$(( (end - start) / 1000000 ))" -v files="$files" \
        '{ printf "%d %.2f %.0f %d\n", ms, $1 + $2, $3 / 1024, files }' "$work/time"
}

printf '%-30s %9s %9s %6s %7s %7s %6s %7s %7s %11s\n' "series" "ours ms" "ffmpeg ms" "ratio" \
    "ours s" "ffm. s" "ratio" "ours MB" "ffm. MB" "files o/f"
printf '%-30s %9s %9s %6s %7s %7s %6s %7s %7s %11s\n' "" "wall" "wall" "" "cpu" "cpu" "" \
    "peak" "peak" ""

# compare NAME FROM TO EVERY OUT_NAME FFMPEG_SS FFMPEG_T FPS FFMPEG_NAME [grab options]
compare() {
    local name=$1 from=$2 to=$3 every=$4 ours_out=$5 ss=$6 t=$7 fps=$8 theirs_out=$9
    shift 9
    local ours=() theirs=()
    for _ in $(seq "$runs"); do
        ours+=("$(timed "$build/reelwright" grab "$clip" --from "$from" --to "$to" --every "$every" \
            -o "$work/out/$ours_out" "$@")")
        theirs+=("$(timed ffmpeg -hide_banner -loglevel error -ss "$ss" -i "$clip" -t "$t" \
            -vf "fps=$fps" "$work/out/$theirs_out")")
    done
    local o_wall t_wall o_cpu t_cpu o_mem t_mem o_files t_files
    o_wall=$(printf '%s\n' "${ours[@]}" | awk '{ print $1 }' | median)
    t_wall=$(printf '%s\n' "${theirs[@]}" | awk '{ print $1 }' | median)
    o_cpu=$(printf '%s\n' "${ours[@]}" | awk '{ print $2 }' | median)
    t_cpu=$(printf '%s\n' "${theirs[@]}" | awk '{ print $2 }' | median)
    o_mem=$(printf '%s\n' "${ours[@]}" | awk '{ print $3 }' | median)
    t_mem=$(printf '%s\n' "${theirs[@]}" | awk '{ print $3 }' | median)
    o_files=$(printf '%s\n' "${ours[0]}" | awk '{ print $4 }')
    t_files=$(printf '%s\n' "${theirs[0]}" | awk '{ print $4 }')
    awk -v n="$name" -v ow="$o_wall" -v tw="$t_wall" -v oc="$o_cpu" -v tc="$t_cpu" \
        -v om="$o_mem" -v tm="$t_mem" -v of="$o_files" -v tf="$t_files" 'BEGIN {
        printf "%-30s %9.0f %9.0f %6.2f %7.2f %7.2f %6.2f %7.0f %7.0f %5d/%-5d\n",
            n, ow, tw, ow / tw, oc, tc, oc / tc, om, tm, of, tf }'
}

compare "every 0.1 s, JPEG" 0:00:10 0:00:40 0.1 a.jpg 10 30 10 'b%05d.jpg'
compare "every 0.1 s, JPEG YCbCr" 0:00:10 0:00:40 0.1 a.jpg 10 30 10 'b%05d.jpg' \
    --color-space ycbcr
compare "every 1 s, JPEG" 0:00:10 0:00:40 1 a.jpg 10 30 1 'b%05d.jpg'
if [ "$bmp_ok" = 1 ]; then
    compare "every 0.1 s, BMP" 0:00:10 0:00:40 0.1 a.bmp 10 30 10 'b%05d.bmp'
fi
compare "every 10 s over a minute, JPEG" 0:00:00 0:01:00 10 a.jpg 0 60 0.1 'b%05d.jpg'

echo
echo "Budgets: every 0.1 s at most 0.8x ffmpeg's wall time; every 10 s at most ffmpeg's time"
echo "times the share of the minute's 1,500 frames a sample needs (7 / 1500 = 0.005)."

echo
echo "== in process (bench_range): the series alone, then with the files written"
rm -rf "$work/out" && mkdir "$work/out"
"$build/bench/bench_range" "$clip" 10 40 0.1 "$work/out/a.jpg"
rm -rf "$work/out" && mkdir "$work/out"
"$build/bench/bench_range" "$clip" 10 40 1 "$work/out/a.jpg"
rm -rf "$work/out" && mkdir "$work/out"
"$build/bench/bench_range" "$clip" 0 60 10 "$work/out/a.jpg"
