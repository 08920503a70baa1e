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
import sys

sys.dont_write_bytecode = True  # no compiled copy written beside the sources
from serial_peer import Schedule, open_raw, serve  # noqa: E402

BANNER = "\r\nPORTPOWER READER  v1.07\r\n"


def ticket_record(moment, number):
    """The 33 characters of a ticket: moment at 6-15, number at 23-29."""
    if len(moment) != 10 or len(number) != 7:
        raise ValueError("moment YYMMDDHHMM and a 7-character number")
    return "%B1;0" + moment + "4471209" + number + "000" + "?"


class Reader:
    def __init__(self, fd):
        self.schedule = Schedule(fd)
        self.later = self.schedule.later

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
            self.schedule.flush()
            print("ECHO " + " ".join(words[1:]), flush=True)


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    reader = Reader(open_raw(sys.argv[1]))
    # The console sends nothing that a reader answers.
    return serve(reader.schedule.fd, reader.schedule, lambda data: None, reader.command)


if __name__ == "__main__":
    sys.exit(main())
