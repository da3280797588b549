// Readers of the market-data formats that the replay and price-file feeds play: the
// field map (name, number, type per line), field values by their map type (prices
// with fractions, dates, times of day, texts with partial updates), the message
// lines of a recorded IDN file and the record pairs of a canned price file. Nothing
// here knows the engine: bad input is skipped, never trusted.
#pragma once

#include <string>
#include <vector>

#include "rtengine.h"

struct RtFieldMapEntry {
  std::string name;
  int fid = 0;
  int type = 0;
  int length = 0;
};

// One field-map line, "%s %d %d %d"; false for a line that is empty, begins with a
// blank or a tab, or does not hold the four items.
bool RtParseFieldMapLine(const std::string& line, RtFieldMapEntry* entry);
// Every entry of a field-map text, in order.
std::vector<RtFieldMapEntry> RtParseFieldMap(const std::string& text);

// A price: an optional sign, the whole part and optionally a blank and a fraction
// "n/d"; "-12 3/4" is -12.75.
double pricetof(const char* text);
// A date "14 MAR 97" as the SDK's day number (years below 50 from 2000); -1 when
// the month is not one of the twelve capital names.
long RtDateValue(const char* text);
// A time of day "14:30" as the fraction of a day.
double RtTimeValue(const char* text);

// Whether a field type of the map carries text (0, 5, 8, 9).
bool RtIsTextType(int type);
// The insert data of a field value by its map type; false for a type that no value
// is made of (the field is skipped). With datesAsText, dates (3) and times (7) stay
// texts. A text is a new malloc'd copy in *out.
bool RtMakeFieldValue(int fid, int type, const std::string& value, bool datesAsText, RtDatum* out);

// A text partial update: ESC "[" (or the byte 155), a decimal offset, "`", then the
// replacement, repeated. Writes each replacement over the old text at its offset;
// a gap before an offset is blanks; the result holds at most 8192 bytes.
bool RtIsPartialUpdate(const std::string& value);
std::string RtApplyPartialUpdate(const std::string& old, const std::string& update);

// One message of a recorded data line: the record and its fields in order.
struct RtIdnField {
  int fid = 0;
  std::string value;
};
struct RtIdnMessage {
  std::string record;
  std::vector<RtIdnField> fields;
};
// The messages of one data line (its newline already removed): nothing unless the
// line begins with ">" and holds a ":" with messages two characters after it.
std::vector<RtIdnMessage> RtParseIdnLine(const std::string& line);

// A canned price record: its header line ">%d: %d:%d:%d" with nine more numbers
// and the words service, record and one more; and the fields of its field line.
struct RtPriceRecord {
  std::string service;
  std::string record;
  std::vector<RtIdnField> fields;
};
bool RtParsePriceHeader(const std::string& line, RtPriceRecord* out);
void RtParsePriceFields(const std::string& line, RtPriceRecord* out);
