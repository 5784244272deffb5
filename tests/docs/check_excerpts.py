"""Fails unless each block of C++ in the documents is an excerpt of a file that the build compiles."""

import re
import sys
from pathlib import Path


def stripped(text):
    return "\n" + "\n".join(line.strip() for line in text.splitlines() if line.strip()) + "\n"


def main(root):
    compiled = [
        stripped(path.read_text(encoding="utf-8"))
        for folder in ("examples", "plugins")
        for path in (root / folder).rglob("*")
        if path.suffix in (".cpp", ".h")
    ]
    failed = False
    for document in [root / "README.md", *sorted((root / "docs").glob("*.md"))]:
        text = document.read_text(encoding="utf-8")
        for block in re.finditer(r"^ *```cpp\n(.*?)^ *```", text, re.DOTALL | re.MULTILINE):
            if not any(stripped(block[1]) in source for source in compiled):
                line = text.count("\n", 0, block.start()) + 1
                print(f"{document}:{line}: this code is in no file of examples/ or plugins/")
                failed = True
    return failed


if __name__ == "__main__":
    sys.exit(main(Path(sys.argv[1])))
