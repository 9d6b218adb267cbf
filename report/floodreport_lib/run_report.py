"""The report of one finished run: GeoTIFFs, quick-look maps, plots and index.html in
RUN_DIR/report/."""
import os
import re

import numpy

from . import html_page
from .check_layers import read_check_layers
from .errors import ReportError
from .key_figures import summary_balance_series
from .summary_tables import balance_table, summary_rows
from .georef import coordinate_system, model_area, placement_for_raster, placement_of_grid
from .geotiff import write_geotiff
from .maps import draw_map, value_classes
from .netcdf_output import END_VARIABLES, SNAPSHOT_VARIABLES, write_netcdf
from .plots import plot_station, plot_summary_balance, plot_volume_balance
from .run_inputs import read_grid_file, read_name_chain, read_run_control
from .run_outputs import SNAPSHOT_CONTENT, read_end_grids, read_maxima, read_snapshot_rasters
from .run_summary import check_finished, read_run_summary, summary_files, summary_warnings
from .text_safety import shown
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
        self.overlay = None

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
        self._write_netcdf()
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
        self.maxima = read_maxima(self.run_dir, self.grid, self.warnings)
        listed = self.summary.get("maxima_files") if self.summary else None
        for name in listed if isinstance(listed, list) else []:
            if not any(m.source == name for m in self.maxima):
                self.warnings.append(f"run-summary.json lists the maxima file {shown(name)}, "
                                     "which is not in the run directory")
        self.check_layers = read_check_layers(self.run_dir, self.warnings)
        if self.check_layers is not None:
            self.overlay = self.check_layers.draw
        self.balance = read_volume_balance(os.path.join(self.run_dir, "FOR100.DAT"),
                                           "FOR100.DAT")
        self.stations = [read_station(os.path.join(self.run_dir, name), name)
                         for name in self.chain.station_files]
        for end in self.end_grids + self.maxima:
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

    def _filled(self, grid):
        """False when every value inside the model area is 0: the run never set the grid."""
        values = grid.values[self.inside]
        return bool(((values != 0) & numpy.isfinite(values)).any())

    def _write_geotiffs(self):
        for end in self.end_grids + self.maxima:
            if end.key in ("time_of_peak", "time_of_max_depth") and not self._filled(end.grid):
                self.page.not_shown.append(f"{end.source} holds 0 on every cell: the run does "
                                           f"not fill it, so it gives no GeoTIFF and no map")
                continue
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

    def _write_netcdf(self):
        """results.nc: every snapshot quantity on the time axis of the snapshots the run
        reached, and every end-of-run grid the page maps or writes as a GeoTIFF."""
        fine = placement_of_grid(self.grid)
        spu = self.rc.seconds_per_time_unit()
        times = {}
        for snapshot in self.snapshots:
            times.setdefault(snapshot.number, snapshot.time)
        order = sorted(times, key=lambda k: (times[k], k))
        kept = []
        for k in order:
            if kept and times[kept[-1]] == times[k]:
                self.warnings.append(f"results.nc: snapshots {kept[-1]} and {k} have the same "
                                     f"time {times[k]:g}; only snapshot {k} is in the file")
                kept.pop()
            kept.append(k)
        snapshots = {}
        for prefix in SNAPSHOT_VARIABLES:
            rasters = {s.number: s for s in self.snapshots if s.prefix == prefix}
            if not rasters:
                continue
            moved = [s.source for s in rasters.values()
                     if self._placement(s.grid, s.source) != fine]
            if moved:
                self.warnings.append(f"results.nc: {moved[0]} lies elsewhere than the grid "
                                     f"file's cells, so {SNAPSHOT_VARIABLES[prefix][0]} is left "
                                     "out of it")
                continue
            snapshots[prefix] = [rasters[k].grid.values for k in kept]
        ends = []
        for end in self.end_grids + self.maxima:
            if end.key in ("time_of_peak", "time_of_max_depth") and not self._filled(end.grid):
                continue
            if self._placement(end.grid, end.source) != fine:
                self.warnings.append(f"results.nc: {end.source} lies elsewhere than the grid "
                                     "file's cells and is left out of it")
                continue
            factor = END_VARIABLES[end.key][3]
            ends.append((end.key, end.grid.values, spu if factor is None else factor))
        if not snapshots and not ends:
            return
        path = os.path.join(self.out_dir, "results.nc")
        run_name = os.path.basename(os.path.abspath(self.run_dir))
        write_netcdf(path, fine, self.inside, self.crs_wkt, f"Flood run {run_name}",
                     [times[k] * spu for k in kept] if snapshots else [], snapshots, ends)
        names = [SNAPSHOT_VARIABLES[p][0] for p in snapshots] + \
            [END_VARIABLES[key][0] for key, _, _ in ends]
        self.page.geotiffs.append(("results.nc", "NetCDF-4 (CF-1.8): " + ", ".join(names) +
                                   (f" on a time axis of {len(kept)} snapshot(s)"
                                    if snapshots else ""), "per variable"))

    def end_grid(self, key):
        return next((e for e in self.end_grids + self.maxima if e.key == key), None)

    def _map(self, key, name, title, colour_label, colour_map, caption, values=None,
             shown=None, classes=None, class_label=str):
        end = self.end_grid(key)
        values = end.grid.values if values is None else values
        shown = self.inside & (values > 0) if shown is None else shown
        path = os.path.join(self.out_dir, name)
        draw_map(path, values, shown, self.inside, self._placement(end.grid, end.source), title,
                 colour_label, colour_map, classes=classes, class_label=class_label,
                 overlay=self.overlay)
        model = "" if self.check_layers is None else \
            f"; the model from {self.check_layers.source}: {self.check_layers.counts()}"
        self.page.maps.append((f"{caption} (from {end.source}){model}", path))

    def _draw_maps(self):
        """Peak depth, speed and hazard, the times, each from one file; a grid the run did
        not fill (all 0) gives no map."""
        to_hours = self.rc.seconds_per_time_unit() / SECONDS_PER_HOUR
        # max_depth.asc holds the peak depth of every step at full precision; FOR080.DAT
        # the same quantity to 0.01 m. Only one of them is drawn.
        depth_key = "max_depth" if self.end_grid("max_depth") else "peak_depth"
        if self.end_grid(depth_key) is not None:
            self._map(depth_key, "peak_depth.png", "Peak depth", "peak depth (m)", "Blues",
                      "Peak depth (m); cells that stayed dry are left blank")
        if self.end_grid("max_speed") is not None:
            self._map("max_speed", "peak_speed.png", "Peak speed", "peak speed (m/s)",
                      "viridis", "Peak speed (m/s); cells that never moved are left blank")
        if self.end_grid("max_hazard") is not None:
            self._map("max_hazard", "peak_hazard.png", "Peak hazard: depth x (speed + 0.5)",
                      "hazard rating (m²/s)", "inferno_r",
                      "Peak of depth x (speed + 0.5) (m²/s); dry cells are left blank")
        peak_time = self.end_grid("time_of_max_depth")
        if peak_time is not None and self._filled(peak_time.grid):
            depth = self.end_grid("max_depth")
            wet = depth.grid.values > 0 if depth is not None else peak_time.grid.values > 0
            self._map("time_of_max_depth", "time_of_peak_depth.png", "Time of the peak depth",
                      "time of the peak depth (h)", "plasma",
                      "Time of the peak depth (h); cells that stayed dry are left blank",
                      values=peak_time.grid.values / SECONDS_PER_HOUR,
                      shown=self.inside & wet & numpy.isfinite(peak_time.grid.values))
        front = self.end_grid("flood_front_time")
        if front is not None:
            hours = front.grid.values * to_hours
            shown = self.inside & (front.grid.values > 0)
            # The front time is set only at snapshot times: a few distinct values, shown as
            # classes rather than on a continuous scale that suggests times in between.
            classes = value_classes(hours, shown)
            caption = "Flood-front time (h)"
            if classes is not None:
                caption += (f", {len(classes)} class(es): the front time is set only at "
                            "snapshot times")
            self._map("flood_front_time", "flood_front_time.png", "Flood-front time",
                      "flood-front time (h)", "plasma",
                      caption + "; cells whose time stayed 0 are left blank", values=hours,
                      shown=shown, classes=classes, class_label=lambda h: f"{h:g} h")

    def _draw_plots(self):
        spu = self.rc.seconds_per_time_unit()
        # The plot shows the same balance as the table: the summary's when it has one.
        series = summary_balance_series(self.summary)
        if series is not None:
            path = os.path.join(self.out_dir, "volume_balance.png")
            plot_summary_balance(path, series)
            self.page.plots.append(("Volume balance over time (run-summary.json)", path))
        elif self.balance.time:
            path = os.path.join(self.out_dir, "volume_balance.png")
            plot_volume_balance(path, self.balance, spu)
            self.page.plots.append(("Volume balance over time (FOR100.DAT)", path))
        else:
            self.warnings.append("FOR100.DAT holds no record: the run reached no report time")
        for station_number, station in enumerate(self.stations, start=1):
            if not station.time:
                self.warnings.append(f"{station.name}: no record after its header; no "
                                     "hydrograph drawn")
                continue
            path = os.path.join(self.out_dir, f"station_{station_number}.png")
            plot_station(path, station, spu)
            self.page.plots.append((f"Station {station_number} hydrograph ({station.name})",
                                    path))

    def _fill_tables(self):
        self.page.summary = [(label, "" if value is None else str(value))
                             for label, value in summary_rows(self)]
        self.page.balance = balance_table(self)
        self.page.warnings = summary_warnings(self.summary) + self.warnings
        self.page.inputs = self._inputs_used()
        self.page.files_written = summary_files(self.summary)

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
