// The WordPerfect 5 writer's structured content: headers and footers written
// around a nested pass of the main loop, footnotes, text columns, text colour,
// merge fields, index marks and autonumber records. Lengths known only at the
// end of a header, footer or footnote are written over their placeholders.
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "vdio.h"
#include "vdkit.h"
#include "vif.h"
#include "vifrec.h"
#include "wp5.h"

namespace {

// A move in the body's work file fails as its buffer is written out: the work
// file's failure (a full disk, the file-size limit).
void positionFailed() { VdWorkFileFailed(errno); }

// Writes a 16-bit value at an earlier body position and comes back to `back`.
bool patchShort(long at, int value, long back) {
  // The last seek matters as much as the write: output goes on from wherever the body stands.
  // False means that a seek or the write failed.
  uint8_t b[2];
  PutWp5Short(b, value);
  return BodySeek(at) == 0 && fwrite(b, 1, 2, g5.TempFile) == 2 && BodySeek(back) == 0;
}

// Leaves the header or footer: a written one becomes the previous one, an empty
// one gives the choice back to the previous one.
void endHdrFtr(bool footer, bool written) {
  (footer ? g5.InFooter : g5.InHeader) = 0;
  uint8_t& current = footer ? g5.currentFtr : g5.currentHdr;
  uint8_t& previous = footer ? g5.previousFtr : g5.previousHdr;
  if (written)
    previous = current;
  else
    current = previous;
}

}  // namespace

// A nonzero HOFCONT does not return until its whole header or footer is read: OWp5ProcessHdrFtr
// runs a nested pass, and the closing HOFCONT of 0 arrives here inside that pass and sets Done.
void HeaderFooter() {
  int b = BControl;
  if (CCode1 == HOFCONT) {
    g5.hfType = b;
    if (b == 0) {
      // The end of the header or footer being read ends its pass; one that no
      // header or footer opened (a damaged record before it) is read over, so
      // the text after it is kept.
      if (!g5.InHeader && !g5.InFooter) return ReportStrayGroupEnd("header or footer");
      Done = 1;
      return;
    }
    if (b > 8) return;
    // A first-page header or footer is one of every page, in the other slot
    // (A or B) than the one before it: the format has none for the first page
    // alone. With both slots taken it is left out, never put in another's place.
    if (b == 7 || b == 8) {
      if (b == 8 ? g5.footerA && g5.footerB : g5.headerA && g5.headerB) {
        ReportFirstPageHofLeftOut(b);
        g5.hfType = 0;
        SkipControl();
        return;
      }
      ReportFirstPageHofOfEveryPage(b);
      b -= 6;
    }
    bool footer = b % 2 == 0;
    // Kinds 1 and 2 give 1, kinds 3 and 4 give 4, kinds 5 and 6 give 2. An earlier HOFUSAGE of 0
    // makes it 1 for all six, so kind 5 then gives 1 and not 2.
    uint8_t occurrence = b <= 2 ? 1 : g5.hofUseValue == 0 ? 1 : (b <= 4 ? 4 : 2);
    if (footer) {
      g5.currentFtr = (g5.currentFtr == 0xFF || g5.currentFtr == 3) ? 2 : 3;
      g5.InFooter = 1;
    } else {
      g5.currentHdr = (g5.currentHdr == 0xFF || g5.currentHdr == 1) ? 0 : 1;
      g5.InHeader = 1;
    }
    OWp5ProcessHdrFtr(footer ? occurrence | 0x100 : occurrence);
    return;
  }
  if (CCode1 == HOFUSAGE) {
    if (b == 0) {
      // With no header or footer being written the value waits for the next one. Otherwise the
      // opening is already in the body, so its occurrence byte is overwritten with 1 and output
      // goes on at the old position.
      if (g5.occurPosition == 0) {
        g5.hofUseValue = 0;
      } else if (g5.hfType >= 3 && g5.hfType <= 8) {
        long here = BodyTell();
        uint8_t one = 1;
        if (here < 0 || BodySeek(g5.occurPosition) != 0 || fwrite(&one, 1, 1, g5.TempFile) != 1 ||
            BodySeek(here) != 0)
          positionFailed();
      }
    } else if (b == 1) {
      // Outside a group, where hfType is 0, the request waits in hofUseValue. Inside one it
      // becomes the bit of the slot being filled, which OWp5ProcessHdrFtr writes after the closing
      // code.
      int t = g5.hfType;
      if (t == 0) g5.hofUseValue = 1;
      else if (t == 3 || t == 5 || t == 7) g5.suppressCode = g5.currentHdr == 0 ? 4 : 8;
      else if (t == 4 || t == 6 || t == 8) g5.suppressCode = g5.currentFtr == 2 ? 0x10 : 0x20;
    }
  }
}

// arg: the occurrence byte, with 0x100 added for a footer.
void OWp5ProcessHdrFtr(int arg) {
  bool footer = arg & 0x100;
  uint8_t occurrence = uint8_t(arg & 0xFF);
  uint8_t sub = footer ? g5.currentFtr : g5.currentHdr;
  // The cap and its margin code come before p is taken, so the code lands in front of the header
  // or footer and not inside it.
  if (footer && g5.PagePend.bottomMargin > 600) {
    g5.PagePend.bottomMargin = 600;
    PutPageProps();
  } else if (!footer && g5.PagePend.topMargin > 600) {
    g5.PagePend.topMargin = 600;
    PutPageProps();
  }
  long p = BodyTell();
  if (p < 0) return positionFailed();
  g5.occurPosition = p + 11;
  uint8_t opening[22] = {0xD5, sub};
  opening[11] = occurrence;
  PutOutBlock(22, opening);
  SaveState();
  g5.startPosition = BodyTell();
  if (g5.startPosition < 0) return positionFailed();
  Owp5ReadInput();
  long e = BodyTell();
  if (e < 0) return positionFailed();
  // The count covers what follows the first length field: 18 more opening bytes, the content and 4
  // closing bytes. With 100 bytes of content it is 122, and exactly 22 means that nothing was
  // written.
  long length = e - g5.startPosition + 22;
  // The flush has to come before ftruncate, which acts on the file beneath the stream's buffer:
  // bytes still buffered could otherwise be written after the cut.
  if (length == 22) {
    // Nothing in it: the opening is taken back.
    if (fflush(g5.TempFile) != 0 || ftruncate(fileno(g5.TempFile), p) != 0 || BodySeek(p) != 0)
      return positionFailed();
    endHdrFtr(footer, false);
    g5.suppressCode = 0;
  } else {
    if (!patchShort(p + 2, int(length), e)) return positionFailed();
    uint8_t closing[4] = {0, 0, sub, 0xD5};
    PutWp5Short(closing, int(length));
    PutOutBlock(4, closing);
    switch (sub) {
      case 0: g5.headerA = 1; break;
      case 1: g5.headerB = 1; break;
      case 2: g5.footerA = 1; break;
      default: g5.footerB = 1; break;
    }
    endHdrFtr(footer, true);
    if (g5.hofUseValue == 1) {
      static constexpr uint8_t kSuppress[4] = {4, 8, 0x10, 0x20};
      g5.suppressCode = kSuppress[sub & 3];
    }
    if (g5.suppressCode) {
      Owp5WriteSuppressPageData(g5.suppressCode);
      g5.suppressCode = 0;
    }
  }
  RestoreState();
  // Both serve one header or footer: 0xFF is neither usage value, and a zero position tells
  // HOFUSAGE that there is no occurrence byte to patch.
  g5.hofUseValue = 0xFF;
  g5.occurPosition = 0;
}

void Owp5WriteSuppressPageData(int bits) {
  uint8_t code[10] = {0xD0, 0x07, 0x06, 0x00, 0x00, uint8_t(bits), 0x06, 0x00, 0x07, 0xD0};
  PutOutBlock(10, code);
}

void ProcessFootnote() {
  if (CCode1 != FTNCONT) return;
  if (g5.InBox) {
    SkipControl();
    return;
  }
  if (IControl != 0)
    StartFootnote();
  else
    EndFootnote();
}

// Unlike a header, a footnote starts no nested pass here: the state saved now is restored in
// EndFootnote. FootStartPos marks the code's first byte, and the length field lies two bytes on.
void StartFootnote() {
  int number = IControl;
  g5.InFootnote = 1;
  SaveState();
  g5.FootStartPos = BodyTell();
  uint8_t code[19] = {0xD6, 0x00};
  PutWp5Short(code + 5, number);
  PutWp5Short(code + 8, (g5.FontPend.size + 3) / 6);
  PutOutBlock(19, code);
  g5.StartingFootnote = 1;
}

void EndFootnote() {
  if (!g5.InFootnote) return;
  long e = BodyTell();
  // No constant is added, because the 4 bytes before the counted part equal the 4 closing bytes
  // still to come. From 1000 to 1219 that is 15 opening bytes, 200 of text and 4 closing, or 219.
  long length = e - g5.FootStartPos;
  patchShort(g5.FootStartPos + 2, int(length), e);
  uint8_t closing[4] = {0, 0, 0x00, 0xD6};
  PutWp5Short(closing, int(length));
  PutOutBlock(4, closing);
  RestoreState();
  g5.StartingFootnote = 0;
  g5.InFootnote = 0;
}

void PutFootnoteNumber() {
  static constexpr uint8_t kNumber[8] = {0xC3, 0x05, 0xC3, 0x8D, 0xC4, 0x05, 0xC4, 0x20};
  PutOutBlock(8, kNumber);
}

namespace {

// The next record of a group that the writer reads itself: text bytes, hidden
// blocks and Unicode runs are passed over. False at the end of the source.
bool nextGroupRecord() {
  while (!Done && ErrType == 0) {
    if (GetIn() != 0 || Done) continue;
    GetControl();
    if (CCode1 == HIDE_BLK)
      SkipControl();
    else if (CCode1 == VDUNICOD)
      SkipUnicode();
    else
      return true;
  }
  return false;
}

int32_t* columnPair(int column) { return column >= 1 && column <= kWp5Columns ? g5.newsCol[column - 1] : nullptr; }

}  // namespace

void ColumnRecord(int code) {
  Wp5State& s = g5.StateCurr;
  int b = BControl;
  switch (code) {
    case COLDEF:
      s.column = uint8_t(b);
      // Owp5DefineColumns reads the following records itself up to the closing COLDEF, so their
      // COLPOSIT and COLWIDTH do not reach the cases below.
      if (s.column == 1 && s.columnAlign == 0) Owp5DefineColumns(0, 1);
      break;
    case COLCONT:
      s.column = uint8_t(b);
      if (b == 0) s.lineEnd = s.pageLineEnd;
      if (s.column == 1 && s.columnAlign == 0)
        s.columnLeft = g5.newsCol[0][0];
      else if (s.columnAlign != 0 && columnPair(s.column))
        s.columnLeft = columnPair(s.column)[0];
      s.describeAll = 1;
      if (!s.paraOpen) PutExtraSpace(g5.FormatPend.lineSpacing, 0);
      break;
    case COLPOSIT: {
      int32_t v = SetWpuValue(g5.IndUnits);
      if (int32_t* c = columnPair(s.column)) c[0] = v;
      s.columnLeft = v;
      break;
    }
    case COLWIDTH: {
      int32_t w = SetWpuValue(g5.IndUnits);
      s.columnWidth = w;
      s.lineEnd = g5.PagePend.leftMargin + w;
      // The pair holds the left and right edges, so the position must come before the width: 1200
      // with a width of 3000 gives 1200 and 4200.
      if (int32_t* c = columnPair(s.column)) c[1] = c[0] + w;
      break;
    }
    case COLALIGN:
      s.columnAlign = uint8_t(b);
      break;
    case COLCLR:
      if (b == 0) {
        g5.colCount = 0;
        memset(g5.newsCol, 0, sizeof g5.newsCol);
      }
      break;
  }
}

// Reads a definition group and writes it as a single code. The caller's column is described first,
// a COLDEF in range moves to another, and one out of range, such as 0, ends the group.
void Owp5DefineColumns(int align, int column) {
  if (align != 0) return;
  Wp5State& s = g5.StateCurr;
  int current = column;
  bool end = false;
  while (!end && nextGroupRecord()) {
    switch (CCode1) {
      case COLDEF:
        if (BControl >= 1 && BControl <= kWp5Columns) {
          current = BControl;
        } else {
          if (current > g5.colCount) g5.colCount = uint8_t(current);
          end = true;
        }
        break;
      case COLPOSIT: {
        int32_t v = SetWpuValue(g5.IndUnits);
        if (current == 1) s.columnLeft = v;
        g5.newsCol[current - 1][0] = v;
        break;
      }
      case COLWIDTH: {
        int32_t w = SetWpuValue(g5.IndUnits);
        s.columnWidth = w;
        s.lineEnd = w + g5.PagePend.leftMargin;
        g5.newsCol[current - 1][1] = g5.newsCol[current - 1][0] + w;
        break;
      }
      default:
        break;
    }
  }
  if (g5.colCount == 0) return;
  // The count goes at 97 and the edges follow from 98 in 4 bytes a column, which leaves room for
  // 24 columns. The 198 written around the data adds the closing length, subfunction and code.
  uint8_t data[194] = {};
  data[97] = g5.colCount;
  for (int i = 0; i < kWp5Columns; i++) {
    PutWp5Short(data + 98 + 4 * i, g5.newsCol[i][0]);
    PutWp5Short(data + 100 + 4 * i, g5.newsCol[i][1]);
  }
  PutOutCh(0xD2);
  PutOutCh(0x01);
  PutOutShort(198);
  PutOutBlock(194, data);
  PutOutShort(198);
  PutOutCh(0x01);
  PutOutCh(0xD2);
}

// Without bit 0x04000000 the value is ignored. Bit 0x40000000 marks an index: 0x4400000F gives
// index 15 and so 7. Bit 0x80000000 marks three components, lowest byte first: 0x84332211 gives
// 0x11, 0x22, 0x33.
void TextColor(uint32_t value) {
  if (!(value & 0x04000000u)) return;
  if (value & 0x40000000u) {
    uint8_t index = value & 0xFF;
    Owp5WriteFontColor(index == 15 || index == 31 ? 7 : 1, nullptr, 2);
  } else if (value & 0x80000000u) {
    uint8_t rgb[3] = {uint8_t(value & 0xFF), uint8_t((value >> 8) & 0xFF), uint8_t((value >> 16) & 0xFF)};
    Owp5WriteFontColor(0, rgb, 0);
  }
}

void Owp5WriteFontColor(int value, const uint8_t* colour, int sub) {
  if (sub == 2) {
    uint8_t code[10] = {0xD1, 0x02, 0x06, 0x00, 0x00, uint8_t(value), 0x06, 0x00, 0x02, 0xD1};
    PutOutBlock(10, code);
    return;
  }
  uint8_t code[14] = {0xD1, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x00, colour[0], colour[1], colour[2],
                      0x0A, 0x00, 0x00, 0xD1};
  PutOutBlock(14, code);
}

void PutMerge(int kind) {
  if (g5.InMicrodoc) return;
  static constexpr struct {
    const char* text;
    int width;
  } kMerge[4] = {{"\x02", 2}, {"{{date}}", 6}, {"{{time}}", 5}, {"{{date & time}}", 10}};
  if (kind < 0 || kind > 3) return;
  PutOutString(kMerge[kind].text);
  g5.StateCurr.linePos += kMerge[kind].width * g5.StateCurr.digitWidth;
}

// A record with 1 adds a piece and a record with 0 writes the entry. A zero byte parts the first
// piece from the second, and later ones are joined on with a space.
void PutIndexTok() {
  if (g5.InMicrodoc) return;
  int b = BControl;
  if (b == 1 && Control[1] > 1) {
    int n = Control[1] - 1;
    const uint8_t* text = Control + 3;
    if (n > 0 && text[n - 1] == 0) n--;
    if (!g5.InIndex) {
      g5.InIndex = 1;
      g5.IndexPos = 0;
      g5.SecondIndex = 0;
      g5.IndexOverflow = 0;
    } else if (!g5.IndexOverflow) {
      // The separator is counted before it is stored, so a piece that does not fit leaves none
      // behind. Further pieces are then dropped, and the entry is written with what fitted.
      if (g5.IndexPos + 1 + n > kWp5IndexMax) {
        g5.IndexOverflow = 1;
      } else if (!g5.SecondIndex) {
        g5.IndexText[g5.IndexPos++] = 0;
        g5.SecondIndex = 1;
      } else {
        g5.IndexText[g5.IndexPos++] = ' ';
      }
    }
    if (g5.IndexOverflow) return;
    if (g5.IndexPos + n > kWp5IndexMax) {
      g5.IndexOverflow = 1;
      return;
    }
    memcpy(g5.IndexText + g5.IndexPos, text, size_t(n));
    g5.IndexPos += n;
  } else if (b == 0) {
    if (!g5.InIndex || g5.IndexPos == 0) {
      g5.InIndex = 0;
      return;
    }
    // An entry without a second part gets a zero byte after its text, hence 5: five bytes of text
    // give 10, with the zero, the closing length, the subfunction and the code.
    int len = g5.IndexPos + (g5.SecondIndex ? 4 : 5);
    PutOutCh(0xD7);
    PutOutCh(0x03);
    PutOutShort(len);
    PutOutBlock(g5.IndexPos, g5.IndexText);
    if (!g5.SecondIndex) PutOutCh(0);
    PutOutShort(len);
    PutOutCh(0x03);
    PutOutCh(0xD7);
    g5.InIndex = 0;
  }
}

void ProcessAnumber() {
  if (CCode1 == ANUMVAL && g5.InFormat) {
    SkipControl();
  } else if ((CCode1 == ANUMREF || CCode1 == ANUMBER) && g5.StartingFootnote) {
    SkipControl();
  }
}

void SetUserOpts() {
  uint8_t* o = g5.WpfBoxOpts;
  o[1] = o[130] = 8;
  o[127] = 1;
  PutWp5Short(o + 128, 128);
  o[131] = 0xD2;
  PutOutBlock(132, o);
  g5.UserOptsSet = 1;
}

// Style 6 adds no line. Styles other than 8, 9 and 10 go by thickness, so 30 gives 5. The code
// fills half of byte 68 or 69: side 3 with code 5 adds 0x50 to byte 68.
void Owp5DefineBorder(int side, int style, int32_t thickness) {
  int code;
  switch (style) {
    case 6: return;
    case 8: code = 2; break;
    case 9: code = 3; break;
    case 10: code = 4; break;
    default: code = thickness <= 23 ? 1 : thickness <= 43 ? 5 : 6; break;
  }
  uint8_t* o = g5.WpfBoxOpts;
  if (side == 3) o[68] |= uint8_t(code << 4);
  else if (side == 5) o[68] |= uint8_t(code);
  else if (side == 4) o[69] |= uint8_t(code);
  else o[69] |= uint8_t(code << 4);
}

void Owp5ProcessParagraphBorder() {
  // SetUserOpts and Owp5DefineBorder work on the shared box buffers, so these are copied first and
  // put back at the end, whether the group closed or not. Otherwise this border's lines and shade
  // would stay in them.
  uint8_t start[sizeof g5.WpfBoxStart], opts[sizeof g5.WpfBoxOpts], end[sizeof g5.WpfBoxEnd];
  memcpy(start, g5.WpfBoxStart, sizeof start);
  memcpy(opts, g5.WpfBoxOpts, sizeof opts);
  memcpy(end, g5.WpfBoxEnd, sizeof end);
  int side = 0, style = 7;
  int32_t thickness = 12, width = 0, height = 0;
  bool colourSeen = false;
  bool closed = false;
  while (!closed && nextGroupRecord()) {
    switch (CCode1) {
      case PATTERN: {
        static constexpr uint8_t kShade[7] = {10, 25, 40, 100, 55, 70, 85};
        g5.WpfBoxOpts[67] = BControl >= 14 && BControl <= 20 ? kShade[BControl - 14] : 0;
        break;
      }
      case GRSIZE:
        GetXYval(&width, &height);
        break;
      // One record type has three uses: 1 to 5 choose the side, higher values the style, and 0
      // applies the side described so far and returns to the defaults for the next.
      case B_TYPE:
        if (BControl >= 1 && BControl <= 5) {
          side = BControl;
        } else if (BControl > 5) {
          style = BControl;
        } else {
          Owp5DefineBorder(side, style, thickness);
          side = 0;
          style = 7;
          thickness = 12;
          colourSeen = false;
        }
        break;
      case GRTHICK:
        thickness = LControl;
        break;
      case COLOR: {
        uint32_t v = uint32_t(LControl);
        if (!(v & 0x02000000u) || colourSeen) break;
        if ((v & 0x40000000u) && ((v & 0xFF) == 15 || (v & 0xFF) == 31)) {
          style = 6;
          thickness = 0;
        }
        colourSeen = true;
        break;
      }
      case BORDER:
        if (BControl == 0 || BControl == 13) {
          style = 6;
          thickness = 0;
          colourSeen = true;
        }
        break;
      case OBJ_BORD:
        closed = true;
        break;
      default:
        break;
    }
  }
  if (closed) {
    uint8_t* b = g5.WpfBoxStart;
    b[1] = 3;
    g5.WpfBoxEnd[2] = 3;
    g5.NextUserBox++;
    PutWp5Short(b + 4, g5.NextUserBox * 32 + 1);
    // SetUserOpts raises the flag, but the options it writes here are for this border alone, so
    // the earlier value is put back.
    int wasSet = g5.UserOptsSet;
    SetUserOpts();
    g5.UserOptsSet = wasSet;
    // The box code has 121 bytes and its closing part 4; less the 4 bytes up to the end of the
    // length field, that again makes 121.
    PutWp5Short(b + 2, 121);
    PutWp5Short(g5.WpfBoxEnd, 121);
    b[6] = 10;
    b[7] = 0xB0;
    PutWp5Short(b + 8, width);
    PutWp5Short(b + 10, height);
    memcpy(b + 38, b + 8, 4);
    memset(b + 12, 0, 4);
    memset(b + 32, 0, 4);
    memset(b + 42, 0, 2);
    PutWp5Short(b + 44, 100);
    PutWp5Short(b + 46, 100);
    b[52] = 0;
    PutOutBlock(121, b);
    PutOutBlock(4, g5.WpfBoxEnd);
  }
  memcpy(g5.WpfBoxStart, start, sizeof start);
  memcpy(g5.WpfBoxOpts, opts, sizeof opts);
  memcpy(g5.WpfBoxEnd, end, sizeof end);
}
