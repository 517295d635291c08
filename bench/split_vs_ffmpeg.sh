#!/usr/bin/env bash
# Taking an AVI file apart against the ffmpeg command line: a 5-minute 640x480
# MPEG-4 (DX50) AVI at 1.8 Mbit/s with a 128 kbit/s stereo MP3 track (ffmpeg's
# mandelbrot source drawn at 320x240 and scaled up, with grain, and a beeping
# sine; made once in $REELWRIGHT_BENCH_DIR, default /tmp/reelwright-bench),
# split without re-encoding by
#   reelwright split IN --video ours.avi --audio ours.wav
#   ffmpeg -i IN -map 0:v:0 -c copy theirs.avi -map 0:a:0 -c copy theirs.wav
# The two run alternately, ours then ffmpeg's, $RUNS times (default 5), each
# into files removed beforehand (a replaced file is synced before the rename,
# a new one is not), so both see the machine in the same state; the ratio
# ours/ffmpeg is taken pair by pair. Prints the median wall time of each, the
# median pair ratio with the smallest and largest, the median CPU time (user +
# system) and its ratio, the median peak resident memory, the files' sizes,
# and for scale the median time each program takes to start and stop doing
# nothing else (--version / -version), which is most of either run.
# Usage: bench/split_vs_ffmpeg.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
dir=${REELWRIGHT_BENCH_DIR:-/tmp/reelwright-bench}
runs=${RUNS:-5}
mkdir -p "$dir"
source_avi=$dir/mpeg4_mp3_640x480_5min.avi
if [ ! -f "$source_avi" ]; then
    echo "Making $source_avi ..."
    # The fractal at full size would take some 10 minutes to draw.
    ffmpeg -hide_banner -loglevel error -f lavfi -i "mandelbrot=size=320x240:rate=25:maxiter=500" \
        -f lavfi -i "sine=frequency=440:beep_factor=4:sample_rate=44100" -t 300 \
        -vf "scale=640:480,noise=alls=12:allf=t" -c:v mpeg4 -vtag DX50 -b:v 1800k \
        -c:a libmp3lame -b:a 128k -ac 2 -f avi -y "$source_avi.part"
    mv "$source_avi.part" "$source_avi"
fi

[ -x "$build/reelwright" ] || { echo "$build/reelwright is not built" >&2; exit 1; }
work=$(mktemp -d "$dir/split.XXXXXX")
trap 'rm -rf "$work"' EXIT

. "$(dirname "$0")/common.sh"

ours=("$build/reelwright" split "$source_avi" --video "$work/ours.avi" --audio "$work/ours.wav")
theirs=(ffmpeg -hide_banner -loglevel error -nostdin -y -i "$source_avi"
    -map 0:v:0 -c copy "$work/theirs.avi" -map 0:a:0 -c copy "$work/theirs.wav")
load=$(cut -d' ' -f1-3 /proc/loadavg)
# The source is read once before timing, so both find it in the page cache.
cat "$source_avi" >/dev/null
rows=()
for _ in $(seq "$runs"); do
    rm -f "$work"/ours.* "$work"/theirs.*
    sync
    row=$(timed "${ours[@]}")
    sync
    rows+=("$row $(timed "${theirs[@]}")")
done
col() { printf '%s\n' "${rows[@]}" | awk -v c="$1" '{ print $c }'; }
ratios=$(printf '%s\n' "${rows[@]}" | awk '{ printf "%.3f\n", $1 / $4 }')
starts=()
for _ in $(seq "$runs"); do
    starts+=("$(timed "$build/reelwright" --version) $(timed ffmpeg -version)")
done
size_kb() { du -k "$1" | cut -f1; }
echo "source: $(size_kb "$source_avi") KB"
echo "runs: $runs pairs, load average before: $load"
echo "wall ms, median: ours $(col 1 | median), ffmpeg $(col 4 | median)"
echo "wall ratio ours/ffmpeg by pair: median $(printf '%s\n' "$ratios" | median)" \
    "(smallest $(printf '%s\n' "$ratios" | sort -g | head -1)," \
    "largest $(printf '%s\n' "$ratios" | sort -g | tail -1); budget 1.0)"
echo "cpu s, median: ours $(col 2 | median), ffmpeg $(col 5 | median);" \
    "ratio $(printf '%s\n' "${rows[@]}" | awk '{ printf "%.3f\n", ($5 > 0 ? $2 / $5 : 0) }' | median)"
echo "peak MB, median: ours $(col 3 | median), ffmpeg $(col 6 | median)"
echo "start and stop alone, wall ms, median: ours" \
    "$(printf '%s\n' "${starts[@]}" | awk '{ print $1 }' | median)," \
    "ffmpeg $(printf '%s\n' "${starts[@]}" | awk '{ print $4 }' | median)"
echo "video KB: ours $(size_kb "$work/ours.avi"), ffmpeg $(size_kb "$work/theirs.avi");" \
    "audio KB: ours $(size_kb "$work/ours.wav"), ffmpeg $(size_kb "$work/theirs.wav")"
