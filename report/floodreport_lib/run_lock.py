"""Whether a live sheetflow holds a run folder: sheetflow keeps an advisory flock on
`sheetflow.lock` for its whole run, and the kernel drops it when the process dies.

The kernel's table of locks (/proc/locks) is read rather than the lock tried, so that the
report never holds the lock itself, even for a moment, and never makes a run that starts at
that moment refuse the folder."""
import fcntl
import os

PROC_LOCKS = "/proc/locks"


def lock_is_held(path):
    """True or False, or None when there is no lock file (nothing to tell from)."""
    try:
        info = os.stat(path)
    except OSError:
        return None
    held = _held_in_proc_locks(info)
    return held if held is not None else _held_by_trying(path)


def _held_in_proc_locks(info):
    try:
        with open(PROC_LOCKS, encoding="ascii", errors="replace") as handle:
            lines = handle.read().splitlines()
    except OSError:
        return None
    wanted = f"{os.major(info.st_dev):02x}:{os.minor(info.st_dev):02x}:{info.st_ino}"
    for line in lines:
        # "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; blocked waiters carry "->".
        words = line.split()
        if "->" in words or len(words) < 6:
            continue
        if words[1] == "FLOCK" and words[5].lower() == wanted:
            return True
    return False


def _held_by_trying(path):
    try:
        fd = os.open(path, os.O_RDONLY)
    except OSError:
        return None
    try:
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except OSError:
        return True
    finally:
        os.close(fd)
    return False
