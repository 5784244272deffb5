#!/usr/bin/env python3
"""Turns a feature table (see feature_table.py) into the header and the source of its parameter set."""

import argparse
import sys
import textwrap
from pathlib import Path
from string import Template
from typing import NamedTuple

from feature_table import TableError, read_table

LINE_LENGTH = 120


class Wrapper(NamedTuple):
    header: str
    object_type: str
    interface: str


# $name is the feature's name.
WRAPPERS = {
    "integer": Wrapper("IntegerParameter.h", "Kovra::CIntegerParameter", "Kovra::IIntegerEx"),
    "float": Wrapper("FloatParameter.h", "Kovra::CFloatParameter", "Kovra::IFloatEx"),
    "boolean": Wrapper("BooleanParameter.h", "Kovra::CBooleanParameter", "Kovra::IBooleanEx"),
    "command": Wrapper("CommandParameter.h", "Kovra::CCommandParameter", "Kovra::ICommandEx"),
    "string": Wrapper("StringParameter.h", "Kovra::CStringParameter", "Kovra::IStringEx"),
    "array": Wrapper("ArrayParameter.h", "Kovra::CArrayParameter", "Kovra::IRegisterEx"),
    "enumeration": Wrapper(
        "EnumParameterT.h", "EnumParameterClasses::${name}EnumParameter", "Kovra::IEnumParameterT<${name}Enums>"
    ),
}

HEADER = Template("""\
// Generated from $name.features. Change that table, not this file.
#pragma once

#include <memory>

#include <genicam/Export.h>
#include <genicam/NodeMap.h>
$includes

/// The constants of an enumeration number its entry names in byte order. They are not the device's values: an
/// entry travels to and from its node by name.
namespace $namespace {
$enumeration_types
$about
///
/// Derive from this class and call _Initialize. A member whose feature the node map lacks, or has as another kind of
/// node, is unattached: IsValid, IsReadable and IsWritable answer false, and reading or writing it throws an
/// AccessException.
class $class_name {
    struct ParameterSetData;
    std::unique_ptr<ParameterSetData> m_parameterSetData;

public:
    $class_name(const $class_name&) = delete;
    $class_name& operator=(const $class_name&) = delete;

$members

protected:
    /// Every member starts unattached.
    KOVRA_API $class_name();

    /// Touches no node, so the node map may already be gone.
    KOVRA_API ~$class_name();

    /// Attaches every member to the node of its name, in place of any earlier binding; null detaches them all.
    /// The node map must outlive the use of the members, and no other thread may use them during the call.
    /// If a lookup throws, that member and those after it keep their earlier binding.
    KOVRA_API void _Initialize(GenApi::INodeMap* pNodeMap);  // NOLINT(bugprone-reserved-identifier)
};
$subclasses
}  // namespace $namespace
""")

ENUMERATION_TYPE = Template("""
/// The entries of $name.
enum ${name}Enums : int {
$constants
};
""")

SUBCLASS = Template("""
/// The same set, under a name that does not change with the library's version.
class $subclass : public $class_name {
protected:
    $subclass() = default;
    ~$subclass() = default;
};
""")

SOURCE = Template("""\
// Generated from $name.features. Change that table, not this file.
#include <iterator>

#include <kovra/parametersets/${name}Params.h>

namespace $namespace {
namespace EnumParameterClasses {
namespace {
$enumeration_classes
}  // namespace
}  // namespace EnumParameterClasses

struct $class_name::ParameterSetData {
$objects
};

$class_name::$class_name()
    : m_parameterSetData(std::make_unique<ParameterSetData>()),
$references {}

$class_name::~$class_name() = default;

void $class_name::_Initialize(GenApi::INodeMap* pNodeMap) {
    ParameterSetData& data = *m_parameterSetData;
$attachments
}

}  // namespace $namespace
""")

# With the bases' constructors and destructors inlined, GCC drops the virtual tables that serve only a half-built
# object. They would be three quarters of the library's data, which the loader relocates in every process.
ENUMERATION_CLASS = Template("""
class ${name}EnumParameter final : public Kovra::CEnumParameterT<${name}Enums> {
public:
    [[gnu::flatten, gnu::noinline]] ${name}EnumParameter() = default;
    [[gnu::flatten, gnu::noinline]] ~${name}EnumParameter() override = default;

    const Table_t& GetTable() const override {
        static constexpr TableEntry_t kEntries[] = {
$entries
        };
        static constexpr Table_t kTable{kEntries, std::size(kEntries)};
        return kTable;
    }
};
""")


def for_feature(text, feature):
    return Template(text).substitute(name=feature.name)


def doc_comment(text, indent=""):
    prefix = f"{indent}/// "
    return textwrap.wrap(text, LINE_LENGTH, initial_indent=prefix, subsequent_indent=prefix)


def member(feature):
    declaration = f"    {for_feature(WRAPPERS[feature.kind].interface, feature)}& {feature.name};"
    return "\n".join([*doc_comment(feature.comment, "    "), declaration])


def enumeration_type(feature):
    constants = "\n".join(f"    {feature.name}_{entry}," for entry in feature.entries)
    return ENUMERATION_TYPE.substitute(name=feature.name, constants=constants)


def enumeration_class(feature):
    entries = "\n".join(f'            {{"{entry}", {len(entry) + 1}}},' for entry in feature.entries)
    return ENUMERATION_CLASS.substitute(name=feature.name, entries=entries)


def names_of(table):
    return {"name": table.name, "namespace": table.namespace, "class_name": table.class_name}


def header_text(table):
    headers = sorted({WRAPPERS[feature.kind].header for feature in table.features})
    return HEADER.substitute(
        names_of(table),
        includes="\n".join(f"#include <kovra/{header}>" for header in headers),
        enumeration_types="".join(map(enumeration_type, table.enumerations)),
        about="\n".join(doc_comment(table.about or f"The {table.name} parameter set.")),
        members="\n".join(map(member, table.features)),
        subclasses="".join(SUBCLASS.substitute(names_of(table), subclass=name) for name in table.subclasses),
    )


def source_text(table):
    features = table.features
    return SOURCE.substitute(
        names_of(table),
        enumeration_classes="".join(map(enumeration_class, table.enumerations)),
        objects="\n".join(f"    {for_feature(WRAPPERS[f.kind].object_type, f)} {f.name};" for f in features),
        references=",\n".join(f"      {f.name}(m_parameterSetData->{f.name})" for f in features),
        attachments="\n".join(f'    data.{f.name}.Attach(pNodeMap, "{f.name}");' for f in features),
    )


def write_if_changed(path, text):
    """An untouched file spares the build a long compilation."""
    content = text.encode()
    if not path.exists() or path.read_bytes() != content:
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(content)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    for name in ("table", "header", "source"):
        parser.add_argument(name, type=Path)
    arguments = parser.parse_args()
    try:
        table = read_table(arguments.table)
        write_if_changed(arguments.header, header_text(table))
        write_if_changed(arguments.source, source_text(table))
    except (TableError, OSError) as error:
        sys.exit(str(error))


if __name__ == "__main__":
    main()
