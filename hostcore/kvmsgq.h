// The tasks' message queues: a message is a kind and up to KV_MES_MAX bytes, sent to
// a task and taken by that task in order. A task that finds its queue empty waits in
// the queue's wait service: the display installs one that runs the toolkit's events
// (which send the X events as messages) until a message arrives or the time is up;
// without a display the wait only sleeps.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t KV_MES_MAX = 1148;

// Appends a message for the task; 0, or -1 for an illegal task or a message too long.
int KvSendMes(int task, int32_t kind, const void* data, size_t length);
// Takes the task's next message, waiting up to the milliseconds (0 polls, -1 waits
// without end): 1 with its kind and bytes (at most room of them copied, *length the
// message's size), 0 when none came in time.
int KvTimedGetMessage(int task, int32_t timeoutMs, int32_t* kind, void* data, size_t room, size_t* length);
// Waits as KvTimedGetMessage does but leaves the message queued: 1 when one waits.
int KvTimedWaitForMessage(int task, int32_t timeoutMs);
// Marks the message last taken as handled by its task (other tasks do not see it).
void KvMessageAbsorbed(int task);
// Whether the last message taken was marked handled.
bool KvMessageWasAbsorbed(int task);
// Number of messages waiting for the task.
size_t KvPendingMessages(int task);
// Takes out of the task's queue every message the predicate says to drop; the
// number taken out.
size_t KvDropMessages(int task, bool (*drop)(int32_t kind, const void* data, size_t length, void* arg), void* arg);
// Empties the task's queue (when the task ends).
void KvFlushMessages(int task);

// Waits up to the milliseconds (-1 without end) or until wake says to stop; the
// wait service of the display. Returns when the time is up or wake() is true.
using KvQueueWait = void (*)(int32_t timeoutMs, bool (*wake)(void*), void* arg);
KvQueueWait KvSetQueueWait(KvQueueWait wait);
