#!/usr/bin/env python3
"""A misbehaving update server for the update check's tests.

Listens on 127.0.0.1 on a free port (printed as "PORT n" on stdout), and logs
every request line as "GET <path>" on stdout. With --cert and --key it speaks
https with that certificate. Paths:
  /404, /500              that status, with a small body
  /redirect?to=<address>  302 to the address
  /silent                 accepts, reads the request and never answers
  /doc/<name>             the file <name> of --folder, as text/xml
anything else gets 404.
"""
import argparse
import http.server
import os
import ssl
import sys
import threading
import time
import urllib.parse


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_body(self, status, body, headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Type", "text/xml")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        print("GET " + self.path, flush=True)
        url = urllib.parse.urlsplit(self.path)
        if url.path == "/404":
            self.send_body(404, b"<error/>")
        elif url.path == "/500":
            self.send_body(500, b"<error/>")
        elif url.path == "/redirect":
            to = urllib.parse.parse_qs(url.query).get("to", ["/"])[0]
            self.send_body(302, b"", [("Location", to)])
        elif url.path == "/silent":
            time.sleep(3600)
        elif url.path.startswith("/doc/"):
            name = os.path.basename(url.path[5:])
            try:
                with open(os.path.join(self.server.folder, name), "rb") as f:
                    self.send_body(200, f.read())
            except OSError:
                self.send_body(404, b"<error/>")
        else:
            self.send_body(404, b"<error/>")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--folder", default=".")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    args = parser.parse_args()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.folder = args.folder
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print("PORT %d" % server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()  # ends when the test closes its end


if __name__ == "__main__":
    main()
