#!/usr/bin/python3
"""A DNS server on loopback for the MX lookup's tests, built on dnslib.

    dns_peer.py SCENARIO.json

Listens on 127.0.0.1 at a free UDP port and prints "PORT <n>". Each query it
receives is printed as "QUERY <hex>" and answered as the scenario says for the
queried name (lower case, no final dot), or for "*". A scenario entry:

  {"kind": "mx", "records": [[pref, host], ...]}   compressed MX answers
  {"kind": "cname_first", "records": [...]}         a CNAME, then the MX answers
  {"kind": "empty", "rcode": "NOERROR"|"NXDOMAIN"}  no answers
  {"kind": "raw", "count": n, "hex": "..."}         our header and the echoed
                                                    question, then these bytes
                                                    as n answers
  {"kind": "cut", "keep": n, "records": [...]}      an MX reply cut to n bytes
  {"kind": "wrong_id" | "other_sender" | "other_question" | "short" | "silent",
   "records": [...]}                                replies that are not ours
  {"kind": "forged_first", "records": [...], "forged": [[pref, host], ...]}
        forged replies (another port, a wrong identifier) before the genuine one

The peer ends by itself after a minute, or when its standard input closes.
"""
import json
import select
import socket
import struct
import sys
import time

from dnslib import CNAME, DNSRecord, MX, QTYPE, RCODE, RR


def mx_reply(request, records, cname=None):
    reply = request.reply()
    qname = request.q.qname
    owner = qname
    if cname:
        reply.add_answer(RR(qname, QTYPE.CNAME, rdata=CNAME(cname), ttl=60))
        owner = cname
    for pref, host in records:
        reply.add_answer(RR(owner, QTYPE.MX, rdata=MX(host, pref), ttl=60))
    return reply.pack()


def question_bytes(query):
    """The question section exactly as the query carried it."""
    end = 12
    while query[end] != 0:
        end += 1 + query[end]
    return query[12:end + 5]


def answer(entry, query, request, sock, client):
    kind = entry.get("kind", "mx")
    records = entry.get("records", [])
    if kind == "mx":
        sock.sendto(mx_reply(request, records), client)
    elif kind == "cname_first":
        sock.sendto(mx_reply(request, records, cname=entry.get("cname", "alias.example")), client)
    elif kind == "empty":
        reply = request.reply()
        reply.header.rcode = getattr(RCODE, entry.get("rcode", "NOERROR"))
        sock.sendto(reply.pack(), client)
    elif kind == "raw":
        header = struct.pack(">HHHHHH", request.header.id, 0x8180, 1, entry["count"], 0, 0)
        sock.sendto(header + question_bytes(query) + bytes.fromhex(entry["hex"]), client)
    elif kind == "cut":
        sock.sendto(mx_reply(request, records)[: entry["keep"]], client)
    elif kind == "wrong_id":
        reply = bytearray(mx_reply(request, records))
        reply[1] ^= 1
        sock.sendto(bytes(reply), client)
    elif kind == "other_sender":
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as other:
            other.bind(("127.0.0.1", 0))
            other.sendto(mx_reply(request, records), client)
    elif kind == "other_question":
        other = DNSRecord.question("other." + str(request.q.qname).rstrip("."), "MX")
        other.header.id = request.header.id
        sock.sendto(mx_reply(other, records), client)
    elif kind == "short":
        sock.sendto(query[:5], client)
    elif kind == "forged_first":
        forged = mx_reply(request, entry["forged"])
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as other:
            other.bind(("127.0.0.1", 0))
            other.sendto(forged, client)
        wrong = bytearray(forged)
        wrong[0] ^= 0x80
        sock.sendto(bytes(wrong), client)
        sock.sendto(mx_reply(request, records), client)
    elif kind == "silent":
        pass
    else:
        raise SystemExit("unknown kind " + kind)


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        scenario = json.load(f)
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind(("127.0.0.1", 0))
    print("PORT", sock.getsockname()[1], flush=True)
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        ready, _, _ = select.select([sock, sys.stdin], [], [], 1.0)
        if sys.stdin in ready and not sys.stdin.buffer.read1(1):
            return
        if sock not in ready:
            continue
        query, client = sock.recvfrom(4096)
        print("QUERY", query.hex(), flush=True)
        request = DNSRecord.parse(query)
        name = str(request.q.qname).rstrip(".").lower()
        entry = scenario.get(name, scenario.get("*", {"kind": "empty"}))
        answer(entry, query, request, sock, client)


if __name__ == "__main__":
    main()
