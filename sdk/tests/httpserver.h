// A web server on loopback (python3's http.server on a free port) serving a
// directory for the life of a test; the tests of links and fetches read from it.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

// A web server on loopback serving a directory, for the life of the test.
struct HttpServer {
  pid_t pid = -1;
  int port = 0;
  explicit HttpServer(const std::string& root) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    port = ntohs(a.sin_port);
    close(s);
    pid = fork();
    if (pid == 0) {
      const std::string p = std::to_string(port);
      freopen("/dev/null", "w", stderr);
      freopen("/dev/null", "w", stdout);
      execlp("python3", "python3", "-m", "http.server", p.c_str(), "--bind", "127.0.0.1", "--directory",
             root.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 100; ++i) {
      const int c = socket(AF_INET, SOCK_STREAM, 0);
      a.sin_port = htons(uint16_t(port));
      const bool up = connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
      close(c);
      if (up) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  // Stops the server now (a test of a failing fetch).
  void stop() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
      pid = -1;
    }
  }
  ~HttpServer() { stop(); }
  std::string url(const std::string& file) const { return "http://127.0.0.1:" + std::to_string(port) + "/" + file; }
};

