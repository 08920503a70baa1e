#!/usr/bin/env python3
"""A turnstile hub on a serial device (one end of a socat pseudo-terminal
pair), for testing the console against. It speaks the hub's frames with
nothing but os and termios: STX, two-digit address, command text, checksum
(sum of the address and command characters modulo 256, two upper-case hex
digits), ETX.

    hub_simulator.py [--mabyc] DEVICE

It answers the hub probe "0000" from address 00 with "8000", and for each
turnstile 01..20 the probe with "8000", the configuration read "4300" with
"B206" and its six bytes, a configuration write "4206"+bytes by taking them
(no reply), "1000" with "9000" and "1106"+data with "9106"+data. Every frame
received is printed on standard output as "RX <frame text without STX/ETX>",
in the order received; "READY" comes first. Every chunk of bytes received is
also printed, as it came, as "IN <hex>".

With --mabyc it is instead a line of polled turnstiles 1..20 that share the
device: a poll is ENQ and the number ("1".."20"), a command US, number, STX,
text, ETX and a check character (the XOR of the text). A turnstile answers a
poll with ACK, or with the read queued for it (STX, text, ETX, and then it
expects the console's ACK), and acknowledges every command with ACK. It prints
"RX ENQ N", "RX CMD N TEXT OK" (or "BADCHECK"), "RX ACK" and "RX NOISE <hex>"
in the order received. Its commands:
    silent N               turnstile N answers nothing
    deaf N                 turnstile N answers polls but acknowledges no command
    normal N               turnstile N answers as above again
    read N TEXT            the next poll of N is answered with a read of TEXT
    answer N HEX           the next poll of N is answered with these bytes
    echo TEXT              as above

Commands, one per line on standard input:
    silent ADDR            ADDR (00..20) never answers
    badsum ADDR            ADDR answers with a wrong checksum
    stubborn ADDR          ADDR never takes a configuration
    limit ADDR N           ADDR stores N cards ("1106") and answers no more
    normal ADDR            ADDR answers as above again
    config ADDR HEX12      ADDR's configuration is now HEX12
    card ADDR TEXT [lower] sends a read of TEXT from ADDR in one write; with
                           "lower", TEXT is sent in lower case and checksummed so
    parts MS HEX HEX ...   writes each HEX chunk, MS milliseconds apart
    stream MS N ADDR TEXT  sends N reads of TEXT from ADDR, MS milliseconds
                           apart, answering meanwhile as usual
    raw HEX                writes the bytes in one write
    echo TEXT              prints "ECHO TEXT" once every command before it is done
"""
import os
import sys

sys.dont_write_bytecode = True  # no compiled copy written beside the sources
from serial_peer import Schedule, open_raw, serve  # noqa: E402

STX, ETX = b"\x02", b"\x03"


def checksum(text):
    return "%02X" % (sum(text.encode("latin-1")) % 256)


def frame(body, bad=False):
    cs = checksum(body)
    if bad:
        cs = "%02X" % ((int(cs, 16) + 1) % 256)
    return STX + (body + cs).encode("latin-1") + ETX


def card_frame(addr, text, lower=False):
    if lower:
        text = text.lower()
    body = addr + "CB" + ("%02X" % len(text.encode("latin-1"))) + text
    return STX + body.encode("latin-1") + checksum(body).encode("latin-1") + ETX


class Hub:
    def __init__(self, fd):
        self.fd = fd
        self.mode = {}  # address -> "silent", "badsum", "stubborn"
        self.config = {}  # address -> 12 hex digits
        self.room = {}  # address -> cards it still stores
        self.buffer = b""
        self.schedule = Schedule(fd)
        self.later = self.schedule.later

    def write(self, data):
        os.write(self.fd, data)

    def answer(self, addr, text):
        if self.mode.get(addr) == "silent":
            return
        self.write(frame(addr + text, bad=self.mode.get(addr) == "badsum"))

    def handle(self, body):
        print("RX " + body, flush=True)
        if len(body) < 4:
            return
        addr, command = body[:2], body[2:-2]
        if addr == "00":
            if command == "0000":
                self.answer(addr, "8000")
            return
        if not addr.isdigit() or not 1 <= int(addr) <= 20:
            return
        if command == "0000":
            self.answer(addr, "8000")
        elif command == "4300":
            self.answer(addr, "B206" + self.config.get(addr, "000000000000"))
        elif command.startswith("4206") and len(command) == 16:
            if self.mode.get(addr) not in ("stubborn", "silent"):
                self.config[addr] = command[4:]
        elif command == "1000":
            self.answer(addr, "9000")
        elif command.startswith("1106"):
            if addr in self.room:
                if self.room[addr] == 0:
                    return
                self.room[addr] -= 1
            self.answer(addr, "9106" + command[4:])

    def received(self, data):
        print("IN " + data.hex(), flush=True)
        self.buffer += data
        while True:
            start = self.buffer.find(STX)
            if start < 0:
                self.buffer = b""
                return
            end = self.buffer.find(ETX, start)
            if end < 0:
                self.buffer = self.buffer[start:]
                return
            body = self.buffer[start + 1:end].decode("latin-1")
            self.buffer = self.buffer[end + 1:]
            self.handle(body)

    def command(self, line):
        words = line.split()
        if not words:
            return
        what = words[0]
        if what in ("silent", "badsum", "stubborn"):
            self.mode[words[1]] = what
        elif what == "normal":
            self.mode.pop(words[1], None)
            self.room.pop(words[1], None)
        elif what == "limit":
            self.room[words[1]] = int(words[2])
        elif what == "config":
            self.config[words[1]] = words[2]
        elif what == "card":
            self.later(0.0, card_frame(words[1], words[2] if len(words) > 2 else "", "lower" in words[3:]))
        elif what == "parts":
            pause = int(words[1]) / 1000.0
            for i, chunk in enumerate(words[2:]):
                self.later(pause if i else 0.0, bytes.fromhex(chunk))
        elif what == "stream":
            pause, count = int(words[1]) / 1000.0, int(words[2])
            for i in range(count):
                self.later(pause if i else 0.0, card_frame(words[3], words[4]))
        elif what == "raw":
            self.later(0.0, bytes.fromhex(words[1]))
        elif what == "echo":
            print("ECHO " + " ".join(words[1:]), flush=True)


US, ENQ, ACK = b"\x1f", b"\x05", b"\x06"


class Mabyc:
    """Turnstiles 1..20 polled on one line."""

    def __init__(self, fd):
        self.fd = fd
        self.mode = {}  # number -> "silent", "deaf"
        self.answers = {}  # number -> [bytes] for the next polls
        self.buffer = b""
        self.schedule = Schedule(fd)

    def write(self, data):
        os.write(self.fd, data)

    def poll(self, number):
        print("RX ENQ " + number, flush=True)
        if self.mode.get(number) == "silent":
            return
        queued = self.answers.get(number)
        self.write(queued.pop(0) if queued else ACK)

    def order(self, number, text, check):
        xor = 0
        for c in text:
            xor ^= c
        ok = check == xor
        print("RX CMD %s %s %s" % (number, text.decode("latin-1"), "OK" if ok else "BADCHECK"), flush=True)
        if self.mode.get(number) not in ("silent", "deaf"):
            self.write(ACK)

    @staticmethod
    def digits(data, start):
        end = start
        while end < len(data) and data[end:end + 1].isdigit():
            end += 1
        return end

    def received(self, data):
        print("IN " + data.hex(), flush=True)
        self.buffer += data
        while self.buffer:
            first = self.buffer[:1]
            if first == ACK:
                print("RX ACK", flush=True)
                self.buffer = self.buffer[1:]
            elif first == ENQ:
                # The console writes a poll in one piece: its number ends at
                # the next character that is no digit, or with what came.
                end = self.digits(self.buffer, 1)
                self.poll(self.buffer[1:end].decode("latin-1"))
                self.buffer = self.buffer[end:]
            elif first == US:
                end = self.digits(self.buffer, 1)
                etx = self.buffer.find(ETX, end)
                if etx < 0 or len(self.buffer) < etx + 2:
                    return  # the rest is still on its way
                number = self.buffer[1:end].decode("latin-1")
                if self.buffer[end:end + 1] != STX:
                    print("RX NOISE " + self.buffer[:etx + 2].hex(), flush=True)
                else:
                    self.order(number, self.buffer[end + 1:etx], self.buffer[etx + 1])
                self.buffer = self.buffer[etx + 2:]
            else:
                print("RX NOISE " + first.hex(), flush=True)
                self.buffer = self.buffer[1:]

    def command(self, line):
        words = line.split()
        if not words:
            return
        what = words[0]
        if what in ("silent", "deaf"):
            self.mode[words[1]] = what
        elif what == "normal":
            self.mode.pop(words[1], None)
        elif what == "read":
            text = words[2].encode("latin-1") if len(words) > 2 else b""
            self.answers.setdefault(words[1], []).append(STX + text + ETX)
        elif what == "answer":
            self.answers.setdefault(words[1], []).append(bytes.fromhex(words[2]))
        elif what == "echo":
            print("ECHO " + " ".join(words[1:]), flush=True)


def main():
    args = sys.argv[1:]
    mabyc = args[:1] == ["--mabyc"]
    if mabyc:
        args = args[1:]
    if len(args) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    peer = (Mabyc if mabyc else Hub)(open_raw(args[0]))
    return serve(peer.fd, peer.schedule, peer.received, peer.command)


if __name__ == "__main__":
    sys.exit(main())
