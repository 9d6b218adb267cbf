#!/usr/bin/env python3
"""sheetflow's run records on small generated cases: the closed volume balance, the time-step
figures and their warnings, the warning at the first field that overflows, the maxima rasters
behind --maxima, the rain_factor warning, and the run directory's lock and "running" summary.

    check_run_records.py BUILD_DIR"""
import fcntl
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
BUILD = None
X0, Y0 = 250000.0, 2572000.0
STARS = "*" * 50
EMPTY_LIST = "generated case\ngenerated case\ntitle 3\n  count\nCN     0\n"


def control(dt, theta, boundary, rain_mode, source, rain_factor, end_minutes, snapshots):
    snaps = "SN" + "".join(("%6.2f" if k == 0 else "%8.2f") % t for k, t in enumerate(snapshots)) + "\n"
    return (
        "generated run control\ngenerated\ngenerated case\n"
        "  interpolation_order snapshot_count station_output_count\n"
        "R1     0%8d       0       0\n" % len(snapshots) +
        "  time_step theta report_interval minimum_depth structure_weight flow_limit\n"
        "R2%6.3f%8.3f 120.000   0.001   0.500   5.000\n" % (dt, theta) +
        "  cover_switch time_unit control_grid boundary_code\n"
        "R3     0       2       0%8d\n" % boundary +
        "  rain_factor dike_coef variogram loss_option wet_threshold\n"
        "R4%6.2f  1.0000  0.0000  0.0000  0.0100\n" % rain_factor +
        "  grid_variant rain_mode output_mode roughness kriging station_index coord source\n"
        "R5     0%8d       1       1       0       0       0%8d\n" % (rain_mode, source) +
        "  default_xman NT start_time end_time slope_limit ground_level_limit\n"
        "R60.0300      30    0.00%8.2f    0.50 9999.00\n" % end_minutes +
        "  station_record_variant river_grid inner_boundary\nR7     0       0       0\n"
        "  pump_start_step pump_count solver_index_limit pump_discharge_factor\n"
        "R8     0       0       1    1.00\n"
        "  fc f0 k s factor\nR9  0.00   0.000   0.0003600.000   0.000\n"
        "*** R10\n  snapshot times\n" + snaps +
        "*** R11\n  output stations: I J x y extra\nST\n*** R15\n  halving_time\nHT 99.00\n")


def ints(tag, values):
    out = []
    for start in range(0, max(len(values), 1), 10):
        chunk = values[start:start + 10]
        out.append((tag if start == 0 else "  ") +
                   "".join(("%6d" if k == 0 else "%8d") % v for k, v in enumerate(chunk)))
    return out


def grid(n, cell, fall):
    """n x n valid cells, ground falling `fall` metres a cell to the east, in an (n + 1)-square
    grid whose last row and column are no-data."""
    size = n + 1
    cols = list(range(1, n + 1))
    out = ["file name:generated", "time(year):2000", "local:generated case",
           "   ncols   nrows", "NA%6d%8d" % (size, size), "cellsize,NODATA_value",
           "NB%6.1f%8d" % (cell, -9999), "      NV      NU     NV1     NV2     NU1     NU2",
           "AD%6d%8d%8d%8d%8d%8d" % (n, n, 2, 2 * n, 3, 2 * n - 1), "    NDX1    NDY1",
           "JR%6d%8d" % (n, n), "       xllcorner       yllcorner", "NC%14.2f%16.2f" % (X0, Y0)]
    for tag, name, values in (("AO", "NDX(NDX1)", cols), ("AP", "NDY(NDY1)", cols),
                              ("AQ", "NVX(NV)", [2 * i for i in cols]),
                              ("AR", "NUY(NU)", [2 * j for j in cols])):
        out += [STARS, "***     for  " + name] + ints(tag, values)
    for tag, pair in (("AS", (1, n)), ("AT", (1, n)), ("AU", (3, 2 * n - 1)), ("AV", (3, 2 * n - 1))):
        out += [STARS, "***     for  pairs"]
        out += [(tag if k == 0 else "  ") + "%6d%8d" % pair for k in range(n)]
    out += [" input x , y , z data", "-" * 40]
    out += ["ND" + "".join("%8.0f" % (X0 + (i - 0.5) * cell) for i in range(1, size + 1))] * size
    out += ["NE" + "".join("%8.0f" % (Y0 + (j - 0.5) * cell) for _ in range(size))
            for j in range(1, size + 1)]
    out += ["NF" + "".join("%8.1f" % (50.0 - fall * i if i <= n and j <= n else -9999.0)
                           for i in range(1, size + 1)) for j in range(1, size + 1)]
    out += ["***     for  xman", STARS] + ["NM" + "%8.4f" % 0.03 * size] * size
    out += ["***     for  cover", STARS] + ["NC" + "%8.2f" % 0.0 * size] * size
    return "\n".join(out) + "\n"


def stations(n, value):
    centre = (n + 1) // 2
    series = []
    for start in range(0, 31, 10):
        count = min(10, 31 - start)
        series.append(("RV" if start == 0 else "  ") + "%6.2f" % value +
                      "%8.2f" % value * (count - 1))
    return ("generated case\ngenerated case\ntitle 3\n  count\nCN     1\n*** stations\n"
            "  number position value / series\n" + "RS%6d%8d%8d%8.2f\n" % (1, centre, centre, 0.0) +
            "\n".join(series) + "\n")


def write_case(folder, n=21, cell=10.0, fall=0.0, dt=1.0, theta=0.5, boundary=0, rain=None,
               inflow=None, rain_factor=None, end_minutes=10.0, snapshots=()):
    """rain: mm/h over the whole grid from one gauge; inflow: m3/s at the centre cell. The
    series fields hold at most 999.99 mm/h, so an inflow comes with a rain_factor of 100 (it
    acts twice) unless one is given."""
    if rain_factor is None:
        rain_factor = 1.0 if rain is not None else 100.0
    os.makedirs(folder, exist_ok=True)
    if rain is not None:
        rain_mode, source, value = 1, 0, rain
    else:
        rain_mode, source = 0, 1
        value = inflow * 3.6e6 / (cell * cell * rain_factor * rain_factor)
    files = {"2-d.dat": "files.lst\n",
             "control.dat": control(dt, theta, boundary, rain_mode, source, rain_factor,
                                    end_minutes, snapshots),
             "grid.dat": grid(n, cell, fall), "inner.dat": EMPTY_LIST + "*** segments\n  none\n",
             "dikes.dat": EMPTY_LIST, "stations.dat": stations(n, value),
             "files.lst": "control.dat\ngrid.dat\ninner.dat\ndikes.dat\nstations.dat\n" +
             "".join("snp_%02d.asc\n" % k for k in range(1, len(snapshots) + 1))}
    for name, text in files.items():
        with open(os.path.join(folder, name), "w") as f:
            f.write(text)
    return folder


def sheetflow(folder, *args, check=True):
    p = subprocess.run([os.path.join(BUILD, "sheetflow", "sheetflow"), "-q", *args], cwd=folder,
                       capture_output=True, timeout=600)
    if check and p.returncode != 0:
        raise AssertionError("sheetflow failed: " + p.stderr.decode())
    return p


def summary(folder):
    with open(os.path.join(folder, "run-summary.json")) as f:
        return json.load(f)


def raster(path):
    with open(path) as f:
        lines = f.read().split("\n")
    header = [line.split() for line in lines[:6]]
    nrows = int(header[1][1])
    rows = [[float(v) for v in line.split()] for line in lines[6:6 + nrows]]
    return header, rows[::-1]  # rows[J - 1][I - 1]


def read_all(folder):
    files = {}
    for name in os.listdir(folder):
        with open(os.path.join(folder, name), "rb") as f:
            files[name] = f.read()
    return files


class Scratch(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="run_records_")

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def folder(self, name):
        return os.path.join(self.tmp, name)


class ClosedBalance(Scratch):
    def test_residual_is_round_off_at_every_report_time(self):
        # name, case, whether water can leave
        cases = [("closed box, rain", dict(rain=50.0), False),
                 ("open slope, rain", dict(rain=50.0, fall=0.2, boundary=15), True),
                 ("open east edge, inflow", dict(inflow=2.0, fall=0.1, boundary=4), True),
                 ("closed box, inflow with a checkerboard", dict(inflow=20.0, dt=1.0), False)]
        for name, case, open_edges in cases:
            with self.subTest(case=name):
                folder = write_case(self.folder(name.replace(" ", "_").replace(",", "")), **case)
                sheetflow(folder)
                entries = summary(folder)["balance"]
                # 10 minutes with a report every 120 s, and the record at time 0.
                self.assertEqual([e["time_s"] for e in entries], [0, 120, 240, 360, 480, 600])
                last = entries[-1]
                came_in = last["rain_m3"] + last["inflow_m3"] + last["break_m3"] + last["boundary_in_m3"]
                for e in entries[1:]:
                    self.assertLess(abs(e["residual_m3"]), 1e-9 * came_in, e)
                    self.assertLess(abs(e["residual_percent"]), 1e-7, e)
                # What came in, from the series alone: rate x area (or m3/s) x the time
                # simulated (steps 0 to 600 of 1 s).
                seconds = summary(folder)["steps"] * case.get("dt", 1.0)
                self.assertEqual(seconds, 601.0)
                if "rain" in case:
                    expected = 50.0 / 3.6e6 * (21 * 10.0) ** 2 * seconds
                    self.assertAlmostEqual(last["rain_m3"] / expected, 1.0, places=9)
                else:
                    self.assertAlmostEqual(last["inflow_m3"] / (case["inflow"] * seconds), 1.0,
                                           places=9)
                if open_edges:
                    self.assertGreater(last["boundary_out_m3"], 0.01 * came_in)
                else:
                    self.assertEqual(last["boundary_out_m3"], 0.0)
                    self.assertEqual(last["boundary_in_m3"], 0.0)
                self.assertAlmostEqual(
                    last["stored_m3"] - last["clipped_m3"] + last["boundary_out_m3"],
                    came_in, delta=1e-6 * came_in)

    def test_standard_error_names_the_balance_terms(self):
        folder = write_case(self.folder("open"), rain=50.0, fall=0.2, boundary=15)
        p = subprocess.run([os.path.join(BUILD, "sheetflow", "sheetflow")], cwd=folder,
                           capture_output=True, timeout=600)
        err = p.stderr.decode()
        self.assertIn("volume balance (m3, since the start):", err)
        self.assertIn("out at edges", err)
        self.assertNotIn("left over the open boundaries", err)


class TimeStepChecks(Scratch):
    def test_each_warning_gives_a_time_step_that_keeps_its_figure_under_the_limit(self):
        # name, case, the warning's words
        cases = [("checkerboard", dict(inflow=50.0, n=31, dt=1.0, end_minutes=6.0),
                  "the depths alternate"),
                 ("courant", dict(inflow=50.0, n=31, dt=4.0, end_minutes=6.0), "Courant number")]
        for name, case, words in cases:
            with self.subTest(case=name):
                folder = write_case(self.folder(name), **case)
                sheetflow(folder)
                s = summary(folder)
                warned = [w for w in s["warnings"] if words in w]
                self.assertEqual(len(warned), 1, s["warnings"])
                self.assertRegex(warned[0], r"^step \d+: ")
                check = s["time_step_check"]
                suggested = check["suggested_time_step_s"]
                self.assertLess(suggested, case["dt"])
                # The warning gives the step for the state it saw; the summary the shortest
                # step any check asked for.
                told = float(warned[0].split("a time_step of ")[-1].split(" s ")[0])
                self.assertLess(told, case["dt"])
                self.assertGreaterEqual(told, suggested)
                # The same case with the suggested step: no time-step warning at all.
                again = write_case(self.folder(name + "_again"), **dict(case, dt=suggested))
                sheetflow(again)
                s2 = summary(again)
                self.assertEqual([w for w in s2["warnings"] if "time_step of" in w], [])
                self.assertLess(s2["time_step_check"]["max_courant"], 0.7)
                self.assertLess(s2["time_step_check"]["oscillation"], 0.3)

    def test_a_smooth_run_has_small_figures_and_no_warning(self):
        folder = write_case(self.folder("smooth"), rain=50.0, fall=0.2, boundary=15, dt=0.5)
        sheetflow(folder)
        s = summary(folder)
        check = s["time_step_check"]
        self.assertGreater(check["max_courant"], 0.0)
        self.assertLess(check["max_courant"], 0.7)
        self.assertLess(check["oscillation"], 0.3)
        self.assertEqual(check["suggested_time_step_s"], 0.5)
        self.assertEqual(s["warnings"], [])


class FieldOverflow(Scratch):
    def test_first_overflowing_field_is_told_once_before_the_unstable_stop(self):
        folder = write_case(self.folder("blowup"), inflow=50.0, n=31, dt=30.0, end_minutes=30.0)
        p = sheetflow(folder, check=False)
        err = p.stderr.decode().splitlines()
        told = [k for k, line in enumerate(err) if "does not fit the F" in line]
        self.assertEqual(len(told), 1, err)
        self.assertRegex(err[told[0]], r"step \d+: .* at record \d+ does not fit the F15\.2 field "
                                       r"of \"FOR100\.DAT\".*time_step")
        # The record named holds asterisks.
        record = int(err[told[0]].split(" at record ")[1].split()[0])
        with open(os.path.join(folder, "FOR100.DAT")) as f:
            lines = f.read().splitlines()
        balance = [line for line in lines if line.strip()]
        self.assertIn("*", balance[record - 1])
        self.assertNotIn("*", "".join(balance[:record - 1]))


class Maxima(Scratch):
    def test_maxima_rasters_bound_every_snapshot_and_change_nothing_else(self):
        case = dict(inflow=5.0, fall=0.1, boundary=4, end_minutes=10.0, snapshots=(4.0, 10.0))
        plain = write_case(self.folder("plain"), **case)
        sheetflow(plain)
        folder = write_case(self.folder("maxima"), **case)
        sheetflow(folder, "--maxima")
        names = ["max_depth.asc", "max_speed.asc", "max_hazard.asc", "time_of_max_depth.asc"]
        self.assertEqual(summary(folder)["maxima_files"], names)
        self.assertEqual(summary(plain)["maxima_files"], [])
        for name in sorted(os.listdir(plain)):
            if name in ("run-summary.json",):
                continue
            with self.subTest(unchanged=name):
                with open(os.path.join(plain, name), "rb") as a, \
                        open(os.path.join(folder, name), "rb") as b:
                    self.assertEqual(a.read(), b.read())
        self.assertEqual(sorted(set(os.listdir(folder)) - set(os.listdir(plain))), sorted(names))
        depth_header, depth = raster(os.path.join(folder, "max_depth.asc"))
        _, speed = raster(os.path.join(folder, "max_speed.asc"))
        _, hazard = raster(os.path.join(folder, "max_hazard.asc"))
        _, when = raster(os.path.join(folder, "time_of_max_depth.asc"))
        snapshots = sorted(f for f in os.listdir(folder) if f.startswith("df0"))
        self.assertEqual(snapshots, ["df0_01.asc", "df0_02.asc"])
        for snap in snapshots:
            snap_header, d = raster(os.path.join(folder, snap))
            self.assertEqual(depth_header, snap_header)
            for J in range(1, 22):
                for I in range(1, 22):
                    self.assertGreaterEqual(depth[J - 1][I - 1] + 0.006, d[J - 1][I - 1], (snap, I, J))
        wet = 0
        for J in range(1, 22):
            for I in range(1, 22):
                h, v, z, t = depth[J - 1][I - 1], speed[J - 1][I - 1], hazard[J - 1][I - 1], when[J - 1][I - 1]
                self.assertLessEqual(z, h * (v + 0.5) + 0.002)
                self.assertGreaterEqual(z + 0.002, h * 0.5)
                if t == -9999.0:
                    self.assertEqual(h, 0.0)  # never wet
                else:
                    wet += 1
                    self.assertTrue(0.0 <= t <= 601.0, (I, J, t))
            # The no-data margin on the east.
            self.assertEqual(depth[J - 1][21], -9999.0)
        self.assertGreater(wet, 10)


class Warnings(Scratch):
    def test_rain_factor_is_told_as_it_acts(self):
        cases = [(1.5, dict(rain=20.0), "rain_factor is 1.5 (record R4): the rain series are "
                                         "multiplied by 2.25: the factor 1.5 is applied twice"),
                 (2.0, dict(inflow=0.01), "rain_factor is 2 (record R4): the point inflows series "
                                         "are multiplied by 4: the factor 2 is applied twice"),
                 (1.0, dict(rain=20.0), None)]
        for factor, case, line in cases:
            with self.subTest(rain_factor=factor):
                folder = write_case(self.folder("rf%g" % factor), rain_factor=factor,
                                    end_minutes=2.0, **case)
                sheetflow(folder)
                told = [w for w in summary(folder)["warnings"] if w.startswith("rain_factor")]
                self.assertEqual(told, [line] if line else [])


class RunDirectory(Scratch):
    def test_a_second_run_in_a_held_directory_stops_at_once_and_changes_nothing(self):
        folder = write_case(self.folder("held"), rain=50.0, end_minutes=2.0)
        sheetflow(folder)
        before = read_all(folder)
        with open(os.path.join(folder, "sheetflow.lock"), "rb") as held:
            fcntl.flock(held, fcntl.LOCK_EX | fcntl.LOCK_NB)
            p = sheetflow(folder, check=False)
        self.assertEqual(p.returncode, 2)
        self.assertEqual(p.stdout, b"")
        lines = p.stderr.decode().splitlines()
        self.assertEqual(len(lines), 1, lines)
        self.assertIn("another sheetflow run holds this run directory", lines[0])
        self.assertEqual(read_all(folder), before)
        # Once the holder is gone the next run goes ahead.
        sheetflow(folder)
        self.assertEqual(summary(folder)["status"], "finished")

    def test_a_killed_run_leaves_a_running_summary_and_does_not_block_the_next(self):
        folder = write_case(self.folder("killed"), rain=50.0, end_minutes=2.0)
        sheetflow(folder)
        self.assertEqual(summary(folder)["status"], "finished")
        # A long run in the same directory, killed once it has written its first record.
        write_case(folder, rain=50.0, n=61, dt=0.1, end_minutes=30.0)
        proc = subprocess.Popen([os.path.join(BUILD, "sheetflow", "sheetflow"), "-q"], cwd=folder,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            # Killed a little after its summary says it runs (or when it has ended, which
            # fails the test below).
            deadline = time.time() + 60
            while time.time() < deadline and proc.poll() is None:
                try:
                    if summary(folder)["status"] == "running":
                        break
                except (OSError, ValueError):
                    pass  # never seen: the summary is replaced by a rename
                time.sleep(0.01)
            time.sleep(0.3)
            self.assertIsNone(proc.poll(), "the run ended before it could be killed")
        finally:
            proc.send_signal(signal.SIGKILL)
            proc.wait()
        running = summary(folder)
        self.assertEqual(running["status"], "running")
        self.assertIsNone(running["exit_status"])
        self.assertRegex(running["started_at"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$")
        self.assertFalse(os.path.exists(os.path.join(folder, "run-summary.json.tmp")))
        write_case(folder, rain=50.0, end_minutes=2.0)
        sheetflow(folder)
        self.assertEqual(summary(folder)["status"], "finished")


if __name__ == "__main__":
    BUILD = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
