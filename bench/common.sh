# Helpers shared by the benchmark scripts; source it after setting $work, the
# script's own temporary folder.

# The median of the numbers on standard input, one per line.
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Runs a command once as a whole process, its output discarded, and prints
# "wall_ms cpu_s peak_mb" (CPU is user + system, peak the resident maximum).
timed() {
    local start end
    start=$(date +%s%N)
    /usr/bin/time -f "%U %S %M" -o "$work/time" "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    awk -v ms="$(( (end - start) / 1000000 ))" '{ printf "%d %.2f %.0f\n", ms, $1 + $2, $3 / 1024 }' \
        "$work/time"
}
