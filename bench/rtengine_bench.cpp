// The real-time engine's update rate: an engine with a feed of its own (defined here)
// dispatches 100,000 field updates over 1,000 watched records to a client on a Unix
// socket, one flush per round over the records; in the same run the same update
// messages are encoded and written straight into a socketpair. The client side reads
// and decodes both alike. Prints both rates and their ratio.
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "kvclient.h"
#include "kvdump.h"
#include "rpcclient.h"
#include "rtfeed.h"
#include "benchargs.h"

namespace {

constexpr int kRecords = 1000;
// Kept a multiple of kRecords: both senders run kUpdates / kRecords rounds, here 100, and a
// remainder would be dropped, leaving ReadUpdates waiting for updates that are not sent.
constexpr int kUpdates = 100000;
constexpr int kTask = 7;
// Raised by RtRequestField and polled by RtMainLoop in the forked engine process; the parent has
// its own copy after the fork.
int requested = 0;

std::string RecordName(int i) {
  std::string name(1, 'R');
  name += std::to_string(i);
  return name;
}

// Reads framed messages and counts the updates in them until the count is reached.
bool ReadUpdates(int fd, int count) {
  int seen = 0;
  std::vector<unsigned char> body;
  while (seen < count) {
    unsigned char word[4];
    size_t got = 0;
    // A stream socket may return fewer bytes than asked for, so the length word and the body are
    // each gathered in a loop; end of file or an error gives up with false.
    while (got < 4) {
      ssize_t n = read(fd, word + got, 4 - got);
      if (n <= 0) return false;
      got += size_t(n);
    }
    // The length is big-endian: bytes 0, 0, 1, 2 give 258 bytes of body.
    const size_t length = size_t(word[0]) << 24 | size_t(word[1]) << 16 | size_t(word[2]) << 8 | word[3];
    body.resize(length);
    for (got = 0; got < length;) {
      ssize_t n = read(fd, body.data() + got, length - got);
      if (n <= 0) return false;
      got += size_t(n);
    }
    KelData m = KvRPCRead(body.data(), int32_t(length));
    // Only messages whose first element is 0 count, each by the size of its batch; others are
    // decoded and dropped.
    if (KvIntFromArray(m, 0) == 0) seen += KvArraySize(KvArrayElement(m, 1));
    KvFreeData(m);
  }
  return true;
}

// The messages the engine sends: one per round, an update per record.
std::vector<std::vector<char>> Messages() {
  std::vector<std::vector<char>> out;
  for (int round = 0; round < kUpdates / kRecords; ++round) {
    KelData batch = KvMakeArray(0);
    for (int r = 0; r < kRecords; ++r)
      batch = KvAddDataToArray(batch, r, KvBuildArray("diii", double(round * kRecords + r) + 0.5, kTask, r, 0));
    KelData m = KvBuildArray("iv", 0, batch);
    char* bytes = nullptr;
    // The encoded bytes must already begin with the length word, since main writes them unchanged
    // and ReadUpdates expects it.
    const int n = KvMemWrite(m, 0, &bytes);
    out.emplace_back(bytes, bytes + n);
    KvFree(bytes);
    KvFreeData(m);
  }
  return out;
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// ---- the feed of the engine under test ---------------------------------------------------

int RtInit() { return -2; }
void RtUninit() {}
void RtParseConfig(const char*, const char*) {}
int RtReadData() { return 0; }
void* RtSubscribeRecord(WatchRecord*, void*, const char*, const char*) { return nullptr; }
void RtRequestField(WatchRecord*, const char*, const char*, int) { ++requested; }
void* RtUnrequestRecord(WatchRecord*, void*, const char*, const char*) { return nullptr; }
int RtResolveField(const char*, const char*, const char*) { return BAD_FID; }
int RtInsertData(const char*, const char*, int, RtDatum*) { return -1; }
void RtChannelXoffed(int, int) {}
void RtPreregister(const char*, KelData) {}
const char* RtClientName() { return "bench"; }
const char* RtClientLib() { return nullptr; }
double bufbrk() { return 0; }

namespace {

// One turn of the loop without waiting: client requests and the backlog.
int Turn(int waitMs) {
  fd_set readSet, writeSet;
  timeval timeout{};
  RtStartTurn(&readSet, &writeSet, &timeout);
  // Replaces whatever timeout RtStartTurn chose, so a turn waits at most waitMs; that must stay
  // below 1000 to keep tv_usec under a second.
  timeout.tv_sec = 0;
  timeout.tv_usec = waitMs * 1000;
  // After a timeout or an error no descriptor may be taken as ready, so both sets are emptied, but
  // RtHandleFds still gets its turn.
  if (select(FD_SETSIZE, &readSet, &writeSet, nullptr, &timeout) <= 0) {
    FD_ZERO(&readSet);
    FD_ZERO(&writeSet);
  }
  return RtHandleFds(&readSet, &writeSet);
}

}  // namespace

// Runs in the engine process: it waits until all records are requested, so that the first round
// already finds every one watched, then sends the rounds. A turn returning 1 or 2 ends the
// process.
void RtMainLoop(int, char**) {
  while (requested < kRecords)
    if (int s = Turn(100); s == 1 || s == 2) exit(0);
  std::vector<std::string> names;
  for (int r = 0; r < kRecords; ++r) names.push_back(RecordName(r));
  for (int round = 0; round < kUpdates / kRecords; ++round) {
    for (int r = 0; r < kRecords; ++r) {
      // Field 7 matches the end of the key main subscribes to, and the values repeat those of
      // Messages: round 2, record 5 gives 2005.5.
      RtDatum item{7, RT_TYPE_REAL, {}};
      item.value.r = double(round * kRecords + r) + 0.5;
      RtDispatchData(nullptr, "S", names[size_t(r)].c_str(), 1, &item);
    }
    RtFlush();
    // Takes turns until the channel is no longer held before the next round is dispatched.
    while (RtChannelHeld())
      if (int s = Turn(10); s == 1 || s == 2) exit(0);
  }
  // Keeps serving after the last round, so that main can still have its closing request handled
  // before waitpid.
  for (;;)
    if (int s = Turn(100); s == 1 || s == 2) exit(0);
}

int main(int argc, char** argv) {
  BenchArguments(argc, argv,
                 "usage: rtengine_bench\n  updates through the real-time engine over its socket beside a straight "
                 "socketpair\n",
                 0);
  signal(SIGPIPE, SIG_IGN);
  char pattern[] = "/tmp/rtbench-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  const std::string sock = dir + "/rt.sock", channel = dir + "/channel.sock";
  // The child leaves through exit, which flushes stdio; text still buffered at the fork would be
  // printed twice.
  std::fflush(nullptr);
  pid_t engine = fork();
  if (engine == 0) {
    std::string program = "rtengine_bench";
    char* argv[] = {program.data(), const_cast<char*>(sock.c_str()), nullptr};
    _exit(kvrtmain(2, argv));
  }
  int fd = -1;
  int err = 0;
  const char* text = nullptr;
  const char* source = nullptr;
  // The child needs time to open its socket: up to 500 tries 10 ms apart, about five seconds.
  for (int i = 0; i < 500 && fd < 0; ++i) {
    fd = KvClientConnect(0, sock.c_str(), nullptr, &err, &text, &source);
    if (fd < 0) usleep(10000);
  }
  int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, channel.c_str(), sizeof addr.sun_path - 1);
  if (fd < 0 || bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listener, 1) != 0) {
    std::fprintf(stderr, "set-up failed\n");
    return 1;
  }
  // Waits for each response before returning, so requests reach the engine one at a time and in
  // order.
  auto call = [&](int code, KelData data) {
    KvSendMessageToServer(fd, code, data, &err, &text, &source);
    KvFreeData(KvGetResponseFromServer(fd, &err, &text, &source));
  };
  call(13, KvBuildArray("sss", "a:1", "b:2", "c:3"));
  call(3, KvBuildArray("ssis", channel.c_str(), "sheet", 0, ""));
  const int data = accept(listener, nullptr, nullptr);
  // The clock starts before the subscriptions because the engine starts sending once the last one
  // arrives; engineSeconds therefore includes 1,000 request round trips.
  const auto start = std::chrono::steady_clock::now();
  // The key joins source, record and field with \x1e, as in S, R5, 7. The literal is split before
  // the 7 because a hex escape would otherwise take it in as another digit.
  for (int r = 0; r < kRecords; ++r)
    call(2, KvBuildArray("siis", ("S\x1e" + RecordName(r) + "\x1e" "7").c_str(), kTask, r, "sheet"));
  const bool engineOk = ReadUpdates(data, kUpdates);
  const double engineSeconds = Seconds(start);
  call(-1, KV_NULL);
  waitpid(engine, nullptr, 0);

  // The same messages encoded and written straight into a socketpair.
  int pair[2];
  socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
  const auto straightStart = std::chrono::steady_clock::now();
  // A thread of its own, since the socket buffer is finite and writing everything before reading
  // could block for good. Messages() runs inside it, so encoding is part of the measured time.
  std::thread writer([&] {
    for (const std::vector<char>& m : Messages()) KvWriteAll(pair[0], m.data(), m.size());
  });
  const bool straightOk = ReadUpdates(pair[1], kUpdates);
  writer.join();
  const double straightSeconds = Seconds(straightStart);
  std::string cleanup = "rm -rf '" + dir + "'";
  if (std::system(cleanup.c_str()) != 0) std::perror("rm");
  if (!engineOk || !straightOk) {
    std::fprintf(stderr, "updates lost\n");
    return 1;
  }
  // 100,000 updates in 0.5 s make 200,000 per second; a printed ratio below 1 means the engine is
  // slower than the straight path.
  const double engineRate = kUpdates / engineSeconds, straightRate = kUpdates / straightSeconds;
  std::printf("%d updates over %d records: engine %.0f updates/s (%.3f s), straight socketpair %.0f updates/s "
              "(%.3f s), ratio %.2f\n",
              kUpdates, kRecords, engineRate, engineSeconds, straightRate, straightSeconds, engineRate / straightRate);
  return 0;
}
