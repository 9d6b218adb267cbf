"""floodcase CASE [RUN_DIR]: reads the case file and every layer, raster and series it names,
writes the input files into RUN_DIR (default: "run" beside the case file), runs gridprep and
dikeprep there and prints the commands that check and run the model."""
import argparse
import os
import shutil
import subprocess
import sys

from .case_file import CaseFile
from .errors import CaseError
from .files import planned_files, write_inputs
from .plan import read_plan


def _program(name):
    """A program of the suite: beside this one in the build tree or the install, else on PATH."""
    here = os.path.dirname(os.path.dirname(os.path.realpath(__file__)))
    for candidate in (os.path.join(os.path.dirname(here), name, name), os.path.join(here, name)):
        if os.path.isfile(candidate) and os.access(candidate, os.X_OK):
            return candidate
    found = shutil.which(name)
    if found is None:
        raise CaseError(f"cannot find the program {name} beside floodcase or on PATH")
    return found


def _run(name, folder, stdin=b""):
    done = subprocess.run([_program(name)], cwd=folder, input=stdin, capture_output=True)
    if done.returncode != 0:
        lines = done.stderr.decode(errors="replace").strip().splitlines()
        raise CaseError(f"{name} refused the inputs written in {folder}: "
                        f"{lines[-1] if lines else 'exit status ' + str(done.returncode)}")
    return done.stderr.decode(errors="replace")


def build(case_path, run_dir, quiet=False):
    case = CaseFile(case_path)
    plan = read_plan(case)
    for warning in plan.warnings:
        sys.stderr.write(f"floodcase: warning: {warning}\n")
    if run_dir is None:
        run_dir = os.path.join(case.folder, "run")
    for name in planned_files(plan):
        path = os.path.realpath(os.path.join(run_dir, name))
        if path in case.inputs:
            raise CaseError(f"{run_dir}: would overwrite the input {path} with the {name} it "
                            f"writes; choose another run directory")
    write_inputs(plan, run_dir)
    with open(os.path.join(run_dir, "gridprep.reply"), "rb") as handle:
        reply = handle.read()
    said = _run("gridprep", run_dir, reply)
    if plan.breaks:
        said += _run("dikeprep", run_dir)
    if not quiet:
        sys.stderr.write(said)
        g = plan.grid
        print(f"floodcase: wrote {run_dir}: {g.ncols} x {g.nrows} cells of {g.cell:g} m, "
              f"{len(plan.segments)} structure segments, {len(plan.stations_in)} "
              f"{'point inflows' if plan.inflows else 'rain gauges'}, {len(plan.breaks)} breaks, "
              f"{len(plan.outputs)} stations, {len(plan.pumps)} pumps")
        print("check the model on a map:  sheetflow --check " + run_dir)
    print("run the model:  sheetflow " + run_dir)
    return run_dir


def main(argv, version):
    parser = argparse.ArgumentParser(
        prog="floodcase", description="builds a run directory from a case file of GIS data")
    parser.add_argument("case", help="the case file (TOML)")
    parser.add_argument("run_dir", nargs="?", help="where to write the run (default: run beside "
                        "the case file)")
    parser.add_argument("-q", "--quiet", action="store_true",
                        help="print only the command that runs the model")
    parser.add_argument("--version", action="version", version=f"floodcase {version}")
    args = parser.parse_args(argv)
    try:
        build(args.case, args.run_dir, args.quiet)
    except CaseError as error:
        sys.stderr.write(f"floodcase: {error}\n")
        return 1
    return 0
