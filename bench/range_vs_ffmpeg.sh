#!/usr/bin/env bash
# Range capture against the ffmpeg command line, side by side, on two 1920x1080
# H.264 clips made once in $REELWRIGHT_BENCH_DIR (default /tmp/reelwright-bench):
# 70 s in AVI with B-frames and a key frame every 10 s, and 60 s in MP4 with
# x264's defaults. The series:
#   - every 0.1 s from 0:00:10 to 0:00:40 to JPEG   (ffmpeg -vf fps=10), AVI and MP4
#   - the same with YCbCr JPEGs given explicitly
#   - every 1 s to JPEG                              (fps=1)
#   - every 0.1 s to BMP                             (fps=10)
#   - every 10 s from 0:00:00 to 0:01:00 to JPEG     (fps=0.1)
# and the dense JPEG series as `reelwright grab` against `bench_range
# --saving-only`, the same pipeline in a process without the command line.
#
# Each pair runs alternately, ours then theirs, $RUNS times (default 5), each
# run into an empty folder after a sync, so both see the machine in the same
# state; the ratio ours/theirs is taken pair by pair. Prints the median wall
# time of each, the pair ratios' median with their smallest and largest, the
# median CPU time (user + system) and its ratio, and the median peak resident
# memory (/usr/bin/time %M); then bench_range's in-process figures.
# Usage: bench/range_vs_ffmpeg.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
dir=${REELWRIGHT_BENCH_DIR:-/tmp/reelwright-bench}
runs=${RUNS:-5}
mkdir -p "$dir"
clip=$dir/h264_1080p_gop10s_70s.avi
if [ ! -f "$clip" ]; then
    echo "Making $clip ..."
    ffmpeg -hide_banner -loglevel error -f lavfi -i testsrc2=size=1920x1080:rate=25 -t 70 \
        -c:v libx264 -preset veryfast -bf 2 -g 250 -keyint_min 250 -sc_threshold 0 \
        -pix_fmt yuv420p -y "$clip"
fi
mp4=$dir/h264_1080p_60s.mp4
if [ ! -f "$mp4" ]; then
    echo "Making $mp4 ..."
    ffmpeg -hide_banner -loglevel error -f lavfi -i testsrc2=size=1920x1080:rate=25 -t 60 \
        -c:v libx264 -preset veryfast -pix_fmt yuv420p -y "$mp4"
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

. "$(dirname "$0")/common.sh"

# One timed run into an empty folder $work/out: prints "wall_ms cpu_s peak_mb files".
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

printf '%-34s %8s %8s %18s %6s %6s %6s %7s %11s\n' "series" "ours ms" "peer ms" \
    "ratio (min-max)" "ours s" "peer s" "ratio" "MB o/p" "files o/p"
printf '%-34s %8s %8s %18s %6s %6s %6s %7s %11s\n' "" "wall" "wall" "wall, by pair" "cpu" "cpu" \
    "cpu" "peak" ""

# pair NAME OURS_ARRAY THEIRS_ARRAY: the two commands (names of arrays) in turn.
pair() {
    local name=$1
    local -n ours_cmd=$2 theirs_cmd=$3
    local rows=()
    for _ in $(seq "$runs"); do
        local o t
        o=$(timed "${ours_cmd[@]}")
        t=$(timed "${theirs_cmd[@]}")
        rows+=("$o $t")
    done
    col() { printf '%s\n' "${rows[@]}" | awk -v c="$1" '{ print $c }'; }
    local o_wall t_wall o_cpu t_cpu o_mem t_mem ratios r_med r_min r_max c_ratio
    o_wall=$(col 1 | median)
    t_wall=$(col 5 | median)
    o_cpu=$(col 2 | median)
    t_cpu=$(col 6 | median)
    o_mem=$(col 3 | median)
    t_mem=$(col 7 | median)
    ratios=$(printf '%s\n' "${rows[@]}" | awk '{ printf "%.3f\n", $1 / $5 }')
    r_med=$(printf '%s\n' "$ratios" | median)
    r_min=$(printf '%s\n' "$ratios" | sort -g | head -1)
    r_max=$(printf '%s\n' "$ratios" | sort -g | tail -1)
    c_ratio=$(printf '%s\n' "${rows[@]}" | awk '{ printf "%.3f\n", $2 / $6 }' | median)
    awk -v n="$name" -v ow="$o_wall" -v tw="$t_wall" -v rm="$r_med" -v rl="$r_min" -v rh="$r_max" \
        -v oc="$o_cpu" -v tc="$t_cpu" -v cr="$c_ratio" -v om="$o_mem" -v tm="$t_mem" \
        -v of="$(col 4 | head -1)" -v tf="$(col 8 | head -1)" 'BEGIN {
        printf "%-34s %8.0f %8.0f %5.2f (%4.2f-%4.2f) %6.2f %6.2f %6.2f %3.0f/%-3.0f %5d/%-5d\n",
            n, ow, tw, rm, rl, rh, oc, tc, cr, om, tm, of, tf }'
}

# compare NAME CLIP FROM TO EVERY OUT_NAME FFMPEG_SS FFMPEG_T FPS FFMPEG_NAME [grab options]
compare() {
    local name=$1 file=$2 from=$3 to=$4 every=$5 ours_out=$6 ss=$7 t=$8 fps=$9 theirs_out=${10}
    shift 10
    local ours=("$build/reelwright" grab "$file" --from "$from" --to "$to" --every "$every"
        -o "$work/out/$ours_out" "$@")
    local theirs=(ffmpeg -hide_banner -loglevel error -ss "$ss" -i "$file" -t "$t"
        -vf "fps=$fps" "$work/out/$theirs_out")
    pair "$name" ours theirs
}

compare "every 0.1 s, JPEG" "$clip" 0:00:10 0:00:40 0.1 a.jpg 10 30 10 'b%05d.jpg'
compare "every 0.1 s, JPEG, MP4" "$mp4" 0:00:10 0:00:40 0.1 a.jpg 10 30 10 'b%05d.jpg'
compare "every 0.1 s, JPEG YCbCr" "$clip" 0:00:10 0:00:40 0.1 a.jpg 10 30 10 'b%05d.jpg' \
    --color-space ycbcr
compare "every 1 s, JPEG" "$clip" 0:00:10 0:00:40 1 a.jpg 10 30 1 'b%05d.jpg'
if [ "$bmp_ok" = 1 ]; then
    compare "every 0.1 s, BMP" "$clip" 0:00:10 0:00:40 0.1 a.bmp 10 30 10 'b%05d.bmp'
fi
compare "every 10 s over a minute, JPEG" "$clip" 0:00:00 0:01:00 10 a.jpg 0 60 0.1 'b%05d.jpg'

echo
echo "Budgets: every 0.1 s at most 0.8x ffmpeg's wall time; every 10 s at most ffmpeg's time"
echo "times the share of the minute's 1,500 frames a sample needs (7 / 1500 = 0.005)."

echo
echo "== the command against the same pipeline in process (peer: bench_range --saving-only)"
command_run=("$build/reelwright" grab "$clip" --from 0:00:10 --to 0:00:40 --every 0.1
    -o "$work/out/a.jpg")
in_process=("$build/bench/bench_range" --saving-only "$clip" 10 40 0.1 "$work/out/a.jpg")
pair "every 0.1 s, JPEG" command_run in_process

echo
echo "== in process (bench_range): the series alone, then with the files written"
rm -rf "$work/out" && mkdir "$work/out"
"$build/bench/bench_range" "$clip" 10 40 0.1 "$work/out/a.jpg"
rm -rf "$work/out" && mkdir "$work/out"
"$build/bench/bench_range" "$clip" 10 40 1 "$work/out/a.jpg"
rm -rf "$work/out" && mkdir "$work/out"
"$build/bench/bench_range" "$clip" 0 60 10 "$work/out/a.jpg"
