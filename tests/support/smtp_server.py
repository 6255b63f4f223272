"""A mail server of the tests' own, on 127.0.0.1 and a port the system gives.

    smtp_server.py DIR [--auth LOGIN|PLAIN|BOTH] [--user U --password P] [--tls CERT KEY]

Writes the port to DIR/port once it listens.  Every message it accepts becomes DIR/mail-N.eml (the
data as received) with DIR/mail-N.rcpt (the envelope's recipients, one a line, in the order given)
and DIR/mail-N.from; each file is written under a temporary name and renamed.  With --tls the
server offers STARTTLS and demands it before anything else; with --auth it offers only the named
mechanisms and demands a login.  Ends on SIGTERM.
"""
import argparse
import os
import signal
import socket
import ssl
import sys
import threading

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult


def write_atomic(path, data):
    tmp = path + ".part"
    with open(tmp, "wb") as f:
        f.write(data)
    os.rename(tmp, path)


class Keeper:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0
        self.lock = threading.Lock()

    async def handle_DATA(self, server, session, envelope):
        with self.lock:
            self.count += 1
            n = self.count
        base = os.path.join(self.folder, "mail-%d" % n)
        write_atomic(base + ".rcpt", "\n".join(envelope.rcpt_tos).encode())
        write_atomic(base + ".from", envelope.mail_from.encode())
        data = envelope.original_content or envelope.content
        write_atomic(base + ".eml", data if isinstance(data, bytes) else data.encode())
        return "250 OK"


class Checker:
    def __init__(self, user, password):
        self.user = user.encode()
        self.password = password.encode()

    def __call__(self, server, session, envelope, mechanism, auth_data):
        ok = auth_data.login == self.user and auth_data.password == self.password
        # Without handled=False a refused login gets no answer and the client waits for ever.
        return AuthResult(success=ok, handled=ok)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--auth", choices=["LOGIN", "PLAIN", "BOTH"])
    parser.add_argument("--user", default="")
    parser.add_argument("--password", default="")
    parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    args = parser.parse_args()

    options = {}
    if args.tls:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.tls[0], args.tls[1])
        options.update(tls_context=context, require_starttls=True)
    if args.auth:
        excluded = {"LOGIN": ["PLAIN"], "PLAIN": ["LOGIN"], "BOTH": []}[args.auth]
        options.update(authenticator=Checker(args.user, args.password), auth_required=True,
                       auth_require_tls=bool(args.tls), auth_exclude_mechanism=excluded)
    port = free_port()
    controller = Controller(Keeper(args.folder), hostname="127.0.0.1", port=port, **options)
    controller.start()
    write_atomic(os.path.join(args.folder, "port"), str(port).encode())
    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    stop.wait()
    controller.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
