#!/usr/bin/env python3
"""Stand-ins for the account service and the analytics service, for the window tests.

Both listen on 127.0.0.1 only, each on a port of its own, and speak the HTTP interface that the
interface's client libraries call: the account service's sign-in endpoints under /auth/v1 and the
analytics service's capture endpoints. Every request is written as one JSON line to the log file,
so that a test reads what the libraries sent. A third port, "silent", accepts connections and
never answers: an account service on a network that has no way out. The ports are written to the
ports file as {"account": port, "analytics": port, "silent": port} once all listen.

    hosted_services_double.py PORTS_FILE LOG_FILE

Known account data: the code "123456" signs a number in; "+8613900000000" is a new user (created
just before the sign-in), every other number an old one; the e-mail address "ada@example.com" with
the password "correct horse" signs in.
"""

import base64
import os
import socket
import gzip
import json
import sys
import threading
import time
import urllib.parse
import uuid
from datetime import datetime, timedelta, timezone
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

GOOD_CODE = "123456"
NEW_USER_PHONE = "8613900000000"
EMAIL, PASSWORD = "ada@example.com", "correct horse"

log_lock = threading.Lock()
log_path = None


def record(entry):
    # One write per record, so that a reader sees whole lines only, and a last one still growing.
    with log_lock, open(log_path, "ab", buffering=0) as log:
        log.write((json.dumps(entry) + "\n").encode("utf-8"))


def iso(moment):
    return moment.astimezone(timezone.utc).isoformat().replace("+00:00", "Z")


def b64url(data):
    return base64.urlsafe_b64encode(data).rstrip(b"=").decode()


def access_token(user_id, expires_at):
    header = b64url(json.dumps({"alg": "HS256", "typ": "JWT"}).encode())
    claims = b64url(json.dumps({"sub": user_id, "exp": expires_at, "role": "authenticated",
                                "aud": "authenticated", "session_id": str(uuid.uuid4())}).encode())
    return f"{header}.{claims}.{b64url(b'double')}"


tokens = {}


def session_for(user):
    expires_at = int(time.time()) + 3600
    token = access_token(user["id"], expires_at)
    tokens[token] = user
    return {"access_token": token, "token_type": "bearer", "expires_in": 3600, "expires_at": expires_at,
            "refresh_token": uuid.uuid4().hex, "user": user}


def phone_user(phone):
    now = datetime.now(timezone.utc)
    created = now - timedelta(seconds=1) if phone == NEW_USER_PHONE else now - timedelta(days=400)
    return {"id": str(uuid.uuid5(uuid.NAMESPACE_URL, "phone:" + phone)), "aud": "authenticated",
            "role": "authenticated", "email": "", "phone": phone, "created_at": iso(created),
            "phone_confirmed_at": iso(now), "confirmed_at": iso(now), "updated_at": iso(now),
            "app_metadata": {"provider": "phone"}, "user_metadata": {}, "identities": []}


def email_user():
    then = datetime(2025, 3, 1, tzinfo=timezone.utc)
    return {"id": str(uuid.uuid5(uuid.NAMESPACE_URL, "email:" + EMAIL)), "aud": "authenticated",
            "role": "authenticated", "email": EMAIL, "phone": "", "created_at": iso(then),
            "email_confirmed_at": iso(then), "confirmed_at": iso(then), "updated_at": iso(then),
            "app_metadata": {"provider": "email"}, "user_metadata": {}, "identities": []}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    service = ""

    def log_message(self, *args):
        pass

    def answer(self, status, body=None):
        data = b"" if body is None else json.dumps(body).encode()
        self.send_response(status)
        self.send_header("Access-Control-Allow-Origin", "*")
        self.send_header("Access-Control-Allow-Headers", "*")
        self.send_header("Access-Control-Allow-Methods", "GET, POST, PUT, DELETE, OPTIONS")
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def do_OPTIONS(self):
        self.answer(204)

    def do_GET(self):
        self.handle_request(b"")

    def do_POST(self):
        self.handle_request(self.body())


class AccountHandler(Handler):
    def handle_request(self, raw):
        url = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(url.query))
        body = json.loads(raw) if raw else None
        record({"service": "account", "method": self.command, "path": url.path, "query": query,
                "body": body, "apikey": self.headers.get("apikey")})
        bearer = (self.headers.get("Authorization") or "").removeprefix("Bearer ")
        if url.path == "/auth/v1/user" and self.command == "GET":
            if bearer in tokens:
                return self.answer(200, tokens[bearer])
            return self.answer(403, {"code": 403, "error_code": "bad_jwt", "msg": "invalid claim: missing sub claim"})
        if url.path == "/auth/v1/otp":
            return self.answer(200, {"message_id": uuid.uuid4().hex})
        if url.path == "/auth/v1/verify":
            if body.get("token") != GOOD_CODE:
                return self.answer(403, {"code": 403, "error_code": "otp_expired", "msg": "Token has expired or is invalid"})
            return self.answer(200, session_for(phone_user(body.get("phone", "").removeprefix("+"))))
        if url.path == "/auth/v1/token" and query.get("grant_type") == "password":
            if body.get("email") != EMAIL or body.get("password") != PASSWORD:
                return self.answer(400, {"code": 400, "error_code": "invalid_credentials", "msg": "Invalid login credentials"})
            return self.answer(200, session_for(email_user()))
        if url.path == "/auth/v1/logout":
            tokens.pop(bearer, None)
            return self.answer(204)
        return self.answer(404, {"code": 404, "msg": "not here"})


def analytics_events(raw):
    """The events of one capture request, in whichever encoding the client chose."""
    if raw[:2] == b"\x1f\x8b":
        raw = gzip.decompress(raw)
    text = raw.decode("utf-8")
    if text.startswith("data="):
        text = base64.b64decode(urllib.parse.unquote(text[5:])).decode("utf-8")
    payload = json.loads(text)
    if isinstance(payload, dict):
        payload = payload.get("batch", [payload])
    return payload


class AnalyticsHandler(Handler):
    def handle_request(self, raw):
        url = urllib.parse.urlsplit(self.path)
        if self.command == "POST" and raw:
            try:
                for event in analytics_events(raw):
                    record({"service": "analytics", "path": url.path, "event": event.get("event"),
                            "properties": event.get("properties", {})})
            except (ValueError, OSError) as error:
                record({"service": "analytics", "path": url.path, "undecodable": str(error)})
        else:
            record({"service": "analytics", "method": self.command, "path": url.path})
        return self.answer(200, {"status": 1})


def serve(handler):
    server = ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


def serve_silence():
    listener = socket.create_server(("127.0.0.1", 0))
    held = []

    def accept():
        while True:
            connection, _ = listener.accept()
            held.append(connection)

    threading.Thread(target=accept, daemon=True).start()
    return listener.getsockname()[1]


def main():
    global log_path
    ports_path, log_path = sys.argv[1], sys.argv[2]
    open(log_path, "w").close()
    ports = {"account": serve(AccountHandler), "analytics": serve(AnalyticsHandler), "silent": serve_silence()}
    with open(ports_path + ".tmp", "w") as out:
        json.dump(ports, out)
    os.replace(ports_path + ".tmp", ports_path)
    # Ends with its parent: standard input closes when the test's process goes.
    sys.stdin.read()


if __name__ == "__main__":
    main()
