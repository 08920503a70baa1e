#!/usr/bin/python3
"""SMTP server for the mail sender's tests, on loopback.

Mode "smtp" is aiosmtpd, the real server, optionally with AUTH LOGIN
(--auth user:password), STARTTLS (--tls cert.pem,key.pem), a 550 answer to one
recipient (--reject address) and the lines of a multi-line reply each cut in
the middle across two writes (--split). Every message it accepts is written as
it arrived (dot-stuffing undone, nothing else) to --out/message-N.eml and told
on stdout as "MESSAGE {json}"; each new connection as "CONNECTION".

The other modes misbehave on purpose: "garbage" greets with a line that is no
reply, "close" hangs up after the greeting's answer, "endless" sends a line
that never ends, "silent" never says anything, "mute-login" offers a login
and never answers it, "pop3-record" is a POP3 server that says +OK to
anything and tells every line it receives on stdout as "LINE {json string}".
Each connection of theirs is told as "CONNECTION" too.

The port it listens on (--port 0: a free one) goes to stdout as "PORT n".
"""
import argparse
import asyncio
import json
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def say(line):
    print(line, flush=True)


class Recorder:
    def __init__(self, out, reject):
        self.out = out
        self.reject = reject
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address == self.reject:
            return "550 5.1.1 <%s>: Recipient address rejected" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        path = os.path.join(self.out, "message-%d.eml" % self.count)
        with open(path, "wb") as f:
            f.write(envelope.original_content)
        login = session.auth_data.login if isinstance(session.auth_data, LoginPassword) else None
        say("MESSAGE " + json.dumps({
            "helo": session.host_name,
            "extended": session.extended_smtp,
            "mail_from": envelope.mail_from,
            "mail_options": envelope.mail_options,
            "rcpt_tos": envelope.rcpt_tos,
            "login": login.decode() if isinstance(login, bytes) else login,
            "tls": session.ssl is not None,
            "file": path,
        }))
        return "250 OK: queued"


class Peer(SMTP):
    split = False

    def connection_made(self, transport):
        say("CONNECTION")
        super().connection_made(transport)

    async def push(self, status):
        if self.split and isinstance(status, str) and status[3:4] == "-":
            data = (status + "\r\n").encode("ascii")
            half = len(data) // 2
            self._writer.write(data[:half])
            await self._writer.drain()
            await asyncio.sleep(0.05)
            self._writer.write(data[half:])
            await self._writer.drain()
            return
        await super().push(status)


def authenticator_for(user, password):
    def authenticate(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword) and auth_data.login.decode() == user
              and auth_data.password.decode() == password)
        # A refusal not "handled" gets aiosmtpd's own 535 answer.
        return AuthResult(success=ok, handled=False, auth_data=auth_data)
    return authenticate


async def misbehave(mode, reader, writer):
    say("CONNECTION")
    if mode == "pop3-record":
        writer.write(b"+OK ready\r\n")
        await writer.drain()
        while True:
            line = await reader.readline()
            if not line:
                return
            text = line.rstrip(b"\r\n").decode("latin-1")
            say("LINE " + json.dumps(text))
            writer.write(b"+OK\r\n.\r\n" if text == "CAPA" else b"+OK\r\n")
            await writer.drain()
    if mode == "silent":
        await reader.read()
        return
    if mode == "garbage":
        writer.write(b"Hello there, nice to meet you\r\n")
    elif mode == "endless":
        writer.write(b"220-" + b"x" * (1 << 20))
    else:
        writer.write(b"220 peer ready\r\n")
    await writer.drain()
    if mode == "mute-login":
        await reader.readline()
        writer.write(b"250-peer.test\r\n250 AUTH LOGIN\r\n")
        await writer.drain()
        await reader.read()
        return
    if mode == "close":
        await reader.readline()
        writer.write(b"250 hello\r\n")
        await writer.drain()
        await reader.readline()
        writer.close()
        return
    await reader.read()


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--mode", default="smtp")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--out", default=".")
    parser.add_argument("--auth")
    parser.add_argument("--tls")
    parser.add_argument("--reject")
    parser.add_argument("--split", action="store_true")
    args = parser.parse_args()
    loop = asyncio.get_running_loop()

    if args.mode == "smtp":
        handler = Recorder(args.out, args.reject)
        context = None
        if args.tls:
            cert, key = args.tls.split(",")
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            context.load_cert_chain(cert, key)
        # Without --auth no login is offered (on a plain connection).
        options = {"hostname": "peer.test", "tls_context": context, "data_size_limit": None,
                   "auth_require_tls": not args.auth, "loop": loop}
        if args.auth:
            user, password = args.auth.split(":", 1)
            options["authenticator"] = authenticator_for(user, password)
        Peer.split = args.split
        server = await loop.create_server(lambda: Peer(handler, **options), args.host, args.port)
    else:
        async def serve(reader, writer):
            try:
                await misbehave(args.mode, reader, writer)
            except (ConnectionError, asyncio.IncompleteReadError):
                pass
        server = await asyncio.start_server(serve, args.host, args.port)

    say("PORT %d" % server.sockets[0].getsockname()[1])
    # Ends with its parent: stdin closes when the test is over.
    await loop.run_in_executor(None, sys.stdin.read)


if __name__ == "__main__":
    asyncio.run(main())
