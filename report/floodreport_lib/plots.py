"""Plots of the time series: the volume balance and one hydrograph per station, time in
hours on the x axis."""
import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as pyplot  # noqa: E402

from .errors import ReportError  # noqa: E402

SECONDS_PER_HOUR = 3600.0


def _save(figure, path):
    try:
        figure.tight_layout()
        figure.savefig(path, dpi=100)
    except OSError as error:
        raise ReportError(f"{path}: cannot write the plot: {error.strerror}") from None
    finally:
        pyplot.close(figure)


def hours(times, seconds_per_time_unit):
    return [t * seconds_per_time_unit / SECONDS_PER_HOUR for t in times]


def plot_volume_balance(path, balance, seconds_per_time_unit):
    figure, axes = pyplot.subplots(figsize=(8, 4.5))
    t = hours(balance.time, seconds_per_time_unit)
    axes.plot(t, balance.inflow, label="inflow")
    axes.plot(t, balance.stored, label="stored on the grid")
    axes.plot(t, balance.outflow, label="inflow less stored")
    axes.plot(t, balance.pumped, label="pumped out", linestyle="--")
    axes.set_xlabel("simulated time (h)")
    axes.set_ylabel("volume (m³)")
    axes.set_title("Volume balance (FOR100.DAT)")
    axes.grid(True, alpha=0.3)
    axes.legend(fontsize="small")
    _save(figure, path)


def plot_summary_balance(path, series):
    """The balance of run-summary.json: `series` holds the times in seconds and, per key of
    each entry, its cumulative volume (NaN where the entry had none or a value that is not
    finite)."""
    figure, axes = pyplot.subplots(figsize=(8, 4.5))
    t = [s / SECONDS_PER_HOUR for s in series["time_s"]]
    came_in = [sum(v) for v in zip(series["rain_m3"], series["inflow_m3"], series["break_m3"],
                                   series["boundary_in_m3"])]
    axes.plot(t, came_in, label="in: rain, inflows, breaks, over open boundaries")
    axes.plot(t, series["stored_m3"], label="stored on the grid")
    axes.plot(t, series["boundary_out_m3"], label="out over open boundaries")
    axes.plot(t, series["pumped_m3"], label="pumped out", linestyle="--")
    axes.plot(t, series["residual_m3"], label="residual", color="black", linewidth=0.8)
    axes.set_xlabel("simulated time (h)")
    axes.set_ylabel("volume since the start (m³)")
    axes.set_title("Volume balance (run-summary.json)")
    axes.grid(True, alpha=0.3)
    axes.legend(fontsize="small")
    _save(figure, path)


def plot_station(path, station, seconds_per_time_unit):
    figure, axes = pyplot.subplots(figsize=(8, 4))
    t = hours(station.time, seconds_per_time_unit)
    axes.plot(t, station.stage, label="water stage")
    axes.plot(t, station.ground, label="ground elevation", color="saddlebrown", linestyle="--")
    axes.set_xlabel("simulated time (h)")
    axes.set_ylabel("level (m)")
    axes.set_title(f"Station hydrograph: {station.name}")
    axes.grid(True, alpha=0.3)
    axes.legend(fontsize="small")
    _save(figure, path)
