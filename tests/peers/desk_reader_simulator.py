#!/usr/bin/env python3
"""A desk ticket reader on a serial device (one end of a socat pseudo-terminal
pair), for testing the pay desk against. With nothing but os and termios it
writes what a magnetic ticket reader sends: its banner once powered, and each
reading as plain characters ending in "?": 33 for a whole ticket, 9 when the
ticket could be read on one side only.

    desk_reader_simulator.py DEVICE

A pseudo-terminal has no modem lines, so the reader cannot see the console
raise them: the test says when the banner goes out. Commands, one per line on
standard input:
    banner [TEXT]          writes the banner (by default one holding
                           "PORTPOWER READER"), or TEXT in its place
    ticket YYMMDDHHMM NUM  writes a whole ticket: entry moment, internal
                           number (7 characters), in one write
    short                  writes a one-sided reading (9 characters)
    text TEXT              writes TEXT as it is
    parts MS HEX HEX ...   writes each HEX chunk, MS milliseconds apart
    raw HEX                writes the bytes in one write
    echo TEXT              prints "ECHO TEXT" once every command before it is done
"READY" is printed first.
"""
import os
import select
import sys
import termios
import time
import tty

BANNER = "\r\nPORTPOWER READER  v1.07\r\n"


def ticket_record(moment, number):
    """The 33 characters of a ticket: moment at 6-15, number at 23-29."""
    if len(moment) != 10 or len(number) != 7:
        raise ValueError("moment YYMMDDHHMM and a 7-character number")
    return "%B1;0" + moment + "4471209" + number + "000" + "?"


class Reader:
    def __init__(self, fd):
        self.fd = fd
        self.scheduled = []  # (due time, bytes), in order

    def later(self, delay, data):
        due = (self.scheduled[-1][0] if self.scheduled else time.monotonic()) + delay
        self.scheduled.append((due, data))

    def due(self):
        now = time.monotonic()
        while self.scheduled and self.scheduled[0][0] <= now:
            os.write(self.fd, self.scheduled.pop(0)[1])
        return max(0.0, self.scheduled[0][0] - now) if self.scheduled else None

    def command(self, line):
        words = line.split(" ")
        what = words[0]
        if what == "banner":
            text = " ".join(words[1:]) if len(words) > 1 else BANNER
            self.later(0.0, text.encode("latin-1"))
        elif what == "ticket":
            self.later(0.0, ticket_record(words[1], words[2]).encode("latin-1"))
        elif what == "short":
            self.later(0.0, b"%B1;0123?")
        elif what == "text":
            self.later(0.0, " ".join(words[1:]).encode("latin-1"))
        elif what == "parts":
            pause = int(words[1]) / 1000.0
            for i, chunk in enumerate(words[2:]):
                self.later(pause if i else 0.0, bytes.fromhex(chunk))
        elif what == "raw":
            self.later(0.0, bytes.fromhex(words[1]))
        elif what == "echo":
            # Printed once everything asked before it has been written.
            while self.scheduled:
                wait = self.due()
                if wait:
                    time.sleep(wait)
            print("ECHO " + " ".join(words[1:]), flush=True)


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    fd = os.open(sys.argv[1], os.O_RDWR | os.O_NOCTTY)
    tty.setraw(fd)
    attrs = termios.tcgetattr(fd)
    attrs[3] &= ~termios.ECHO
    termios.tcsetattr(fd, termios.TCSANOW, attrs)
    reader = Reader(fd)
    print("READY", flush=True)
    stdin = sys.stdin.fileno()
    pending = b""
    while True:
        ready, _, _ = select.select([fd, stdin], [], [], reader.due())
        if fd in ready:
            try:
                data = os.read(fd, 4096)  # the console sends nothing a reader answers
            except OSError:
                data = b""
            if not data:
                # The console closed its end: wait for it to open again.
                time.sleep(0.01)
        if stdin in ready:
            data = os.read(stdin, 4096)
            if not data:
                return 0
            pending += data
            while b"\n" in pending:
                line, pending = pending.split(b"\n", 1)
                reader.command(line.decode("latin-1").rstrip("\r"))
        reader.due()


if __name__ == "__main__":
    sys.exit(main())
