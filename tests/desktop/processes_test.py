#!/usr/bin/env python3
"""Ending a held process never reaches the process that takes its number next. It runs itself again in a
process namespace of its own, where the next number can be chosen; where none can be made, it is skipped."""

import os
import subprocess
import sys
import unittest
from pathlib import Path

from processes import end, hold, hold_tree, release, wait_ended

LAST_NUMBER = Path("/proc/sys/kernel/ns_last_pid")


def started_with_number(pid):
    """A process started so that it takes the number pid: the namespace's next number is set first."""
    LAST_NUMBER.write_text(str(pid - 1))
    process = subprocess.Popen(["sleep", "60"])
    if process.pid != pid:
        process.kill()
        process.wait()
        raise unittest.SkipTest("the number could not be chosen")
    return process


class HeldProcessTest(unittest.TestCase):
    def test_a_number_that_came_round_is_left_alone(self):
        first = subprocess.Popen(["sleep", "60"])
        held = hold(first.pid)
        first.kill()
        first.wait()  # reaped: its number is free
        stranger = started_with_number(first.pid)
        self.addCleanup(stranger.wait)
        self.addCleanup(stranger.kill)

        self.assertFalse(held.running())
        wait_ended([held], timeout=1)
        end([held])
        self.assertIsNone(stranger.poll(), "the stranger with the same number was killed")
        self.assertIsNone(hold(first.pid + 1000), "no process has that number")

    def test_a_tree_is_ended_whole(self):
        shell = subprocess.Popen(["sh", "-c", "sleep 60 & sleep 60 & wait"])
        processes = hold_tree(shell.pid)
        while len(processes) < 3:
            release(processes)
            processes = hold_tree(shell.pid)
        end(processes)
        self.assertEqual(shell.wait(5), -9)


if __name__ == "__main__":
    if os.getpid() != 1:
        namespace = ["unshare", "--pid", "--fork", "--mount-proc"]
        if subprocess.run([*namespace, "true"], capture_output=True).returncode != 0:
            print("SKIPPED: no process namespace here", file=sys.stderr)
            sys.exit(77)
        sys.exit(subprocess.run([*namespace, sys.executable, *sys.argv]).returncode)
    unittest.main(verbosity=2)
