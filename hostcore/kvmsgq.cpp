#include "kvmsgq.h"
#include "kvsched.h"

#include <poll.h>

#include "kvsockchan.h"

#include <chrono>
#include <climits>
#include <algorithm>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

#include "kvtasks.h"

namespace {

struct Message {
  int32_t kind;
  std::vector<unsigned char> bytes;
};

struct Queue {
  std::deque<Message> messages;
  bool absorbed = false;
};

Queue queues[MAX_PIDS];

// Without a display a task sleeps, unless the host watches channels (a remote
// client's connection), whose input may send it a message meanwhile.
void sleepWait(int32_t timeoutMs, bool (*wake)(void*), void* arg) {
  if (wake(arg) || timeoutMs == 0) return;
  if (KvSockWatchedCount() > 0) KvSockRunEvents(timeoutMs < 0 ? -1 : timeoutMs);
  else poll(nullptr, 0, timeoutMs < 0 ? -1 : timeoutMs);
}

KvQueueWait waitService = sleepWait;

bool valid(int task) { return task >= 0 && task < MAX_PIDS; }

bool hasMessage(void* q) { return !static_cast<Queue*>(q)->messages.empty(); }

}  // namespace

KvQueueWait KvSetQueueWait(KvQueueWait wait) {
  KvQueueWait old = waitService;
  waitService = wait ? wait : sleepWait;
  return old;
}

int KvSendMes(int task, int32_t kind, const void* data, size_t length) {
  if (!valid(task) || length > KV_MES_MAX || (length && !data)) return -1;
  Message m{kind, {}};
  if (length) m.bytes.assign(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + length);
  queues[task].messages.push_back(std::move(m));
  return 0;
}

namespace {
using Clock = std::chrono::steady_clock;

// The tasks waiting for a message on their own stacks: their queues and when each
// wait ends (forever when not timed).
struct Waiting {
  Queue* queue = nullptr;
  bool timed = false;
  Clock::time_point end;
};
Waiting waiting[MAX_PIDS];
int nWaiting = 0;

bool anyWaiterHasMessage(void*) {
  for (const Waiting& w : waiting)
    if (w.queue && !w.queue->messages.empty()) return true;
  return false;
}

// The milliseconds until the first waiting task's wait ends; -1 when none is timed.
int32_t firstEnd() {
  int32_t least = -1;
  const Clock::time_point now = Clock::now();
  for (const Waiting& w : waiting) {
    if (!w.queue || !w.timed) continue;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(w.end - now).count();
    const int32_t ms = left < 0 ? 0 : int32_t(std::min<int64_t>(left, INT32_MAX));
    if (least < 0 || ms < least) least = ms;
  }
  return least;
}

// Waits up to the milliseconds (-1 without end) for the queue to hold a message.
void waitForMessage(Queue& q, int32_t timeoutMs) {
  if (!q.messages.empty() || timeoutMs == 0) return;
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  // A task's wait is the others' turn. When every ready task waits, one of them
  // runs the host's wait service for all: until any of their queues holds a message
  // or the first of their waits ends, then each looks at its own queue again.
  const bool inTask = KvInTaskContext();
  const int me = kvRunningTask;
  const bool listed = inTask && me >= 0 && me < MAX_PIDS && !waiting[me].queue;
  struct Listing {
    int pid;
    Listing(int p, Queue* queue, bool timed, Clock::time_point end) : pid(p) {
      if (pid < 0) return;
      waiting[pid] = Waiting{queue, timed, end};
      ++nWaiting;
    }
    // Also when the wait is left by an exception (a task ended meanwhile).
    ~Listing() {
      if (pid < 0) return;
      waiting[pid] = Waiting{};
      --nWaiting;
    }
  } listing(listed ? me : -1, &q, timeoutMs >= 0, end);
  // A wait service may return early (a toolkit event that sent nothing); wait again
  // for the rest of the time.
  while (q.messages.empty()) {
    int32_t left = -1;
    if (timeoutMs >= 0) {
      left = int32_t(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
      if (left <= 0) break;
    }
    if (inTask && KvReadyTaskCount() > nWaiting) {
      KvTaskYield();
    } else if (listed && nWaiting > 1) {
      waitService(firstEnd(), anyWaiterHasMessage, nullptr);
      KvTaskYield();
    } else {
      waitService(left, hasMessage, &q);
    }
  }
}
}  // namespace

int KvTimedWaitForMessage(int task, int32_t timeoutMs) {
  if (!valid(task)) return 0;
  Queue& q = queues[task];
  waitForMessage(q, timeoutMs);
  return q.messages.empty() ? 0 : 1;
}

int KvTimedGetMessage(int task, int32_t timeoutMs, int32_t* kind, void* data, size_t room, size_t* length) {
  if (!valid(task)) return 0;
  Queue& q = queues[task];
  waitForMessage(q, timeoutMs);
  if (q.messages.empty()) return 0;
  Message m = std::move(q.messages.front());
  q.messages.pop_front();
  q.absorbed = false;
  *kind = m.kind;
  if (length) *length = m.bytes.size();
  if (data && room && !m.bytes.empty()) std::memcpy(data, m.bytes.data(), std::min(room, m.bytes.size()));
  return 1;
}

void KvMessageAbsorbed(int task) {
  if (valid(task)) queues[task].absorbed = true;
}

bool KvMessageWasAbsorbed(int task) { return valid(task) && queues[task].absorbed; }

size_t KvPendingMessages(int task) { return valid(task) ? queues[task].messages.size() : 0; }

size_t KvDropMessages(int task, bool (*drop)(int32_t kind, const void* data, size_t length, void* arg), void* arg) {
  if (!valid(task) || !drop) return 0;
  auto& list = queues[task].messages;
  const size_t before = list.size();
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const Message& m) { return drop(m.kind, m.bytes.data(), m.bytes.size(), arg); }),
             list.end());
  return before - list.size();
}

void KvFlushMessages(int task) {
  if (valid(task)) queues[task].messages.clear();
}
