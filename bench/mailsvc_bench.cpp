// Times SMTP_SENDMSG of the mail service sending one 20 KB message to 100
// recipients (one transaction each, over one connection) beside python3's smtplib
// sending the same message to the same recipients over one connection, both to the
// same aiosmtpd receiver in the same run; best of three each, and the ratio.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "benchargs.h"
#include "mailtesting.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRecipients = 100;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

KelData Arguments(const std::string& file) {
  KelData to = KvMakeArray(0);
  for (int i = 0; i < kRecipients; ++i) {
    std::string address = "r";
    address += std::to_string(i);
    address += "@there";
    to = KvAddStrToArray(to, i, address.c_str());
  }
  return SendArgs(to, file);
}

double ThroughService(MailService& svc, const std::string& file) {
  MailReply r;
  const auto start = Clock::now();
  svc.Call("SMTP_SENDMSG", Arguments(file), r);
  const double seconds = Seconds(start);
  if (r.code != 0 || KvArraySize(r.value) != kRecipients) {
    std::fprintf(stderr, "SMTP_SENDMSG: code %d, %d recipients taken: %s\n", r.code,
                 KvIsArray(r.value) ? KvArraySize(r.value) : 0, r.text.c_str());
    std::exit(1);
  }
  return seconds;
}

// smtplib's own time for the same sends, measured inside python3 (its start is
// not counted, as the service's is not).
double ThroughSmtplib(int port, const std::string& file, const std::string& script) {
  const std::string command = "/usr/bin/python3 " + script + " " + std::to_string(port) + " " + file + " " +
                              std::to_string(kRecipients);
  FILE* p = popen(command.c_str(), "r");
  double seconds = -1;
  if (!p || std::fscanf(p, "%lf", &seconds) != 1) seconds = -1;
  if (p) pclose(p);
  if (seconds <= 0) {
    std::fprintf(stderr, "smtplib run failed\n");
    std::exit(1);
  }
  return seconds;
}

}  // namespace

const char kUsage[] =
    "usage: mailsvc_bench\n"
    "  Times SMTP_SENDMSG of the mail service sending one 20 KB message to 100\n"
    "  recipients (one transaction each, over one connection) beside python3's smtplib\n"
    "  sending the same message to the same recipients over one connection, both to the\n"
    "  same aiosmtpd receiver in the same run; best of three each, and the ratio.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 0);
  SmtpReceiver smtp;
  if (!smtp.Start()) {
    std::fprintf(stderr, "no SMTP receiver (python3-aiosmtpd)\n");
    return 1;
  }
  MailService svc(smtp.port);
  const std::string file = svc.dir / "message.txt", script = svc.dir / "send.py";
  std::string message = "Subject: bench\n\n";
  for (int i = 0; message.size() < 20000; ++i)
    message += "Line " + std::to_string(i) + " of the message body, long enough to look like prose.\n";
  Spill(file, message);
  Spill(script,
        "import smtplib, sys, time\n"
        "port, path, n = int(sys.argv[1]), sys.argv[2], int(sys.argv[3])\n"
        "msg = open(path, 'rb').read().replace(b'\\n', b'\\r\\n')\n"
        "start = time.perf_counter()\n"
        "s = smtplib.SMTP('127.0.0.1', port)\n"
        "s.helo('client.here')\n"
        "for i in range(n):\n"
        "    s.sendmail('joe@here', ['r%d@there' % i], msg)\n"
        "s.quit()\n"
        "print(time.perf_counter() - start)\n");
  double mine = 1e30, theirs = 1e30;
  for (int run = 0; run < 3; ++run) {
    mine = std::min(mine, ThroughService(svc, file));
    theirs = std::min(theirs, ThroughSmtplib(smtp.port, file, script));
  }
  std::printf("%d messages of %zu bytes: mailsvc %.3f s (%.2f ms each), smtplib %.3f s, ratio %.2f\n", kRecipients,
              message.size(), mine, 1000 * mine / kRecipients, theirs, mine / theirs);
  return 0;
}
