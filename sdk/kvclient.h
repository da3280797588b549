// Both ends of the blocking request and reply: a client sends [code, data] and waits
// for [0, result] or [1, [code, text, source]]; a service reads one request,
// dispatches it and writes the reply (KvMessageTop). Also the rendezvous with the
// service daemon (starting it when it is not running) and the daemon commands that
// clients use. Every length read from a peer is checked before anything is allocated.
#pragma once

#include <cstdint>
#include <string>

#include "kvvalue.h"

// ---- settings (process-wide) -------------------------------------------------

// When above zero, KvMessageTop waits at most this many seconds for a request to come
// whole; then the client counts as gone.
extern int KvTimeoutOnReads;
// Reads and writes go through the non-blocking socket layer (sockstubs.h).
extern int KvRPCNonBlockingIO;
// Request codes of 0 and below are refused.
extern int KvPreventLowCodesFromClient;
// Set by a dispatcher to suppress the reply to the current request; cleared after it.
extern int KvnetNoResponse;
// The daemon program started when the daemon cannot be reached (empty: none).
extern std::string ExecFile;
// Upper bound on the body length a peer may announce; a longer one is refused as
// malformed before anything is allocated.
extern int32_t KvMaxMessageBody;
constexpr int32_t KV_DEFAULT_MAX_MESSAGE_BODY = 256 * 1024 * 1024;

// The error code of a malformed message (the value decoder's code).
constexpr int KV_ERR_MALFORMED = KV_ERR_MISUSE;
// Error code of KvGetResponseFromServer when the peer closed the connection.
constexpr int KV_ERR_CONNECTION_CLOSED = 10284;

// Whether an announced body length may be allocated: within KvMaxMessageBody and
// plausible for its first bytes (KvDataTypeIsSane; available counts them, at most 4
// are looked at, and at least min(length, 4) must be given).
bool KvMessageBodyAcceptable(int32_t bodyLength, int available, const unsigned char* first);

// ---- dispatch hooks ----------------------------------------------------------

// The program's dispatcher of the blocking loop and of kelmain: code, data (borrowed),
// address of the status (kvclient statuses below). The default returns null.
using KvDispatchFn = KelData (*)(int code, KelData data, int* status);
extern KvDispatchFn KvDispatch;

// Dispatcher statuses, as returned by KvMessageTop.
enum : int {
  KV_STATUS_CONTINUE = 0,   // go on with the next request
  KV_STATUS_STOP = 1,       // stop serving and close the listeners
  KV_STATUS_GONE = 2,       // the client has gone (end of file, time-out, malformed input)
  KV_STATUS_KEEP_OPEN = 3,  // keep the connection open and go back to accepting
  KV_STATUS_FATAL = -1,
};

// The error reply [1, [code, text, source]], with the sequence number as a third
// element when sequence is not negative (the channel layer's form).
KelData KvMakeErrorReply(int code, const char* text, const char* source, int sequence);
// Encodes a reply with its length word (packed or not) into *out (freed with KvFree);
// a reply that has no wire form is first replaced, in *reply, by the error reply it
// raised. Returns the length.
int KvEncodeReply(KelData* reply, int sequence, int packed, char** out);

// Default answers to negative codes: -6 and -7 give [code, process id]; others null.
KelData KvDfltDispatch(int code, KelData data);

// ---- client side --------------------------------------------------------------

// Sends [code, data] in the unpacked form; the data is consumed.
void KvSendMessageToServer(int fd, int code, KelData data, int* errCode, const char** errText,
                           const char** errSource);
// Sends [name, data] (a string in place of the code); the data is consumed.
void KvSendNamedMessageToServer(int fd, const char* name, KelData data, int* errCode,
                                const char** errText, const char** errSource);
// Reads one reply: the result (owned by the caller), or null with the error set.
KelData KvGetResponseFromServer(int fd, int* errCode, const char** errText, const char** errSource);

// ---- service side -------------------------------------------------------------

// KvMessageTop(fd, fd).
int KvSockTop(int fd);
// Reads one request, dispatches it through KvDispatch and writes the reply; returns
// the dispatcher's status, 2 when the client went away or sent a malformed message
// (it is answered with an error reply first), -1 on a read or write error.
int KvMessageTop(int readFd, int writeFd);
// The second half of KvMessageTop, for a loop that reads requests itself: decodes
// the body of a request that came whole (its length already checked with
// KvMessageBodyAcceptable), dispatches it and writes the reply; the same statuses.
int KvServeRequestBody(const unsigned char* body, int32_t length, int writeFd);
// Answers a peer that does not speak the protocol with an error reply, best effort;
// returns KV_STATUS_GONE.
int KvRefuseMalformed(int writeFd);

// ---- rendezvous with the daemon ----------------------------------------------

// Connects to the service daemon: KVNETPIPE, else "/tmp/.kvnetipc" for this machine,
// else the "kvnet" TCP service of the host; starts ExecFile with "-fork" when the
// daemon of this machine cannot be reached. Returns the descriptor or -1.
int KvNetConnect(const char* host, int* errCode, const char** errText, const char** errSource);
int xxKvNetConnect(const char* host, int* errCode, const char** errText, const char** errSource);
// Sets ExecFile.
void KvNetSetServerPath(const char* path);
// A non-zero decimal number, else the port of the TCP service of that name; -1 if none.
int KvServicePort(const char* name);

// Daemon command 3: the list of services matching the text.
KelData KvNetServices(const char* host, const char* text, int* errCode, const char** errText,
                      const char** errSource);
// Daemon command 2 on an open daemon connection: drop the services of a socket path.
KelData KvNetDropServiceBySocket(int fd, const char* socketPath, int* errCode, const char** errText,
                                 const char** errSource);
// Calls a service by name through the daemon of the host; the data is consumed.
KelData KvNetCall(const char* host, const char* serviceName, KelData data, int ignored, int* errCode,
                  const char** errText, const char** errSource);
// Daemon command 7 with a copy of the data; the reply.
KelData KvNetProc(const char* host, KelData data, int* errCode, const char** errText,
                  const char** errSource);
// Daemon command 8 with a copy of the data; returns the still open connection, or -1.
int KvNetProcSlave(const char* host, KelData data, int* errCode, const char** errText,
                   const char** errSource);
// The port of the remote-client gateway on the host, or -1.
int GetJavaNetPort(const char* host);
// Connects to the remote-client gateway of the host.
int JavaNetConnect(const char* host, int* errCode, const char** errText, const char** errSource);

// ---- small helpers --------------------------------------------------------------

// The seconds an environment setting gives: a whole decimal number from 1 up (one
// above KV_MAX_SECONDS_SETTING gives that bound), or the fallback when the setting is
// unset, empty or anything else.
constexpr int KV_MAX_SECONDS_SETTING = 2147483;  // the most milliseconds an int holds
int KvSecondsSetting(const char* name, int fallback);

// Waits until the descriptor is readable or the seconds have passed; the poll result
// (1 ready, 0 time-out, -1 error with errno).
int KvSelectWithTimeout(int fd, int seconds);
// One read, repeated on EAGAIN and EINTR; resets count as end of file (0).
int KvReadSomeSocketData(int fd, void* buffer, int count);
// Reads the first min(length, 4) body bytes into first[0..3] and checks them with
// KvMessageBodyAcceptable; 1 with *count set on success, else 0.
int KvDataIsSane(int fd, int32_t bodyLength, unsigned char first[4], int* count);
// The system's text for an error number; "err %d" beyond the system's table.
const char* ErrnoTextFromUnix(int number);
// Writes all bytes to a socket without raising SIGPIPE (write() for other
// descriptors); returns the count written, short only on an error (errno set).
long KvWriteAll(int fd, const void* bytes, size_t count);

// Ends the process with the status.
[[noreturn]] void BadExit(int status);
