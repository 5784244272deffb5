"""Runs the parameter-set generator as the build does."""

import os
import re
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

GENERATOR = Path(__file__).resolve().parents[2] / "tools" / "generate_parameter_set.py"


class GeneratorTest(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.folder = Path(folder.name)
        self.table = self.folder / "Sample.features"
        self.header = self.folder / "include" / "SampleParams.h"
        self.source = self.folder / "SampleParams.cpp"

    def run_generator(self, table):
        self.table.write_text(table, encoding="utf-8")
        command = [sys.executable, "-B", GENERATOR, self.table, self.header, self.source]
        return subprocess.run(command, capture_output=True, text=True, check=False)

    def generate(self, table):
        result = self.run_generator(table)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        return self.header.read_text(), self.source.read_text()

    def test_puts_features_and_entries_into_byte_order(self):
        header, source = self.generate(
            "integer Gain_Raw\n"
            "enumeration GPI sRGB Row2 @Shared  # Row3\n"
            "    Row10 Row_1\n"
            "float Gainer\n"
            "command GainAll\n"
            "list Shared Rows Row1\n"
        )
        features = ["GPI", "GainAll", "Gain_Raw", "Gainer"]
        self.assertEqual(re.findall(r"& (\w+);", header), features)
        self.assertEqual(re.findall(r"Parameter (\w+);", source), features)
        self.assertEqual(re.findall(r'Attach\(pNodeMap, "(\w+)"', source), features)
        entries = ["Row1", "Row10", "Row2", "Row_1", "Rows", "sRGB"]
        self.assertEqual(re.findall(r"GPI_(\w+),", header), entries)
        self.assertEqual(re.findall(r'\{"(\w+)",', source), entries)

    def test_header_carries_the_comments_and_no_enumeration_class(self):
        header, _ = self.generate("about All about\n  it.\nenumeration Mode On  /// How it\n  /// runs.\n")
        self.assertIn("/// All about it.\n", header)
        self.assertIn("/// How it runs.\n    Kovra::IEnumParameterT<ModeEnums>& Mode;", header)
        self.assertNotIn("ModeEnumParameter", header)

    def test_output_does_not_depend_on_the_build_folder(self):
        for text in self.generate("integer Width\n"):
            self.assertNotIn(self.folder.name, text)

    def test_rewrites_only_the_file_that_changes(self):
        self.generate("integer Width\n")
        for path in (self.header, self.source):
            os.utime(path, (1, 1))
        self.generate("integer Width  /// In pixels.\n")
        self.assertNotEqual(self.header.stat().st_mtime, 1)
        self.assertEqual(self.source.stat().st_mtime, 1)

    def test_refuses_a_faulty_table_naming_file_and_line(self):
        cases = [
            ("integer Width\n\nfloat Width", 3, f"duplicate name 'Width', first used by {self.table}:1"),
            ("enumeration Mode On Off\n    On", 2, "duplicate name 'Mode_On'"),
            ("list L On\nenumeration Mode On @L", 2, "duplicate name 'Mode_On'"),
            ("list L On On", 1, "duplicate name 'On'"),
            ("list L On\nlist L Off", 2, "duplicate name 'L'"),
            ("enumeration A B_C\nenumeration A_B C", 2, "duplicate name 'A_B_C'"),
            ("enumeration Mode On\ninteger ModeEnums", 2, "duplicate name 'ModeEnums'"),
            ("integer ParameterSetData", 1, "duplicate name 'ParameterSetData'"),
            ("# remark\nnumber Width", 2, "unknown kind 'number'"),
            ("enumeration Mode @Missing", 1, "unknown list 'Missing'"),
            ("integer 3D", 1, "bad identifier '3D'"),
            ("integer class", 1, "bad identifier 'class'"),
            ("integer Pixel__Size", 1, "bad identifier 'Pixel__Size'"),
            ("enumeration Mode On\n    Half-On", 2, "bad identifier 'Half-On'"),
            ("list L On, Off", 1, "bad identifier 'On,'"),
            ("integer", 1, "integer without a name"),
            ("enumeration Mode", 1, "enumeration 'Mode' has no entries"),
            ("integer Width\n  integer Height", 2, "integer 'Width' takes no entries"),
            ("  integer Width", 1, "this line belongs to no statement"),
            ("integer Width\n/// In pixels.\ninteger Height", 2, "this line belongs to no statement"),
            ("list L On", 1, "the table has no features"),
        ]
        for table, line, problem in cases:
            with self.subTest(table):
                result = self.run_generator(table)
                self.assertEqual(result.returncode, 1)
                self.assertIn(f"{self.table}:{line}: error: {problem}", result.stderr)
                self.assertFalse(self.header.exists() or self.source.exists())


if __name__ == "__main__":
    unittest.main()
