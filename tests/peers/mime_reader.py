#!/usr/bin/python3
"""Reads a mail message on stdin with Python's email package and prints what
a mail program would show of it as JSON: the decoded headers, the structure,
and each part's type, parameters, text or encoded payload."""
import email
import email.policy
import json
import sys

message = email.message_from_bytes(sys.stdin.buffer.read(), policy=email.policy.default)
parts = []
for part in message.walk():
    entry = {
        "content_type": part.get_content_type(),
        "charset": part.get_param("charset"),
        "encoding": part.get("Content-Transfer-Encoding"),
        "filename": part.get_filename(),
        "name": part.get_param("name"),
        "content_id": part.get("Content-ID"),
        "defects": [type(d).__name__ for d in part.defects],
    }
    if not part.is_multipart():
        if part.get_content_maintype() == "text":
            entry["text"] = part.get_content().replace("\r\n", "\n")
        else:
            # The encoded text as it stands in the message, lines ended by LF.
            entry["payload"] = part.get_payload(decode=False).replace("\r\n", "\n")
    parts.append(entry)
print(json.dumps({
    "headers": {name: str(value) for name, value in message.items()},
    "header_names": list(message.keys()),
    "parts": parts,
    "defects": [type(d).__name__ for d in message.defects],
}))
