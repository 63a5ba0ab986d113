#!/usr/bin/env bash
# The fuzz targets (fuzz/), built with clang and the sanitizers in build-fuzz/.
#
#   scripts/fuzz.sh test                  build, then a short run of every target (ctest -L fuzz)
#   scripts/fuzz.sh campaign [SLICE [ROUNDS]]   build, then ROUNDS (default 6) rounds of SLICE
#                                         seconds (default 600) of each target, the one with the
#                                         least CPU time so far first, at the
#                                         lowest priority; the corpus grows in
#                                         build-fuzz/campaign/TARGET, crashes land beside it,
#                                         each slice's final figures and CPU time are appended to its
#                                         log; FUZZ_LANES=2 runs two targets at once (one per core,
#                                         never the same one);
#                                         FUZZ_GOAL_HOURS=1 passes over a target once its CPU time
#                                         in the campaign reaches that many hours
#   scripts/fuzz.sh report                the campaign so far, per target: CPU time, executions,
#                                         coverage, inputs kept, findings
#   scripts/fuzz.sh run TARGET SECONDS BINARY   one run (what the ctest entries call)
#
# Seeds are made at run time from fixtures and from ../shared/corpus when it is there;
# nothing of the corpus is ever written into the source tree.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
corpus="$root/../shared/corpus"
build="$root/build-fuzz"
targets=(document_view whole_check marked_copy settings tender_reader fixed_copy)

configure_and_build() {
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DTRELVANE_BUILD_FUZZ=ON -DTRELVANE_BUILD_TESTS=OFF -DTRELVANE_BUILD_BENCH=OFF -DTRELVANE_BUILD_GUI=OFF >/dev/null
  local names=()
  for t in "${targets[@]}"; do names+=("${t}_fuzzer"); done
  cmake --build "$build" -j"$(nproc)" --target "${names[@]}"
}

# make_seeds TARGET DIR [COUNT]: the seeds of one target.
make_seeds() {
  local target=$1 dir=$2 count=${3:-0}
  if [ "$target" = settings ]; then
    python3 "$root/fuzz/make_seeds.py" settings "$dir" "$root/samples"
  elif [ "$target" = tender_reader ]; then
    python3 "$root/fuzz/make_seeds.py" tender "$dir"
  else
    python3 "$root/fuzz/make_seeds.py" package "$dir" "$corpus" "$count"
  fi
}

# fuzz TARGET SECONDS BINARY CORPUS_DIR ARTIFACT_DIR [extra libFuzzer flags...]
fuzz() {
  local target=$1 seconds=$2 binary=$3 work=$4 artifacts=$5
  shift 5
  local regressions="$root/fuzz/regressions/$target"
  mkdir -p "$work" "$artifacts" "$regressions"
  local dict=()
  [ "$target" != settings ] && [ "$target" != tender_reader ] && dict=(-dict="$root/fuzz/wordprocessingml.dict")
  # Known crashes first: each must pass before new inputs are tried.
  if compgen -G "$regressions/*" >/dev/null; then "$binary" -runs=0 "$regressions"/*; fi
  # Inputs stay small enough for many executions a second (seeds fit too, see make_seeds.py);
  # a single input that takes 2 GB, or a minute (wall time: generous, for a busy machine where
  # an input of a second can wait tens of seconds for the processor), is a finding in itself.
  "$binary" "$work" "$regressions" "${dict[@]}" -max_total_time="$seconds" -max_len=65536 \
    -rss_limit_mb=2048 -malloc_limit_mb=2048 -timeout=60 -print_final_stats=1 -artifact_prefix="$artifacts/" "$@"
}

case "${1:-}" in
  test)
    configure_and_build
    cd "$build" && ctest -L fuzz --output-on-failure -j"$(nproc)"
    ;;
  campaign)
    slice=${2:-600} rounds=${3:-6} lanes=${FUZZ_LANES:-1}
    configure_and_build
    goal=${FUZZ_GOAL_HOURS:-}
    cpu_seconds() {  # cpu_seconds TARGET: its CPU time in the campaign so far
      local log="$build/campaign/$1/log"
      [ -f "$log" ] || { echo 0; return; }
      awk '/^slice_cpu_seconds:/ { cpu += $2 + $3 } END { printf "%d\n", cpu }' "$log"
    }
    # claim_target: takes the target with the least CPU time that no other lane is running and
    # that is short of the goal (a lock folder per target), and prints it; fails when none is left.
    claim_target() {
      local t best="" least=""
      for t in "${targets[@]}"; do
        [ -d "$build/campaign/$t/.running" ] && continue
        local cpu
        cpu=$(cpu_seconds "$t")
        if [ -n "$goal" ] && awk -v c="$cpu" -v g="$goal" 'BEGIN { exit !(c >= g * 3600) }'; then continue; fi
        if [ -z "$least" ] || [ "$cpu" -lt "$least" ]; then best=$t least=$cpu; fi
      done
      [ -n "$best" ] || return 1
      mkdir -p "$build/campaign/$best"
      mkdir "$build/campaign/$best/.running" 2>/dev/null || { claim_target; return; }
      echo "$best"
    }
    campaign_lane() {  # campaign_lane: slices of whichever target is furthest behind
      local slices=$(( rounds * (${#targets[@]} + lanes - 1) / lanes ))
      for n in $(seq "$slices"); do
        local t
        t=$(claim_target) || break
        local dir="$build/campaign/$t"
        mkdir -p "$dir/corpus"
        [ -n "$(ls -A "$dir/corpus")" ] || make_seeds "$t" "$dir/corpus" 60
        echo "== slice $n, $t: $slice s (log: $dir/log)"
        # The slice's CPU time (user and system, the fuzzer's own) goes to the log, so the
        # campaign is counted in CPU time however busy the machine was.
        { TIMEFORMAT="slice_cpu_seconds: %3U %3S"; time nice -n 19 "$0" _campaign_one "$t" "$slice" \
            "$build/fuzz/${t}_fuzzer" "$dir"; } >>"$dir/log" 2>&1 ||
          echo "   $t stopped with a finding: see $dir/log and $dir/artifacts"
        rmdir "$dir/.running"
        tail -n 12 "$dir/log" | grep -E '^(stat::|#[0-9]+ *DONE)' || true
      done
    }
    # Locks left by a campaign that was stopped are stale.
    for t in "${targets[@]}"; do rmdir "$build/campaign/$t/.running" 2>/dev/null || true; done
    for lane in $(seq "$lanes"); do campaign_lane & done
    wait
    "$0" report
    ;;
  _campaign_one)
    fuzz "$2" "$3" "$4" "$5/corpus" "$5/artifacts"
    ;;
  report)
    printf '%-14s %9s %12s %7s %7s %7s %9s\n' target cpu_hours executions cov ft inputs findings
    for t in "${targets[@]}"; do
      dir="$build/campaign/$t"
      [ -f "$dir/log" ] || continue
      awk -v t="$t" -v inputs="$(ls "$dir/corpus" | wc -l)" \
          -v findings="$(ls "$dir/artifacts" 2>/dev/null | grep -cE '^(crash|leak|timeout|oom)-' || true)" '
        /^slice_cpu_seconds:/ { cpu += $2 + $3 }
        /^stat::number_of_executed_units:/ { runs += $2 }
        /DONE +cov: / { for (i = 1; i < NF; i++) { if ($i == "cov:") cov = $(i + 1); if ($i == "ft:") ft = $(i + 1) } }
        END { printf "%-14s %9.2f %12d %7s %7s %7d %9d\n", t, cpu / 3600, runs, cov, ft, inputs, findings }' "$dir/log"
    done
    ;;
  run)
    target=$2 seconds=$3 binary=$4
    work="$(dirname "$binary")/short/$target"
    rm -rf "$work"
    mkdir -p "$work/seeds"
    # Thirty corpus documents of all sizes that fit: enough variety for a minute.
    make_seeds "$target" "$work/seeds" 30
    fuzz "$target" "$seconds" "$binary" "$work/seeds" "$work/artifacts"
    ;;
  *)
    sed -n '2,13p' "$0"
    exit 2
    ;;
esac
