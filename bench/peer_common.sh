# Shared by the *_vs_peers.sh scripts (sourced, after `set -euo pipefail`):
# the build folder from $1, a scratch folder, the 1920x1080 testsrc2 frame
# $picture made once, and the timing helpers.
build=${1:-build}
dir=${REELWRIGHT_BENCH_DIR:-/tmp/reelwright-bench}
mkdir -p "$dir"
picture=$dir/frame_1080p.bmp
if [ ! -f "$picture" ]; then
    ffmpeg -hide_banner -loglevel error -f lavfi -i testsrc2=size=1920x1080:rate=1 -frames:v 1 \
        -pix_fmt bgr24 -y "$picture"
fi

# a / b with two decimals.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# The median wall time of 5 runs of the command, in ms; its output is dropped.
median_of_5() {
    local times=()
    for _ in 1 2 3 4 5; do
        local start end
        start=$(date +%s%N)
        "$@" >/dev/null 2>&1
        end=$(date +%s%N)
        times+=("$(( (end - start) / 1000000 ))")
    done
    printf '%s\n' "${times[@]}" | sort -n | sed -n 3p
}
