// Builder objects over KEL service connections to the per-user builder service:
// the table of live objects, creation (sharing one object and one connection per
// host and object type), method calls and termination.
#include "builderobj.h"

#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

#include "rpcclient.h"

// Keeps a table of records, each tying an integer id to a host, an object type and an open
// connection. Creation searches the table by host and type and connects only when nothing matches;
// calls and termination search it by id. One comparison function serves both searches and picks
// its rule by whether the key has a host. The table's records own their strings and connection
// until termination releases them.
const char BldrServiceName[] = "bldr_corba_service";
const char BldrCorbaSrvcMacro[] = "service_corba_request$";
const char BldrTerminateMethod[] = "terminate_object";

list BldrObjectsList(CompareObjectListTypes);

namespace {

// The historic buffer of the service name, terminator included.
constexpr size_t serviceNameSize = 300;

// Advances only after a successful connection and never goes back, so a terminated object's id is
// not handed out again.
int32_t nextBuilderId = 0;

// Null becomes "", so a stored record always has a host and a search by host and type never falls
// back to ids.
char* CopyText(const char* text) {
  const char* from = text ? text : "";
  const size_t n = std::strlen(from) + 1;
  return static_cast<char*>(std::memcpy(KvMalloc(n), from, n));
}

// Leaves the table and the connection alone; a listed record must be unlinked and disconnected
// first.
void FreeRecord(BldrObjectRecord* record) {
  KvFree(record->host);
  KvFree(record->type);
  KvFree(record);
}

BldrObjectRecord* FindById(int id) {
  // The null host makes the comparison use the id; the key is only needed during the search.
  BldrObjectRecord key{id, -1, nullptr, nullptr};
  return static_cast<BldrObjectRecord*>(BldrObjectsList.find(&key));
}

}  // namespace

int CompareObjectListTypes(void* searched, void* stored) {
  const auto* a = static_cast<const BldrObjectRecord*>(searched);
  const auto* b = static_cast<const BldrObjectRecord*>(stored);
  if (a->host && b->host) return std::strcmp(a->host, b->host) == 0 && std::strcmp(a->type, b->type) == 0 ? 0 : 1;
  return a->id == b->id ? 0 : 1;
}

std::string BldrUserServiceName() {
  std::string user;
  if (const char* env = std::getenv("USER")) user = env;
  else if (const passwd* pw = getpwuid(getuid())) user = pw->pw_name;
  std::string name = user + ":" + BldrServiceName;
  // The limit includes the terminator, so 299 characters fit and 300 give an empty name.
  return name.size() < serviceNameSize ? name : std::string();
}

int KvInitializeBuilderObject(const char* objectType, const char* host, const char** errText) {
  // Serves first as the search key, then as the stored record, so each early return has to free
  // it.
  auto* record = static_cast<BldrObjectRecord*>(KvMalloc(sizeof(BldrObjectRecord)));
  *record = {-1, -1, CopyText(host), CopyText(objectType)};
  if (const auto* existing = static_cast<BldrObjectRecord*>(BldrObjectsList.find(record))) {
    FreeRecord(record);
    // Holders are not counted: one termination ends the object for everyone given this id.
    return existing->id;
  }
  const std::string service = BldrUserServiceName();
  if (service.empty()) {
    FreeRecord(record);
    if (errText) *errText = "Builder service name too long";
    return -1;
  }
  int code = 0;
  const char* text = nullptr;
  const char* source = nullptr;
  const int fd = KvNetKelServiceConnect(record->host, service.c_str(), &code, &text, &source);
  if (fd < 0) {
    FreeRecord(record);
    if (errText) *errText = text;
    return -1;
  }
  record->id = nextBuilderId++;
  record->connection = fd;
  BldrObjectsList.add(record);
  return record->id;
}

KelData KvCallBuilderObjectMethod(int id, const char* method, KelData data, int* errCode, const char** errText) {
  const BldrObjectRecord* record = FindById(id);
  if (!record) {
    // The caller has already given the data up, and no request will carry it.
    KvFreeData(data);
    if (errCode) *errCode = -1;
    if (errText) *errText = "Invalid Object Id";
    return KV_NULL;
  }
  KelData request = KvMakeArray(3);
  KvArrayDataAddr(request)[0] = KvMakeStrData(-1, method);
  KvArrayDataAddr(request)[1] = KvMakeStrData(-1, record->type);
  KvArrayDataAddr(request)[2] = data;
  // A local code lets failure be detected even when the caller passes no errCode, as termination
  // does.
  int code = 0;
  const char* source = nullptr;
  KelData reply = KvNetKelChannelCall(record->connection, BldrCorbaSrvcMacro, request, &code, errText, &source);
  if (errCode) *errCode = code;
  if (code != 0) {
    KvFreeData(reply);
    return KV_NULL;
  }
  return reply;
}

int KvTerminateBuilderObject(int id) {
  BldrObjectRecord* record = FindById(id);
  if (!record) return -1;
  // Must come before the unlinking, since the call finds the record by id. Its outcome is ignored,
  // so the local record goes even if the service reports an error.
  KvFreeData(KvCallBuilderObjectMethod(id, BldrTerminateMethod, KV_NULL, nullptr, nullptr));
  BldrObjectsList.unlink(record, -1);
  KvClientDisConnect(record->connection);
  FreeRecord(record);
  return 0;
}
