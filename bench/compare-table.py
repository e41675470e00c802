#!/usr/bin/env python3
"""Prints bench/compare's table: our medians beside the raw scan and the peers, with the budgets.

Arguments: the JSON output of bench_words and of bench_palette, then the peers', the start-up and
the outside candidate-menu medians and the outside start-up figures as bench/compare writes them
(tab-separated). Exits 1 when a budget is missed.
"""
import json
import sys
import unicodedata

QUERY_TEXT = {"ka": "か", "kan": "かん", "hito": "人", "kokusairengo": "国際連合", "a": "a", "wo": "を"}
BUDGET_SET = "synthetic"  # the budgets are set for the 1,000,000-entry vocabulary
MENU_SETS = ("synthetic", "skk")  # the candidate menu's budgets hold for both

# figure kind: (limit in ms or bytes, at most this many times the raw scan, description)
BUDGETS = {
    "filter": (5.0, 1.5, "<= 5 ms, <= 1.5x raw"),
    "palette": (6.0, None, "<= 6 ms"),
    "model": (6.0, None, "<= 6 ms"),
    "keypaint": (16.0, None, "<= 16 ms"),
    "popup": (5.0, None, "<= 5 ms"),
    "scroll": (2.0, None, "<= 2 ms"),
    "load": (100.0, None, "<= 100 ms"),
    "memory": (45.0, None, "<= 45 B/entry"),
}
RG_FACTOR = 1.0    # ours faster than rg -F -c
FZF_FACTOR = 50.0  # ours at least 50 times faster than fzf --filter
STARTUP_CPU_BEYOND_EMPTY = 75.0  # ms of processor time with 1,000,000 words beyond an empty start
STARTUP_OUTSIDE_BEYOND_EMPTY = 40.0  # the same from outside: start to window shown and idle, best pair
MENU_OUTSIDE_CPU = 50.0  # ms of processor time from Enter to the menu shown, from outside
MENU_OUTSIDE_RSS = 16.0  # MB more resident memory


def width(text):
    """Columns the text takes in a terminal: wide (kanji, kana) characters take two."""
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in str(text))


def pad(text, columns):
    return str(text) + " " * (columns - width(text))


def medians(path):
    """name -> (ms, counters) for the median runs (or single runs) of a benchmark JSON file."""
    with open(path, encoding="utf-8") as f:
        runs = json.load(f)["benchmarks"]
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    out = {}
    for run in runs:
        aggregate = run.get("aggregate_name")
        if run.get("run_type") == "aggregate" and aggregate != "median":
            continue
        if run.get("error_occurred"):
            continue
        name = "/".join(p for p in run["run_name"].split("/") if ":" not in p and p != "manual_time")
        out[name] = (run["real_time"] * scale[run["time_unit"]], run)
    return out


def main():
    ours = medians(sys.argv[1])
    ours.update(medians(sys.argv[2]))
    peers = {}
    with open(sys.argv[3], encoding="utf-8") as f:
        for line in f:
            set_name, label, rg, fzf = line.rstrip("\n").split("\t")
            peers[(set_name, label)] = (float(rg), float(fzf))
    startup = {}
    with open(sys.argv[4], encoding="utf-8") as f:
        for line in f:
            which, wall, cpu = line.rstrip("\n").split("\t")
            startup[which] = (float(wall), float(cpu))
    menu = {}
    with open(sys.argv[5], encoding="utf-8") as f:
        for line in f:
            set_name, cpu, rss = line.rstrip("\n").split("\t")
            menu[set_name] = (float(cpu), float(rss))
    outside = None
    with open(sys.argv[6], encoding="utf-8") as f:
        for line in f:
            outside = tuple(float(v) for v in line.rstrip("\n").split("\t"))

    header = ("figure", "set", "query", "mode", "ours", "raw scan", "x raw", "rg -F -c", "rg/ours",
              "fzf", "fzf/ours", "budget", "")
    rows = []
    missed = False

    def verdict(ok):
        nonlocal missed
        missed = missed or not ok
        return "ok" if ok else "MISSED"

    order = ["filter", "palette", "model", "keypaint", "popup", "scroll", "kana", "load", "memory"]
    names = sorted(ours, key=lambda n: (order.index(n.split("/")[0]) if n.split("/")[0] in order else 99, n))
    for name in names:
        ms, run = ours[name]
        parts = name.split("/")
        kind, set_name = parts[0], parts[1]
        label = parts[2] if len(parts) > 2 else ""
        mode = parts[3] if len(parts) > 3 else ""
        # Romaji queries are shown as typed; the peers cannot read romaji.
        query = label.removeprefix("romaji-") if mode == "romaji" else QUERY_TEXT.get(label, label)
        checked = kind in BUDGETS and (set_name == BUDGET_SET or (kind in ("popup", "scroll") and set_name in MENU_SETS))
        limit, per_raw, budget = BUDGETS.get(kind, (None, None, ""))
        if kind == "memory":
            beyond = run["beyond_text_B_per_entry"]
            ok = beyond <= limit
            detail = f"held {run['heap_B_per_entry']:.1f}, text {run['text_B_per_entry']:.1f}"
            rows.append((kind, set_name, detail, "beyond text", f"{beyond:.1f} B/entry", "", "", "", "", "", "",
                         budget if checked else "", verdict(ok) if checked else ""))
            continue
        raw = run.get("raw_ms")
        cells = [kind, set_name, query, mode, f"{ms:.3f} ms", f"{raw:.3f} ms" if raw else "",
                 f"{ms / raw:.2f}" if raw else ""]
        ok = True
        if checked:
            ok = ms <= limit and (per_raw is None or (raw and ms <= per_raw * raw))
        if kind == "filter" and (set_name, label) in peers:
            rg, fzf = peers[(set_name, label)]
            cells += [f"{rg:.1f} ms", f"{rg / ms:.0f}", f"{fzf:.1f} ms", f"{fzf / ms:.0f}"]
            if checked:
                ok = ok and rg / ms > RG_FACTOR and fzf / ms >= FZF_FACTOR
                budget = budget + ", faster than rg, >= 50x fzf"
        else:
            cells += ["", "", "", ""]
        cells += [budget if checked else "", verdict(ok) if checked else ""]
        rows.append(tuple(cells))
    for which, set_name, detail in (("with", BUDGET_SET, "to window shown"), ("none", "none", "no DECO.csv")):
        if which in startup:
            wall, cpu = startup[which]
            rows.append(("startup", set_name, detail, "wall", f"{wall:.1f} ms", "", "", "", "", "", "", "", ""))
            budget, ok = "", ""
            if which == "with" and "none" in startup:
                beyond = cpu - startup["none"][1]
                budget = f"{beyond:.1f} ms beyond empty, <= {STARTUP_CPU_BEYOND_EMPTY:.0f} ms"
                ok = verdict(beyond <= STARTUP_CPU_BEYOND_EMPTY)
            rows.append(("startup", set_name, detail, "cpu", f"{cpu:.1f} ms", "", "", "", "", "", "", budget, ok))
    if outside is not None:
        empty, full, beyond = outside
        rows.append(("startup", BUDGET_SET, "to window shown, idle", "outside", f"{full:.1f} ms", "", "", "", "",
                     "", "", f"{beyond:.1f} ms beyond empty ({empty:.1f} ms), <= {STARTUP_OUTSIDE_BEYOND_EMPTY:.0f} ms",
                     verdict(beyond <= STARTUP_OUTSIDE_BEYOND_EMPTY)))
    for set_name in MENU_SETS:
        if set_name in menu:
            cpu, rss = menu[set_name]
            rows.append(("menu", set_name, "か, Enter, outside", "cpu", f"{cpu:.1f} ms", "", "", "", "", "", "",
                         f"<= {MENU_OUTSIDE_CPU:.0f} ms", verdict(cpu <= MENU_OUTSIDE_CPU)))
            rows.append(("menu", set_name, "か, Enter, outside", "rss", f"{rss:.1f} MB", "", "", "", "", "", "",
                         f"<= {MENU_OUTSIDE_RSS:.0f} MB", verdict(rss <= MENU_OUTSIDE_RSS)))

    widths = [max(width(r[i]) for r in [header] + rows) for i in range(len(header))]
    print()
    print("Medians. Ours: processor time of the benchmark thread, in process; the raw scan is timed "
          "in the same iterations. Peers and start-up: wall time of a whole process run.")
    for r in [header] + rows:
        print("  ".join(pad(c, w) for c, w in zip(r, widths)).rstrip())
    print("All budgets met." if not missed else "Some budgets MISSED.")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
