/*
 * Keeps per-window status lines and per-task document titles in process-wide maps, next to small
 * stateless helpers for units, field codes, dates and grid snapping. A new message is first stored
 * under its window number and then pushed to the widget callback registered for that window, if
 * there is one. Text and callback live in separate maps, so either may arrive first. No lock
 * guards the maps, so callers must not use them from several threads at once.
 */
#include "kvgrhost.h"

#include <cctype>
#include <ctime>
#include <map>
#include <string>

#include "kvmsgcat.h"
#include "ofruntime.h"

namespace {

struct StatusLine {
  std::string text;
  int code = 0;
};

std::map<int, StatusLine>& lines() {
  // Allocated once and never deleted, so the map stays usable while other static objects are being
  // destroyed.
  static auto* m = new std::map<int, StatusLine>;
  return *m;
}

// The widgets that show the status lines of windows on the screen.
struct Shown {
  void (*show)(void* data, const char* text);
  void* data;
};
std::map<int, Shown>& shownLines() {
  static auto* m = new std::map<int, Shown>;
  return *m;
}

// The window's line as its widget shows it: without the mark that opens a status
// text ("?t").
void showLine(int window) {
  const auto it = shownLines().find(window);
  if (it == shownLines().end()) return;
  // Indexing adds an empty line for a window that has had no message, so its widget is given "".
  const std::string& text = lines()[window].text;
  it->second.show(it->second.data, text.compare(0, 2, "?t") == 0 ? text.c_str() + 2 : text.c_str());
}

}  // namespace

// The data pointer is kept and passed to later calls, so clear the entry with a null show before
// data goes away.
void KvSetInfoLine(int window, void (*show)(void* data, const char* text), void* data) {
  if (show) {
    shownLines()[window] = {show, data};
    showLine(window);
  } else {
    shownLines().erase(window);
  }
}

int KvMetric() {
  const char* v = UPbyName("kvMetric");
  if (!v) return 0;
  const std::string s(v);
  return s == "1" || s == "yes" || s == "true" ? 1 : 0;
}

// 40 units for 3 pixels at 75 pixels an inch makes 1000 units an inch.
void TmDchar(int* dotsX, int* dotsY, int* pixelsX, int* pixelsY) {
  *dotsX = *dotsY = 40;
  *pixelsX = *pixelsY = 3;
}

int WindowIdFromShellWidget(void* shell) {
  static auto* ids = new std::map<void*, int>;
  if (!shell) return 0;
  // The size is read before the insertion, so the first shell gets 1; a known shell keeps its
  // number.
  auto [it, added] = ids->emplace(shell, int(ids->size()) + 1);
  return it->second;
}

namespace {

std::map<int, std::vector<std::string>>& noMapWindows() {
  static auto* titles = new std::map<int, std::vector<std::string>>;
  return *titles;
}

}  // namespace

void KvAddNoMapWindow(int task, const char* title) { noMapWindows()[task].emplace_back(title ? title : ""); }

std::vector<std::string> KvNoMapWindows(int task) {
  const auto it = noMapWindows().find(task);
  return it == noMapWindows().end() ? std::vector<std::string>{} : it->second;
}

void KvDirectInfoMessage(int window, const char* text) {
  lines()[window] = {text ? text : "", 0};
  showLine(window);
}

void KvDirectInfoCode(int window, int code) {
  const char* text = KvGetStr(code);
  lines()[window] = {text ? text : "", code};
  showLine(window);
}

// The pointer refers to the stored string, "?t" mark included, and may dangle after the window's
// next message.
const char* KvLastInfoText(int window) {
  auto it = lines().find(window);
  return it == lines().end() ? "" : it->second.text.c_str();
}

int KvLastInfoCode(int window) {
  auto it = lines().find(window);
  return it == lines().end() ? 0 : it->second.code;
}

int id_dt_code_char(const char* s, char* digits, int size) {
  if (size > 0) digits[0] = 0;
  if (!s || !*s) return -1;
  int code = -1;
  switch (*s) {
    case 'f': code = 0; break;
    case 'F': code = 1; break;
    case 'p': code = 2; break;
    case 'P': code = 4; break;
    case 'm': code = 7; break;
    case 'd': code = 8; break;
    case 't': code = 9; break;
    case '#': return 35;
    default: return -1;
  }
  int n = 0;
  // One place is kept for the terminator: "p123" with size 3 yields "12" and returns 2.
  for (const char* p = s + 1; std::isdigit(static_cast<unsigned char>(*p)) && n + 1 < size; p++) digits[n++] = *p;
  if (size > 0) digits[n] = 0;
  return code;
}

std::string KvFormatDateTime(time_t when, int hostCode) {
  static const std::map<int, const char*> formats = {
      {1, "%m/%d/%y"},      {2, "%d/%m/%y"},         {3, "%y/%m/%d"},          {4, "%B %d, %Y"},
      {5, "%d %B %Y"},      {6, "%b %d, %Y"},        {7, "%d %b %Y"},          {8, "%A, %B %d, %Y"},
      {9, "%m/%d/%Y"},      {10, "%d/%m/%Y"},        {11, "%Y-%m-%d"},         {13, "%d.%m.%Y"},
      {100, "%H:%M"},       {200, "%H:%M:%S"},       {300, "%I:%M %p"},        {400, "%I:%M:%S %p"},
      {500, "%H.%M"}};
  // Codes without an entry, 12 among them, fall back to the first format.
  const auto f = formats.find(hostCode);
  std::tm local{};
  localtime_r(&when, &local);
  char buffer[128];
  const size_t n = std::strftime(buffer, sizeof buffer, f == formats.end() ? "%m/%d/%y" : f->second, &local);
  return std::string(buffer, n);
}

void kvGridToRuler(int x, int y, int originX, int originY, int spacingX, int spacingY, int* outX, int* outY) {
  // The nearest grid point, halves away from the origin.
  auto nearest = [](int v, int origin, int spacing) {
    if (spacing <= 0) return v;
    const int64_t d = int64_t(v) - origin;
    // Division truncates toward zero, so negative distances are mirrored: with origin 0 and
    // spacing 10, 5 goes to 10 and -5 to -10.
    const int64_t steps = d >= 0 ? (d + spacing / 2) / spacing : -((-d + spacing / 2) / spacing);
    return int(origin + steps * spacing);
  };
  *outX = nearest(x, originX, spacingX);
  *outY = nearest(y, originY, spacingY);
}
