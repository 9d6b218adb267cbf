"""floodreport on damaged or unfinished results: one error line naming the file, the record
and the value seen, exit status 1, no traceback and no report written; values that are not
finite shown as "not finite" with a warning; control bytes escaped and long values cut."""
import fcntl
import json
import os
import shutil
import tempfile
import unittest

import numpy
from osgeo import gdal

import report_support
from report_support import floodreport

gdal.UseExceptions()


def _edit_line(path, number, edit):
    with open(path, "rb") as handle:
        lines = handle.read().split(b"\n")
    lines[number - 1] = edit(lines[number - 1])
    with open(path, "wb") as handle:
        handle.write(b"\n".join(lines))


def put(name, number, column, text):
    """Overwrites line `number` of `name` from `column` (from 1) with `text` (bytes)."""
    def damage(run):
        _edit_line(os.path.join(run, name), number,
                   lambda line: line[:column - 1] + text + line[column - 1 + len(text):])
    return damage


def whole_line(name, number, text):
    return lambda run: _edit_line(os.path.join(run, name), number, lambda _: text)


def write(name, data):
    def damage(run):
        with open(os.path.join(run, name), "wb") as handle:
            handle.write(data)
    return damage


def summary_with(**changes):
    def damage(run):
        path = os.path.join(run, "run-summary.json")
        with open(path, encoding="utf-8") as handle:
            summary = json.load(handle)
        summary.update(changes)
        with open(path, "w", encoding="utf-8") as handle:
            json.dump(summary, handle)
    return damage


def running_summary(lock):
    """A summary that says "running", with no lock file, a free lock file, or one that this
    test process holds (a live run, as floodreport sees it)."""
    def damage(run):
        summary_with(status="running", started_at="2027-01-02T14:00:00Z")(run)
        path = os.path.join(run, "sheetflow.lock")
        if lock == "none":
            if os.path.exists(path):   # the lock file a finished run leaves behind
                os.remove(path)
        else:
            open(path, "w").close()
    return damage


def both(*damages):
    def damage(run):
        for one in damages:
            one(run)
    return damage


class DamagedResultsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.pristine = report_support.valley_run(cls.folder.name)
        cls.copies = 0

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def damaged_copy(self, damage):
        DamagedResultsTest.copies += 1
        target = os.path.join(self.folder.name, f"damaged{self.copies}")
        shutil.copytree(self.pristine, target)
        damage(target)
        return target

    def test_each_damaged_result_is_refused_with_one_line(self):
        long_count = b"1" * 400
        cases = [
            # FOR090.DAT line 12 holds row 6; columns 71-77 are the model cell I = 11.
            ("a time of 1e308", put("FOR090.DAT", 12, 71, b"  1e308"),
             'FOR090.DAT line 12 columns 71-77: expected a finite number within +-3.4e38, got '
             '"1e308"'),
            ("a depth written as nan", put("df0_3h.asc", 12, 71, b"    nan"),
             'df0_3h.asc line 12 columns 71-77: expected a finite number within +-3.4e38, got '
             '"nan"'),
            ("a volume of 1e999", put("FOR100.DAT", 3, 9, b"        1.0E999"),
             'FOR100.DAT line 3 columns 9-23: expected a finite number for F15.2, got '
             '"1.0E999"'),
            ("a volume of 1e300", put("FOR100.DAT", 3, 9, b"         1.E300"),
             'FOR100.DAT line 3 value 2: expected a finite number within +-3.4e38, got '
             '"1e+300"'),
            ("a header of 999999999999 columns", whole_line("df0_1h.asc", 1,
                                                           b"ncols         999999999999"),
             'df0_1h.asc: expected a grid of 30 x 20 cells as in the grid file, got '
             '"999999999999 x 20"'),
            ("a header of 400 digits", whole_line("max_3h.asc", 1, b"ncols " + long_count),
             'max_3h.asc: expected a grid of 30 x 20 cells as in the grid file, got "'
             + "1" * 60 + '... (405 characters)"'),
            ("a grid file of 10^12 cells", whole_line("grid.dat", 5, b"NA999999  999999"),
             'grid.dat: expected a grid of at most 268,435,456 cells, got "999999 x 999999"'),
            ("a corner that is nan", whole_line("df0_1h.asc", 3, b"xllcorner     nan"),
             'df0_1h.asc line 3: expected a finite number for xllcorner, got "nan"'),
            ("a corner of 1e999", put("grid.dat", 13, 1, b"AB       1.0E999"),
             'grid.dat line 13 columns 3-16: expected a finite number for F14.2, got '
             '"1.0E999"'),
            ("a NUL in 2-d.dat", write("2-d.dat", b"files\x00lst\n"),
             r'2-d.dat line 1: expected the name of the file list, got "files\x00lst" '
             "(a control character)"),
            ("ESC, DEL and CR in a name", write("2-d.dat", b"f\x1b[31m\x7f\rx.lst\n"),
             r'2-d.dat line 1: expected the name of the file list, got "f\x1b[31m\x7f\x0dx.lst"'
             " (a control character)"),
            ("a still running run", both(running_summary("held")),
             'run-summary.json: the run is still running (status "running", started '
             '2027-01-02T14:00:00Z); report it when it has finished'),
            ("a killed run", running_summary("free"),
             'run-summary.json: the run stopped without finishing (status "running", started '
             '2027-01-02T14:00:00Z, and no process holds sheetflow.lock): it was killed or '
             "crashed, its outputs are incomplete; run it again"),
            ("a running run without lock file", running_summary("none"),
             'run-summary.json: the run has not finished (status "running", started '
             '2027-01-02T14:00:00Z): it is still running or was killed; its outputs are '
             "incomplete"),
            ("a checkpointed run", summary_with(status="checkpointed", simulated_end_s=3600),
             'run-summary.json: the run was stopped at 3600 s before its end (status '
             '"checkpointed") after writing a checkpoint; resume it with sheetflow --restart; '
             "its outputs are incomplete"),
            ("a failed run with ESC in its error", summary_with(
                status="failed", exit_status=2, error="sheetflow: error: \x1b]0;x\x07 " + "9" * 400),
             r'run-summary.json: the run did not finish (status "failed", exit status 2): '
             r"sheetflow: error: \x1b]0;x\x07 " + "9" * 275 + "... (425 characters)"),
        ]
        for what, damage, message in cases:
            with self.subTest(what):
                run = self.damaged_copy(damage)
                lock = None
                if what == "a still running run":
                    lock = os.open(os.path.join(run, "sheetflow.lock"), os.O_RDWR)
                    fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
                try:
                    status, out, err = floodreport(run)
                finally:
                    if lock is not None:
                        os.close(lock)
                self.assertEqual((status, out), (1, ""), err)
                self.assertEqual(err, f"floodreport: error: {message}\n")
                self.assertFalse(os.path.exists(os.path.join(run, "report")))

    def test_non_finite_summary_figures_are_shown_as_not_finite(self):
        def damage(run):
            path = os.path.join(run, "run-summary.json")
            with open(path, encoding="utf-8") as handle:
                text = handle.read()
            text = text.replace('"wall_time_s": ', '"wall_time_s": NaN, "was": ', 1)
            text = text.replace('"value_m": ', '"value_m": 1e999, "was": ', 1)
            text = text.replace('"cells": ', '"cells": -Infinity, "was": ', 1)
            with open(path, "w", encoding="utf-8") as handle:
                handle.write(text)
        run = self.damaged_copy(damage)
        status, _, err = floodreport("-q", run)
        self.assertEqual(status, 0, err)
        for key in ("wall_time_s", "peak_depth.value_m", "cells"):
            with self.subTest(key):
                self.assertIn(f"floodreport: warning: run-summary.json: {key} is not a finite "
                              'number; the page shows it as "not finite"\n', err)
        with open(os.path.join(run, "report", "index.html"), encoding="utf-8") as handle:
            page = handle.read()
        text = page.split("<body>", 1)[1].split("data:image")[0]
        self.assertNotRegex(text.lower(), r"\bnan\b|\binf\b|infinity")
        for shown in ("not finite s wall time", "the run counts not finite",
                      r"<td>not finite m at cell I=\d+, J=\d+ \(x "):
            with self.subTest(shown):
                self.assertRegex(page, shown)

    def test_an_ensemble_map_with_a_nan_geotransform_is_refused(self):
        ensemble = os.path.join(self.folder.name, "ensemble")
        os.makedirs(os.path.join(ensemble, "collect"))
        path = os.path.join(ensemble, "collect", "peak_depth_max.tif")
        dataset = gdal.GetDriverByName("GTiff").Create(path, 4, 3, 1, gdal.GDT_Float32)
        dataset.SetGeoTransform((float("nan"), 10.0, 0.0, 100.0, 0.0, -10.0))
        dataset.GetRasterBand(1).WriteArray(numpy.ones((3, 4)))
        dataset = None
        status, out, err = floodreport("--ensemble", ensemble)
        self.assertEqual((status, out), (1, ""), err)
        self.assertEqual(err, f"floodreport: error: {path}: expected a north-up geotransform of "
                              'finite numbers, got "(nan, 10.0, 100.0, -10.0)"\n')

    def test_non_finite_cells_of_the_scenario_table_are_shown_as_not_finite(self):
        ensemble = os.path.join(self.folder.name, "ensemble-nan")
        os.makedirs(os.path.join(ensemble, "collect"))
        with open(os.path.join(ensemble, "collect", "scenarios.csv"), "w") as handle:
            handle.write("name,peak_depth_m,stored_m3\nr1,nan,12.5\nr2,inf,1e999\n"
                         "r3,-Infinity,7\n")
        status, _, err = floodreport("-q", "--ensemble", ensemble)
        self.assertEqual(status, 0, err)
        self.assertEqual(err.splitlines(), [
            'floodreport: warning: scenarios.csv line 2 "peak_depth_m": "nan" is not a finite '
            'number; shown as "not finite"',
            'floodreport: warning: scenarios.csv line 3 "stored_m3": "1e999" is not a finite '
            'number; shown as "not finite"'])
        with open(os.path.join(ensemble, "report", "index.html"), encoding="utf-8") as handle:
            page = handle.read()
        table = page.split("<h2>Scenarios (3)</h2>", 1)[1].split("</table>", 1)[0]
        self.assertEqual(table.count("not finite"), 4)
        self.assertNotRegex(table.lower(), r"\bnan\b|\binf\b|infinity|1e999")


if __name__ == "__main__":
    unittest.main()
