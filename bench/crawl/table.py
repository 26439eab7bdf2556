#!/usr/bin/env python3
"""Prints the tables of the crawl benchmark from its results file.

Each line of the results file (tab-separated) is one mirror:
  size run tool exit pages reqs conns wall_s user_s sys_s peak_kB links broken
or, for a tool that could not run:
  size - tool "not available (why)"

For each site size: one row per tool and run, the ratio of its pages/s to
wget2's in the same run, and with more than one run a row with the median of
the runs (the ratio is the median of the per-run ratios). With two sizes a
second table puts the cost per page of each tool side by side.

Usage: table.py RESULTS
"""
import statistics
import sys

HEAD = ("tool", "run", "exit", "pages", "reqs", "conns", "wall_s", "pages/s", "x_wget2",
        "user_s", "sys_s", "peak_MB", "links", "broken")
FMT = "%-12s %4s %5s %6s %6s %6s %8s %8s %7s %7s %7s %8s %7s %7s"


def num(text):
    try:
        return float(text)
    except ValueError:
        return None


def fmt(value, digits):
    return "-" if value is None else "%.*f" % (digits, value)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: table.py RESULTS")
    runs = []        # dicts, in file order
    missing = []     # (size, tool, why)
    with open(sys.argv[1], encoding="utf-8") as f:
        for line in f:
            cols = line.rstrip("\n").split("\t")
            if len(cols) == 4:
                missing.append((int(cols[0]), cols[2], cols[3]))
                continue
            if len(cols) != 13:
                continue
            r = dict(zip(("size", "run", "tool", "exit", "pages", "reqs", "conns", "wall", "user", "sys",
                          "kb", "links", "broken"), cols))
            r["size"] = int(r["size"])
            for k in ("pages", "reqs", "conns", "wall", "user", "sys", "kb", "links", "broken"):
                r[k] = num(r[k])
            r["rate"] = r["pages"] / r["wall"] if r["wall"] else None
            r["mb"] = r["kb"] / 1024 if r["kb"] is not None else None
            r["cpu"] = r["user"] + r["sys"] if r["user"] is not None and r["sys"] is not None else None
            runs.append(r)

    # The ratio to wget2 of the same size and run.
    wget2 = {(r["size"], r["run"]): r["rate"] for r in runs if r["tool"] == "wget2"}
    for r in runs:
        base = wget2.get((r["size"], r["run"]))
        r["ratio"] = r["rate"] / base if r["rate"] and base else None

    sizes = sorted({r["size"] for r in runs} | {m[0] for m in missing})
    tools = []
    for r in runs:
        if r["tool"] not in tools:
            tools.append(r["tool"])
    medians = {}
    for size in sizes:
        print()
        print("%d pages" % size)
        print(FMT % HEAD)
        for tool in tools:
            mine = [r for r in runs if r["size"] == size and r["tool"] == tool]
            for r in mine:
                print(FMT % (tool, r["run"], r["exit"], fmt(r["pages"], 0), fmt(r["reqs"], 0), fmt(r["conns"], 0),
                             fmt(r["wall"], 2), fmt(r["rate"], 1), fmt(r["ratio"], 2), fmt(r["user"], 2),
                             fmt(r["sys"], 2), fmt(r["mb"], 1), fmt(r["links"], 0), fmt(r["broken"], 0)))
            if not mine:
                continue

            def med(key):
                vals = [r[key] for r in mine if r[key] is not None]
                return statistics.median(vals) if vals else None

            m = {k: med(k) for k in ("pages", "reqs", "conns", "wall", "rate", "ratio", "user", "sys", "mb",
                                     "links", "broken", "cpu")}
            medians[(size, tool)] = m
            if len(mine) > 1:
                print(FMT % (tool, "med", "", fmt(m["pages"], 0), fmt(m["reqs"], 0), fmt(m["conns"], 0),
                             fmt(m["wall"], 2), fmt(m["rate"], 1), fmt(m["ratio"], 2), fmt(m["user"], 2),
                             fmt(m["sys"], 2), fmt(m["mb"], 1), fmt(m["links"], 0), fmt(m["broken"], 0)))
        for s, tool, why in missing:
            if s == size:
                print("%-12s %s" % (tool, why))

    if len(sizes) < 2:
        return
    small, large = sizes[0], sizes[-1]
    print()
    print("cost per page (median of the runs): %d pages against %d pages" % (small, large))
    print("%-12s %10s %10s %7s %10s %10s %7s %9s %9s %7s" % (
        "tool", "ms_wall@S", "ms_wall@L", "growth", "ms_cpu@S", "ms_cpu@L", "growth", "kB@S", "kB@L", "growth"))
    for tool in tools:
        a, b = medians.get((small, tool)), medians.get((large, tool))
        if not a or not b:
            continue

        def per_page(m, key, scale):
            return m[key] * scale / m["pages"] if m[key] is not None and m["pages"] else None

        def growth(x, y):
            return y / x if x and y else None

        wa, wb = per_page(a, "wall", 1000), per_page(b, "wall", 1000)
        ca, cb = per_page(a, "cpu", 1000), per_page(b, "cpu", 1000)
        ka, kb = per_page(a, "mb", 1024), per_page(b, "mb", 1024)
        print("%-12s %10s %10s %7s %10s %10s %7s %9s %9s %7s" % (
            tool, fmt(wa, 3), fmt(wb, 3), fmt(growth(wa, wb), 2), fmt(ca, 3), fmt(cb, 3), fmt(growth(ca, cb), 2),
            fmt(ka, 2), fmt(kb, 2), fmt(growth(ka, kb), 2)))
    print("(S = %d, L = %d pages; growth = cost per page at L / at S)" % (small, large))


if __name__ == "__main__":
    main()
