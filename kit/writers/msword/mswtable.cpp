// tomsw's tables: the stream's table rows and cells, and side-by-side columns
// turned into rows, become paragraphs whose properties carry the cell's
// geometry and borders; a row whose spans or top rules differ from the row
// above is set apart by an empty paragraph of no height.
#include <algorithm>
#include <cstring>

#include "msw.h"
#include "vdkit.h"

namespace msw {

using ww6::W;

namespace {

MswTable& T = D.tbl;

void initTable() {
  memset(T.strad, 0, sizeof T.strad);
  memset(T.bord, 0, sizeof T.bord);
  memset(T.lastStrad, 0, sizeof T.lastStrad);
  memset(T.lastBord, 0, sizeof T.lastBord);
  for (int k = 1; k <= 16; k++) T.width[k] = 0;
  T.TblIndent = 0;
  T.InTable = T.InTableDef = T.InTableRow = T.InTableCell = T.InTableRule = T.CellMarkNeeded = false;
  T.NumCells = T.BordWid = T.BordType = T.BordSide = T.TblNum = 0;
}

int cellIndex(int number) { return std::clamp(number, 0, MswTable::kCells - 1); }

// Reads the row ahead up to its end: its spans and rules, and whether it
// needs setting apart from the row above.
void lookAheadTable() {
  const long pos = W.in.pos;
  const int done = W.Done, spacing = W.LineSpacing;
  const int c1 = W.CCode1, c2 = W.CCode2;
  while (!W.Done && ErrType == 0) {
    int ch = ww6::GetB();
    if (ch < 0) break;
    if (ch != 0) continue;
    int code = ww6::FetchControl();
    if (ErrType) break;
    if (code == 0x8A) break;
    if (code == 0x6D || code == 0x8D || code == 0xB2 || code == 0xB6) {
      TableRecord(code);
    } else if (code == 0x8C) {
      T.InTableCell = W.IControl != 0;
      if (T.InTableCell) T.TblNum++;
    }
  }
  bool differs = false;
  for (int k = 0; k < std::min(T.TblNum, MswTable::kCells); k++)
    differs = differs || T.strad[k] != T.lastStrad[k] || T.bord[0][k] != T.lastBord[0][k];
  if (differs) {
    T.InTableCell = false;
    W.LineSpacing = 0;
    PutParStart();
    ww6::PutHardCr();
    W.LineSpacing = spacing;
  }
  T.TblNum = 0;
  T.InTableCell = false;
  W.in.pos = pos;
  W.Done = done;
  W.CCode1 = c1, W.CCode2 = c2;
}

void putTableRow(int v) {
  if (v != 0) {
    lookAheadTable();
    T.InTableRow = true;
    return;
  }
  T.InTableRow = T.CellMarkNeeded = false;
  T.TblNum = 0;
  memcpy(T.lastStrad, T.strad, sizeof T.strad);
  memcpy(T.lastBord, T.bord, sizeof T.bord);
  memset(T.strad, 0, sizeof T.strad);
}

void putTableCell(int v) {
  if (v != 0) {
    if (T.StradNum) {
      // A cell the one before spans: its content is left out.
      T.StradNum--;
      T.InTableCell = false;
      ww6::SkipControl(0x8C);
      if (!T.StradNum && T.TblNum + 1 == T.NumCells) ww6::PutHardCr();
    } else {
      T.InTableCell = true;
    }
    T.TblNum++;
    return;
  }
  if (T.InTableCell) {
    T.CellMarkNeeded = true;
    PutParStart();
  }
  T.InTableCell = T.CellMarkNeeded = false;
}

// A rule's value: its width or kind, and the flag for a drawn rule; to its
// cell's side, or to the whole row outside a cell.
void putTableBorder() {
  if (T.BordSide < 2 || T.BordSide > 5) return;
  int value = (T.BordType == 2 ? 2 : T.BordWid) + (T.BordType ? 0x80 : 0);
  uint8_t* side = T.bord[T.BordSide - 2];
  if (T.InTableCell) side[cellIndex(T.TblNum - 1)] = uint8_t(value);
  else memset(side, value, MswTable::kCells);
}

void endCellAndRow() {
  if (T.InTableCell) putTableCell(0);
  if (T.InTableRow) putTableRow(0);
}

// Columns become the cells of a row; column k starts cell k.
void columnCell(int k) {
  T.ColArrPtr = k;
  if (k == 0) {
    endCellAndRow();
    T.InTable = false;
    return;
  }
  T.InTable = true;
  T.TblIndent = T.ColArray[1][1];
  if (k <= T.TblNum) {
    if (T.InTableCell) putTableCell(0);
    for (int c = T.TblNum; c < T.NumCells; c++) putTableCell(1), putTableCell(0);
    putTableRow(0);
    putTableRow(1);
    for (int c = 1; c < k; c++) putTableCell(1), putTableCell(0);
  }
  if (!T.InTableRow) putTableRow(1);
  if (T.InTableCell) putTableCell(0);
  putTableCell(1);
}

}  // namespace

void TableRecord(int code) {
  const int v = W.IControl;
  switch (code) {
    case 0x89:
      if (v != 0) {
        initTable();
        T.InTable = true;
      } else {
        T.InTable = false;
        const uint8_t* d = W.in.data;
        if (W.in.pos + 4 <= W.in.len && d[W.in.pos] == 0 && d[W.in.pos + 1] == 0x89 && d[W.in.pos + 2] == 1 &&
            d[W.in.pos + 3] == 1)
          ww6::PutHardCr();  // a table right behind another: a paragraph between them
      }
      break;
    case 0x8B:
      if (v != 0) {
        T.InTableDef = true;
        T.NumCells = T.TblNum = std::clamp(v, 0, MswTable::kCells - 1);
      } else {
        T.InTableDef = false;
        T.TblNum = 0;
      }
      break;
    case 0x86:
      if (T.InTableDef) T.width[cellIndex(T.TblNum)] = int(long(uint16_t(v)) * 1440 / 1000);
      break;
    case 0x8A: putTableRow(v); break;
    case 0x8C: putTableCell(v); break;
    case 0x6D:
      if (T.InTable) {
        T.strad[cellIndex(T.TblNum - 1)] = uint8_t(v > 1 ? std::min(v, 255) : 0);
        if (v > 1) T.StradNum = v - 1;
      }
      break;
    case 0x8D:
      if (v != 0) {
        T.InTableRule = true;
      } else {
        putTableBorder();
        T.InTableRule = false;
        T.BordWid = T.BordType = T.BordSide = 0;
      }
      break;
    case 0xB2:
      if (!T.InTableRule) break;
      if (v >= 2 && v <= 5) T.BordSide = v;
      else if (v == 6) T.BordType = 0;
      else if (v == 7 || v == 9 || v == 10) T.BordType = 1;
      else if (v == 8) T.BordType = 2;
      break;
    case 0xB6:
      if (T.InTableRule) T.BordWid = int((v + 1) / 6.25) > 2 ? 1 : 0;
      break;
    case 0x80:
      if (v == 0) T.NumCells = T.ColArrPtr;
      T.ColArrPtr = std::clamp(v, 0, 9);
      if (v == 1) initTable();
      break;
    case 0x81: columnCell(std::clamp(v, 0, 9)); break;
    case 0x82: T.ColArray[T.ColArrPtr][1] = ww6::FixTabCol(ww6::SetTwips(W.TabUnits)); break;
    case 0x83: T.width[cellIndex(T.ColArrPtr)] = ww6::SetTwips(W.TabUnits); break;
    case 0x85:
      memset(T.ColArray, 0, sizeof T.ColArray);
      initTable();
      break;
    default: break;
  }
}

void TableCellProperty(uint8_t* p) {
  if (!T.InTableCell) return;
  const int k = cellIndex(T.TblNum - 1);
  const int top = T.bord[0][k], left = T.bord[1][k], bottom = T.bord[2][k], right = T.bord[3][k];
  if (T.CellMarkNeeded) p[1] |= 0x80;
  p[2] |= 0x80;
  p[17] = uint8_t((left & 0x80 ? 1 : 0) | (right & 0x80 ? 2 : 0) | (top & 0x80 ? 4 : 0) | (bottom & 0x80 ? 8 : 0));
  if (p[17] && (D.Header || D.Footer)) p[16] |= 0x20;
  int width = 0, before = 0;
  for (int c = T.TblNum; c <= std::min(T.TblNum + T.StradNum, MswTable::kCells - 1); c++) width += T.width[c];
  for (int c = 1; c < std::min(T.TblNum, MswTable::kCells); c++) before += T.width[c];
  p[94] = uint8_t(width & 0xFF), p[95] = uint8_t((width >> 8) & 0xFF);
  p[96] = uint8_t(before & 0xFF), p[97] = uint8_t((before >> 8) & 0xFF);
  p[98] = 0x68;
  p[99] = 1;
  p[100] = uint8_t((top & 3) | (bottom & 3) << 2 | (left & 3) << 4 | (right & 3) << 6);
  p[101] = p[1];
}

bool InTableCell() { return T.InTableCell; }

}  // namespace msw
