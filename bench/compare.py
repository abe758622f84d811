"""Two builds of qz-bench.exe side by side: the same in-process cases, old and new in
turn, round after round, on the same processors.

    compare.py --old OLD/qz-bench.exe --new NEW/qz-bench.exe --work DIR \
        [--cpus 0,1] [--rounds 10] [--rows 1000000] [--runs 3] [--workers 2] [CASE ...]

Each round runs every case once with each build (qz-bench's --scale lines: medians of
--runs runs of qz and of its floor), the build that goes first alternating from round to
round, so that a change in the machine's load falls on both alike. Printed per case: the
medians over the rounds of each build's qz/floor and of new/old, the ratio of the two
builds' qz times taken in the same round, and whether every output had the bytes of its
floor. The load average is printed before and after; speed is only ever compared within
one such run.
"""

import argparse
import os
import statistics
import subprocess

CASES = ["console-rows", "csv-export", "txt-export", "json-export", "v1-sorted-lines"]


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def measure(exe, case, args):
    """qz's and its floor's medians (milliseconds) and whether the bytes were the same."""
    command = ["wine", exe, "--scale", "1", "--rows", str(args.rows), "--runs", str(args.runs),
               "--literal-runs", "0", "--case", case, "--workers", str(args.workers)]
    if args.cpus:
        command = ["taskset", "-c", args.cpus] + command
    done = subprocess.run(command, capture_output=True, check=True, cwd=args.work)
    for line in done.stdout.decode().splitlines():
        if line.startswith("scale "):
            fields = dict(p.split("=", 1) for p in line.split()[1:])
            return float(fields["qz_ms"]), float(fields["floor_ms"]), fields["same"] == "yes"
    raise SystemExit("%s printed no scale line for %s" % (exe, case))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--old", required=True)
    parser.add_argument("--new", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--cpus", default="")
    parser.add_argument("--rounds", type=int, default=10)
    parser.add_argument("--rows", type=int, default=1000000)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--workers", type=int, default=2)
    parser.add_argument("cases", nargs="*", default=CASES)
    args = parser.parse_args()
    builds = {"old": os.path.abspath(args.old), "new": os.path.abspath(args.new)}
    print("load before: %s; processors %s; %d rounds of %d runs, %d rows, %d workers" % (
        load(), args.cpus or "all", args.rounds, args.runs, args.rows, args.workers))
    results = {(b, c): [] for b in builds for c in args.cases}
    for round_number in range(args.rounds):
        order = ["old", "new"] if round_number % 2 == 0 else ["new", "old"]
        for case in args.cases:
            for build in order:
                results[(build, case)].append(measure(builds[build], case, args))
    print("load after: %s" % load())
    print("%-16s %12s %12s %9s %9s %9s  %s" % ("case", "old qz/floor", "new qz/floor",
                                             "new/old", "lowest", "highest", "same bytes"))
    for case in args.cases:
        old, new = results[("old", case)], results[("new", case)]
        ratios = [n[0] / o[0] for o, n in zip(old, new)]
        same = all(r[2] for r in old + new)
        print("%-16s %12.2f %12.2f %9.3f %9.3f %9.3f  %s" % (
            case, statistics.median(q / f for q, f, _ in old),
            statistics.median(q / f for q, f, _ in new), statistics.median(ratios),
            min(ratios), max(ratios), "yes" if same else "NO"))


if __name__ == "__main__":
    main()
