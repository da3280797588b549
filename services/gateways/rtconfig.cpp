// The real-time engine's configuration (the keys CONFIG sets and the default
// rtconfig file), publishing values to the data source through the feed, and the
// contribution table of watched publishing: every contributed value with its insert
// status, reported back to the client as the status changes.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "kvdump.h"
#include "rtfeed.h"

// Configuration lines pass through RtConfig, which splits each into key and value and offers the
// pair both to the settings here and to RtParseConfig. RtPublish resolves field names and inserts
// values at once, keeping no record of them. Watched publishing stores values in a table of
// service, record, field list (one per task and destination) and field. Single values wait there
// until CtbFlushInserts submits them, while arrays are submitted straight away. CtbSendUpdate then
// reports the changed statuses. Two pending flags tell the caller which of these two passes has
// work, and RtDispatchContrib brings in results that arrive later.
std::string kvSystemDir;
std::string kvCustomDir;
std::string kvUserDir;
std::string kvHomeDir;
std::string RecordFileName;
int LogOverLoad = 0;
int LogPipeFilling = 0;
int LogWriteChannel = 0;
// When nonzero, a successful insert is reported to the client as the stored value instead of the
// text "OK" (StatusValue).
int rtInsertValueEcho = 0;
int mipsIgnoreSubjectComma = 0;
// While this is 0 the watched entry points return at once: RtWatchedPublish, RtDispatchContrib,
// RtUnPublish, RtTaskUnPublish and RtContribSourceStatus.
int RtDoingWatchedPublish = 0;

namespace {

// ---- configuration ------------------------------------------------------------------

std::string Sized(const char* value, size_t size) {
  std::string v = value;
  // The size counts a terminating zero, as for a char array: with size 100 a value of 100 or more
  // characters keeps its first 99.
  return v.size() < size ? v : v.substr(0, size - 1);
}

// A setting that becomes 1 when it is set a second time (the compatibility switches).
void SetSticky(int* setting, const char* value) { *setting = *setting ? 1 : std::atoi(value); }

// A key found in none of the tables or tests below changes nothing here and raises no message;
// RtConfig hands the same pair to RtParseConfig as well.
void ApplyKey(const std::string& key, const char* value) {
  struct Text {
    const char* key;
    std::string* setting;
    size_t size;
  };
  static const Text texts[] = {
      {"kvSystemDir", &kvSystemDir, 200}, {"kvCustomDir", &kvCustomDir, 200}, {"kvUserDir", &kvUserDir, 200},
      {"kvHomeDir", &kvHomeDir, 200},     {"record_file_name", &RecordFileName, 100},
      {"rtCoreDir", &rtCoreDir, 1000},     {"rtTraceFile", &rtTraceFile, 4096},
  };
  struct Number {
    const char* key;
    int* setting;
  };
  static const Number numbers[] = {
      {"Trace", &Trace},
      {"LogOverLoad", &LogOverLoad},
      {"LogPipeFilling", &LogPipeFilling},
      {"LogWriteChannel", &LogWriteChannel},
      {"Verbose", &Verbose},
      {"Pacing", &Pacing},
      {"rtCoreOnExit", &rtCoreOnExit},
      {"mipsIgnoreSubjectComma", &mipsIgnoreSubjectComma},
  };
  for (const Text& t : texts)
    if (key == t.key) *t.setting = Sized(value, t.size);
  // A value that does not start with a number gives 0 through atoi, so "Trace:yes" turns the trace
  // off.
  for (const Number& n : numbers)
    if (key == n.key) *n.setting = std::atoi(value);
  // Once such a switch is nonzero, another line with its key makes it 1 whatever the value:
  // "Log:3" gives 3, and "Log:0" after it gives 1. Trace is also reached by its own key above,
  // which can set it back to 0.
  if (key == "kv42Compatibility") SetSticky(&Compatibility, value);
  if (key == "Log") SetSticky(&Trace, value);
  if (key == "rtInsertValueEcho") rtInsertValueEcho = std::atoi(value) != 0;
  // A negative interval is raised to 0.
  if (key == "rtFlushInterval") RtFlushInterval = std::max(std::atoi(value), 0);
}

}  // namespace

// Lines are applied in array order, so a later line for the same plain key replaces the earlier
// value. One leading blank or tab is dropped before the test for "#"; empty lines and comment
// lines are skipped.
void RtConfig(KelData lines) {
  for (int i = 0; i < KvArraySize(lines); ++i) {
    std::string line = KvStrFromArray(lines, i);
    if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) line.erase(0, 1);
    if (line.empty() || line[0] == '#') continue;
    // The split is at the first colon, so a value may hold colons itself: "rtTraceFile:/tmp/a:b"
    // gives the value "/tmp/a:b". Without a colon the whole line is the key and the value is
    // empty.
    const size_t colon = line.find(':');
    const std::string key = line.substr(0, colon);
    const std::string value = colon == std::string::npos ? "" : line.substr(colon + 1);
    ApplyKey(key, value.c_str());
    RtParseConfig(key.c_str(), value.c_str());
  }
}

// Returns lines in the form RtConfig takes. The two built-in directories come first, so that
// entries of the file can override them when the array is applied in order. If the file cannot be
// opened, just those two lines are returned.
KelData RtDefaultConfig() {
  KelData lines = KvMakeArray(0);
  int n = 0;
  lines = KvAddStrToArray(lines, n++, ("kvSystemDir:" + SystemDir).c_str());
  lines = KvAddStrToArray(lines, n++, ("kvCustomDir:" + SystemDir + "/kvlocal").c_str());
  const std::string path = SystemDir + "/rtconfig";
  if (FILE* f = std::fopen(path.c_str(), "r")) {
    char buffer[200];
    while (std::fgets(buffer, sizeof buffer, f)) {
      // Trailing characters below a blank are cut, which takes off LF, CR LF and tabs. The cast
      // matters where char is signed: bytes from 0x80 up would otherwise be negative and be cut
      // too.
      size_t len = std::strlen(buffer);
      while (len > 0 && static_cast<unsigned char>(buffer[len - 1]) < ' ') buffer[--len] = 0;
      lines = KvAddStrToArray(lines, n++, buffer);
    }
    std::fclose(f);
  }
  return lines;
}

// ---- publishing --------------------------------------------------------------------

namespace {

// Items whose texts the list owns.
struct Items {
  // Copying is ruled out below because an RtDatum holds a bare text pointer: two lists with the
  // same items would free each text twice.
  std::vector<RtDatum> items;
  Items() = default;
  Items(const Items&) = delete;
  Items& operator=(const Items&) = delete;
  ~Items() {
    for (RtDatum& d : items) RtFreeDatumText(&d);
  }
};

// A value that is neither integer nor float is taken as text. That text is a strdup copy which the
// caller must release, either through Items or with RtFreeDatumText.
RtDatum TypedValue(KelData value, int fid) {
  RtDatum d{};
  d.fid = fid;
  if (KvIsInt(value)) {
    d.type = RT_TYPE_INT;
    d.value.i = KvIntFromDataPtr(value);
  } else if (KvIsFloat(value)) {
    d.type = RT_TYPE_REAL;
    d.value.r = KvFloatFromDataPtr(value);
  } else {
    d.type = RT_TYPE_TEXT;
    d.value.s = strdup(KvStrFromDataPtr(value));
  }
  return d;
}

// The field names of a registration text after service and record.
std::vector<std::string> FieldNames(const char* rest) {
  // A null rest means that no text is left. When that holds from the start the result is empty,
  // which the publishing functions take as a fieldless insert.
  std::vector<std::string> names;
  std::string token;
  while (rest) {
    rest = NextToken(rest, &token);
    names.push_back(token);
  }
  return names;
}

// A numeric name is used as the field id directly; other names are looked up for the service and
// record. BAD_FID is returned for an unknown name whether or not it is reported; MarkForPublish
// passes false for report because it sends a message of its own.
int FieldNumber(const std::string& name, const char* service, const char* record, bool report) {
  if (RtIsFieldNumber(name)) return std::atoi(name.c_str());
  const int fid = RtResolveField(name.c_str(), record, service);
  if (fid == BAD_FID && report) {
    const std::string text = ": Cannot resolve field name <" + name + ">";
    RtThrowMessage(1, service, record, text.c_str());
  }
  return fid;
}

// Walks the values depth first, each scalar taking the next name; false when the
// names ran out ("Too much data"). *next is the index of the first name left.
bool CollectInsertData(KelData values, const std::vector<std::string>& names, size_t* next, const char* service,
                       const char* record, Items* out) {
  // With names A, B, C and values [1, [2, 3]] the items become A=1, B=2, C=3: nesting affects only
  // the order of the walk. Since *next is shared by the recursive calls, an inner array continues
  // where the outer one stopped.
  for (int i = 0; i < KvArraySize(values); ++i) {
    KelData v = KvArrayElement(values, i);
    if (KvIsArray(v)) {
      if (!CollectInsertData(v, names, next, service, record, out)) return false;
      continue;
    }
    if (*next >= names.size()) {
      RtThrowMessage(2, service, record, "Too much data supplied for RTINSERT");
      return false;
    }
    // An unresolved name still adds an item, with BAD_FID as its id; MarkArrayForPublish looks for
    // that id before it submits.
    out->items.push_back(TypedValue(v, FieldNumber(names[(*next)++], service, record, true)));
  }
  return true;
}

struct PublishName {
  std::string service, record;
  std::vector<std::string> names;
};

// The text is read as service, then record, then field names; the three parts must be taken in
// this order because each NextToken call continues where the last one ended.
PublishName ReadPublishName(const char* text) {
  PublishName s;
  const char* rest = NextToken(NextToken(text, &s.service), &s.record);
  s.names = FieldNames(rest);
  return s;
}

}  // namespace

// Element 0 of the array holds the value or nested values, element 1 the name text.
void RtPublish(KelData data) {
  if (Verbose) {
    RtTracer("***RtPublish\n");
    RtTraceDump(data);
    RtTracer("***\n");
  }
  const std::string nameText = KvStrFromArray(data, 1);
  const PublishName s = ReadPublishName(nameText.c_str());
  const char* svc = s.service.c_str();
  const char* rec = s.record.c_str();
  KelData values = KvArrayElement(data, 0);
  if (s.names.empty()) {
    // The item borrows the buffer of the local string, so it stays out of Items, whose destructor
    // would free that buffer a second time.
    RtDatum item{0, RT_TYPE_TEXT, {}};
    std::string text = KvStrFromDataPtr(values);
    item.value.s = text.data();
    RtInsertFieldless(svc, rec, &item);
    return;
  }
  Items items;
  if (KvIsArray(values)) {
    size_t next = 0;
    CollectInsertData(values, s.names, &next, svc, rec, &items);
    // Names left over mean too few values, and then nothing is inserted: three names with two
    // values leave next at 2, below 3.
    if (next < s.names.size()) {
      RtThrowMessage(2, svc, rec, "Not enough data supplied for RTINSERT");
      return;
    }
  } else {
    if (s.names.size() > 1) {
      RtThrowMessage(2, svc, rec, "Not enough data supplied for RTINSERT");
      return;
    }
    items.items.push_back(TypedValue(values, FieldNumber(s.names[0], svc, rec, false)));
  }
  RtInsertData(svc, rec, int(items.items.size()), items.items.data());
}

// The result -1 is the failure tag that MarkArrayForPublish and CtbFlushInserts test for, so a
// watched fieldless insert ends as CTB_STATUS_ERR.
int RtInsertFieldless(const char* service, const char* record, RtDatum*) {
  RtThrowMessage(2, service, record, "No fields specified for RTINSERT");
  return -1;
}

// ---- the contribution table --------------------------------------------------------------

enum : int {
  // Waiting for CtbFlushInserts, which moves the field to SUBMITTED and, unless the insert is
  // accepted in async mode, straight on to OK or ERR. A field's status is 0 before it gets its
  // first one.
  CTB_STATUS_INSERT = 1,
  CTB_STATUS_SUBMITTED = 2,
  CTB_STATUS_OK = 3,
  CTB_STATUS_ERR = 4,
  // Set by RtDispatchContrib for an item of type RT_TYPE_NA; the client receives it in the same
  // form as an error.
  CTB_STATUS_NA = 5,
};

// The struct has no destructor that frees the text in value, so code that removes or overwrites a
// field must call RtFreeDatumText first.
struct CtbField {
  int fid = 0;
  // The result of the last insert, with -1 for a failed one. RtDispatchContrib matches a later
  // answer to the field by this number.
  int tag = 0;
  RtDatum value{};  // type and value
  // Something is still to be done for this field: submit it when the status is INSERT, otherwise
  // report the status to the client.
  bool changed = false;
  int status = 0;
  bool fieldless = false;
};

// A list belongs to one pair of task index and dest within its record. The position of a field in
// the vector is sent to the client with its status, so the order of fields matters.
struct CtbFieldList {
  int dest = 0;
  std::vector<std::unique_ptr<CtbField>> fields;
  uint8_t taskDex = 0;
  // CtbFlushInserts skips a list without this mark, so code that sets a field to INSERT must set
  // it too.
  bool marked = false;
};

struct CtbRecord {
  std::string name;
  std::vector<std::unique_ptr<CtbFieldList>> lists;
};

struct CtbService {
  bool used = false;
  std::string name;
  // Records, lists and fields are held by pointer so that addresses returned by the find and add
  // functions stay valid when a vector grows.
  std::vector<std::unique_ptr<CtbRecord>> records;
  bool up = false;
};

namespace {

constexpr int kCtbServices = 32;
// A fixed table: a slot is free while used is false, and a 33rd service name gets no entry until
// one is deleted.
CtbService CtbServices[kCtbServices];
int insertPending = 0;
int ctbStatusPending = 0;
int asyncInsertMode = 0;
bool asyncInsertModeSet = false;
// Stands in for a field name when RtWatchedPublish has none, and MarkForPublish recognises it by
// comparison.
const char kFieldless[] = "+(INSERT!NOFIELD)+";

// The match function may free what the entry owns before it returns true, as the deleting
// functions below rely on: it is not called again after its first true, and the entry it accepted
// is erased at once.
template <class T, class Match>
void EraseFirst(std::vector<std::unique_ptr<T>>& v, Match match) {
  for (auto it = v.begin(); it != v.end(); ++it)
    if (*it && match(**it)) {
      v.erase(it);
      return;
    }
}

}  // namespace

CtbService* CtbFindService(const char* name) {
  if (!name || !*name) return nullptr;
  for (CtbService& s : CtbServices)
    if (s.used && s.name == name) return &s;
  return nullptr;
}

// Null means that the name is null or empty, or that all slots are taken.
CtbService* CtbFindCreateService(const char* name) {
  if (CtbService* s = CtbFindService(name)) return s;
  if (!name || !*name) return nullptr;
  for (CtbService& s : CtbServices)
    if (!s.used) {
      s.used = true;
      s.name = name;
      return &s;
    }
  return nullptr;
}

CtbRecord* CtbFindRecord(CtbService* service, const char* record) {
  if (!service) return nullptr;
  for (auto& r : service->records)
    if (r->name == record) return r.get();
  return nullptr;
}

// Creates the service when needed but does not look for an existing record of that name, so
// callers must try CtbFindRecord first, as ContribList does.
CtbRecord* CtbAddRecord(const char* service, const char* record) {
  CtbService* s = CtbFindCreateService(service);
  if (!s || !record || !*record) return nullptr;
  s->records.push_back(std::make_unique<CtbRecord>());
  s->records.back()->name = record;
  return s->records.back().get();
}

CtbFieldList* CtbAddFieldList(CtbRecord* record, int taskDex, int dest) {
  record->lists.push_back(std::make_unique<CtbFieldList>());
  record->lists.back()->taskDex = uint8_t(taskDex);
  record->lists.back()->dest = dest;
  return record->lists.back().get();
}

CtbFieldList* CtbFindFieldList(CtbRecord* record, int taskDex, int dest) {
  for (auto& fl : record->lists)
    if (fl->taskDex == taskDex && fl->dest == dest) return fl.get();
  return nullptr;
}

CtbField* CtbFindField(CtbFieldList* list, int fid) {
  for (auto& f : list->fields)
    if (f->fid == fid) return f.get();
  return nullptr;
}

CtbField* CtbAddField(CtbFieldList* list, int fid) {
  list->fields.push_back(std::make_unique<CtbField>());
  list->fields.back()->fid = fid;
  return list->fields.back().get();
}

// *found is 1 when the field was already there, in which case its old value and status are still
// in place, and 0 when it was added.
CtbField* CtbAddFoldField(CtbFieldList* list, int fid, int* found) {
  CtbField* f = CtbFindField(list, fid);
  *found = f != nullptr;
  return f ? f : CtbAddField(list, fid);
}

void CtbDelField(CtbFieldList* list, int fid) {
  // The text must be freed before the erase, which destroys the field and with it the last pointer
  // to the text.
  for (auto& f : list->fields)
    if (f->fid == fid) RtFreeDatumText(&f->value);
  EraseFirst(list->fields, [&](CtbField& f) { return f.fid == fid; });
}

namespace {

void FreeFieldList(CtbFieldList& fl) {
  for (auto& f : fl.fields) RtFreeDatumText(&f->value);
}

}  // namespace

void CtbDelFieldList(CtbRecord* record, int taskDex, int dest) {
  EraseFirst(record->lists, [&](CtbFieldList& fl) {
    if (fl.taskDex != taskDex || fl.dest != dest) return false;
    FreeFieldList(fl);
    return true;
  });
}

// Removes one list per call. A task can have several in a record, one for each dest, so
// RtTaskUnPublish calls this until none is left.
void CtbDelTaskFieldList(CtbRecord* record, int taskDex) {
  EraseFirst(record->lists, [&](CtbFieldList& fl) {
    if (fl.taskDex != taskDex) return false;
    FreeFieldList(fl);
    return true;
  });
}

namespace {

bool CtbFindFieldListOfTask(CtbRecord* record, int taskDex) {
  for (auto& fl : record->lists)
    if (fl->taskDex == taskDex) return true;
  return false;
}

}  // namespace

int CtbRecordIsEmpty(CtbRecord* record) { return !record || record->lists.empty(); }

void CtbDelRecord(CtbService* service, const char* record) {
  EraseFirst(service->records, [&](CtbRecord& r) {
    if (r.name != record) return false;
    for (auto& fl : r.lists) FreeFieldList(*fl);
    return true;
  });
}

// The name may point into the slot's own string, as it does when RtResetContributions calls, so it
// must not be read after the slot is reset. The reset also clears used and up, freeing the slot
// for another service.
void CtbDelService(const char* name) {
  CtbService* s = CtbFindService(name);
  if (!s) return;
  for (auto& r : s->records)
    for (auto& fl : r->lists) FreeFieldList(*fl);
  *s = CtbService{};
}

void RtResetContributions() {
  for (CtbService& s : CtbServices)
    if (s.used) CtbDelService(s.name.c_str());
}

// Gives all fields of the service the same status and marks them as changed; an empty list stays
// unmarked because it has nothing to process. The pending flags are left as they are.
void CtbServiceFieldStatus(CtbService* service, int status) {
  for (auto& r : service->records)
    for (auto& fl : r->lists) {
      for (auto& f : fl->fields) {
        f->status = status;
        f->changed = true;
      }
      if (!fl->fields.empty()) fl->marked = true;
    }
}

void CtbPrintList() {
  if (!Trace) return;
  RtTracer("CTB-LIST start: ---\n");
  for (CtbService& s : CtbServices) {
    if (!s.used) continue;
    RtTracer("SVC: name <%s>\n", s.name.c_str());
    for (auto& r : s.records) {
      RtTracer("  RECORD: name <%s>\n", r->name.c_str());
      for (auto& fl : r->lists) {
        RtTracer("    FIELD-LIST: taskDex <%d>, touched <%d>", fl->taskDex, int(fl->marked));
        RtTracer(" dest <%d>\n", fl->dest);
        for (auto& f : fl->fields) {
          RtTracer("      FIELD: fid <%d>, contrib_tag <%d>", f->fid, f->tag);
          RtTracer(" touched <%d>, status <%d>, type <%d>\n", int(f->changed), f->status, f->value.type);
        }
      }
    }
  }
  RtTracer("CTB-LIST end. ---\n");
}

// ---- watched publishing ---------------------------------------------------------------------

namespace {

// Finds the list for this task and dest, adding service, record and list as needed. Null comes
// back, after a message, when the record could not be created, for instance with the service table
// full.
CtbFieldList* ContribList(const char* service, const char* record, int taskDex, int dest) {
  CtbRecord* r = CtbFindRecord(CtbFindService(service), record);
  if (!r) {
    RT_TRACE("KVRT: RECORD NOT FOUND, adding...\n");
    r = CtbAddRecord(service, record);
    if (!r) {
      RtThrowMessage(1, service, record, "Failed to create record entry for contrib");
      return nullptr;
    }
  }
  CtbFieldList* fl = CtbFindFieldList(r, taskDex, dest);
  if (!fl) {
    RT_TRACE("KVRT: FIELDLIST NOT FOUND, adding...\n");
    fl = CtbAddFieldList(r, taskDex, dest);
  }
  return fl;
}

// For statuses the client is to hear about: besides the field and its list it raises
// ctbStatusPending, which announces work for CtbSendUpdate.
void SetStatus(CtbFieldList* fl, CtbField* f, int status) {
  f->status = status;
  f->changed = true;
  fl->marked = true;
  ctbStatusPending = 1;
}

void MarkForPublish(const char* service, const char* record, int taskDex, int dest, const std::string& name,
                    const RtDatum& item) {
  CtbFieldList* fl = ContribList(service, record, taskDex, dest);
  if (!fl) return;
  const bool fieldless = name == kFieldless;
  int fid;
  if (fieldless) {
    RT_TRACE("KVRT: is a fieldless insert\n");
    // A fieldless value has no field id, so the list's dest serves as one; a repeated fieldless
    // publish then finds the same entry again.
    fid = fl->dest;
    RT_TRACE("KVRT: dummy fid = %d\n", fid);
  } else {
    fid = FieldNumber(name, service, record, false);
  }
  CtbField* f = CtbFindField(fl, fid);
  if (f) {
    RT_TRACE("KVRT: field found\n");
    RT_TRACE("KVRT:    Freeing prior contents ...\n");
    // A new value replaces the one still stored, so of 10 and then 12 published before a flush
    // only 12 is submitted.
    RtFreeDatumText(&f->value);
  } else {
    RT_TRACE("KVRT: FIELD NOT FOUND, adding...\n");
    f = CtbAddField(fl, fid);
  }
  f->fieldless = fieldless;
  if (fid == BAD_FID) {
    const std::string text = ": Cannot resolve field name <" + name + "> for publish";
    RtThrowMessage(1, service, record, text.c_str());
    f->value.type = RT_TYPE_ERROR;
    SetStatus(fl, f, CTB_STATUS_ERR);
    return;
  }
  switch (item.type) {
    case RT_TYPE_INT: f->value.value.i = item.value.i; break;
    case RT_TYPE_REAL: f->value.value.r = item.value.r; break;
    // The text is copied because the item's own text belongs to the caller and is gone once
    // RtWatchedPublish returns.
    case RT_TYPE_TEXT: f->value.value.s = strdup(item.value.s ? item.value.s : ""); break;
    default: RtThrowMessage(1, service, record, "Attempt to contribute unknown data type"); return;
  }
  f->value.type = item.type;
  RT_TRACE("KVRT: MarkForPublish: field <%s>\n", name.c_str());
  // SetStatus is not used here: INSERT is work for the flush and no news for the client, so
  // insertPending is raised and not ctbStatusPending.
  f->status = CTB_STATUS_INSERT;
  f->changed = true;
  fl->marked = true;
  insertPending = 1;
}

// The whole array is tracked by one field with id 0, so the client gets a single status for it.
// The insert happens here and does not wait for CtbFlushInserts.
void MarkArrayForPublish(const char* service, const char* record, int taskDex, int dest, Items* items) {
  CtbFieldList* fl = ContribList(service, record, taskDex, dest);
  if (!fl) return;
  int found = 0;
  CtbField* f = CtbAddFoldField(fl, 0, &found);
  RtFreeDatumText(&f->value);
  // One unresolved name fails the whole array: nothing is submitted and the field is reported as
  // an error.
  for (const RtDatum& d : items->items) {
    if (d.fid != BAD_FID) continue;
    f->tag = -1;
    SetStatus(fl, f, CTB_STATUS_ERR);
    return;
  }
  f->status = CTB_STATUS_SUBMITTED;
  if (f->fieldless && items->items.empty()) {
    RtDatum empty{0, RT_TYPE_TEXT, {}};
    f->tag = RtInsertFieldless(service, record, &empty);
  } else {
    f->tag = RtInsertData(service, record, int(items->items.size()), items->items.data());
  }
  // In async mode an accepted insert stays SUBMITTED until RtDispatchContrib brings its result;
  // otherwise acceptance already counts as OK.
  if (f->tag != -1 && asyncInsertMode) return;
  SetStatus(fl, f, f->tag != -1 ? CTB_STATUS_OK : CTB_STATUS_ERR);
}

// The status as the client receives it.
KelData StatusValue(const CtbField& f) {
  // A submitted insert is sent as null, a successful one as "OK" or the echoed value, and any
  // other status, errors and NA included, as empty binary data.
  switch (f.status) {
    case CTB_STATUS_SUBMITTED: return KV_NULL;
    case CTB_STATUS_OK:
      if (!rtInsertValueEcho) return KvMakeStrData(-1, "OK");
      switch (f.value.type) {
        case RT_TYPE_INT: return KvMakeIntData(f.value.value.i);
        case RT_TYPE_REAL: return KvMakeFloatData(f.value.value.r);
        case RT_TYPE_TEXT: return KvMakeStrData(-1, f.value.value.s ? f.value.value.s : "");
        case RT_TYPE_ERROR: return KvMakeBinaryData(0, nullptr);
        default: return KV_NULL;
      }
    default: return KvMakeBinaryData(0, nullptr);
  }
}

template <class Fn>
void ForEachList(Fn fn) {
  // The callback runs inside loops over the vectors, so it must not add or remove records or
  // lists; changing the fields of the list it is given does no harm to the walk.
  for (CtbService& s : CtbServices) {
    if (!s.used) continue;
    for (auto& r : s.records)
      for (auto& fl : r->lists) fn(s, *r, *fl);
  }
}

}  // namespace

// The array holds the values (0), the task (1), the dest (2), the reader (3) and the name text
// (4).
void RtWatchedPublish(KelData data) {
  if (!RtDoingWatchedPublish || !KvIsArray(data)) return;
  const std::string nameText = KvStrFromArray(data, 4);
  const PublishName s = ReadPublishName(nameText.c_str());
  if (s.record.empty()) return;
  const char* svc = s.service.c_str();
  const char* rec = s.record.c_str();
  const int dex = NeedTaskDex(KvIntFromArray(data, 1));
  if (dex < 0) KvError(1, "Too many tasks, 255 registered", "RtWatchedPublish");
  // The value for a held task is dropped, not kept for later; the table is untouched.
  if (TaskIsHeld(dex)) {
    RT_TRACE("KVRT: Won't publish -- task dex <%d> is xoffed\n", dex);
    return;
  }
  const std::string reader = KvStrFromArray(data, 3);
  if (!RtReaderHasChannel(reader.c_str())) return;
  const int dest = KvIntFromArray(data, 2);
  KelData values = KvArrayElement(data, 0);
  if (s.names.empty()) {
    std::string text = KvStrFromDataPtr(values);
    RtDatum item{0, RT_TYPE_TEXT, {}};
    item.value.s = text.data();
    MarkForPublish(svc, rec, dex, dest, kFieldless, item);
    return;
  }
  if (KvIsArray(values)) {
    Items items;
    size_t next = 0;
    CollectInsertData(values, s.names, &next, svc, rec, &items);
    if (next < s.names.size()) RtThrowMessage(2, svc, rec, "Not enough data for RTINSERT (watched)");
    else MarkArrayForPublish(svc, rec, dex, dest, &items);
    return;
  }
  Items items;
  // The id 0 is only a filler, since MarkForPublish resolves the name itself and reads just the
  // type and value of the item.
  items.items.push_back(TypedValue(values, 0));
  MarkForPublish(svc, rec, dex, dest, s.names[0], items.items[0]);
}

bool RtContribInsertsPending() { return insertPending != 0; }
bool RtContribStatusPending() { return ctbStatusPending != 0; }

void CtbFlushInserts() {
  RT_TRACE("KVRT: Flushing out insert requests...\n");
  ForEachList([](CtbService& s, CtbRecord& r, CtbFieldList& fl) {
    if (!fl.marked) return;
    bool newStatus = false;
    for (auto& f : fl.fields) {
      // Changed fields with another status have a result waiting for CtbSendUpdate and must not be
      // inserted again.
      if (!f->changed || f->status != CTB_STATUS_INSERT) continue;
      // A shallow copy: a text still belongs to the field, so item must not be freed.
      RtDatum item = f->value;
      item.fid = f->fid;
      if (item.type != RT_TYPE_INT && item.type != RT_TYPE_REAL && item.type != RT_TYPE_TEXT) {
        RtThrowMessage(1, s.name.c_str(), r.name.c_str(), "Attempt to contribute bad data type");
        f->status = CTB_STATUS_ERR;
        newStatus = true;
        continue;
      }
      f->status = CTB_STATUS_SUBMITTED;
      // Clearing the flag keeps an insert that awaits its async answer out of the next status
      // message; SetStatus raises it again when the answer comes.
      f->changed = false;
      f->tag = f->fieldless ? RtInsertFieldless(s.name.c_str(), r.name.c_str(), &item)
                            : RtInsertData(s.name.c_str(), r.name.c_str(), 1, &item);
      RT_TRACE("KVRT:    Insert: tag is <%d>\n", f->tag);
      if (f->tag != -1 && asyncInsertMode) continue;
      f->status = f->tag != -1 ? CTB_STATUS_OK : CTB_STATUS_ERR;
      f->changed = true;
      newStatus = true;
    }
    // The mark stays only if this pass produced a status to report.
    fl.marked = newStatus;
    if (newStatus) ctbStatusPending = 1;
  });
  insertPending = 0;
  RT_TRACE("KVRT: Finished flushing insert requests.\n");
}

void CtbSendUpdate() {
  RT_TRACE("KVRT: Sending contrib status to client\n");
  KelData updates = KvMakeArray(0);
  int n = 0;
  ForEachList([&](CtbService&, CtbRecord&, CtbFieldList& fl) {
    bool waiting = false;
    for (size_t i = 0; i < fl.fields.size(); ++i) {
      CtbField& f = *fl.fields[i];
      if (!f.changed) continue;
      // A value not yet flushed has no result. It keeps its changed flag and its list stays
      // marked, so that the next CtbFlushInserts still finds it.
      if (f.status == CTB_STATUS_INSERT) {
        waiting = true;
        continue;
      }
      RT_TRACE("KVRT:    Packing status for fid <%d>\n", f.fid);
      // Each entry holds the status value, the task id, the dest and the field's position in its
      // list, so a second field of a list is reported with 1.
      updates = KvAddDataToArray(updates, n++,
                                 KvBuildArray("viii", StatusValue(f), TaskIdOfDex(fl.taskDex), fl.dest, int(i)));
      f.changed = false;
    }
    fl.marked = waiting;
  });
  if (n > 0) {
    KelData message = KvBuildArray("iv", 0, updates);
    if (Verbose) {
      RtTracer("***CtbSendUpdate\n");
      RtTraceDump(message);
      RtTracer("***\n");
    }
    RtSendMessage(message);
  } else {
    // Reached when the pending flag was raised but no field has a status to report, for example
    // because its list has been deleted; the empty array is then released here, not sent.
    KvFreeData(updates);
  }
  ctbStatusPending = 0;
  RT_TRACE("KVRT: Finished sending up contrib status\n");
}

// Returns -1 when the record is not in the table and 0 otherwise, also when there was nothing to
// do.
int RtDispatchContrib(int tag, const char* service, const char* record, int count, const RtDatum* items) {
  RT_TRACE("KVRT: RtDispatchContrib: contrib_tag <%d>, svc <%s>, rec <%s>\n", tag, service, record);
  if (!RtDoingWatchedPublish || count <= 0 || !items) return 0;
  CtbRecord* r = CtbFindRecord(CtbFindService(service), record);
  if (!r) return -1;
  for (auto& fl : r->lists)
    for (auto& f : fl->fields)
      for (int i = 0; i < count; ++i) {
        // A nonzero tag identifies the insert that is being answered; with tag 0 the fields are
        // matched by id, across the lists of all tasks in the record.
        const bool match = tag != 0 ? tag == f->tag : items[i].fid == f->fid;
        // A field that is already OK keeps that status until a new publish changes it.
        if (!match || f->status == CTB_STATUS_OK) continue;
        if (items[i].type == RT_TYPE_ERROR) {
          RT_TRACE("KVRT: Updating ctb-field status to CTB_STATUS_ERR fid <%d>\n", f->fid);
          SetStatus(fl.get(), f.get(), CTB_STATUS_ERR);
        } else if (items[i].type == RT_TYPE_NA) {
          RT_TRACE("KVRT: Updating ctb-field status to CTB_STATUS_NA fid <%d>\n", f->fid);
          SetStatus(fl.get(), f.get(), CTB_STATUS_NA);
        } else {
          SetStatus(fl.get(), f.get(), CTB_STATUS_OK);
        }
      }
  RT_TRACE("KVRT: Finished RtDispatchContrib\n");
  return 0;
}

void RtUnPublish(const char* designated, int task, int dest, const char* reader) {
  if (!RtDoingWatchedPublish || !*designated || !*reader) return;
  RT_TRACE("KVRT: RtUnPublish:\n");
  if (!RtReaderHasChannel(reader)) {
    RT_TRACE("KVRT:    No channel\n");
    return;
  }
  const PublishName s = ReadPublishName(designated);
  if (s.record.empty()) {
    RT_TRACE("KVRT:    No record\n");
    return;
  }
  const int dex = GetTaskDex(task);
  if (dex < 0) {
    RT_TRACE("KVRT:    Can't get task dex\n");
    KvError(1, "Can't get task dex", "RtUnPublish");
  }
  CtbService* svc = CtbFindService(s.service.c_str());
  if (!svc) {
    RT_TRACE("KVRT:    <%s>: no such service\n", s.service.c_str());
    return;
  }
  CtbRecord* r = CtbFindRecord(svc, s.record.c_str());
  if (!r) {
    RT_TRACE("KVRT:    No record\n");
    return;
  }
  RT_TRACE("KVRT:    Deleting fieldlist: rec <%s> task_dex <%d>\n", s.record.c_str(), dex);
  // Only the list for this task and dest goes; other destinations of the same task keep theirs,
  // and the record is removed once its last list is gone. The service entry stays.
  CtbDelFieldList(r, dex, dest);
  if (CtbRecordIsEmpty(r)) {
    RT_TRACE("KVRT:    Record is empty: deleting record <%s>\n", s.record.c_str());
    CtbDelRecord(svc, s.record.c_str());
  }
}

void RtTaskUnPublish(int task) {
  const int dex = GetTaskDex(task);
  if (!RtDoingWatchedPublish || dex < 0) return;
  RT_TRACE("KVRT: RtTaskUnPublish:\n");
  for (CtbService& s : CtbServices) {
    if (!s.used) continue;
    // The index moves on only when the record is kept: erasing number 2 brings the former number 3
    // into its place, which must be looked at next.
    for (size_t i = 0; i < s.records.size();) {
      CtbRecord* r = s.records[i].get();
      while (CtbFindFieldListOfTask(r, dex)) {
        RT_TRACE("KVRT:    Deleting field list for task dex <%d>...\n", dex);
        CtbDelTaskFieldList(r, dex);
      }
      if (CtbRecordIsEmpty(r)) {
        RT_TRACE("KVRT:    Record is empty: deleting record <%s>\n", r->name.c_str());
        s.records.erase(s.records.begin() + long(i));
      } else {
        ++i;
      }
    }
  }
}

// A null service applies the state to all known services. A named one is created if needed, and a
// repeat of its present state is ignored; as a new entry starts down, a first report of 0 for it
// has no effect.
void RtContribSourceStatus(const char* service, int state) {
  if (!RtDoingWatchedPublish) return;
  if (service) {
    CtbService* s = CtbFindCreateService(service);
    if (!s || s->up == (state != 0)) return;
    s->up = state != 0;
  } else {
    for (CtbService& s : CtbServices)
      if (s.used) s.up = state != 0;
  }
  // A source that came up asks for a flush, so that values still at INSERT are submitted.
  if (state) insertPending = 1;
  ctbStatusPending = 1;
}

void RtSetAsyncInsertMode(int mode) {
  // The first call decides the mode for the rest of the run; later calls are ignored.
  if (asyncInsertModeSet) return;
  asyncInsertModeSet = true;
  asyncInsertMode = mode != 0;
  RT_TRACE("KVRT: Gateway set 'AsyncInsertMode' to <%s>\n", asyncInsertMode ? "TRUE" : "FALSE");
}
