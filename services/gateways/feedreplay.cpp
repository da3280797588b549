// feedreplay: the real-time engine playing back a file of recorded IDN market-data
// messages, one message line per quiet period of its loop, so that sheets can be
// built and shown without a live connection. A record cache keeps the latest value
// of every field; the fields clients requested are sent when they change.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>
#include <vector>

#include "kvstart.h"
#include "rtfeed.h"
#include "rtparse.h"

namespace {

const char kService[] = "IDN_SELECTFEED";
constexpr size_t kLineBuffer = 16384;

int mktSampleFrequency = 10;
std::string idnDataFile;
std::string idnFieldMap;
FILE* dataFile = nullptr;
long lineCounter = 0;
std::vector<RtFieldMapEntry> fieldMap;

// A list of field numbers in the order they were added.
using IntsArray = std::vector<int>;

bool InIntsArray(const IntsArray& a, int v) { return std::find(a.begin(), a.end(), v) != a.end(); }
void AddIfAbsent(IntsArray* a, int v) {
  if (!InIntsArray(*a, v)) a->push_back(v);
}
void DeleteIntsArray(IntsArray* a, int v) {
  auto it = std::find(a->begin(), a->end(), v);
  if (it != a->end()) a->erase(it);
}

struct RCRecord {
  std::string service;
  std::string record;
  IntsArray touched;    // changed since the last send
  IntsArray fresh;      // requested and not sent yet
  IntsArray requested;
  std::vector<RtDatum> fields;  // one per field number; texts owned
  bool active = false;
  bool hadData = false;
  bool isTouched = false;

  RCRecord() = default;
  RCRecord(const RCRecord&) = delete;
  RCRecord& operator=(const RCRecord&) = delete;
  ~RCRecord() { RCFieldArrayFree(); }
  void RCFieldArrayFree() {
    for (RtDatum& d : fields) RtFreeDatumText(&d);
    fields.clear();
  }
};

std::vector<std::unique_ptr<RCRecord>> cache;

// A configured path: relative ones are taken under kvSystemDir.
std::string ConfiguredPath(const char* value) {
  if (value[0] == '/' || value[0] == '\\') return value;
  return kvSystemDir + "/" + value;
}

RCRecord* RCFindRecord(const std::string& service, const std::string& record) {
  for (auto& r : cache)
    if (r->service == service && r->record == record) return r.get();
  return nullptr;
}

RCRecord* RCFindCrtRecord(const std::string& service, const std::string& record) {
  if (RCRecord* r = RCFindRecord(service, record)) return r;
  cache.push_back(std::make_unique<RCRecord>());
  cache.back()->service = service;
  cache.back()->record = record;
  return cache.back().get();
}

RtDatum* RCFindField(RCRecord* r, int fid) {
  for (RtDatum& d : r->fields)
    if (d.fid == fid) return &d;
  return nullptr;
}

void RCFieldUpdate(RCRecord* r, const RtDatum& item) {
  RtDatum* field = RCFindField(r, item.fid);
  if (!field) {
    r->fields.push_back(RtDatum{item.fid, item.type, {}});
    field = &r->fields.back();
  }
  // A value of another type than the field first had is not taken.
  if (field->type == item.type) {
    RtFreeDatumText(field);
    if (item.type == RT_TYPE_TEXT) field->value.s = strdup(item.value.s ? item.value.s : "");
    else field->value = item.value;
  }
  AddIfAbsent(&r->touched, item.fid);
  r->isTouched = true;
}

const RtFieldMapEntry* MapEntry(int fid) {
  for (const RtFieldMapEntry& e : fieldMap)
    if (e.fid == fid) return &e;
  return nullptr;
}

void TakeMessage(const RtIdnMessage& m) {
  RCRecord* r = RCFindCrtRecord(kService, m.record);
  if (!r->hadData) {
    r->RCFieldArrayFree();
    r->touched.clear();
  }
  r->active = r->hadData = true;
  for (const RtIdnField& f : m.fields) {
    const RtFieldMapEntry* e = MapEntry(f.fid);
    if (!e) continue;
    std::string value = f.value;
    if (RtIsTextType(e->type) && RtIsPartialUpdate(value)) {
      const RtDatum* old = RCFindField(r, f.fid);
      value = RtApplyPartialUpdate(old && old->type == RT_TYPE_TEXT && old->value.s ? old->value.s : "", value);
    }
    RtDatum item;
    if (!RtMakeFieldValue(f.fid, e->type, value, false, &item)) continue;
    RCFieldUpdate(r, item);
    RtFreeDatumText(&item);
  }
}

// One cached field to the engine.
bool SendField(RCRecord* r, int fid) {
  RtDatum* d = RCFindField(r, fid);
  if (!d) return false;
  RtDispatchData(nullptr, r->service.c_str(), r->record.c_str(), 1, d);
  --cur_pace;
  return true;
}

void RCSendRecordUpdates() {
  int sent = 0;
  for (auto& rp : cache) {
    RCRecord* r = rp.get();
    if (!r->active || !r->hadData || r->requested.empty()) continue;
    if (r->isTouched) {
      RT_TRACE("send-updates:  record %s touched\n", r->record.c_str());
      for (int fid : r->touched) {
        if (!InIntsArray(r->requested, fid)) continue;
        RT_TRACE("sending update for touched rec %s fid %d\n", r->record.c_str(), fid);
        sent += SendField(r, fid);
        DeleteIntsArray(&r->fresh, fid);
      }
      r->touched.clear();
      r->isTouched = false;
    }
    if (!r->fresh.empty()) {
      RT_TRACE("send-updates: have new fids\n");
      for (int fid : r->fresh) {
        if (RCFindField(r, fid)) RT_TRACE("sending update for new rec %s fid %d\n", r->record.c_str(), fid);
        sent += SendField(r, fid);
      }
      r->fresh.clear();
    }
  }
  if (sent > 0) RT_TRACE("%d number of updates 'dispatched'\n", sent);
}

// The field map; false after the message of a failure.
bool ReadFieldMap() {
  std::ifstream in(idnFieldMap);
  if (!in) {
    char text[2300];
    std::snprintf(text, sizeof text, "Can't open filemap file: %s: %s\n", idnFieldMap.c_str(), std::strerror(errno));
    RtThrowMessage(3, "", "", text);
    return false;
  }
  std::stringstream all;
  all << in.rdbuf();
  fieldMap = RtParseFieldMap(all.str());
  if (fieldMap.empty()) {
    const std::string text = idnFieldMap + ": Fieldmap file empty";
    RtThrowMessage(3, "", "", text.c_str());
    return false;
  }
  return true;
}

// The next line that begins with ">", rewinding at the end; false when a whole pass
// finds none.
bool NextDataLine(std::string* line) {
  char buffer[kLineBuffer];
  int rewinds = 0;
  for (;;) {
    if (!std::fgets(buffer, sizeof buffer, dataFile)) {
      if (++rewinds > 1) return false;
      lineCounter = 0;
      RtThrowMessage(3, "", "", "Rewinding data file");
      std::rewind(dataFile);
      continue;
    }
    if (buffer[0] == '>') break;
  }
  line->assign(buffer);
  return true;
}

}  // namespace

void RtParseConfig(const char* key, const char* value) {
  if (std::strcmp(key, "idnDataFile") == 0) idnDataFile = ConfiguredPath(value);
  else if (std::strcmp(key, "idnFieldMap") == 0) idnFieldMap = ConfiguredPath(value);
  else if (std::strcmp(key, "mktSampleFrequency") == 0) {
    if (int n = std::atoi(value); n > 0) mktSampleFrequency = n;
  }
}

int RtInit() {
  if (dataFile) std::fclose(dataFile);
  dataFile = nullptr;
  if (idnDataFile.empty()) {
    RtThrowMessage(3, "", "", "idnDataFile not specified");
    return -3;
  }
  if (idnFieldMap.empty()) {
    RtThrowMessage(3, "", "", "idnFieldMap not specified");
    return -3;
  }
  dataFile = std::fopen(idnDataFile.c_str(), "r");
  if (!dataFile) {
    char text[2300];
    std::snprintf(text, sizeof text, "%s: %s\n", idnDataFile.c_str(), std::strerror(errno));
    RtThrowMessage(3, "", "", text);
    return -3;
  }
  if (!ReadFieldMap()) return -3;
  return -2;
}

void RtUninit() {
  if (dataFile) std::fclose(dataFile);
  dataFile = nullptr;
}

void RtMainLoop(int, char**) {
  for (;;) {
    fd_set readSet, writeSet;
    timeval timeout{};
    RtStartTurn(&readSet, &writeSet, &timeout);
    timeout.tv_sec = 0;
    timeout.tv_usec = 1000000 / mktSampleFrequency;
    const int ready = select(FD_SETSIZE, &readSet, &writeSet, nullptr, &timeout);
    if (ready < 0 && errno != EINTR) {
      const std::string text = std::string("select: ") + std::strerror(errno);
      RtThrowMessage(3, "", "", text.c_str());
      RtBasicShutdown();
      exit(0);
    }
    if (ready < 0) continue;
    if (ready == 0) {
      RtReadData();
    } else {
      const int status = RtHandleFds(&readSet, &writeSet);
      if (status == 1 || status == 2) {
        RtBasicShutdown();
        exit(0);
      }
    }
    RT_TRACE("TOUT!!\n");
    RCSendRecordUpdates();
    RtTimeout();
  }
}

int RtReadData() {
  std::string line;
  if (!dataFile || !NextDataLine(&line)) return 0;
  ++lineCounter;
  if (!line.empty() && line.back() == '\n') line.pop_back();
  const size_t colon = line.find(':');
  if (colon == std::string::npos || colon + 2 >= line.size()) return 0;
  RT_TRACE("data point %ld, len = %d\n", lineCounter, int(line.size() - colon - 2));
  for (const RtIdnMessage& m : RtParseIdnLine(line)) {
    RT_TRACE("ric = <%s>\n", m.record.c_str());
    TakeMessage(m);
  }
  return 0;
}

void* RtSubscribeRecord(WatchRecord*, void*, const char*, const char*) { return nullptr; }

void RtRequestField(WatchRecord*, const char* service, const char* recordName, int fid) {
  RCRecord* r = RCFindCrtRecord(service, recordName);
  if (InIntsArray(r->requested, fid)) return;
  r->requested.push_back(fid);
  AddIfAbsent(&r->fresh, fid);
}

void* RtUnrequestRecord(WatchRecord*, void*, const char*, const char*) { return nullptr; }

int RtResolveField(const char* name, const char*, const char*) {
  if ((name[0] >= '0' && name[0] <= '9') || name[0] == '-') return std::atoi(name);
  for (const RtFieldMapEntry& e : fieldMap)
    if (e.name == name) return e.fid;
  return BAD_FID;
}

int RtInsertData(const char*, const char*, int, RtDatum*) { return -1; }
void RtChannelXoffed(int, int) {}
void RtPreregister(const char*, KelData) {}
const char* RtClientName() { return "IDN Data Playback"; }
const char* RtClientLib() { return idnDataFile.c_str(); }
double bufbrk() { return 1.0; }

int main(int argc, char** argv) {
  KvProgramStart();
  return kvrtmain(argc, argv);
}
