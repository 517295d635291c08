#!/usr/bin/env bash
# Animated GIFs of 100 frames of 640x480 natural-looking video against the peers:
# ffmpeg's mandelbrot zoom with a grain that changes every frame
# (noise=alls=8:allf=t), made once as PNG files in $REELWRIGHT_BENCH_DIR
# (default /tmp/reelwright-bench). The commands, all at 10 frames a second:
#   reelwright gif FRAMES -o ours.gif --delay 100            (plain)
#   reelwright gif FRAMES -o ours_opt.gif --delay 100 --optimize
#   convert -delay 10 -loop 0 FRAMES im.gif                  (ImageMagick)
#   ffmpeg -i %03d.png -filter_complex split,palettegen,paletteuse ff.gif
# ffmpeg's two passes are the yardstick: every other command runs alternately
# with it, $RUNS times (default 5), and the ratio is taken pair by pair, so both
# see the machine in the same state. Prints the median wall time, the pair
# ratios' median with their smallest and largest, the median CPU time (user +
# system), the median peak resident memory (/usr/bin/time %M), the file's size,
# its frame count as ffprobe reads it and the mean PSNR (dB) of its decoded
# frames against the sources (ffmpeg's psnr filter over RGB, mean of the
# per-frame figures).
# Usage: bench/gif_vs_peers.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
dir=${REELWRIGHT_BENCH_DIR:-/tmp/reelwright-bench}
runs=${RUNS:-5}
frames=$dir/gif_frames_640x480
mkdir -p "$dir"
if [ ! -f "$frames/100.png" ]; then
    echo "Making $frames ..."
    mkdir -p "$frames"
    ffmpeg -hide_banner -loglevel error -f lavfi -i mandelbrot=size=640x480:rate=10 \
        -vf noise=alls=8:allf=t -frames:v 100 -start_number 1 -y "$frames/%03d.png"
fi

work=$(mktemp -d "$dir/gif.XXXXXX")
trap 'rm -rf "$work"' EXIT

. "$(dirname "$0")/common.sh"

# The mean of the per-frame PSNR of a GIF's frames against the sources.
mean_psnr() {
    ffmpeg -hide_banner -loglevel error -framerate 10 -i "$frames/%03d.png" -i "$1" -lavfi \
        "[0:v]settb=1/10,setpts=N,format=rgb24[src];[1:v]settb=1/10,setpts=N,format=rgb24[gif];[gif][src]psnr=stats_file=$work/psnr.log" \
        -f null -
    awk '{ for (i = 1; i <= NF; ++i) if ($i ~ /^psnr_avg:/) { split($i, f, ":"); sum += f[2]; n++ } }
         END { printf "%.2f", sum / n }' "$work/psnr.log"
}

frame_count() {
    ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames \
        -of default=noprint_wrappers=1:nokey=1 "$1"
}

ours=("$build/reelwright" gif "$frames"/*.png -o "$work/ours.gif" --delay 100)
ours_opt=("$build/reelwright" gif "$frames"/*.png -o "$work/ours_opt.gif" --delay 100 --optimize)
im=(convert -delay 10 -loop 0 "$frames"/*.png "$work/im.gif")
ff=(ffmpeg -hide_banner -loglevel error -framerate 10 -i "$frames/%03d.png" -filter_complex
    "[0:v]split[a][b];[a]palettegen[p];[b][p]paletteuse" -y "$work/ff.gif")

printf '%-22s %8s %18s %7s %7s %11s %6s %6s\n' "command" "wall ms" "ratio to ffmpeg" "cpu s" \
    "peak MB" "bytes" "frames" "PSNR"

# row NAME COMMAND_ARRAY FILE: the command in turn with ffmpeg's, then its file.
row() {
    local name=$1 file=$3
    local -n cmd=$2
    local rows=()
    for _ in $(seq "$runs"); do
        rows+=("$(timed "${cmd[@]}") $(timed "${ff[@]}")")
    done
    col() { printf '%s\n' "${rows[@]}" | awk -v c="$1" '{ print $c }'; }
    local ratios
    ratios=$(printf '%s\n' "${rows[@]}" | awk '{ printf "%.3f\n", $1 / $4 }')
    awk -v n="$name" -v w="$(col 1 | median)" -v rm="$(printf '%s\n' "$ratios" | median)" \
        -v rl="$(printf '%s\n' "$ratios" | sort -g | head -1)" \
        -v rh="$(printf '%s\n' "$ratios" | sort -g | tail -1)" -v c="$(col 2 | median)" \
        -v m="$(col 3 | median)" -v b="$(stat -c %s "$file")" -v f="$(frame_count "$file")" \
        -v p="$(mean_psnr "$file")" 'BEGIN {
        printf "%-22s %8.0f %5.2f (%4.2f-%4.2f) %7.2f %7.0f %11d %6d %6.2f\n", n, w, rm, rl, rh, c, m, b, f, p }'
}

row "reelwright gif" ours "$work/ours.gif"
row "reelwright --optimize" ours_opt "$work/ours_opt.gif"
row "ImageMagick convert" im "$work/im.gif"
row "ffmpeg paletteuse" ff "$work/ff.gif"
