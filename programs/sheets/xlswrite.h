// The older Excel writer of sheetexp: one BIFF3 or BIFF4 worksheet in a plain file,
// written by the two passes of the older conversion loop. The first pass computes
// each cell's format (XF) and queues it; the second takes the XFs back in the same
// order and writes the records, the ROW records of each block of 32 rows laid out
// first and filled in when their row is done.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "exploop.h"
#include "exptext.h"
#include "xlsref.h"

namespace expo {

struct XlsFontEntry {
  int height = 0, options = 0, colour = 0;
  std::string face;
  bool operator==(const XlsFontEntry&) const = default;
};
struct XlsXFEntry {
  int font = 0, format = 0;
  uint16_t protection = 0, align = 0, pattern = 0, border1 = 0, border2 = 0;
  bool operator==(const XlsXFEntry&) const = default;
};
struct XlsArrayEntry {
  int row = 0, col = 0;
  RangeRecord range;
};

// The writer's lists, kept after a run for its tests.
struct XlsWriterState {
  std::vector<std::string> formats;
  std::vector<XlsFontEntry> fonts;
  std::vector<XlsXFEntry> xfs;
  std::vector<uint16_t> xfQueue;
  size_t queueRead = 0;
  std::vector<XlsArrayEntry> arrays;  // newest first
  int defaultNumberStyle = 0x0202;
  int textAlign = 0, numberAlign = 0;
  long blockPos = 0, prevFirstCell = 0;
};
extern XlsWriterState XlsW;

// Opens the target (28678 when it cannot be made) and writes BOF.
void XlsBOF(const char* path);
void KvToXLSInit();
void KvToXLSSymbols(int textAlign, int numberAlign);
void XlsPass1Init(int defaultNumberStyle, int defaultLabelStyle);
int KvToXLSXFStyle(const ExpStyle& style, bool prot, const ExportLoop& loop);
void XLSAddToIXFEQueue(int index);
int XLSGetFromIXFEQueue();
void XlsWriteNonCellInfo(const ExportLoop& loop);
long XlsGetFP();
void XlsRowBlock(int n);
void KvToXLSRow(int index, int row, int firstCol, int lastCol, bool wrap, long firstCell, const ExportLoop& loop);
int XLSGetRowHeight(int row, const ExportLoop& loop);
bool IsHidRow(int row, const ExportLoop& loop);
int NumFormattedRows(int from, int to, const ExportLoop& loop);
void KvToXLSValue(int row, int col, int xf, double number);
void KvToXLSLabel(int row, int col, int xf, const char* text);
// The recorded array whose range holds the cell, or null.
const XlsArrayEntry* XLSCellIsInArray(int row, int col);
void KvToXLSArrayElem(int row, int col, int xf, double value, const XlsArrayEntry& array);
// Whether the XF's number format is the boolean "B".
bool XlsXFIsBoolean(int xf);
// The trailer after the last row, then the file closed (28680 on a failed write).
void XlsFinish(const ExportLoop& loop);
void XlsClose();

}  // namespace expo
