#!/usr/bin/env python3
"""Runs stopped and continued from a checkpoint give the outputs of the run that never stopped.

  restart_matches.py BUILD_DIR [PART ...]     PART: points, kills, refusals (default: all)

points    acceptance cases covering every rain mode that runs to its end (0, 1, 2, 3, 4),
          dike breaks, pumps, stations, text and raster snapshots and the step halving: each
          is checkpointed at several steps from the first to the last, the folder is left as
          a killed run leaves it (every output written past the checkpoint, with a torn last
          record), and the run is continued with the other thread count. Every file and the
          console, spliced at the byte the checkpoint gives, must equal the uninterrupted run.
kills     a generated plane run is killed with SIGKILL at random moments, once while a
          checkpoint is being written, and stopped once with SIGTERM (exit status 4), and is
          continued each time until it finishes; 1 and 2 threads in turn.
refusals  a damaged, truncated or foreign checkpoint and a changed input are refused with one
          line and exit status 2, leaving every file as it was; with no checkpoint named, a
          damaged newest one gives way to the one before it."""
import hashlib
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ACCEPTANCE = os.path.join(HERE, "..", "acceptance")
sys.path.insert(0, os.path.join(HERE, "..", "..", "bench"))
import plane_run  # noqa: E402

# (case, change to its run-control file or None)
POINT_CASES = [
    ("sheetflow-555", None),                   # rain mode 4 (kriged), dike, halving, text snapshot
    ("sheetflow-555", ("R5     0       4", "R5     0       2")),  # the same kriged as rain mode 2
    ("sheetflow-507", None),                   # rain mode 0 point sources, pump, raster snapshots
    ("sheetflow-509", None),                   # rain mode 1, pump, dike, raster snapshots
    ("sheetflow-502", None),                   # rain mode 3, dike, text snapshot, stations
    ("sheetflow-focus-rain-open", None),       # a pump that starts and fails, open side
    ("sheetflow-focus-structures", None),      # structures, control and river rasters
]
# Fractions of the simulated span at which checkpoints are taken: the first step, the last
# and points between.
FRACTIONS = [0.0, 0.13, 0.31, 0.5, 0.77, 0.94, 1.0]
NOT_RESULTS = {"run-summary.json", "checkpoint", "sheetflow.lock"}
RESTART_LINE = re.compile(rb"standard output goes on from byte (\d+)")

failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message, flush=True)


def find_exe(root, name):
    for dirpath, _, files in os.walk(root):
        if name in files and os.access(os.path.join(dirpath, name), os.X_OK):
            return os.path.join(dirpath, name)
    sys.exit("no %s under %s" % (name, root))


def run_control_name(folder):
    with open(os.path.join(folder, "files.lst"), "rb") as f:
        return f.readline().decode("latin-1").strip()


def prepare(case, change, folder):
    shutil.copytree(os.path.join(ACCEPTANCE, case, "input"), folder)
    if change is None:
        return
    path = os.path.join(folder, run_control_name(folder))
    with open(path, "rb") as f:
        text = f.read()
    old, new = (s.encode() for s in change)
    if old not in text:
        sys.exit("%s: %r not in its run-control file" % (case, change[0]))
    with open(path, "wb") as f:
        f.write(text.replace(old, new, 1))


def reply(folder):
    path = os.path.join(folder, "sheetflow.reply")
    return open(path, "rb").read() if os.path.exists(path) else b""


def run(exe, folder, args, threads, stdin=b""):
    env = dict(os.environ, SHEETFLOW_THREADS=str(threads))
    env.pop("SHEETFLOW_CHECKPOINT_EVERY", None)
    return subprocess.run([exe] + args, cwd=folder, env=env, input=stdin,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)


def results(folder):
    """Every file of the folder that is a result of the run, with its bytes."""
    found = {}
    for name in sorted(os.listdir(folder)):
        if name in NOT_RESULTS:
            continue
        with open(os.path.join(folder, name), "rb") as f:
            found[name] = f.read()
    return found


def whole_folder(folder):
    """Every file under the folder with the hash of its bytes (for "nothing changed")."""
    found = {}
    for dirpath, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(dirpath, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, folder)] = hashlib.sha256(f.read()).hexdigest()
    return found


# Keys of run-summary.json that are results of the run (the rest holds wall times, threads
# and what this piece of the run did).
SUMMARY_RESULTS = ["simulated_start_s", "simulated_end_s", "steps", "inflow_m3", "stored_m3",
                   "outflow_m3", "peak_depth", "balance", "time_step_check", "maxima_files"]


def summary_results(folder):
    summary = json.load(open(os.path.join(folder, "run-summary.json")))
    return {key: summary.get(key) for key in SUMMARY_RESULTS}


def compare(label, want, got, want_console, got_console):
    for name in sorted(set(want) | set(got)):
        if name not in got:
            fail("%s: %s not written" % (label, name))
        elif name not in want:
            fail("%s: %s written, the uninterrupted run has none" % (label, name))
        elif want[name] != got[name]:
            fail("%s: %s differs from the uninterrupted run" % (label, name))
    if want_console != got_console:
        fail("%s: the console differs from the uninterrupted run" % label)


def splice(console, restarted):
    """The console of a run continued at the byte its restart line gives."""
    found = RESTART_LINE.search(restarted.stderr)
    if not found:
        fail("no restart line on standard error: %r" % restarted.stderr[-300:])
        return console
    return console[:int(found.group(1))] + restarted.stdout


def tear_outputs(folder, names):
    """What a kill leaves besides the later records: a record cut in the middle."""
    for name in names:
        path = os.path.join(folder, name)
        if os.path.isfile(path):
            with open(path, "ab") as f:
                f.write(b"  12.345  0.0")


def check_points(exe, root):
    for case, change in POINT_CASES:
        label = case + (" as rain mode 2" if change else "")
        base = os.path.join(root, label.replace(" ", "_"))
        ref_dir = base + "-ref"
        prepare(case, change, ref_dir)
        ref = run(exe, ref_dir, ["-q", "--maxima"], 1, reply(ref_dir))
        if ref.returncode != 0:
            fail("%s: the uninterrupted run failed: %s" % (label, ref.stderr[-300:]))
            continue
        summary = json.load(open(os.path.join(ref_dir, "run-summary.json")))
        start, end = summary["simulated_start_s"], summary["simulated_end_s"]
        want = results(ref_dir)
        for n, fraction in enumerate(FRACTIONS):
            before, after = (1, 2) if n % 2 == 0 else (2, 1)
            folder = "%s-%d" % (base, n)
            prepare(case, change, folder)
            at = max(0.0, start + fraction * (end - start))
            first = run(exe, folder, ["-q", "--maxima", "--checkpoint-at", repr(at)], before,
                        reply(folder))
            point = "%s at %.6g s, %d then %d threads" % (label, at, before, after)
            if first.returncode != 0 or not os.listdir(os.path.join(folder, "checkpoint")):
                fail("%s: the checkpointed run failed or wrote no checkpoint" % point)
                continue
            if results(folder) != want or first.stdout != ref.stdout:
                fail("%s: taking a checkpoint changed an output" % point)
            tear_outputs(folder, ["FOR100.DAT", "2dcheck.out"])
            again = run(exe, folder, ["--restart"], after)
            if again.returncode != 0:
                fail("%s: the continued run failed: %s" % (point, again.stderr[-300:]))
                continue
            compare(point, want, results(folder), ref.stdout, splice(ref.stdout, again))
            if summary_results(folder) != summary_results(ref_dir):
                fail("%s: run-summary.json results differ: %r, uninterrupted %r" %
                     (point, summary_results(folder), summary_results(ref_dir)))
        print("points: %s done" % label, flush=True)


def wait_for_part(folder, deadline):
    """Polls until a checkpoint is being written (its temporary file exists)."""
    cp = os.path.join(folder, "checkpoint")
    # No sleep: on a busy machine the window of a write is short next to a scheduler tick.
    while time.monotonic() < deadline:
        if os.path.isdir(cp) and any(n.endswith(".part") for n in os.listdir(cp)):
            return True
    return False


def wait_for_line(err_path, pattern, proc, deadline):
    """Polls the standard error file until pattern shows, the process ends or time runs out."""
    while time.monotonic() < deadline and proc.poll() is None:
        if pattern.search(open(err_path, "rb").read()):
            return
        time.sleep(0.002)


def check_kills(exe, root, seed):
    rng = random.Random(seed)
    case = os.path.join(root, "plane")
    os.makedirs(case)
    plane_run.write_case(case, 100, 75, boundary_code=10, south_fall=0.05)
    # Twenty simulated minutes instead of ten, so that every piece is stopped before the end.
    control = os.path.join(case, "control.dat")
    text = open(control).read()
    if "    9.99    0.50" not in text:
        sys.exit("plane: the end time is not where it was expected in control.dat")
    with open(control, "w") as f:
        f.write(text.replace("    9.99    0.50", "   19.99    0.50", 1))
    ref_dir = os.path.join(root, "plane-ref")
    shutil.copytree(case, ref_dir)
    ref = run(exe, ref_dir, ["-q"], 1)
    if ref.returncode != 0:
        fail("plane: the uninterrupted run failed")
        return
    want = results(ref_dir)

    folder = os.path.join(root, "plane-killed")
    shutil.copytree(case, folder)
    # Each piece: how it ends. The last goes to the end of the run.
    plan = ["kill", "kill-while-writing", "term", "kill", "finish"]
    console = b""
    threads = 1
    for index, piece in enumerate(plan):
        # A piece stopped before its first checkpoint leaves nothing to go on from: the run
        # starts again, as a batch system would start it.
        cp = os.path.join(folder, "checkpoint")
        started = os.path.isdir(cp) and any(n.endswith(".ckpt") for n in os.listdir(cp))
        env = dict(os.environ, SHEETFLOW_THREADS=str(threads))
        # The interval from the option, or in every other piece from the environment.
        if index % 2 == 0:
            args = ["--checkpoint-every", "0.05s"]
        else:
            args = []
            env["SHEETFLOW_CHECKPOINT_EVERY"] = "0.05s"
        args += ["--restart"] if started else []
        out_path = os.path.join(root, "piece.out")
        err_path = os.path.join(root, "piece.err")
        with open(out_path, "wb") as out, open(err_path, "wb") as err:
            proc = subprocess.Popen([exe] + args, cwd=folder, env=env, stdout=out, stderr=err)
            if started:
                # A continued piece is stopped only once it has said where its standard output
                # goes on from: on a busy machine the restart itself may take longer than the
                # random wait below.
                wait_for_line(err_path, RESTART_LINE, proc, time.monotonic() + 60.0)
            if piece == "kill":
                time.sleep(rng.uniform(0.1, 0.35))
                proc.send_signal(signal.SIGKILL)
            elif piece == "kill-while-writing":
                time.sleep(0.1)
                if not wait_for_part(folder, time.monotonic() + 30.0):
                    # Not a fault of the program: the kill below is then an ordinary one.
                    print("note: no checkpoint was caught being written; killed outside a write")
                proc.send_signal(signal.SIGKILL)
            elif piece == "term":
                # Signals are caught from the first step on: wait for this piece's first
                # checkpoint line, then a moment more.
                wait_for_line(err_path, re.compile(rb"sheetflow: checkpoint "), proc,
                              time.monotonic() + 60.0)
                time.sleep(rng.uniform(0.0, 0.2))
                proc.send_signal(signal.SIGTERM)
            status = proc.wait()
        stdout = open(out_path, "rb").read()
        stderr = open(err_path, "rb").read()
        if piece == "term" and status not in (4, 0):
            fail("plane: SIGTERM gave exit status %d, not 4: %r" % (status, stderr[-300:]))
        if piece == "term" and status == 4:
            summary = json.load(open(os.path.join(folder, "run-summary.json")))
            if summary.get("status") != "checkpointed":
                fail("plane: run-summary.json after SIGTERM says %r" % summary.get("status"))
        if piece == "finish" and status != 0:
            fail("plane: the last piece failed with %d: %r" % (status, stderr[-300:]))
            return
        # What this piece printed goes after the byte its restart began from.
        console = splice(console, subprocess.CompletedProcess([], 0, stdout, stderr)) \
            if started else stdout
        if status == 0 and piece != "finish":
            fail("plane: the run finished before it could be stopped (%s)" % piece)
            return
        threads = 3 - threads
        print("kills: %s, exit status %d" % (piece, status), flush=True)
    compare("plane killed and continued", want, results(folder), ref.stdout, console)
    if summary_results(folder) != summary_results(ref_dir):
        fail("plane: run-summary.json results differ: %r, uninterrupted %r" %
             (summary_results(folder), summary_results(ref_dir)))


def expect_refusal(exe, folder, args, wanted, label):
    before = whole_folder(folder)
    result = run(exe, folder, args, 1)
    lines = result.stderr.decode(errors="replace").strip().splitlines()
    if result.returncode != 2:
        fail("%s: exit status %d, not 2" % (label, result.returncode))
    if len(lines) != 1 or wanted not in lines[0]:
        fail("%s: expected one line with %r, got %r" % (label, wanted, lines))
    if whole_folder(folder) != before:
        fail("%s: a refused restart changed a file" % label)


def check_refusals(exe, root):
    case = "sheetflow-focus-rain-closed"
    ref_dir = os.path.join(root, "refuse-ref")
    prepare(case, None, ref_dir)
    ref = run(exe, ref_dir, ["-q"], 1)
    want = results(ref_dir)
    summary = json.load(open(os.path.join(ref_dir, "run-summary.json")))
    start, end = summary["simulated_start_s"], summary["simulated_end_s"]
    folder = os.path.join(root, "refuse")
    prepare(case, None, folder)
    times = ",".join(repr(start + f * (end - start)) for f in (0.3, 0.6))
    run(exe, folder, ["-q", "--checkpoint-at", times], 1)
    older, newest = sorted(os.listdir(os.path.join(folder, "checkpoint")))
    newest = os.path.join(folder, "checkpoint", newest)
    good = open(newest, "rb").read()

    def damaged(name, data):
        path = os.path.join(root, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    flipped = bytearray(good)
    flipped[len(good) // 2] ^= 0x10
    header = bytearray(good)
    header[20] ^= 0x01
    cases = [
        ("a byte of the state changed", damaged("flipped.ckpt", bytes(flipped)), "is damaged"),
        ("a byte of the header changed", damaged("header.ckpt", bytes(header)), "is damaged"),
        ("cut short", damaged("short.ckpt", good[:len(good) * 2 // 3]), "is truncated"),
        ("cut inside its header", damaged("tiny.ckpt", good[:40]), "not a sheetflow checkpoint"),
        ("another kind of file", damaged("text.ckpt", b"R1 not a checkpoint\n" * 20),
         "not a sheetflow checkpoint"),
        ("another format version",
         damaged("version.ckpt", good[:8] + b"\x07\x00\x00\x00" + good[12:]), "format 7"),
        ("missing", os.path.join(root, "none.ckpt"), "no such file"),
    ]
    for label, path, wanted in cases:
        expect_refusal(exe, folder, ["--restart", path], wanted, "checkpoint " + label)

    # A checkpoint of another case: its inputs are not this folder's.
    other = os.path.join(root, "other")
    prepare("sheetflow-focus-rain-open", None, other)
    run(exe, other, ["-q", "--checkpoint-at", "0"], 1)
    other_ckpt = os.path.join(other, "checkpoint", os.listdir(os.path.join(other, "checkpoint"))[0])
    expect_refusal(exe, folder, ["--restart", other_ckpt], "has changed",
                   "a checkpoint of another case")

    # A changed input is named.
    control = os.path.join(folder, run_control_name(folder))
    original = open(control, "rb").read()
    with open(control, "wb") as f:
        f.write(original.replace(b"1", b"2", 1))
    expect_refusal(exe, folder, ["--restart"], '"%s" has changed' % run_control_name(folder),
                   "a changed input")
    with open(control, "wb") as f:
        f.write(original)

    # With no checkpoint named, a damaged newest one gives way to the one before it.
    with open(newest, "wb") as f:
        f.write(bytes(flipped))
    result = run(exe, folder, ["--restart"], 2)
    if result.returncode != 0 or older.encode() not in result.stderr:
        fail("a damaged newest checkpoint: the run did not go on from %s: %r" %
             (older, result.stderr[-400:]))
    else:
        compare("continued from the older checkpoint", want, results(folder), ref.stdout,
                splice(ref.stdout, result))
    # The later checkpoint describes outputs the restart cut back: it must not stay to be
    # taken by the next restart.
    if os.path.exists(newest):
        fail("a checkpoint later than the one continued from was left in place")

    bad = os.path.join(root, "bad-interval")
    prepare(case, None, bad)
    result = subprocess.run([exe], cwd=bad, env=dict(os.environ, SHEETFLOW_CHECKPOINT_EVERY="often"),
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
    if result.returncode != 2 or b'SHEETFLOW_CHECKPOINT_EVERY' not in result.stderr:
        fail("SHEETFLOW_CHECKPOINT_EVERY=often: exit status %d, %r" %
             (result.returncode, result.stderr[-300:]))

    empty = os.path.join(root, "empty")
    prepare(case, None, empty)
    expect_refusal(exe, empty, ["--restart"], "no checkpoint to restart from",
                   "a folder without checkpoints")
    print("refusals: done", flush=True)


def main():
    exe = find_exe(os.path.abspath(sys.argv[1]), "sheetflow")
    parts = sys.argv[2:] or ["points", "kills", "refusals"]
    seed = int(os.environ.get("RESTART_TEST_SEED", str(int(time.time()))))
    print("seed %d (set RESTART_TEST_SEED to repeat)" % seed)
    root = tempfile.mkdtemp(prefix="restart_")
    try:
        if "points" in parts:
            check_points(exe, root)
        if "kills" in parts:
            check_kills(exe, root, seed)
        if "refusals" in parts:
            check_refusals(exe, root)
    finally:
        if failures:
            print("kept for a look: " + root)
        else:
            shutil.rmtree(root, ignore_errors=True)
    if failures:
        sys.exit("%d failure(s)" % len(failures))
    print("all runs continued from checkpoints match")


if __name__ == "__main__":
    main()
