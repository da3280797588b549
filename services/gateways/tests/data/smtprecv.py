# An SMTP receiver for the mail service's tests: listens on 127.0.0.1 at the port
# given, appends each message it takes to the log file as one JSON line
# {"from", "to", "data"}, refuses every recipient beginning with "refused" with 550,
# prints "ready" once listening and stops when its standard input closes.
import json
import sys

from aiosmtpd.controller import Controller


class Recorder:
    def __init__(self, log):
        self.log = log

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.startswith("refused"):
            return "550 no such user here"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        with open(self.log, "a") as f:
            f.write(json.dumps({"from": envelope.mail_from, "to": envelope.rcpt_tos,
                                "data": envelope.original_content.decode("latin-1")}) + "\n")
        return "250 Message accepted"


port, log = int(sys.argv[1]), sys.argv[2]
controller = Controller(Recorder(log), hostname="127.0.0.1", port=port)
controller.start()
print("ready", flush=True)
sys.stdin.read()
controller.stop()
