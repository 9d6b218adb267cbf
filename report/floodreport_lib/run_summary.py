"""run-summary.json, written by sheetflow at the end of a run when its build writes it.

Runs from builds without it are reported from their output files alone."""
import json
import os

from .errors import ReportError

SUMMARY_NAME = "run-summary.json"


def read_run_summary(run_dir):
    """The summary as a dict, or None when the run directory holds none."""
    path = os.path.join(run_dir, SUMMARY_NAME)
    if not os.path.exists(path):
        return None
    try:
        with open(path, encoding="utf-8") as handle:
            summary = json.load(handle)
    except OSError as error:
        raise ReportError(f"{SUMMARY_NAME}: cannot open: {error.strerror}") from None
    except (ValueError, UnicodeDecodeError) as error:
        raise ReportError(f"{SUMMARY_NAME}: expected one JSON object, got a parse error: "
                          f"{error}") from None
    if not isinstance(summary, dict):
        raise ReportError(f"{SUMMARY_NAME}: expected one JSON object, got "
                          f"\"{type(summary).__name__}\"")
    return summary


def check_finished(summary):
    """A run that failed has no complete outputs to report."""
    if summary is None or summary.get("status", "finished") == "finished":
        return
    error = summary.get("error") or "no error line recorded"
    raise ReportError(f"{SUMMARY_NAME}: the run did not finish (status \"{summary.get('status')}\""
                      f", exit status {summary.get('exit_status')}): {error}")


def _number(value, digits=3):
    if isinstance(value, bool) or not isinstance(value, (int, float)):
        return str(value)
    return f"{value:,.{digits}f}" if isinstance(value, float) else f"{value:,}"


def _place(entry):
    if not isinstance(entry, dict):
        return "none"
    return (f"{_number(entry.get('value_m'))} m at cell I={entry.get('I')}, J={entry.get('J')} "
            f"(x {_number(entry.get('x'), 1)}, y {_number(entry.get('y'), 1)})")


def summary_rows(summary):
    """Rows (label, value) of the summary table, in the order a reader wants them."""
    rows = [("program version", summary.get("version")),
            ("status", f"{summary.get('status')} (exit status {summary.get('exit_status')})"),
            ("simulated span (s)", f"{_number(summary.get('simulated_start_s'))} to "
                                   f"{_number(summary.get('simulated_end_s'))} "
                                   f"(requested end {_number(summary.get('requested_end_s'))})"),
            ("why it ended there", summary.get("end_reason")),
            ("steps", _number(summary.get("steps"))),
            ("threads", _number(summary.get("threads"))),
            ("wall time (s)", _number(summary.get("wall_time_s"))),
            ("cells", _number(summary.get("cells"))),
            ("cell-steps per second", _number(summary.get("cell_steps_per_second"), 0))]
    volumes = summary.get("volumes_m3")
    if isinstance(volumes, dict):
        for key in ("inflow", "stored", "outflow"):
            rows.append((f"{key} volume (m³)", _number(volumes.get(key), 2)))
        rows.append(("balance error (%)", _number(volumes.get("balance_error_percent"), 3)))
    rows.append(("peak depth", _place(summary.get("peak_depth"))))
    if summary.get("most_negative_depth") is not None:
        rows.append(("most negative depth", _place(summary.get("most_negative_depth"))))
    return [(label, "" if value is None else str(value)) for label, value in rows]


def summary_warnings(summary):
    warnings = summary.get("warnings") if summary else None
    return [str(w) for w in warnings] if isinstance(warnings, list) else []


def summary_files(summary):
    files = summary.get("files_written") if summary else None
    return [str(f) for f in files] if isinstance(files, list) else []
