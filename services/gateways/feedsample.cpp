// feedsample: the real-time engine playing a canned price file in a loop at a fixed
// rate, so that real-time sheets can be shown without a market connection. Every
// record read goes to the engine at once with all the fields its dictionary knows;
// the engine sends on the watched ones.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "kvstart.h"
#include "rtfeed.h"
#include "rtparse.h"

// The type of the dictionary entry with the number, or -1.
int get_fid_semantics(int fid);

namespace {

// The field dictionary, in the field-map layout: name, number, type, length.
constexpr const char* kDictionary =
    "ACT_FLAG1 975 5 1\n"
    "ACTIV_DATE 17 3 11\n"
    "ACVOL_1 32 1 15\n"
    "ASK 25 4 17\n"
    "BID 22 4 17\n"
    "CURRENCY 15 6 33\n"
    "DSPLY_NAME 3 5 21\n"
    "EXCHTIM 1067 0 8\n"
    "EXPIR_DATE 67 3 11\n"
    "HIGH_1 12 4 17\n"
    "HST_CLOSE 21 4 17\n"
    "LOW_1 13 4 17\n"
    "NETCHNG_1 11 4 17\n"
    "OPEN_PRC 19 4 17\n"
    "PCTCHNG 56 2 12\n"
    "REG_FIELD1 457 8 43\n"
    "ROW80_1 315 9 80\n"
    "STRIKE_PRC 66 4 17\n"
    "TRADE_DATE 16 3 11\n"
    "TRDPRC_1 6 4 17\n"
    "TRDTIM_1 18 7 5\n"
    "TURNOVER 100 4 17\n";

const std::vector<RtFieldMapEntry>& Dictionary() {
  static const std::vector<RtFieldMapEntry> entries = RtParseFieldMap(kDictionary);
  return entries;
}

int sampleFrequency = 20;
std::string sampleData;
int sslDateTimeAsString = 0;
FILE* dataFile = nullptr;

constexpr size_t kLineSize = 2048;
constexpr size_t kDataPathSize = 2000;

// The next line, starting again at the beginning after the end (counted in
// *rewinds); false when the file gives nothing even after rewinding.
bool NextLine(std::string* line, int* rewinds) {
  char buffer[kLineSize];
  if (!std::fgets(buffer, sizeof buffer, dataFile)) {
    ++*rewinds;
    std::rewind(dataFile);
    if (!std::fgets(buffer, sizeof buffer, dataFile)) return false;
  }
  line->assign(buffer);
  while (!line->empty() && (line->back() == '\n' || line->back() == '\r')) line->pop_back();
  return true;
}

// Reads the next header line and the field line after it. A file without a header
// line ends the search after one whole pass (at most two rewinds from anywhere).
bool read_file(std::string* header, std::string* fields) {
  if (!dataFile) return false;
  int rewinds = 0;
  do {
    if (!NextLine(header, &rewinds) || rewinds > 1) return false;
  } while (header->empty() || (*header)[0] != '>');
  return NextLine(fields, &rewinds);
}

void parse_data(const std::string& header, const std::string& fieldLine) {
  RtPriceRecord record;
  RtParsePriceHeader(header, &record);
  RtParsePriceFields(fieldLine, &record);
  std::vector<RtDatum> items;
  for (const RtIdnField& f : record.fields) {
    const int type = get_fid_semantics(f.fid);
    RtDatum d;
    if (type >= 0 && RtMakeFieldValue(f.fid, type, f.value, sslDateTimeAsString != 0, &d)) items.push_back(d);
  }
  RtDispatchData(nullptr, record.service.c_str(), record.record.c_str(), int(items.size()), items.data());
  for (RtDatum& d : items) RtFreeDatumText(&d);
}

}  // namespace

int get_fid_semantics(int fid) {
  for (const RtFieldMapEntry& e : Dictionary())
    if (e.fid == fid) return e.type;
  return -1;
}

void RtParseConfig(const char* key, const char* value) {
  RT_TRACE("RtParseConfig %s:%s\n", key, value);
  if (std::strcmp(key, "sampleFrequency") == 0) {
    if (int n = std::atoi(value); n > 0) sampleFrequency = n;
  } else if (std::strcmp(key, "sampleData") == 0) {
    sampleData = (kvSystemDir + "/" + value).substr(0, kDataPathSize - 1);
  } else if (std::strcmp(key, "sslDateTimeAsString") == 0) {
    sslDateTimeAsString = std::atoi(value);
  }
}

int RtInit() {
  if (dataFile) std::fclose(dataFile);
  dataFile = sampleData.empty() ? nullptr : std::fopen(sampleData.c_str(), "r");
  if (dataFile) return -2;
  std::printf("%s\n", sampleData.c_str());
  std::fflush(stdout);
  RtThrowMessage(3, sampleData.c_str(), "", "Can't open canned data file!");
  return -3;
}

void RtUninit() { RT_TRACE("In RtUninit\n"); }

void RtMainLoop(int, char**) {
  RT_TRACE("Entering user RtMainLoop...\n");
  for (;;) {
    fd_set readSet, writeSet;
    timeval timeout{};
    RtStartTurn(&readSet, &writeSet, &timeout);
    timeout.tv_sec = 0;
    timeout.tv_usec = 1000000 / sampleFrequency;
    const int ready = select(FD_SETSIZE, &readSet, &writeSet, nullptr, &timeout);
    if (ready < 0) {
      RT_TRACE("error? (events = %d, errno = %d))\n", ready, errno);
      continue;
    }
    if (ready == 0) {
      RtReadData();
      RtTimeout();
    }
    const int status = RtHandleFds(&readSet, &writeSet);
    if (status == 1 || status == 2) exit(0);
    RtFlush();
  }
}

int RtReadData() {
  std::string header, fields;
  if (read_file(&header, &fields)) parse_data(header, fields);
  return 0;
}

void* RtSubscribeRecord(WatchRecord*, void*, const char* service, const char* recordName) {
  // A service name that lets a client test its error path.
  if (std::strcmp(service, "CORVEX_TEST") == 0) RtThrowMessage(504, service, recordName, "IFSF:INVALID NAME");
  return nullptr;
}

void RtRequestField(WatchRecord*, const char* service, const char* recordName, int fid) {
  RT_TRACE("RtRequestField %s:%s fid %d\n", service, recordName, fid);
}

void* RtUnrequestRecord(WatchRecord*, void*, const char* service, const char* recordName) {
  RT_TRACE("RtUnrequestRecord %s:%s\n", service, recordName);
  return nullptr;
}

int RtResolveField(const char* name, const char* recordName, const char* service) {
  RT_TRACE("Resolving %s (record=%s, service=%s)", name, recordName, service);
  int fid = BAD_FID;
  for (const RtFieldMapEntry& e : Dictionary())
    if (e.name == name) {
      fid = e.fid;
      break;
    }
  RT_TRACE(" to %d\n", fid);
  return fid;
}

int RtInsertData(const char* service, const char* recordName, int count, RtDatum* items) {
  RT_TRACE("RtInsertData %s, %s, nf : %d\n", service, recordName, count);
  for (int i = 0; i < count; ++i) {
    const RtDatum& d = items[i];
    if (d.type == RT_TYPE_INT) RT_TRACE("%d:%d\n", d.fid, d.value.i);
    else if (d.type == RT_TYPE_REAL) RT_TRACE("%d:%f\n", d.fid, d.value.r);
    else if (d.type == RT_TYPE_TEXT) RT_TRACE("%d:%s\n", d.fid, d.value.s ? d.value.s : "");
  }
  return 0;
}

void RtChannelXoffed(int, int) {}
void RtPreregister(const char*, KelData) {}
const char* RtClientName() { return "Reuters/Triarch Recorded Data Playback 1.1"; }
const char* RtClientLib() { return sampleData.c_str(); }
double bufbrk() { return 2.0; }

int main(int argc, char** argv) {
  KvProgramStart();
  return kvrtmain(argc, argv);
}
