"""Figures as the page's tables show them: numbers, cells, the largest value of a grid, and
the volume balance from run-summary.json or FOR100.DAT, each named as what it is."""
import math

import numpy

from .run_summary import NOT_FINITE, NotFinite
from .text_safety import cut

# The balance that sheetflow keeps in run-summary.json at every report time: cumulative
# volumes since the start, in the order the table shows them.
BALANCE_COLUMNS = (("rain_m3", "rain (m³)"),
                   ("inflow_m3", "point inflows (m³)"),
                   ("break_m3", "dike breaks (m³)"),
                   ("boundary_in_m3", "in over open boundaries (m³)"),
                   ("boundary_out_m3", "out over open boundaries (m³)"),
                   ("pumped_m3", "pumped out (m³)"),
                   ("clipped_m3", "added by clipping negative depths (m³)"),
                   ("stored_m3", "stored on the grid (m³)"),
                   ("residual_m3", "residual (m³)"),
                   ("residual_percent", "residual (%)"))


def number(value, digits=3):
    """A figure as the page shows it; anything that is not a number is shown as it is."""
    if isinstance(value, NotFinite):
        return NOT_FINITE
    if isinstance(value, bool) or not isinstance(value, (int, float)):
        return cut(value, 80)
    if isinstance(value, float) and not math.isfinite(value):
        return NOT_FINITE
    return f"{value:,.{digits}f}" if isinstance(value, float) else f"{value:,}"


def coordinate(value):
    """A map coordinate in metres to the decimetre, whether the summary wrote it as an
    integer or a real."""
    return number(float(value), 1) if is_number(value) else number(value)


def is_number(value):
    return isinstance(value, (int, float)) and not isinstance(value, bool) and \
        math.isfinite(value)


def cell_text(entry):
    """A cell named in the summary: {"I": .., "J": ..} or a plain value."""
    if isinstance(entry, dict):
        return f"I={cut(entry.get('I'), 12)}, J={cut(entry.get('J'), 12)}"
    if isinstance(entry, list) and len(entry) == 2:
        return f"I={cut(entry[0], 12)}, J={cut(entry[1], 12)}"
    return cut(entry, 40)


def largest(values, inside):
    """(value, row, col) of the largest finite value inside the model area, or None."""
    masked = numpy.where(inside & numpy.isfinite(values), values, -numpy.inf)
    if not numpy.isfinite(masked).any():
        return None
    row, col = numpy.unravel_index(numpy.argmax(masked), masked.shape)
    return float(masked[row, col]), int(row), int(col)


def edge_cells(inside):
    """Model-area cells in the last column or the last (northern) row of the grid: the
    simulator's sweeps of one direction leave them out."""
    edge = numpy.zeros(inside.shape, dtype=bool)
    edge[:, -1] = True
    edge[0, :] = True
    return int((inside & edge).sum())


def residual(value, digits):
    """A residual, which is at round-off when the balance closes: to `digits` decimals, or
    in exponent form when it is smaller than they show (so that it never reads "-0.00")."""
    if is_number(value) and value != 0 and abs(value) < 0.5 * 10 ** -digits:
        return f"{value:.1e}"
    return number(value, digits)


def summary_balance_series(summary):
    """{key: [value per entry]} of the summary's balance, NaN for what is missing or not a
    finite number; None without a balance list."""
    entries = summary.get("balance") if summary else None
    if not isinstance(entries, list):
        return None
    entries = [e for e in entries if isinstance(e, dict) and is_number(e.get("time_s"))]
    if not entries:
        return None
    keys = ["time_s"] + [key for key, _ in BALANCE_COLUMNS]
    return {k: [float(e[k]) if is_number(e.get(k)) else math.nan for e in entries]
            for k in keys}


def summary_balance_table(summary, seconds_per_unit, unit, warnings):
    """(header, rows) of run-summary.json's "balance", or None when it holds none."""
    entries = summary.get("balance") if summary else None
    if entries is None:
        return None
    if not isinstance(entries, list):
        warnings.append("run-summary.json: \"balance\" is not a list; the balance is taken "
                        "from FOR100.DAT")
        return None
    header = (f"time ({unit})",) + tuple(label for _, label in BALANCE_COLUMNS)
    rows = []
    for index, entry in enumerate(entries):
        if not isinstance(entry, dict):
            warnings.append(f"run-summary.json: balance[{index}] is not an object; left out")
            continue
        time = entry.get("time_s")
        shown_time = number(time / seconds_per_unit, 3) if is_number(time) else number(time)
        row = [shown_time]
        for key, _ in BALANCE_COLUMNS:
            digits = 3 if key == "residual_percent" else 2
            format_value = residual if key.startswith("residual") else number
            value = entry.get(key)
            # Volumes are shown to the centimetre whether the summary wrote 0 or 0.0.
            value = float(value) if is_number(value) else value
            row.append(format_value(value, digits) if key in entry else "")
        rows.append(tuple(row))
    return header, rows


def output_balance_table(balance, unit):
    """(header, rows) of FOR100.DAT: what the simulator writes at every report time."""
    header = (f"time ({unit})", "inflow (m³)", "stored on the grid (m³)",
              "inflow less stored (m³)", "pumped out (m³)")
    def shown(value, digits):
        # NaN here is a field the simulator wrote as asterisks.
        return "*** (too wide for its field)" if math.isnan(value) else number(value, digits)
    rows = [(shown(t, 3), shown(i, 2), shown(s, 2), shown(o, 2), shown(p, 2))
            for t, i, s, o, p in zip(balance.time, balance.inflow, balance.stored,
                                     balance.outflow, balance.pumped)]
    return header, rows
