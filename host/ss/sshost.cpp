// The stand-in host's services for the spreadsheet module: record pools, block copy,
// time and profile texts, the number and date readers and the trap and signal
// services. Everything runs on the one thread of the process.
#include "sshost.h"

#include <map>

#include <cctype>
#include <cstdarg>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "kvmessagebox.h"
#include "kvmsgcat.h"
#include "kvvalue.h"
#include "ofruntime.h"

// ---- pools ------------------------------------------------------------------------

namespace {
// Fresh records are cut in order from the newest block, and freed ones chain through their own
// first bytes. This is why a record is never smaller than a pointer.
struct Pool {
  size_t size;       // record size, at least a pointer
  int perBlock;
  std::vector<unsigned char*> blocks;
  void* freeList = nullptr;
  unsigned char* next = nullptr;   // unused records of the newest block
  int leftInBlock = 0;
};
}  // namespace

void* KvPoolCreate(int, int perBlock, size_t size) {
  auto* p = new Pool;
  constexpr size_t align = alignof(std::max_align_t) < 8 ? alignof(std::max_align_t) : 8;
  size = size < sizeof(void*) ? sizeof(void*) : size;
  // Rounding up keeps each record in a block aligned: with an alignment of 8, a size of 20 takes
  // 24 bytes and a size of 3, first raised to a pointer's, takes 8. No block is allocated until
  // the first record is asked for.
  p->size = (size + align - 1) / align * align;
  p->perBlock = perBlock > 0 ? perBlock : 1;
  return p;
}

// Takes the record freed last, then the next unused one of the newest block, then a new block. The
// bytes are not cleared, and a reused record still holds the old link at its start. Null means
// that malloc failed, and the pool is unchanged then.
void* KvPoolAllocate(void* pool) {
  auto* p = static_cast<Pool*>(pool);
  if (p->freeList) {
    void* r = p->freeList;
    p->freeList = *static_cast<void**>(r);
    return r;
  }
  if (p->leftInBlock == 0) {
    auto* block = static_cast<unsigned char*>(std::malloc(p->size * size_t(p->perBlock)));
    if (!block) return nullptr;
    p->blocks.push_back(block);
    p->next = block;
    p->leftInBlock = p->perBlock;
  }
  void* r = p->next;
  p->next += p->size;
  --p->leftInBlock;
  return r;
}

// The record must come from this pool and must not be on its free list already: a second free
// would link it to itself, and later allocations would hand out the same record repeatedly. Its
// first bytes are overwritten by the link.
void KvPoolFree(void* pool, void* record) {
  if (!record) return;
  auto* p = static_cast<Pool*>(pool);
  *static_cast<void**>(record) = p->freeList;
  p->freeList = record;
}

// Records still in use die with their blocks, and no destructor runs for them.
void KvPoolDestroy(void* pool) {
  auto* p = static_cast<Pool*>(pool);
  if (!p) return;
  for (unsigned char* b : p->blocks) std::free(b);
  delete p;
}

void* TaskCopy(int task, const void* block, size_t size) {
  // Asking for at least one byte gives a zero size a block too; nothing is read from the source
  // then.
  void* r = TaskAlloc(task, size ? size : 1);
  if (r && size) std::memcpy(r, block, size);
  return r;
}

// ---- time and profile --------------------------------------------------------------

void KvErrorMessage(int window, int code, const char* first, const char* second) {
  // The catalogue's text of the number, then the subject and the message the caller
  // gives; with none of them the user hears the bell, and the number is logged.
  char text[1024];
  const bool known = getStr(code, text, sizeof text) == 0;
  std::string given = first ? first : "";
  if (second && *second) {
    if (!given.empty()) given += ' ';
    given += second;
  }
  // With a catalogue text "T" and the subjects "a" and "b" this gives "T: a b". Without one,
  // number 12 gives "Message 12: a b", while number 0 shows the subjects alone.
  std::string shown = known ? text : "";
  if (!given.empty()) shown += (shown.empty() ? "" : ": ") + given;
  if (!known && code != 0 && !shown.empty()) shown = "Message " + std::to_string(code) + ": " + shown;
  const KvUserAlerts& alerts = KvUserAlertHooks();
  // Nothing to show means that neither the catalogue nor the caller gave any text, so only the
  // bell and the log remain.
  if (shown.empty()) {
    if (alerts.bell) alerts.bell();
    std::fprintf(stderr, "window %d: message %d\n", window, code);
    return;
  }
  // A window on the screen shows the alert; a task without one logs the text.
  if (window != 0 && alerts.show) alerts.show(shown.c_str());
  else std::fprintf(stderr, "%s\n", shown.c_str());
}

const char* GetProfileByCode(int code) {
  char key[16];
  std::snprintf(key, sizeof key, "%d", code);
  // What the host set at run time comes before the profile file.
  const char* v = UPbyName(key);
  if (!v) v = standaloneUPbyName(key);
  return v ? v : "";
}

int SSLangIsEnglish = -1;

// ---- symbols -----------------------------------------------------------------------

unsigned char* special_symbols_ptr = nullptr;

// The host's symbols: the United States settings, which is what this host offers.
unsigned char* UTgetsym() {
  // One static record serves every caller and is rebuilt at each call, so changes made through the
  // returned pointer last only until the next one. Clearing it first ends each text field with a
  // NUL.
  static unsigned char rec[84];
  std::memset(rec, 0, sizeof rec);
  rec[8] = '.';
  rec[9] = ',';
  rec[10] = 0;            // currency before the number
  std::memcpy(rec + 11, "$", 2);
  std::memcpy(rec + 44, "AM", 3);
  std::memcpy(rec + 49, "PM", 3);
  rec[54] = ':';
  return rec;
}

// ---- the number reader --------------------------------------------------------------

namespace {

struct NumChars {
  char decimal, group;
  std::string currency;
};

// Takes a fresh copy of the symbols for each parse. A missing decimal character falls back to a
// point, while a zero group character turns digit grouping off.
NumChars numChars() {
  const unsigned char* s = special_symbols_ptr ? special_symbols_ptr : UTgetsym();
  NumChars c;
  c.decimal = char(s[8] ? s[8] : '.');
  c.group = char(s[9]);
  // The currency text is NUL-terminated within bytes 11..16.
  size_t n = 0;
  while (n < 6 && s[11 + n]) ++n;
  c.currency.assign(reinterpret_cast<const char*>(s + 11), n);
  return c;
}

bool eat(std::string_view& t, std::string_view what) {
  // An empty symbol must not match, or an unset currency text would count as found in every
  // number.
  if (what.empty() || t.substr(0, what.size()) != what) return false;
  t.remove_prefix(what.size());
  return true;
}

void skipBlanks(std::string_view& t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
}

}  // namespace

// Strips parentheses, sign, currency and percent from the ends, then rebuilds the digits as a
// plain literal. For "($1,234.50)" with the United States symbols the literal is "1234.50", giving
// -1234.5, the currency style and 2 decimals. Blanks are skipped at the outer ends only, so "$ 5"
// is malformed.
int ParseNum(int16_t, const char* text, int* style, int* precision, double* value) {
  if (style) *style = NUM_STYLE_GENERAL;
  if (precision) *precision = 0;
  if (!text) return 0;
  const NumChars sym = numChars();
  std::string_view t(text);
  skipBlanks(t);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);

  bool negative = false, paren = false, currency = false, percent = false;
  if (eat(t, "(")) paren = negative = true;
  if (eat(t, sym.currency)) currency = true;
  // After an opening parenthesis no sign is taken, so "(-5)" keeps its minus, finds no digit and
  // ends as malformed.
  if (!negative && (t.starts_with('-') || t.starts_with('+'))) {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  // The second try finds the symbol behind a sign: "-$5" reads like "$-5".
  if (!currency && eat(t, sym.currency)) currency = true;
  if (paren && !(!t.empty() && t.back() == ')')) {
    if (style) *style = NUM_STYLE_SCIENTIFIC;
    return 0;
  }
  if (paren) t.remove_suffix(1);
  // The percent sign goes before a trailing currency symbol is looked for, so "5$%" is read but
  // "5%$" is malformed.
  if (!t.empty() && t.back() == '%') {
    percent = true;
    t.remove_suffix(1);
  }
  if (!currency && !sym.currency.empty() && t.ends_with(sym.currency)) {
    currency = true;
    t.remove_suffix(sym.currency.size());
  }

  // Digits, grouping and the decimal part, normalized into a plain literal.
  std::string lit;
  size_t intDigits = 0, groupRun = 0;
  bool grouped = false, any = false;
  while (!t.empty() && (std::isdigit(static_cast<unsigned char>(t.front())) ||
                        (sym.group && t.front() == sym.group))) {
    if (t.front() == sym.group) {
      // A group mark needs digits before it and closes a run of 1..3 digits (the
      // first) or exactly 3 (the others); three digits must follow.
      if (intDigits == 0 || (grouped ? groupRun != 3 : groupRun > 3)) goto malformed;
      grouped = true;
      groupRun = 0;
    } else {
      lit += t.front();
      ++intDigits;
      ++groupRun;
      any = true;
    }
    t.remove_prefix(1);
  }
  // The last run is checked only once the digits end: "1,23" and "1," both fail here, with runs of
  // 2 and 0.
  if (grouped && groupRun != 3) goto malformed;
  {
    // These variables sit in a block of their own because the jumps to the labels below may not
    // enter the scope of an initialized variable.
    int decimals = 0;
    if (!t.empty() && t.front() == sym.decimal) {
      t.remove_prefix(1);
      // The literal gets a point whatever the symbol record's decimal character is, since
      // from_chars knows no other.
      lit += '.';
      while (!t.empty() && std::isdigit(static_cast<unsigned char>(t.front()))) {
        lit += t.front();
        t.remove_prefix(1);
        ++decimals;
        any = true;
      }
    }
    if (!any) {
      // Nothing numeric: not a number at all, unless signs or symbols were taken.
      if (negative || currency || percent || !t.empty()) goto malformed_if_started;
      return 0;
    }
    bool exponent = false;
    if (!t.empty() && (t.front() == 'e' || t.front() == 'E')) {
      exponent = true;
      lit += 'e';
      t.remove_prefix(1);
      if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        lit += t.front();
        t.remove_prefix(1);
      }
      bool expDigits = false;
      while (!t.empty() && std::isdigit(static_cast<unsigned char>(t.front()))) {
        lit += t.front();
        t.remove_prefix(1);
        expDigits = true;
      }
      // An exponent mark needs digits: "1e" and "1e+" are malformed.
      if (!expDigits) goto malformed;
    }
    if (!t.empty()) goto malformed;
    double v = 0;
    auto res = std::from_chars(lit.data(), lit.data() + lit.size(), v);
    // The whole literal must be consumed, and a value out of double's range, such as "1e999", is
    // refused as malformed too.
    if (res.ec != std::errc() || res.ptr != lit.data() + lit.size()) goto malformed;
    if (negative) v = -v;
    // The first match decides when several marks are present: percent, currency, exponent,
    // grouping, decimals. "$1,234.5" is therefore currency, and "5." stays general because no
    // decimal digit follows the point.
    int st = NUM_STYLE_GENERAL;
    if (percent) {
      // Only the value is scaled; the precision still counts the decimals as typed, so "12.5%"
      // gives 0.125 with precision 1.
      v /= 100;
      st = NUM_STYLE_PERCENT;
    } else if (currency) {
      st = NUM_STYLE_CURRENCY;
    } else if (exponent) {
      st = NUM_STYLE_SCIENTIFIC;
    } else if (grouped) {
      st = NUM_STYLE_COMMA;
    } else if (decimals > 0) {
      st = NUM_STYLE_FIXED;
    }
    if (value) *value = v;
    if (style) *style = st;
    if (precision) *precision = decimals;
    return 1;
  }
// Left-over text alone does not make a malformed number: "abc" keeps the general style, while
// "-abc" and a lone "$" report the scientific one.
malformed_if_started:
  if (!(negative || currency || percent)) return 0;
malformed:
  if (style) *style = NUM_STYLE_SCIENTIFIC;
  return 0;
}

// ---- the date reader ----------------------------------------------------------------
// Date styles: 1 M/D/YY, 2 M/D/YYYY, 3 D-Mon-YY, 4 D-Mon-YYYY, 5 Mon D, YYYY,
// 6 Month D, YYYY, 7 YYYY-MM-DD, 8 D Mon YYYY. Two-digit years 00..29 are 2000..2029,
// 30..99 are 1930..1999; years outside 1900..2200 are refused. A time "H:MM[:SS][ AM|PM]" may follow after a blank.

namespace {

constexpr const char* kMonths[12] = {"January", "February", "March",     "April",
                                     "May",     "June",     "July",      "August",
                                     "September", "October", "November", "December"};

// Stops after maxDigits and leaves further digits in the text, where the caller's check for a
// separator or the end refuses them. The digit count includes leading zeros, so "07" counts as 2.
bool readInt(std::string_view& t, int maxDigits, int* out, int* digits) {
  int n = 0, v = 0;
  while (n < maxDigits && !t.empty() && std::isdigit(static_cast<unsigned char>(t.front()))) {
    v = v * 10 + (t.front() - '0');
    t.remove_prefix(1);
    ++n;
  }
  if (n == 0) return false;
  *out = v;
  if (digits) *digits = n;
  return true;
}

// A month name: its three-letter form or its full name, any case. 1..12, or 0.
int readMonth(std::string_view& t, bool* full) {
  for (int m = 0; m < 12; ++m) {
    std::string_view name(kMonths[m]);
    auto matches = [&](size_t len) {
      if (t.size() < len) return false;
      for (size_t i = 0; i < len; ++i)
        if (std::tolower(static_cast<unsigned char>(t[i])) !=
            std::tolower(static_cast<unsigned char>(name[i])))
          return false;
      return true;
    };
    // The full name is tried first; otherwise "March" would be taken as "Mar" and leave "ch"
    // behind. "May" is its own short form and does not count as full.
    if (matches(name.size())) {
      t.remove_prefix(name.size());
      *full = name.size() > 3;
      return m + 1;
    }
    if (matches(3)) {
      t.remove_prefix(3);
      *full = false;
      return m + 1;
    }
  }
  return 0;
}

// The number of digits decides, not the value: "29" becomes 2029 and "30" becomes 1930, but "0029"
// stays 29 and fails the caller's range check.
int fullYear(int y, int digits) {
  if (digits > 2) return y;
  return y < 30 ? 2000 + y : 1900 + y;
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

bool validDay(int y, int m, int d) {
  static constexpr int len[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month comes straight from the text, as in "13/1/2020", so it is checked before it indexes
  // the table.
  if (m < 1 || m > 12 || d < 1) return false;
  // The serial calendar counts 29 February 1900.
  int days = len[m - 1] + (m == 2 && (leap(y) || y == 1900) ? 1 : 0);
  return d <= days;
}

// Minutes and seconds need exactly two digits, the hour one or two. The outputs may be partly
// written on failure, and whatever follows the time stays in the text for the caller to judge.
bool readTime(std::string_view& t, const unsigned char* sym, int* h, int* mi, int* s) {
  char sep = char(sym[54] ? sym[54] : ':');
  int dg = 0;
  if (!readInt(t, 2, h, &dg) || t.empty() || t.front() != sep) return false;
  t.remove_prefix(1);
  if (!readInt(t, 2, mi, &dg) || dg != 2) return false;
  *s = 0;
  if (!t.empty() && t.front() == sep) {
    t.remove_prefix(1);
    if (!readInt(t, 2, s, &dg) || dg != 2) return false;
  }
  skipBlanks(t);
  auto word = [&](const unsigned char* w) {
    size_t n = 0;
    while (n < 3 && w[n]) ++n;
    // An empty marker never matches; if it did, every time would be taken as AM.
    if (n == 0 || t.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
      if (std::toupper(static_cast<unsigned char>(t[i])) != std::toupper(w[i])) return false;
    t.remove_prefix(n);
    return true;
  };
  if (word(sym + 44)) {
    if (*h < 1 || *h > 12) return false;
    // The twelfth hour starts its half of the day: 12 AM becomes 0 and 12 PM stays 12, while 3 PM
    // becomes 15. An hour of 0 or 13 with a marker is refused.
    if (*h == 12) *h = 0;
  } else if (word(sym + 49)) {
    if (*h < 1 || *h > 12) return false;
    if (*h != 12) *h += 12;
  }
  return *h < 24 && *mi < 60 && *s < 60;
}

}  // namespace

// The first character picks the form: a digit leads to the numeric ones, told apart by their digit
// count and separator, and anything else must be a month name. Results stay in locals until all
// checks pass. "3-Jan-25" gives year 125, month 1, day 3 and style 3.
int kvParseDate(const char* text, int, struct tm* out, int* style) {
  if (!text) return 0;
  const unsigned char* sym = special_symbols_ptr ? special_symbols_ptr : UTgetsym();
  std::string_view t(text);
  skipBlanks(t);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  int y = 0, m = 0, d = 0, st = 0, dg = 0;
  bool full = false;
  if (!t.empty() && std::isdigit(static_cast<unsigned char>(t.front()))) {
    int a = 0;
    readInt(t, 4, &a, &dg);
    if (dg == 4 && !t.empty() && t.front() == '-') {   // YYYY-MM-DD
      t.remove_prefix(1);
      y = a;
      // Month and day may have one digit here, so "2024-3-5" is accepted.
      if (!readInt(t, 2, &m, nullptr) || t.empty() || t.front() != '-') return 0;
      t.remove_prefix(1);
      if (!readInt(t, 2, &d, nullptr)) return 0;
      st = 7;
    } else if (dg <= 2 && !t.empty() && t.front() == '/') {   // M/D/Y
      t.remove_prefix(1);
      m = a;
      if (!readInt(t, 2, &d, nullptr) || t.empty() || t.front() != '/') return 0;
      t.remove_prefix(1);
      // A three-digit year is refused. Of a five-digit one four are read, and the fifth fails the
      // test for a blank after the date.
      if (!readInt(t, 4, &y, &dg) || dg == 3) return 0;
      st = dg == 4 ? 2 : 1;
      y = fullYear(y, dg);
    } else if (dg <= 2 && !t.empty() && (t.front() == '-' || t.front() == ' ')) {
      char sep = t.front();
      t.remove_prefix(1);
      d = a;
      m = readMonth(t, &full);
      // Both separators must be the same: "3-Jan 2025" is no date. With blanks the year also needs
      // four digits, so "3 Jan 25" is refused.
      if (!m || t.empty() || t.front() != sep) return 0;
      t.remove_prefix(1);
      if (!readInt(t, 4, &y, &dg) || dg == 3 || (sep == ' ' && dg != 4)) return 0;
      st = sep == ' ' ? 8 : (dg == 4 ? 4 : 3);
      y = fullYear(y, dg);
    } else {
      return 0;
    }
  } else {
    m = readMonth(t, &full);
    if (!m || t.empty() || t.front() != ' ') return 0;
    t.remove_prefix(1);
    // The comma and one blank must follow the day exactly.
    if (!readInt(t, 2, &d, nullptr) || !eat(t, ", ")) return 0;
    if (!readInt(t, 4, &y, &dg) || dg != 4) return 0;
    st = full ? 6 : 5;
  }
  // Serial dates run from 1900 to 2200.
  if (y < 1900 || y > 2200 || !validDay(y, m, d)) return 0;
  // A date without a time means midnight.
  int h = 0, mi = 0, s = 0;
  if (!t.empty()) {
    if (t.front() != ' ') return 0;
    skipBlanks(t);
    if (!readTime(t, sym, &h, &mi, &s) || !t.empty()) return 0;
  }
  std::memset(out, 0, sizeof *out);
  out->tm_year = y - 1900;
  // Counted from 1, unlike the C library's field: handed to mktime unchanged, March (3) would be
  // taken as April.
  out->tm_mon = m;
  out->tm_mday = d;
  out->tm_hour = h;
  out->tm_min = mi;
  out->tm_sec = s;
  *style = st;
  return 1;
}

// ---- floating point, tasks and signals ----------------------------------------------

int FPExceptionType = 0;
jmp_buf pow_env;

namespace {
struct TaskData {
  int task;
  void* data;
};
// One entry per task, searched in order. Data set to null keeps its entry, which reads the same as
// having none, and nothing here frees the data.
std::vector<TaskData> taskData;
}  // namespace

// The two overloads keep separate stores: this one's data is read by KvGetTaskSSXData, the other's
// uid by KvGetTaskSSXUid. Setting one does not touch the other.
void KvSetTaskSSXData(int task, void* data) {
  for (TaskData& t : taskData)
    if (t.task == task) {
      t.data = data;
      return;
    }
  taskData.push_back({task, data});
}

void* KvGetTaskSSXData(int task) {
  for (const TaskData& t : taskData)
    if (t.task == task) return t.data;
  return nullptr;
}

namespace {
struct TaskSSX {
  int32_t uid;
  KvSSXFreeByPid freeByPid;
};
// Made at first use and never destroyed, so it can still be used while the process tears down its
// static objects.
std::map<int, TaskSSX>& taskSSX() {
  static auto* m = new std::map<int, TaskSSX>;
  return *m;
}
void freeTaskSSX(int task) {
  auto it = taskSSX().find(task);
  if (it == taskSSX().end()) return;
  // The callback is copied and the entry erased before the call, so the callback may itself attach
  // or detach tasks without disturbing this lookup.
  KvSSXFreeByPid freeByPid = it->second.freeByPid;
  taskSSX().erase(it);
  if (freeByPid) freeByPid(task);
}
}  // namespace

void KvSetTaskSSXData(int task, int32_t uid, KvSSXFreeByPid freeByPid, KvSSXPidOf) {
  // The hook is handed over at every call, even a detaching one. A task without an entry passes
  // through it with no effect.
  KvAddTaskEndHook(freeTaskSSX);
  if (uid == 0) {
    // Detaching drops the entry without calling freeByPid, so the module must have released its
    // contexts itself. Replacing an entry below does not call the old callback either.
    taskSSX().erase(task);
    return;
  }
  taskSSX()[task] = {uid, freeByPid};
}

int32_t KvGetTaskSSXUid(int task) {
  auto it = taskSSX().find(task);
  return it == taskSSX().end() ? 0 : it->second.uid;
}

void THIMsignal(int sig, void (*handler)(int)) { std::signal(sig, handler); }

// The suite's own document types (the codes of its document header).
int KvDocTypeIsNative(int type) {
  static constexpr int kNative[] = {151, 200, 201, 203, 206, 207, 210, 211, 213, 219};
  for (int t : kNative)
    if (t == type) return 1;
  return 0;
}

// ---- built-in calls ----------------------------------------------------------------

namespace {
struct BuiltinCalls {
  int count = 0;
  int calling = 0;
};
std::vector<std::pair<int, BuiltinCalls>> builtinCalls;

// Finds a task's counters, adding a zeroed entry when there is none, so even a query creates one.
// The reference points into the vector and may dangle once another task is added; use it at once,
// as the functions below do.
BuiltinCalls& callsOf(int pid) {
  for (auto& [p, c] : builtinCalls)
    if (p == pid) return c;
  builtinCalls.emplace_back(pid, BuiltinCalls{});
  return builtinCalls.back().second;
}
}  // namespace

int KvSSFuncCallCounter(int pid) { return callsOf(pid).count; }
// Stores the count as given; a caller that opens or closes a call reads the old count and writes
// back the new one.
void KvSSSetFuncCallCounter(int pid, int count) { callsOf(pid).count = count; }
void KvSSSetTaskCallingBltinFunc(int pid, int calling) { callsOf(pid).calling = calling; }
int KvSSTaskCallingBltinFunc(int pid) { return callsOf(pid).calling; }

