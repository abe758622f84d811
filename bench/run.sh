#!/usr/bin/env bash
# Runs every benchmark and prints the tables:
#
#   bench/run.sh
#
# 1. native (Google Benchmark): locate_field, format_size, format_date,
#    write_rows per OutputFormat, the version-1 sort, on 1,000,000 results;
# 2. under Wine, qz-bench.exe: qz's output paths on the Win32 layer beside
#    their floor and the literal way (medians, side by side in one run), and
#    the peak memory while writing;
# 3. under Wine, whole-process start-up: qz.exe against velmora-sim for a
#    small search beside a trivial console program (hyperfine);
# 4. under Wine, scale: qz-bench.exe's console rows, CSV and TXT export at
#    1, 3 and 10 million rows for the 64-bit build and 1 and 3 million for
#    the 32-bit one, each with qz/floor and the peak memory over the list;
# 5. under Wine, scale across processes (bench/cross_process.py): qz.exe and
#    qz64.exe taking the same row counts from velmora-sim, beside
#    trivial-receiver.exe (the transport's floor) and the in-process floor,
#    with the peak memory over the reply.
#
# Environment: QZ_BENCH_DIR (native build, default build/bench),
# QZ_BENCH_WIN_DIR (Windows build, default build/bench-win),
# QZ_BENCH_WIN64_DIR (64-bit Windows build, default build/bench-win64),
# QZ_BENCH_WINEPREFIX (default build/bench-wineprefix, created when missing),
# QZ_BENCH_ROWS (default 1000000), QZ_BENCH_RUNS (default 5),
# QZ_BENCH_LITERAL_RUNS (default 3), QZ_BENCH_SCALE_RUNS (default 3),
# QZ_BENCH_SKIP (any of: native win32 startup scale cross),
# QZ_BENCH_WORKERS (threads formatting qz's rows; default 0, as many as the
# processors allow, up to four). For a machine of two processors on a larger
# one: QZ_BENCH_WORKERS=2 taskset -c 0,1 bench/run.sh
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
native_dir="$(realpath -m "${QZ_BENCH_DIR:-build/bench}")"
win_dir="$(realpath -m "${QZ_BENCH_WIN_DIR:-build/bench-win}")"
win64_dir="$(realpath -m "${QZ_BENCH_WIN64_DIR:-build/bench-win64}")"
export WINEPREFIX="$(realpath -m "${QZ_BENCH_WINEPREFIX:-build/bench-wineprefix}")"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
rows="${QZ_BENCH_ROWS:-1000000}"
runs="${QZ_BENCH_RUNS:-5}"
literal_runs="${QZ_BENCH_LITERAL_RUNS:-3}"
scale_runs="${QZ_BENCH_SCALE_RUNS:-3}"
workers="${QZ_BENCH_WORKERS:-0}"
skip="${QZ_BENCH_SKIP:-}"
work="$(mktemp -d "${TMPDIR:-/tmp}/qz-bench.XXXXXX")"
sim_pid=""

cleanup() {
  [[ -n "$sim_pid" ]] && kill "$sim_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

wants() { [[ " $skip " != *" $1 "* ]]; }

# A prefix of its own, so that stopping its server touches nothing else.
prepare_wine() {
  if [[ ! -f "$WINEPREFIX/.qz-ready" ]]; then
    mkdir -p "$WINEPREFIX"
    WINEARCH=win64 wineboot -i >/dev/null 2>&1 || true
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.qz-ready"
  fi
  # Wine's own service processes start with the first program and keep its
  # output handles: give them none of ours.
  wineserver -p60 >/dev/null 2>&1 || true   # one may be running already
  wine "$win_dir/bench/win32/trivial-console.exe" >/dev/null 2>&1 </dev/null
}

if wants native; then
  cmake --preset bench -B "$native_dir" >/dev/null
  cmake --build "$native_dir" -j 8 --target qz_native_bench
fi
if wants win32 || wants startup || wants scale || wants cross; then
  cmake --preset windows -B "$win_dir" >/dev/null
  cmake --build "$win_dir" -j 8 --target qz qz-bench trivial-console trivial-window \
    trivial-receiver velmora-sim
  if wants scale || wants cross; then
    cmake --preset windows64 -B "$win64_dir" >/dev/null
    cmake --build "$win64_dir" -j 8 --target qz qz-bench trivial-receiver velmora-sim
  fi
  prepare_wine
fi

if wants native; then
  echo
  echo "== native: qz's own code against the test double, 1,000,000 results"
  "$native_dir/bench/qz_native_bench" --benchmark_counters_tabular=true 2>&1 |
    grep -v 'Library was built as DEBUG'
fi

if wants win32; then
  echo
  echo "== Win32 under Wine: medians of $runs runs (literal: $literal_runs), milliseconds"
  echo "   qz/floor must stay within the target; console rows need literal/qz >= 10"
  (cd "$work" && wine "$win_dir/bench/win32/qz-bench.exe" --rows "$rows" --runs "$runs" \
       --literal-runs "$literal_runs" --workers "$workers")
  echo
  echo "== peak memory while writing (target: the list plus at most 16 MiB)"
  for name in console-rows csv-export txt-export json-export v1-sorted-lines; do
    (cd "$work" && wine "$win_dir/bench/win32/qz-bench.exe" --rows "$rows" --memory "$name" \
         --workers "$workers")
  done
  rm -f "$work"/*.out
fi

if wants startup; then
  echo
  echo "== whole-process start-up under Wine (target: qz at most 1.5 times the trivial program)"
  ready="$work/sim.ready"
  (cd "$work" && exec wine "$win_dir/velmora-sim.exe" --ready-file \
       "$(winepath -w "$ready")" --lifetime 600000 >/dev/null 2>&1) &
  sim_pid=$!
  for _ in $(seq 300); do [[ -f "$ready" ]] && break; sleep 0.1; done
  [[ -f "$ready" ]] || { echo "velmora-sim did not start"; exit 1; }
  # trivial-window.exe does only what the window system asks of qz before its
  # first message: it shows how much of the difference is the system's.
  (cd "$work" && hyperfine -N --warmup 3 --runs 30 --export-json "$work/startup.json" \
       -n "qz.exe -size -dm notes" "wine $win_dir/qz.exe -size -dm notes" \
       -n "trivial-console.exe" "wine $win_dir/bench/win32/trivial-console.exe" \
       -n "trivial-window.exe" "wine $win_dir/bench/win32/trivial-window.exe")
  python3 - "$work/startup.json" <<'EOF'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
qz, console, window = (r["median"] * 1000 for r in results)
verdict = "met" if qz / console <= 1.5 else "MISSED"
print(f"start-up medians: qz {qz:.1f} ms, trivial console {console:.1f} ms, "
      f"trivial window {window:.1f} ms")
print(f"qz / trivial console {qz / console:.2f} (target 1.50: {verdict}); "
      f"qz / trivial window {qz / window:.2f}")
EOF
fi

# One line of qz-bench.exe's --scale output per measurement, the build's
# bitness in front.
scale_measure() {
  local bits="$1" exe="$2" rows="$3" name="$4"
  (cd "$work" && wine "$exe" --scale 1 --rows "$rows" --runs "$scale_runs" --literal-runs 0 \
       --case "$name" --workers "$workers") | sed "s/^scale /scale bits=$bits /"
  (cd "$work" && wine "$exe" --scale 1 --rows "$rows" --memory "$name" --workers "$workers") |
    sed "s/^scale /scale bits=$bits /"
  rm -f "$work"/*.out
}

if wants scale; then
  echo
  echo "== scale under Wine: medians of $scale_runs runs, milliseconds"
  echo "   time grows linearly (N million rows within 1.1 N times 1 million);"
  echo "   the peak stays within the list plus 16 MiB"
  : >"$work/scale.txt"
  for rows in 1000000 3000000 10000000; do
    for name in console-rows csv-export txt-export; do
      scale_measure 64 "$win64_dir/bench/win32/qz-bench.exe" "$rows" "$name" >>"$work/scale.txt"
      if [[ "$rows" -le 3000000 ]]; then
        scale_measure 32 "$win_dir/bench/win32/qz-bench.exe" "$rows" "$name" >>"$work/scale.txt"
      fi
    done
  done
  python3 "$root/bench/scale_table.py" "$work/scale.txt"
fi

if wants cross; then
  echo
  echo "== scale across processes under Wine: medians of $scale_runs runs, milliseconds"
  echo "   qz64.exe and qz.exe take the reply from velmora-sim (64-bit, one per row"
  echo "   count); growth within 1.1 N times 1 million; qz's own peak (over the"
  echo "   receiver's, which holds Wine's copies of the reply) within 16 MiB"
  python3 "$root/bench/cross_process.py" --sim "$win64_dir/velmora-sim.exe" --work "$work" \
    --runs "$scale_runs" --table \
    "64:$win64_dir/qz64.exe:$win64_dir/bench/win32/trivial-receiver.exe:$win64_dir/bench/win32/qz-bench.exe:1000000,3000000,10000000" \
    "32:$win_dir/qz.exe:$win_dir/bench/win32/trivial-receiver.exe:$win_dir/bench/win32/qz-bench.exe:1000000,3000000"
fi
