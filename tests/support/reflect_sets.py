"""Writes the constructor of ReflectedSet, which names every member and constant of every parameter set.

Usage: reflect_sets.py OUTPUT TABLE...
"""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools"))
from feature_table import read_table


def lines(tables):
    yield "#include <stdexcept>"
    for table in tables:
        yield f"#include <kovra/parametersets/{table.name}Params.h>"
    yield '#include "support/ReflectedSet.h"'
    yield "Kovra::Test::ReflectedSet::ReflectedSet(std::string_view name) {"
    for table in tables:
        yield f'    if (name == "{table.name}") {{'
        yield f"        using namespace {table.namespace};"
        yield f"        auto& set = Construct<{table.class_name}>();"
        for feature in table.features:
            yield f'        AddMember("{feature.name}", "{feature.kind}", set.{feature.name});'
        for feature in table.enumerations:
            constants = ", ".join(f'{{"{entry}", {feature.name}_{entry}}}' for entry in feature.entries)
            yield f'        AddConstants<{feature.name}Enums>("{feature.name}", set.{feature.name}, {{{constants}}});'
        yield "        return;"
        yield "    }"
    yield '    throw std::invalid_argument("no such parameter set");'
    yield "}"


if __name__ == "__main__":
    output, *paths = sys.argv[1:]
    Path(output).write_text("".join(f"{line}\n" for line in lines([read_table(path) for path in paths])))
