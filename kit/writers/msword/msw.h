// The Word for DOS writer of the conversion kit (tomsw): reads the kit's
// stream and writes a Word for DOS document (a 128-byte header, the text from
// offset 128, 128-byte character and paragraph pages, footnote, section and
// font tables) and, when the stream defines formats, its style sheet beside
// it. The text layer is the Word family's (wwtext.cpp).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ww6w.h"

namespace msw {

// A 128-byte formatted disk page being filled: runs end at file offsets and
// point at properties stored from the page's end downwards.
struct DosPage {
  uint8_t b[128] = {};
  int runs = 0;
  int low = 127;           // lowest byte the properties use
  int lastProp = -1;       // offset of the last property stored on the page
  std::vector<uint8_t> pending;  // the open run's property
  int32_t pendingStart = 128;
  bool open = false;
};

// The table being written: spans and rules of this row and the one above,
// cell widths, and side-by-side columns made cells.
struct MswTable {
  static constexpr int kCells = 33;  // cell numbers 1 to 32, index 0 spare
  uint8_t strad[kCells] = {}, lastStrad[kCells] = {};
  uint8_t bord[4][kCells] = {}, lastBord[4][kCells] = {};  // top, left, bottom, right by cell number - 1
  int width[kCells] = {};                                   // by cell number
  int NumCells = 0, TblNum = 0, StradNum = 0, TblIndent = 0, ColArrPtr = 0;
  int ColArray[10][3] = {};  // a spare value, position, width
  bool InTable = false, InTableDef = false, InTableRow = false, InTableCell = false, InTableRule = false;
  bool CellMarkNeeded = false;
  int BordSide = 0, BordType = 0, BordWid = 0;
};

struct Msw {
  // The parts the assembly puts behind the text, kept in memory.
  std::vector<uint8_t> ChpFile, PapFile, FntFile, SepFile, StyleFile;
  std::vector<int32_t> SetbCp;  // the position after each section's last character
  std::vector<uint8_t> source;

  int Progname = 3, InStyleFile = 0, FileEnd = 0, LastPap = 0;
  std::string FinalStyName = "normal.sty", OutDir;
  DosPage chp, pap;

  // Character and paragraph state of this writer.
  int HiddenText = 0, fSpecial = 0, ParStartSpace = 0, ParEndSpace = 0;
  int Header = 0, Footer = 0, HFcode = 0, Footnote = 0;
  int InIndex = 0;

  // Sections.
  int SepChange = 1, SepPtr = 0, SepNums = 0;
  int MswTM = 1440, MswBM = 14400, MswLM = 1800, MswRM = 10440, MswPL = 15840, MswPW = 12240;
  std::vector<int32_t> sepOffsets;  // each block's offset in SepFile

  // Footnotes.
  std::vector<int32_t> FnMark, FnText;
  int FntNumber = 0;

  // Fonts.
  std::vector<std::string> FontList;
  std::vector<int> FontNums;
  size_t AvailIdx = 0;

  // Styles.
  std::string StyleList[96];
  int TabFormat[96][20] = {};
  int ParStyleIdx = 1, SepListIdx = 76, ParStyleNum = 0, SepListNum = 0;
  bool StyleCalled = false, SepStyled = false;
  std::string CurName;
  MswTable tbl;
};

extern Msw D;

int ReadInput();
void PutParStart();
void PutChpCode();
void PutPapCode();
void PutSep();
void NewChp();
void NewPap();
void FlushPage(DosPage& pg, std::vector<uint8_t>& file);
void PutFontName();
int GetFontNumber(const std::string& name);
void PutMswMerge(char kind);
void PutNamedChar(const std::string& name);
void PutSpecialChar(int ch, int font);
void PutMswIndex();
void PutFootnote();
void PutNoteMark(std::vector<int32_t>& table);  // the note character in a special superscript run
void PutOutFootnote();
void StoreControl(long recordFrom);  // recordFrom: where the FORMDEF record began
void GetStyleName();
void GetStyleNum();
void PutNameField(int n);
void TableRecord(int code);             // the table, rule and column records
void TableCellProperty(uint8_t* prop);  // a cell's bytes of a paragraph property
bool InTableCell();

}  // namespace msw
