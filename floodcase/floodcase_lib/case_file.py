"""The case file (TOML): its tables and keys, each read with the name of the key in any
message, relative paths taken from the case file's folder."""
import os
import tomllib

from .errors import CaseError


class Table:
    """One table of the case file, e.g. [terrain] or one [[structures]] entry."""

    def __init__(self, values, where, case):
        self.values = values
        self.where = where  # e.g. "[terrain]" or "[[structures]] 2"
        self.case = case
        self.used = set()

    def _fail(self, key, what, value):
        raise CaseError(f"{self.case.path}: {self.where} {key}: {what}, got \"{value}\"")

    def has(self, key):
        return key in self.values

    def raw(self, key, default=None):
        self.used.add(key)
        return self.values.get(key, default)

    def text(self, key, default=None, choices=None):
        value = self.raw(key, default)
        if value is None:
            raise CaseError(f"{self.case.path}: {self.where}: the key {key} is missing")
        if not isinstance(value, str):
            self._fail(key, "expected a text", value)
        if choices is not None and value not in choices:
            self._fail(key, "expected one of " + ", ".join(choices), value)
        return value

    def number(self, key, default=None, minimum=None, above=None):
        value = self.raw(key, default)
        if value is None:
            raise CaseError(f"{self.case.path}: {self.where}: the key {key} is missing")
        if isinstance(value, bool) or not isinstance(value, (int, float)):
            self._fail(key, "expected a number", value)
        if minimum is not None and value < minimum:
            self._fail(key, f"expected at least {minimum:g}", value)
        if above is not None and value <= above:
            self._fail(key, f"expected a number above {above:g}", value)
        return float(value)

    def integer(self, key, default=None):
        value = self.raw(key, default)
        if isinstance(value, bool) or not isinstance(value, int):
            self._fail(key, "expected a whole number", value)
        return value

    def path(self, key):
        name = self.text(key)
        full = os.path.join(self.case.folder, name)
        if not os.path.exists(full):
            self._fail(key, "no such file", name)
        self.case.inputs.add(os.path.realpath(full))
        return full

    def list_of_numbers(self, key, default=()):
        value = self.raw(key, list(default))
        if not isinstance(value, list) or any(
                isinstance(v, bool) or not isinstance(v, (int, float)) for v in value):
            self._fail(key, "expected a list of numbers", value)
        return [float(v) for v in value]

    def list_of_texts(self, key, default=()):
        value = self.raw(key, list(default))
        if not isinstance(value, list) or any(not isinstance(v, str) for v in value):
            self._fail(key, "expected a list of texts", value)
        return value

    def table(self, key, required=False):
        value = self.raw(key)
        if value is None:
            if required:
                raise CaseError(f"{self.case.path}: {self.where}: the table {key} is missing")
            return None
        if not isinstance(value, dict):
            self._fail(key, "expected a table", value)
        return Table(value, f"{self.where} {key}".strip(), self.case)

    def check_all_used(self):
        unknown = sorted(set(self.values) - self.used)
        if unknown:
            raise CaseError(f"{self.case.path}: {self.where}: unknown key {unknown[0]}"
                            f" (known here: {', '.join(sorted(self.used))})")


class CaseFile:
    def __init__(self, path):
        self.path = path
        self.folder = os.path.dirname(os.path.abspath(path))
        self.inputs = {os.path.realpath(path)}  # every file the case reads
        try:
            with open(path, "rb") as handle:
                values = tomllib.load(handle)
        except OSError as error:
            raise CaseError(f"{path}: cannot open: {error.strerror}") from None
        except tomllib.TOMLDecodeError as error:
            raise CaseError(f"{path}: not a TOML case file: {error}") from None
        self.root = Table(values, "", self)

    def table(self, name, required=False):
        value = self.root.raw(name)
        if value is None:
            if required:
                raise CaseError(f"{self.path}: the table [{name}] is missing")
            return None
        if not isinstance(value, dict):
            raise CaseError(f"{self.path}: [{name}]: expected a table, got \"{value}\"")
        return Table(value, f"[{name}]", self)

    def tables(self, name):
        """The entries of an array of tables [[name]] (an empty list when absent)."""
        value = self.root.raw(name, [])
        if isinstance(value, dict):
            value = [value]
        if not isinstance(value, list) or any(not isinstance(v, dict) for v in value):
            raise CaseError(f"{self.path}: [[{name}]]: expected tables, got \"{value}\"")
        return [Table(v, f"[[{name}]] {k + 1}", self) for k, v in enumerate(value)]
