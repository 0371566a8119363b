#!/usr/bin/env bash
# Runs the fuzz targets.
#   run-fuzzer.sh short EXE NAME WORK_ROOT MAX_LEN RUNS   replays the kept regression inputs, then a fixed-seed run of
#                                                         RUNS inputs over the seeds (ctest, label fuzz)
#   run-fuzzer.sh long TARGETS_FILE WORK_ROOT SECONDS     every target of TARGETS_FILE at once for SECONDS each,
#                                                         crashes kept in WORK_ROOT/NAME/crashes (make fuzz)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

flags_for() { # NAME MAX_LEN
    local flags=(-max_len="$2" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1)
    [ -f "$here/dict/$1.dict" ] && flags+=(-dict="$here/dict/$1.dict")
    echo "${flags[@]}"
}

# The executions and coverage of a libFuzzer log's last status line ("#N ... cov: C ft: F").
summary() { # NAME LOG
    local line
    line="$(grep -aE '^#[0-9]+.*cov: [0-9]+ ft: [0-9]+' "$2" | tail -n 1)"
    echo "$1: $(sed -E 's/^#([0-9]+).*/\1/' <<<"$line") execs," \
        "$(grep -oE 'cov: [0-9]+ ft: [0-9]+' <<<"$line" || echo 'cov: ? ft: ?')"
}

short() {
    local exe="$1" name="$2" work="$3/$2" max_len="$4" runs="$5"
    rm -rf "$work" && mkdir -p "$work/corpus" "$work/artifacts"
    # shellcheck disable=SC2046
    set -- $(flags_for "$name" "$max_len")
    local regressions=()
    if [ -d "$here/regressions/$name" ]; then
        mapfile -t regressions < <(find "$here/regressions/$name" -type f | sort)
    fi
    if [ ${#regressions[@]} -gt 0 ]; then
        # Each file whole, whatever its length.
        "$exe" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$work/artifacts/" "${regressions[@]}" \
            >"$work/regressions.log" 2>&1 || { cat "$work/regressions.log"; exit 1; }
    fi
    "$exe" "$@" -seed=1 -runs="$runs" -artifact_prefix="$work/artifacts/" "$work/corpus" "$here/corpus/$name" \
        >"$work/run.log" 2>&1 || { tail -n 60 "$work/run.log"; exit 1; }
    echo "$(summary "$name" "$work/run.log"), ${#regressions[@]} regression inputs replayed"
}

long() {
    local targets="$1" root="$2" seconds="$3" pids=() names=()
    while read -r name exe max_len; do
        [ -n "$name" ] || continue
        local work="$root/$name"
        mkdir -p "$work/corpus" "$work/crashes"
        # shellcheck disable=SC2046
        set -- $(flags_for "$name" "$max_len")
        local dirs=("$work/corpus" "$here/corpus/$name")
        [ -d "$here/regressions/$name" ] && dirs+=("$here/regressions/$name")
        # A crash does not end the run: each is kept in crashes/ and the fuzzing goes on.
        "$exe" "$@" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 -max_total_time="$seconds" \
            -artifact_prefix="$work/crashes/" "${dirs[@]}" >"$work/long.log" 2>&1 &
        pids+=($!)
        names+=("$name")
    done <"$targets"
    echo "fuzzing ${names[*]} for ${seconds}s each; logs in $root/NAME/long.log"
    local status=0
    for i in "${!pids[@]}"; do
        wait "${pids[$i]}" || status=1
        local work="$root/${names[$i]}" found
        found="$(find "$work/crashes" -type f | wc -l)"
        echo "$(summary "${names[$i]}" "$work/long.log"), corpus $(find "$work/corpus" -type f | wc -l)," \
            "crash inputs ${found} in $work/crashes"
        [ "$found" = 0 ] || status=1
    done
    return $status
}

mode="$1"
shift
"$mode" "$@"
