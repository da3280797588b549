// The non-blocking channel layer: a list of channels, each a non-blocking socket with
// its own input and output buffers and callbacks, driven by one readiness loop that
// serves one channel per pass. It frames KEL messages (4-byte big-endian length and a
// body), decodes each request [code, data, sequence], calls the program's dispatcher
// and queues the reply [0 or 1, result, sequence]. A malformed frame closes only
// the channel that sent it.
#pragma once

#include <cstdint>
#include <sys/socket.h>
#include <sys/time.h>

#include "kvvalue.h"

struct KvIOChannel;

// Consumes complete input; returns how many bytes it used (below 0 or above the count:
// all of them).
using KvIOReadFn = int (*)(KvIOChannel* channel, const char* bytes, int count);
using KvIOAcceptFn = void (*)(KvIOChannel* listener, const struct sockaddr* peer);
using KvIOWriteFn = void (*)(KvIOChannel* channel, uintptr_t clientInfo, int pending);
using KvIOCloseFn = void (*)(KvIOChannel* channel);

// Bit 0 of options: replies on this channel use the packed form.
constexpr unsigned char KV_IO_PACKED = 1;

// One listening socket or connection; zero-filled when made.
struct KvIOChannel {
  uintptr_t clientInfo;   // free for the program; also handed to the write callback
  int listenSocket;       // descriptor a listener accepts on
  int connSocket;         // the connection; -1 after a soft close; on a listener the
                          // descriptor just accepted while the accept callback runs
  bool watchInput;
  bool listening;
  bool watchOutput;
  char* inBuf;
  int inCapacity;
  int inFilled;
  int inConsumed;
  KvIOReadFn readFunc;
  KvIOAcceptFn acceptFunc;
  char* outBuf;
  int outCapacity;
  int outStart;
  int outPending;
  bool closeAfterWrite;
  KvIOWriteFn writeFunc;
  bool closing;
  KvIOCloseFn closeFunc;
  unsigned char options;
  KvIOChannel* next;
};

// The channel list, most recently made first.
extern KvIOChannel* AllChannels;
// Once set, listeners are no longer watched and the loop ends when no output is pending.
extern int WrappingUp;

// The program's channel dispatcher (channel, code, data borrowed) -> reply value; the
// default returns null.
using KvDispatchMsgFn = KelData (*)(KvIOChannel* channel, int code, KelData data);
extern KvDispatchMsgFn KvDispatchMsg;
// The SDK's answers to negative codes: -10 sets the channel's packed bit and gives 1;
// the others as KvDfltDispatch.
KelData KvDfltDispatchMsg(KvIOChannel* channel, int code, KelData data);

// ---- making channels -------------------------------------------------------------

KvIOChannel* KvIORegisterService(int listenFd, KvIOAcceptFn accept);
// The standard accept callback of KEL services.
void KvIOKelSvrAccept(KvIOChannel* listener, const struct sockaddr* peer);
// A connection channel for the descriptor just accepted on the listener; null when the
// listener is not listening or holds no descriptor.
KvIOChannel* KvIOAcceptClient(KvIOChannel* listener, KvIOReadFn read, KvIOWriteFn write, KvIOCloseFn close);
// Wraps a descriptor (made non-blocking) in a connection channel; null when negative.
KvIOChannel* KvIOAddDuplexChannel(int fd, KvIOReadFn read, KvIOWriteFn write, KvIOCloseFn close);
// A zero-filled channel at the head of the list, its descriptors -1 (so that shutting
// it down never closes descriptor 0); null when memory runs out.
KvIOChannel* KvIOAddConnectionInfo();
void KvIOSetAcceptFunc(KvIOChannel* channel, KvIOAcceptFn accept);
void KvIOSetWriteFunc(KvIOChannel* channel, KvIOWriteFn write);
void KvIOSetClientInfo(KvIOChannel* channel, uintptr_t info);
uintptr_t KvIOGetClientInfo(KvIOChannel* channel);
int KvIOIsClosing(KvIOChannel* channel);

// ---- framing and messages ----------------------------------------------------------

// 4 + body length when the whole message at the start is present, else 0.
int KvIOIsKelMsgComplete(const char* bytes, int count);
// The count when the bytes are exactly a sequence of complete messages, else 0.
int KvIOIsDataComplete(const char* bytes, int count);
// Read callback of KEL services: decodes and dispatches each whole message; a frame
// whose announced length is too long or implausible, or whose body does not decode,
// is answered with an error reply and the channel is closed after it.
int KvIOKelReadFromClient(KvIOChannel* channel, const char* bytes, int count);
// Dispatches one request [code, data, sequence] and queues its reply; the request
// stays the caller's.
void KvIODispatchKelMsg(KvIOChannel* channel, KelData request);
// Encodes and queues the value (unless KvnetNoResponse); the value is consumed.
void KvIOSendKelMsg(KvIOChannel* channel, KelData value);
void KvIOAddToWriteBuffer(KvIOChannel* channel, const char* bytes, int count, int closeAfter);
// From an accept callback: sends the text to the connection just accepted on the
// listener and closes that connection (the listener goes on); elsewhere nothing.
void KvIORejectClient(KvIOChannel* channel, const char* text, int count);

// ---- the loop and closing ---------------------------------------------------------

// KvIOSelectOne until it returns 0 (null timeout: until wrap-up completes).
void KvIOSelect(struct timeval* timeout);
// One wait and the service of one channel: the number of ready descriptors, 0 on
// time-out or completed wrap-up, -1 on an error.
int KvIOSelectOne(struct timeval* timeout);
void KvIOWriteSome();
void KvIOWrapUp();
void KvIOCloseChannel(KvIOChannel* channel);
void KvIOSoftCloseChannel(KvIOChannel* channel);
void KvIOHackShutdownForEntsvr(KvIOChannel* channel);
void FlushChannel(KvIOChannel* channel);
void KvIOProcessDeferred(KvIOChannel* channel);
int KvIOMakeChannelNonBlocking(int fd);
int KvIOMakeChannelBlocking(int fd);
