"""The one error of floodcase: a refused input, shown as one line and exit status 1."""


class CaseError(Exception):
    """An input floodcase refuses; str() is the whole message line."""
