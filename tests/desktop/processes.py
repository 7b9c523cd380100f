"""A program's processes, held by pidfd. Journeys run side by side and start processes all the time: a
process number freed by one of them comes round again to a new process elsewhere (a display server,
another journey's web process) within minutes. A number kept and signalled later can end that stranger;
a pidfd names the one process it was opened on, whatever its number becomes."""

import os
import select
import signal
import time
from pathlib import Path


def _stat(pid):
    """The state letter, parent and start time of a process, or None once it is gone."""
    try:
        fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    except OSError:
        return None
    return fields[0], int(fields[1]), int(fields[19])


def children(pid):
    """The processes whose parent is pid, as numbers: hold them before signalling any."""
    return [int(entry.name) for entry in Path("/proc").iterdir()
            if entry.name.isdigit() and (_stat(entry.name) or (None, None, None))[1] == pid]


def descendants(pid):
    return [grandchild for child in children(pid) for grandchild in [child, *descendants(child)]]


class Held:
    """One process, held: signalled and waited for through its pidfd only."""

    def __init__(self, pid, fd):
        self.pid = pid
        self.fd = fd

    def running(self):
        return not select.select([self.fd], [], [], 0)[0]

    def kill(self):
        try:
            signal.pidfd_send_signal(self.fd, signal.SIGKILL)
        except ProcessLookupError:
            pass  # it has ended

    def describe(self):
        """Its command and where it waits, for a log."""
        state = _stat(self.pid) if self.running() else None
        try:
            command = Path(f"/proc/{self.pid}/cmdline").read_bytes().replace(b"\0", b" ").decode(errors="replace")
            waits = Path(f"/proc/{self.pid}/wchan").read_text()
        except OSError:
            state = None
        if state is None:
            return f"{self.pid} (gone)"
        return f"{self.pid} {command.strip()[:120]} ({state[0]}, waiting in {waits or '-'})"

    def close(self):
        os.close(self.fd)


def hold(pid):
    """The process numbered pid now, held; None when no process has that number any more."""
    before = _stat(pid)
    if before is None:
        return None
    try:
        fd = os.pidfd_open(pid)
    except ProcessLookupError:
        return None
    # The number may have passed to another process between the look and the open: the start time tells.
    after = _stat(pid)
    if after is None or after[2] != before[2]:
        os.close(fd)
        return None
    return Held(pid, fd)


def hold_tree(pid):
    """The process and everything it started, held."""
    return [held for held in (hold(each) for each in [pid, *descendants(pid)]) if held is not None]


def wait_ended(held, timeout=30):
    """Waits until none of the held processes runs: a program's files and ports are its own until then."""
    deadline = time.time() + timeout
    while any(each.running() for each in held):
        if time.time() > deadline:
            still = [each.pid for each in held if each.running()]
            raise AssertionError(f"still running after {timeout} s: {still}")
        time.sleep(0.1)


def release(held):
    for each in held:
        each.close()


def end(held):
    """Kills the held processes that still run, waits until none does, and lets go of them."""
    try:
        for each in held:
            each.kill()
        wait_ended(held)
    finally:
        release(held)
