// A test SQL gateway for the SQL polling feed: a service that answers the feed's
// requests as the SQL gateway does, from a table file beside the program (its name
// with ".rows": a line of column names and one of column types separated by "|",
// then one line per row). Each request's code (and the watch query's interval) is
// appended to the file with ".log". A watch query after the first waits until the
// table file changes, or fails with 4190 when SIGUSR1 interrupts it. A table file
// that reads "GARBAGE" or "HUGE" makes the answer bytes that are no message, or a
// length beyond any bound.
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "kvclient.h"
#include "kvdump.h"
#include "kvsvcmain.h"

namespace {

std::string base;
std::string lastTable;
int channelFd = -1;  // the connection handed over with -channel
bool answered = false;
volatile sig_atomic_t interrupted = 0;

void OnUsr1(int) { interrupted = 1; }

std::string Table() {
  std::ifstream in(base + ".rows");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Log(const std::string& line) { std::ofstream(base + ".log", std::ios::app) << line << "\n"; }

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream in(line);
  std::string cell;
  while (std::getline(in, cell, '|')) cells.push_back(cell);
  return cells;
}

KelData Answer(const std::string& table) {
  std::istringstream in(table);
  std::string names, types, line;
  std::getline(in, names);
  std::getline(in, types);
  KelData nameArray = KvMakeArray(0), typeArray = KvMakeArray(0), rows = KvMakeArray(0);
  std::vector<std::string> typeList = Split(types);
  int i = 0;
  for (const std::string& n : Split(names)) nameArray = KvAddStrToArray(nameArray, i++, n.c_str());
  i = 0;
  for (const std::string& t : typeList) typeArray = KvAddIntToArray(typeArray, i++, std::atoi(t.c_str()));
  int r = 0;
  while (std::getline(in, line)) {
    KelData row = KvMakeArray(0);
    int c = 0;
    for (const std::string& cell : Split(line)) {
      if (size_t(c) < typeList.size() && typeList[size_t(c)] == "2") row = KvAddFloatToArray(row, c++, std::atof(cell.c_str()));
      else row = KvAddStrToArray(row, c++, cell.c_str());
    }
    rows = KvAddDataToArray(rows, r++, row);
  }
  return KvBuildArray("vv", KvBuildArray("vv", nameArray, typeArray), rows);
}

KelData Dispatch(int code, KelData data, int*) {
  if (code == -11 || code == -3 || code == -2 || code == 0) return KV_NULL;
  if (code == 22) {
    Log("22 " + std::to_string(KvIntFromArray(data, 2)));
    std::string table = Table();
    while (answered && table == lastTable) {
      if (interrupted) {
        interrupted = 0;
        KvError(4190, "interrupted", "watchQuery");
      }
      usleep(20000);
      table = Table();
    }
    answered = true;
    lastTable = table;
    if (table.rfind("GARBAGE", 0) == 0 || table.rfind("HUGE", 0) == 0) {
      const bool huge = table[0] == 'H';
      const unsigned char garbage[] = {0, 0, 0, 8, 0xee, 0xee, 0xee, 0xee, 1, 2, 3, 4};
      const unsigned char oversized[] = {0x7f, 0xff, 0xff, 0xf0, 0, 0, 0, 2};
      if (write(channelFd, huge ? oversized : garbage, huge ? sizeof oversized : sizeof garbage) < 0) {
      }
      KvnetNoResponse = 1;
      return KV_NULL;
    }
    return Answer(table);
  }
  Log(std::to_string(code));
  switch (code) {
    case 21: return KvMakeIntData(2);
    case 1: return KvBuildArray("isss", 0, "yyyy-mm-dd", "", "db");
    case -7: return KvBuildArray("ii", -7, int(getpid()));
    default: return KV_NULL;
  }
}

}  // namespace

int main(int argc, char** argv) {
  base = argv[0];
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "-channel") channelFd = std::atoi(argv[i + 1]);
  signal(SIGUSR1, OnUsr1);
  KvDispatch = Dispatch;
  kelmain(argc, argv);
}
