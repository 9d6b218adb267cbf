"""Command line of floodreport: parses the options, builds the report, and turns a
ReportError into one line on standard error and the exit status."""
import argparse
import sys

from .errors import ReportError
from .text_safety import message_line

PROGRAM = "floodreport"
EXIT_OK = 0
EXIT_INPUT = 1
EXIT_USAGE = 2
DESCRIPTION = """Builds a report of a finished sheetflow run: GeoTIFFs of peak depth,
flood-front time, duration, the per-cell maxima (--maxima) and every raster snapshot;
results.nc (NetCDF, CF conventions) of the snapshots on a time axis and the end-of-run grids;
PNG maps of peak depth, speed, hazard and flood-front time with the model's structures from
check/check.gpkg when it exists; plots of the volume balance and of every station; and one
self-contained index.html, all in RUN_DIR/report/. A run that has not finished (still
running, killed, stopped, failed) is refused. With --ensemble DIR, shows the maps and the
scenario table that floodens collect wrote into DIR/collect/, in DIR/report/."""
EPILOG = """exit status:
  0  report written; its index.html is printed on standard output
  1  an input is missing or damaged, or an output cannot be written
     (one line on standard error names the file, line and value)
  2  the command line is wrong"""


class _Parser(argparse.ArgumentParser):
    def error(self, message):
        sys.stderr.write(f"{PROGRAM}: error: {message_line(message)} (see --help)\n")
        sys.exit(EXIT_USAGE)


def make_parser(version):
    parser = _Parser(prog=PROGRAM, description=DESCRIPTION, epilog=EPILOG,
                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("run_dir", nargs="?", metavar="RUN_DIR",
                        help="directory of the finished run (default: the current directory)")
    parser.add_argument("--crs", metavar="EPSG:nnnn",
                        help="coordinate system of the grid; without it a .prj beside the grid "
                             "file is used when there is one")
    parser.add_argument("-e", "--ensemble", metavar="DIR",
                        help="report the ensemble maps of DIR/collect/ instead of a run")
    parser.add_argument("-q", "--quiet", action="store_true",
                        help="do not print the path of index.html (warnings still go to "
                             "standard error)")
    parser.add_argument("-V", "--version", action="version", version=f"{PROGRAM} {version}")
    return parser


def main(argv, version):
    parser = make_parser(version)
    args = parser.parse_args(argv)
    if args.ensemble is not None and args.run_dir is not None:
        parser.error("give either RUN_DIR or --ensemble DIR, not both")
    try:
        if args.ensemble is not None:
            from .ensemble_report import build_ensemble_report
            index, warnings = build_ensemble_report(args.ensemble)
        else:
            from .run_report import RunReport
            report = RunReport(args.run_dir or ".", args.crs)
            index = report.build()
            warnings = report.warnings
    except ImportError as error:
        sys.stderr.write(f"{PROGRAM}: error: cannot load \"{error.name}\"; install python3-gdal "
                         "and python3-matplotlib\n")
        return EXIT_INPUT
    except ReportError as error:
        sys.stderr.write(f"{PROGRAM}: error: {message_line(error)}\n")
        return EXIT_INPUT
    except MemoryError:
        sys.stderr.write(f"{PROGRAM}: error: out of memory while reading the run's outputs\n")
        return EXIT_INPUT
    except Exception as error:  # noqa: BLE001 - one line, never a traceback, even for a fault
        sys.stderr.write(f"{PROGRAM}: error: unexpected failure, please report it: "
                         f"{message_line(f'{type(error).__name__}: {error}')}\n")
        return EXIT_INPUT
    for warning in warnings:
        sys.stderr.write(f"{PROGRAM}: warning: {message_line(warning)}\n")
    if not args.quiet:
        print(f"report written: {index}")
    return EXIT_OK
