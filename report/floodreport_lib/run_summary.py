"""run-summary.json, which sheetflow writes at the start of a run ("status": "running") and
rewrites at its end.

Runs from builds without it are reported from their output files alone."""
import json
import math
import os

from .errors import ReportError
from .run_lock import lock_is_held
from .text_safety import cut, shown

SUMMARY_NAME = "run-summary.json"
LOCK_NAME = "sheetflow.lock"
NOT_FINITE = "not finite"


class NotFinite:
    """A number of the summary that is NaN or infinite (JSON's NaN and Infinity, or a figure
    too large for a double): shown as "not finite", never as nan or inf."""

    def __init__(self, text):
        self.text = text

    def __str__(self):
        return NOT_FINITE


def _float_or_not_finite(text):
    value = float(text)
    return value if math.isfinite(value) else NotFinite(text)


def read_run_summary(run_dir, warnings):
    """The summary as a dict, or None when the run directory holds none; a warning for every
    number in it that is not finite."""
    path = os.path.join(run_dir, SUMMARY_NAME)
    if not os.path.exists(path):
        return None
    try:
        with open(path, encoding="utf-8") as handle:
            summary = json.load(handle, parse_constant=NotFinite,
                                parse_float=_float_or_not_finite)
    except OSError as error:
        raise ReportError(f"{SUMMARY_NAME}: cannot open: {error.strerror}") from None
    except (ValueError, UnicodeDecodeError, RecursionError) as error:
        raise ReportError(f"{SUMMARY_NAME}: expected one JSON object, got a parse error: "
                          f"{cut(error, 120)}") from None
    if not isinstance(summary, dict):
        raise ReportError(f"{SUMMARY_NAME}: expected one JSON object, got "
                          f"\"{type(summary).__name__}\"")
    for where, value in _not_finite_numbers(summary, ""):
        warnings.append(f"{SUMMARY_NAME}: {where} is not a finite number; the page shows it "
                        f"as \"{NOT_FINITE}\"")
    return summary


def _not_finite_numbers(value, where):
    if isinstance(value, NotFinite):
        yield where, value
    elif isinstance(value, dict):
        for key, item in value.items():
            yield from _not_finite_numbers(item, f"{where}.{key}" if where else str(key))
    elif isinstance(value, list):
        for index, item in enumerate(value):
            yield from _not_finite_numbers(item, f"{where}[{index}]")


def check_finished(summary, run_dir):
    """Only a finished run has complete outputs; every other state is refused with what it
    means for the user."""
    if summary is None:
        return
    status = summary.get("status", "finished")
    if status == "finished":
        return
    said = f"status {shown(status)}"
    if status == "running":
        held = lock_is_held(os.path.join(run_dir, LOCK_NAME))
        started = _started(summary)
        if held is True:
            raise ReportError(f"{SUMMARY_NAME}: the run is still running ({said}{started}); "
                              "report it when it has finished")
        if held is False:
            raise ReportError(f"{SUMMARY_NAME}: the run stopped without finishing ({said}"
                              f"{started}, and no process holds {LOCK_NAME}): it was killed or "
                              "crashed, its outputs are incomplete; run it again")
        raise ReportError(f"{SUMMARY_NAME}: the run has not finished ({said}{started}): it is "
                          "still running or was killed; its outputs are incomplete")
    reached = summary.get("simulated_end_s")
    if status in ("stopped", "checkpointed"):
        at = "" if not isinstance(reached, (int, float)) or isinstance(reached, bool) else \
            f" at {reached:g} s"
        resume = " after writing a checkpoint; resume it with sheetflow --restart" \
            if status == "checkpointed" else ""
        raise ReportError(f"{SUMMARY_NAME}: the run was stopped{at} before its end ({said}"
                          f"){resume}; its outputs are incomplete")
    error = summary.get("error") or "no error line recorded"
    raise ReportError(f"{SUMMARY_NAME}: the run did not finish ({said}, exit status "
                      f"{cut(summary.get('exit_status'), 20)}): {cut(error, 300)}")


def _started(summary):
    for key in ("started_at", "start_time", "started"):
        if isinstance(summary.get(key), str):
            return f", started {cut(summary[key], 40)}"
    return ""


def summary_warnings(summary):
    warnings = summary.get("warnings") if summary else None
    return [str(w) for w in warnings] if isinstance(warnings, list) else []


def summary_files(summary):
    files = summary.get("files_written") if summary else None
    return [str(f) for f in files] if isinstance(files, list) else []
