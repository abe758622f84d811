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
such runs. --raw keeps every round, and --pool FILE... gives the medians of the rounds of
several runs together, for a machine whose load leaves a few rounds too scattered.
"""

import argparse
import json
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
    parser.add_argument("--old", default="")
    parser.add_argument("--new", default="")
    parser.add_argument("--work", default="")
    parser.add_argument("--cpus", default="")
    parser.add_argument("--rounds", type=int, default=10)
    parser.add_argument("--rows", type=int, default=1000000)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--workers", type=int, default=2)
    parser.add_argument("--raw", default="",
                        help="append each round's measurements to this file, a line each")
    parser.add_argument("--pool", nargs="*", default=[],
                        help="summarise these --raw files together instead of measuring")
    parser.add_argument("cases", nargs="*", default=CASES)
    args = parser.parse_args()
    if args.pool:
        summarise(pooled(args.pool, args.cases), args.cases)
        return
    if not (args.old and args.new and args.work):
        parser.error("--old, --new and --work are needed to measure")
    builds = {"old": os.path.abspath(args.old), "new": os.path.abspath(args.new)}
    print("load before: %s; processors %s; %d rounds of %d runs, %d rows, %d workers" % (
        load(), args.cpus or "all", args.rounds, args.runs, args.rows, args.workers))
    results = {(b, c): [] for b in builds for c in args.cases}
    for round_number in range(args.rounds):
        order = ["old", "new"] if round_number % 2 == 0 else ["new", "old"]
        for case in args.cases:
            for build in order:
                results[(build, case)].append(measure(builds[build], case, args))
            if args.raw:
                with open(args.raw, "a") as f:
                    f.write(json.dumps({"case": case, "old": results[("old", case)][-1],
                                        "new": results[("new", case)][-1]}) + "\n")
    print("load after: %s" % load())
    summarise(results, args.cases)


def pooled(paths, cases):
    """The rounds of several --raw files, as measure's results."""
    results = {(b, c): [] for b in ("old", "new") for c in cases}
    for path in paths:
        with open(path) as f:
            for line in f:
                entry = json.loads(line)
                if entry["case"] in cases:
                    for build in ("old", "new"):
                        results[(build, entry["case"])].append(tuple(entry[build]))
    return results


def summarise(results, cases):
    print("%-16s %6s %12s %12s %9s %9s %9s  %s" % ("case", "rounds", "old qz/floor",
                                                  "new qz/floor", "new/old", "lowest", "highest",
                                                  "same bytes"))
    for case in cases:
        old, new = results[("old", case)], results[("new", case)]
        ratios = [n[0] / o[0] for o, n in zip(old, new)]
        same = all(r[2] for r in old + new)
        if not old:
            continue
        print("%-16s %6d %12.2f %12.2f %9.3f %9.3f %9.3f  %s" % (
            case, len(ratios), statistics.median(q / f for q, f, _ in old),
            statistics.median(q / f for q, f, _ in new), statistics.median(ratios),
            min(ratios), max(ratios), "yes" if same else "NO"))


if __name__ == "__main__":
    main()
