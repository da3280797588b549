// The lowest client layer of the socket SDK: opening a stream connection to a
// Unix-domain socket path or to a TCP port on a host, closing it, and the two calls
// that reach a KEL service by name through the service daemon. Failures are
// reported through the three error out-parameters (code, text, source); nothing
// here ends the process.
#pragma once

#include "kvvalue.h"

// Every out-parameter may be null when the caller does not want it. Error texts
// live in process-wide storage and stay valid until the next error is reported.

// Connects to the socket path when it is non-empty, else to the TCP port on the
// host (this machine when the host is null or empty). Returns the descriptor, or -1
// with the error set: source "socket", "connect", "gethostbyname" or "nonblocking".
int KvClientConnect(int port, const char* socketPath, const char* host, int* errCode,
                    const char** errText, const char** errSource);
// Closes a connection made by KvClientConnect.
void KvClientDisConnect(int fd);
// shutdown in both directions, then close.
void ShutDownSocket(int fd);

// A connection to the named KEL service, found through the daemon of the host
// (null: this machine); the daemon connection itself when the daemon answers null;
// -1 with the error set otherwise (error 1, "No such KEL service" when unknown).
int KvNetKelServiceConnect(const char* host, const char* serviceName, int* errCode,
                           const char** errText, const char** errSource);
// Sends [name, data] on an open connection (the data is consumed) and reads the
// reply: the result, or null with the error set.
KelData KvNetKelChannelCall(int fd, const char* name, KelData data, int* errCode,
                            const char** errText, const char** errSource);

// Bookkeeping hooks around TCP connections; they do nothing on this platform.
void NoteWinIPCUse();
void NoteWinIPCDone();

// Stores an error in the out-parameters, copying the texts into the process-wide
// storage first (either text may be the previous error's text).
void KvSetClientError(int code, const char* text, const char* source, int* errCode,
                      const char** errText, const char** errSource);
