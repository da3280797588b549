// The market-data formats of the replay and price-file feeds (and the tidying of
// registration texts), read without trusting
// a byte: lines that do not follow the layout give nothing, values that do not
// parse give what a C conversion gives for them.
#include "rtparse.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "datefuncs.h"

namespace {

// In these formats FS opens a message, GS comes before the record name, RS before each field, and
// US parts a field's number from its value.
constexpr char FS = 28, GS = 29, RS = 30, US = 31;
constexpr size_t kPartialResultSize = 8192;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Removes blanks at both ends and around the byte 0x1e and shrinks other runs to one: " A  B \x1e
// C " becomes "A B\x1eC". The result is cut to 127 bytes.
std::string srcDataParse(const std::string& text) {
  std::string out;
  bool blank = false;
  for (char c : text) {
    if (c == ' ') {
      blank = true;
      continue;
    }
    // A run of blanks survives only between two ordinary characters.
    if (blank && !out.empty() && out.back() != '\x1e' && c != '\x1e') out += ' ';
    blank = false;
    out += c;
  }
  return out.size() < 128 ? out : out.substr(0, 127);
}

bool RtParseFieldMapLine(const std::string& line, RtFieldMapEntry* entry) {
  if (line.empty() || line[0] == ' ' || line[0] == '\t') return false;
  std::istringstream in(line);
  // Read into a local first, so *entry keeps its old contents when one of the four items is
  // missing.
  RtFieldMapEntry e;
  if (!(in >> e.name >> e.fid >> e.type >> e.length)) return false;
  *entry = e;
  return true;
}

std::vector<RtFieldMapEntry> RtParseFieldMap(const std::string& text) {
  std::vector<RtFieldMapEntry> entries;
  std::istringstream in(text);
  std::string line;
  RtFieldMapEntry e;
  while (std::getline(in, line))
    if (RtParseFieldMapLine(line, &e)) entries.push_back(e);
  return entries;
}

double pricetof(const char* text) {
  const char* p = text;
  while (*p == ' ') ++p;
  double sign = 1;
  // Taken off before strtod so that it covers the fraction too: "-2 1/4" is -(2 + 0.25) = -2.25,
  // where adding 0.25 to -2 would give -1.75.
  if (*p == '-' || *p == '+') sign = *p++ == '-' ? -1 : 1;
  char* end = nullptr;
  const double whole = std::strtod(p, &end);
  if (end == p) return 0;
  p = end;
  long numerator = 0, denominator = 1;
  if (*p == ' ') {
    while (*p == ' ') ++p;
    long n = 0, d = 0;
    int used = 0;
    // A fraction that is incomplete or has the denominator 0 leaves 0/1 in place, so the whole
    // part alone counts and nothing is divided by zero.
    if (std::sscanf(p, "%ld/%ld%n", &n, &d, &used) == 2 && used > 0 && d != 0) {
      numerator = n;
      denominator = d;
    }
  }
  return sign * (whole + double(numerator) / double(denominator));
}

long RtDateValue(const char* text) {
  static const char* const months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                       "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  int day = 0, year = 0;
  char month[4] = "";
  if (std::sscanf(text, "%d %3s %d", &day, month, &year) != 3) return -1;
  for (int m = 0; m < 12; ++m) {
    if (std::strcmp(month, months[m]) != 0) continue;
    // 49 becomes 2049, 50 becomes 1950 and 97 becomes 1997; a year of four digits stays.
    if (year < 50) year += 2000;
    else if (year < 100) year += 1900;
    if (year < 1900 || year > 9999 || day < 1 || day > 31) return -1;
    // The year counts from 1900 and the month from 0: "14 MAR 97" calls DateBuild(97, 2, 14).
    return DateBuild(year - 1900, m, day);
  }
  return -1;
}

double RtTimeValue(const char* text) {
  int hours = 0, minutes = 0;
  // Hours alone are enough: "14" is 14:00. "14:30" gives (50400 + 1800) / 86400, about 0.604.
  if (std::sscanf(text, "%d:%d", &hours, &minutes) < 1) return 0;
  return (double(hours) * 3600 + double(minutes) * 60) / 86400;
}

bool RtIsTextType(int type) { return type == 0 || type == 5 || type == 8 || type == 9; }

bool RtMakeFieldValue(int fid, int type, const std::string& value, bool datesAsText, RtDatum* out) {
  RtDatum d{};
  d.fid = fid;
  const char* v = value.c_str();
  if (RtIsTextType(type) || (datesAsText && (type == 3 || type == 7))) {
    d.type = RT_TYPE_TEXT;
    d.value.s = strdup(v);
  } else if (type == 1 || type == 6) {
    d.type = RT_TYPE_INT;
    d.value.i = int32_t(std::strtol(v, nullptr, 10));
  } else if (type == 2) {
    d.type = RT_TYPE_REAL;
    d.value.r = std::atof(v);
  } else if (type == 3) {
    d.type = RT_TYPE_INT;
    // A date that cannot be read is stored as -1, and the field still counts as made.
    d.value.i = int32_t(RtDateValue(v));
  } else if (type == 4) {
    d.type = RT_TYPE_REAL;
    d.value.r = pricetof(v);
  } else if (type == 7) {
    d.type = RT_TYPE_REAL;
    d.value.r = RtTimeValue(v);
  } else {
    return false;
  }
  *out = d;
  return true;
}

namespace {

// Length of an escape that opens a partial-update segment at i: 2 for ESC "[", 1 for
// the byte 155, 0 when none opens there.
size_t SegmentStart(const std::string& s, size_t i) {
  if (i + 1 < s.size() && s[i] == 27 && s[i + 1] == '[') return 2;
  if (i < s.size() && static_cast<unsigned char>(s[i]) == 155) return 1;
  return 0;
}

}  // namespace

bool RtIsPartialUpdate(const std::string& value) { return SegmentStart(value, 0) != 0; }

// Applies the segments in order, each on the result of the one before. With the old text "ABCDEF",
// ESC "[2`xy" gives "ABxyEF".
std::string RtApplyPartialUpdate(const std::string& old, const std::string& update) {
  std::string text = old.substr(0, kPartialResultSize);
  size_t i = 0;
  while (size_t open = SegmentStart(update, i)) {
    i += open;
    size_t offset = 0;
    bool digits = false;
    while (i < update.size() && IsDigit(update[i])) {
      // An offset past the result's bound writes nothing; stop counting there.
      if (offset <= kPartialResultSize) offset = offset * 10 + size_t(update[i] - '0');
      digits = true;
      ++i;
    }
    // A segment without digits or without the "`" ends the work; what earlier segments wrote
    // stays.
    if (i >= update.size() || update[i] != '`' || !digits) break;
    ++i;
    size_t end = i;
    while (end < update.size() && SegmentStart(update, end) == 0) ++end;
    const std::string replacement = update.substr(i, end - i);
    i = end;
    if (offset >= kPartialResultSize) continue;
    const size_t room = std::min(replacement.size(), kPartialResultSize - offset);
    if (text.size() < offset) text.resize(offset, ' ');
    // Overwrites what is there and grows the text past its end: "ABCD" with "xyz" at 3 replaces
    // one byte and yields "ABCxyz".
    text.replace(offset, std::min(room, text.size() - offset), replacement, 0, room);
  }
  return text;
}

std::vector<RtIdnMessage> RtParseIdnLine(const std::string& line) {
  std::vector<RtIdnMessage> messages;
  if (line.empty() || line[0] != '>') return messages;
  const size_t colon = line.find(':');
  // The messages start after the colon and one more character; a line that ends before that has
  // none.
  if (colon == std::string::npos || colon + 2 >= line.size()) return messages;
  const std::string text = line.substr(colon + 2);
  size_t i = 0;
  while (i < text.size() && text[i] == FS) {
    ++i;
    // The message type, ended by US or GS.
    while (i < text.size() && text[i] != US && text[i] != GS) ++i;
    if (i < text.size() && text[i] == US) ++i;
    // The rest of the header up to the GS before the record name.
    while (i < text.size() && text[i] != GS && text[i] != FS) ++i;
    // A header without the GS yields no message; when an FS stopped the scan, the loop reads the
    // next message from there.
    if (i >= text.size() || text[i] != GS) continue;
    ++i;
    RtIdnMessage m;
    while (i < text.size() && text[i] != US && text[i] != RS && text[i] != FS) m.record += text[i++];
    while (i < text.size() && text[i] != RS && text[i] != FS) ++i;
    while (i < text.size() && text[i] == RS) {
      ++i;
      size_t start = i;
      while (i < text.size() && IsDigit(text[i])) ++i;
      const std::string number = text.substr(start, i - start);
      if (i < text.size() && text[i] == US) ++i;
      start = i;
      while (i < text.size() && text[i] != RS && text[i] != FS) ++i;
      // More than nine digits might not fit an int; 999999999 does. The position is already past
      // the value, so skipping costs this field alone.
      if (number.empty() || number.size() > 9) continue;
      m.fields.push_back({std::atoi(number.c_str()), text.substr(start, i - start)});
    }
    messages.push_back(std::move(m));
  }
  return messages;
}

bool RtParsePriceHeader(const std::string& line, RtPriceRecord* out) {
  if (line.empty() || line[0] != '>') return false;
  int sequence = 0, h = 0, m = 0, s = 0;
  char service[256] = "", record[256] = "", extra[256] = "";
  // "%*d" reads the nine numbers without storing them, and 255 leaves room for the closing zero.
  // Words that are not reached stay "", and the result is still true.
  std::sscanf(line.c_str(), ">%d: %d:%d:%d %*d %*d %*d %*d %*d %*d %*d %*d %*d %255s %255s %255s", &sequence, &h,
              &m, &s, service, record, extra);
  out->service = service;
  out->record = record;
  out->fields.clear();
  return true;
}

// Appends to out->fields, so RtParsePriceHeader, which clears them, has to come first.
void RtParsePriceFields(const std::string& line, RtPriceRecord* out) {
  size_t i = line.find(RS);
  if (i == std::string::npos) return;
  while (i < line.size() && line[i] != FS) {
    // i stands on the RS at first and later on whatever control byte ended the previous value, so
    // each turn moves on by at least one.
    ++i;  // the separator
    size_t start = i;
    while (i < line.size() && IsDigit(line[i])) ++i;
    const std::string number = line.substr(start, i - start);
    if (i < line.size() && line[i] == US) ++i;
    start = i;
    while (i < line.size() && static_cast<unsigned char>(line[i]) >= ' ' && line[i] != 127) ++i;
    if (number.empty() || number.size() > 9) continue;
    out->fields.push_back({std::atoi(number.c_str()), line.substr(start, i - start)});
  }
}
