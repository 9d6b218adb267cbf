"""The two tables at the top of a run's page: the run summary, one row per quantity, each
named as what it is and taken from one place (run-summary.json where it holds the figure,
else the run's input and output files), and the volume balance at every report time."""
from . import html_page
from .key_figures import (cell_text, coordinate, edge_cells, is_number, largest, number,
                          output_balance_table, summary_balance_table)
from .text_safety import cut


def summary_rows(report):
    """One row per quantity. run-summary.json gives what only the run knows (status,
    steps, speed, peak depth at full precision); the input and output files the rest."""
    s, g, rc = report.summary or {}, report.grid, report.rc
    unit = rc.time_unit_name()
    rows = []
    if s:
        rows += [("status", f"{cut(s.get('status'), 40)} (exit status "
                            f"{number(s.get('exit_status'))})"),
                 ("program", f"{cut(s.get('program', 'sheetflow'), 40)} "
                             f"{cut(s.get('version'), 40)}")]
    rows.append(("run window asked (run-control file)",
                 f"{rc.start_time:g} to {rc.end_time:g} {unit}, time step {rc.time_step:g} s"))
    if s:
        rows.append(("simulated", f"{number(s.get('simulated_start_s'))} s to "
                                  f"{number(s.get('simulated_end_s'))} s in "
                                  f"{number(s.get('steps'))} steps; ended by "
                                  f"{cut(s.get('end_reason'), 60)}"))
        rows.append(("computing", f"{number(s.get('threads'))} threads, "
                                  f"{number(s.get('wall_time_s'))} s wall time, "
                                  f"{number(s.get('cell_steps_per_second'), 0)} "
                                  "cell-steps per second"))
    rows.append(("grid", f"{g.ncols} x {g.nrows} cells of {g.cell_dx:g} m x {g.cell_dy:g} m"))
    rows.append(("cells", _cells_text(report)))
    rows += [("lower-left corner", f"x {g.xllcorner:.2f}, y {g.yllcorner:.2f}"),
             ("coordinate system", report.crs_source),
             ("snapshot times", ", ".join(f"{t:g} {unit}" for t in rc.snapshot_times)
              or "none"),
             ("output mode", str(rc.output_mode))]
    rows += _peak_rows(report)
    check = s.get("time_step_check")
    if isinstance(check, dict):
        rows += [("largest Courant number", f"{number(check.get('max_courant'))} at step "
                                            f"{number(check.get('max_courant_step'))}, cell "
                                            f"{cell_text(check.get('max_courant_cell'))}"),
                 ("oscillation of the depth field (share of the odd-even mode)",
                  f"{number(check.get('oscillation'))} at step "
                  f"{number(check.get('oscillation_step'))}"
                  + (f", cell {cell_text(check['oscillation_cell'])}"
                     if check.get("oscillation_cell") is not None else "")),
                 ("time step that keeps both under their limits",
                  f"{number(check.get('suggested_time_step_s'))} s")]
    volumes = s.get("volumes_m3")
    if not isinstance(s.get("balance"), list) and isinstance(volumes, dict):
        rows.append(("inflow less stored less pumped, in % of inflow, at the end",
                     f"{number(volumes.get('balance_error_percent'))} % (water over open "
                     "boundaries is not counted apart: it is part of this figure)"))
    return rows


def _cells_text(report):
    area = int(report.inside.sum())
    text = f"{area:,} in the model area (the grid file's row runs)"
    computed = (report.summary or {}).get("cells")
    if not is_number(computed):
        return text if computed is None else f"{text}; the run counts {number(computed)}"
    edge = edge_cells(report.inside)
    text += f"; the simulator computes {number(computed)}"
    if computed == area - edge and edge:
        text += (f": the {edge} in the last column or the last row of the grid are left "
                 "out by its sweeps")
    return text


def _peak_rows(report):
    """The largest peak depth from one source: the summary, else max_depth.asc, else
    FOR080.DAT; and the largest peak speed and hazard when the run wrote them."""
    rows = []
    peak = (report.summary or {}).get("peak_depth")
    if isinstance(peak, dict) and "value_m" in peak:
        rows.append(("largest peak depth",
                     f"{number(peak.get('value_m'))} m at cell {cell_text(peak)} "
                     f"(x {coordinate(peak.get('x'))}, y {coordinate(peak.get('y'))})"))
    wanted = [("max_speed", "largest peak speed", "m/s"),
              ("max_hazard", "largest peak of depth x (speed + 0.5)", "m²/s")]
    if not rows:
        depth_key = "max_depth" if report.end_grid("max_depth") else "peak_depth"
        wanted.insert(0, (depth_key, "largest peak depth", "m"))
    for key, label, unit_name in wanted:
        end = report.end_grid(key)
        found = largest(end.grid.values, report.inside) if end is not None else None
        if found is None:
            continue
        value, row, col = found
        digits = 2 if end.source.upper().startswith("FOR") else 3
        rows.append((label, f"{value:.{digits}f} {unit_name} at cell I={col + 1}, "
                            f"J={report.grid.nrows - row} (from {end.source})"))
    return rows


def balance_table(report):
    unit = report.rc.time_unit_name()
    table = summary_balance_table(report.summary, report.rc.seconds_per_time_unit(), unit,
                                  report.warnings)
    if table is not None:
        header, rows = table
        note = ("Cumulative volumes since the start at every report time "
                "(run-summary.json). The residual is what the scheme itself made or lost: "
                "everything that came in, less what went out, less the change in storage.")
    elif report.balance.time:
        header, rows = output_balance_table(report.balance, unit)
        note = ("Cumulative volumes at every report time (FOR100.DAT). Water over open "
                "boundaries is not counted apart: it is part of \"inflow less stored\", "
                "with the pumped volume.")
    else:
        return None
    return html_page.Table("Volume balance", header, rows, note=note,
                           numeric=tuple(range(len(header))), scroll=len(rows) > 12,
                           latest=True)
