"""Local SMTP stand-in for the mail tests: prints its port, stores each message and login attempt."""
import argparse, json, os, socket, ssl, sys, time

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

ap = argparse.ArgumentParser()
ap.add_argument("--out", required=True)
ap.add_argument("--mode", choices=["starttls", "smtps", "plain"], required=True)
ap.add_argument("--cert")
ap.add_argument("--key")
a = ap.parse_args()


class Handler:
    def __init__(self):
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(a.out, "mail%d" % self.count)
        with open(base + ".eml", "wb") as f:
            f.write(envelope.original_content or envelope.content)
        with open(base + ".json", "w") as f:
            json.dump({"from": envelope.mail_from, "rcpt": envelope.rcpt_tos,
                       "tls": session.ssl is not None, "auth": bool(session.authenticated)}, f)
        return "250 OK"


def authenticator(server, session, envelope, mechanism, auth_data):
    with open(os.path.join(a.out, "auth.log"), "a") as f:
        f.write("%s tls=%s\n" % (mechanism, session.ssl is not None))
    ok = isinstance(auth_data, LoginPassword) and auth_data.login == b"mailer" and auth_data.password == b"s3nha"
    return AuthResult(success=ok, handled=False)


ctx = None
if a.mode != "plain":
    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(a.cert, a.key)


def free_port():
    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    return port


# Another process may take the probed port before the server binds it: try a fresh one.
for attempt in range(5):
    port = free_port()
    kwargs = dict(hostname="127.0.0.1", port=port, authenticator=authenticator, auth_required=True,
                  auth_require_tls=a.mode == "starttls")  # smtps is encrypted from the start
    if a.mode == "starttls":
        kwargs.update(tls_context=ctx, require_starttls=True)
    elif a.mode == "smtps":
        kwargs.update(ssl_context=ctx)
    controller = Controller(Handler(), **kwargs)
    try:
        controller.start()
        break
    except OSError:
        if attempt == 4:
            raise
print(port, flush=True)
# the test ends this process; never outlive it by much
deadline = time.time() + 120
while time.time() < deadline and sys.stdin.readline():
    pass
controller.stop()
