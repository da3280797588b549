// The main routine of every service program: kelmain parses the command line, asks
// the program's dispatcher (KvDispatch, kvclient.h) where to listen and under which
// name to register, registers with the service daemon, opens the listeners (or uses a
// descriptor handed over by a parent), serves requests until told to stop, cleans up
// and exits. A program sets KvDispatch (and KvMultiClient) and calls kelmain from main.
#pragma once

#include <string>

#include "kvselect.h"

// argv[0], copied at start (at most 1025 characters).
extern std::string KvMyProgramName;
// Serve all clients at once with the channel layer instead of one at a time.
extern int KvMultiClient;
// The listener channel made in multi-client mode.
extern KvIOChannel* kelChanP;
// Called once after serving ends.
using KvDisconnectFn = void (*)();
extern KvDisconnectFn KvDisconnectHandler;
// 1: _exit(0); 2: SIGKILL to itself; anything else: exit(0).
extern int KvExitMethod;

// Codes kelmain passes to KvDispatch, with the argument array as data.
enum : int {
  KV_MAIN_READY = 0,         // the listeners are open
  KV_MAIN_SERVICE_NAME = -2, // answer [service name, integer]; empty: do not register
  KV_MAIN_SOCKET_PATH = -3,  // answer a path, or [path, second path]; null: none
  KV_MAIN_STARTING = -11,    // start notification
};

// Options: <socket> -sockname -slave -fork -service -channel n. Never returns.
[[noreturn]] void kelmain(int argc, char** argv);
void KvSetDisconnectHandler(KvDisconnectFn fn);
// One listener on the path, served by KvServerMainLoop; removes a socket file and
// exits with status 0.
[[noreturn]] void KvSocketMain(const char* path, int forkFlag, int keepRunning);
// Does nothing.
void KvSetProgramName(const char* name);
