"""The scale table of bench/run.sh from qz-bench.exe's --scale lines.

Each line is "scale bits=B case=NAME rows=N" and either the times (qz_ms, floor_ms,
bytes, same) or the memory (list_mib, over_list_mib) of one measurement. For every
build and case the table shows qz/floor, how qz's time grew against the first row
count (target: N / first times 1.1) and the peak memory over the list (target: 16 MiB).
"""

import sys

GROWTH_SLACK = 1.1
PEAK_LIMIT_MIB = 16.0
FLOOR_TARGETS = {"console-rows": 2.0, "csv-export": 1.5, "txt-export": 1.5}


def read(path):
    rows = {}
    with open(path) as f:
        for line in f:
            fields = dict(part.split("=", 1) for part in line.split()[1:] if "=" in part)
            if not fields:
                continue
            key = (int(fields.pop("bits")), fields.pop("case"), int(fields.pop("rows")))
            rows.setdefault(key, {}).update(fields)
    return rows


def verdict(ok):
    return "met" if ok else "MISSED"


def main(path):
    rows = read(path)
    print("%-5s %-13s %10s %9s %9s %8s %6s %8s %7s %9s %8s %6s  %s" % (
        "build", "case", "rows", "qz ms", "floor ms", "qz/floor", "target", "growth", "limit",
        "list MiB", "peak MiB", "peak", "same bytes"))
    missed = 0
    for (bits, case, count) in sorted(rows):
        m = rows[(bits, case, count)]
        first = min(n for (b, c, n) in rows if (b, c) == (bits, case))
        qz, floor = float(m["qz_ms"]), float(m["floor_ms"])
        growth = qz / float(rows[(bits, case, first)]["qz_ms"])
        limit = GROWTH_SLACK * count / first if count != first else 1.0
        peak = float(m["over_list_mib"])
        grown_ok, peak_ok = growth <= limit, peak <= PEAK_LIMIT_MIB
        missed += (not grown_ok) + (not peak_ok) + (m["same"] != "yes")
        print("%-5s %-13s %10d %9.1f %9.1f %8.2f %6.2f %8.2f %7.2f %9.1f %8.1f %6s  %s" % (
            "qz64" if bits == 64 else "qz", case, count, qz, floor, qz / floor,
            FLOOR_TARGETS.get(case, 0.0), growth, limit, float(m["list_mib"]), peak,
            verdict(peak_ok), m["same"]) + ("" if grown_ok else "  growth MISSED"))
    print("scale targets: %s" % ("all met" if missed == 0 else "%d MISSED" % missed))


if __name__ == "__main__":
    main(sys.argv[1])
