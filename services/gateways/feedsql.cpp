// feedsql: the real-time engine filled from SQL queries. A client registers a service
// with a query description (SQL_REGISTER); at its first subscribed record the feed
// starts the SQL gateway program of the service's database type through the service
// daemon, connects it and posts a watch query. Each answer's row r becomes the record
// "r", each column a field; rows already received are kept for later registrations.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "kvbytes.h"
#include "kvclient.h"
#include "kvdump.h"
#include "kvstart.h"
#include "rpcclient.h"
#include "rtfeed.h"

namespace {

struct PreRegistration {
  std::string service;
  std::string connection;
  std::string directory;
  std::string host;
  std::string password;  // serves the gateway's Connect only: never traced or shown
  std::string unused5;
  std::string connectExtra;
  KelData results = KV_NULL;
  KelData trigger = KV_NULL;
  std::string user;
  std::string dbType;
  int interval = 60;

  PreRegistration() = default;
  PreRegistration(const PreRegistration& o)
      : service(o.service), connection(o.connection), directory(o.directory), host(o.host), password(o.password),
        unused5(o.unused5), connectExtra(o.connectExtra), results(KvCopyData(o.results)),
        trigger(KvCopyData(o.trigger)), user(o.user), dbType(o.dbType), interval(o.interval) {}
  PreRegistration& operator=(const PreRegistration&) = delete;
  ~PreRegistration() {
    KvFreeData(results);
    KvFreeData(trigger);
  }
};

struct SQLService;

struct RecordNode {
  std::string name;
  SQLService* service = nullptr;
  WatchRecord* watch = nullptr;
  std::vector<int> fids;
};

struct CacheEntry {
  std::string record;
  std::vector<RtDatum> items;  // texts owned
  bool toDispatch = false;
  void Free() {
    for (RtDatum& d : items) RtFreeDatumText(&d);
    items.clear();
  }
};

struct SQLService {
  std::string name;
  int fd = 0;
  int odbcHandle = 0;
  bool needsQuery = false;
  int pid = 0;
  bool queryOutstanding = false;
  bool removing = false;
  // A read failed or an answer was malformed: the stream is out of step and no
  // further request is sent on it.
  bool broken = false;
  std::unique_ptr<PreRegistration> pre = std::make_unique<PreRegistration>();
  std::vector<CacheEntry> cache;
  std::vector<std::unique_ptr<RecordNode>> nodes;
  ~SQLService() {
    for (CacheEntry& e : cache) e.Free();
  }
};

struct FidEntry {
  int fid;
  std::string name;
  std::string service;
};

std::vector<std::unique_ptr<PreRegistration>> preRegistrations;  // newest first
std::vector<std::unique_ptr<SQLService>> SQLServices;            // newest first
std::vector<FidEntry> globalFidList;
// The record nodes alive now: a handle the engine still holds for a removed
// service is no node any more.
std::set<const RecordNode*> liveNodes;
int standardPollingInterval = 60;
volatile sig_atomic_t pipeErrorReceived = 0;
bool pipeErrorLock = false;
bool needToDispatchDataCache = false;

constexpr int kDefaultReadTimeout = 300;

struct GatewayProgram {
  const char* dbType;
  const char* program;
};
constexpr GatewayProgram kGateways[] = {
    {"Sybase", "kelsybas"}, {"Informix", "kelinfmx"}, {"Oracle", "keloracl"}, {"Ingres", "kelingrs"},
    {"ODBC", "kelodbc"},    {"MySQL", "gatemysql"},
};

void OnSigPipe(int) { pipeErrorReceived = 1; }

SQLService* FindService(const std::string& name) {
  for (auto& s : SQLServices)
    if (s->name == name) return s.get();
  return nullptr;
}

bool IsLive(SQLService* s) {
  return std::any_of(SQLServices.begin(), SQLServices.end(), [&](auto& p) { return p.get() == s; });
}

// A copy of a query array without its empty texts; null when nothing is left.
KelData QueryCopy(KelData query) {
  if (!KvIsArray(query)) {
    if (KvIsString(query) && *KvStrPtrFromDataPtr(query)) return KvCopyData(query);
    return KV_NULL;
  }
  KelData out = KvMakeArray(0);
  int n = 0;
  for (int i = 0; i < KvArraySize(query); ++i) {
    KelData q = KvArrayElement(query, i);
    if (KvIsString(q) && !*KvStrPtrFromDataPtr(q)) continue;
    out = KvAddDataToArray(out, n++, KvCopyData(q));
  }
  if (n == 0) {
    KvFreeData(out);
    return KV_NULL;
  }
  return out;
}

// One framed request in one write; a failed write is reported.
void SendRequest(SQLService* s, int code, KelData data) {
  KelData request = KvBuildArray("iv", code, data);
  char* bytes = nullptr;
  const int n = KvMemWrite(request, 0, &bytes);
  KvFreeData(request);
  if (write(s->fd, bytes, size_t(n)) != n) {
    char text[80];
    std::snprintf(text, sizeof text, "Error during network write operation. errno=%d", errno);
    RtThrowMessage(3, s->name.c_str(), nullptr, text);
  }
  KvFree(bytes);
}

KelData ErrorAnswer(int code, const char* text) {
  return KvBuildArray("iv", 1, KvBuildArray("iss", code, text, ""));
}

bool ReadAll(int fd, void* buffer, size_t n) {
  size_t got = 0;
  while (got < n) {
    ssize_t r = read(fd, static_cast<char*>(buffer) + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    got += size_t(r);
  }
  return true;
}

// One answer of a gateway, or an error answer. Its length is checked against the
// SDK's bound before anything is allocated.
KelData ReadSQLMsg(SQLService* s, int timeout) {
  if (timeout < 0) timeout = kDefaultReadTimeout;
  if (KvSelectWithTimeout(s->fd, timeout) <= 0) {
    RT_TRACE("Error in SQL gateway read.");
    s->broken = true;
    return ErrorAnswer(99, "Timed out in read from SQL gateway");
  }
  s->broken = true;
  unsigned char word[4];
  if (!ReadAll(s->fd, word, 4)) return ErrorAnswer(errno, "Can't read from SQL gateway.");
  const int32_t length = KvByteReader(word, sizeof word).sbe32();
  if (length <= 0 || length > KvMaxMessageBody) return ErrorAnswer(EPROTO, "Can't read from SQL gateway.");
  std::vector<unsigned char> body(static_cast<size_t>(length));
  if (!ReadAll(s->fd, body.data(), body.size())) return ErrorAnswer(errno, "Can't read from SQL gateway.");
  KelData answer = KV_NULL;
  if (KvRPCReadChecked(body.data(), body.size(), &answer) != 0) return ErrorAnswer(EPROTO, "Can't read from SQL gateway.");
  s->broken = false;
  return answer;
}

void RemoveService(SQLService* s);

// True for an error answer; a gateway's error and an answer that is none remove the
// service.
bool isErrMsg(SQLService* s, KelData answer) {
  if (!KvIsArray(answer) || KvArraySize(answer) < 1) {
    RtThrowMessage(1, s->name.c_str(), nullptr, "Can't read from communication channel.");
    RemoveService(s);
    return true;
  }
  const int status = KvIntFromArray(answer, 0);
  if (status == 0) return false;
  if (status == 1) {
    KelData error = KvArrayElement(answer, 1);
    const std::string text = KvIsArray(error) ? KvStrFromArray(error, 1) : "";
    RtThrowMessage(1, s->name.c_str(), nullptr, text.c_str());
    RemoveService(s);
  }
  return true;
}

// A request and its checked answer: the answer's data (owned), or false when it was
// an error (the service may be gone then).
bool Ask(SQLService* s, int code, KelData data, int timeout, KelData* out = nullptr) {
  SendRequest(s, code, data);
  KelData answer = ReadSQLMsg(s, timeout);
  const bool failed = isErrMsg(s, answer);
  if (!failed && out) *out = KvCopyData(KvArrayElement(answer, 1));
  KvFreeData(answer);
  return !failed;
}

// The gateway died under a request: the service goes.
bool EmergencyExit(SQLService* s) {
  if (!pipeErrorReceived) return false;
  if (!pipeErrorLock) {
    pipeErrorLock = true;
    pipeErrorReceived = 0;
    RtThrowMessage(1, s->name.c_str(), nullptr, "Internal error in SQL gateway. Exiting.");
    RemoveService(s);
    pipeErrorLock = false;
  }
  return true;
}

int KvNetSignalProcess(const char* host, KelData request, int* errCode, const char** errText,
                       const char** errSource) {
  int fd = KvNetConnect(host, errCode, errText, errSource);
  if (fd < 0) {
    KvFreeData(request);
    return -1;
  }
  request = KvAddIntToArray(request, 2, int(getuid()));
  int err = 0;
  KvSendMessageToServer(fd, 9, request, &err, errText, errSource);
  if (err == 0) {
    KvFreeData(KvGetResponseFromServer(fd, &err, errText, errSource));
  }
  if (errCode) *errCode = err;
  KvClientDisConnect(fd);
  return err == 0 ? 0 : -1;
}

void StartGateway(SQLService* s) {
  if (s->pre->dbType.empty() && s->pre->host.empty()) {
    RtThrowMessage(1, s->name.c_str(), nullptr, "Attempt to start SQL gateway before preregistering.");
    return;
  }
  const char* program = nullptr;
  for (const GatewayProgram& g : kGateways)
    if (s->pre->dbType == g.dbType) program = g.program;
  if (!program) {
    char text[200];
    std::snprintf(text, sizeof text, "No SQL gateway for database type %.100s.", s->pre->dbType.c_str());
    RtThrowMessage(1, s->name.c_str(), nullptr, text);
    return;
  }
  const std::string path = s->pre->directory.empty() ? std::string("*") + program : s->pre->directory + "/" + program;
  int code = 0;
  const char* text = nullptr;
  const char* source = nullptr;
  KelData request = KvBuildArray("iv", int(getuid()), KvBuildArray("s", path.c_str()));
  const int fd = KvNetProcSlave(s->pre->host.c_str(), request, &code, &text, &source);
  KvFreeData(request);
  if (fd < 0) {
    char message[600];
    std::snprintf(message, sizeof message, "Cannot connect to host or start SQL gateway. %.200s <%.200s:%d>",
                  text ? text : "", source ? source : "", code);
    RtThrowMessage(1, s->name.c_str(), nullptr, message);
    return;
  }
  RT_TRACE("Launched SQL gateway, channel %d...\n", fd);
  s->fd = fd;
  const std::string name = s->name;
  if (Trace) {
    RT_TRACE("Activating logging in SQL gateway.\n");
    if (!Ask(s, 3, KvBuildArray("i", 1), 120)) {
      RtThrowMessage(2, name.c_str(), nullptr, "Attempt to turn on SQL gateway logging failed.");
      RT_TRACE("Could not activate logging in SQL gateway.");
      return;
    }
    if (EmergencyExit(s)) return;
    RT_TRACE("Sending client version ID via KELSQL_PING_...\n");
  }
  SendRequest(s, 21, KvBuildArray("i", 4));
  KvFreeData(ReadSQLMsg(s, 120));
  if (EmergencyExit(s)) return;
  RT_TRACE("Connecting to SQL gateway...\n");
  bool connected;
  if (s->pre->dbType == "ODBC") {
    KelData handle = KV_NULL;
    connected = Ask(s, 1, KvBuildArray("i", 2), 300) && Ask(s, 1, KvBuildArray("i", 1), 300, &handle);
    if (connected) {
      s->odbcHandle = KvIntFromArray(KvArrayElement(handle, 1), 0);
      KvFreeData(handle);
      connected = Ask(s, 1,
                      KvBuildArray("iisss", 7, s->odbcHandle, s->pre->connection.c_str(), s->pre->user.c_str(),
                                   s->pre->password.c_str()),
                      300);
    }
  } else {
    connected = Ask(s, 1,
                    KvBuildArray("ssss", s->pre->user.c_str(), s->pre->password.c_str(), s->pre->connection.c_str(),
                                 s->pre->connectExtra.c_str()),
                    300);
  }
  if (!connected || EmergencyExit(s)) return;
  RT_TRACE("Connected to SQL gateway, channel %d...\n", s->fd);
  KelData pid = KV_NULL;
  if (!Ask(s, -7, KvBuildArray("s", name.c_str()), 300, &pid)) {
    if (FindService(name)) RtThrowMessage(1, name.c_str(), nullptr, "Attempt to get pid has failed.");
    return;
  }
  if (!KvIsArray(pid)) RtThrowMessage(1, name.c_str(), nullptr, "Attempt to get pid failed.");
  else if (KvIntFromArray(pid, 0) != -7) RtThrowMessage(1, name.c_str(), nullptr, "Attempt to get the pid failed.");
  else {
    s->pid = KvIntFromArray(pid, 1);
    s->needsQuery = true;
  }
  KvFreeData(pid);
  EmergencyExit(s);
}

PreRegistration* FindPreRegistration(const std::string& service) {
  for (auto& p : preRegistrations)
    if (p->service == service) return p.get();
  return nullptr;
}

SQLService* AddService(const std::string& name) {
  auto s = std::make_unique<SQLService>();
  s->name = name;
  if (PreRegistration* p = FindPreRegistration(name)) {
    s->pre = std::make_unique<PreRegistration>(*p);
  } else {
    RtThrowMessage(1, name.c_str(), nullptr, "Missing query information for service.");
  }
  SQLServices.insert(SQLServices.begin(), std::move(s));
  return SQLServices.front().get();
}

CacheEntry* FindCache(SQLService* s, const std::string& record) {
  for (CacheEntry& e : s->cache)
    if (e.record == record) return &e;
  return nullptr;
}

void PostDataCache(SQLService* s, const std::string& record) {
  RT_TRACE("PostDataCache %s:%s \n", s->name.c_str(), record.c_str());
  if (CacheEntry* e = FindCache(s, record)) {
    e->toDispatch = true;
    needToDispatchDataCache = true;
  }
}

RecordNode* FindNode(SQLService* s, const std::string& record) {
  for (auto& n : s->nodes)
    if (n->name == record) return n.get();
  return nullptr;
}

void DispatchDataCacheIfNeeded() {
  if (!needToDispatchDataCache) return;
  needToDispatchDataCache = false;
  for (auto& s : SQLServices)
    for (CacheEntry& e : s->cache) {
      if (!e.toDispatch) continue;
      e.toDispatch = false;
      if (RecordNode* n = FindNode(s.get(), e.record)) {
        RT_TRACE("DispatchDataCacheIfNeeded <record:%s>\n", e.record.c_str());
        RtDispatchData(n->watch, s->name.c_str(), e.record.c_str(), int(e.items.size()), e.items.data());
      }
    }
}

void ReleaseService(SQLService* s) {
  if (s->removing) return;
  s->removing = true;
  bool disconnect = !s->broken;
  if (disconnect && !s->pre->host.empty() && s->fd > 0 && s->queryOutstanding) {
    int code = 0;
    const char* text = nullptr;
    const char* source = nullptr;
    if (KvNetSignalProcess(s->pre->host.c_str(), KvBuildArray("ii", s->pid, 10030), &code, &text, &source) != 0) {
      RtThrowMessage(1, s->name.c_str(), "", "Unable to shut down SQL gateway.");
      disconnect = false;
    } else {
      KvFreeData(ReadSQLMsg(s, 120));
    }
  }
  if (s->fd > 0) {
    if (disconnect) {
      if (s->pre->dbType == "ODBC") {
        SendRequest(s, 1, KvBuildArray("ii", 9, s->odbcHandle));
        if (!pipeErrorReceived) KvFreeData(ReadSQLMsg(s, 120));
        SendRequest(s, 1, KvBuildArray("ii", 14, s->odbcHandle));
        if (!pipeErrorReceived) KvFreeData(ReadSQLMsg(s, 120));
        SendRequest(s, 1, KvBuildArray("i", 15));
      } else {
        SendRequest(s, 2, KvBuildArray("v", KV_NULL));
      }
      if (!pipeErrorReceived) KvFreeData(ReadSQLMsg(s, 120));
    }
    KvClientDisConnect(s->fd);
    s->fd = 0;
  }
}

void RemoveService(SQLService* s) {
  if (!IsLive(s) || s->removing) return;
  const std::string name = s->name;
  globalFidList.erase(std::remove_if(globalFidList.begin(), globalFidList.end(),
                                     [&](const FidEntry& e) { return e.service == name; }),
                      globalFidList.end());
  preRegistrations.erase(std::remove_if(preRegistrations.begin(), preRegistrations.end(),
                                        [&](auto& p) { return p->service == name; }),
                         preRegistrations.end());
  ReleaseService(s);
  for (auto& n : s->nodes) liveNodes.erase(n.get());
  auto it = std::find_if(SQLServices.begin(), SQLServices.end(), [&](auto& p) { return p.get() == s; });
  SQLServices.erase(it);
  RtThrowMessage(3, name.c_str(), nullptr, "Removed service.");
}

void RemoveRecordFromService(SQLService* s, const std::string& record) {
  auto it = std::find_if(s->nodes.begin(), s->nodes.end(), [&](auto& n) { return n->name == record; });
  if (it == s->nodes.end()) return;
  liveNodes.erase(it->get());
  s->nodes.erase(it);
  if (s->nodes.empty()) RemoveService(s);
}

int FieldOfColumn(const std::string& service, const std::string& column, int position) {
  for (const FidEntry& e : globalFidList)
    if (e.service == service && e.name == column) return e.fid;
  return position;
}

// One answer of a gateway; false when the service went.
bool GetSQLData(SQLService* s) {
  s->queryOutstanding = false;
  const std::string name = s->name;
  KelData answer = ReadSQLMsg(s, 120);
  if (isErrMsg(s, answer)) {
    KvFreeData(answer);
    if (!FindService(name)) return false;
    s->needsQuery = true;
    return true;
  }
  KelData data = KvArrayElement(answer, 1);
  KelData headers = KvIsArray(data) ? KvArrayElement(data, 0) : KV_NULL;
  KelData names = KvIsArray(headers) ? KvArrayElement(headers, 0) : KV_NULL;
  if (!KvIsArray(data)) {
    RtThrowMessage(2, name.c_str(), nullptr, "Bad return data from SQL gateway.");
  } else if (!KvIsArray(headers)) {
    RtThrowMessage(2, name.c_str(), nullptr, "Query did not return header info.");
  } else if (!KvIsArray(names)) {
    RtThrowMessage(1, name.c_str(), nullptr, "Bad data from SQL gateway.");
  } else {
    KelData types = KvArrayElement(headers, 1);
    const int columns = KvArraySize(names);
    std::vector<int> typeOf(static_cast<size_t>(columns)), fidOf(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) {
      int t = KvIsArray(types) ? KvIntFromArray(types, c) : 1;
      if (s->pre->dbType == "ODBC") {
        static const int odbc[] = {0, 1, 2, 2, 2, 3, 4};
        if (t >= 1 && t <= 6) t = odbc[t];
      }
      typeOf[size_t(c)] = t;
      fidOf[size_t(c)] = FieldOfColumn(name, KvStrFromArray(names, c), c + 1);
    }
    KelData rows = KvArrayElement(data, 1);
    if (!KvIsArray(rows) || KvArraySize(rows) == 0) RtThrowMessage(3, name.c_str(), nullptr, "Query returned zero rows.");
    for (int r = 0; KvIsArray(rows) && r < KvArraySize(rows); ++r) {
      const std::string record = std::to_string(r + 1);
      KelData row = KvArrayElement(rows, r);
      if (!KvIsArray(row)) {
        RtThrowMessage(1, name.c_str(), nullptr, "Bad data from server.");
        continue;
      }
      std::vector<RtDatum> items;
      for (int c = 0; c < columns && c < KvArraySize(row); ++c) {
        KelData v = KvArrayElement(row, c);
        RtDatum d{};
        d.fid = fidOf[size_t(c)];
        switch (typeOf[size_t(c)]) {
          case 2:
          case 5:
            d.type = RT_TYPE_REAL;
            d.value.r = KvIsString(v) ? std::atof(KvStrPtrFromDataPtr(v)) : KvFloatFromDataPtr(v);
            break;
          case 3:
            RtThrowMessage(2, record.c_str(), nullptr, "Binary data type not supported.");
            d.type = RT_TYPE_ERROR;
            break;
          case 1:
          case 4:
          case 6: {
            d.type = RT_TYPE_TEXT;
            const std::string text = KvStrFromDataPtr(v);
            d.value.s = text.empty() ? nullptr : strdup(text.c_str());
            break;
          }
          default:
            RtThrowMessage(2, record.c_str(), nullptr, "Unknown column data type in column.");
            d.type = RT_TYPE_ERROR;
        }
        items.push_back(d);
      }
      CacheEntry* e = FindCache(s, record);
      if (!e) {
        s->cache.push_back(CacheEntry{record, {}, false});
        e = &s->cache.back();
      }
      e->Free();
      e->items = std::move(items);
      if (RecordNode* n = FindNode(s, record))
        RtDispatchData(n->watch, name.c_str(), record.c_str(), int(e->items.size()), e->items.data());
    }
  }
  KvFreeData(answer);
  s->needsQuery = true;
  return true;
}

bool QueryDue() {
  return std::any_of(SQLServices.begin(), SQLServices.end(), [](auto& s) { return s->needsQuery && s->fd > 0; });
}

void PostQueries() {
  std::vector<std::string> names;
  for (auto& s : SQLServices)
    if (s->needsQuery && s->fd > 0) names.push_back(s->name);
  for (const std::string& name : names) {
    SQLService* s = FindService(name);
    if (!s) continue;
    RT_TRACE("Posting query to sql gateway for service %s.\n", name.c_str());
    SendRequest(s, 22, KvBuildArray("vvi", KvCopyData(s->pre->results), KvCopyData(s->pre->trigger), s->pre->interval));
    s->needsQuery = false;
    s->queryOutstanding = true;
    EmergencyExit(s);
  }
}

}  // namespace

int RtInit() { return -2; }

int RtReadData() {
  RtThrowMessage(1, nullptr, nullptr, "RtReadData called illegally.");
  return 0;
}

void RtParseConfig(const char* key, const char* value) {
  RT_TRACE("RtParseConfig %s:%s\n", key, value);
  if (std::strcmp(key, "FeedsqlPollingInterval") == 0) {
    standardPollingInterval = std::atoi(value);
    if (standardPollingInterval < 1) standardPollingInterval = 60;
    RT_TRACE("standardPollingInterval: %d\n", standardPollingInterval);
  } else if (std::strcmp(key, "Trace") == 0) {
    Trace = std::atoi(value);
  }
}

void RtPreregister(const char* service, KelData d) {
  RT_TRACE("RtPreregister %s\n", service);
  if (FindPreRegistration(service)) return;
  auto p = std::make_unique<PreRegistration>();
  p->service = service;
  p->connection = KvStrFromArray(d, 0);
  p->directory = KvStrFromArray(d, 1);
  p->host = KvStrFromArray(d, 2);
  if (p->host.empty()) {
    char host[100] = "";
    gethostname(host, sizeof host - 1);
    p->host = host;
  }
  p->password = KvStrFromArray(d, 4);
  p->unused5 = KvStrFromArray(d, 5);
  p->connectExtra = KvStrFromArray(d, 6);
  p->results = QueryCopy(KvArrayElement(d, 7));
  p->trigger = QueryCopy(KvArrayElement(d, 8));
  p->user = KvStrFromArray(d, 9);
  p->dbType = KvStrFromArray(d, 10);
  p->interval = standardPollingInterval;
  preRegistrations.insert(preRegistrations.begin(), std::move(p));
}

void* RtSubscribeRecord(WatchRecord* record, void* handle, const char* service, const char* recordName) {
  auto* node = static_cast<RecordNode*>(handle);
  if (!liveNodes.count(node)) node = nullptr;
  SQLService* s = node ? node->service : FindService(service);
  if (!s) {
    s = AddService(service);
    RtThrowMessage(3, service, nullptr, "Added service");
    StartGateway(s);
    s = FindService(service);
    if (!s) return nullptr;
  }
  if (!node) {
    if (!(node = FindNode(s, recordName))) {
      s->nodes.push_back(std::make_unique<RecordNode>());
      node = s->nodes.back().get();
      node->name = recordName;
      node->service = s;
      liveNodes.insert(node);
    }
    node->watch = record;
    PostDataCache(s, recordName);
  }
  return node;
}

void RtRequestField(WatchRecord*, const char* service, const char* recordName, int fid) {
  RT_TRACE("RtRequestField %s:%s fid %d\n", service, recordName, fid);
  SQLService* s = FindService(service);
  if (!s) {
    RtThrowMessage(1, service, recordName, "Attempt to request field from unsubscribed service.");
    return;
  }
  RecordNode* n = FindNode(s, recordName);
  if (!n) {
    RtThrowMessage(1, service, recordName, "Attempt to request field from unsubscribed record.");
    return;
  }
  if (std::find(n->fids.begin(), n->fids.end(), fid) == n->fids.end()) n->fids.push_back(fid);
  PostDataCache(s, recordName);
}

void* RtUnrequestRecord(WatchRecord*, void*, const char* service, const char* recordName) {
  RT_TRACE("RtUnrequestRecord %s:%s\n", service, recordName);
  if (SQLService* s = FindService(service)) RemoveRecordFromService(s, recordName);
  return nullptr;
}

int RtResolveField(const char* name, const char*, const char* service) {
  if (int n = std::atoi(name); n != 0 && name[0] >= '0' && name[0] <= '9') return n;
  for (const FidEntry& e : globalFidList)
    if (e.name == name && e.service == service) return e.fid;
  const int fid = 1000 + int(globalFidList.size());
  globalFidList.push_back({fid, name, service});
  return fid;
}

int RtInsertData(const char* service, const char*, int, RtDatum*) {
  RtThrowMessage(2, service, nullptr, "RTINSERT function not supported for SQL gateways.");
  return -1;
}

void RtUninit() {
  RT_TRACE("In RtUninit\n");
  // The oldest service is last in the list: the last created goes first.
  while (!SQLServices.empty()) RemoveService(SQLServices.front().get());
}

void RtMainLoop(int, char**) {
  signal(SIGPIPE, OnSigPipe);
  RT_TRACE("Entering user RtMainLoop...\n");
  bool fastPoll = false;
  for (;;) {
    fd_set readSet, writeSet;
    timeval timeout{};
    RtStartTurn(&readSet, &writeSet, &timeout);
    for (auto& s : SQLServices)
      if (s->fd > 0) FD_SET(s->fd, &readSet);
    RT_TRACE("RtMainLoop; mayNeedToReQuery:%d\n", int(fastPoll));
    timeout.tv_sec = fastPoll || QueryDue() ? 0 : 30;
    timeout.tv_usec = 0;
    const int ready = select(FD_SETSIZE, &readSet, &writeSet, nullptr, &timeout);
    if (ready < 0) {
      RT_TRACE("Possible error in network read.");
      continue;
    }
    std::vector<std::string> readable;
    for (auto& s : SQLServices)
      if (s->fd > 0 && FD_ISSET(s->fd, &readSet)) readable.push_back(s->name);
    if (!readable.empty()) {
      for (const std::string& name : readable)
        if (SQLService* s = FindService(name)) GetSQLData(s);
      fastPoll = QueryDue();
      continue;
    }
    if (ready > 0) {
      const int status = RtHandleFds(&readSet, &writeSet);
      if (status == 1 || status == 2) {
        RtUninit();
        exit(0);
      }
    }
    fastPoll = QueryDue();
    DispatchDataCacheIfNeeded();
    RtFlush();
    if (fastPoll) PostQueries();
    else fastPoll = false;
  }
}

void RtChannelXoffed(int, int) {}
const char* RtClientName() { return "SQL Real Time Query 1.1"; }
const char* RtClientLib() { return nullptr; }
double bufbrk() { return 3.0; }

int main(int argc, char** argv) {
  KvProgramStart();
  return kvrtmain(argc, argv);
}
