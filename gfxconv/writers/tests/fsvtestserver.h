// The font-server tests' own server (fsvserver.py beside this file) on a free TCP
// port, serving BDF fonts; stopped with the object, and ending by itself when the
// test program goes (its standard input is a pipe from the test).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#ifndef KV_FSV_SERVER
#error "KV_FSV_SERVER names the test server's script"
#endif

struct TestFontServer {
  pid_t pid = -1;
  int port = 0;  // 0 when it did not start
  int input = -1;  // the server's standard input
  // mode: "serve", "close", "garbage" or "badsetup" (see the script).
  TestFontServer(const std::string& mode, const std::string& bdf) {
    int fds[2], in[2];
    if (pipe(fds) != 0) return;
    if (pipe(in) != 0) {
      close(fds[0]);
      close(fds[1]);
      return;
    }
    pid = fork();
    if (pid == 0) {
      dup2(fds[1], 1);
      dup2(in[0], 0);
      close(fds[0]);
      close(in[1]);
      execlp("python3", "python3", KV_FSV_SERVER, "--mode", mode.c_str(), bdf.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    close(in[0]);
    input = in[1];
    fcntl(input, F_SETFD, FD_CLOEXEC);  // held by the test alone
    // Its first line, or the end of its output when it fails to start.
    FILE* out = fdopen(fds[0], "r");
    char line[64] = "";
    if (out && std::fgets(line, sizeof line, out)) std::sscanf(line, "listening %d", &port);
    if (out) std::fclose(out);
  }
  ~TestFontServer() {
    if (input >= 0) close(input);
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  TestFontServer(const TestFontServer&) = delete;
  TestFontServer& operator=(const TestFontServer&) = delete;
  std::string name() const { return "tcp/127.0.0.1:" + std::to_string(port); }
};
