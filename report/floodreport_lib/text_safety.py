"""Text taken from the run's files, made safe to print and to show: control bytes escaped
(a terminal would act on ESC, CR or DEL) and long values cut, so that a damaged file gives a
readable one-line message."""
import math

VALUE_LIMIT = 60
LINE_LIMIT = 600


def escape_controls(text):
    """`text` with every C0 control character, DEL and the C1 controls written as \\xNN."""
    return "".join(f"\\x{ord(c):02x}" if ord(c) < 0x20 or 0x7f <= ord(c) < 0xa0 else c
                   for c in str(text))


def cut(text, limit):
    text = str(text)
    if len(text) <= limit:
        return text
    return f"{text[:limit]}... ({len(text)} characters)"


def shown(value, limit=VALUE_LIMIT):
    """A value as quoted in a message: in double quotes, escaped, at most `limit`
    characters of it."""
    return f"\"{cut(escape_controls(value), limit)}\""


def message_line(text):
    """One printable line: escaped (so a newline in a value cannot start a second line) and
    cut at LINE_LIMIT characters."""
    return cut(escape_controls(text), LINE_LIMIT)


def finite_as_float32(value):
    """True when `value` is a finite number that a 32-bit real holds."""
    return math.isfinite(value) and abs(value) <= FLOAT32_MAX


FLOAT32_MAX = 3.4028234663852886e38
