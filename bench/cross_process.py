"""The scale table across processes: qz receiving millions of rows from velmora-sim.

    cross_process.py --sim SIM.exe --work DIR --runs R --table \
        BITS:QZ.exe:RECEIVER.exe:QZ-BENCH.exe:ROWS[,ROWS...] ...

For each program and row count one velmora-sim --rows N serves every run (it keeps
the list it built, so the runs time the transport and qz, not the building). Beside
qz ("-size -dm x", redirected to a file) run the transport's floor, trivial-receiver
(the same request, the reply taken and nothing written), and qz-bench's in-process
console rows of the same count with their floor (no transport at all); qz/r+f is qz's
time over the receiver's and the floor's together, what qz would take if it added
nothing to the transport but writing the bytes. Medians of R
runs, side by side in one run; peak memory from the kernel's accounting of each Wine
process (its largest resident set), against the reply's size.
"""

import argparse
import os
import statistics
import subprocess
import time

GROWTH_SLACK = 1.1
OWN_PEAK_LIMIT_MIB = 16.0
MIB = 1024.0 * 1024.0
REQUEST_FLAGS = "0x54"  # full path, size, date modified: what "-size -dm" asks for


def win_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def find_process(markers):
    """The pid whose command line starts with one of markers, or None."""
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                if f.read().startswith(markers):
                    return pid
        except OSError:
            continue
    return None


def high_water_mib(pid):
    try:
        with open("/proc/%s/status" % pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) / 1024.0
    except OSError:
        pass
    return 0.0


def timed(argv, out_path):
    """Milliseconds and peak resident MiB of one Wine program.

    `wine` may start the program as a process of its own (not a child of ours),
    named by its Windows path, or become it, keeping its Unix path: either way its
    high-water mark is read from /proc every few milliseconds while it runs."""
    markers = (win_path(argv[0]).encode(), argv[0].encode())
    pid, peak = None, 0.0
    with open(out_path, "wb") as out:
        start = time.monotonic()
        process = subprocess.Popen(["wine"] + argv, stdout=out, stderr=subprocess.DEVNULL,
                                   stdin=subprocess.DEVNULL)
        while process.poll() is None:
            pid = pid or find_process(markers)
            if pid:
                peak = max(peak, high_water_mib(pid))
            time.sleep(0.002)
        took = (time.monotonic() - start) * 1000.0
    if process.returncode != 0:
        raise SystemExit("%s ended with %d" % (argv[0], process.returncode))
    return took, peak


class Service:
    def __init__(self, sim, rows, work):
        ready = os.path.join(work, "sim.ready")
        if os.path.exists(ready):
            os.remove(ready)
        self.process = subprocess.Popen(
            ["wine", sim, "--rows", str(rows), "--ready-file", win_path(ready),
             "--lifetime", "3600000"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            stdin=subprocess.DEVNULL, cwd=work)
        deadline = time.monotonic() + 60
        while not os.path.exists(ready):
            if time.monotonic() > deadline or self.process.poll() is not None:
                raise SystemExit("velmora-sim did not start")
            time.sleep(0.05)

    def stop(self):
        self.process.terminate()
        self.process.wait(30)


def in_process(bench_exe, rows, runs, work, workers):
    """qz-bench's console rows: qz's median and its floor's, milliseconds."""
    done = subprocess.run(["wine", bench_exe, "--scale", "1", "--rows", str(rows), "--runs",
                           str(runs), "--literal-runs", "0", "--case", "console-rows",
                           "--workers", str(workers)],
                          capture_output=True, check=True, cwd=work)
    for line in done.stdout.decode().splitlines():
        if line.startswith("scale "):
            fields = dict(p.split("=", 1) for p in line.split()[1:])
            return float(fields["qz_ms"]), float(fields["floor_ms"])
    raise SystemExit("qz-bench printed no scale line")


def measure(bits, qz, receiver, bench_exe, rows, args):
    service = Service(args.sim, rows, args.work)
    try:
        out = os.path.join(args.work, "qz.out")
        # One run of each first: the service builds its list, Wine warms up.
        timed([receiver, REQUEST_FLAGS], out)
        qz_runs, receiver_runs, qz_peaks, receiver_peaks = [], [], [], []
        for _ in range(args.runs):
            took, peak = timed([qz, "-size", "-dm", "x"], out)
            qz_runs.append(took)
            qz_peaks.append(peak)
            took, peak = timed([receiver, REQUEST_FLAGS], out)
            receiver_runs.append(took)
            receiver_peaks.append(peak)
        with open(out) as f:
            reply = int(f.read().split("=", 1)[1]) / MIB
    finally:
        service.stop()
    inner_qz, inner_floor = in_process(bench_exe, rows, args.runs, args.work, args.workers)
    return {"bits": bits, "rows": rows, "qz": statistics.median(qz_runs),
            "receiver": statistics.median(receiver_runs), "inner_qz": inner_qz,
            "inner_floor": inner_floor, "reply": reply, "qz_peak": max(qz_peaks),
            "receiver_peak": max(receiver_peaks)}


def print_table(results):
    print("%-5s %9s %8s %8s %8s %7s %8s %8s %7s %7s %6s %8s %8s %8s %8s %7s" % (
        "build", "rows", "reply", "qz ms", "recv ms", "qz/recv", "in-proc", "floor",
        "qz/r+f", "growth", "limit", "qz peak", "> reply", "recv pk", "qz own", "verdict"))
    missed = 0
    for r in results:
        first = min(x["rows"] for x in results if x["bits"] == r["bits"])
        base = next(x for x in results if x["bits"] == r["bits"] and x["rows"] == first)
        growth = r["qz"] / base["qz"]
        limit = GROWTH_SLACK * r["rows"] / first if r["rows"] != first else 1.0
        own = r["qz_peak"] - r["receiver_peak"]
        ok = growth <= limit and own <= OWN_PEAK_LIMIT_MIB
        missed += not ok
        print("%-5s %9d %8.1f %8.0f %8.0f %7.2f %8.0f %8.0f %7.2f %7.2f %6.2f %8.1f %8.1f %8.1f %8.1f"
              " %7s" % ("qz64" if r["bits"] == 64 else "qz", r["rows"], r["reply"], r["qz"],
                        r["receiver"], r["qz"] / r["receiver"], r["inner_qz"], r["inner_floor"],
                        r["qz"] / (r["receiver"] + r["inner_floor"]), growth, limit,
                        r["qz_peak"], r["qz_peak"] - r["reply"], r["receiver_peak"], own,
                        "met" if ok else "MISSED"))
    print("cross-process targets: %s" % ("all met" if missed == 0 else "%d MISSED" % missed))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sim", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--workers", type=int, default=0,
                        help="qz-bench's --workers (0: as many as the processors allow)")
    parser.add_argument("--table", nargs="+", required=True)
    args = parser.parse_args()
    args.sim = os.path.abspath(args.sim)
    results = []
    for spec in args.table:
        bits, qz, receiver, bench_exe, counts = spec.split(":")
        qz, receiver, bench_exe = (os.path.abspath(p) for p in (qz, receiver, bench_exe))
        for rows in counts.split(","):
            results.append(measure(int(bits), qz, receiver, bench_exe, int(rows), args))
    print_table(results)


if __name__ == "__main__":
    main()
