// The server side of the socket SDK: listeners on a Unix-domain socket path or a TCP
// port (or both), the blocking loop that serves one client at a time, the byte proxy
// that relays raw bytes between pairs of descriptors while clients are served,
// registration with the service daemon, and detaching into the background.
// Unix sockets are owner-only and refuse peers of another user; TCP listeners take
// the loopback address unless KvTcpListenAny is set.
#pragma once

#include "kvvalue.h"

// ---- server state (process-wide) ---------------------------------------------

extern int KvSvrSockFd;     // the main listening descriptor
extern int KvSvrAltSockFd;  // the second listening descriptor, 0 when none
extern int SvrSockChannel;  // the connection being served, -1 when none

// Listen on every address instead of loopback only. kelmain sets it when the
// environment variable KV_LISTEN_ANY is "1".
extern int KvTcpListenAny;

using KvBrokenPipeFn = void (*)(int fd);
extern KvBrokenPipeFn KvBrokenPipeCB;

// ---- listeners ----------------------------------------------------------------

// Opens the listeners: a path beginning with "/" is a Unix socket, anything else a
// TCP port. With *mainFd non-zero that descriptor is only put to listening. With the
// fork flag or the signal-parent flag the program then detaches. Errors end the
// process (KvErrnoError with "socket", "bind", "listen" or the second path).
int KvOpenDualServer(const char* path, const char* secondPath, int forkFlag, int* mainFd, int* secondFd,
                     int signalParent);
int KvOpenServer(const char* path, int forkFlag);
int KvOpenServerAndSignalParent(const char* path);
int KvOpenServerWithHandle(const char* path, int fd, int forkFlag);
// A free TCP port chosen by the system, or -1.
int KvChoosePort();
// TCP listener on the port (backlog 50); -1 when the bind fails.
int KvOpenBasicServer(int port);
int KvTryOpenBasicServer(int port);
// 1 when the TCP port can be bound now, else 0.
int VSTryOpenBasicServer(int port);

// Whether a connected peer may be served: always for TCP; for a Unix-domain socket
// only a peer of this process's user (SO_PEERCRED).
bool KvPeerIsOwner(int fd);

// ---- the blocking server loop ------------------------------------------------

// Sets KvDfltBrokenPipeCB, then KvServerDualMainLoop with no second descriptor.
void KvServerMainLoop(int fd, int isPath, int keepRunning);
// Serves one client at a time with KvSockTop, moving the relays between requests.
// Returns on status 1, or when the client leaves and keepRunning is clear.
void KvServerDualMainLoop(int mainFd, int secondFd, int isPath, int keepRunning);
void KvSetBrokenPipeCB(KvBrokenPipeFn fn);
// Set by a program before kelmain: the loop then reads every open connection side by
// side and serves a request as soon as it has come whole, whatever the other
// connections do (still one request at a time, with the relays moved between
// requests). KvTimeoutOnReads bounds each connection's wait for its next request.
// Without keepRunning the loop returns once the last client has left.
extern int KvServeSideBySide;
// In a child forked while a request is served: closes the other connections the
// loop holds, keeping the one given.
void KvCloseOtherConnections(int keepFd);
// Shuts the descriptor down, closes it and ends the process with status 1.
void KvDfltBrokenPipeCB(int fd);

int KvChannel();
void KvCloseChannel();
void KvInvalidateChannel();
int KvIsSvrChannel(int fd);

// ---- the byte proxy -----------------------------------------------------------

// A relay between two descriptors (both made non-blocking); its cookie, 0 on failure.
int KvProxyAddFD(int firstFd, int secondFd);
// Queues the bytes of a binary value toward the first descriptor of the relay.
void KvAddMessageForProxy(int cookie, KelData binary);
// Serves the relays once without waiting.
void KvProxySelect();
int KvProxyGetSvrCount();
int KvProxyGetLocalSvrCount();

// ---- registration with the daemon ----------------------------------------------

// Daemon command 5 with [service name, socket path, flag, text].
void KvNetRegisterService(const char* socketPath, const char* serviceName, int flag, const char* text,
                          int* errCode, const char** errText, const char** errSource);
void KvNetDoRegisterService(int fd, const char* socketPath, const char* serviceName, int flag,
                            const char* text, int* errCode, const char** errText, const char** errSource);
// Daemon command 6 with the service name.
void KvNetUnRegisterService(const char* serviceName, int* errCode, const char** errText,
                            const char** errSource);

// ---- detaching -------------------------------------------------------------------

int ForkOurselves();
// With the signal-parent flag the parent is sent SIGUSR1; without it the program
// forks and the parent exits 0. The remaining process leaves its terminal.
int ForkOurselvesOrSignalParent(int signalParent);
// errno = -1, then KvErrnoError(text).
[[noreturn]] void BadError(const char* text);

// Waits (2 s at a time) while the file exists, so that a debugger can attach; only
// when the environment variable KV_DEBUG_WAIT is set.
void KvDebugWaitWhileFileExists(const char* path);
