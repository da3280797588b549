// The real-time engine's watch list: which fields of which records of which services
// each client task watches and their latest values, the task table, the one data
// channel with its backlog, and the flush pass that sends every batch of changes as
// one message. Feeds push values in with RtDispatchData; nothing is sent until the
// next flush.
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "kvdump.h"
#include "rtfeed.h"

// SubscribePass stops once cur_pace reaches this. subscribePending then stays 1, so the next flush
// goes on with the remaining records.
int Pacing = 20;
int cur_pace = 0;
int RtFlushInterval = 0;
int subscribePending = 0;
// Set when an entry changes or a held task is freed; RtFlush sends values only while it is 1 and
// clears it afterwards.
int flushPending = 0;
// While on, a new registration subscribes its record again and asks the feed for each of its
// fields again; off, a record is subscribed once and just the new fields are requested.
int subscribeAll = 1;
int ChannelsToBeOpened = 0;

namespace {

constexpr int kMaxServices = 32;
// Task indexes run from 0 to 254 and fit the uint8_t of FieldList::taskDex; a larger limit needs a
// wider field.
constexpr int kMaxTasks = 255;
constexpr size_t kBacklogLimit = 8192;
constexpr size_t kHostSize = 40;
// The name a deleted record carries until the next sort drops it: it sorts last.
const char kDeletedName[] = "\x7f";

// ENTRY_CHANGED: the value goes into the next batch. ENTRY_NEEDS_REQUEST: the feed has not yet
// been asked for the field.
enum : uint8_t { ENTRY_CHANGED = 1, ENTRY_NEEDS_REQUEST = 2 };

// One field of a registration, holding just its latest value: changes between two flushes
// overwrite each other, and the client gets the last.
struct FieldEntry {
  int32_t fid = 0;
  RtDatum value{};  // its fid is unused; type and value are the entry's
  uint8_t state = 0;
};

struct RtChannel;

// One registration: a task's destination watching some fields of one record. It is on at most one
// queue at a time, and next and prev belong to that queue.
struct FieldList {
  RtChannel* channel = nullptr;
  int dest = 0;
  // The position of an entry is the field index sent to the client, so entries must keep the order
  // of the registration.
  std::vector<FieldEntry> entries;
  FieldList* next = nullptr;
  FieldList* prev = nullptr;
  FieldList** queue = nullptr;  // the head of the queue it is on, null when none
  uint8_t taskDex = 0;
};

}  // namespace

struct WatchRecord {
  std::string name;
  std::vector<FieldList*> lists;  // a slot may be null after a removal
  char* errorText = nullptr;
  void* handle = nullptr;
  int position = 0;
  int serviceSlot = 0;
  bool subscribePending = false;
  bool subscribed = false;
};

namespace {

struct ServiceSlot {
  std::string name;
  // Pointers, so that a WatchRecord keeps its address when the list is sorted or grows: feeds are
  // handed these addresses. Objects past count wait for reuse by insert_record.
  std::vector<std::unique_ptr<WatchRecord>> records;  // records[0..count) are live
  int count = 0;
  bool needsSort = false;
  bool up = false;
};

struct RtChannel {
  std::string reader;
  std::string path;
  int sock = -1;
  int error = 0;
  bool waiting = false;
  bool held = false;
  std::string backlog;
  // How much of the backlog the socket has already taken; the bytes from here on are still to be
  // sent.
  size_t offset = 0;
  int port = 0;
  std::string host;
};

ServiceSlot services[kMaxServices];
int max_serv = 0;
// 0 marks a free slot, which is why GetTaskDex does not accept 0 as a task.
int TaskList[kMaxTasks];
bool TaskXOFF[kMaxTasks];
int NumTasks = 0;
FieldList* UpdateList = nullptr;
FieldList* XOffList = nullptr;
std::unique_ptr<RtChannel> TheOneAndOnlyChannel;
time_t lastFlushTime = 0;

// ---- queues -----------------------------------------------------------------------

void Push(FieldList** head, FieldList* fl) {
  fl->prev = nullptr;
  fl->next = *head;
  if (*head) (*head)->prev = fl;
  *head = fl;
  // Remembering the head lets DelFLFromFlush unlink a first element without being told which queue
  // it is on.
  fl->queue = head;
}

FieldList* Pop(FieldList** head) {
  FieldList* fl = *head;
  if (!fl) return nullptr;
  *head = fl->next;
  if (*head) (*head)->prev = nullptr;
  fl->next = fl->prev = nullptr;
  fl->queue = nullptr;
  return fl;
}

// A list that is already queued keeps its place, so many changes to it cost one visit at the
// flush.
void AddFLToFlush(FieldList* fl) {
  if (!fl->queue) Push(&UpdateList, fl);
}

void DelFLFromFlush(FieldList* fl) {
  if (!fl->queue) return;
  if (fl->prev) fl->prev->next = fl->next;
  else *fl->queue = fl->next;
  if (fl->next) fl->next->prev = fl->prev;
  fl->next = fl->prev = nullptr;
  fl->queue = nullptr;
}

// ---- services and records -------------------------------------------------------------

ServiceSlot* FindService(const char* name) {
  for (int i = 0; i < max_serv; ++i)
    if (services[i].name == name) return &services[i];
  return nullptr;
}

ServiceSlot* FindCreateService(const char* name) {
  if (ServiceSlot* s = FindService(name)) return s;
  if (max_serv >= kMaxServices) return nullptr;
  ServiceSlot& s = services[max_serv++];
  s.name = name;
  s.records.reserve(1000);
  return &s;
}

// Restores the order that find_record's binary search relies on. Deleted records end up last and
// drop out of count: 5 records with 2 deleted leave count 3, and their objects stay for
// insert_record to reuse.
void sortRecordList(ServiceSlot* s) {
  RT_TRACE("KVRT: Sorting record list...\n");
  std::stable_sort(s->records.begin(), s->records.begin() + s->count,
                   [](const std::unique_ptr<WatchRecord>& a, const std::unique_ptr<WatchRecord>& b) {
                     return a->name < b->name;
                   });
  while (s->count > 0 && s->records[size_t(s->count - 1)]->name == kDeletedName) --s->count;
  for (int i = 0; i < s->count; ++i) s->records[size_t(i)]->position = i;
  s->needsSort = false;
}

WatchRecord* insert_record(const char* service, const char* record) {
  ServiceSlot* s = FindCreateService(service);
  if (!s) return nullptr;
  if (size_t(s->count) == s->records.capacity()) {
    RT_TRACE("KVRT: Resizing %s list to %d items!\n", s->name.c_str(), int(s->records.capacity() * 2));
    s->records.reserve(s->records.capacity() * 2);
  }
  if (size_t(s->count) == s->records.size()) s->records.push_back(std::make_unique<WatchRecord>());
  WatchRecord* r = s->records[size_t(s->count)].get();
  *r = WatchRecord{};
  r->name = record;
  r->position = s->count;
  r->serviceSlot = int(s - services);
  ++s->count;
  // Comparing with the neighbour is enough while the list is sorted: adding "IBM" after "GE" keeps
  // the order, while "AAPL" after "GE" breaks it and leaves the sort to the next lookup.
  if (!s->needsSort && s->count > 1 && r->name < s->records[size_t(s->count - 2)]->name) s->needsSort = true;
  return r;
}

// Expects the field lists to be freed already, as clear() just drops the pointers. The record
// stays in its place under the deleted name, so a loop by index, such as RtTaskUnRegister's, does
// not skip its successor.
void delete_record(WatchRecord* r) {
  free(r->errorText);
  free(r->handle);
  r->errorText = nullptr;
  r->handle = nullptr;
  r->name.assign(1, kDeletedName[0]);
  r->lists.clear();
  services[r->serviceSlot].needsSort = true;
}

FieldList* add_fieldlist(WatchRecord* r, RtChannel* channel, int taskDex, int dest) {
  auto* fl = new FieldList;
  fl->channel = channel;
  fl->taskDex = uint8_t(taskDex);
  fl->dest = dest;
  auto slot = std::find(r->lists.begin(), r->lists.end(), nullptr);
  if (slot != r->lists.end()) *slot = fl;
  else r->lists.push_back(fl);
  return fl;
}

// A taskDex of -1, GetTaskDex's answer for an unknown task, matches nothing, because the stored
// index is unsigned.
FieldList* find_fieldlist(WatchRecord* r, RtChannel* channel, int taskDex, int dest) {
  for (FieldList* fl : r->lists)
    if (fl && fl->channel == channel && fl->taskDex == taskDex && fl->dest == dest) return fl;
  return nullptr;
}

void FreeFieldList(FieldList* fl) {
  // Off the queue before the delete, or RtFlush would later pop a freed list.
  DelFLFromFlush(fl);
  for (FieldEntry& e : fl->entries) RtFreeDatumText(&e.value);
  delete fl;
}

// 1 while the record keeps a field list, else 0.
int delete_fieldlist(WatchRecord* r, FieldList* fl) {
  // The slot becomes null and is not erased, so the other lists keep their places; add_fieldlist
  // fills it again.
  for (FieldList*& slot : r->lists)
    if (slot == fl) slot = nullptr;
  FreeFieldList(fl);
  if (std::any_of(r->lists.begin(), r->lists.end(), [](FieldList* f) { return f != nullptr; })) return 1;
  r->lists.clear();
  return 0;
}

// The record's last registration went: the feed lets go of it and it is deleted.
void ReleaseRecord(WatchRecord* r) {
  // Copies, so the feed gets texts that stay valid whatever the call does to the record.
  const std::string service = services[r->serviceSlot].name;
  const std::string name = r->name;
  // The feed took back the handle it gave; what it returns now goes with the record.
  r->handle = RtUnrequestRecord(r, r->handle, service.c_str(), name.c_str());
  delete_record(r);
}

RtChannel* ChannelOfReader(const char* reader) {
  RtChannel* c = TheOneAndOnlyChannel.get();
  return c && c->reader == reader ? c : nullptr;
}

// The value of an entry as the client receives it.
KelData ClientValue(const RtDatum& d) {
  // RT_TYPE_ERROR becomes an empty binary and RT_TYPE_NA falls to the default and becomes null, so
  // the client can tell the two apart. Text stored as null goes out as "".
  switch (d.type) {
    case RT_TYPE_INT: return KvMakeIntData(d.value.i);
    case RT_TYPE_REAL: return KvMakeFloatData(d.value.r);
    case RT_TYPE_TEXT: return KvMakeStrData(-1, d.value.s ? d.value.s : "");
    case RT_TYPE_ERROR: return KvMakeBinaryData(0, nullptr);
    default: return KV_NULL;
  }
}

void MarkEntryError(FieldEntry& e, int errorType) {
  e.state |= ENTRY_CHANGED;
  RtFreeDatumText(&e.value);
  e.value.type = errorType == 1 ? RT_TYPE_ERROR : RT_TYPE_NA;
}

// Writes what the socket takes now: the count written, or -1 with errno set. A
// zero-timeout select keeps the engine from ever blocking on its client.
ssize_t WriteNow(int sock, const char* bytes, size_t n) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(sock, &set);
  timeval zero{0, 0};
  if (select(sock + 1, nullptr, &set, nullptr, &zero) <= 0) {
    RT_TRACE("KVRT: Write would block\n");
    // Sets the errno with which WriteChannel keeps the bytes as backlog instead of shutting down.
    errno = EAGAIN;
    return -1;
  }
  // MSG_NOSIGNAL turns a write to a closed peer into EPIPE rather than a SIGPIPE that would end
  // the process.
  return send(sock, bytes, n, MSG_NOSIGNAL);
}

[[noreturn]] void ChannelWriteFailed(RtChannel* c) {
  c->error = errno;
  RtBasicShutdown();
  RtExit(1, "WriteChannel failed");
}

// Tells the feed on each call, also when the state has not changed, so RtChannelXoffed has to cope
// with repeats.
void SetHeld(RtChannel* c, bool held) {
  c->held = held;
  RtChannelXoffed(c->sock, held ? 1 : 0);
  if (!held) RT_TRACE("KVRT: CHANNEL IS XONED\n");
}

}  // namespace

// ---- tokens and tasks -------------------------------------------------------------------

bool RtIsFieldNumber(const std::string& name) {
  // "-5" and "12" are numbers; a lone "-" and the empty text are not.
  size_t i = name.size() > 1 && name[0] == '-' ? 1 : 0;
  if (i >= name.size()) return false;
  return std::all_of(name.begin() + long(i), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Returns null after the last token, and a null text gives an empty token, so calls can be chained
// on a text that is too short: "S\x1eR" gives "S", then "R" with null, then "" with null.
const char* NextToken(const char* text, std::string* token) {
  token->clear();
  if (!text) return nullptr;
  const char* sep = std::strchr(text, '\x1e');
  if (!sep) {
    *token = text;
    return nullptr;
  }
  token->assign(text, size_t(sep - text));
  return sep + 1;
}

int NeedTaskDex(int task) {
  if (int dex = GetTaskDex(task); dex >= 0) return dex;
  // Takes the first free slot and starts the task unheld; -1 comes back when all 255 are taken.
  for (int i = 0; i < kMaxTasks; ++i) {
    if (TaskList[i] == 0) {
      TaskList[i] = task;
      TaskXOFF[i] = false;
      if (i >= NumTasks) NumTasks = i + 1;
      return i;
    }
  }
  return -1;
}

int GetTaskDex(int task) {
  for (int i = 0; i < NumTasks; ++i)
    if (TaskList[i] == task && task != 0) return i;
  return -1;
}

int TaskIdOfDex(int dex) { return dex >= 0 && dex < kMaxTasks ? TaskList[dex] : 0; }
bool TaskIsHeld(int dex) { return dex >= 0 && dex < kMaxTasks && TaskXOFF[dex]; }
bool RtReaderHasChannel(const char* reader) { return ChannelOfReader(reader) != nullptr; }
int RtChannelSocket() { return TheOneAndOnlyChannel ? TheOneAndOnlyChannel->sock : -1; }
bool RtChannelHeld() { return TheOneAndOnlyChannel && TheOneAndOnlyChannel->held; }

// ---- the watch list for feeds ----------------------------------------------------------

WatchRecord* find_record(const char* service, const char* record) {
  ServiceSlot* s = FindService(service);
  if (!s) return nullptr;
  // Sorting waits until a lookup needs it. On an unsorted range lower_bound could miss a record
  // that is there, and RtRegister would then add it twice.
  if (s->needsSort) sortRecordList(s);
  auto begin = s->records.begin(), end = s->records.begin() + s->count;
  auto it = std::lower_bound(begin, end, record,
                             [](const std::unique_ptr<WatchRecord>& r, const char* name) { return r->name < name; });
  return it != end && (*it)->name == record ? it->get() : nullptr;
}

namespace {

// The record a feed names: the one given when its name still matches, else found.
WatchRecord* FeedRecord(WatchRecord* record, const char* service, const char* recordName, bool* superseded) {
  *superseded = false;
  if (!record) return find_record(service, recordName);
  // A record deleted since the feed kept its pointer carries the deleted name, or the new one
  // after reuse. Its object exists until RtResetWatchList, so the name can still be read.
  if (record->name != recordName) {
    RT_TRACE("KVRT: Data for superceded record %s\n", recordName);
    *superseded = true;
    return nullptr;
  }
  return record;
}

}  // namespace

// Returns 0 when the record is found, even if no field matches, and -1 otherwise. When items names
// a field twice, the later value stays.
int RtDispatchData(WatchRecord* record, const char* service, const char* recordName, int count,
                   const RtDatum* items) {
  RT_TRACE("KVRT: RtDispatchData rcvd svc:<%s> rec:<%s>\n", service, recordName);
  bool superseded = false;
  WatchRecord* r = FeedRecord(record, service, recordName, &superseded);
  if (!r) return -1;
  for (FieldList* fl : r->lists) {
    if (!fl) continue;
    for (FieldEntry& e : fl->entries) {
      for (int i = 0; i < count; ++i) {
        const RtDatum& item = items[i];
        if (item.fid != e.fid) continue;
        e.state |= ENTRY_CHANGED;
        flushPending = 1;
        AddFLToFlush(fl);
        RtFreeDatumText(&e.value);
        if (item.type == RT_TYPE_REAL) {
          e.value.value.r = item.value.r;
        } else if (item.type == RT_TYPE_INT) {
          e.value.value.i = item.value.i;
        } else if (item.type == RT_TYPE_TEXT) {
          // A copy, since the items stay the caller's. Empty text is kept as null and costs no
          // allocation.
          e.value.value.s = item.value.s && *item.value.s ? strdup(item.value.s) : nullptr;
        }
        e.value.type = item.type;
      }
    }
  }
  return 0;
}

// Returns 1 for the first registration that holds the field. Before the feed has delivered
// anything, that is the integer 0 the entry began with.
int RtFetchCurrentFromWatchList(RtDatum* out, WatchRecord* record, const char* service, const char* recordName,
                                const RtDatum* wanted) {
  bool superseded = false;
  WatchRecord* r = FeedRecord(record, service, recordName, &superseded);
  if (!r) return 0;
  for (FieldList* fl : r->lists) {
    if (!fl) continue;
    for (FieldEntry& e : fl->entries) {
      if (e.fid != wanted->fid) continue;
      // The text stays the watch list's: the caller only looks at it.
      out->value = e.value.value;
      out->type = e.value.type;
      return 1;
    }
  }
  return 0;
}

void RtMarkRecordError(WatchRecord* record, const char* service, const char* recordName, int errorType,
                       const char* message) {
  RT_TRACE("KVRT: RtMarkRecordError: svc <%s>, rec <%s>, errtyp <%d>, msg <%s>\n", service, recordName, errorType,
           message ? message : "");
  WatchRecord* r = record ? record : find_record(service, recordName);
  if (!r) return;
  free(r->errorText);
  r->errorText = message ? strdup(message) : nullptr;
  for (FieldList* fl : r->lists) {
    if (!fl) continue;
    for (FieldEntry& e : fl->entries) MarkEntryError(e, errorType);
    AddFLToFlush(fl);
  }
  if (message) RtThrowMessage(1, service, recordName, message);
  flushPending = 1;
}

void RtMarkFieldError(WatchRecord* record, const char* service, const char* recordName, int fid, int errorType,
                      const char* message) {
  RT_TRACE("KVRT: RtMarkFieldError: svc <%s>, rec <%s>, fid <%d>, msg <%s>\n", service, recordName, fid,
           message ? message : "");
  WatchRecord* r = record ? record : find_record(service, recordName);
  if (!r) return;
  for (FieldList* fl : r->lists) {
    if (!fl) continue;
    for (FieldEntry& e : fl->entries) {
      if (e.fid != fid) continue;
      flushPending = 1;
      AddFLToFlush(fl);
      MarkEntryError(e, errorType);
      if (message) RtThrowMessage(1, service, recordName, message);
      return;
    }
  }
}

namespace {

void SetServiceState(ServiceSlot* s, int state, bool all) {
  // A report of the state the service already has changes nothing, so a feed can repeat it.
  if (s->up == (state != 0)) return;
  if (state) {
    RT_TRACE(all ? "KVRT: All: feed <%s> coming up\n" : "KVRT: Feed <%s> coming up\n", s->name.c_str());
    // Deleted records are marked too, but SubscribePass sorts them out before it visits any.
    for (int i = 0; i < s->count; ++i) s->records[size_t(i)]->subscribePending = true;
    subscribePending = 1;
  } else {
    RT_TRACE(all ? "KVRT: All: feed <%s> going down\n" : "KVRT: Feed <%s> going down.\n", s->name.c_str());
    for (int i = 0; i < s->count; ++i) {
      WatchRecord* r = s->records[size_t(i)].get();
      // Error type 0 turns the values into RT_TYPE_NA; the null message keeps a separate message
      // per record from being sent to the client.
      if (r->name != kDeletedName) RtMarkRecordError(r, s->name.c_str(), r->name.c_str(), 0, nullptr);
    }
  }
  s->up = state != 0;
}

}  // namespace

void RtSourceStatus(const char* service, int state) {
  RT_TRACE("KVRT: RtSourceStatus: Mark <%s> service(s) to state %d\n", service ? service : "ALL", state);
  if (service) {
    ServiceSlot* s = FindService(service);
    if (!s && max_serv < kMaxServices) {
      s = FindCreateService(service);
      s->up = state != 0;
    } else if (s) {
      SetServiceState(s, state, false);
    }
  } else {
    for (int i = 0; i < max_serv; ++i) SetServiceState(&services[i], state, true);
  }
  RtContribSourceStatus(service, state);
}

void* RtGetClientData(WatchRecord* record) { return record ? record->handle : nullptr; }

int RtSetSubscribeAll(int flag) {
  subscribeAll = flag != 0;
  return subscribeAll;
}

void RtFlushWriteBuffers() { WriteChannel(nullptr, 0); }

// ---- the commands ---------------------------------------------------------------------

void RtRegister(const char* designated, int task, int dest, const char* reader) {
  RtChannel* channel = ChannelOfReader(reader);
  if (!channel) {
    RT_TRACE("KVRT: *** RtRegister: Couldn't resolve reader <%s> to channel\n", reader);
    return;
  }
  // designated holds service, record and fields parted by 0x1e: "S\x1eR\x1eBID\x1eASK" makes entry
  // 0 for BID and entry 1 for ASK.
  std::string service, record, field;
  const char* rest = NextToken(designated, &service);
  rest = NextToken(rest, &record);
  if (record.empty()) {
    RT_TRACE("KVRT: *** RtRegister: zero-length record.  ignoring...\n");
    return;
  }
  if (service.empty()) {
    RT_TRACE("KVRT: *** RtRegister: zero-length service.  ignoring...\n");
    return;
  }
  RT_TRACE("KVRT: RtRegister: svc <%s>, rec <%s>, task <%d>, dest <%d>\n", service.c_str(), record.c_str(), task,
           dest);
  const int dex = NeedTaskDex(task);
  if (dex < 0) KvError(1, "Too many tasks, 255 registered", "RtRegister");
  WatchRecord* r = find_record(service.c_str(), record.c_str());
  if (!r) r = insert_record(service.c_str(), record.c_str());
  if (!r) {
    RtThrowMessage(1, service.c_str(), record.c_str(), "Failed to create watchlist entry");
    return;
  }
  FieldList* fl = add_fieldlist(r, channel, dex, dest);
  r->subscribePending = true;
  if (subscribeAll) r->subscribed = false;
  // Runs at least once: a text without fields passes an empty name to RtResolveField.
  do {
    rest = NextToken(rest, &field);
    FieldEntry e;
    e.value.type = RT_TYPE_INT;
    if (RtIsFieldNumber(field)) {
      e.fid = std::atoi(field.c_str());
      e.state = ENTRY_NEEDS_REQUEST;
    } else if ((e.fid = RtResolveField(field.c_str(), record.c_str(), service.c_str())) == BAD_FID) {
      RT_TRACE("KVRT: *** RtRegister: bad field name <%s>\n", field.c_str());
      const std::string text = "Bad field name " + field;
      RtThrowMessage(2, service.c_str(), record.c_str(), text.c_str());
      // A bad name still gets its entry, so the later fields keep their indexes and the client
      // receives an error value at this one.
      e.value.type = RT_TYPE_ERROR;
      e.state = ENTRY_CHANGED;
      AddFLToFlush(fl);
      flushPending = 1;
    } else {
      e.state = ENTRY_NEEDS_REQUEST;
    }
    fl->entries.push_back(e);
  } while (rest);
  subscribePending = 1;
}

void RtUnRegister(const char* designated, int task, int dest, const char* reader) {
  RtChannel* channel = ChannelOfReader(reader);
  if (!channel) {
    RT_TRACE("KVRT: *** RtUnRegister: Couldn't resolve reader <%s> to channel\n", reader);
    return;
  }
  std::string service, record;
  NextToken(NextToken(designated, &service), &record);
  if (record.empty()) {
    RT_TRACE("KVRT: *** RtUnRegister: zero-length record.  ignoring...\n");
    return;
  }
  if (service.empty()) {
    RT_TRACE("KVRT: *** RtUnRegister: zero-length service. ignoring...\n");
    return;
  }
  RT_TRACE("KVRT: RtUnRegister: svc <%s>, rec <%s>, task <%d>, dest <%d>\n", service.c_str(), record.c_str(), task,
           dest);
  WatchRecord* r = find_record(service.c_str(), record.c_str());
  if (!r) {
    RT_TRACE("KVRT: *** RtUnRegister: svc <%s>, rec <%s> not in watchlist\n", service.c_str(), record.c_str());
    return;
  }
  FieldList* fl = find_fieldlist(r, channel, GetTaskDex(task), dest);
  if (!fl) {
    RT_TRACE("KVRT: *** RtUnRegister: svc<%s>, rec <%s>, dest <%d> no fieldlist\n", service.c_str(),
             record.c_str(), dest);
    return;
  }
  if (delete_fieldlist(r, fl) == 0) {
    RT_TRACE("KVRT:    No more instances of this record\n");
    ReleaseRecord(r);
  }
}

void RtTaskUnRegister(int task) {
  RT_TRACE("KVRT: RtTaskUnRegister: task <%d>\n", task);
  const int dex = GetTaskDex(task);
  if (dex < 0) return;
  for (int s = 0; s < max_serv; ++s) {
    ServiceSlot& slot = services[s];
    for (int i = 0; i < slot.count; ++i) {
      WatchRecord* r = slot.records[size_t(i)].get();
      if (r->name == kDeletedName) continue;
      bool kept = true;
      // Walks a copy, because delete_fieldlist changes r->lists and clears it with the last list.
      // kept stays true when the task has no list here, and the record is left alone.
      for (FieldList* fl : std::vector<FieldList*>(r->lists))
        if (fl && fl->taskDex == dex) kept = delete_fieldlist(r, fl) != 0;
      if (!kept) ReleaseRecord(r);
    }
  }
  RtTaskUnPublish(task);
}

void RtTaskXOFF(int task) {
  // Gives an unknown task an index, so a hold that arrives before its first registration is not
  // lost.
  const int dex = NeedTaskDex(task);
  if (dex < 0) KvError(1, "Too many tasks, 255 registered", "RtTaskXOFF");
  TaskXOFF[dex] = true;
}

void RtTaskXON(int task) {
  const int dex = GetTaskDex(task);
  if (dex < 0) return;
  TaskXOFF[dex] = false;
  // The flush that passed over the held lists cleared this flag; without setting it their changes
  // would wait for some other change.
  flushPending = 1;
}

void RtOpenChannel(const char* path, const char* reader, int port, const char* host) {
  if (RtChannel* old = ChannelOfReader(reader)) RtCloseChannel(old->path.c_str());
  // One data channel per engine: a second reader is refused and the first kept.
  if (TheOneAndOnlyChannel) KvError(1, "Request for more than one channel!", "RtOpenChannel");
  auto c = std::make_unique<RtChannel>();
  c->reader = reader;
  c->path = path;
  c->port = port;
  c->host = port > 0 ? std::string(host).substr(0, kHostSize - 1) : "";
  c->waiting = true;
  TheOneAndOnlyChannel = std::move(c);
  ChannelsToBeOpened = 1;
}

void OpenDataFeedChannels() {
  RtChannel* c = TheOneAndOnlyChannel.get();
  if (c && c->waiting) {
    c->waiting = false;
    RT_TRACE("KVRT: Opening %s...\n", c->path.c_str());
    // TCP takes both a host and a start with "-channel"; in other cases the path names a Unix
    // socket.
    const bool unixSocket = c->host.empty() || !RemoteStart;
    int sock = socket(unixSocket ? AF_UNIX : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    RT_TRACE("KVRT: channel %d...\n", sock);
    int result = -1;
    if (sock < 0) {
      c->error = errno;
    } else if (unixSocket) {
      RT_TRACE("KVRT: connect %s...\n", c->path.c_str());
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      if (c->path.size() < sizeof addr.sun_path) {
        std::memcpy(addr.sun_path, c->path.c_str(), c->path.size() + 1);
        result = connect(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
      } else {
        errno = ENAMETOOLONG;
      }
    } else if (c->port < 1) {
      errno = -1;
    } else if (hostent* h = gethostbyname(c->host.c_str()); h && h->h_addr_list[0]) {
      sockaddr_in addr{};
      addr.sin_family = AF_INET;
      addr.sin_port = htons(uint16_t(c->port));
      std::memcpy(&addr.sin_addr, h->h_addr_list[0], sizeof addr.sin_addr);
      result = connect(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    } else {
      errno = h_errno;
    }
    if (sock >= 0 && result == 0) {
      // Done after connect, so that connecting still waits for its result while later sends do not
      // block.
      RtSockMakeChannelNonBlocking(sock);
      RT_TRACE("KVRT: connected %d\n", sock);
      c->sock = sock;
    } else if (sock >= 0) {
      // Read before close(), which may change errno.
      c->error = errno;
      close(sock);
      c->sock = -1;
    }
  }
  ChannelsToBeOpened = 0;
  // Called even when the connection failed; that error waits in c->error for RtVerifyChannel.
  feed_channel = RtInit();
  if (feed_channel == -9999) RT_TRACE("KVRT: RtInit failed\n");
}

void RtVerifyChannel(const char* path) {
  RtChannel* c = TheOneAndOnlyChannel.get();
  if (!c || c->error == 0 || c->path != path) return;
  // Copied, as RtCloseChannel frees the channel before KvError needs both.
  const int error = c->error;
  const std::string source = c->path;
  RtCloseChannel(path);
  // The error number is 10252 plus the errno: 2 (ENOENT) gives 10254.
  KvError(10252 + error, nullptr, source.c_str());
}

void RtCloseChannel(const char* path) {
  RtChannel* c = TheOneAndOnlyChannel.get();
  if (!c || c->path != path) return;
  if (c->sock >= 0) {
    RT_TRACE("KVRT: Closing <%s> fd <%d>\n", c->path.c_str(), c->sock);
    KelData body = KvBuildArray("iss", 0, "Channel closed per client request.", c->path.c_str());
    RtSendMessage(KvBuildArray("iv", 1, body));
    shutdown(c->sock, SHUT_RDWR);
    close(c->sock);
  }
  TheOneAndOnlyChannel.reset();
}

// Takes over bytes and frees them on each path. Null bytes mean "try the backlog again". Nothing
// here waits: what the socket does not take is kept and the channel becomes held.
void WriteChannel(char* bytes, int length) {
  RtChannel* c = TheOneAndOnlyChannel.get();
  if (!c || c->sock < 0) {
    KvFree(bytes);
    return;
  }
  if (bytes && c->held) {
    // Drops the sent part, then appends, so the byte order holds: 1000 bytes with 600 sent and 200
    // new leave 600 with offset 0.
    c->backlog.erase(0, c->offset);
    c->offset = 0;
    c->backlog.append(bytes, size_t(length));
    KvFree(bytes);
    // A large backlog waits for select to report the socket writable.
    if (c->backlog.size() > kBacklogLimit) return;
    bytes = nullptr;
  }
  if (c->held) {
    const size_t left = c->backlog.size() - c->offset;
    ssize_t n = WriteNow(c->sock, c->backlog.data() + c->offset, left);
    if (n < 0 && errno != EINTR && errno != EAGAIN) ChannelWriteFailed(c);
    if (n == ssize_t(left)) {
      c->backlog.clear();
      c->offset = 0;
      SetHeld(c, false);
    } else {
      if (n > 0) c->offset += size_t(n);
      SetHeld(c, true);
    }
    return;
  }
  if (!bytes) {
    SetHeld(c, false);
    return;
  }
  ssize_t n = WriteNow(c->sock, bytes, size_t(length));
  if (n < 0 && errno != EINTR && errno != EAGAIN) {
    KvFree(bytes);
    ChannelWriteFailed(c);
  }
  if (n < length) {
    // Of 5000 bytes with 3000 taken, the last 2000 become the backlog; a result of -1 keeps all of
    // them.
    const size_t done = n > 0 ? size_t(n) : 0;
    c->backlog.assign(bytes + done, size_t(length) - done);
    c->offset = 0;
    SetHeld(c, true);
  }
  KvFree(bytes);
}

// Consumes the message, also when no channel is open and WriteChannel discards the bytes.
void RtSendMessage(KelData message) {
  char* bytes = nullptr;
  const int length = KvMemWrite(message, 0, &bytes);
  KvFreeData(message);
  WriteChannel(bytes, length);
}

// ---- the flush pass -----------------------------------------------------------------------

namespace {

// Subscribes new registrations with the feed; false when the pace limit stopped it.
bool SubscribePass() {
  // Sorted up front, since a find_record called from a feed callback would otherwise move records
  // under the index loops below.
  for (int s = 0; s < max_serv; ++s)
    if (services[s].needsSort) sortRecordList(&services[s]);
  for (int s = 0; s < max_serv; ++s) {
    ServiceSlot& slot = services[s];
    for (int i = 0; i < slot.count; ++i) {
      // Checked between records, so the fields of one record are requested together even if that
      // goes beyond the limit.
      if (cur_pace >= Pacing) return false;
      WatchRecord* r = slot.records[size_t(i)].get();
      if (!r->subscribePending) continue;
      if (!r->subscribed) r->handle = RtSubscribeRecord(r, r->handle, slot.name.c_str(), r->name.c_str());
      r->subscribed = true;
      r->subscribePending = false;
      for (size_t l = 0; l < r->lists.size(); ++l) {
        FieldList* fl = r->lists[l];
        if (!fl) continue;
        for (size_t k = 0; k < fl->entries.size(); ++k) {
          FieldEntry& e = fl->entries[k];
          if (!(e.state & ENTRY_NEEDS_REQUEST) && !subscribeAll) continue;
          if (e.fid == BAD_FID) continue;
          e.state &= uint8_t(~ENTRY_NEEDS_REQUEST);
          RtRequestField(r, slot.name.c_str(), r->name.c_str(), e.fid);
        }
      }
    }
  }
  return true;
}

}  // namespace

// Subscriptions go first, then contributed inserts, then the backlog, and new values only on a
// free channel.
void RtFlush() {
  if (cur_pace < 0) cur_pace = 0;
  if (subscribePending && SubscribePass()) subscribePending = 0;
  if (RtDoingWatchedPublish && RtContribInsertsPending()) CtbFlushInserts();
  if (RtChannelHeld()) {
    RT_TRACE("KVRT: CHANNEL IS XOFFED\n");
    WriteChannel(nullptr, 0);
    // While the channel is held no batch is built: entries go on taking newer values, so changes
    // merge instead of piling up behind a slow client.
    if (RtChannelHeld()) return;
  }
  if (flushPending) {
    if (RtFlushInterval > 0) {
      const time_t now = time(nullptr);
      // flushPending stays 1, so a later turn sends: with an interval of 2 and a last flush at
      // 100, 101 is refused and 102 goes. A lastFlushTime of 0 lets the first one through.
      if (lastFlushTime != 0 && now - lastFlushTime < RtFlushInterval) {
        RT_TRACE("KVRT: Won't flush -- rtFlushInterval not reached...\n");
        return;
      }
      lastFlushTime = now;
    }
    KelData batch = KvMakeArray(0);
    int n = 0;
    while (FieldList* fl = Pop(&UpdateList)) {
      if (TaskXOFF[fl->taskDex]) {
        // Put aside on another queue, because this loop would pop it from UpdateList again without
        // end. Its entries stay marked as changed.
        Push(&XOffList, fl);
        continue;
      }
      for (size_t i = 0; i < fl->entries.size(); ++i) {
        FieldEntry& e = fl->entries[i];
        if (!(e.state & ENTRY_CHANGED)) continue;
        // One update is [value, task, destination, field index].
        KelData update = KvBuildArray("viii", ClientValue(e.value), TaskList[fl->taskDex], fl->dest, int(i));
        batch = KvAddDataToArray(batch, n++, update);
        e.state &= uint8_t(~ENTRY_CHANGED);
      }
    }
    // Held tasks' lists wait on the update queue for the flush after their XON.
    while (FieldList* fl = Pop(&XOffList)) Push(&UpdateList, fl);
    if (n > 0) {
      KelData message = KvBuildArray("iv", 0, batch);
      if (Verbose) {
        RtTracer("***RtFlush\n");
        RtTraceDump(message);
        RtTracer("***\n");
      }
      RtSendMessage(message);
      RT_TRACE("KVRT: RtFlush Data Sent To Corvex\n");
    } else {
      KvFreeData(batch);
    }
    flushPending = 0;
  } else if (!RtContribStatusPending()) {
    return;
  }
  if (RtDoingWatchedPublish) CtbSendUpdate();
}

// Called from RtBasicShutdown and from the exit handler; when both run, the second finds max_serv
// 0 and no channel and has nothing to release.
void RtResetWatchList() {
  for (int s = 0; s < max_serv; ++s) {
    for (auto& r : services[s].records) {
      for (FieldList* fl : r->lists)
        if (fl) FreeFieldList(fl);
      // The handles are the feed's to release in its RtUninit, which came first.
      free(r->errorText);
    }
    // Frees the record objects, so pointers that a feed kept are invalid from here on.
    services[s] = ServiceSlot{};
  }
  max_serv = 0;
  UpdateList = XOffList = nullptr;
  if (TheOneAndOnlyChannel && TheOneAndOnlyChannel->sock >= 0) {
    shutdown(TheOneAndOnlyChannel->sock, SHUT_RDWR);
    close(TheOneAndOnlyChannel->sock);
  }
  TheOneAndOnlyChannel.reset();
}
