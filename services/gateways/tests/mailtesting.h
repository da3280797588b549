// Helpers of the mail service tests: the service program started on a private
// socket, a POP3 server (dovecot) started on a free loopback port with a private
// configuration and maildir, an SMTP receiver, and a scripted peer that answers
// each line it receives as a test function says.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "kvclient.h"
#include "mailtalk.h"
#include "rpcserver.h"
#include "socktesting.h"
#include "tcpprobe.h"

inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void Spill(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Whether a TCP connection to the loopback port is taken, retrying for seconds.
inline bool PortAnswers(int port, int seconds = 10) {
  for (int i = 0; i < seconds * 50; ++i) {
    if (TcpPortAnswers(port)) return true;
    usleep(20000);
  }
  return false;
}

// The result of one function call: the reply, or the error.
// The arguments of SMTP_SENDMSG: the recipients, the loopback host, the message
// file, sender joe@here, HELO name client.here and the logging argument.
inline KelData SendArgs(KelData recipients, const std::string& file, int log = 0) {
  KelData a = KvMakeArray(0);
  a = KvAddDataToArray(a, 0, recipients);
  a = KvAddStrToArray(a, 1, "127.0.0.1");
  a = KvAddStrToArray(a, 2, file.c_str());
  a = KvAddStrToArray(a, 3, "joe@here");
  a = KvAddStrToArray(a, 4, "client.here");
  return KvAddIntToArray(a, 5, log);
}

struct MailReply {
  KelData value = KV_NULL;
  int code = 0;
  std::string text;
  ~MailReply() { KvFreeData(value); }
};

// The mail service on a private socket, its trace file in its own directory; the
// wait for a server is its default unless given in seconds.
struct MailService {
  TempDir dir;
  Child child;
  int fd = -1;
  explicit MailService(int smtpPort = 0, int wait = 0) {
    std::string path = dir / "s";
    std::string tmp = "TMPDIR=" + dir.path();
    std::string smtp = "KV_SMTP_PORT=" + std::to_string(smtpPort);
    std::string waitSetting = std::string(MAIL_WAIT_SETTING) + "=" + std::to_string(wait);
    std::string program = std::string(KV_BIN_DIR) + "/mailsvc";
    child = Fork([&] {
      putenv(tmp.data());
      if (smtpPort) putenv(smtp.data());
      if (wait) putenv(waitSetting.data());
      execl(program.c_str(), program.c_str(), path.c_str(), "-slave", nullptr);
      _exit(127);
    });
    fd = ConnectUnixWhenReady(path);
  }
  ~MailService() {
    if (fd >= 0) close(fd);
    child.Wait(5);
  }
  std::string Trace() { return Slurp(dir / "poplog.txt"); }
  void Request(int code, KelData data, MailReply& r) {
    int err = 0;
    KvSendMessageToServer(fd, code, data, &err, nullptr, nullptr);
    const char* text = nullptr;
    r.value = KvGetResponseFromServer(fd, &r.code, &text, nullptr);
    r.text = text ? text : "";
  }
  // Calls the function of that name (asking the service for its table first).
  void Call(const std::string& name, KelData args, MailReply& r) {
    MailReply table;
    Request(-4, KV_NULL, table);
    KelData names = KvArrayElement(table.value, 0);
    for (int i = 0; i < KvArraySize(names); ++i)
      if (name + "$" == KvStrPtrFromArray(names, i)) return Request(-5, List(Int(i + 1), args), r);
    KvFreeData(args);
    ADD_FAILURE() << "no function " << name;
  }
};

// A POP3 server on a free loopback port, serving the user "joe" (password
// "secret", also for APOP) from a maildir that the test fills.
struct PopServer {
  TempDir dir;
  Child child;
  int port = KvChoosePort();
  std::string maildir = dir / "Maildir";
  PopServer() {
    for (const char* sub : {"run", "state", "home", "Maildir/cur", "Maildir/new", "Maildir/tmp"})
      std::filesystem::create_directories(dir / sub);
    chmod(dir.path().c_str(), 0755);
    // Under root the mail is served as the package's users; otherwise as ours.
    user = "dovecot";
    login = "dovenull";
    if (getuid() != 0) user = login = getpwuid(getuid())->pw_name;
    const passwd* pw = getpwnam(user.c_str());
    uid = pw ? pw->pw_uid : getuid();
    gid = pw ? pw->pw_gid : getgid();
    Spill(dir / "passwd", "joe:{PLAIN}secret\n");
    Configure();
  }
  // Puts a message into the maildir as new mail.
  void Add(const std::string& name, const std::string& text) {
    std::string path = maildir + "/new/" + name;
    Spill(path, text);
    Own(path);
  }
  // Starts the server and waits until its port answers. The chosen port may be taken
  // by someone else before the server binds it; then the server ends and another
  // port is tried.
  bool Start() {
    Own(maildir);
    for (const char* sub : {"/cur", "/new", "/tmp"}) Own(maildir + sub);
    std::string conf = dir / "dovecot.conf";
    for (int attempt = 0; attempt < 5; ++attempt) {
      if (attempt > 0) {
        port = KvChoosePort();
        Configure();
      }
      child = Fork([&] {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 1);
        dup2(null, 2);
        execl("/usr/sbin/dovecot", "dovecot", "-F", "-c", conf.c_str(), nullptr);
        _exit(127);
      });
      for (int i = 0; i < 500; ++i) {
        int status = 0;
        if (child.Ended(&status)) break;
        if (TcpPortAnswers(port)) return true;
        usleep(20000);
      }
    }
    return false;
  }
  ~PopServer() {
    if (child.pid() > 0) kill(child.pid(), SIGTERM);
    child.Wait(10);
  }
  // The files of the maildir's cur and new folders.
  int Messages() {
    int n = 0;
    for (const char* sub : {"/cur", "/new"})
      for (auto& e : std::filesystem::directory_iterator(maildir + sub)) n += e.is_regular_file();
    return n;
  }

private:
  uid_t uid;
  gid_t gid;
  std::string user, login;
  // Writes the server's settings for the current port.
  void Configure() {
    std::string d = dir.path();
    Spill(dir / "dovecot.conf",
          "base_dir = " + d + "/run\nstate_dir = " + d + "/state\nlog_path = " + d + "/log\n"
          "protocols = pop3\nlisten = 127.0.0.1\nssl = no\ndisable_plaintext_auth = no\n"
          "auth_mechanisms = plain apop\nauth_failure_delay = 0\n"
          "default_internal_user = " + user + "\ndefault_login_user = " + login + "\n"
          "first_valid_uid = 1\nlast_valid_uid = 0\n"
          "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN " + d + "/passwd\n}\n"
          "userdb {\n  driver = static\n  args = uid=" + std::to_string(uid) + " gid=" +
          std::to_string(gid) + " home=" + d + "/home\n}\n"
          "mail_location = maildir:" + maildir + "\npop3_uidl_format = %f\n"
          "service pop3-login {\n  inet_listener pop3 {\n    address = 127.0.0.1\n    port = " +
          std::to_string(port) + "\n  }\n}\n"
          "service imap-login {\n  inet_listener imap {\n    port = 0\n  }\n}\n");
  }
  void Own(const std::string& path) {
    if (getuid() == 0 && chown(path.c_str(), uid, gid) != 0) std::perror("chown");
  }
};

// The SMTP receiver (an aiosmtpd server) on a free loopback port.
struct SmtpReceiver {
  TempDir dir;
  Child child;
  int port = KvChoosePort();
  int input = -1;
  std::string log = dir / "messages.json";
  // Starts the receiver and waits for its "ready": a port probe alone could be
  // answered by another test's server. The chosen port may be taken by someone else
  // before the receiver binds it; then the receiver ends and another port is tried.
  bool Start() {
    std::string script = std::string(KV_TEST_DATA) + "/smtprecv.py";
    for (int attempt = 0; attempt < 5; ++attempt) {
      if (attempt > 0) port = KvChoosePort();
      int in[2], out[2];
      if (pipe(in) != 0) return false;
      if (pipe(out) != 0) {
        close(in[0]);
        close(in[1]);
        return false;
      }
      std::string portText = std::to_string(port);
      child = Fork([&] {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[1]);
        close(out[0]);
        execl("/usr/bin/python3", "python3", script.c_str(), portText.c_str(), log.c_str(), nullptr);
        _exit(127);
      });
      close(in[0]);
      close(out[1]);
      if (input >= 0) close(input);
      input = in[1];
      const bool ready = ReadyLine(out[0]);
      close(out[0]);
      if (ready) return true;
      close(input);
      input = -1;
      child.Wait(10);
    }
    return false;
  }
  // Whether "ready" comes on fd within 30 seconds (false at its end or the limit).
  static bool ReadyLine(int fd) {
    std::string got;
    for (int waited = 0; waited < 30000 && got.find('\n') == std::string::npos;) {
      pollfd p{fd, POLLIN, 0};
      int r = poll(&p, 1, 100);
      if (r == 0) {
        waited += 100;
        continue;
      }
      char buf[64];
      ssize_t n = r > 0 ? read(fd, buf, sizeof buf) : -1;
      if (n <= 0) return false;
      got.append(buf, size_t(n));
    }
    return got.rfind("ready", 0) == 0;
  }
  ~SmtpReceiver() {
    if (input >= 0) close(input);
    child.Wait(10);
  }
};

// A peer on a free loopback port for one connection: it sends the greeting, then
// hands each line it receives (without CR LF) to the answer function and sends
// what it returns (nothing when empty). Every line received is kept.
struct ScriptedPeer {
  int port = -1;
  int listener = -1;
  std::thread thread;
  std::mutex mutex;
  std::vector<std::string> lines;
  ScriptedPeer(std::string greeting, std::function<std::string(const std::string&)> answer) {
    listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    listen(listener, 1);
    thread = std::thread([this, greeting, answer] {
      int fd = accept(listener, nullptr, nullptr);
      if (fd < 0) return;
      // A client that waits for ever gets the connection closed in the end, so that
      // such a fault fails its test instead of hanging it.
      timeval giveUp{30, 0};
      setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &giveUp, sizeof giveUp);
      Send(fd, greeting);
      std::string pending;
      char buffer[4096];
      for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
        pending.append(buffer, size_t(n));
        for (size_t end; (end = pending.find("\r\n")) != std::string::npos;) {
          std::string line = pending.substr(0, end);
          pending.erase(0, end + 2);
          {
            std::lock_guard<std::mutex> hold(mutex);
            lines.push_back(line);
          }
          std::string reply = answer(line);
          if (reply == "close") {
            close(fd);
            return;
          }
          Send(fd, reply);
        }
      }
      close(fd);
    });
  }
  ~ScriptedPeer() {
    shutdown(listener, SHUT_RDWR);
    close(listener);
    thread.join();
  }
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> hold(mutex);
    return lines;
  }

private:
  static void Send(int fd, const std::string& text) {
    if (!text.empty() && write(fd, text.data(), text.size()) < 0) std::perror("peer");
  }
};
