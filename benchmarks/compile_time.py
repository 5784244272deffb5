#!/usr/bin/env python3
"""Measures what the camera set's header adds to the compilation of a client's file.

Usage: compile_time.py BUILD_FOLDER
"""

import json
import shlex
import statistics
import subprocess
import sys
import time
from pathlib import Path

REPETITIONS = 7
GOAL = 2
BASELINE = "#include <kovra/Kovra.h>\n"
MEASURED = BASELINE + "#include <kovra/parametersets/UniversalCameraParams.h>\n"


def seconds_to_compile(command, source):
    start = time.perf_counter()
    subprocess.run(command, input=source, text=True, check=True)
    return time.perf_counter() - start


def main():
    build = Path(sys.argv[1])
    compiler = shlex.split(json.loads((build / "compile_commands.json").read_text())[0]["command"])[0]
    includes = [f"-I{folder / 'include'}" for folder in (Path(__file__).resolve().parents[1], build)]
    command = [compiler, "-std=c++17", "-O2", *includes, "-c", "-x", "c++", "-", "-o", "/dev/null"]

    # Taking turns lets a change in the machine's load affect both alike.
    pairs = [[seconds_to_compile(command, source) for source in (MEASURED, BASELINE)] for _ in range(REPETITIONS)]
    ratios = [measured / baseline for measured, baseline in pairs]
    ratio = statistics.median(ratios)
    label = "Compiling Kovra.h with the camera set's header / Kovra.h alone"
    verdict = "missed" if ratio > GOAL else "met"
    print(f"{label:88} {ratio:8.2f} {min(ratios):8.2f} to {max(ratios):<5.2f} {GOAL:6.3g}  {verdict}")


if __name__ == "__main__":
    main()
