#!/usr/bin/env python3
"""Command-line behaviour of the built programs: --help, --version, usage errors, the run
directory, standard output and every output file unchanged byte for byte by the new options,
progress and summaries on standard error only, the stop-code explanation, run-summary.json
checked against the run's own output files, and the Big5 console shown as UTF-8 only on a
UTF-8 terminal.

  check_cli.py BUILD_DIR
"""
import json
import os
import pty
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
ACCEPTANCE = os.path.join(SOURCE, 'tests', 'acceptance')
BUILD = None
PROGRAMS = ('sheetflow', 'gridprep', 'dikeprep')
SUMMARY_KEYS = ['program', 'version', 'status', 'exit_status', 'error', 'failed_file',
                'threads', 'simulated_start_s', 'simulated_end_s', 'requested_end_s', 'end_reason', 'steps',
                'wall_time_s', 'cells', 'cell_steps_per_second', 'volumes_m3', 'peak_depth',
                'most_negative_depth', 'files_written', 'warnings', 'started_at', 'balance',
                'time_step_check', 'maxima_files']


def read_bytes(path):
    with open(path, 'rb') as f:
        return f.read()


def read_json(path):
    with open(path, encoding='utf-8') as f:
        return json.load(f)


def exe(program):
    return os.path.join(BUILD, program, program)


def suite_version():
    text = read_bytes(os.path.join(SOURCE, 'CMakeLists.txt')).decode()
    return re.search(r'project\(floodsuite VERSION (\S+)', text).group(1)


def stdin_of(run_dir, program):
    reply = os.path.join(run_dir, program + '.reply')
    return read_bytes(reply) if os.path.exists(reply) else b'\n' * 1000


def copy_case(case, into):
    run_dir = os.path.join(into, case)
    shutil.copytree(os.path.join(ACCEPTANCE, case, 'input'), run_dir)
    return run_dir


def run(program, args, cwd, stdin=b'', env=None):
    return subprocess.run([exe(program)] + args, cwd=cwd, input=stdin, capture_output=True,
                          timeout=600, env=env)


def files_of(run_dir):
    """Every file a run left, by name, except the summary (it holds the wall time)."""
    return {name: read_bytes(os.path.join(run_dir, name))
            for name in sorted(os.listdir(run_dir)) if name != 'run-summary.json'}


class HelpAndVersion(unittest.TestCase):
    def test_help_lists_usage_options_and_exit_statuses(self):
        for program in PROGRAMS:
            with self.subTest(program=program):
                p = run(program, ['--help'], cwd=BUILD)
                self.assertEqual(p.returncode, 0)
                out = p.stdout.decode()
                for text in ('Usage: ' + program + ' [OPTIONS] [RUN_DIR]', '--version', '--quiet',
                             'Exit status:', '0  the run finished', '1  the run stopped with a stop code',
                             '2  an input or output failure', '3  an internal error'):
                    self.assertIn(text, out)
                self.assertEqual('--threads' in out, program == 'sheetflow')
                self.assertEqual('--large' in out, program in ('sheetflow', 'gridprep'))

    def test_version_is_the_suites_one_string(self):
        for program in PROGRAMS:
            with self.subTest(program=program):
                p = run(program, ['--version'], cwd=BUILD)
                self.assertEqual(p.returncode, 0)
                self.assertEqual(p.stdout.decode().strip(), program + ' ' + suite_version())

    def test_usage_errors_end_with_status_2_and_nothing_on_standard_output(self):
        cases = [['--bogus'], ['one', 'two']]
        for program in PROGRAMS:
            for args in cases + ([['--threads', '-1'], ['--threads', 'x']]
                                 if program == 'sheetflow' else []):
                with self.subTest(program=program, args=args):
                    p = run(program, args, cwd=BUILD)
                    self.assertEqual(p.returncode, 2)
                    self.assertEqual(p.stdout, b'')
                    self.assertNotEqual(p.stderr, b'')

    def test_threads_below_zero_or_not_a_number_are_refused_plainly(self):
        for value in ('-1', '-7', 'x', '1.5'):
            with self.subTest(value=value):
                p = run('sheetflow', ['--threads', value], cwd=BUILD)
                self.assertEqual(p.returncode, 2)
                first = p.stderr.decode().splitlines()[0]
                self.assertEqual(first, '--threads: must be a whole number from 0 up '
                                        '(0: every core), got "%s"' % value)

    def test_more_threads_than_the_cores_it_may_run_on_is_said_and_changes_nothing(self):
        with tempfile.TemporaryDirectory() as tmp:
            plain_dir = copy_case('sheetflow-502', os.path.join(tmp, 'plain'))
            plain = run('sheetflow', ['--quiet', '--threads', '1', plain_dir], cwd=tmp,
                        stdin=b'\n' * 1000)
            run_dir = copy_case('sheetflow-502', os.path.join(tmp, 'pinned'))
            one_core = {sorted(os.sched_getaffinity(0))[0]}
            p = subprocess.run([exe('sheetflow'), '--quiet', '--threads', '3', run_dir], cwd=tmp,
                               input=b'\n' * 1000, capture_output=True, timeout=600,
                               preexec_fn=lambda: os.sched_setaffinity(0, one_core))
            self.assertEqual(p.returncode, plain.returncode)
            self.assertIn('sheetflow: warning: 3 threads asked for, more than the 1 core this '
                          'process may run on', p.stderr.decode().splitlines())
            self.assertEqual(p.stdout, plain.stdout)
            self.assertEqual(files_of(run_dir), files_of(plain_dir))

    def test_floodens_refuses_a_command_line_in_one_line(self):
        floodens = os.path.join(BUILD, 'ensemble', 'floodens')
        if not os.path.exists(floodens):
            self.skipTest('floodens is not built')
        cases = [
            (['run', 'e.txt', '--local', '-3'],
             '--local: must be a whole number from 0 up (0: one per core), got "-3"'),
            (['run', 'e.txt', '--slurm', '--throttle', 'x'],
             '--throttle: must be a whole number from 0 up (0: no limit), got "x"'),
            (['collect', 'e.txt', '--threshold', '-1'],
             '--threshold: must be a depth in metres of 0 or more, got "-1"'),
            (['collect', 'e.txt', '--quantile', '2'],
             '--quantile: must be a probability from 0 to 1, got "2"'),
            (['frob', 'e.txt'], '"frob" is not a command: plan, run, status or collect'),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                p = subprocess.run([floodens] + args, cwd=BUILD, capture_output=True,
                                   timeout=60)
                self.assertEqual(p.returncode, 2)
                self.assertEqual(p.stdout, b'')
                self.assertEqual(p.stderr.decode(),
                                 'floodens: error: %s (see --help)\n' % message)

    def test_missing_run_directory_is_one_clear_line(self):
        with tempfile.TemporaryDirectory() as tmp:
            for program in PROGRAMS:
                with self.subTest(program=program):
                    p = run(program, ['no-such-run'], cwd=tmp)
                    self.assertEqual(p.returncode, 2)
                    self.assertEqual(p.stdout, b'')
                    self.assertEqual(p.stderr.decode(), program + ': error: cannot enter the run '
                                     'directory "no-such-run": no such directory\n')


class OutputsUnchanged(unittest.TestCase):
    """The plain run (no arguments, in the run directory) against the new options."""
    CASES = [('sheetflow-focus-rain-open', [['--quiet', '--threads', '1'], ['-t', '2', '--large']]),
             ('sheetflow-502', [['-q', '--threads', '3'], []]),
             ('sheetflow-705-segment-outside', [['--quiet'], ['--threads', '2']]),
             ('gridprep-focus-small-n2', [['--quiet', '--large'], []]),
             ('gridprep-511', [['-q'], []]),
             ('dikeprep-focus-small', [['--quiet'], []])]

    def test_standard_output_and_files_are_byte_identical_with_the_new_options(self):
        chosen = dict(self.CASES)
        # Every other acceptance case once, quiet and from outside its run directory.
        others = [(case, [['--quiet']]) for case in sorted(os.listdir(ACCEPTANCE))
                  if os.path.isdir(os.path.join(ACCEPTANCE, case, 'input')) and case not in chosen]
        for case, option_sets in self.CASES + others:
            program = case.split('-')[0]
            with tempfile.TemporaryDirectory() as tmp:
                plain_dir = copy_case(case, os.path.join(tmp, 'plain'))
                stdin = stdin_of(plain_dir, program)
                plain = run(program, [], cwd=plain_dir, stdin=stdin)
                plain_files = files_of(plain_dir)
                for k, options in enumerate(option_sets):
                    with self.subTest(case=case, options=options):
                        run_dir = copy_case(case, os.path.join(tmp, str(k)))
                        # From elsewhere, naming the run directory.
                        p = run(program, options + [os.path.relpath(run_dir, tmp)], cwd=tmp,
                                stdin=stdin)
                        self.assertEqual(p.returncode, plain.returncode)
                        self.assertEqual(p.stdout, plain.stdout)
                        self.assertEqual(files_of(run_dir), plain_files)
                        self.assertFalse(os.path.exists(os.path.join(tmp, 'run-summary.json')))


class StandardError(unittest.TestCase):
    def test_progress_and_summary_without_quiet_and_none_with_it(self):
        with tempfile.TemporaryDirectory() as tmp:
            run_dir = copy_case('sheetflow-502', tmp)
            p = run('sheetflow', [run_dir], cwd=tmp, stdin=b'\n' * 1000)
            self.assertEqual(p.returncode, 0)
            lines = p.stderr.decode().splitlines()
            progress = [ln for ln in lines if ln.startswith('sheetflow: simulated ')]
            # Not a terminal: a plain line at each tenth of the steps.
            self.assertEqual(len(progress), 10, lines)
            self.assertIn('(100 %)', progress[-1])
            self.assertIn('steps/s', progress[0])
            self.assertIn('left', progress[0])
            finished = [ln for ln in lines if ln.startswith('sheetflow: finished: ')]
            self.assertEqual(len(finished), 1)
            self.assertIn('(dike_series_end)', finished[0])

            quiet_dir = copy_case('sheetflow-502', os.path.join(tmp, 'quiet'))
            q = run('sheetflow', ['--quiet', quiet_dir], cwd=tmp, stdin=b'\n' * 1000)
            quiet_lines = q.stderr.decode().splitlines()
            self.assertEqual([ln for ln in quiet_lines if 'warning' not in ln], [])
            # Warnings still show, the same ones.
            self.assertEqual(quiet_lines, [ln for ln in lines if ': warning: ' in ln])

    def test_gridprep_and_dikeprep_summarise_what_they_wrote(self):
        with tempfile.TemporaryDirectory() as tmp:
            for case, expected in (('gridprep-focus-small-n2', 'gridprep: finished: model grid'),
                                   ('dikeprep-focus-small', 'dikeprep: finished: 3 break file(s)')):
                program = case.split('-')[0]
                run_dir = copy_case(case, tmp)
                p = run(program, [run_dir], cwd=tmp, stdin=stdin_of(run_dir, program))
                self.assertEqual(p.returncode, 0)
                self.assertIn(expected, p.stderr.decode())

    def test_gridprep_tells_that_the_grid_size_answer_was_not_used(self):
        with tempfile.TemporaryDirectory() as tmp:
            run_dir = copy_case('gridprep-511', tmp)
            p = run('gridprep', ['-q', run_dir], cwd=tmp, stdin=stdin_of(run_dir, 'gridprep'))
            self.assertEqual(p.returncode, 0)
            self.assertRegex(p.stderr.decode(), r'gridprep: warning: the grid size answered, '
                             r'"30", is not a whole multiple of the terrain cell size 20')

    def test_stop_code_is_explained_after_the_stop_line(self):
        with tempfile.TemporaryDirectory() as tmp:
            run_dir = copy_case('sheetflow-705-segment-outside', tmp)
            p = run('sheetflow', ['-q', run_dir], cwd=tmp, stdin=b'\n' * 1000)
            self.assertEqual(p.returncode, 1)
            lines = p.stderr.decode().splitlines()
            k = lines.index('STOP 3000')
            self.assertRegex(lines[k + 1], r'^sheetflow: stop 3000: the wall segment of \S+ record '
                             r'\d+ has X\d = [-0-9.]+, outside the grid\'s [-0-9.]+ to [-0-9.]+; ')
            summary = read_json(os.path.join(run_dir, 'run-summary.json'))
            self.assertEqual(list(summary), SUMMARY_KEYS)
            self.assertEqual(summary['status'], 'failed')
            self.assertEqual(summary['exit_status'], 1)
            self.assertEqual(summary['end_reason'], 'failed')
            self.assertEqual(summary['error'], 'STOP 3000: ' + lines[k + 1][len('sheetflow: stop 3000: '):])

    def test_input_failure_writes_a_failed_summary_with_the_error_line(self):
        with tempfile.TemporaryDirectory() as tmp:
            p = run('sheetflow', [tmp], cwd=BUILD)
            self.assertEqual(p.returncode, 2)
            line = p.stderr.decode().strip()
            self.assertEqual(line, 'sheetflow: error: cannot open "2-d.dat" on unit 9: no such file')
            summary = read_json(os.path.join(tmp, 'run-summary.json'))
            self.assertEqual((summary['status'], summary['exit_status'], summary['error']),
                             ('failed', 2, line))


def volume_records(path):
    return [[float(v) for v in ln.split()] for ln in read_bytes(path).decode().splitlines()
            if ln.strip()]


class RunSummaryValues(unittest.TestCase):
    def test_summary_of_a_closed_box_agrees_with_the_runs_own_files(self):
        with tempfile.TemporaryDirectory() as tmp:
            run_dir = copy_case('sheetflow-focus-rain-closed', tmp)
            p = run('sheetflow', ['-q', '--threads', '3', run_dir], cwd=tmp, stdin=b'\n' * 1000)
            self.assertEqual(p.returncode, 0)
            s = read_json(os.path.join(run_dir, 'run-summary.json'))
            self.assertEqual(list(s), SUMMARY_KEYS)
            self.assertEqual((s['program'], s['version'], s['status'], s['exit_status'], s['error']),
                             ('sheetflow', suite_version(), 'finished', 0, None))
            self.assertEqual(s['threads'], 3)

            # Steps: the console's free-form line after the lateral volume gives the range.
            console = p.stdout.decode('latin-1').splitlines()
            k = next(i for i, ln in enumerate(console) if 'Lateral Flow VOLUME DIISUM' in ln)
            first, last = (int(v) for v in console[k + 1].split())
            self.assertEqual(s['steps'], last - first + 1)

            # Volumes: the last balance record of FOR100.DAT, written at every report time.
            t, inflow, stored, _, pumped = volume_records(os.path.join(run_dir, 'FOR100.DAT'))[-1]
            v = s['volumes_m3']
            self.assertAlmostEqual(v['inflow'], inflow, delta=0.006)
            self.assertAlmostEqual(v['stored'], stored, delta=0.006)
            self.assertAlmostEqual(v['outflow'], pumped, delta=0.006)
            self.assertGreater(v['inflow'], 0.0)
            self.assertAlmostEqual(v['balance_error_percent'],
                                   100.0 * (v['inflow'] - v['stored'] - v['outflow']) / v['inflow'],
                                   places=9)

            # Span: the run ends at its last step; t of the last report in hours here.
            self.assertLessEqual(s['simulated_end_s'], s['requested_end_s'] + 1e-9)
            self.assertAlmostEqual(s['simulated_end_s'] / 3600.0, t, delta=0.0006)
            self.assertEqual(s['end_reason'], 'end_time')

            # Cells and speed.
            self.assertGreater(s['cells'], 0)
            self.assertGreater(s['cell_steps_per_second'], 0.0)
            self.assertGreater(s['wall_time_s'], 0.0)

            # The peak is at least every peak of the end-of-run grid FOR080.DAT (text form:
            # header, label, Z, label, peak depth above minimum_depth).
            text = read_bytes(os.path.join(run_dir, 'FOR080.DAT')).decode().split()
            ncols, nrows = int(text[0]), int(text[1])
            label = text.index('FRONT(I,J)=')
            peaks = [float(x) for x in text[label + 1:label + 1 + ncols * nrows]]
            self.assertGreaterEqual(s['peak_depth']['value_m'], max(peaks) - 0.0005)
            I, J = s['peak_depth']['I'], s['peak_depth']['J']
            self.assertTrue(1 <= I <= ncols and 1 <= J <= nrows)

            for name in s['files_written']:
                self.assertTrue(os.path.exists(os.path.join(run_dir, name)), name)
            self.assertIn('FOR100.DAT', s['files_written'])


def run_on_terminal(program, args, cwd, stdin, lang):
    """Runs with standard output and standard error on a pseudo-terminal; returns the bytes
    the terminal received (CR LF as the terminal shows it)."""
    master, slave = pty.openpty()
    env = dict(os.environ, LANG=lang, LC_ALL=lang)
    # Standard input from a file: the program may end before reading all of it.
    with tempfile.TemporaryFile() as stdin_file:
        stdin_file.write(stdin)
        stdin_file.seek(0)
        p = subprocess.Popen([exe(program)] + args, cwd=cwd, stdin=stdin_file, stdout=slave,
                             stderr=slave, env=env)
    os.close(slave)
    received = b''
    while True:
        try:
            chunk = os.read(master, 65536)
        except OSError:
            break
        if not chunk:
            break
        received += chunk
    p.wait(timeout=600)
    os.close(master)
    return p.returncode, received


class Terminal(unittest.TestCase):
    def test_big5_is_converted_on_a_utf8_terminal_only(self):
        with tempfile.TemporaryDirectory() as tmp:
            run_dir = copy_case('sheetflow-705-segment-outside', tmp)
            expected = read_bytes(os.path.join(ACCEPTANCE, 'sheetflow-705-segment-outside',
                                               'expected', 'console.txt'))
            last = expected.rstrip().splitlines()[-1].strip()
            status, shown = run_on_terminal('sheetflow', ['-q', run_dir], tmp, b'\n' * 10,
                                            'C.UTF-8')
            self.assertEqual(status, 1)
            self.assertNotIn(last, shown)
            self.assertIn(last.decode('cp950').encode('utf-8'), shown)

            status, shown = run_on_terminal('sheetflow', ['-q', run_dir], tmp, b'\n' * 10, 'C')
            self.assertEqual(status, 1)
            self.assertIn(last, shown)

    def test_progress_is_redrawn_in_place_on_a_terminal(self):
        with tempfile.TemporaryDirectory() as tmp:
            run_dir = copy_case('sheetflow-502', tmp)
            status, shown = run_on_terminal('sheetflow', [run_dir], tmp, b'\n' * 1000, 'C')
            self.assertEqual(status, 0)
            # The line is cleared before every redraw; console lines written since the last
            # redraw come between the clearing and the new progress line.
            self.assertIn(b'\r\x1b[K', shown)
            progress = re.findall(rb'sheetflow: simulated [^\r\n]*', shown)
            self.assertTrue(progress)
            self.assertIn(b'(100 %)', progress[-1])
            self.assertIn(b'sheetflow: finished: ', shown)


if __name__ == '__main__':
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    BUILD = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
