// The chart records of a small BIFF workbook as an embedded chart object carries
// them: the record numbers, the byte layouts of the fields both chart readers take
// from them (the presentation filter's walk below and the workbook filter's own
// loop), and the presentation filter's walk that hands the decoded values to a set
// of chart actions.
//
// Every decoder is bounded by the body length it is given: a body too short for the
// fields it must yield gives false and nothing is read; counts inside a body (the
// palette's colours, the label's characters, the font name) are cut to what the
// body holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Chart;

enum pptChRecordNumber : uint16_t {
  pptChDimensions = 0x0000,
  pptChNumber = 0x0003,
  pptChLabel = 0x0004,
  pptChEOF = 0x000A,
  pptChSelection = 0x001D,
  pptCh1904 = 0x0022,
  pptChFont = 0x0031,
  pptChWindow1 = 0x003D,
  pptChWindow2 = 0x003E,
  pptChCodePage = 0x0042,
  pptChBundleSheet = 0x0085,
  pptChCountry = 0x008C,
  pptChPalette = 0x0092,
  pptChScl = 0x00A0,
  pptChText = 0x0125,
  pptChAxCext = 0x0162,
  pptChChartColors = 0x02AC,
  pptChFormat = 0x041E,
  pptChBOF = 0x0809,
  pptChUnits = 0x1001,
  pptChChart = 0x1002,
  pptChSeries = 0x1003,
  pptChDataFormat = 0x1006,
  pptChLineFmt = 0x1007,
  pptChMarkerFmt = 0x1009,
  pptChAreaFmt = 0x100A,
  pptChSeriesText = 0x100D,
  pptChChartFormat = 0x1014,
  pptChLegend = 0x1015,
  pptChBar = 0x1017,
  pptChLine = 0x1018,
  pptChPie = 0x1019,
  pptChArea = 0x101A,
  pptChScatter = 0x101B,
  pptChChartLine = 0x101C,
  pptChAxis = 0x101D,
  pptChTick = 0x101E,
  pptChValueRng = 0x101F,
  pptChCatsErrange = 0x1020,
  pptChAxisLineFmt = 0x1021,
  pptChFormatLink = 0x1022,
  pptChDefaultText = 0x1024,
  pptChFontx = 0x1026,
  pptChFrame = 0x1032,
  pptChBegin = 0x1033,
  pptChEnd = 0x1034,
  pptCh3D = 0x103A,
  pptChAxisParent = 0x1041,
  pptChShtProps = 0x1044,
  pptChSerToCrt = 0x1045,
  pptChAxesUsed = 0x1046,
  pptChPos = 0x104F,
  pptChAI = 0x1051,
  pptChSSBOF = 0x1052,
  pptChExcludeRows = 0x1053,
  pptChExcludeCols = 0x1054,
  pptChOrient = 0x1055,
  pptChWinDoc = 0x1057,
  pptChMaxStatus = 0x1058,
  pptChMainWindow = 0x1059,
  pptChClrtClient = 0x105C,
  pptCh3dBarShape = 0x105F,
  pptChFbi = 0x1060,
  pptChPlotGrowth = 0x1064,
  pptChBopPopCustom = 0x1067,
};

// Decoded bodies. Colours are 0x00BBGGRR.
struct pptChBOFBody { uint16_t version, docType; };
struct pptChNumberBody { uint16_t row, column; double value; };
struct pptChLabelBody { uint16_t row, column; std::string text; };
struct pptChWindow1Body { uint16_t x, y, width, height; };
struct pptChChartBody { int32_t width, height; };  // integer parts, in points
struct pptChSeriesBody { uint16_t values[4]; };
struct pptChDataFormatBody { uint16_t pointIndex, seriesIndex; };
struct pptChLineFmtBody { uint32_t colour; uint16_t pattern, weight; };
struct pptChMarkerFmtBody { uint32_t foreground, background; uint16_t type; };
struct pptChAreaFmtBody { uint32_t foreground, background; uint16_t pattern; };
struct pptChBarBody { uint16_t overlap, gap, flags; };
struct pptChTickBody { uint8_t major, minor, labelPosition, backgroundMode; uint32_t colour; uint16_t flags, colourIndex; };
struct pptChValueRngBody { double minimum, maximum, majorUnit, minorUnit, crossing; uint16_t flags; };
struct pptChCatsErrangeBody { uint16_t crossing, labelInterval, tickInterval, flags; };
struct pptCh3DBody { uint16_t rotation; int16_t elevation; uint16_t distance, height, depth, gap; };
struct pptChExcludeColsBody { uint16_t first, last; };

bool pptChReadBOF(const char* body, int length, pptChBOFBody* out);
bool pptChReadNumber(const char* body, int length, pptChNumberBody* out);
// The BIFF version decides the count's form: 0x0580 and 0x0680 store it
// big-endian with one byte after it, the others little-endian.
bool pptChReadLabel(const char* body, int length, int biffVersion, pptChLabelBody* out);
// The low bytes of the 16-bit characters from offset 16, at most 31 of them.
bool pptChReadFont(const char* body, int length, std::string* name);
bool pptChReadWindow1(const char* body, int length, pptChWindow1Body* out);
bool pptChReadPalette(const char* body, int length, std::vector<uint32_t>* colours);
bool pptChReadChart(const char* body, int length, pptChChartBody* out);
bool pptChReadSeries(const char* body, int length, pptChSeriesBody* out);
bool pptChReadDataFormat(const char* body, int length, pptChDataFormatBody* out);
bool pptChReadLineFmt(const char* body, int length, pptChLineFmtBody* out);
bool pptChReadMarkerFmt(const char* body, int length, pptChMarkerFmtBody* out);
bool pptChReadAreaFmt(const char* body, int length, pptChAreaFmtBody* out);
bool pptChReadBar(const char* body, int length, pptChBarBody* out);
// The first 16-bit field: the Area and Line flags, the Axis type, the Orient value.
bool pptChReadFirst16(const char* body, int length, uint16_t* out);
bool pptChReadTick(const char* body, int length, pptChTickBody* out);
bool pptChReadValueRng(const char* body, int length, pptChValueRngBody* out);
bool pptChReadCatsErrange(const char* body, int length, pptChCatsErrangeBody* out);
bool pptChRead3D(const char* body, int length, pptCh3DBody* out);
// The last 16-bit value of the body.
bool pptChReadExcludeRows(const char* body, int length, uint16_t* n);
// An 8-byte body gives both columns; any other its last value as the last column
// and 0 as the first.
bool pptChReadExcludeCols(const char* body, int length, pptChExcludeColsBody* out);

// The chart library's codes of a format record's values, as both chart readers
// give them: the line pattern (patterns 1 to 4), the line width (of the weight),
// the marker (marker types 1 to 9); 0 for any other value.
int pptChLinePattern(int pattern);
int pptChLineWidth(int weight);
int pptChMarker(int type);
// A 3-D record's elevation (clamped to -90..90) and depth as the chart's 3-D view
// takes them.
int pptCh3DElevation(int elevation);
int pptCh3DDepth(int depth);

// What the chart-type records say about the chart as a whole.
struct ChartTypeInfo {
  int32_t orient = 0;
  int32_t pie = 0;
  int32_t vertical = 0;
  int32_t horizontal = 0;
  int32_t line = 0;
  int32_t marker = 0;
};

struct pptChWindow { int32_t x, y, width, height; };

// The actions the walk hands decoded values to; each does nothing unless the
// builder overrides it. Results other than the data-sheet ones (ExcludeRows,
// ExcludeCols, SkipCols) are ignored by the walk.
class pptChartActions {
 public:
  virtual ~pptChartActions() = default;
  virtual Chart* doChartBOF(const pptChWindow* window) { (void)window; return nullptr; }
  virtual std::string getChartName(Chart* chart) { (void)chart; return {}; }
  virtual int doChartEOF(Chart*) { return 0; }
  virtual int doChartFont(const std::string&) { return 0; }
  virtual int doChartPalette(const std::vector<uint32_t>&) { return 0; }
  virtual int doChartChart(Chart*, int32_t width, int32_t height) { (void)width; (void)height; return 0; }
  virtual int doChartOrient(Chart*, const ChartTypeInfo&) { return 0; }
  virtual int doChartExcludeRows(Chart*, const ChartTypeInfo&, int32_t n) { (void)n; return 0; }
  virtual int doChartExcludeCols(Chart*, const ChartTypeInfo&, int32_t n) { (void)n; return 0; }
  virtual int doChartSkipCols(Chart*, const ChartTypeInfo&, int32_t first) { return first < 1; }
  virtual int doChartNumber(Chart*, const ChartTypeInfo&, int row, int column, double value) {
    (void)row; (void)column; (void)value; return 0;
  }
  virtual int doChartLabel(Chart*, const ChartTypeInfo&, int row, int column, const std::string& text) {
    (void)row; (void)column; (void)text; return 0;
  }
  virtual int doChartSeries(Chart*, const pptChSeriesBody&) { return 0; }
  virtual int doChartDataFormat(Chart*, int pointIndex, int seriesIndex) { (void)pointIndex; (void)seriesIndex; return 0; }
  virtual int doChartAxis(Chart*, int axisType) { (void)axisType; return 0; }
  virtual int doChartCatsErrange(Chart*, int tickInterval, int flags) { (void)tickInterval; (void)flags; return 0; }
  virtual int doChartTick(Chart*, int major, int minor, uint32_t colour) { (void)major; (void)minor; (void)colour; return 0; }
  virtual int doChartValueRng(Chart*, double minimum, double maximum, int flags) {
    (void)minimum; (void)maximum; (void)flags; return 0;
  }
  virtual int doChartLineFmt(Chart*, uint32_t colour, int pattern, int weight) { (void)colour; (void)pattern; (void)weight; return 0; }
  virtual int doChartMarkerFmt(Chart*, uint32_t foreground, uint32_t background, int type) {
    (void)foreground; (void)background; (void)type; return 0;
  }
  virtual int doChartAreaFmt(Chart*, uint32_t foreground, uint32_t background) { (void)foreground; (void)background; return 0; }
  virtual int doChartBar(Chart*) { return 0; }
  virtual int doChartLine(Chart*) { return 0; }
  virtual int doChartArea(Chart*) { return 0; }
  virtual int doChartPie(Chart*) { return 0; }
  virtual int doChartScatter(Chart*) { return 0; }
  virtual int doChart3D(Chart*, int elevation, int depth) { (void)elevation; (void)depth; return 0; }
  virtual int doChartEnd(Chart*, const ChartTypeInfo&) { return 0; }
};

// The chart state of one presentation's walk.
struct pptChartState {
  pptChartActions* actions = nullptr;
  int32_t chartOpen = 0;
  pptChWindow* window = nullptr;  // owned
  Chart* chart = nullptr;         // lives in the builder's document
  ChartTypeInfo* typeInfo = nullptr;  // owned
  std::string chartName;
  int32_t biffVersion = 0;

  ~pptChartState();
  ChartTypeInfo& types();  // made, every field 0, when first needed
};

// One record of the chart stream; made for each record and destroyed once done.
class pptChRecord {
 public:
  pptChRecord(const char* header, pptChartState* state);
  ~pptChRecord();
  pptChRecord(const pptChRecord&) = delete;
  pptChRecord& operator=(const pptChRecord&) = delete;

  void ReadRecordData(const char* body);
  char* getRecDataFromBuffer() { return data + position; }
  uint16_t number() const { return header[0]; }
  // 0 lets the walk go on, 1 stops it.
  int processChartRecord();

  int32_t length = 0;
  int32_t position = 0;
  uint16_t* header = nullptr;  // record number, body length (owned)
  char* data = nullptr;        // the body (owned)
  pptChartState* info = nullptr;

  // Handlers, one per record number.
  int processChartDefault(const char* body);
  int processChartBOF(const char* body);
  int processChartEOF(const char* body);
  int processChartNumber(const char* body);
  int processChartLabel(const char* body);
  int processChartFont(const char* body);
  int processChartWindow1(const char* body);
  int processChartPalette(const char* body);
  int processChartChart(const char* body);
  int processChartSeries(const char* body);
  int processChartDataFormat(const char* body);
  int processChartLineFmt(const char* body);
  int processChartMarkerFmt(const char* body);
  int processChartAreaFmt(const char* body);
  int processChartBar(const char* body);
  int processChartLine(const char* body);
  int processChartPie(const char* body);
  int processChartArea(const char* body);
  int processChartScatter(const char* body);
  int processChartAxis(const char* body);
  int processChartTick(const char* body);
  int processChartValueRng(const char* body);
  int processChartCatsErrange(const char* body);
  int processChartEnd(const char* body);
  int processChart3D(const char* body);
  int processChartExcludeRows(const char* body);
  int processChartExcludeCols(const char* body);
  int processChartOrient(const char* body);
};

// One entry of the record table: the record's name, the body length its handler
// needs (a shorter body is passed over, except where the handler itself decides),
// and the handler.
struct pptChRecordType {
  uint16_t number;
  const char* name;
  int16_t length;
  int (pptChRecord::*handler)(const char* body);
};
// The entry of a record number, or null when the number is not in the catalogue.
const pptChRecordType* pptChFindRecordType(uint16_t number);

// The record whose header stands at p, its body loaded; null when the header or
// the body would run past `end`.
pptChRecord* GetNextChRecord(const char* p, const char* end, pptChartState* state);
// The type pre-pass: the chart-type records only, so that the chart kind is known
// when the chart is made.
void pptGetChartType(const char* block, int32_t size, pptChartState* state);
// The highest row and column that the stream's Number and Label records name, and
// the highest column a Number record of row 0 names (0 when none does): a data
// sheet holds nothing beyond them.
struct pptChDataExtent { int32_t lastRow = 0, lastColumn = 0, lastHeadingColumn = 0; };
pptChDataExtent pptGetChartDataExtent(const char* block, int32_t size);
// The pre-pass and the main pass over the whole block: 0 when the walk ran to the
// end (or to a record cut short by the stream's end), 1 when a record stopped it.
int pptReadChartStream(const char* block, int32_t size, pptChartState* state);
// Forgets the open chart: the window, name and type info go, the chart stays.
void pptCleanupChartReference(pptChartState* state);
