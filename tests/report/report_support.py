"""Shared by the floodreport tests: where the built programs are, runs made with them in
scratch directories, and running floodreport itself.

ctest sets FLOOD_BUILD_DIR to the build tree; the tests import floodreport_lib from
FLOOD_BUILD_DIR/report so that they test what the build installed.
"""
import os
import shutil
import subprocess
import sys
import tempfile

import numpy

BUILD_DIR = os.path.abspath(os.environ.get("FLOOD_BUILD_DIR", "build"))
SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FLOODREPORT = os.path.join(BUILD_DIR, "report", "floodreport")
sys.path.insert(0, os.path.join(BUILD_DIR, "report"))

_made_runs = {}
_scratch = tempfile.TemporaryDirectory(prefix="floodreport-runs-")


def program(name):
    return os.path.join(BUILD_DIR, name, name)


def _run_program(name, cwd, reply=None):
    stdin = b""
    if reply:
        with open(os.path.join(cwd, reply), "rb") as handle:
            stdin = handle.read()
    done = subprocess.run([program(name)], cwd=cwd, input=stdin, capture_output=True,
                          timeout=600)
    if done.returncode != 0:
        raise RuntimeError(f"{name} failed in {cwd}: {done.stderr.decode(errors='replace')}")


def _made_run(key, make):
    """A run made once per test process; every caller gets its own copy."""
    if key not in _made_runs:
        folder = os.path.join(_scratch.name, key)
        make(folder)
        _made_runs[key] = folder
    return _made_runs[key]


def _make_valley(folder):
    shutil.copytree(os.path.join(SOURCE_DIR, "examples", "valley"), folder)
    _run_program("gridprep", folder, "gridprep.reply")
    _run_program("dikeprep", folder)
    _run_program("sheetflow", folder)


def _make_acceptance(case):
    def make(folder):
        shutil.copytree(os.path.join(SOURCE_DIR, "tests", "acceptance", case, "input"), folder)
        _run_program("sheetflow", folder)
    return make


def copy_run(source, target_parent):
    target = os.path.join(target_parent, os.path.basename(source))
    shutil.copytree(source, target)
    return target


def valley_run(target_parent):
    """The bundled example run by gridprep, dikeprep and sheetflow (raster outputs)."""
    return copy_run(_made_run("valley", _make_valley), target_parent)


def acceptance_run(case, target_parent):
    """The inputs of an acceptance case run by sheetflow."""
    return copy_run(_made_run(case, _make_acceptance(case)), target_parent)


def floodreport(*args, cwd=None):
    """Runs the built floodreport; returns (exit status, stdout, stderr)."""
    done = subprocess.run([FLOODREPORT, *args], cwd=cwd, capture_output=True, timeout=600)
    return done.returncode, done.stdout.decode(), done.stderr.decode()


def ascii_raster_values(path):
    """Values of a simulator raster, row 0 north, read independently of floodreport: six
    header lines, then 7-column fields."""
    with open(path) as handle:
        lines = handle.read().splitlines()
    header = {line.split()[0].lower(): float(line.split()[1]) for line in lines[:6]}
    ncols, nrows = int(header["ncols"]), int(header["nrows"])
    rows = [[float(line[7 * i:7 * i + 7]) for i in range(ncols)] for line in lines[6:6 + nrows]]
    return header, numpy.array(rows)
