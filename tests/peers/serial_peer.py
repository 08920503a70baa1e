"""What the serial simulators of tests/peers share: the device (one end of a
socat pseudo-terminal pair) opened raw, writes scheduled in order, and the
loop that serves both the device and the commands on standard input."""
import os
import select
import sys
import termios
import time
import tty


class Schedule:
    """Writes to the device, each after the one before it."""

    def __init__(self, fd):
        self.fd = fd
        self.pending = []  # (due time, bytes), in order

    def later(self, delay, data):
        """Writes after what is already waiting, `delay` seconds after it."""
        due = (self.pending[-1][0] if self.pending else time.monotonic()) + delay
        self.pending.append((due, data))

    def due(self):
        """Writes what is due; the seconds until the next write, or None."""
        now = time.monotonic()
        while self.pending and self.pending[0][0] <= now:
            os.write(self.fd, self.pending.pop(0)[1])
        return max(0.0, self.pending[0][0] - now) if self.pending else None

    def flush(self):
        """Writes everything still waiting, waiting as long as it asks."""
        while self.pending:
            wait = self.due()
            if wait:
                time.sleep(wait)


def open_raw(path):
    fd = os.open(path, os.O_RDWR | os.O_NOCTTY)
    tty.setraw(fd)
    attrs = termios.tcgetattr(fd)
    attrs[3] &= ~termios.ECHO
    termios.tcsetattr(fd, termios.TCSANOW, attrs)
    return fd


def serve(fd, schedule, received, command):
    """Prints READY, then hands the device's bytes to `received` and each
    line of standard input to `command` until standard input ends."""
    print("READY", flush=True)
    stdin = sys.stdin.fileno()
    pending = b""
    while True:
        ready, _, _ = select.select([fd, stdin], [], [], schedule.due())
        if fd in ready:
            try:
                data = os.read(fd, 4096)
            except OSError:
                data = b""
            if data:
                received(data)
            else:
                # The program closed its end: wait for it to open again.
                time.sleep(0.01)
        if stdin in ready:
            data = os.read(stdin, 4096)
            if not data:
                return 0
            pending += data
            while b"\n" in pending:
                line, pending = pending.split(b"\n", 1)
                command(line.decode("latin-1").rstrip("\r"))
        schedule.due()
