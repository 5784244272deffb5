#!/usr/bin/env python3
"""Turns the output of several runs of scripts/bench into the rows of the README's table of speed.

Each row gives the median of the runs' medians, the range of those medians, and the goal.
Usage: readme_table.py RUN_OUTPUT...
"""

import re
import statistics
import sys

HEADER = "Measured / baseline, in the same round"
RATIO = re.compile(r"^(?P<label>.+?)\s+(?P<median>\d+\.\d+)\s+\d+\.\d+ to \d+\.\d+\s*(?:(?P<goal>\S+)\s+(?:met|missed))?\s*$")


def ratios_of(path):
    """The label, median and goal of each ratio that the run printed, in its order."""
    found = {}
    with open(path, encoding="utf-8") as run:
        lines = run.read().splitlines()
    in_table = False
    for line in lines:
        in_table = in_table or line.startswith(HEADER)
        match = RATIO.match(line) if in_table else None
        if match:
            found[match["label"]] = (float(match["median"]), match["goal"] or "")
    return found


def main():
    runs = [ratios_of(path) for path in sys.argv[1:]]
    # A row measured in fewer runs would still claim the range of all of them.
    labels = {label for run in runs for label in run}
    incomplete = sorted(label for label in labels if any(label not in run for run in runs))
    if not labels:
        sys.exit(__doc__)
    if incomplete:
        sys.exit("Not measured in every run: " + "; ".join(incomplete))
    print("| Measured / baseline | Ratio (median) | Range over three runs | Goal: at most |")
    print("|---|--:|--:|--:|")
    for label, (_, goal) in runs[0].items():
        medians = [run[label][0] for run in runs]
        print(f"| {label} | {statistics.median(medians):.2f} | {min(medians):.2f} to {max(medians):.2f} | {goal} |")


if __name__ == "__main__":
    main()
