"""floodreport's command line: help, version, exit statuses, and one clear error line for
every missing or damaged input."""
import json
import os
import shutil
import tempfile
import unittest

import report_support
from report_support import floodreport


class HelpAndVersionTest(unittest.TestCase):
    def test_help_lists_the_options_and_exit_statuses(self):
        status, out, err = floodreport("--help")
        self.assertEqual((status, err), (0, ""))
        for text in ("usage: floodreport", "RUN_DIR", "--crs EPSG:nnnn", "--ensemble DIR",
                     "--quiet", "--version", "exit status:", "0  report written",
                     "1  an input is missing or damaged", "2  the command line is wrong"):
            with self.subTest(text):
                self.assertIn(text, out)

    def test_version(self):
        status, out, _ = floodreport("--version")
        self.assertEqual(status, 0)
        self.assertRegex(out.strip(), r"^floodreport \d+\.\d+\.\d+$")

    def test_a_wrong_command_line_is_status_2_with_one_line(self):
        for args in (["--no-such-option"], ["a", "b"], ["--crs"], ["--ensemble", "e", "run"]):
            with self.subTest(args=args):
                status, out, err = floodreport(*args)
                self.assertEqual(status, 2)
                self.assertEqual(out, "")
                self.assertEqual(len(err.splitlines()), 1, err)
                self.assertTrue(err.startswith("floodreport: error: "), err)


def replace_line(path, number, text):
    with open(path, newline="") as handle:
        lines = handle.read().split("\n")
    lines[number - 1] = text
    with open(path, "w", newline="") as handle:
        handle.write("\n".join(lines))


class DamagedRunTest(unittest.TestCase):
    """Each row damages a copy of the example run in one way; floodreport must stop with
    exit status 1 and exactly one line naming the file and the value."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.pristine = report_support.valley_run(cls.folder.name)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def damaged_copy(self, name, damage):
        target = os.path.join(self.folder.name, name)
        shutil.copytree(self.pristine, target)
        damage(target)
        return target

    def test_each_missing_or_damaged_input_gives_one_error_line(self):
        def remove(name):
            return lambda run: os.remove(os.path.join(run, name))

        def line(name, number, text):
            return lambda run: replace_line(os.path.join(run, name), number, text)

        def failed_summary(run):
            with open(os.path.join(run, "run-summary.json"), "w") as handle:
                json.dump({"status": "failed", "exit_status": 1,
                           "error": "sheetflow: error: grid.dat (unit 43) record 5: bad"}, handle)

        def broken_summary(run):
            with open(os.path.join(run, "run-summary.json"), "w") as handle:
                handle.write("{\"status\": ")

        cases = [
            ("no 2-d.dat", remove("2-d.dat"), "2-d.dat: cannot open: No such file or directory"),
            ("no peak depth", remove("FOR080.DAT"),
             "FOR080.DAT: cannot open: No such file or directory"),
            ("no volume balance", remove("FOR100.DAT"),
             "FOR100.DAT: cannot open: No such file or directory"),
            ("no station file", remove("outlet.out"),
             "outlet.out: cannot open: No such file or directory"),
            ("half a snapshot", remove("rai_1h.asc"),
             "rai_1h.asc: cannot open: snapshot 1 is incomplete"),
            ("a bad depth", line("FOR080.DAT", 9, "   0.00   x.yz" + " " * 196),
             'FOR080.DAT line 9 columns 8-14: expected a number, got "x.yz"'),
            ("a raster cut short", lambda run: _truncate(os.path.join(run, "df0_3h.asc"), 12),
             "df0_3h.asc: ends at line 12 before row 7 of 20"),
            ("a raster of another size", line("FOR090.DAT", 1, "ncols         31"),
             'FOR090.DAT: expected a grid of 30 x 20 cells as in the grid file, got "31 x 20"'),
            ("a bad time unit", line("control.dat", 9, "R3     1       7       0       4"),
             'control.dat record R3: expected a time unit code 0-3, got "7"'),
            ("a bad snapshot count", line("control.dat", 5, "R1     3      2x       2"),
             'control.dat line 5 columns 9-16: expected a number for I8, got "2x"'),
            ("a bad row run", line("grid.dat", 34, "AS     1      31"),
             'grid.dat: row run 1 lies outside the grid of 30 x 20 cells, got row "1" columns '
             '"1" to "31"'),
            ("a bad volume", line("FOR100.DAT", 3, "   0.333        2319.7a"),
             'FOR100.DAT line 3 columns 9-23: expected a number for F15.2, got "2319.7a"'),
            ("a damaged .prj", lambda run: _write(os.path.join(run, "grid.prj"), "garbage"),
             'grid.prj: expected a coordinate system in WKT, got "garbage"'),
            ("a failed run", failed_summary,
             'run-summary.json: the run did not finish (status "failed", exit status 1): '
             "sheetflow: error: grid.dat (unit 43) record 5: bad"),
            ("a damaged summary", broken_summary,
             "run-summary.json: expected one JSON object, got a parse error: Expecting value: "
             "line 1 column 12 (char 11)"),
        ]
        for number, (what, damage, message) in enumerate(cases):
            with self.subTest(what):
                run = self.damaged_copy(f"damaged{number}", damage)
                status, out, err = floodreport(run)
                self.assertEqual(status, 1, err)
                self.assertEqual(out, "")
                self.assertEqual(err, f"floodreport: error: {message}\n")
                self.assertFalse(os.path.exists(os.path.join(run, "report")))

    def test_a_bad_coordinate_system_option_is_an_error(self):
        for value, message in (("3826", '--crs: expected EPSG:nnnn, got "3826"'),
                               ("EPSG:999999", '--crs: unknown coordinate system, got '
                                               '"EPSG:999999"')):
            with self.subTest(value):
                status, _, err = floodreport("--crs", value, self.pristine)
                self.assertEqual(status, 1)
                self.assertEqual(err, f"floodreport: error: {message}\n")

    def test_a_run_directory_that_does_not_exist(self):
        missing = os.path.join(self.folder.name, "nowhere")
        status, _, err = floodreport(missing)
        self.assertEqual((status, err), (1, f"floodreport: error: {missing}: not a directory\n"))


def _write(path, text):
    with open(path, "w") as handle:
        handle.write(text)


def _truncate(path, keep_lines):
    with open(path, newline="") as handle:
        lines = handle.read().split("\n")
    with open(path, "w", newline="") as handle:
        handle.write("\n".join(lines[:keep_lines]) + "\n")


if __name__ == "__main__":
    unittest.main()
