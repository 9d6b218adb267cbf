"""Every output write checked to the end: each program runs on a small case with the file size
limited to N bytes (RLIMIT_FSIZE, so that a write fails at byte N of whichever output reaches
it first, as on a full disk), for several N. Each run must fail with exit status 2 and one
error line naming the output and the system's reason, leave that output cut at exactly N
bytes and every input unchanged; sheetflow's run-summary.json, when it could be written, says
failed and names the same file.

Usage: write_failures.py BUILD_DIR
"""
import json
import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
from pathlib import Path

SOURCE = Path(__file__).resolve().parents[2]
CASES = SOURCE / "tests" / "acceptance"

# program, case, limits in bytes (below the largest output of the case)
RUNS = [
    ("sheetflow", "sheetflow-focus-rain-closed", [0, 60, 490, 700, 1500, 3000, 5000]),
    ("sheetflow", "sheetflow-focus-rain-open", [100, 2500, 4000]),
    ("gridprep", "gridprep-focus-small-n1", [0, 80, 400, 600, 2000]),
    ("dikeprep", "dikeprep-focus-small", [0, 10, 40, 100]),
]
ERROR = re.compile(r"^(\w+): error: cannot write (.+) \(unit (-?\d+)\): (file too large|no space left on device)$")
# program, case, bytes left free on a small file system (root only: it mounts a tmpfs)
FULL_DISK_RUNS = [
    ("sheetflow", "sheetflow-focus-rain-closed", [0, 4, 8, 12, 16]),
    ("gridprep", "gridprep-focus-small-n1", [0, 4, 8, 12]),
    ("dikeprep", "dikeprep-focus-small", [0, 4]),
]


def limited(limit):
    def apply():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)  # the write then fails with EFBIG
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return apply


def run(binary, folder, limit=None):
    reply = folder / (binary.name + ".reply")
    stdin = open(reply, "rb") if reply.exists() else subprocess.DEVNULL
    try:
        return subprocess.run([str(binary), "-q"], cwd=folder, stdin=stdin, capture_output=True,
                              preexec_fn=None if limit is None else limited(limit), timeout=120)
    finally:
        if stdin is not subprocess.DEVNULL:
            stdin.close()


def snapshot(folder):
    return {p.name: p.read_bytes() for p in folder.iterdir() if p.is_file()}


def check_failed_run(program, where, folder, inputs, result, failures):
    """The checks every failed run must pass; returns the output named, or None."""
    stderr = result.stderr.decode("utf-8", "replace").strip().splitlines()
    if result.returncode != 2:
        failures.append(f"{where}: exit status {result.returncode}, {stderr[-1:]}")
        return None
    match = ERROR.match(stderr[-1]) if stderr else None
    if not match or match.group(1) != program:
        failures.append(f"{where}: last line {stderr[-1:]}")
        return None
    name = match.group(2).strip('"')
    if not (folder / name).is_file() or name in inputs:
        failures.append(f"{where}: names {name!r}, which is not an output of the run")
    for input_name, contents in inputs.items():
        if (folder / input_name).read_bytes() != contents:
            failures.append(f"{where}: input {input_name} changed")
    return name


def full_disk_runs(build):
    """Runs on a 100 KiB tmpfs filled up to K KiB: the outputs that fail differ with K."""
    failures = []
    if os.geteuid() != 0:
        print("full-disk runs not made: mounting a tmpfs needs root")
        return failures
    with tempfile.TemporaryDirectory() as tmp:
        mount = Path(tmp)
        if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=100k", "tmpfs", str(mount)],
                          capture_output=True).returncode != 0:
            print("full-disk runs not made: the tmpfs could not be mounted")
            return failures
        try:
            for program, case, free_kib in FULL_DISK_RUNS:
                named = set()
                for kib in free_kib:
                    folder = mount / "run"
                    shutil.rmtree(folder, ignore_errors=True)
                    shutil.copytree(CASES / case / "input", folder)
                    inputs = snapshot(folder)
                    free = os.statvfs(mount).f_bavail * os.statvfs(mount).f_frsize
                    filler = mount / "filler"
                    with open(filler, "wb") as f:
                        f.write(b"\0" * max(0, free - kib * 1024))
                    result = run(build / program / program, folder)
                    filler.unlink()
                    name = check_failed_run(program, f"{program} on {case}, {kib} KiB free",
                                            folder, inputs, result, failures)
                    if name:
                        named.add(name)
                print(f"{program} {case}, full disk: failed writes named {sorted(named)}")
                if program != "dikeprep" and len(named) < 2:
                    failures.append(f"{program} on {case}: every disk size failed on {named}")
        finally:
            subprocess.run(["umount", str(mount)])
    return failures


def main():
    build = Path(sys.argv[1]).resolve()
    failures = []
    for program, case, limits in RUNS:
        binary = build / program / program
        named = set()
        for limit in limits:
            with tempfile.TemporaryDirectory() as tmp:
                folder = Path(tmp) / "run"
                shutil.copytree(CASES / case / "input", folder)
                inputs = snapshot(folder)
                result = run(binary, folder, limit)
                where = f"{program} on {case}, limit {limit} bytes"
                stderr = result.stderr.decode("utf-8", "replace").strip().splitlines()
                if result.returncode != 2:
                    failures.append(f"{where}: exit status {result.returncode}, {stderr[-1:]}")
                    continue
                match = ERROR.match(stderr[-1]) if stderr else None
                if not match or match.group(1) != program:
                    failures.append(f"{where}: last line {stderr[-1:]}")
                    continue
                name = match.group(2).strip('"')
                named.add(name)
                if not (folder / name).is_file():
                    failures.append(f"{where}: names {name!r}, which is not a file of the run")
                elif (size := (folder / name).stat().st_size) != limit:
                    failures.append(f"{where}: {name} holds {size} bytes, not the {limit} "
                                    "written before the failure")
                for input_name, contents in inputs.items():
                    if (folder / input_name).read_bytes() != contents:
                        failures.append(f"{where}: input {input_name} changed")
                summary = folder / "run-summary.json"
                if program == "sheetflow" and summary.exists() and summary.stat().st_size > 0:
                    try:
                        data = json.loads(summary.read_text())
                    except ValueError:
                        data = {}  # cut by the same limit
                    if data and (data.get("status") != "failed" or data.get("failed_file") != name):
                        failures.append(f"{where}: run-summary.json says {data.get('status')!r}, "
                                        f"failed_file {data.get('failed_file')!r}")
        print(f"{program} {case}, file size limits: failed writes named {sorted(named)}")
    failures += full_disk_runs(build)
    for line in failures:
        print("FAIL", line)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
