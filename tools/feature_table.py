"""Reads the feature table of a parameter set: src/parametersets/FOLDER/NAME.features.

A table is a sequence of statements, in any order. Each starts a line, and goes on over the indented lines below it.

    about       TEXT            the comment of the set's class
    subclass    NAME            a class derived from the set that adds nothing, for a name without the version
    list        NAME ENTRY...   names entries that several enumerations share
    KIND        NAME            a feature: integer, float, boolean, command, string or array
    enumeration NAME ENTRY...   an enumeration feature; the entry @NAME stands for all entries of that list

After a feature, "/// TEXT" gives the comment of its member. "#" starts a remark that lasts to the end of the line.
"""

import re
from dataclasses import dataclass, field
from pathlib import Path
from typing import NamedTuple

KINDS = ("integer", "float", "boolean", "command", "string", "array", "enumeration")

# The capital keeps a name clear of the C++ keywords. An entry needs none, as its constant starts with the feature.
NAME = re.compile(r"[A-Z](_?[A-Za-z0-9])*")
ENTRY = re.compile(r"[A-Za-z0-9](_?[A-Za-z0-9])*")


class TableError(Exception):
    """A fault in a table. The text starts with file and line, as that of a compiler does."""


@dataclass
class Feature:
    name: str
    kind: str
    comment: str
    entries: list[str]  # in byte order, so that an entry's position is the value of its constant


@dataclass
class ParameterSet:
    name: str
    about: str = ""
    subclasses: list[str] = field(default_factory=list)
    features: list[Feature] = field(default_factory=list)  # in byte order

    @property
    def namespace(self):
        return f"Dravek_{self.name}Params"

    @property
    def class_name(self):
        return f"C{self.name}Params_Params_v12_0_0"

    @property
    def enumerations(self):
        return [feature for feature in self.features if feature.kind == "enumeration"]


class Word(NamedTuple):
    text: str
    place: str

    def refuse(self, problem):
        raise TableError(f"{self.place}: error: {problem}")

    def identifier(self, pattern):
        if not pattern.fullmatch(self.text):
            self.refuse(f"bad identifier '{self.text}'")
        return self.text


@dataclass
class Statement:
    words: list[Word] = field(default_factory=list)
    comment: list[str] = field(default_factory=list)

    @property
    def keyword(self):
        return self.words[0]

    def split(self, takes_entries):
        """Returns the word that names the statement's subject, and the words of its entries."""
        if len(self.words) < 2:
            self.keyword.refuse(f"{self.keyword.text} without a name")
        _, name, *entries = self.words
        name.identifier(NAME)
        if takes_entries and not entries:
            name.refuse(f"{self.keyword.text} '{name.text}' has no entries")
        if entries and not takes_entries:
            entries[0].refuse(f"{self.keyword.text} '{name.text}' takes no entries")
        return name, entries


class Names:
    """Remembers where each name of one scope came from, and refuses to see it twice."""

    def __init__(self, taken=()):
        self._places = dict.fromkeys(taken, "the generated code")

    def claim(self, name, word):
        if name in self._places:
            word.refuse(f"duplicate name '{name}', first used by {self._places[name]}")
        self._places[name] = word.place


def _read_statements(path):
    statements = []
    for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").split("\n"), start=1):
        place = f"{path}:{number}"
        code, _, comment = line.partition("#")[0].partition("///")
        if code[:1].strip():
            statements.append(Statement())
        if code.strip() or comment:
            if not statements or not code:
                Word(line, place).refuse("this line belongs to no statement")
            statements[-1].words += [Word(text, place) for text in code.split()]
            statements[-1].comment += comment.split()
    return statements


def _read_lists(statements):
    lists, list_names = {}, Names()
    for statement in statements:
        if statement.keyword.text == "list":
            name, entries = statement.split(takes_entries=True)
            list_names.claim(name.text, name)
            entry_names = Names()
            for entry in entries:
                entry_names.claim(entry.identifier(ENTRY), entry)
            lists[name.text] = [entry.text for entry in entries]
    return lists


def _expand_entry(word, lists):
    if not word.text.startswith("@"):
        return [word.identifier(ENTRY)]
    if word.text[1:] not in lists:
        word.refuse(f"unknown list '{word.text[1:]}'")
    return lists[word.text[1:]]


def _read_feature(statement, lists, names):
    kind = statement.keyword.text
    if kind not in KINDS:
        statement.keyword.refuse(f"unknown kind '{kind}', expected one of {', '.join(KINDS)}")
    name, words = statement.split(takes_entries=kind == "enumeration")
    names.claim(name.text, name)
    if words:
        names.claim(f"{name.text}Enums", name)
    entries = []
    for word in words:
        for entry in _expand_entry(word, lists):
            names.claim(f"{name.text}_{entry}", word)
            entries.append(entry)
    return Feature(name.text, kind, " ".join(statement.comment), sorted(entries))


def read_table(path):
    """Returns the ParameterSet that the file describes, named after the file. Raises TableError."""
    path = Path(path)
    whole_file = Word(path.stem, f"{path}:1")
    result = ParameterSet(whole_file.identifier(NAME))
    statements = _read_statements(path)
    lists = _read_lists(statements)
    # One scope for members, types and constants alike: a client's class sees them all at once.
    names = Names(taken=(result.class_name, "ParameterSetData", "EnumParameterClasses"))

    for statement in statements:
        if statement.keyword.text == "about":
            names.claim("about", statement.keyword)
            result.about = " ".join(word.text for word in statement.words[1:])
        elif statement.keyword.text == "subclass":
            name, _ = statement.split(takes_entries=False)
            names.claim(name.text, name)
            result.subclasses.append(name.text)
        elif statement.keyword.text != "list":
            result.features.append(_read_feature(statement, lists, names))

    if not result.features:
        whole_file.refuse("the table has no features")
    result.features.sort(key=lambda feature: feature.name)
    return result
