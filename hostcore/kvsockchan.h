// The host's socket channel layer: descriptors noted as channels (handles above
// 100000), each with a read callback and callback information, watched by the
// host's event loop. A channel with reading enabled and a callback is called back
// once when data (or end of file) arrives; reading is then disabled until the
// callback enables it again. Reads and writes through a channel wait for the
// descriptor, so they behave as blocking calls on non-blocking sockets.
#pragma once

using KvSockReadCallBack = void (*)(int channel);

// A channel for the descriptor; owned non-zero: KvSocketClose closes the descriptor.
// Returns the handle, or -1 for a negative descriptor.
int KvNoteSocket(int fd, KvSockReadCallBack callBack, void* callBackInfo, int owned);
// Enable and disable watching for input; 0, or -1 for an unknown channel.
int KvSockReadUp(int channel);
int KvSockNoReadUp(int channel);
int KvSocketSetReadCallBack(int channel, KvSockReadCallBack callBack);
int KvSocketSetCallBackInfo(int channel, void* info);
// The channel's callback information, or null.
void* KvSocketGetCallBackInfo(int channel);
// Writes all n octets within timeoutMs milliseconds (-1: no limit); n, or -1 on an
// error, an unknown channel or when the time ran out (errno ETIMEDOUT).
int KvSocketWriter(int channel, const char* buffer, int n, int timeoutMs = -1);
// Reads until n octets have arrived, the peer closed or the time-out (seconds; -1
// none) passed; the count read, or -1 on an error or an unknown channel.
int KvTimedReadBytes(int channel, char* buffer, int n, int timeout, int flag);

// The same on a descriptor. The time-out bounds the whole transfer, not each wait
// for the descriptor, so a peer that moves one octet at a time cannot stretch it.
// A read returns the octets read, fewer at end of file or when the time ran out
// (then *timedOut, when given, is set), or -1 on an error; a write returns n, or -1
// on an error or when the time ran out (errno ETIMEDOUT).
int KvReadBytesWithin(int fd, char* buffer, int n, int timeoutMs, bool* timedOut = nullptr);
int KvWriteBytesWithin(int fd, const char* buffer, int n, int timeoutMs);
// Waits up to timeoutMs (-1: no limit) for the events on the descriptor; false when
// the time ran out (errno ETIMEDOUT) or the wait failed.
bool KvWaitWithin(int fd, short events, int timeoutMs);
// Forgets the channel (closing its descriptor when owned); unknown handles are ignored.
void KvSocketClose(int channel);
// The descriptor of a channel, or -1.
int KvSocketFd(int channel);

// One pass of the event loop: waits up to timeoutMs (-1: until an event) for input
// on the watched channels and calls back each ready one. The number called back,
// 0 on time-out or when nothing is watched.
int KvSockRunEvents(int timeoutMs);
// The number of channels watched for input (reading enabled, with a callback).
int KvSockWatchedCount();
