/*
 * Reads comma-separated record files one line at a time: readRecordLine fetches a line, isComment
 * drops it or parseString splits it into the buffers held by a Fields. The import writes
 * successive records over the same row and recalculates after each, so a record's values have to
 * be used before the next one arrives. The listing instead gathers one field from the records that
 * have it, sorts, drops repeats and enters the rest down a column. The splitter keeps its place in
 * a file-wide pointer, so one line has to be split to its end before another is begun.
 */
#include "rq5import.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cellput.h"
#include "datefuncs.h"
#include "kvalarm.h"
#include "kvmodules.h"
#include "ofruntime.h"
#include "recalc.h"
#include "rnglist.h"
#include "shared.h"
#include "uifiles.h"
#include "uisvc.h"
#include "xlt.h"

namespace {

// The status line's progress text: the translated label, " : " and the count.
void showCount(SSX* ctx, const char* label, int count) {
  char text[200];
  std::snprintf(text, sizeof text, "%s : %d", XLT(label), count);
  SSStatusMessage(ctx, text);
}

char* strtokNext = nullptr;   // the splitter's position between calls

// The file's next line without its line feed (and a carriage return before it). A line
// longer than the buffer comes in pieces, each taken as a line.
bool readRecordLine(FILE* f, char* line) {
  // fgets keeps the line feed, which is stripped below; a last line without one is still returned,
  // and only a read that yields nothing gives false.
  if (!std::fgets(line, RQ5_LINE_SIZE, f)) return false;
  size_t n = std::strlen(line);
  if (n && line[n - 1] == '\n') {
    line[--n] = '\0';
    if (n && line[n - 1] == '\r') line[--n] = '\0';
  }
  return true;
}

// A leading space marks a comment as well as '#'. An empty line is not caught here; it drops out
// later because it splits into no fields.
bool isComment(const char* line) { return line[0] == '#' || line[0] == ' '; }

// A whole text that reads as a number.
bool readsAsNumber(const char* text, double* value) {
  if (!*text) return false;
  char* end = nullptr;
  *value = std::strtod(text, &end);
  // Both tests are needed: the first refuses text with no number at its start, the second refuses
  // a remainder, so "12" reads as 12 while "12a" stays text.
  return end != text && *end == '\0';
}

// The string's id is given back only when PutCell returns 0; otherwise it belongs to the cell. An
// id of 0 enters nothing.
void putText(SSX* ctx, const Coord& at, const char* text) {
  uint32_t id = mkshared(ctx, text);
  if (id && !PutCell(ctx, 0, &at, SS_KIND_TEXT, 0, id, 0, 0)) strfree(ctx, id);
}

// Ties the buffers to the scope of the call, so they are freed however its loop ends.
struct Fields {
  RQ5Fields buf = initializeStringArray();
  ~Fields() { freeStringArray(buf); }
};

}  // namespace

// The closing parentheses zero the whole block, so each field starts as an empty string. The block
// is 16 times 1097 bytes, 17552 in all, and is kept on the heap.
RQ5Fields initializeStringArray() { return new char[RQ5_MAX_FIELDS][RQ5_FIELD_SIZE](); }

void clearStringsArray(RQ5Fields fields) {
  for (int i = 0; i < RQ5_MAX_FIELDS; ++i) fields[i][0] = '\0';
}

void freeStringArray(RQ5Fields fields) { delete[] fields; }

// Cuts the caller's text in place and returns pointers into it, so the text must outlive the
// split. "a,,b" gives "a", "", "b" and then null; "a," gives "a" and "".
char* ss_strtok(SSX*, char* text, const char* delimiters) {
  if (text) strtokNext = text;
  if (!strtokNext) return nullptr;
  char* start = strtokNext;
  char* stop = std::strchr(start, delimiters[0]);
  if (stop) {
    *stop = '\0';
    strtokNext = stop + 1;
  } else {
    // No delimiter is left, so the rest is the last field; the null position makes the next call
    // return null.
    strtokNext = nullptr;
  }
  return start;
}

void parseString(SSX* ctx, char* line, RQ5Fields fields, int* count) {
  *count = 0;
  // Without this, the splitter would hand back one empty field for an empty line and the count
  // would be 1.
  if (!*line) return;
  for (char* piece = ss_strtok(ctx, line, ","); piece; piece = ss_strtok(ctx, nullptr, ",")) {
    if (*count >= RQ5_MAX_FIELDS) continue;   // read on so that the next line starts afresh
    char* field = fields[(*count)++];
    std::snprintf(field, RQ5_FIELD_SIZE, "%s", piece);
    trim(nullptr, field, 2);
    if (field[0] == '"') {
      size_t n = std::strlen(field);
      // Moving n bytes takes the end mark along. For "ab" in quotes n is 4: the move leaves ab and
      // the closing quote, and the mark set at index 2 leaves ab. A lone quote has n of 1 and is
      // already empty after the move.
      std::memmove(field, field + 1, n);
      if (n > 1) field[n - 2] = '\0';
    }
  }
}

int ssRQ5ImportFileData(SSX* ctx, KelData args) {
  const char* title = KvStrPtrFromArray(args, 0);
  const char* path = KvStrPtrFromArray(args, 1);
  const char* rangeText = KvStrPtrFromArray(args, 2);
  const int firstOnly = KvIntFromArray(args, 3);
  SSRngList* ranges = ssConRngStr(ctx, rangeText ? rangeText : "");
  // Without a usable range the records go to the first row and column of the current sheet.
  Coord start{0, 0, ctx->curWin->openCell.sheet};
  if (ranges->count > 0) start = Coord{ranges->ranges[0].row1, ranges->ranges[0].col1, ranges->ranges[0].sheet1};
  FILE* f = path ? SSReadOnlyfopen(ctx, path, nullptr) : nullptr;
  if (!f) {
    ssFreeRngList(ranges);
    return 0;
  }
  const Coord saved = ctx->curWin->openCell;
  if (title && *title) {
    putText(ctx, start, title);
    // The title takes the first cell, so the fields of the records start one column to its right.
    ++start.col;
  }
  KvSetAlarm(1, 1000);
  Fields fields;
  char line[RQ5_LINE_SIZE];
  long records = 0;
  while (readRecordLine(f, line)) {
    if (isComment(line)) continue;
    clearStringsArray(fields.buf);
    int count = 0;
    parseString(ctx, line, fields.buf, &count);
    if (count == 0) continue;
    ++records;
    Coord at = start;
    for (int i = 0; i < count && at.col <= SS_LAST_COL; ++i, ++at.col) {
      double value = 0;
      // Only the last field of a record can become a number: "007,12" enters the text 007 and the
      // number 12.
      if (i == count - 1 && readsAsNumber(fields.buf[i], &value))
        PutCell(ctx, 0, &at, SS_KIND_NUMBER, value, 0, 0, 0);
      else
        putText(ctx, at, fields.buf[i]);
    }
    // The next record overwrites this row, so the formulas must take up its values now.
    ss_norm_calc(ctx);
    if (firstOnly) break;
    // The variable is touched only at a multiple of 100 records and once the alarm has fired,
    // which keeps the polling cheap. The number is written before it is read back, so a negative
    // value found there was put in between.
    if (records % 100 == 0 && KvAlarmFired()) {
      KelSetSysVar(RQ5_PROGRESS_VAR, std::to_string(records).c_str());
      KvSleepMilliseconds(0);
      if (std::atof(KelGetSysVar(RQ5_PROGRESS_VAR)) < 0) break;
      KvSetAlarm(1, 1000);
    }
  }
  KvSetAlarm(0, 0);
  ctx->curWin->openCell = saved;
  ctx->doc->modified = 1;
  SSReadOnlyfclose(ctx, path, f);
  ssFreeRngList(ranges);
  return 0;
}

int ssRQ5ExtractUniqElementNames(SSX* ctx, KelData args) {
  const char* path = KvStrPtrFromArray(args, 0);
  const int field = KvIntFromArray(args, 1);
  if (field < 1) return 0;
  FILE* f = path ? SSReadOnlyfopen(ctx, path, nullptr) : nullptr;
  if (!f) return 0;
  std::vector<std::string> values;
  Fields fields;
  char line[RQ5_LINE_SIZE];
  while (readRecordLine(f, line)) {
    if (isComment(line)) continue;
    clearStringsArray(fields.buf);
    int count = 0;
    parseString(ctx, line, fields.buf, &count);
    // A record with too few fields adds nothing; field counts from 1, hence the index below.
    if (count >= field) {
      values.emplace_back(fields.buf[field - 1]);
      if (values.size() % 100 == 0) showCount(ctx, "Reading record number", int(values.size()));
    }
  }
  SSReadOnlyfclose(ctx, path, f);
  SSStatusMessage(ctx, XLT("Sorting records..."));
  // Equal values stay in file order, so the one kept below is the first of them in the file.
  // AStrcmpP takes the addresses of string pointers, hence the local copies.
  std::stable_sort(values.begin(), values.end(), [](const std::string& a, const std::string& b) {
    const char* pa = a.c_str();
    const char* pb = b.c_str();
    return AStrcmpP(&pa, &pb) < 0;
  });
  // The first of each run of equal values (equal as the sort compares them).
  auto same = [](const std::string& a, const std::string& b) {
    const char* pa = a.c_str();
    const char* pb = b.c_str();
    return AStrcmpP(&pa, &pb) == 0;
  };
  // Compacts in place, with kept as the next free slot: for a, a, b the second a is skipped and b
  // moves to slot 1, leaving kept at 2. The test against i avoids moving a string onto itself.
  size_t kept = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    if (kept == 0 || !same(values[kept - 1], values[i])) {
      if (kept != i) values[kept] = std::move(values[i]);
      ++kept;
    }
    if ((i + 1) % 100 == 0) showCount(ctx, "Extracting uniq records", int(i + 1));
  }
  values.resize(kept);
  const int16_t sheet = ctx->curWin->openCell.sheet;
  const size_t n = std::min<size_t>(values.size(), SS_LAST_ROW + 1);
  for (size_t i = 0; i < n; ++i) {
    // LoadCell enters at the open cell, so that is moved for each value. The column follows the
    // field number: field 3 fills column index 2, from row 0 down.
    ctx->curWin->openCell = Coord{int32_t(i), int16_t(field - 1), sheet};
    LoadCell(ctx, values[i].c_str());
    if ((i + 1) % 100 == 0) showCount(ctx, "Loading elements", int(i + 1));
  }
  ctx->doc->modified = 1;
  SSStatusMessage(ctx, "");
  return 0;
}

KelData SSKelRQ5Utils(SSX* ctx, int operation, KelData args) {
  switch (operation) {
    case 1: return KvMakeIntData(ssRQ5ImportFileData(ctx, args));
    case 2: return KvMakeIntData(ssRQ5ExtractUniqElementNames(ctx, args));
    default: return KvMakeIntData(0);
  }
}
