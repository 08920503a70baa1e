#!/usr/bin/env python3
"""A plain HTTP/1.1 server written on raw sockets, for the update download
and the remote-support launcher. It answers each request once and closes the
connection, as the update server does, and writes the bytes of every request
to stdout as "REQUEST <hex>" (so the tests see the request exactly).

Listens on --host (127.0.0.1) and --port (0: a free one), printed as
"PORT n". A path is /<mode>/<name>; the body is the file <name> of --folder
(404 when missing). Modes:
  length        200 with Content-Length
  chunked       200 in the chunked coding (an extension and a trailer too)
  lowerchunked  the same with the header names in lower case
  close         200 without a length: the body ends at the close
  short         200 announcing 100 bytes more than it sends
  extra         200 with its length, the body followed by a CR LF in the same
                send (more than the length announced)
  interim       a 100 Continue and a 103 Early Hints, then 200 with its length
  lfonly        200 with its length, the header's lines ended by LF alone
  badchunk      200 chunked with a chunk size that is no number
  nolast        200 chunked without its last chunk
  stallonce     the first time: the header and half the body, then silence
                until the client goes; afterwards as length
  s301 s404 s500  that status
  msdos         200 as application/x-msdos-program
  msdoscharset  the same with "; charset=binary"
  xml           200 as text/xml
  endless       200 without a length, then bytes without end (up to 128 MiB)
                until the client goes
  endlesschunked  the same in the chunked coding
  huge          200 announcing a length of 1 TiB, then bytes as endless
  drip          200 as application/x-msdos-program with its length, then the
                body a byte every --drip seconds (1), until it is all sent or
                the client goes
  slow          the same in pieces of SLOW_PIECE bytes every SLOW_SECONDS: a
                slow line that still keeps a pace
  mute          reads the request and answers nothing until the client goes
  endlessheader 200, then one header line without end: 64 KiB every 10 ms
                (up to 128 MiB) until the client goes
  slowheader    200, then header lines of 100 bytes every 50 ms, never the
                header's end, up to 60000 bytes, then silence until the
                client goes: a header under any bound that keeps a pace
  loop          302 to its own address
  page          200 as text/html: a server's error page
anything else is 200 as application/octet-stream.
For each answer of the endless, dripping and header kinds it logs
"SENT <path> <n>": how many bytes went out before the client stopped them (or
the end came).
"""
import argparse
import os
import socket
import socketserver
import sys
import threading
import time

STALLED = set()
LOCK = threading.Lock()
ENDLESS_CAP = 128 << 20
PIECE = b"x" * 65536
SLOW_PIECE = 16384
SLOW_SECONDS = 0.5


def response(status, reason, headers, body=b""):
    head = "HTTP/1.1 %d %s\r\n" % (status, reason)
    for name, value in headers:
        head += "%s: %s\r\n" % (name, value)
    return head.encode("latin-1") + b"\r\n" + body


def chunked(body, bad=False, last=True, size=1000):
    out = b""
    for i in range(0, len(body), size):
        piece = body[i:i + size]
        ext = ";n=%d" % i if i == 0 else ""
        out += ("%x%s\r\n" % (len(piece), ext)).encode() + piece + b"\r\n"
        if bad and i == 0:
            out += b"zz\r\n"
    if last:
        out += b"0\r\nX-Fi: 1\r\n\r\n"
    return out


def endless(sock, path, head, chunked):
    sent = 0
    try:
        sock.sendall(head)
        sent += len(head)
        while sent < ENDLESS_CAP:
            piece = (b"%x\r\n" % len(PIECE)) + PIECE + b"\r\n" if chunked else PIECE
            sock.sendall(piece)
            sent += len(piece)
    except OSError:
        pass
    print("SENT %s %d" % (path, sent), flush=True)


def header_without_end(sock, path, slow):
    """The status line, then header bytes that never reach the empty line."""
    sent = 0
    try:
        start = b"HTTP/1.1 200 OK\r\n"
        sock.sendall(start)
        sent += len(start)
        if slow:
            line = 0
            while sent + 100 <= 60000:
                piece = (b"X-Pad-%05d: " % line).ljust(98, b"a") + b"\r\n"
                sock.sendall(piece)
                sent += len(piece)
                line += 1
                time.sleep(0.05)
            while sock.recv(65536):
                pass
        else:
            sock.sendall(b"X-Long: ")
            sent += 8
            while sent < ENDLESS_CAP:
                sock.sendall(PIECE)
                sent += len(PIECE)
                time.sleep(0.01)
    except OSError:
        pass
    print("SENT %s %d" % (path, sent), flush=True)


def paced(sock, path, head, body, piece, seconds):
    """The header and a first piece at once, then a piece every `seconds`."""
    sent = 0
    try:
        sock.sendall(head)
        sent += len(head)
        for i in range(0, len(body), piece):
            if i:
                time.sleep(seconds)
            sock.sendall(body[i:i + piece])
            sent += len(body[i:i + piece])
        sock.shutdown(socket.SHUT_WR)
    except OSError:
        pass
    print("SENT %s %d" % (path, sent), flush=True)


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        data = b""
        while b"\r\n\r\n" not in data:
            piece = self.request.recv(65536)
            if not piece:
                return
            data += piece
        print("REQUEST " + data.hex(), flush=True)
        line = data.split(b"\r\n", 1)[0].decode("latin-1")
        parts = line.split(" ")
        path = parts[1] if len(parts) > 1 else "/"
        bits = path.split("?", 1)[0].split("/")
        mode = bits[1] if len(bits) > 2 else ""
        name = os.path.basename(bits[-1])
        try:
            with open(os.path.join(self.server.folder, name), "rb") as f:
                body = f.read()
        except OSError:
            body = None
        close = ("Connection", "close")
        octet = ("Content-Type", "application/octet-stream")
        if mode in ("endless", "endlesschunked", "huge"):
            headers = [octet, close]
            if mode == "endlesschunked":
                headers.append(("Transfer-Encoding", "chunked"))
            if mode == "huge":
                headers.append(("Content-Length", str(1 << 40)))
            endless(self.request, path, response(200, "OK", headers), mode == "endlesschunked")
            return
        if mode in ("endlessheader", "slowheader"):
            header_without_end(self.request, path, mode == "slowheader")
            return
        if mode == "mute":
            try:
                while self.request.recv(65536):
                    pass
            except OSError:
                pass
            print("SENT %s 0" % path, flush=True)
            return
        if mode in ("drip", "slow") and body is not None:
            head = response(200, "OK", [("Content-Type", "application/x-msdos-program"),
                                        ("Content-Length", str(len(body))), close])
            if mode == "drip":
                paced(self.request, path, head, body, 1, self.server.drip)
            else:
                paced(self.request, path, head, body, SLOW_PIECE, SLOW_SECONDS)
            return
        if mode == "loop":
            out = response(302, "Found", [("Location", path), ("Content-Length", "0"), close])
        elif mode == "page":
            page = b"<html><body><h1>503 Service Unavailable</h1></body></html>"
            out = response(200, "OK", [("Content-Type", "text/html"), ("Content-Length", str(len(page))), close], page)
        elif mode == "s301":
            out = response(301, "Moved Permanently", [("Location", "/length/" + name), ("Content-Length", "0"), close])
        elif mode == "s500":
            out = response(500, "Internal Server Error", [("Content-Length", "5"), close], b"error")
        elif body is None or mode == "s404":
            out = response(404, "Not Found", [("Content-Length", "9"), close], b"not found")
        elif mode == "chunked":
            out = response(200, "OK", [octet, ("Transfer-Encoding", "chunked"), close], chunked(body))
        elif mode == "lowerchunked":
            out = response(200, "OK", [("content-type", "application/octet-stream"),
                                       ("transfer-encoding", "chunked"), ("connection", "close")], chunked(body))
        elif mode == "badchunk":
            out = response(200, "OK", [octet, ("Transfer-Encoding", "chunked"), close], chunked(body, bad=True))
        elif mode == "nolast":
            out = response(200, "OK", [octet, ("Transfer-Encoding", "chunked"), close], chunked(body, last=False))
        elif mode == "close":
            out = response(200, "OK", [octet, close], body)
        elif mode == "extra":
            out = response(200, "OK", [octet, ("Content-Length", str(len(body))), close], body + b"\r\n")
        elif mode == "interim":
            out = (b"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a.css>\r\n\r\n" +
                   response(200, "OK", [octet, ("Content-Length", str(len(body))), close], body))
        elif mode == "lfonly":
            head = response(200, "OK", [octet, ("Content-Length", str(len(body))), close])
            out = head.replace(b"\r\n", b"\n") + body
        elif mode == "short":
            out = response(200, "OK", [octet, ("Content-Length", str(len(body) + 100)), close], body)
        elif mode == "stallonce":
            with LOCK:
                first = path not in STALLED
                STALLED.add(path)
            out = response(200, "OK", [octet, ("Content-Length", str(len(body))), close], body)
            if first:
                try:
                    self.request.sendall(out[:len(out) - len(body) // 2])
                    while self.request.recv(65536):
                        pass
                except OSError:
                    pass
                return
        else:
            kind = {"msdos": "application/x-msdos-program",
                    "msdoscharset": "application/x-msdos-program; charset=binary",
                    "xml": "text/xml"}.get(mode, "application/octet-stream")
            out = response(200, "OK", [("Content-Type", kind), ("Content-Length", str(len(body))), close], body)
        try:
            self.request.sendall(out)
            self.request.shutdown(socket.SHUT_WR)
        except OSError:
            pass


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--folder", default=".")
    parser.add_argument("--drip", type=float, default=1.0)
    args = parser.parse_args()
    try:
        server = Server((args.host, args.port), Handler)
    except OSError as e:
        print("CANNOT BIND %s" % e, flush=True)
        return
    server.folder = args.folder
    server.drip = args.drip
    print("PORT %d" % server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()  # ends when the test closes its end


if __name__ == "__main__":
    main()
