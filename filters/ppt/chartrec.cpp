// The chart record catalogue and the presentation filter's walk over a chart
// stream. The decoders read through the bounded byte cursor, so no field is taken
// from outside its body; the walk never reads a header or a body past the stream.
#include "chartrec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "kvbytes.h"

namespace {

// A reader over one body: every decoder checks the body's length before it reads,
// so no read passes it.
struct Body : KvByteReader {
  // A negative length becomes zero before the conversion to size_t, which would otherwise wrap it
  // into a huge bound.
  Body(const char* body, int length) : KvByteReader(body, size_t(std::max(0, length))) {}
  // A double as the file stores it (binary64, little-endian), decoded from its
  // bits whatever the machine's own layout; a non-finite one reads as zero.
  double f64() {
    // Takes the next eight bytes; callers check the body's length first, so a whole double is
    // there.
    const uint8_t* b = bytes(8);
    const bool negative = (b[7] & 0x80) != 0;
    // The 11 exponent bits are the low seven of byte 7 and the high four of byte 6. For 1.5 the
    // bytes are 3F and F8, which give 0x3F0 | 0x0F = 1023.
    const int e = (b[7] & 0x7F) << 4 | b[6] >> 4;
    double f = 0;
    double weight = 0.5;
    // Adds up the 52 fraction bits from the highest, bit 51, worth one half. For 1.5 only that bit
    // is set, so f is 0.5 and the result is ldexp(1.5, 0).
    for (int bit = 51; bit >= 0; --bit, weight /= 2)
      if (b[bit / 8] >> (bit % 8) & 1) f += weight;
    // An exponent of 0 marks zero or a subnormal, which has no implied leading 1. An exponent of
    // 2047 marks infinity or NaN; neither branch takes it, so v stays 0.
    double v = 0;
    if (e == 0)
      v = std::ldexp(f, -1022);
    else if (e < 2047)
      v = std::ldexp(1 + f, e - 1023);
    return negative ? -v : v;
  }
};

}  // namespace

// On a short body the decoder returns false before it writes to out, so the caller's initial
// values stand. The other decoders that fill a struct or a number keep the same rule.
bool pptChReadBOF(const char* body, int length, pptChBOFBody* out) {
  if (length < 4) return false;
  Body r(body, length);
  out->version = r.le16();
  out->docType = r.le16();
  return true;
}

// Needs 15 bytes: row and column (4), three skipped bytes and the eight of the double.
bool pptChReadNumber(const char* body, int length, pptChNumberBody* out) {
  if (length < 15) return false;
  Body r(body, length);
  out->row = r.le16();
  out->column = r.le16();
  r.skip(3);
  out->value = r.f64();
  return true;
}

bool pptChReadLabel(const char* body, int length, int biffVersion, pptChLabelBody* out) {
  if (length < 8) return false;
  Body r(body, length);
  out->row = r.le16();
  out->column = r.le16();
  r.skip(2);
  // These two versions store the count high byte first and have one more byte before the text,
  // which then starts at 9 instead of 8.
  const bool bigEndianCount = biffVersion == 0x0580 || biffVersion == 0x0680;
  const int start = bigEndianCount ? 9 : 8;
  // The stated count is cut to the bytes that are left: a count of 10 in a 12-byte body with text
  // at 8 gives 4 characters. An 8-byte body with start 9 leaves -1, which is raised to 0 so that
  // the size_t below cannot wrap.
  const int count = std::max(0, std::min(int(bigEndianCount ? r.be16() : r.le16()), length - start));
  out->text.assign(body + start, size_t(count));
  return true;
}

// The name is cleared before the length check, so a failed read leaves it empty and not stale.
bool pptChReadFont(const char* body, int length, std::string* name) {
  name->clear();
  if (length < 16) return false;
  // The characters are two-byte units after 16 fixed bytes, and the count comes from the body's
  // length alone, at most 31. A 24-byte body gives 4; an odd last byte is dropped. Only the first
  // byte of each unit is kept.
  const int count = std::min((length - 16) / 2, 31);
  for (int i = 0; i < count; ++i) name->push_back(body[16 + 2 * i]);
  return true;
}

bool pptChReadWindow1(const char* body, int length, pptChWindow1Body* out) {
  if (length < 8) return false;
  Body r(body, length);
  out->x = r.le16();
  out->y = r.le16();
  out->width = r.le16();
  out->height = r.le16();
  return true;
}

bool pptChReadPalette(const char* body, int length, std::vector<uint32_t>* colours) {
  colours->clear();
  if (length < 2) return false;
  Body r(body, length);
  // The stored count is limited to the whole entries that fit: a 10-byte body yields at most 2
  // colours, whatever its count says.
  const int count = std::min<int>(r.le16(), (length - 2) / 4);
  for (int i = 0; i < count; ++i) colours->push_back(r.le32());
  return true;
}

// Only the words at offsets 10 and 14 are taken; the second ends at byte 16, hence the length
// check.
bool pptChReadChart(const char* body, int length, pptChChartBody* out) {
  if (length < 16) return false;
  Body r(body, length);
  out->width = r.le16At(10);
  out->height = r.le16At(14);
  return true;
}

bool pptChReadSeries(const char* body, int length, pptChSeriesBody* out) {
  if (length < 8) return false;
  Body r(body, length);
  for (uint16_t& v : out->values) v = r.le16();
  return true;
}

bool pptChReadDataFormat(const char* body, int length, pptChDataFormatBody* out) {
  if (length < 4) return false;
  Body r(body, length);
  out->pointIndex = r.le16();
  out->seriesIndex = r.le16();
  return true;
}

bool pptChReadLineFmt(const char* body, int length, pptChLineFmtBody* out) {
  if (length < 8) return false;
  Body r(body, length);
  out->colour = r.le32();
  out->pattern = r.le16();
  out->weight = r.le16();
  return true;
}

bool pptChReadMarkerFmt(const char* body, int length, pptChMarkerFmtBody* out) {
  if (length < 10) return false;
  Body r(body, length);
  out->foreground = r.le32();
  out->background = r.le32();
  out->type = r.le16();
  return true;
}

bool pptChReadAreaFmt(const char* body, int length, pptChAreaFmtBody* out) {
  if (length < 10) return false;
  Body r(body, length);
  out->foreground = r.le32();
  out->background = r.le32();
  out->pattern = r.le16();
  return true;
}

bool pptChReadBar(const char* body, int length, pptChBarBody* out) {
  if (length < 6) return false;
  Body r(body, length);
  out->overlap = r.le16();
  out->gap = r.le16();
  out->flags = r.le16();
  return true;
}

bool pptChReadFirst16(const char* body, int length, uint16_t* out) {
  if (length < 2) return false;
  *out = Body(body, length).le16();
  return true;
}

bool pptChReadTick(const char* body, int length, pptChTickBody* out) {
  if (length < 28) return false;
  Body r(body, length);
  out->major = r.u8();
  out->minor = r.u8();
  out->labelPosition = r.u8();
  out->backgroundMode = r.u8();
  out->colour = r.le32();
  // Bytes 8 to 23 are passed over by reading at absolute offsets. The last word ends at 28, the
  // length required above.
  out->flags = r.le16At(24);
  out->colourIndex = r.le16At(26);
  return true;
}

// Five doubles and a flag word make up the 42 bytes, and they are read in stored order.
bool pptChReadValueRng(const char* body, int length, pptChValueRngBody* out) {
  if (length < 42) return false;
  Body r(body, length);
  out->minimum = r.f64();
  out->maximum = r.f64();
  out->majorUnit = r.f64();
  out->minorUnit = r.f64();
  out->crossing = r.f64();
  out->flags = r.le16();
  return true;
}

bool pptChReadCatsErrange(const char* body, int length, pptChCatsErrangeBody* out) {
  if (length < 8) return false;
  Body r(body, length);
  out->crossing = r.le16();
  out->labelInterval = r.le16();
  out->tickInterval = r.le16();
  out->flags = r.le16();
  return true;
}

bool pptChRead3D(const char* body, int length, pptCh3DBody* out) {
  if (length < 12) return false;
  Body r(body, length);
  out->rotation = r.le16();
  // The elevation alone is signed: 0xFFF6 must come out as -10, not 65526.
  out->elevation = int16_t(r.le16());
  out->distance = r.le16();
  out->height = r.le16();
  out->depth = r.le16();
  out->gap = r.le16();
  return true;
}

// The value is the last word of the body, however long the body is, so the offset is counted back
// from the end.
bool pptChReadExcludeRows(const char* body, int length, uint16_t* n) {
  if (length < 2) return false;
  *n = Body(body, length).le16At(length - 2);
  return true;
}

bool pptChReadExcludeCols(const char* body, int length, pptChExcludeColsBody* out) {
  if (length < 2) return false;
  Body r(body, length);
  // Only an 8-byte body carries both ends of the range. With any other length the range starts at
  // column 0 and the last word gives its end.
  if (length == 8) {
    out->first = r.le16At(4);
    out->last = r.le16At(6);
  } else {
    out->first = 0;
    out->last = r.le16At(length - 2);
  }
  return true;
}

// Patterns 1 to 3 keep their number, 4 becomes 5, and anything else becomes 0.
int pptChLinePattern(int pattern) { return pattern >= 1 && pattern <= 3 ? pattern : pattern == 4 ? 5 : 0; }
// Zero stays zero, 2 gives 56 and every other weight gives 28.
int pptChLineWidth(int weight) { return weight == 0 ? 0 : weight == 2 ? 56 : 28; }
// Types count from 1, so type 3 reads entry 2 and gives 7. Anything outside 1 to 9 gives 0 and
// never indexes the array.
int pptChMarker(int type) {
  static constexpr int kMarkers[9] = {1, 6, 7, 5, 3, 8, 10, 4, 13};
  return type >= 1 && type <= 9 ? kMarkers[type - 1] : 0;
}
int pptCh3DElevation(int elevation) { return std::clamp(elevation, -90, 90); }
// The divisor depends on the band: 240 gives 30, 150 gives 37 and 80 stays 80. The larger limit
// must be tested first, or 240 would be divided by 4.
int pptCh3DDepth(int depth) { return depth >= 200 ? depth / 8 : depth >= 100 ? depth / 4 : depth; }

// The state owns the window and the type info, either of which may still be null. The chart is not
// deleted here.
pptChartState::~pptChartState() {
  delete window;
  delete typeInfo;
}

// The type info is made on first use, so a handler can set a flag before any chart exists. The
// reference holds until pptCleanupChartReference or the destructor deletes the object.
ChartTypeInfo& pptChartState::types() {
  if (!typeInfo) typeInfo = new ChartTypeInfo();
  return *typeInfo;
}

// Needs four readable bytes at h, which GetNextChRecord checks. Word 0 is the record number and
// word 1 the body's length without the header.
pptChRecord::pptChRecord(const char* h, pptChartState* state) : header(new uint16_t[2]), info(state) {
  const KvByteReader r(h, 4);
  header[0] = r.le16At(0);
  header[1] = r.le16At(2);
}

pptChRecord::~pptChRecord() {
  delete[] header;
  delete[] data;
}

// Copies header[1] bytes, so the caller must have checked that the body lies within the stream. It
// also sets length, which processChartRecord and the handlers rely on, so it has to run before
// them.
void pptChRecord::ReadRecordData(const char* body) {
  length = header[1];
  position = 0;
  delete[] data;
  data = new char[size_t(length) + 1];
  std::memcpy(data, body, size_t(length));
}

namespace {

using H = int (pptChRecord::*)(const char*);
// Gives known but ignored records a real handler, so the dispatcher can call through the table
// without a null test.
constexpr H none = &pptChRecord::processChartDefault;

// Sorted by number. The lengths are the bytes the handler's fields need; the
// ExcludeRows and ExcludeCols handlers judge their bodies themselves.
const pptChRecordType kRecordTypes[] = {
    {pptChDimensions, "Dimensions", 0, none},
    {pptChNumber, "Number", 15, &pptChRecord::processChartNumber},
    {pptChLabel, "Label", 8, &pptChRecord::processChartLabel},
    {pptChEOF, "EOF", 0, &pptChRecord::processChartEOF},
    {pptChSelection, "Selection", 0, none},
    {pptCh1904, "1904", 0, none},
    {pptChFont, "Font", 16, &pptChRecord::processChartFont},
    {pptChWindow1, "Window1", 8, &pptChRecord::processChartWindow1},
    {pptChWindow2, "Window2", 0, none},
    {pptChCodePage, "CodePage", 0, none},
    {pptChBundleSheet, "BundleSheet", 0, none},
    {pptChCountry, "Country", 0, none},
    {pptChPalette, "Palette", 2, &pptChRecord::processChartPalette},
    {pptChScl, "Scl", 0, none},
    {pptChText, "Text", 0, none},
    {pptChAxCext, "AxCext", 0, none},
    {pptChChartColors, "ChartColors", 0, none},
    {pptChFormat, "Format", 0, none},
    {pptChBOF, "BOF", 4, &pptChRecord::processChartBOF},
    {pptChUnits, "Units", 0, none},
    {pptChChart, "Chart", 16, &pptChRecord::processChartChart},
    {pptChSeries, "Series", 8, &pptChRecord::processChartSeries},
    {pptChDataFormat, "DataFormat", 4, &pptChRecord::processChartDataFormat},
    {pptChLineFmt, "LineFmt", 8, &pptChRecord::processChartLineFmt},
    {pptChMarkerFmt, "MarkerFmt", 10, &pptChRecord::processChartMarkerFmt},
    {pptChAreaFmt, "AreaFmt", 10, &pptChRecord::processChartAreaFmt},
    {pptChSeriesText, "SeriesText", 0, none},
    {pptChChartFormat, "ChartFormat", 0, none},
    {pptChLegend, "Legend", 0, none},
    {pptChBar, "Bar", 6, &pptChRecord::processChartBar},
    {pptChLine, "Line", 0, &pptChRecord::processChartLine},
    {pptChPie, "Pie", 0, &pptChRecord::processChartPie},
    {pptChArea, "Area", 0, &pptChRecord::processChartArea},
    {pptChScatter, "Scatter", 0, &pptChRecord::processChartScatter},
    {pptChAxis, "Axis", 2, &pptChRecord::processChartAxis},
    {pptChTick, "Tick", 28, &pptChRecord::processChartTick},
    {pptChValueRng, "ValueRng", 42, &pptChRecord::processChartValueRng},
    {pptChCatsErrange, "CatsErrange", 8, &pptChRecord::processChartCatsErrange},
    {pptChAxisLineFmt, "AxisLineFmt", 0, none},
    {pptChFormatLink, "FormatLink", 0, none},
    {pptChDefaultText, "DefaultText", 0, none},
    {pptChFontx, "Fontx", 0, none},
    {pptChFrame, "Frame", 0, none},
    {pptChBegin, "Begin", 0, none},
    {pptChEnd, "End", 0, &pptChRecord::processChartEnd},
    {pptCh3D, "3D", 12, &pptChRecord::processChart3D},
    {pptChAxisParent, "AxisParent", 0, none},
    {pptChShtProps, "ShtProps", 0, none},
    {pptChSerToCrt, "SerToCrt", 0, none},
    {pptChAxesUsed, "AxesUsed", 0, none},
    {pptChPos, "Pos", 0, none},
    {pptChAI, "AI", 0, none},
    {pptChSSBOF, "SSBOF", 0, none},
    {pptChExcludeRows, "ExcludeRows", 0, &pptChRecord::processChartExcludeRows},
    {pptChExcludeCols, "ExcludeCols", 0, &pptChRecord::processChartExcludeCols},
    {pptChOrient, "Orient", 2, &pptChRecord::processChartOrient},
    {pptChWinDoc, "WinDoc", 0, none},
    {pptChMaxStatus, "MaxStatus", 0, none},
    {pptChMainWindow, "MainWindow", 0, none},
    {pptChClrtClient, "ClrtClient", 0, none},
    {pptCh3dBarShape, "3dBarShape", 0, none},
    {pptChFbi, "Fbi", 0, none},
    {pptChPlotGrowth, "PlotGrowth", 0, none},
};

}  // namespace

// The binary search relies on the table's order: an entry out of place could make numbers
// unfindable. An unknown number gives null.
const pptChRecordType* pptChFindRecordType(uint16_t number) {
  const auto* it = std::lower_bound(std::begin(kRecordTypes), std::end(kRecordTypes), number,
                                    [](const pptChRecordType& t, uint16_t n) { return t.number < n; });
  return it != std::end(kRecordTypes) && it->number == number ? it : nullptr;
}

// Looks the record up and runs its handler. The result tells pptReadChartStream whether to stop,
// so unknown and short records return 0 and are simply passed.
int pptChRecord::processChartRecord() {
  const pptChRecordType* t = pptChFindRecordType(number());
  if (!t) return processChartDefault(getRecDataFromBuffer());
  // This check is why most handlers can ignore the result of their decoder: a body that reaches
  // them already has the bytes it needs.
  if (length < t->length) return 0;
  return (this->*t->handler)(getRecDataFromBuffer());
}

int pptChRecord::processChartDefault(const char*) { return 0; }

// Starts a chart. The window passed on is the one from the last Window1 record, so that record
// counts only if it came earlier.
int pptChRecord::processChartBOF(const char* body) {
  pptChBOFBody b{};
  pptChReadBOF(body, length, &b);
  // Kept for every BOF, including those that open no chart, because the Label handler picks its
  // text layout by it.
  info->biffVersion = b.version;
  if (b.docType != 0x0020 && b.docType != 0x8000) return 0;
  info->chart = info->actions->doChartBOF(info->window);
  info->chartName = info->chart ? info->actions->getChartName(info->chart) : std::string();
  // Set even when doChartBOF returned null, so that pptCleanupChartReference still releases the
  // window and the type info.
  info->chartOpen = 1;
  return 0;
}

// The chart pointer and the open flag stay set after this; pptCleanupChartReference clears them.
int pptChRecord::processChartEOF(const char*) {
  if (info->chartOpen && info->chart) info->actions->doChartEOF(info->chart);
  return 0;
}

int pptChRecord::processChartNumber(const char* body) {
  pptChNumberBody b{};
  pptChReadNumber(body, length, &b);
  if (info->chart) info->actions->doChartNumber(info->chart, info->types(), b.row, b.column, b.value);
  return 0;
}

int pptChRecord::processChartLabel(const char* body) {
  pptChLabelBody b{};
  pptChReadLabel(body, length, info->biffVersion, &b);
  if (info->chart) info->actions->doChartLabel(info->chart, info->types(), b.row, b.column, b.text);
  return 0;
}

int pptChRecord::processChartFont(const char* body) {
  std::string name;
  pptChReadFont(body, length, &name);
  info->actions->doChartFont(name);
  return 0;
}

// A later Window1 replaces the earlier one, which is freed first. Only the width and height are
// scaled, and the cast drops the fraction: 100 / 0.792 is 126.26 and becomes 126.
int pptChRecord::processChartWindow1(const char* body) {
  pptChWindow1Body b{};
  pptChReadWindow1(body, length, &b);
  delete info->window;
  info->window = new pptChWindow{b.x, b.y, int32_t(b.width / 0.792), int32_t(b.height / 0.792)};
  return 0;
}

int pptChRecord::processChartPalette(const char* body) {
  std::vector<uint32_t> colours;
  pptChReadPalette(body, length, &colours);
  info->actions->doChartPalette(colours);
  return 0;
}

int pptChRecord::processChartChart(const char* body) {
  pptChChartBody b{};
  pptChReadChart(body, length, &b);
  // Converts 72nds to thousandths. Multiplying first keeps the precision: 100 gives 1388, while
  // dividing first would give 1000.
  if (info->chart) info->actions->doChartChart(info->chart, b.width * 1000 / 72, b.height * 1000 / 72);
  return 0;
}

int pptChRecord::processChartSeries(const char* body) {
  pptChSeriesBody b{};
  pptChReadSeries(body, length, &b);
  if (info->chart) info->actions->doChartSeries(info->chart, b);
  return 0;
}

int pptChRecord::processChartDataFormat(const char* body) {
  pptChDataFormatBody b{};
  pptChReadDataFormat(body, length, &b);
  if (info->chart) info->actions->doChartDataFormat(info->chart, b.pointIndex, b.seriesIndex);
  return 0;
}

int pptChRecord::processChartLineFmt(const char* body) {
  pptChLineFmtBody b{};
  pptChReadLineFmt(body, length, &b);
  // Written without needing a chart, and the last record wins: a weight of 0 also clears a flag
  // that a Line record set earlier.
  info->types().line = b.weight != 0;
  if (info->chart) info->actions->doChartLineFmt(info->chart, b.colour, b.pattern, b.weight);
  return 0;
}

int pptChRecord::processChartMarkerFmt(const char* body) {
  pptChMarkerFmtBody b{};
  pptChReadMarkerFmt(body, length, &b);
  // Fetched before the test for type 0, so even a record without a marker leaves the type info
  // created. The marker flag is only ever set here, not cleared.
  ChartTypeInfo& t = info->types();
  if (b.type == 0) return 0;
  t.marker = 1;
  if (info->chart) info->actions->doChartMarkerFmt(info->chart, b.foreground, b.background, b.type);
  return 0;
}

int pptChRecord::processChartAreaFmt(const char* body) {
  pptChAreaFmtBody b{};
  pptChReadAreaFmt(body, length, &b);
  if (info->chart) info->actions->doChartAreaFmt(info->chart, b.foreground, b.background);
  return 0;
}

int pptChRecord::processChartBar(const char* body) {
  pptChBarBody b{};
  pptChReadBar(body, length, &b);
  // Bit 0 of the flags chooses horizontal, otherwise vertical. The other flag is left alone, so a
  // stream with both kinds of bar ends with both set.
  ChartTypeInfo& t = info->types();
  (b.flags & 1 ? t.horizontal : t.vertical) = 1;
  // The chart is not tested here, nor in the Line, Pie, Area and Scatter handlers. pptGetChartType
  // can run them before a BOF has made a chart, so these actions must accept null.
  info->actions->doChartBar(info->chart);
  return 0;
}

int pptChRecord::processChartLine(const char*) {
  info->types().line = 1;
  info->actions->doChartLine(info->chart);
  return 0;
}

int pptChRecord::processChartPie(const char*) {
  info->types().pie = 1;
  info->actions->doChartPie(info->chart);
  return 0;
}

int pptChRecord::processChartArea(const char*) {
  // Called only to make sure the type info exists; no flag is set for an area chart.
  info->types();
  info->actions->doChartArea(info->chart);
  return 0;
}

int pptChRecord::processChartScatter(const char*) {
  info->actions->doChartScatter(info->chart);
  return 0;
}

int pptChRecord::processChartAxis(const char* body) {
  uint16_t type = 0;
  pptChReadFirst16(body, length, &type);
  if (info->chart) info->actions->doChartAxis(info->chart, type);
  return 0;
}

int pptChRecord::processChartTick(const char* body) {
  pptChTickBody b{};
  pptChReadTick(body, length, &b);
  if (info->chart) info->actions->doChartTick(info->chart, b.major, b.minor, b.colour);
  return 0;
}

int pptChRecord::processChartValueRng(const char* body) {
  pptChValueRngBody b{};
  pptChReadValueRng(body, length, &b);
  if (info->chart) info->actions->doChartValueRng(info->chart, b.minimum, b.maximum, b.flags);
  return 0;
}

int pptChRecord::processChartCatsErrange(const char* body) {
  pptChCatsErrangeBody b{};
  pptChReadCatsErrange(body, length, &b);
  if (info->chart) info->actions->doChartCatsErrange(info->chart, b.tickInterval, b.flags);
  return 0;
}

int pptChRecord::processChartEnd(const char*) {
  if (info->chart) info->actions->doChartEnd(info->chart, info->types());
  return 0;
}

int pptChRecord::processChart3D(const char* body) {
  pptCh3DBody b{};
  pptChRead3D(body, length, &b);
  if (info->chart) info->actions->doChart3D(info->chart, b.elevation, b.depth);
  return 0;
}

int pptChRecord::processChartExcludeRows(const char* body) {
  uint16_t n = 0;
  // The table asks for no minimum length here, so a body under two bytes gets this far. The 1
  // returned makes pptReadChartStream stop and report it.
  if (!pptChReadExcludeRows(body, length, &n)) return 1;
  if (info->chart) info->actions->doChartExcludeRows(info->chart, info->types(), n);
  return 0;
}

int pptChRecord::processChartExcludeCols(const char* body) {
  pptChExcludeColsBody b{};
  if (!pptChReadExcludeCols(body, length, &b)) return 1;
  if (info->chart) {
    // The skipped columns are announced before the count. A range from 2 to 5 sends 2 and then 5 -
    // 2 + 1 = 4.
    info->actions->doChartSkipCols(info->chart, info->types(), b.first);
    info->actions->doChartExcludeCols(info->chart, info->types(), int32_t(b.last) - b.first + 1);
  }
  return 0;
}

int pptChRecord::processChartOrient(const char* body) {
  uint16_t v = 0;
  pptChReadFirst16(body, length, &v);
  // Set before the chart test, so the early pass of pptGetChartType records the orientation too.
  info->types().orient = v;
  if (info->chart) info->actions->doChartOrient(info->chart, info->types());
  return 0;
}

// Returns a record with its body copied, which the caller must delete, or null when the header or
// the body would run past end.
pptChRecord* GetNextChRecord(const char* p, const char* end, pptChartState* state) {
  if (end - p < 4) return nullptr;
  auto* r = new pptChRecord(p, state);
  // Compares the bytes left with the stated length instead of adding that length to p, so no
  // pointer beyond the stream is formed. A length of 10 with 9 bytes left gives null.
  if (end - (p + 4) < r->header[1]) {
    delete r;
    return nullptr;
  }
  r->ReadRecordData(p + 4);
  return r;
}

namespace {

// Picks the records that pptGetChartType hands to their handlers wherever the walk meets them.
bool typeRecord(uint16_t n) {
  switch (n) {
    case pptChMarkerFmt: case pptChBar: case pptChLine: case pptChPie: case pptChArea:
    case pptChScatter: case pptChChartLine: case pptChOrient: case pptChBopPopCustom:
      return true;
    default:
      return false;
  }
}

// The bytes a record takes in the stream, header included.
int32_t recordSize(const pptChRecord& r) { return 4 + r.header[1]; }

}  // namespace

// A first pass that fills the type info before pptReadChartStream runs every handler, so that the
// data handlers already see flags from records further on. It ends quietly at the first record
// that does not fit.
void pptGetChartType(const char* block, int32_t size, pptChartState* state) {
  const char* end = block + size;
  int32_t count = 0;
  while (count < size) {
    pptChRecord* r = GetNextChRecord(block + count, end, state);
    if (!r) return;
    const uint16_t n = r->number();
    if (typeRecord(n)) {
      r->processChartRecord();
      count += recordSize(*r);
    } else if (n == pptChChartFormat) {
      r->processChartRecord();
      count += recordSize(*r);
      // The record after ChartFormat: a Begin leads straight to the record after
      // it, which is processed now and met again by the walk; anything else is
      // passed unprocessed.
      if (pptChRecord* next = GetNextChRecord(block + count, end, state)) {
        // Count moves past this record whatever it is, but not past the one after a Begin. With a
        // 20-byte ChartFormat body at offset 0 and an empty Begin, count goes to 24 and then 28,
        // where the next turn of the loop starts.
        count += recordSize(*next);
        if (next->number() == pptChBegin) {
          if (pptChRecord* after = GetNextChRecord(block + count, end, state)) {
            after->processChartRecord();
            delete after;
          }
        }
        delete next;
      }
    } else {
      count += recordSize(*r);
    }
    delete r;
  }
}

// Finds the largest row and column used by Number and Label records without a state or any
// handler.
pptChDataExtent pptGetChartDataExtent(const char* block, int32_t size) {
  pptChDataExtent extent;
  KvByteReader r(block, size_t(std::max(0, size)));
  while (r.remaining() >= 4) {
    const uint16_t number = r.le16(), length = r.le16();
    // A truncated body ends the scan, and what was gathered so far is still returned.
    if (length > r.remaining()) break;
    // Only bodies long enough for their handler give data to the sheet.
    const pptChRecordType* type = pptChFindRecordType(number);
    // The length test also guarantees that the four bytes of row and column belong to this body
    // and not to the next record.
    if ((number == pptChNumber || number == pptChLabel) && type && length >= type->length) {
      // Peeks at absolute offsets without moving the reader, so the skip below still covers the
      // whole body.
      const int32_t row = r.le16At(r.tell()), column = r.le16At(r.tell() + 2);
      extent.lastRow = std::max(extent.lastRow, row);
      extent.lastColumn = std::max(extent.lastColumn, column);
      // Only numbers in row 0 count as headings; a label there raises just the general extent.
      if (number == pptChNumber && row == 0) extent.lastHeadingColumn = std::max(extent.lastHeadingColumn, column);
    }
    r.skip(length);
  }
  return extent;
}

// Walks the stream twice, first for the type info and then for every record. It returns 1 only
// when a handler asked to stop; a truncated record ends the walk with 0, like a normal end.
int pptReadChartStream(const char* block, int32_t size, pptChartState* state) {
  pptGetChartType(block, size, state);
  const char* end = block + size;
  int32_t count = 0;
  while (count < size) {
    pptChRecord* r = GetNextChRecord(block + count, end, state);
    if (!r) return 0;
    const int stop = r->processChartRecord();
    // The size is read and the record freed before stop is tested, so an early return leaks
    // nothing.
    count += recordSize(*r);
    delete r;
    if (stop) return 1;
  }
  return 0;
}

// Does nothing unless a BOF opened a chart; a window or type info made without one waits for the
// destructor.
void pptCleanupChartReference(pptChartState* state) {
  if (!state->chartOpen) return;
  delete state->window;
  // Nulling the pointers matters: the destructor deletes them again, and types() makes a new
  // object only when it finds null.
  state->window = nullptr;
  delete state->typeInfo;
  state->typeInfo = nullptr;
  state->chartName.clear();
  // The chart is only forgotten, not deleted. The version from the last BOF stays in the state.
  state->chart = nullptr;
  state->chartOpen = 0;
}
