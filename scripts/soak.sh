#!/bin/sh
# Long runs that must stay flat, outside the normal test run:
#   - 10,000 frame appends and removals through FrameStore (memory at 1k and 10k);
#   - 1,000 random seeks with steps in a 10-minute 320x240 clip;
#   - playback of that clip to the end, back to the start and through again;
#   - a recording from the test pattern at 640x480 and its own 30 fps, so every
#     frame it delivers has a slot in the movie (none dropped, none merged).
#
#   scripts/soak.sh [BUILD_DIR] [RECORD_SECONDS] [FRAMES] [SEEKS] [CLIP_SECONDS]
#
# Defaults: build, 1800 s of recording, 10000 frames, 1000 seeks, a 600 s clip.
# A short run: scripts/soak.sh build 60 10000 1000 600
# With SOAK_MASSIF=1 the frame run also goes under valgrind massif and its peak
# heap is printed. SOAK_DIR chooses the folder for the files (a 30-minute
# recording takes a few GB).
set -eu

build=${1:-build}
record_seconds=${2:-1800}
frame_count=${3:-10000}
seek_count=${4:-1000}
clip_seconds=${5:-600}

soak=$build/bench/bench_soak
reelwright=$build/reelwright
for program in "$soak" "$reelwright"; do
    if [ ! -x "$program" ]; then
        echo "soak: $program is missing; build bench_soak and reelwright first" >&2
        exit 2
    fi
done

work=$(mktemp -d "${SOAK_DIR:-${TMPDIR:-/tmp}}/rw_soak_XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

echo "== $frame_count frame appends and removals (at most 100 kept)"
"$soak" frames "$work/frames" "$frame_count"
if [ "${SOAK_MASSIF:-0}" = 1 ]; then
    valgrind --tool=massif --massif-out-file="$work/massif.out" \
        "$soak" frames "$work/frames-massif" "$frame_count" >/dev/null 2>&1
    peak=$(grep mem_heap_B "$work/massif.out" | sed 's/.*=//' | sort -n | tail -1)
    echo "massif peak heap: $peak bytes"
fi

clip=$work/long.mp4
echo "== making a ${clip_seconds}-second 320x240 clip"
ffmpeg -nostdin -hide_banner -loglevel error -f lavfi \
    -i "testsrc=size=320x240:rate=25:duration=$clip_seconds" -c:v mpeg4 -g 50 -q:v 5 -y "$clip"

echo "== $seek_count random seeks with steps"
"$soak" seeks "$clip" "$seek_count"

echo "== playback to the end, back to the start and through again"
"$soak" playback "$clip"

echo "== recording the test pattern at 640x480 for $record_seconds s"
device=$(REELWRIGHT_TEST_DEVICES=1 "$reelwright" devices | grep 'test pattern' | cut -d: -f1)
REELWRIGHT_TEST_DEVICES=1 /usr/bin/time -f "record: %e s, peak rss %M kB" \
    "$reelwright" record --device "$device" -o "$work/record.avi" \
    --seconds "$record_seconds" --size 640x480 --fps 30 --codec mjpeg
ls -l "$work/record.avi" | awk '{print "movie: " $5 " bytes"}'
