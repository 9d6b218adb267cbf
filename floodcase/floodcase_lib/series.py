"""Time series from CSV files: a header line naming the columns, a `time` column in the run's
time unit, one column per series; resampled to the whole time units 0 .. NT the suite's
series hold (linear between the given times, 0 outside them)."""
import csv
import math
import os

from .errors import CaseError


class SeriesFile:
    def __init__(self, path):
        self.path = path
        self.label = os.path.basename(path)
        try:
            with open(path, newline="", encoding="utf-8-sig") as handle:
                rows = list(csv.reader(handle))
        except OSError as error:
            raise CaseError(f"{path}: cannot open: {error.strerror}") from None
        rows = [r for r in rows if any(cell.strip() for cell in r)]
        if len(rows) < 2:
            raise CaseError(f"{self.label}: expected a header line and at least one row of values")
        self.names = [name.strip() for name in rows[0]]
        if "time" not in self.names:
            raise CaseError(f"{self.label} line 1: expected a column named time, got "
                            f"\"{','.join(self.names)}\"")
        self.columns = {name: [] for name in self.names}
        for number, row in enumerate(rows[1:], start=2):
            if len(row) != len(self.names):
                raise CaseError(f"{self.label} line {number}: expected {len(self.names)} values, "
                                f"got \"{','.join(row)}\"")
            for name, cell in zip(self.names, row):
                try:
                    value = float(cell)
                except ValueError:
                    value = math.nan
                if not math.isfinite(value):
                    raise CaseError(f"{self.label} line {number} column {name}: expected a "
                                    f"number, got \"{cell.strip()}\"")
                self.columns[name].append(value)
        times = self.columns["time"]
        for k in range(1, len(times)):
            if times[k] <= times[k - 1]:
                raise CaseError(f"{self.label} line {k + 2} column time: expected times that "
                                f"rise, got \"{times[k]:g}\" after \"{times[k - 1]:g}\"")

    def value_names(self):
        return [name for name in self.names if name != "time"]

    def column(self, name, where):
        if name not in self.columns or name == "time":
            raise CaseError(f"{where}: no column \"{name}\" in {self.label} (it has "
                            f"{', '.join(self.value_names())})")
        return self.columns[name]

    def last_time(self):
        return self.columns["time"][-1]

    def at_whole_units(self, name, count, where):
        """The series `name` at the times 0, 1, .., count - 1."""
        times = self.columns["time"]
        values = self.column(name, where)
        out = []
        for t in range(count):
            out.append(_interpolate(times, values, float(t)))
        return out


def _interpolate(times, values, t):
    if t < times[0] or t > times[-1]:
        return 0.0
    for k in range(1, len(times)):
        if t <= times[k]:
            share = (t - times[k - 1]) / (times[k] - times[k - 1])
            return values[k - 1] + share * (values[k] - values[k - 1])
    return values[0]
