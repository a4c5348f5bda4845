#!/ usr / bin / env python3
"""SMTP server on loopback for the mail tests.

Creates a test certificate authority and server certificates with openssl,
then serves several listeners in one process, one per line of output:

    <name> <port>
    ...
    ready

A listener is given as NAME:SECURITY:MECHANISMS, where SECURITY is "plain"
(STARTTLS not offered), "starttls" (offered), "tls" (TLS from the start) or
"wronghost" (TLS from the start with a certificate for another host name),
and MECHANISMS is "*" or a "+"-separated list of PLAIN, LOGIN, CRAM-MD5.
Every listener accepts the login USER/PASSWORD below, rejects receivers at
REJECT_DOMAIN and stores each message it accepts in its own numbered
directory: message.eml, envelope.txt and what a mail reader would show
(subject.txt, from.txt, to.txt, charset.txt, body.txt, attachments/).
"""

import argparse
import asyncio
import email
import email.header
import email.policy
import email.utils
import hmac
import itertools
import logging
import os
import secrets
import ssl
import subprocess
import sys
from pathlib import Path

from aiosmtpd.smtp import SMTP, AuthResult

USER = "alice"
PASSWORD = "s3cret!"
REJECT_DOMAIN = "@reject.invalid"
ALL_MECHANISMS = ["PLAIN", "LOGIN", "CRAM-MD5"]


def openssl(*args, cwd):
    subprocess.run(["openssl", *args], cwd=cwd, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_certificates(directory: Path):
    """ca.pem; server.pem/key for 127.0.0.1 and localhost; wrong.pem/key
    for a host name the tests never connect to."""
    directory.mkdir(parents=True, exist_ok=True)
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    openssl("req", "-x509", *ec, "-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
            "-subj", "/CN=Vaultmoor Test CA",
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign", cwd=directory)
    for name, alt in (("server", "DNS:localhost,IP:127.0.0.1"),
                      ("wrong", "DNS:wrong.example.org")):
        (directory / f"{name}.ext").write_text(
            f"subjectAltName={alt}\nbasicConstraints=CA:FALSE\n"
            "extendedKeyUsage=serverAuth\n")
        openssl("req", "-new", *ec, "-keyout", f"{name}.key", "-out", f"{name}.csr",
                "-subj", f"/CN={alt.split(',')[0][4:]}", cwd=directory)
        openssl("x509", "-req", "-in", f"{name}.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                "-CAcreateserial", "-out", f"{name}.pem", "-days", "2",
                "-extfile", f"{name}.ext", cwd=directory)


def server_context(directory: Path, name: str) -> ssl.SSLContext:
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(directory / f"{name}.pem", directory / f"{name}.key")
    return context


def decoded(header) -> str:
    return str(email.header.make_header(email.header.decode_header(header or "")))


class Handler:
    def __init__(self, listener: str, mail_dir: Path, counter):
        self.listener = listener
        self.mail_dir = mail_dir
        self.counter = counter

    async def auth_CRAM__MD5(self, server, args):
        challenge = f"<{secrets.token_hex(8)}@vaultmoor.test>".encode()
        answer = await server.challenge_auth(challenge)
        if not isinstance(answer, bytes) or b" " not in answer:
            return AuthResult(success=False, handled=False)
        login, digest = answer.rsplit(b" ", 1)
        expected = hmac.new(PASSWORD.encode(), challenge, "md5").hexdigest().encode()
        ok = login == USER.encode() and hmac.compare_digest(digest, expected)
        return AuthResult(success=ok, handled=False, auth_data=("CRAM-MD5", login))

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower().endswith(REJECT_DOMAIN):
            return "550 5.1.1 No such user here"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        target = self.mail_dir / f"{next(self.counter):04d}"
        target.mkdir(parents=True)
        content = envelope.original_content or envelope.content
        (target / "message.eml").write_bytes(content)
        auth = session.auth_data
        tls = server._tls_protocol is not None or \
            server.transport.get_extra_info("ssl_object") is not None
        lines = [f"listener {self.listener}", f"tls {'yes' if tls else 'no'}",
                 f"from {envelope.mail_from}"]
        lines += [f"rcpt {r}" for r in envelope.rcpt_tos]
        if auth is not None:
            mechanism, login = auth
            lines.append(f"auth {mechanism} {login.decode(errors='replace')}")
        (target / "envelope.txt").write_text("\n".join(lines) + "\n")

        message = email.message_from_bytes(content, policy=email.policy.compat32)
        (target / "subject.txt").write_text(decoded(message["Subject"]))
        name, address = email.utils.parseaddr(decoded(message["From"]))
        (target / "from.txt").write_text(f"{name}\n{address}\n")
        to = email.utils.getaddresses([decoded(message["To"])])
        (target / "to.txt").write_text("".join(f"{n}\t{a}\n" for n, a in to))
        (target / "multipart.txt").write_text(str(message.is_multipart()))
        attachments = target / "attachments"
        attachments.mkdir()
        for part in message.walk():
            if part.is_multipart():
                continue
            if part.get_content_type() == "text/plain" and part.get_filename() is None:
                charset = part.get_content_charset()
                (target / "charset.txt").write_text(charset or "")
                text = part.get_payload(decode=True).decode(charset or "ascii")
                (target / "body.txt").write_bytes(text.encode())
            else:
                (target / "types.txt").open("a").write(part.get_content_type() + "\n")
                (attachments / Path(part.get_filename()).name).write_bytes(part.get_payload(decode=True))
        return "250 Message accepted"


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = auth_data.login == USER.encode() and auth_data.password == PASSWORD.encode()
    return AuthResult(success=ok, handled=False, auth_data=(mechanism, auth_data.login))


async def serve(args):
    certs = Path(args.certs)
    make_certificates(certs)
    loop = asyncio.get_running_loop()
    counter = itertools.count(1)
    for listener in args.listen:
        name, security, mechanisms = listener.split(":")
        allowed = ALL_MECHANISMS if mechanisms == "*" else mechanisms.split("+")
        excluded = [m for m in ALL_MECHANISMS if m not in allowed]
        handler = Handler(name, Path(args.mail_dir), counter)
        starttls = server_context(certs, "server") if security == "starttls" else None
        implicit = None
        if security == "tls":
            implicit = server_context(certs, "server")
        elif security == "wronghost":
            implicit = server_context(certs, "wrong")

        def factory(handler=handler, starttls=starttls, excluded=excluded):
            return SMTP(handler, hostname="vaultmoor.test", tls_context=starttls,
                        auth_require_tls=False, auth_exclude_mechanism=excluded,
                        authenticator=authenticator, decode_data=False)

        server = await loop.create_server(factory, host="127.0.0.1", port=0, ssl=implicit)
        print(name, server.sockets[0].getsockname()[1], flush=True)
    print("ready", flush=True)
    # The test keeps standard input open while it runs; its end, however the
    # test ended, ends the server too.
    await loop.run_in_executor(None, sys.stdin.buffer.read)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--certs", required=True)
    parser.add_argument("--mail-dir", required=True)
    parser.add_argument("--listen", action="append", required=True)
    args = parser.parse_args()
    logging.basicConfig(level=logging.ERROR, stream=sys.stderr)
    try:
        asyncio.run(serve(args))
    except KeyboardInterrupt:
        pass
    os._exit(0)


if __name__ == "__main__":
    os.umask(0o077)
    main()
