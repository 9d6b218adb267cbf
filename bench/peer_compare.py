#!/usr/bin/env python3
"""sheetflow side by side with two peer models of the same family, in one sitting.

  peer_compare.py --sheetflow EXE --cases DIR [--lisflood EXE] [--sfincs EXE]
                  [--case KIND:N:STEPS ...] [--threads 1,2] [--runs 3] [--cores 10-14]
                  [--keep DIR]

DIR holds the case writers (sheetflow_plane.py, sheetflow_dry.py, lisflood_plane.py,
lisflood_dry.py, sfincs_plane.py, sfincs_check.py); this script only calls them. KIND is `rain` (50 mm/h on a tilted N x N plane of 10 m cells, closed edges) or
`dry` (one 50 m3/s point inflow on the dry plane, no rain; no SFINCS copy). The default cases
are dry:800:3600, rain:400:600 and rain:1000:300.

For each case and thread count every program runs --runs times, the programs taking turns
(sheetflow, LISFLOOD-FP with its `acceleration` solver, LISFLOOD-FP with `SGC_enable`, SFINCS,
then again), each pinned with taskset to the same first T cores of --cores, with T threads
(SHEETFLOW_THREADS, OMP_NUM_THREADS). Each run starts from a fresh copy of its case and must
reach its end: sheetflow's run-summary.json says finished at the end time after STEPS + 1
steps; LISFLOOD-FP's mass file reaches STEPS s in STEPS steps of 1 s with a summed volume
error of about 0 (and, with rain, stores the rain to the file's five figures); SFINCS's check says it finished with steps of 1 s holding the rain. A run that does
not is reported and stops the comparison.

Prints, per case and thread count, the median cell-steps per second of each program (cells x
that program's own step count / wall seconds of the whole process: sheetflow and SFINCS take
STEPS + 1 steps, LISFLOOD-FP STEPS), the ratio of sheetflow's median to the fastest peer's, and
the ratio to the faster of the peers' general paths (LISFLOOD-FP `acceleration` and SFINCS),
leaving out LISFLOOD-FP's `SGC_enable`."""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

# The Python that has the SFINCS check's netCDF4 and numpy (Debian's python3-netcdf4).
SYSTEM_PYTHON = "/usr/bin/python3"


def parse_cores(text):
    cores = []
    for part in text.split(","):
        lo, _, hi = part.partition("-")
        cores += list(range(int(lo), int(hi or lo) + 1))
    return cores


class Program:
    """One program of the comparison: how to write its copy of a case, run it and check it."""

    def __init__(self, name, exe, kinds):
        self.name, self.exe, self.kinds = name, exe, kinds

    def steps(self, steps):
        return steps + 1

    def write(self, cases, kind, folder, n, steps):
        raise NotImplementedError

    def command(self):
        raise NotImplementedError

    def check(self, cases, kind, folder, n, steps):
        """None when the run reached its end, else what went wrong."""
        raise NotImplementedError


def writer(cases, script, folder, n, steps):
    subprocess.run([sys.executable, os.path.join(cases, script), folder, str(n), str(steps)],
                   check=True, stdout=subprocess.DEVNULL)


class Sheetflow(Program):
    def write(self, cases, kind, folder, n, steps):
        writer(cases, "sheetflow_plane.py" if kind == "rain" else "sheetflow_dry.py", folder, n,
               steps)

    def command(self):
        return [self.exe, "--quiet", "--large"]

    def check(self, cases, kind, folder, n, steps):
        try:
            with open(os.path.join(folder, "run-summary.json")) as f:
                summary = json.load(f)
        except (OSError, ValueError) as e:
            return "no run summary: %s" % e
        got = (summary.get("status"), summary.get("end_reason"), summary.get("steps"))
        if got != ("finished", "end_time", steps + 1):
            return "run summary: status %r, end_reason %r, steps %r" % got
        return None


class Lisflood(Program):
    def __init__(self, name, exe, solver):
        super().__init__(name, exe, ("rain", "dry"))
        self.solver = solver

    def steps(self, steps):
        return steps

    def write(self, cases, kind, folder, n, steps):
        writer(cases, "lisflood_plane.py" if kind == "rain" else "lisflood_dry.py", folder, n,
               steps)
        if self.solver != "acceleration":
            par = os.path.join(folder, "plane.par")
            with open(par) as f:
                lines = f.read().splitlines()
            if "acceleration" not in lines:
                sys.exit("%s: no `acceleration` line to replace" % par)
            lines = [self.solver if line == "acceleration" else line for line in lines]
            with open(par, "w") as f:
                f.write("\n".join(lines) + "\n")

    def command(self):
        return [self.exe, "plane.par"]

    def check(self, cases, kind, folder, n, steps):
        # The mass file must reach the end in steps of 1 s, its summed volume error must be
        # about 0 and, with rain, the stored volume must be the rain that fell. The file
        # prints volumes to five significant figures (%.4e), so the stored volume can only
        # be held to 1e-4 of the rain.
        try:
            with open(os.path.join(folder, "res", "plane.mass")) as f:
                rows = [line.split() for line in f.read().splitlines()[1:] if line.strip()]
        except OSError as e:
            return "no mass file: %s" % e
        if not rows:
            return "empty mass file"
        t, count, stored = float(rows[-1][0]), int(rows[-1][3]), float(rows[-1][5])
        dts = {float(r[1]) for r in rows} | {float(r[2]) for r in rows}
        volume_error = sum(float(r[10]) for r in rows)
        if abs(t - steps) > 1e-9 or count != steps or dts != {1.0}:
            return "mass file: t %g s in %d steps, steps %s" % (t, count, sorted(dts))
        rain = n * n * 100.0 * 0.050 / 3600.0 * steps if kind == "rain" else 0.0
        scale = max(rain, 1.0)
        if abs(volume_error) > 1e-6 * scale:
            return "mass file: summed volume error %g m3" % volume_error
        if kind == "rain" and abs(stored - rain) > 1e-4 * rain:
            return "mass file: stored %g m3, rain %g m3" % (stored, rain)
        return None


class Sfincs(Program):
    def write(self, cases, kind, folder, n, steps):
        writer(cases, "sfincs_plane.py", folder, n, steps)

    def command(self):
        return [self.exe]

    def check(self, cases, kind, folder, n, steps):
        p = subprocess.run([SYSTEM_PYTHON, os.path.join(cases, "sfincs_check.py"), folder, str(n),
                            str(steps)], capture_output=True, text=True)
        return None if p.returncode == 0 else (p.stdout + p.stderr).strip()


def run_once(program, template, scratch, cores, threads, cases, kind, n, steps):
    """Wall seconds of one run from a fresh copy of the case."""
    folder = os.path.join(scratch, "run")
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(template, folder)
    env = dict(os.environ, OMP_NUM_THREADS=str(threads), SHEETFLOW_THREADS=str(threads))
    pin = ",".join(str(c) for c in cores[:threads])
    start = time.perf_counter()
    p = subprocess.run(["taskset", "-c", pin] + program.command(), cwd=folder, env=env,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE)
    wall = time.perf_counter() - start
    if p.returncode != 0:
        sys.exit("%s failed (exit status %d) on %s:%d:%d with %d threads:\n%s"
                 % (program.name, p.returncode, kind, n, steps, threads,
                    p.stderr.decode(errors="replace")[-2000:]))
    problem = program.check(cases, kind, folder, n, steps)
    if problem:
        sys.exit("%s did not reach the end of %s:%d:%d with %d threads: %s"
                 % (program.name, kind, n, steps, threads, problem))
    shutil.rmtree(folder)
    return wall


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sheetflow", required=True)
    parser.add_argument("--lisflood")
    parser.add_argument("--sfincs")
    parser.add_argument("--cases", required=True, help="folder of the case writers")
    parser.add_argument("--case", action="append", help="KIND:N:STEPS, KIND rain or dry")
    parser.add_argument("--threads", default="1,2")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--cores", default="10-14", help="cores to pin to, e.g. 10-14")
    parser.add_argument("--keep", help="write the cases here and keep them")
    args = parser.parse_args()

    programs = [Sheetflow("sheetflow", os.path.abspath(args.sheetflow), ("rain", "dry"))]
    if args.lisflood:
        exe = os.path.abspath(args.lisflood)
        programs += [Lisflood("LISFLOOD-FP acceleration", exe, "acceleration"),
                     Lisflood("LISFLOOD-FP SGC_enable", exe, "SGC_enable")]
    if args.sfincs:
        programs.append(Sfincs("SFINCS", os.path.abspath(args.sfincs), ("rain",)))
    cores = parse_cores(args.cores)
    thread_counts = [int(t) for t in args.threads.split(",")]
    if max(thread_counts) > len(cores):
        sys.exit("--threads %s asks for more threads than the %d cores of --cores"
                 % (args.threads, len(cores)))
    cases = []
    for text in args.case or ["dry:800:3600", "rain:400:600", "rain:1000:300"]:
        kind, n, steps = text.split(":")
        if kind not in ("rain", "dry"):
            sys.exit("case kind must be rain or dry, got %r" % kind)
        cases.append((kind, int(n), int(steps)))

    root = args.keep or tempfile.mkdtemp(prefix="peer_compare_")
    names = [p.name for p in programs]
    print("| case | threads | " + " | ".join(names) + " | sheetflow / fastest peer |"
          " sheetflow / faster of acceleration and SFINCS |")
    print("|---|---|" + "---|" * len(names) + "---|---|")
    try:
        for kind, n, steps in cases:
            label = ("rain on a %d x %d plane, %d steps" % (n, n, steps) if kind == "rain" else
                     "one inflow on a dry %d x %d plane, %d steps" % (n, n, steps))
            templates = {}
            for program in programs:
                if kind not in program.kinds:
                    continue
                folder = os.path.join(root, "%s-%d-%d" % (kind, n, steps),
                                      program.name.replace(" ", "_"))
                shutil.rmtree(folder, ignore_errors=True)
                program.write(args.cases, kind, folder, n, steps)
                templates[program.name] = folder
            for threads in thread_counts:
                walls = {name: [] for name in templates}
                for _ in range(args.runs):
                    for program in programs:
                        if program.name not in templates:
                            continue
                        walls[program.name].append(
                            run_once(program, templates[program.name], root, cores, threads,
                                     args.cases, kind, n, steps))
                rates = {}
                for program in programs:
                    if program.name in walls:
                        rates[program.name] = (n * n * program.steps(steps) /
                                               statistics.median(walls[program.name]))
                peers = [r for name, r in rates.items() if name != "sheetflow"]
                general = [r for name, r in rates.items()
                           if name != "sheetflow" and not name.endswith("SGC_enable")]
                ratio = "%.2f" % (rates["sheetflow"] / max(peers)) if peers else ""
                to_general = "%.2f" % (rates["sheetflow"] / max(general)) if general else ""
                cells = ["%.2e" % rates[name] if name in rates else "" for name in names]
                print("| %s | %d | %s | %s | %s |" % (label, threads, " | ".join(cells), ratio,
                                                      to_general), flush=True)
    finally:
        if not args.keep:
            shutil.rmtree(root)


if __name__ == "__main__":
    main()
