"""The report of one finished run: GeoTIFFs, quick-look maps, plots and index.html in
RUN_DIR/report/."""
import os
import re

import numpy

from . import html_page
from .errors import ReportError
from .georef import coordinate_system, model_area, placement_for_raster, placement_of_grid
from .geotiff import write_geotiff
from .maps import draw_map
from .plots import plot_station, plot_volume_balance
from .run_inputs import read_grid_file, read_name_chain, read_run_control
from .run_outputs import SNAPSHOT_CONTENT, read_end_grids, read_snapshot_rasters
from .run_summary import (check_finished, read_run_summary, summary_files, summary_rows,
                          summary_warnings)
from .series import read_station, read_volume_balance

REPORT_FOLDER = "report"
SECONDS_PER_HOUR = 3600.0
UNSAFE_NAME_CHARACTERS = re.compile(r"[^A-Za-z0-9._-]")


class RunReport:
    """Everything read from the run and everything written so far."""

    def __init__(self, run_dir, crs_option):
        self.run_dir = run_dir
        self.crs_option = crs_option
        self.out_dir = os.path.join(run_dir, REPORT_FOLDER)
        self.warnings = []
        self.page = None
        self.placements = {}

    def build(self):
        """Reads every input, writes every output; returns the path of index.html.

        Everything is read before anything is written, so that a damaged input leaves no
        half-written report."""
        if not os.path.isdir(self.run_dir):
            raise ReportError(f"{self.run_dir}: not a directory")
        self._read_inputs()
        self._read_outputs()
        self._make_out_dir()
        run_name = os.path.basename(os.path.abspath(self.run_dir))
        self.page = html_page.Page(f"Flood run report: {run_name}")
        self._write_geotiffs()
        self._draw_maps()
        self._draw_plots()
        self._fill_tables()
        index = os.path.join(self.out_dir, "index.html")
        html_page.write_page(index, self.page)
        return index

    def _read_inputs(self):
        """The run summary, the chain of names, the run control, the grid and its CRS."""
        self.summary = read_run_summary(self.run_dir, self.warnings)
        check_finished(self.summary, self.run_dir)
        chain = read_name_chain(self.run_dir)
        self.rc = read_run_control(self.run_dir, chain.run_control)
        self.chain = read_name_chain(self.run_dir, self.rc.snapshot_count,
                                     self.rc.station_output_count)
        self.grid = read_grid_file(self.run_dir, self.chain.grid, self.rc.grid_variant)
        self.inside = model_area(self.grid)
        self.crs_wkt, self.crs_source = coordinate_system(self.crs_option, self.run_dir,
                                                          self.chain.grid)
        if self.crs_wkt is None:
            self.warnings.append("no coordinate system: give --crs EPSG:nnnn or put a .prj "
                                 f"beside {self.chain.grid}; the GeoTIFFs carry none")

    def _read_outputs(self):
        """The end-of-run grids, the snapshot rasters, the volume balance and the stations."""
        self.end_grids = read_end_grids(self.run_dir, self.rc, self.grid,
                                        self.rc.time_unit_name())
        if not self.end_grids:
            self.warnings.append(f"output_mode {self.rc.output_mode} writes no end-of-run grids: "
                                 "no peak depth, time of peak or flood-front time to show")
        self.snapshots = read_snapshot_rasters(self.run_dir, self.rc, self.grid, self.chain.snapshots,
                                               self.warnings)
        self.balance = read_volume_balance(os.path.join(self.run_dir, "FOR100.DAT"),
                                           "FOR100.DAT")
        self.stations = [read_station(os.path.join(self.run_dir, name), name)
                         for name in self.chain.station_files]
        for end in self.end_grids:
            self._placement(end.grid, end.source)
        for snapshot in self.snapshots:
            self._placement(snapshot.grid, snapshot.source)

    def _make_out_dir(self):
        try:
            os.makedirs(os.path.join(self.out_dir, "snapshots"), exist_ok=True)
        except OSError as error:
            raise ReportError(f"{self.out_dir}: cannot create the report folder: "
                              f"{error.strerror}") from None

    def _placement(self, grid, source):
        """Where the raster `source` lies; checked, and warned about, once per file."""
        if source not in self.placements:
            if grid.header is None:
                self.placements[source] = placement_of_grid(self.grid)
            else:
                self.placements[source] = placement_for_raster(self.grid, grid.header, source,
                                                               self.warnings)
        return self.placements[source]

    def _geotiff(self, path, grid, source, content, unit):
        overflow = (f"{source}: {grid.overflowed} values too wide for their field (written as "
                    "asterisks) are no-data in the GeoTIFF")
        if grid.overflowed and overflow not in self.warnings:
            self.warnings.append(overflow)
        write_geotiff(path, grid.values, self.inside, self._placement(grid, source), self.crs_wkt,
                      content, unit, source)
        relative = os.path.relpath(path, self.out_dir)
        self.page.geotiffs.append((relative, f"{content} (from {source})", unit))

    def _write_geotiffs(self):
        for end in self.end_grids:
            self._geotiff(os.path.join(self.out_dir, end.key + ".tif"), end.grid, end.source,
                          end.content, end.unit)
        durations = [s for s in self.snapshots if s.prefix == "dur"]
        if durations:
            last = max(durations, key=lambda s: (s.time, s.number))
            self._geotiff(os.path.join(self.out_dir, "duration.tif"), last.grid, last.source,
                          f"flood duration up to snapshot {last.number}", "d")
        else:
            self.warnings.append("no flood-duration raster: the run wrote no raster snapshot")
        for snapshot in self.snapshots:
            content, unit = SNAPSHOT_CONTENT[snapshot.prefix]
            stem = os.path.splitext(os.path.basename(snapshot.source))[0]
            name = UNSAFE_NAME_CHARACTERS.sub("_", stem) + ".tif"
            self._geotiff(os.path.join(self.out_dir, "snapshots", name), snapshot.grid,
                          snapshot.source,
                          f"snapshot {snapshot.number} at {snapshot.time:g} "
                          f"{self.rc.time_unit_name()}: {content}", unit)

    def _end_grid(self, key):
        return next((e for e in self.end_grids if e.key == key), None)

    def _draw_maps(self):
        peak = self._end_grid("peak_depth")
        if peak is not None:
            path = os.path.join(self.out_dir, "peak_depth.png")
            shown = self.inside & (peak.grid.values > 0)
            draw_map(path, peak.grid.values, shown, self.inside,
                     self._placement(peak.grid, peak.source), "Peak depth", "peak depth (m)",
                     "Blues")
            self.page.maps.append((f"Peak depth (m) from {peak.source}; cells that stayed at "
                                   "0.00 m are left blank", path))
        front = self._end_grid("flood_front_time")
        if front is not None:
            path = os.path.join(self.out_dir, "flood_front_time.png")
            to_hours = self.rc.seconds_per_time_unit() / SECONDS_PER_HOUR
            hours = front.grid.values * to_hours
            shown = self.inside & (front.grid.values > 0)
            draw_map(path, hours, shown, self.inside, self._placement(front.grid, front.source),
                     "Flood-front time", "flood-front time (h)", "plasma")
            self.page.maps.append((f"Flood-front time (h) from {front.source}; cells whose time "
                                   "stayed 0 (never set at a snapshot) are left blank", path))

    def _draw_plots(self):
        spu = self.rc.seconds_per_time_unit()
        if self.balance.time:
            path = os.path.join(self.out_dir, "volume_balance.png")
            plot_volume_balance(path, self.balance, spu)
            self.page.plots.append(("Volume balance over time (FOR100.DAT)", path))
        else:
            self.warnings.append("FOR100.DAT holds no record: the run reached no report time")
        for number, station in enumerate(self.stations, start=1):
            if not station.time:
                self.warnings.append(f"{station.name}: no record after its header; no "
                                     "hydrograph drawn")
                continue
            path = os.path.join(self.out_dir, f"station_{number}.png")
            plot_station(path, station, spu)
            self.page.plots.append((f"Station {number} hydrograph ({station.name})", path))

    def _fill_tables(self):
        rows = summary_rows(self.summary) if self.summary else []
        rows += self._rows_from_outputs()
        self.page.summary = rows
        self.page.warnings = summary_warnings(self.summary) + self.warnings
        self.page.inputs = self._inputs_used()
        written = summary_files(self.summary)
        if written:
            self.page.tables.append(("Files the run wrote", ("file",), [(f,) for f in written]))

    def _rows_from_outputs(self):
        g, rc = self.grid, self.rc
        unit = rc.time_unit_name()
        rows = [("grid", f"{g.ncols} x {g.nrows} cells of {g.cell_dx:g} m x {g.cell_dy:g} m, "
                         f"{int(self.inside.sum())} in the model area"),
                ("lower-left corner", f"x {g.xllcorner:.2f}, y {g.yllcorner:.2f}"),
                ("coordinate system", self.crs_source),
                ("run window", f"{rc.start_time:g} to {rc.end_time:g} {unit}, time step "
                               f"{rc.time_step:g} s"),
                ("snapshot times", ", ".join(f"{t:g} {unit}" for t in rc.snapshot_times)
                 or "none"),
                ("output mode", str(rc.output_mode))]
        if self.balance.time:
            last = len(self.balance.time) - 1
            rows += [("last report time", f"{self.balance.time[last]:g} {unit}"),
                     ("inflow / stored / left the model / pumped (m³)",
                      " / ".join(f"{v[last]:,.2f}" for v in (
                          self.balance.inflow, self.balance.stored, self.balance.outflow,
                          self.balance.pumped)))]
        peak = self._end_grid("peak_depth")
        if peak is not None:
            values = numpy.where(self.inside & numpy.isfinite(peak.grid.values),
                                 peak.grid.values, -numpy.inf)
            row, col = numpy.unravel_index(numpy.argmax(values), values.shape)
            rows.append(("largest peak depth", f"{values[row, col]:.2f} m at cell "
                                               f"I={col + 1}, J={g.nrows - row}"))
        return rows

    def _inputs_used(self):
        c = self.chain
        entries = [("name file", "2-d.dat"), ("file list", c.file_list),
                   ("run-control file", c.run_control), ("grid file", c.grid),
                   ("inner-boundary file", c.inner_boundary), ("dike list", c.dikes),
                   ("manhole or rainfall file", c.stations_or_rain)]
        result = []
        for role, name in entries:
            path = os.path.join(self.run_dir, name)
            result.append((role, name, os.path.getsize(path) if os.path.isfile(path) else None))
        if self.crs_option is None and self.crs_wkt is not None:
            result.append(("coordinate system", self.crs_source,
                           os.path.getsize(os.path.join(self.run_dir, self.crs_source))))
        return result
