"""The one error of floodreport: a missing or damaged input, or an output it cannot write.

The message names the file and, where it applies, the line, column and value seen; only the
command-line entry turns it into the printed line and the exit status.
"""


class ReportError(Exception):
    """A failure that ends floodreport with one line on standard error and exit status 1."""
