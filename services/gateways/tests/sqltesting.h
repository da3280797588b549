// Helpers of the SQL gateway tests: a MariaDB server of the test process, made with
// mariadb-install-db in a private data directory and run on a private Unix socket
// with networking off (MYSQL_UNIX_PORT points the client library at it); the
// database "sales" and the user "joe" (password "secret"); the mariadb client for
// setting tables up and for the expected answers; and gatemysql on a private
// socket with its requests and replies.
#pragma once

#include <fcntl.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kvclient.h"
#include "socktesting.h"

inline std::string ThisUser() {
  const passwd* pw = getpwuid(getuid());
  return pw ? pw->pw_name : "root";
}

inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Captured {
  int status = -1;
  std::string out;
};

// Runs the program (a path) with the arguments and standard input from the file
// (none: /dev/null); standard output collected, standard error to /dev/null.
inline Captured Capture(const std::vector<std::string>& argv, const std::string& input = "/dev/null") {
  int out[2];
  if (pipe(out) != 0) return {};
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int in = open(input.c_str(), O_RDONLY);
    dup2(in, 0);
    dup2(out[1], 1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    close(out[0]);
    close(out[1]);
    std::vector<char*> list;
    for (const std::string& a : argv) list.push_back(const_cast<char*>(a.c_str()));
    list.push_back(nullptr);
    execv(list[0], list.data());
    _exit(127);
  }
  close(out[1]);
  Captured r;
  char buffer[65536];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) r.out.append(buffer, size_t(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

class MariaDb {
public:
  MariaDb() {
    socket_ = dir_ / "mysql.sock";
    const std::string data = dir_ / "data";
    const std::string user = ThisUser();
    // The server's own files stay in its directory; the one-time set-up is quick
    // with a small log and buffer pool.
    // Its temporary tables too: servers set up at the same time would otherwise
    // share names in /tmp.
    const std::string tmp = dir_ / "tmp";
    mkdir(tmp.c_str(), 0700);
    const std::vector<std::string> common{"--datadir=" + data, "--tmpdir=" + tmp, "--innodb-buffer-pool-size=8M",
                                          "--innodb-log-file-size=4M"};
    std::vector<std::string> install{"/usr/bin/mariadb-install-db", "--no-defaults", "--user=" + user,
                                     "--skip-test-db", "--skip-name-resolve"};
    install.insert(install.end(), common.begin(), common.end());
    if (Capture(install).status != 0) return;
    std::vector<std::string> args{"/usr/sbin/mariadbd", "--no-defaults", "--skip-networking", "--socket=" + socket_,
                                  "--pid-file=" + (dir_ / "mysql.pid"), "--log-error=" + (dir_ / "error.log"),
                                  "--skip-log-bin"};
    args.insert(args.end(), common.begin(), common.end());
    if (getuid() == 0) args.push_back("--user=" + user);
    server_ = Fork([&] {
      // The server goes with the test process, also when that one dies.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      std::vector<char*> list;
      for (const std::string& a : args) list.push_back(const_cast<char*>(a.c_str()));
      list.push_back(nullptr);
      execv(list[0], list.data());
      _exit(127);
    });
    for (int i = 0; i < 1200 && !ready_; ++i) {
      ready_ = Admin("select 1").status == 0;
      if (!ready_) usleep(50000);
    }
    if (!ready_) {
      log_ = Slurp(dir_ / "error.log");
      return;
    }
    setenv("MYSQL_UNIX_PORT", socket_.c_str(), 1);
    ready_ = Admin("create database sales; create user 'joe'@'localhost' identified by 'secret'; "
                   "grant all on *.* to 'joe'@'localhost'")
                 .status == 0;
  }
  ~MariaDb() {
    if (server_.pid() > 0) kill(server_.pid(), SIGTERM);
    server_.Wait(30);
  }
  bool ready() const { return ready_; }
  // The server's error log when it did not come up.
  const std::string& log() const { return log_; }
  const std::string& socket() const { return socket_; }

  // Statements of the administrator (the user of this process) in a database.
  Captured Admin(const std::string& statements, const std::string& database = "") {
    std::vector<std::string> argv{"/usr/bin/mariadb", "--no-defaults", "-S", socket_, "-u", ThisUser(), "-B", "-N",
                                  "-e", statements};
    if (!database.empty()) argv.push_back(database);
    return Capture(argv);
  }
  // The rows of a query in sales, as the client prints them (tabs between columns).
  std::vector<std::vector<std::string>> Rows(const std::string& query) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(Admin(query, "sales").out);
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> row;
      size_t start = 0;
      for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        row.push_back(line.substr(start, tab - start));
      row.push_back(line.substr(start));
      rows.push_back(row);
    }
    return rows;
  }

private:
  TempDir dir_;
  std::string socket_;
  Child server_;
  bool ready_ = false;
  std::string log_;
};

// The server of this test process, started at its first use.
inline MariaDb& Server() {
  static MariaDb server;
  return server;
}

// A reply, or the error of an error reply.
struct Reply {
  KelData value = KV_NULL;
  int code = 0;
  std::string text, source;
  Reply() = default;
  Reply(Reply&& o) noexcept : value(o.value), code(o.code), text(std::move(o.text)), source(std::move(o.source)) {
    o.value = KV_NULL;
  }
  Reply& operator=(Reply&&) = delete;
  ~Reply() { KvFreeData(value); }
  KelData take() {
    KelData v = value;
    value = KV_NULL;
    return v;
  }
};

// gatemysql on a private socket for one client.
struct Gateway {
  TempDir dir;
  Child child;
  int fd = -1;
  Gateway() {
    const std::string path = dir / "g";
    const std::string program = std::string(KV_BIN_DIR) + "/gatemysql";
    child = Fork([&] {
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      execl(program.c_str(), program.c_str(), path.c_str(), "-slave", nullptr);
      _exit(127);
    });
    fd = ConnectUnixWhenReady(path);
  }
  // A gateway that another process started, on its connection.
  explicit Gateway(int connected) : fd(connected) {}
  ~Gateway() {
    if (fd >= 0) close(fd);
    if (child.pid() > 0) child.Wait(5);
  }
  // One request; the data is consumed.
  Reply Call(int code, KelData data = KV_NULL) {
    Send(code, data);
    return Receive();
  }
  void Send(int code, KelData data) {
    int err = 0;
    KvSendMessageToServer(fd, code, data, &err, nullptr, nullptr);
    EXPECT_EQ(err, 0);
  }
  Reply Receive() {
    Reply r;
    const char* text = nullptr;
    const char* source = nullptr;
    r.value = KvGetResponseFromServer(fd, &r.code, &text, &source);
    r.text = r.code && text ? text : "";
    r.source = r.code && source ? source : "";
    return r;
  }
  Reply Connect(const char* connection = "sales", const char* password = "secret", KelData props = KV_NULL) {
    return Call(1, List(Str("joe"), Str(password), Str(connection), KV_NULL, props));
  }
};

inline KelData Texts(std::initializer_list<const char*> items) {
  KelData a = KvMakeArray(0);
  int i = 0;
  for (const char* s : items) a = KvAddStrToArray(a, i++, s);
  return a;
}

// A value as the mariadb client prints it in batch mode (simple values only).
inline std::string Printed(KelData v) {
  if (v == KV_NULL) return "NULL";
  if (KvIsBinary(v)) return std::string(reinterpret_cast<const char*>(KvBinaryBytesPtr(v)), size_t(KvBinarySize(v)));
  if (KvIsString(v)) return KvStrPtrFromDataPtr(v);
  char text[64];
  std::snprintf(text, sizeof text, "%.15g", KvFloatFromDataPtr(v));
  return text;
}

inline std::vector<std::vector<std::string>> PrintedRows(KelData rows) {
  std::vector<std::vector<std::string>> out;
  for (int i = 0; i < KvArraySize(rows); ++i) {
    KelData row = KvArrayElement(rows, i);
    std::vector<std::string> cells;
    for (int j = 0; j < KvArraySize(row); ++j) cells.push_back(Printed(KvArrayElement(row, j)));
    out.push_back(cells);
  }
  return out;
}

inline std::vector<std::string> TextsOf(KelData array) {
  std::vector<std::string> out;
  for (int i = 0; i < KvArraySize(array); ++i) out.push_back(Printed(KvArrayElement(array, i)));
  return out;
}

