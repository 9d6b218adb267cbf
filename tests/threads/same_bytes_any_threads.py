#!/usr/bin/env python3
"""Runs one generated case with SHEETFLOW_THREADS = 1, 2 and 3 and checks that every file
the program writes and its standard output are byte-identical across the three runs.

  same_bytes_any_threads.py BUILD_DIR

The case is the benchmark's plane (bench/plane_run.py), 64 x 48 cells tilted to the east and
the south, with the south and east sides open, so that water leaves through outer faces with
structures in both sweeps."""
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "bench"))
import plane_run  # noqa: E402


def find_exe(root, name):
    for dirpath, _, files in os.walk(root):
        if name in files and os.access(os.path.join(dirpath, name), os.X_OK):
            return os.path.join(dirpath, name)
    sys.exit("no %s under %s" % (name, root))


def run(exe, case, folder, threads):
    shutil.copytree(case, folder)
    env = dict(os.environ, SHEETFLOW_THREADS=str(threads))
    result = subprocess.run([exe], cwd=folder, env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, check=False)
    if result.returncode != 0:
        sys.exit("%d threads: exit status %d\n%s" % (threads, result.returncode,
                                                    result.stderr.decode(errors="replace")))
    with open(os.path.join(folder, "console.txt"), "wb") as f:
        f.write(result.stdout)


def main():
    exe = find_exe(os.path.abspath(sys.argv[1]), "sheetflow")
    root = tempfile.mkdtemp(prefix="threads_")
    try:
        case = os.path.join(root, "case")
        os.makedirs(case)
        # South and east open (boundary code 10).
        plane_run.write_case(case, 64, 48, boundary_code=10, south_fall=0.05)
        # The run summary records the thread count and the wall time: not a result.
        inputs = set(os.listdir(case)) | {"run-summary.json"}
        for threads in (1, 2, 3):
            run(exe, case, os.path.join(root, "t%d" % threads), threads)
        written = sorted(set(os.listdir(os.path.join(root, "t1"))) - inputs)
        # The run must have written its grids, a check file and a console text.
        for name in ("2dcheck.out", "FOR080.DAT", "FOR100.DAT", "console.txt"):
            if name not in written:
                sys.exit("the run did not write %s" % name)
        failed = []
        for threads in (2, 3):
            other = os.path.join(root, "t%d" % threads)
            if sorted(set(os.listdir(other)) - inputs) != written:
                failed.append("%d threads: other files written" % threads)
            for name in written:
                if not filecmp.cmp(os.path.join(root, "t1", name), os.path.join(other, name),
                                   shallow=False):
                    failed.append("%d threads: %s differs from 1 thread" % (threads, name))
        for line in failed:
            print(line)
        print("%d files compared, %d differences" % (len(written), len(failed)))
        sys.exit(1 if failed else 0)
    finally:
        shutil.rmtree(root)


if __name__ == "__main__":
    main()
