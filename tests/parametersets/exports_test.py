"""Checks that the library exports three operations of each parameter set and nothing else of them.

Usage: exports_test.py NM LIBRARY TABLE...
"""

import subprocess
import sys
from pathlib import Path


def operations(name):
    set_class = f"C{name}Params_Params_v12_0_0"
    members = (f"{set_class}()", f"~{set_class}()", "_Initialize(GenApi::INodeMap*)")
    return {f"Dravek_{name}Params::{set_class}::{member}" for member in members}


def main():
    nm, library, *tables = sys.argv[1:]
    listing = subprocess.check_output([nm, "--dynamic", "--demangle", "--defined-only", library], text=True)
    exported = {line.split(maxsplit=2)[2] for line in listing.splitlines() if "Dravek_" in line}
    expected = set().union(*(operations(Path(table).stem) for table in tables))
    if exported != expected:
        sys.exit(f"missing: {sorted(expected - exported)}\nunexpected: {sorted(exported - expected)[:20]}")


if __name__ == "__main__":
    main()
