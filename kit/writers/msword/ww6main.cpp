// toww6's entry, record dispatcher and file assembly: the main pass writes the
// document text into the target from offset 768 and copies notes and header
// stories aside; the note and header passes append their text; the assembly
// then appends pictures, property pages, style sheet, section, note, header,
// bin, font and field tables and the document properties, and writes the file
// information block over the first 768 bytes.
#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "vdchars.h"
#include "vdio.h"
#include "vdkit.h"
#include "vifrec.h"
#include "ww6w.h"

namespace ww6 {

Ww6 M;

namespace {

long gOutPos = 0;  // target position after everything appended so far
constexpr int kEmptyPicLength = 58;  // the shortest picture header (PIC) readers take

void outBytes(const void* data, size_t n) {
  if (ErrType == 0 && n) WriteOutFile(data, n);
  gOutPos += long(n);
}

void outVec(const std::vector<uint8_t>& v) { outBytes(v.data(), v.size()); }

// Reads a whole temporary file; error 4 when it cannot be read, 5 with the reason
// when what it was given could not all be written.
std::vector<uint8_t> readTemp(FILE* f) {
  std::vector<uint8_t> v;
  if (!f) return v;
  if (fflush(f) != 0 || ferror(f)) {
    VdWorkFileFailed(errno);
    return v;
  }
  if (fseek(f, 0, SEEK_END) != 0) {
    ReportError(VD_ERR_READ);
    return v;
  }
  long size = ftell(f);
  if (size < 0 || fseek(f, 0, SEEK_SET) != 0) {
    ReportError(VD_ERR_READ);
    return v;
  }
  v.resize(size_t(size));
  if (size && fread(v.data(), 1, size_t(size), f) != size_t(size)) ReportError(VD_ERR_READ);
  return v;
}

long tempSize(FILE* f) {
  if (!f || fflush(f) != 0 || fseek(f, 0, SEEK_END) != 0) return 0;
  long size = ftell(f);
  return size < 0 ? 0 : size;
}

// Copies a temporary file to the target in 16 KB blocks.
void appendFile(FILE* f) {
  if (!f) return;
  if (fflush(f) != 0 || ferror(f)) {
    VdWorkFileFailed(errno);
    return;
  }
  // Whole blocks between the two files where the target allows it.
  long from = ErrType == 0 ? CopyToOutFile(fileno(f), 0, -1) : 0;
  gOutPos += from;
  if (fseek(f, from, SEEK_SET) != 0) {
    ReportError(VD_ERR_READ);
    return;
  }
  static uint8_t buf[16384];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0 && ErrType == 0) outBytes(buf, n);
  if (ferror(f)) ReportError(VD_ERR_READ);
}

void deleteTemps() {
  struct T { FILE*& f; char* name; } all[] = {
      {M.ChpFile, M.ChpName}, {M.PapFile, M.PapName}, {M.FtnFile, M.FtnName},
      {M.SepFile, M.SepName}, {M.HedFile, M.HedName}, {M.StyFile, M.StyName},
      {M.FieldPosFile, M.FieldPosName}, {M.FieldTypeFile, M.FieldTypeName}};
  for (auto& t : all) {
    if (t.name[0]) DeleteTempFile(t.f, t.name);
    t.f = nullptr;
    t.name[0] = 0;
  }
}

void putTextByte(int c) {
  if (W.InFormDef) return;
  if (!W.Done) OpenForText();
  W.AnumInPara = 0;
  switch (c) {
    case 1: case 2: case 31: PutChar(0xA0); break;
    case 3: PutChar(0xA0); PutChar(0xA0); break;
    case 4: PutChar(0x22); break;
    case 8: break;
    case 10: PutCodeCh(11); ResetOPos(); break;
    case 11: PutChar(M.ww2 ? '-' : 0x96); break;
    case 12: PutExtendedChar(0xC4); break;
    case 13: PutHardCr(); M.AutoLevel = 0; break;
    case 29: PutCodeCh(31); break;
    case 30: PutChar(30); break;
    case 32: PutChar(0x20); PutWord(); break;
    default:
      if (c >= 33 && c <= 127) PutChar(c);
      else PutExtendedChar(c);
      break;
  }
}

void putUnicode() {
  for (;;) {
    int u = GetUnicodeUnit();
    if (u == 0) break;
    if (u == 10) {
      putTextByte(10);
      continue;
    }
    if (u == 13) {
      putTextByte(13);
      continue;
    }
    if (W.InFormDef) continue;
    OpenForText();
    const VdUniEntry& e = VdUniLookup(unsigned(u));
    if (e.name && e.name[0]) PutNamedChar(e.name);
    else if (e.byte >= 0x20 && e.byte <= 0x7E) PutChar(e.byte);
    else PutExtendedChar(e.byte);
  }
}

void putHtmlTag() {
  OpenForText();
  int hidden = M.fFldVanish;
  M.fFldVanish = 1;
  M.TextColorIndex = 13;
  W.ChpChange = 1;
  PutChpCode();
  for (char c : W.SControl) PutChar(uint8_t(c));
  M.TextColorIndex = 0;
  if (!hidden) M.fFldVanish = 0;
  W.ChpChange = 1;
}

// The tables the rest of a picture frame holds (a text box's): the source ranges
// of their groups, up to the frame's end. The source stays where it was.
std::vector<std::pair<long, long>> frameTables() {
  std::vector<std::pair<long, long>> tables;
  const long from = W.in.pos;
  const int done = W.Done, uniState = W.uniState;
  W.uniState = 0;
  int frames = 1, depth = 0;
  long start = -1;
  while (!W.Done && ErrType == 0 && frames > 0) {
    long at = W.in.pos;
    int c = GetB();
    if (c != 0) continue;
    int code = FetchControl();
    bool zero = W.Control[0] == 0 || W.Control[1] == 0;
    if (code == 0x50) frames += zero ? -1 : 1;
    if (code != 0x89) continue;
    if (!zero && depth++ == 0) start = at;
    if (zero && depth > 0 && --depth == 0) tables.emplace_back(start, W.in.pos);
  }
  W.in.pos = from;
  W.Done = done;
  W.uniState = uniState;
  return tables;
}

void putPicture() {
  // The rest of the frame group is not text, but for the tables in it: a picture
  // cannot hold them, and they follow it.
  std::vector<std::pair<long, long>> tables = M.FileEnd ? std::vector<std::pair<long, long>>{} : frameTables();
  SkipRestOfFrame();
  OpenForText();
  M.InPicture = 1;
  PutSpecialRun(1);
  M.InPicture = 0;
  if (!M.FileEnd) M.TextPic.push_back(++M.NumGraphics);
  if (tables.empty() || ErrType) return;
  const long after = W.in.pos;
  for (auto [from, to] : tables) {
    if (W.ParStartOn) PutHardCr();
    W.in.pos = from;
    W.Done = 0;
    ProcessStructure(to);
  }
  W.in.pos = after;
  W.Done = 0;
}

}  // namespace

void InitMswVars() {
  W.ParStartOn = 0;
  W.LtMargin = 1800;
  W.RtMargin = 10440;
  W.LastCol = 60;
  W.TopMargin = 1440;
  W.PageLength = 15840;
  W.PageWidth = 12240;
  W.BotMargin = 14400;
  for (auto& t : W.TabArrayMaster) t = {};
  for (int i = 1; i <= 19; i++) W.TabArrayMaster[i] = {0, 5 * W.ColTwips * i, 0x70};
  std::copy(std::begin(W.TabArrayMaster), std::end(W.TabArrayMaster), W.TabArray);
  W.AlignLeaderCh = ' ';
  W.TabFillCh = 0;
  W.LineSpacing = 240;
  W.FontNumb = 0;
  W.PointSize = 1200;
  M.FntNumber = 0;
  CancelAttributes();
  KillIndents();
}

void InitMsw() {
  OutProg = M.ww2 ? 33 : 41;
  // The source is mapped or read whole: look-ahead and the nested passes move
  // by offsets.
  struct stat st;
  const bool regular = InFile && fstat(fileno(InFile), &st) == 0 && S_ISREG(st.st_mode);
  if (regular && st.st_size > 0) {
    void* m = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fileno(InFile), 0);
    if (m != MAP_FAILED) {
      M.mapped = m;
      M.mappedLen = size_t(st.st_size);
      madvise(m, M.mappedLen, MADV_SEQUENTIAL);
    }
  }
  if (InFile && !M.mapped) {
    // Only a regular file's end is its size (a folder's is a position of its
    // own, past any memory).
    if (regular && fseek(InFile, 0, SEEK_END) == 0) {
      long size = ftell(InFile);
      if (size > 0) M.source.reserve(size_t(size));
      rewind(InFile);
    }
    size_t have = 0, n;
    do {
      if (M.source.size() - have < 65536) M.source.resize(std::max<size_t>(M.source.size() * 2, have + 65536));
      n = fread(M.source.data() + have, 1, M.source.size() - have, InFile);
      have += n;
    } while (n > 0);
    M.source.resize(have);
    if (ferror(InFile)) {
      ReportError(VD_ERR_READ);
      return;
    }
  }
  const uint8_t* src = M.mapped ? static_cast<const uint8_t*>(M.mapped) : M.source.data();
  long srcLen = M.mapped ? long(M.mappedLen) : long(M.source.size());
  if (srcLen < 3 || src[0] != 0x00 || src[1] != 0xF0 || src[2] != 0x01) {
    ReportError(VD_ERR_TYPE);
    return;
  }
  W.in = {src, srcLen, 0};
  if (!M.ww2) PreProcessAnums();
  if (ErrType) return;
  W.in.pos = 0;
  W.Done = 0;
  InitOutDefaults();
  W.uniState = M.ww2 ? 0 : 2;
  InitMswVars();
  W.MswCount = M.fcMin;
  M.SepChange = 1;
  W.ChpChange = 1;

  M.Sty.assign(M.ww2 ? 200 : 150, StySlot{});
  if (!M.ww2) M.Sty[0].chp[7] = 20;
  // Normal's paragraph: single spacing and Word's default stops, so that a
  // paragraph of those needs no exceptions.
  Pap& normal = M.Sty[0].pap;
  normal.dyaLine = 240;
  for (int i = 1; i <= 19; i++) normal.rgdxaTab[i - 1] = W.TabArrayMaster[i].pos;
  normal.itbdMac = 19;
  M.Sty[0].papSet = true;
  if (!M.ww2)
    for (int i = 1; i <= 9; i++) M.Sty[size_t(i)].name = "Heading " + std::to_string(i);
  W.FontList = {"Times New Roman", "Symbol", "Arial"};
  M.StyNext = M.FirstUserSlot;
  M.StyCode = 0;
  M.DateString = "TIME \\@ \"MMMM d, yyyy\"";
  M.TimeString = "TIME \\* MERGEFORMAT";

  struct T { FILE*& f; char* name; } files[] = {{M.ChpFile, M.ChpName}, {M.PapFile, M.PapName},
                                                {M.FtnFile, M.FtnName}, {M.SepFile, M.SepName},
                                                {M.HedFile, M.HedName}, {M.StyFile, M.StyName}};
  for (auto& t : files) {
    t.f = CreateTempFile(t.name);
    if (!t.f) {
      ReportError(VD_ERR_OPEN_DST);
      return;
    }
    setvbuf(t.f, nullptr, _IOFBF, 1 << 16);
  }
  static const uint8_t zeros[768] = {};
  gOutPos = 0;
  outBytes(zeros, size_t(M.fcMin));
  InitFldFkp();
}

// The number text that follows a use of the primary stream, up to its closing
// ANUMBER 0, is Word's to make and is skipped. A use still open at the end of its
// paragraph (a paragraph mark, a paragraph start, another use) has no number
// text: the paragraph is read on from the use, so that its text stays.
namespace {
void SkipNumberText() {
  if (W.BControl == 0) return;
  const long from = W.in.pos;
  const int uniState = W.uniState;
  W.uniState = 0;
  bool closed = false;
  while (!W.Done && ErrType == 0) {
    int c = GetB();
    if (c == 13 || c < 0) break;
    if (c != 0) continue;
    int code = FetchControl();
    if (code == 0xD6) break;
    if (code == 0x38) {
      closed = W.Control[0] <= 4 && W.Control[1] == 0;
      break;
    }
  }
  W.uniState = uniState;
  if (closed || ErrType) return;
  W.in.pos = from;
  W.Done = 0;
}
}  // namespace

void ProcessStructure(long end) {
  if (end < 0) end = W.in.len;
  while (!W.Done && ErrType == 0 && W.in.pos < end) {
    int c = GetB();
    if (c < 0) break;
    if (c == 0) {
      ProcessControl();
      // The records that follow at once, up to the end too: a table written out
      // of its text box ends with its own end record.
      while (!W.Done && ErrType == 0 && W.in.pos < end && PeekB() == 0) {
        GetB();
        ProcessControl();
      }
      continue;
    }
    if (c >= 32 && c <= 127 && W.ParStartOn && !W.ChpChange && !W.InFormDef) {
      PutPlainRun();
      continue;
    }
    putTextByte(c);
  }
}

void ProcessControl() {
  int code = FetchControl();
  if (ErrType) return;
  if (code == 0xFF) return;
  if (M.ww2 && Ww2Control(code)) return;
  int v = W.IControl;
  bool tabArea = M.InTable || W.InColumn;
  switch (code) {
    case 0x00: case 0x01: case 0x02: case 0x03: case 0x04: case 0x06: SetUnits(code); break;
    case 0x10: PutFontAttr(); break;
    case 0x11: PutFontName(); break;
    case 0x12: PutFontSize(); break;
    case 0x16: putUnicode(); break;
    case 0x17:
      if (W.InFormDef) break;
      OpenForText();
      PutChar(v & 0xFF);
      break;
    case 0x19: PutColor(); break;
    case 0x21: PutSpacing(); break;
    case 0x22: M.ParEndSpace = SetTwips(W.LineUnits); break;
    case 0x24: M.ParStartSpace = SetTwips(W.LineUnits); break;
    case 0x2D: M.HiddenText = v != 0; W.ChpChange = 1; break;
    case 0x30: PutSuperSub(); break;
    case 0x35:
      if (M.AutoCurrent == M.PrimaryAnum && !M.AutoPropList.empty() && M.AutoCurrent != 255) SkipControl(code);
      break;
    case 0x38:
      if (M.AutoCurrent == M.PrimaryAnum && !M.AutoPropList.empty() && M.AutoCurrent != 255) SkipNumberText();
      break;
    case 0x39: SkipControl(code); break;
    case 0x40: {
      int t = SetTwips(W.IndUnits);
      if (t) t = FixTabCol(t);
      if (M.InTable) {
        M.TblIndent = t;
        W.Lindent = 0;
      } else {
        W.Lindent = t;
      }
      break;
    }
    case 0x41:
      if (!tabArea) {
        W.Rindent = SetTwips(W.IndUnits);
        if (W.CrFlag) SetLastCol();
      } else {
        W.Rindent = 0;
      }
      break;
    case 0x42: {
      int t = SetTwips(W.IndUnits);
      W.Pindent = t ? FixTabCol(t) : 0;
      break;
    }
    case 0x43: case 0x44: {
      if (tabArea) {
        W.Hindent = 0;
        break;
      }
      int t = SetTwips(W.IndUnits);
      W.Hindent = t ? FixTabCol(t) : 0;
      if (code == 0x44 && t && PeekB() != 8) {
        // The record's position as the tab's: PutTab converts the same value.
        PutTab(0x70);
      }
      break;
    }
    case 0x4E: W.AlignLeaderCh = W.BControl ? W.BControl : ' '; break;
    case 0x4F:
      if ((v >= 0 && v <= 3) || v == 7) {
        W.Alignment = v;
        if (v != 0 && !W.CrFlag) PutAlignment();
      } else if (v == 12 || v == 13) {
        int o = v == 13 ? 2 : 0;
        if (o != M.PageOrientation) {
          M.PageOrientation = o;
          M.SepChange = 1;
        }
      }
      break;
    case 0x50:
      if (v != 0) {
        if (FrameIsPic()) putPicture();
        else SkipRestOfFrame();  // a frame without a picture is no text either
      }
      InitPic();
      break;
    case 0x53:
      if (v == 2) break;
      if (W.ParStartOn) PutHardCr();
      if (v == 0) {
        if (W.InCallout) {
          RestoreFlags();
          W.InCallout = 0;
        }
      } else if (!W.InCallout) {
        SaveFlags();
        W.InCallout = 1;
      }
      break;
    case 0x55: PutPattern(v); break;
    case 0x5A:
      if (M.InParaBorder) M.ParaBordWid = std::min(5, int((v + 1) / 6.25));
      break;
    case 0x5E:
      if (v == 5) {
        SkipFrameGroup();
      }
      break;
    case 0x60: case 0x61: case 0x62: case 0x63: case 0x64: case 0x65: case 0x6E: case 0x6F:
      ProcessMargins(code);
      break;
    case 0x6A:
      if (v == 27) M.FrameMargins = 1;
      break;
    case 0x6D:
      if (M.InTable && M.TblNum >= 1 && M.TblNum <= M.MaxCells) M.CellStrad[M.TblNum] = v;
      break;
    case 0x70: case 0x71: case 0x72: case 0x73: case 0x74: case 0x75: case 0x7B: case 0x7C:
      if (W.DefineTabs) PutTabDef(code);
      else if (M.InTable) {
        if (!W.InFormDef) {
          OpenForText();
          PutChar(' ');
        }
      } else if (!(W.AnumInPara && (W.Lindent || W.Hindent))) {
        PutTab(code);
      }
      break;
    case 0x76: case 0x77: case 0x78: case 0x79: case 0x7A: TabRecord(code); break;
    case 0x80: case 0x81: case 0x82: case 0x83: case 0x84: case 0x85: PutColRecord(code); break;
    case 0x86:
      if (M.InTableDef && M.TblNum >= 1 && M.TblNum <= M.MaxCells) {
        M.CellWidth[M.TblNum] = int(int64_t(uint16_t(v)) * 1440 / 1000);
        M.TblNum++;
      }
      break;
    case 0x87: M.TblHigh = int(int64_t(int16_t(v)) * 1440 / 1000); break;
    case 0x88: SkipControl(code); break;
    case 0x89:
      if (v != 0) {
        // Word takes two tables with nothing between them for one: a table right
        // behind another gets an empty paragraph before it.
        if (M.tableEnd == W.MswCount) PutHardCr();
        InitTable();
        M.InTable = 1;
        M.TblAlign = W.Alignment;
        if (W.Lindent) {
          M.TblIndent = W.Lindent;
          W.Lindent = 0;
        }
      } else {
        M.TblIndent = 0;
        M.InTable = 0;
        M.tableEnd = W.MswCount;
      }
      break;
    case 0x8A: PutTableRow(v); break;
    case 0x8B:
      if (v != 0) {
        if (M.ww2 && v > M.MaxCells) break;  // a row Word 2 cannot hold is not defined
        M.InTableDef = 1;
        M.NumCells = std::min(v, M.MaxCells);
        M.TblNum = 1;
      } else {
        M.InTableDef = 0;
        M.TblNum = 0;
      }
      break;
    case 0x8C: PutTableCell(v); break;
    case 0x8D:
      if (v != 0) M.InTableRule = 1;
      else PutTableBorder();
      break;
    case 0x8E:
      if (v == 0 && M.InTableCell && M.TblNum >= 1 && M.TblNum <= M.MaxCells)
        M.CellShade[M.TblNum] = TextColor(M.FillColorIndex) + 32 * TextColor(M.BackColorIndex) + 1024 * M.ParaShade;
      break;
    case 0x8F: PutTblProp(v); break;
    case 0x91:
      if (!M.FileEnd) {
        if (v != 0) PutFootnote();
      } else if (v != 0) {
        M.FootnoteStarting = 1;
        SaveFlags();
      } else {
        PutEndFootnote();
      }
      break;
    case 0x9C: putHtmlTag(); break;
    case 0xA1:
      if (!M.FileEnd) {
        PutHeaderFooter();
      } else if (v != 0) {
        if (v & 1) W.Header = 1;
        else W.Footer = 1;
        if (!M.HedJoining) M.HedText.push_back(W.MswCount - M.Fsize[1] - M.Fsize[4]);
        SaveFlags();
      } else {
        PutEndHeader();
      }
      break;
    case 0xA8: SkipControl(code); break;
    case 0xB0: PutUnderScore(); break;
    case 0xB1: case 0xD4: PutStrikeOut(); break;
    case 0xB2:
      if (M.InTableRule) {
        if (v >= 2 && v <= 5) M.BordSide = v;
        else if (v == 6) M.BordType = 0;
        else if (v == 7 || v == 9 || v == 10) M.BordType = 8;
        else if (v == 8) M.BordType = 0x18;
      }
      break;
    case 0xB6:
      if (M.InTableRule) M.BordWid = std::min(5, int((v + 1) / 6.25));
      break;
    case 0xB7: M.InParaBorder = v != 0; break;
    case 0xB8: if (v) M.ParaShadow = 1; break;
    case 0xB9:
      if (v != 0) {
        int k = W.BControl & 31;
        if (k >= 1 && k <= 5) M.ParaBordSide = v;
        else if (k == 6) M.ParaBordType = 0;
        else if (k == 7 || k == 9 || k == 10) M.ParaBordType = 8;
        else if (k == 8) M.ParaBordType = 0x18;
      } else {
        PutParaBorder();
      }
      break;
    case 0xC0: PutMerge(v); break;
    case 0xC1: PutDateForm(true, v); break;
    case 0xC2: PutDateForm(false, v); break;
    case 0xCD:
      if (v == 1 && !W.InFormDef) {
        OpenForText();
        M.fFldVanish = M.HiddenText = M.fSpecial = 1;
        W.ChpChange = 1;
        PutChpCode();
        WriteTocMark();
      }
      break;
    case 0xD1:
      if (W.InFormDef) break;
      OpenForText();
      if (W.Control[0] == 1) PutExtendedChar(W.BControl);
      else PutNamedChar(W.SControl.data());
      break;
    case 0xD5: PutPageBreak(v); break;
    case 0xD6: if (!W.InFormDef) PutParStart(); break;
    case 0xDA: PutMswIndex(); break;
    case 0xDB: M.SectionOn = v != 0; break;
    case 0xE0:
      if (v != 0) {
        GetStyleName(true);
        W.InFormDef = 1;
      } else if (W.InFormDef) {
        if (M.StyCode != 0) {
          PutChpCode();
          PutPapCode();
        }
        W.InFormDef = 0;
        CancelAttributes();
        KillIndents();
        KillAlignment();
        M.StyCode = 0;
        W.ChpChange = 1;
      }
      break;
    case 0xE1:
      // Paragraphs mostly name the style of the one before: a name is mapped and
      // looked up again only when it differs or a style has been defined since.
      if (M.LastStyleNext != M.StyNext || W.SControl != M.LastStyleCall) {
        GetStyleName(false);
        GetStyleNum();
        M.LastStyleCall.assign(W.SControl);
        M.LastStyleName = M.StyleName;
        M.LastStyleNext = M.StyNext;
        M.LastStyleCode = M.StyCode;
      } else {
        M.StyleName = M.LastStyleName;
        M.StyCode = M.LastStyleCode;
      }
      W.ChpChange = 1;
      break;
    case 0xF2: SkipControl(code); break;
    default: break;
  }
}

namespace {

void writeFib(uint8_t* fib) {
  Put16(fib + 0x00, 0xA5DC);
  Put16(fib + 0x02, 101);
  Put16(fib + 0x04, 0xC02D);
  Put16(fib + 0x06, 0x0409);
  Put16(fib + 0x0C, 101);
  Put32(fib + 0x18, 768);
}

}  // namespace

void EndMsw() {
  if (!W.CrFlag) PutHardCr();
  if (M.SepCp.empty()) PutSep();  // a document without paragraphs still has its section
  // Word's main text ends with its last paragraph's mark; a mark of its own is
  // added only where the text is empty or ends in a table row or a section mark,
  // as a second one would read back as an empty paragraph.
  if (!TextEndsWithParaMark()) {
    PutPapCode();
    PutHardCr();
  }
  M.FileEnd = 1;
  // The last section ends with the main text.
  M.WordFileDone = 1;
  UpdateSep();
  M.WordFileDone = 0;
  M.Fsize[4] = int32_t(tempSize(M.FtnFile));
  M.Fsize[5] = 0;
  FlushText(true);
  if (Display > 1) printf("Final Text OWrite = %ld\n", W.textFlushed);
  M.Fsize[1] = W.MswCount;
  NoteFieldStory(0);
  if (ErrType) return;
  bool ftns = M.Fsize[4] > 0 && !M.FnMark.empty();
  if (ftns) {
    M.storyPass = 1;
    PutOutFootnote();
    FlushText(true);
    M.Fsize[4] = W.MswCount - M.Fsize[1];
    NoteFieldStory(1);
  } else {
    M.Fsize[4] = 0;
  }
  if (ErrType) return;
  if (M.WereHeds && !M.heds.empty()) {
    M.storyPass = 2;
    PutOutHeader();
    FlushText(true);
    M.Fsize[5] = W.MswCount - M.Fsize[1] - M.Fsize[4];
    NoteFieldStory(2);
  }
  if (ErrType) return;
  M.WordFileDone = 1;
  if (!M.chpPg.fcs.empty()) PutOutChpPage();
  if (!M.papPg.fcs.empty()) PutOutPapPage();
  PutOutStyPage();
  if (ErrType) return;

  uint8_t fib[768] = {};
  writeFib(fib);
  Ww2Layout L;
  int32_t endMain = M.Fsize[1], ftnLen = M.Fsize[4], hedLen = M.Fsize[5];
  Put32(fib + 0x1C, endMain + ftnLen + hedLen);
  Put32(fib + 0x34, endMain - M.fcMin);
  Put32(fib + 0x38, ftnLen > 0 && hedLen == 0 ? ftnLen - 2 : ftnLen);
  Put32(fib + 0x3C, hedLen > 0 ? hedLen - 2 : 0);
  int32_t ccpText = endMain - M.fcMin;
  int32_t ccpFtn = ftnLen > 0 && hedLen == 0 ? ftnLen - 2 : ftnLen;
  int32_t ccpHdd = hedLen > 0 ? hedLen - 2 : 0;
  L.endMain = endMain, L.ftnLen = ftnLen, L.hedLen = hedLen;
  L.ccpText = ccpText, L.ccpFtn = ccpFtn, L.ccpHdd = ccpHdd;
  auto setRange = [&](int at, int32_t fc, int32_t lcb) {
    Put32(fib + at, fc);
    Put32(fib + at + 4, lcb);
  };

  gOutPos = M.fcMin + W.textFlushed;
  // Section exceptions, each inside one 512-byte page.
  int32_t sepBase = int32_t(gOutPos);
  {
    std::vector<uint8_t> seps = readTemp(M.SepFile);
    size_t at = 0;
    int32_t shift = 0;
    M.SepAdjust.clear();
    while (at + (M.ww2 ? 1 : 2) <= seps.size() && ErrType == 0) {
      size_t len = M.ww2 ? size_t(seps[at]) + 1 : size_t(seps[at] | seps[at + 1] << 8) + 2;
      len = std::min(len, seps.size() - at);
      long room = 512 - gOutPos % 512;
      int32_t pad = 0;
      if (long(len) > room && len <= 512) {
        static const uint8_t zeros[512] = {};
        outBytes(zeros, size_t(room));
        pad = int32_t(room);
      }
      shift += pad;
      M.SepAdjust.push_back(shift);
      outBytes(seps.data() + at, len);
      at += len;
    }
  }

  // Pictures in the order their characters stand in the text.
  std::vector<int> order;
  if (M.NumGraphics > 0) {
    fib[0x0A] |= 0x08;
    L.pics = true;
    GetPicOrder(order);
    for (int n : order) {
      std::string name;
      FILE* f = GetWmfFileName(n, name);
      M.GraphPos.push_back(int32_t(gOutPos));
      if (!f) {
        // The place of a picture whose file is missing: a picture header of
        // its own length and no picture in it.
        uint8_t empty[kEmptyPicLength] = {};
        Put32(empty, kEmptyPicLength);
        Put16(empty + 4, kEmptyPicLength);
        outBytes(empty, sizeof empty);
        continue;
      }
      appendFile(f);
      fclose(f);
      if (ErrType) return;
      // Taken into the document: removed once the document is written.
      VdRemoveAtEnd(name.c_str());
    }
  }
  {
    static const uint8_t zeros[512] = {};
    outBytes(zeros, size_t(512 - gOutPos % 512));
  }
  int pnChp = int(gOutPos / 512);
  Put16(fib + 0x18A, pnChp);
  L.pnChp = pnChp;
  if (M.GraphPos.empty()) {
    appendFile(M.ChpFile);
  } else {
    std::vector<uint8_t> pages = readTemp(M.ChpFile);
    {
      size_t next = 0;
      for (size_t p = 0; p + 512 <= pages.size() && next < M.GraphPos.size(); p += 512) {
        // Placeholders from the page's end downwards: the first run's CHPX
        // lies highest.
        for (long i = 511; i >= 3 && next < M.GraphPos.size(); i--) {
          uint8_t* b = &pages[p + size_t(i) - 3];
          if (b[0] == 0xFF && b[1] == 0xFF && b[2] == 0xFF && b[3] == 0xFF) {
            Put32(b, M.GraphPos[next++]);
            i -= 3;
          }
        }
      }
    }
    outVec(pages);
  }
  int pnPap = int(gOutPos / 512);
  Put16(fib + 0x18C, pnPap);
  L.pnPap = pnPap;
  // Page numbers of the bin tables are 16-bit: the pages must start below
  // 32 MB. A longer document is refused, not cut.
  if (pnPap + M.papBin.pages > 0xFFFF) {
    CreateErrMsgFile(VD_ERR_OVERFLOW,
                     M.ww2 ? "The document is too long for a Word 2 file: its property pages would lie beyond 32 MB."
                           : "The document is too long for a Word 6 file: its property pages would lie beyond 32 MB.",
                     OutFileName);
    ReportError(VD_ERR_OVERFLOW);
    return;
  }
  appendFile(M.PapFile);
  int32_t styLen = int32_t(tempSize(M.StyFile));
  setRange(0x58, int32_t(gOutPos), styLen);
  setRange(0x60, int32_t(gOutPos), styLen);
  L.sty = int32_t(gOutPos), L.styLen = styLen;
  appendFile(M.StyFile);

  if (ftns) {
    int32_t at = int32_t(gOutPos);
    std::vector<uint8_t> v;
    for (int32_t cp : M.FnMark) Le32(v, cp);
    Le32(v, ccpFtn + ccpText + ccpHdd);
    for (size_t i = 0; i < M.FnMark.size(); i++) Le16(v, 1);
    setRange(0x68, at, int32_t(v.size()));
    L.ftnRef = at, L.ftnRefLen = int32_t(v.size());
    outVec(v);
    v.clear();
    for (int32_t cp : M.FnText) Le32(v, cp);
    setRange(0x70, int32_t(gOutPos), int32_t(v.size()));
    L.ftnTxt = int32_t(gOutPos), L.ftnTxtLen = int32_t(v.size());
    outVec(v);
  }
  {
    int32_t at = int32_t(gOutPos);
    std::vector<uint8_t> v;
    for (int32_t cp : M.SepCp) Le32(v, cp);
    for (size_t i = 0; i + 1 < M.SepCp.size() && i < M.SepFp.size(); i++) {
      Le16(v, 0);
      int32_t fc = M.SepFp[i].fcSepx;
      if (fc != -1) fc += sepBase + (i < M.SepAdjust.size() ? M.SepAdjust[i] : 0);
      Le32(v, fc);
      if (M.ww2) continue;  // Word 2's descriptor ends with its exception
      Le16(v, 0);
      Le32(v, -1);
    }
    setRange(0x88, at, int32_t(v.size()));
    L.sed = at, L.sedLen = int32_t(v.size());
    if (!ftns) {
      L.ftnRef = L.ftnTxt = at;
      setRange(0x68, at, 0);
      setRange(0x70, at, 0);
    }
    setRange(0x78, at, 0);
    setRange(0x80, at, 0);
    outVec(v);
  }
  if (!M.HedText.empty()) {
    int32_t at = int32_t(gOutPos);
    std::vector<uint8_t> v;
    for (int32_t cp : M.HedText) Le32(v, cp);
    setRange(0xB0, at, int32_t(v.size()));
    L.hdd = at, L.hddLen = int32_t(v.size());
    outVec(v);
  }
  int32_t hddEnd = int32_t(gOutPos);
  L.hddEnd = hddEnd;
  if (M.HedText.empty()) setRange(0xB0, hddEnd, 0);
  for (int at : {0x90, 0x98, 0xA0, 0xA8}) setRange(at, hddEnd, 0);
  auto bin = [&](BinTable& b, int pnFirst, int at, int32_t& fc, int32_t& lcb) {
    std::vector<uint8_t> v;
    for (int32_t f : b.fcs) Le32(v, f);
    for (int pn : b.pns) Le16(v, pn + pnFirst);
    setRange(at, int32_t(gOutPos), int32_t(v.size()));
    fc = int32_t(gOutPos), lcb = int32_t(v.size());
    outVec(v);
  };
  bin(M.chpBin, pnChp, 0xB8, L.binChp, L.binChpLen);
  bin(M.papBin, pnPap, 0xC0, L.binPap, L.binPapLen);
  setRange(0xC8, int32_t(gOutPos), 0);
  if (M.ww2) {
    std::vector<uint8_t> v = Ww2FontTable();
    L.ffn = int32_t(gOutPos), L.ffnLen = int32_t(v.size());
    outVec(v);
  } else {
    std::vector<uint8_t> v{0, 0};
    for (size_t i = 0; i < W.FontList.size(); i++) {
      const std::string& name = W.FontList[i];
      v.push_back(uint8_t(name.size() + 6));
      v.push_back(i <= 1 ? 0x16 : i == 2 ? 0x26 : 0);
      Le16(v, 400);
      v.push_back(0);
      v.push_back(0);
      v.insert(v.end(), name.begin(), name.end());
      v.push_back(0);
    }
    Put16(v.data(), int(v.size()));
    setRange(0xD0, int32_t(gOutPos), int32_t(v.size()));
    outVec(v);
  }
  {
    int32_t pos = int32_t(gOutPos);
    bool fields = M.storyCount[0] || M.storyCount[1] || M.storyCount[2] || M.HadFields;
    if (fields) {
      PutOutFieldPage(pos);
      // The field tables went straight to the target: what follows them (the
      // document properties) stands after them, where the properties were
      // named at the tables' start and read from their positions.
      gOutPos = pos;
      int32_t mom = pos, hdr = pos, ftn = pos;
      mom = gFldRange[0][0];
      hdr = gFldRange[1][0];
      ftn = gFldRange[2][0];
      setRange(0xD8, mom, gFldRange[0][1]);
      L.fields = true;
      for (int k = 0; k < 3; k++) L.fld[k][0] = gFldRange[k][0], L.fld[k][1] = gFldRange[k][1];
      setRange(0xE0, hdr, gFldRange[1][1]);
      setRange(0xE8, ftn, gFldRange[2][1]);
      for (int at = 0xF0; at <= 0x148; at += 8) setRange(at, int32_t(gOutPos), 0);
    } else {
      setRange(0xD8, pos, 0);
      for (int at = 0xE0; at <= 0x148; at += 8) setRange(at, pos, 0);
    }
  }
  L.fieldsEnd = int32_t(gOutPos);
  {
    uint8_t dop[12] = {};
    dop[0] = uint8_t(0x22 | (M.FacingPages ? 0x01 : 0));
    Put16(dop + 2, M.ww2 ? 2 : 0x0004);
    dop[4] = M.ww2 ? 0 : 0x01;
    dop[6] = (W.InnerMargin || W.OuterMargin) ? 0x20 : 0;
    Put16(dop + 10, 720);
    setRange(0x150, int32_t(gOutPos), 12);
    L.dop = int32_t(gOutPos);
    outBytes(dop, sizeof dop);
  }
  Put32(fib + 0x20, int32_t(gOutPos));
  Put16(fib + 0x18E, M.chpBin.pages);
  Put16(fib + 0x190, M.papBin.pages);
  L.cbMac = int32_t(gOutPos), L.cpnChp = M.chpBin.pages, L.cpnPap = M.papBin.pages;
  if (M.ww2) Ww2WriteFib(fib, L);
  if (ErrType) return;
  if (fflush(OutFile) != 0 || fseek(OutFile, 0, SEEK_SET) != 0) {
    if (Display) printf("The Word document needs a target file that can be rewound.\n");
    ReportError(VD_ERR_WRITE);
    return;
  }
  WriteOutFile(fib, size_t(M.fcMin));
  fflush(OutFile);
  fseek(OutFile, 0, SEEK_END);
}

void WriteTempFile(FILE* file, const void* data, size_t length) {
  if (!file || (length && fwrite(data, 1, length, file) != length)) ReportError(VD_ERR_WRITE);
}

int ReadInput(bool ww2) {
  M = Ww6{};
  W = WwState{};
  if (ww2) Ww2Init();
  W.hooks.putChpCode = PutChpCode;
  W.hooks.putParStart = PutParStart;
  W.hooks.getAutoNum = ww2 ? Ww2LookAheadAnum : GetAutoNum;
  W.hooks.frameIsPic = FrameIsPic;
  VdRewindableTarget();  // the header is filled in last, at the file's start
  InitMsw();
  if (ErrType == 0) ProcessStructure();
  if (ErrType == 0) EndMsw();
  deleteTemps();
  if (M.mapped) munmap(M.mapped, M.mappedLen);
  M.mapped = nullptr;
  M.source.clear();
  M.source.shrink_to_fit();
  W.text.clear();
  return ErrType;
}

}  // namespace ww6
