// The Interleaf writers' entry, text writer, record dispatcher, start-up and
// final assembly: the body goes to a temporary stream while the declarations
// are gathered, and the target is put together from the declarations, the
// header/footer stream, the master stream and the body at the end.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kvbytes.h"
#include "oil.h"
#include "vdio.h"
#include "vdunits.h"
#include "vif.h"
#include "vifrec.h"

namespace oilw {

// Runs a conversion from the first byte to the assembled target, with all state in this one
// object. Oil5ReadInput and OilReadInput start the later and the early writer; both go through
// OilNestedRead, which also serves the inner passes over table cells, notes, headers and
// micro-documents. OilProcessInput splits the input into text for ProcessText and records for
// ProcessControl, which change pending properties or start nested parts. Each inner pass shares
// oil with the outer one, so it resets what it must not inherit. OilEndInterleaf puts the streams
// together once, at the end of the outermost pass.
OilState oil;

namespace {

// The paragraph properties in force before the input sets its own. InitInterleaf copies them to
// the default, current, pending and initial sets and to the first class, so a change here reaches
// all five.
OilComp compDefault() {
  OilComp c{};
  strcpy(c.name, "para");
  strcpy(c.src, "para");
  c.lineSpacing = 139;
  c.fontNum = 1;
  c.align = 3;
  c.hyphMode = 2;
  c.hyphMax = 5;
  DefaultTabs(c);
  c.font = 0;
  c.widow = c.orphan = 2;
  c.allowWithin = c.allowAfter = 1;
  c.colour = 7;
  return c;
}

// The page before any page record. The text width that follows from it is 8500 - 1400 - 1400 =
// 5700, which InitInterleaf takes as the first right limit.
OilPage pageDefault() {
  OilPage p{};
  p.top = 1000;
  p.bottom = 1100;
  p.left = 1400;
  p.right = 1400;
  p.width = 8500;
  p.height = 11000;
  p.columns = 1;
  p.startPage = 1;
  p.stretch = 2048;
  p.shrink = 512;
  p.frameStretch = 102;
  p.lineStretch = 1101;
  p.depthBreak = 95;
  p.depthNoBreak = 90;
  p.vertJust = p.feather = p.vertJustPages = p.balance = 1;
  return p;
}

// The version argument of toil: "d.d", then "b" and "s" as the fourth and
// fifth characters. A text of another form keeps the default version.
void readEarlyVersion() {
  if (ArgC <= 4 || !ArgV[4]) return;
  const char* a = ArgV[4];
  size_t n = strlen(a);
  if (n >= 3 && isdigit(uint8_t(a[0])) && isdigit(uint8_t(a[2]))) oil.GraphVersion = (a[0] - '0') * 10 + (a[2] - '0');
  if (n >= 4 && (a[3] == 'b' || a[3] == 'B')) oil.BsFontsUsed = true;
  if (n >= 5 && (a[4] == 's' || a[4] == 'S')) oil.PsFontsUsed = true;
}

void InitInterleaf() {
  oil.TempFile = tmpfile();
  oil.TempFile2 = tmpfile();
  oil.TempFile3 = tmpfile();
  // Nothing has been written yet when a stream cannot be had. Those that did open stay in oil
  // until closeStreams runs.
  if (!oil.TempFile || !oil.TempFile2 || !oil.TempFile3) {
    ReportError(VD_ERR_OPEN_DST);
    return;
  }
  oil.Prop.avgWidth = 69;
  oil.prevPcols = oil.currPcols = 1;
  if (oil.Early) {
    // Comes before any output, because the version chooses the text of the opening line and the
    // flags it sets choose the font table.
    readEarlyVersion();
    int v = oil.GraphVersion;
    if (v == 35 || v == 36) oil.DosVersion = true;
    if (v == 31 || v == 35 || v == 36) oil.MaxCompName = 9;
  } else if (ArgC > 4 && ArgV[4]) {
    oil.ilVersion = atoi(ArgV[4]);
  }
  // The version line is the one thing that goes to the target at once. From SetOutTemp on, the
  // output is the body, held back until the declarations are complete.
  SetOutStd();
  PutOutString("<!OPS, Version = ");
  if (oil.Early)
    PutOutString(oil.GraphVersion > 39 ? "6.4>" : "5.2>");
  else
    PutOutString(oil.ilVersion > 59 ? "8.3>" : "8.0>");
  if (oil.Early && !oil.PsFontsUsed)
    SetCxFonts();
  else
    SetPsFonts();
  UnicodeFlag(UNI_NAMES);
  // Taken after the font table is set up, as it copies that table's first entry.
  oil.NextFont = oil.FontList[0];
  oil.xRefStr[0] = 0;
  PutLineEnd(2);
  OilComp def = compDefault();
  oil.CompPropDef = def;
  oil.CompPropCurr = oil.CompPropPend = oil.CompPropInit = def;
  oil.PagePropCurr = oil.PagePropPend = pageDefault();
  SetOutTemp();
  oil.StdRMaxPos = oil.Prop.rightLimit =
      oil.PagePropCurr.width - oil.PagePropCurr.left - oil.PagePropCurr.right;
  PutLineEnd(1);
  // The default paragraph is entered as class 0, so the list has an entry from the start.
  oil.Classes.push_back(def);
  oil.CurrFont = 0;
  oil.NextFont = oil.FontList[0];
  SetColThous();
  oil.NewComp = 1;
  oil.NewPage = def.newPage;
  oil.hdrHeight = oil.ftrHeight = 750;
  if (!oil.Early) VdSetDstUnits(72, vdUnits[2], vdUnits[2], vdUnits[2], vdUnits[2]);
}

// Writes one yes-or-no property of a declaration.
void yesNoLine(const char* name, bool yes) {
  PutPropName(name);
  PutOutString(yes ? "Yes" : "No");
}

// Called when the whole body has been read, since page and document properties can change until
// then. The double-sided line is set by its own property or by a first-page setting.
void Oil5WriteDocument() {
  PutOutString("<!Document");
  yesNoLine("Header Page", oil.DocProp[0]);
  yesNoLine("Double Sided", oil.DocProp[1] || oil.PagePropCurr.firstPage != 0);
  if (oil.Early) yesNoLine("Manual Sheet Feed", oil.DocProp[2]);
  yesNoLine("Print Rev Bars", oil.DocProp[3]);
  yesNoLine("Print Strikes", oil.DocProp[4]);
  yesNoLine("Print Underlines", oil.DocProp[5]);
  PutPropName("Final Output Device");
  PutStrOperand(oil.FinalOutput);
  if (!oil.Early) {
    PutPropName("Default Printer");
    PutOutString("ps");
  }
  PutOutCh('>');
  PutLineEnd(1);
}

// Each pointer is cleared after its file, so a second call finds nothing to close.
void closeStreams() {
  for (FILE** f : {&oil.TempFile, &oil.TempFile2, &oil.TempFile3}) {
    if (*f) fclose(*f);
    *f = nullptr;
  }
}

}  // namespace

// Puts the stops 750 apart beginning at 0, so slot 3 lies at 2250, and clears kind and fill of
// every slot. The count left at the end is one less than the number of slots.
void DefaultTabs(OilComp& c) {
  c.tabCount = kOilMaxTabs + 1;
  for (int i = 0; i < kOilTabSlots; ++i) {
    c.tabKind[i] = 0;
    c.tabFill[i] = 0;
    c.tabPos[i] = 750 * i;
  }
  c.tabCount = kOilTabSlots - 1;
}

// The streams are closed before the state is replaced, because the assignment would lose their
// pointers. The mode is stored after it for the same reason: anything set earlier would be wiped.
void OilReset(bool early) {
  closeStreams();
  OilDropChannels();
  oil = OilState{};
  oil.Early = early;
  if (early) {
    // The version when the argument gives none; readEarlyVersion may replace it.
    oil.GraphVersion = 40;
  }
  // The colour table starts with eight greys from white to black.
  static const uint8_t kGreys[8] = {255, 247, 239, 223, 191, 127, 64, 0};
  for (int i = 0; i < 8; ++i) oil.RgbMap[i][0] = oil.RgbMap[i][1] = oil.RgbMap[i][2] = kGreys[i];
  oil.colorCount = 8;
  // Unit 2 is the one SetThousValue passes through without scaling.
  oil.Prop.fontUnit = oil.Prop.tabUnit = oil.Prop.indUnit = oil.Prop.pageUnit = oil.Prop.lineUnit = 2;
  oil.Prop.avgWidth = 69;
  oil.Prop.tabChar = '.';
}

// Gives back the byte just read. If that read raised Done, lowering Done is enough; otherwise the
// position goes back by one. It is good for one byte, so two calls in a row do not give back two.
void PutBackIn() {
  if (Done)
    Done = 0;
  else
    IRead--;
}

// Converts the current record's value to the writers' own measure, rounding to nearest for
// positive values: 600 in unit 1, 1440 in unit 7 and 1200 in unit 12 all give 1000. The products
// are formed in 64 bits. An unknown unit gives 0.
int32_t SetThousValue(int unitCode) {
  long long v = LControl;
  switch (unitCode) {
    case 0:
    // These units count columns, so the record's byte is multiplied by the width set by record
    // 0x09.
    case 9: return OilCoord(static_cast<long long>(BControl) * oil.TabColSize);
    case 1: return OilCoord((v * 10 + 3) / 6);
    case 2: return OilCoord(v);
    case 7: return OilCoord((v * 25 + 18) / 36);
    case 12: return OilCoord((v * 5 + 3) / 6);
    default: return 0;
  }
}

int32_t UnitValue(int unitCode) { return SetThousValue(unitCode); }

// Returns 1 when the byte was dealt with and 0 when the run of text should stop. XPos advances by
// an average width, an estimate and not the true width of the character.
int WriteTextChar(int c) {
  int32_t w = oil.Prop.avgWidth;
  switch (c) {
    case 0:
      // A zero byte begins a record. It is given back so that OilProcessInput reads it again and
      // hands the record to ProcessControl.
      PutBackIn();
      return 0;
    case 1: case 2: case 3: case 11: case 12: case 30: case 31:
      if (oil.Early) {
        static const char* const kCmd[32] = {nullptr, "#1", "#13", "#4", nullptr, nullptr, nullptr, nullptr,
                                             nullptr, nullptr, nullptr, "#107", "#1f"};
        const char* cmd = c == 30 ? "#1e" : c == 31 ? "SP" : kCmd[c];
        PutStreamString(cmd);
      } else {
        PutVifExtChar(c);
      }
      oil.XPos += w;
      return 1;
    case 4:
      PutStreamString("#7f");
      oil.InDQuote = 1;
      oil.XPos += w;
      return 1;
    case 8: case 29:
      oil.XPos += w;
      return 1;
    case 10:
      // Outside a paragraph there is no line to break, so the line's height is saved up as extra
      // space instead.
      if (oil.InParagraph)
        PutHardReturn();
      else
        oil.ExtraSpace += oil.CompPropPend.lineSpacing;
      oil.XPos += w;
      return 1;
    case 13:
      if (!oil.InFormat) EndPara();
      return 1;
    case 32:
      PutSpace();
      oil.XPos += w;
      return 1;
    case 34:
      // A quote right after a digit, as in 5", is written plainly and does not open or close a
      // quotation. Otherwise quotes alternate: the first goes out as the opening command and sets
      // InDQuote, the next closes it.
      if (isdigit(oil.LastChOut)) {
        PutOutCh('"');
      } else if (oil.InDQuote) {
        PutOutCh('"');
        oil.InDQuote = 0;
      } else {
        PutStreamString("#7f");
        oil.InDQuote = 1;
      }
      oil.XPos += w;
      return 1;
    case 46:
      // The first point after such a tab marks the place where the number is aligned, so the
      // position jumps to the tab's end. The point itself counts for half a character: with 69, 69
      // - 34 = 35.
      if (oil.TabPending == 3) {
        oil.TabPending = 0;
        oil.XPos = oil.EndTabPos;
      }
      PutOutCh('.');
      oil.XPos += w - w / 2;
      return 1;
    case 60:
      // A single bracket opens a command in the target, so one in the text is doubled.
      PutOutString("<<");
      oil.XPos += w;
      return 1;
    default:
      if (c >= 33 && c <= 126) {
        PutOutCh(c);
        oil.XPos += w;
        return 1;
      }
      // A byte with no case here is not given back: it is dropped, and the run ends.
      return 0;
  }
}

// The next byte of the input, or -1 at its end. The last byte comes with Done
// set; a read from the end itself gives no byte.
int OilGet() {
  long before = IRead;
  int c = GetIn();
  return Done && before > ILast ? -1 : c;
}

// Characters that stand for themselves in the output.
// The bytes that go out as they come: printable, and none of the quote, the
// point and the bracket the text writer treats apart.
struct PlainChars {
  bool is[256] = {};
  constexpr PlainChars() {
    for (int c = 33; c <= 126; ++c) is[c] = c != '"' && c != '.' && c != '<';
  }
};
constexpr PlainChars kPlain;
inline bool plainChar(uint8_t c) { return kPlain.is[c]; }

int ProcessText() {
  // A header's text after a graphic, with no paragraph start of its own,
  // opens the header's text frame again as that start would.
  if (oil.InHOF && !oil.inHOFtext && !oil.inHOFgraphic) ReopenHofText();
  StartText();
  while (!ErrType) {
    // A run of plain characters inside the buffer goes out in one piece.
    // Spaces join it while the line has room (a space at column 66 or later
    // ends the line).
    if (!Done && IRead >= 0 && IRead < ILimit && plainChar(InBuf[IRead])) {
      long end = IRead;
      const long start = IRead;
      const int column = oil.Column;
      while (end < ILimit) {
        uint8_t c = InBuf[end];
        // Beginning at column 60, a space is taken up to four characters into the run (60 + 4 + 1
        // = 65); at five the run stops and PutSpace deals with the space. The run has to begin
        // with a plain character, so it is not empty.
        if (!plainChar(c) && (c != ' ' || column + int(end - start) + 1 >= 66)) break;
        ++end;
      }
      PutOutRun(reinterpret_cast<const char*>(InBuf + IRead), size_t(end - IRead));
      // The same advance that WriteTextChar would make for each character, spaces included.
      oil.XPos += int32_t(end - IRead) * oil.Prop.avgWidth;
      IRead = end;
      continue;
    }
    int c = OilGet();
    if (c < 0) break;
    bool last = Done != 0;
    if (!WriteTextChar(c)) break;
    // The text after a paragraph's end begins the next paragraph, with its own
    // look at the tab stops it uses.
    if (last || Done || c == 13) break;
  }
  return ErrType;
}

namespace {

// Handles the records with code 0xFF, told apart by their second code.
void extendedRecord() {
  OilFrame& f = oil.FramePropCurr;
  // The arguments after the second code. A record without its byte reads 0, as
  // the stream's own byte value does.
  const KvByteReader args(Control + 3, size_t(VifArgLength()));
  int b = args.u8AtOr(0, 0);
  switch (CCode2) {
    // Collects what the input supports. Bit 1 (colours) and bit 2 (extended patterns) decide which
    // fields the graphic writers trust, and bit 8 is needed before record 0xD0 is used.
    case 0x00:
      if (b == 2) oil.ilSupport |= 1;
      else if (b == 3) oil.ilSupport |= 4;
      else if (b == 6) oil.ilSupport |= 2;
      else if (b == 8) oil.ilSupport |= 8;
      break;
    case 0x4E: f.horRef = uint8_t(b); break;
    case 0x4F: f.vertRef = uint8_t(b); break;
    case 0x57: f.anchor = uint8_t(b); break;
    case 0x53:
      if (b >= 2 && b <= (oil.Early ? 7 : 9)) f.wrap = uint8_t(b);
      break;
    case 0x58:
      f.clipping = uint8_t(b);
      // Turning clipping on clears the distances, so the side records have to follow this one.
      if (b) memset(f.clip, 0, sizeof f.clip);
      break;
    case 0x59: {
      // The side and its distance; a record too short for both sets no side.
      if (!args.fits(0, 8)) break;
      int32_t side = int32_t(args.le32At(0));
      int32_t v = int32_t(args.le32At(4));
      // Sides 1, 4 and 8 go to slots 0, 2 and 3; all others share slot 1.
      int i = side == 1 ? 0 : side == 4 ? 2 : side == 8 ? 3 : 1;
      f.clip[i] = v;
      break;
    }
    case 0x52:
      if (b == 1) {
        oil.inCaption = 1;
      } else if (b == 0) {
        if (!oil.Early && oil.InMicrodocument && oil.mdocDepth > 0) {
          // Cleared before the call because MicrodocEnd leaves by an exception while a block is
          // being read, and the line after it would not be reached.
          oil.inCaption = 0;
          MicrodocEnd();
        }
        oil.inCaption = 0;
      }
      break;
    default: break;
  }
}

// Codes the early writer has no use for. The record has already been read in full when this is
// asked, so returning at once drops it cleanly.
bool earlyIgnores(int code) {
  switch (code) {
    case 0x07: case 0x49: case 0x4A: case 0x4B: case 0x4C: case 0x80: case 0x85:
    case 0xC1: case 0xC2: case 0xC6: case 0xC7:
      return true;
    default:
      return false;
  }
}

// Record 0x00 sets all five units together, so a single unit has to be changed after it. The later
// writer passes the unit on to the shared converter too.
void unitRecord(int code) {
  int b = BControl;
  if (!oil.Early) VdSetSrcUnit(code, b);
  OilProps& p = oil.Prop;
  switch (code) {
    case 0x00: oil.DefUnits = p.fontUnit = p.tabUnit = p.indUnit = p.pageUnit = p.lineUnit = b; break;
    case 0x01: p.fontUnit = b; break;
    case 0x02: p.lineUnit = b; break;
    case 0x03: p.pageUnit = b; break;
    case 0x04: p.tabUnit = b; break;
    case 0x06: p.indUnit = b; break;
    default: break;
  }
}

// Decides whose property this is. In the early writer a record before the first format, component
// or frame belongs to the page; after that, and in the later writer throughout, it belongs to the
// paragraph.
void hyphRecord(int code) {
  uint8_t b = BControl;
  if (oil.Early && !(oil.CompsStarted || oil.InFormat || oil.InFrame)) {
    // Before the first format call the values are the page's.
    if (code == 0xD8)
      oil.PagePropCurr.hyphenation = b != 0;
    else
      oil.PagePropCurr.consecHyph = b;
    return;
  }
  OilComp& c = oil.InFormat && !oil.Early ? oil.CompPropCurr : oil.CompPropPend;
  if (code == 0xD8) {
    c.hyphMode = b;
    // Within a format the pending set is kept in step, so the value also holds for the text that
    // follows.
    if (oil.InFormat) oil.CompPropPend.hyphMode = b;
    // One hyphenated paragraph is enough to switch hyphenation on for the page.
    if (b && !oil.Early) oil.PagePropCurr.hyphenation = 1;
  } else {
    c.hyphMax = b;
    if (oil.InFormat) oil.CompPropPend.hyphMax = b;
    if (!oil.Early) oil.PagePropCurr.consecHyph = 0;
  }
}

}  // namespace

// Reads one record and acts on it. Most cases store a property for later; those that write text or
// numbers test InFormat first, since a format definition must not put anything into the body.
void ProcessControl() {
  GetControl();
  int code = Control[0];
  if (Display > 1)
    printf("Control %.2x, Len = %d, Bval = %.2x, Lval = %.8lx.\n", code, Control[1], BControl,
           (unsigned long)uint32_t(LControl));
  if (oil.Early && earlyIgnores(code)) return;
  int b = BControl;
  OilProps& p = oil.Prop;
  OilComp& pend = oil.CompPropPend;
  switch (code) {
    case 0x00: case 0x01: case 0x02: case 0x03: case 0x04: case 0x06:
      unitRecord(code);
      break;
    case 0x07:
      VdSetSrcUnit(code, b);
      break;
    case 0x09:
      if (!oil.Early) VdSetSrcUnit(code, b);
      oil.TabColSize = UnitValue(oil.DefUnits);
      break;
    case 0x10: PutOutAttr(b); break;
    case 0x11: {
      const char* s = SControl;
      if (!oil.Early && strlen(s) <= 1) s = "Times";
      PutOutFace(s);
      break;
    }
    case 0x12: PutOutSize(LControl); break;
    case 0x16: OilProcUnicode(); break;
    case 0x17:
      if (!oil.InFormat) {
        if (oil.Early) {
          StartText();
          PutOutCh('?');
        } else {
          OilWriteSpecUni(IControl);
        }
        oil.XPos += p.avgWidth;
      }
      break;
    case 0x19: PutOutColor(uint32_t(LControl)); break;
    // The record says what is forbidden, the property what is allowed, hence the reversal.
    case 0x20: pend.allowWithin = b == 0 ? 1 : 0; break;
    case 0x21: PutOutSpacing(UnitValue(p.lineUnit)); break;
    case 0x22: PutOutEndSpacing(UnitValue(p.lineUnit)); break;
    case 0x23:
      if (!oil.InFormat)
        PutImmedSpaceCode(UnitValue(p.lineUnit));
      else
        PutOutBegSpacing(UnitValue(p.lineUnit));
      break;
    case 0x24: PutOutBegSpacing(UnitValue(p.lineUnit)); break;
    case 0x26: oil.PagePropCurr.stretch = int16_t(IControl); break;
    case 0x27: oil.PagePropCurr.shrink = int16_t(IControl); break;
    case 0x28: oil.PagePropCurr.frameStretch = int16_t(IControl); break;
    case 0x29: oil.PagePropCurr.lineStretch = int16_t(IControl); break;
    case 0x2A: SetVertProperties(b); break;
    case 0x2B: oil.PagePropCurr.depthBreak = int16_t(IControl); break;
    case 0x2C: oil.PagePropCurr.depthNoBreak = int16_t(IControl); break;
    case 0x30: PutOutScript(b); break;
    case 0x36: case 0x38:
      if (!oil.InFormat)
        ProcessAutonumber(code);
      else
        SkipControl();
      break;
    case 0x37: case 0x39: case 0x3A: case 0x3B: case 0x3C: case 0x3D: case 0x3E: case 0x3F:
      ProcessAutonumber(code);
      break;
    case 0x40:
      p.leftBlock = UnitValue(p.indUnit);
      if (oil.Early) p.leftBlock = FixTabVal(p.leftBlock);
      oil.LeftIndSet = 1;
      break;
    case 0x41:
      p.rightBlock = UnitValue(p.indUnit);
      // The offset already in force on the right is added, so the indent is measured from the page
      // margin and not from the shifted one.
      pend.rightIndent = p.rightBlock + p.rmOffset;
      break;
    case 0x42:
      p.paraInd = UnitValue(p.indUnit);
      if (oil.Early) p.paraInd = FixTabVal(p.paraInd);
      oil.ParaIndSet = 1;
      break;
    case 0x43:
      p.hangInd = UnitValue(p.indUnit);
      if (oil.Early) p.hangInd = FixTabVal(p.hangInd);
      oil.HangIndSet = 1;
      break;
    case 0x44:
      if (!oil.InFormat) {
        int32_t v = UnitValue(p.indUnit);
        if (v > 0) {
          // An indent that comes to less than one unit would have no effect, so a space is written
          // to keep the words apart.
          int32_t t = FixTabVal(v);
          if (t < 1)
            PutSpace();
          else
            PutOutLTextInd(t);
        } else if (oil.TextIndentSet) {
          // Zero or less ends a text indent and brings back the margins remembered for the left
          // edge and the first line.
          pend.leftIndent = oil.LeftMargPos;
          pend.firstIndent = oil.LeftMargPos - oil.FirstLinePos;
          oil.TextIndentSet = 0;
        }
      }
      break;
    case 0x46: p.outdent = UnitValue(p.indUnit); break;
    case 0x49: case 0x4A: ProcXRef(SControl, b, code == 0x4A); break;
    case 0x4B: case 0x4C: ProcHyperText(SControl, b, code == 0x4C); break;
    case 0x4E: p.leader = uint8_t(b); break;
    case 0x4F:
      if (b > 18) break;
      if (b == 13)
        oil.PagePropCurr.orientation = 1;
      else if (b == 12)
        oil.PagePropCurr.orientation = 2;
      else if (b <= 11 && (!oil.InFrame || oil.InMicrodocument || oil.inCaption))
        PutOutAlign(b);
      else
        FramePlacement(b);
      break;
    case 0x50:
      // A frame inside a table cell that is not a frame cell is read over whole.
      if (b != 0 && oil.InCell && !oil.CellIsFrame) {
        SkipControl();
        break;
      }
      // Header text and the declarations are both closed before the frame opens.
      CloseHofText();
      if (!oil.Early && !oil.InHOF) EndDeclarations();
      SetFrame();
      break;
    case 0x51: SetGroup(); break;
    case 0x53:
      if (b == 0 && oil.InMicrodocument && oil.mdocDepth > 0) MicrodocEnd();
      break;
    case 0x56:
      oil.FramePropCurr.x = OilCoord(LControl);
      oil.FramePropCurr.y = OilCoord(YControl);
      break;
    case 0x57:
      // In a caption the size is not the frame's, and storing it would lose the frame's own.
      if (!oil.inCaption) {
        oil.FramePropCurr.width = OilCoord(LControl);
        oil.FramePropCurr.height = OilCoord(YControl);
      }
      break;
    case 0x5E: SetFrameProperties(b); break;
    case 0x60: case 0x61: case 0x62: case 0x63: case 0x64: case 0x65: case 0x68: case 0x69:
      PageRecord(code, UnitValue(p.pageUnit));
      break;
    case 0x66:
      // The record's length tells two uses apart: one byte is the numbering style, anything longer
      // is the prefix text. Record 0x67 is divided in the same way.
      if (Control[1] == 1)
        oil.PagePropCurr.numStyle = uint8_t(b);
      else
        snprintf(oil.PagePropCurr.prefix, sizeof oil.PagePropCurr.prefix, "%s", SControl);
      break;
    case 0x67:
      if (Control[1] == 1)
        oil.PagePropCurr.firstPage = uint8_t(b);
      else
        oil.PagePropCurr.startPage = int16_t(IControl);
      break;
    case 0x6A: SetPageProperties(b); break;
    case 0x6B: pend.widow = uint8_t(b > 16 ? 16 : b); break;
    case 0x6C: pend.orphan = uint8_t(b > 16 ? 16 : b); break;
    case 0x6D:
      if (!oil.InTbl) pend.straddle = uint8_t(b);
      break;
    case 0x70: case 0x71: case 0x72: case 0x73: case 0x74: case 0x75: case 0x7B: {
      if (oil.InTabDef) {
        // While a table of stops is being defined, the stops are set without the paragraph's left
        // indent, which is put back afterwards.
        int32_t keep = pend.leftIndent;
        pend.leftIndent = 0;
        SetTab(code);
        pend.leftIndent = keep;
      } else {
        SetTab(code);
      }
      break;
    }
    case 0x77: p.tabFill = uint8_t(b); p.leader = uint8_t(b); break;
    case 0x78:
      if (b)
        StartTabDef();
      else
        EndTabDef();
      break;
    case 0x79: ClearTabDef(); break;
    case 0x7A: p.tabChar = uint8_t(b); break;
    case 0x80:
      // Each record for column b closes the one before, whose start and width are still in oil.
      // With two columns, record 1 opens column 0, record 2 stores it in ilCols[0] and opens
      // column 1, and record 0 stores that in ilCols[1]. The bounds tests keep to the 20 places.
      if (b > 0) {
        oil.ColumnNumber = b - 1;
        oil.ColumnMax = b;
        if (b > 1 && b - 2 < 20) {
          oil.ilCols[b - 2][0] = oil.ColumnStart;
          oil.ilCols[b - 2][1] = oil.ColumnStart + oil.ColumnWidth;
        }
      } else {
        if (oil.ColumnNumber >= 0 && oil.ColumnNumber < 20) {
          oil.ilCols[oil.ColumnNumber][0] = oil.ColumnStart;
          oil.ilCols[oil.ColumnNumber][1] = oil.ColumnStart + oil.ColumnWidth;
        }
        oil.ColumnNumber = 0;
        oil.ColumnStart = oil.ilCols[0][0];
      }
      break;
    case 0x81:
      oil.ColumnNumber = b;
      if (b == 0) p.rightLimit = oil.StdRMaxPos;
      if (oil.Early) {
        if (b) oil.StartingCol = 1;
      } else {
        oil.ColumnChange = 1;
      }
      if (p.lmOffset < 0) p.lmOffset = 0;
      if (!oil.InParagraph) oil.ExtraSpace += pend.lineSpacing;
      break;
    case 0x82: oil.ColumnStart = UnitValue(p.indUnit); break;
    case 0x83:
      oil.ColumnWidth = UnitValue(p.indUnit);
      // The early writer measures within the column, the later one from the page's edge, so the
      // later limit includes the column's start.
      p.rightLimit = oil.Early ? oil.ColumnWidth : oil.ColumnStart + oil.ColumnWidth;
      break;
    case 0x84: oil.ColumnType = b; break;
    case 0x85: oil.ColumnStart = oil.ColumnMax = oil.ColumnNumber = 0; break;
    case 0x89:
      if (b != 0) {
        if (!oil.Early && !oil.InHOF) EndDeclarations();
        if (oil.InFrame || (oil.Early && oil.GraphVersion < 40)) {
          SkipControl();
        } else {
          // The early writer cannot write notes inside a table; they are gathered in tblFNs, which
          // starts empty for each table, and written when the table is done.
          oil.TableNum++;
          if (oil.Early) oil.tblFNs.clear();
          ProcessTable();
          if (oil.Early && !oil.tblFNs.empty()) WriteTblFootnotes();
        }
      } else if (oil.InTbl) {
        // Ends the pass over the table's contents by pretending the input is at its end. The code
        // that started the pass is left to go on.
        Done = 1;
      }
      break;
    case 0x8C:
      // A cell's end ends the pass over the cell's text (and that over a note
      // of the cell, which reads on to it); one outside any table (a damaged
      // record before it took the cell's start) is read over, so the text
      // after it is kept.
      if (oil.InCell || oil.InTbl || oil.InTblFootnotes) Done = 1;
      else if (VifIsZeroRecord()) ReportStrayGroupEnd("table cell");
      break;
    case 0x90: PutFootnoteNum(); break;
    case 0x91:
      if (int16_t(IControl) > 0) {
        if (oil.Early && oil.InTbl)
          RecordTblFootnote();
        else
          BeginFootnote();
      } else {
        EndFootnote();
      }
      break;
    case 0x92: oil.FTNposit = b; break;
    case 0x93: oil.FTNnumb = b; break;
    case 0xA1:
      if (b)
        BeginHOF(b);
      else
        EndHOF();
      break;
    case 0xB0: PutUnderscore(b); break;
    case 0xB1: case 0xD4: PutStrikeout(b); break;
    case 0xC0:
      if (!oil.InFormat) {
        StartText();
        PutMergeCode(b);
        oil.XPos += p.avgWidth;
      }
      break;
    case 0xC1: oil.dateForm = uint8_t(b); break;
    case 0xC2: oil.timeForm = uint8_t(b); break;
    case 0xC6: oil.dateSep = uint8_t(b); break;
    case 0xC7: oil.timeSep = uint8_t(b); break;
    case 0xC4: case 0xC5: PutQuotedString(SControl); break;
    case 0xD0:
      if (b == 1 && (oil.ilSupport & 8) && !oil.Early)
        snprintf(pend.toc, sizeof pend.toc, "%s", SControl + 1);
      break;
    case 0xD1:
      if (!oil.InFormat) {
        // The name is the record's: starting the text may read records ahead.
        const std::string name = SControl;
        StartText();
        PutSpecString(name.c_str());
        oil.XPos += p.avgWidth;
      }
      break;
    case 0xD3: pend.revision = uint8_t(b); break;
    case 0xD5: EndPage(); break;
    case 0xD6:
      // The same record starts whatever is waiting for text: a note first, then a header's text
      // frame, then an ordinary paragraph.
      if (oil.FTNstarting) {
        StartFootnote();
      } else if (oil.InHOF && !oil.inHOFtext && !oil.inHOFgraphic) {
        ReopenHofText();
      } else if (!oil.InFormat) {
        StartPara();
      }
      break;
    case 0xD7:
      if (oil.InParagraph) PutSpace();
      break;
    case 0xD8: case 0xD9: hyphRecord(code); break;
    case 0xDA: PutIndexToken(); break;
    case 0xE0:
      if (b)
        BeginFormat();
      else
        EndFormat();
      break;
    case 0xE1: UseFormat(SControl); break;
    case 0xF0:
      Progname = b;
      if (b != 24) CheckMarginUsage();
      break;
    case 0x2D: case 0x35: case 0x88: case 0x8D: case 0x8E: case 0xA8: case 0xF2:
      SkipControl();
      break;
    case 0xFF: extendedRecord(); break;
    default: break;
  }
}

// Moves on to the next record and leaves it in Control, reading over text and extended characters
// on the way. False means the input or the conversion ended first.
bool OilNextRecord() {
  while (!Done && !ErrType) {
    int c = GetIn();
    if (c != 0 || Done) continue;
    GetControl();
    if (Control[0] == 0x16) {
      SkipUnicode();
      continue;
    }
    return true;
  }
  return false;
}

void OilUnreadRecord() {
  // A record takes three bytes more than its length says: the zero, the code and the length
  // itself. With length 4 the position goes back 7 bytes. That holds only while nothing has been
  // read since GetControl.
  long at = Itell() - (Control[1] + 3);
  // The record may have been the last of the input, in which case Done stands and would stop the
  // second reading.
  Done = 0;
  Iseek(at);
}

// The loop behind every pass, whole document or nested. It stops on Done, which a nested part may
// also raise itself.
int OilProcessInput() {
  while (!Done && ErrType == 0) {
    int c = OilGet();
    if (c < 0) break;
    if (c == 0) {
      if (!Done) ProcessControl();
    } else if (c == 13) {
      if (!oil.InFormat) EndPara();
    } else {
      // Noted before PutBackIn, which may lower Done. Text inside a format definition is not
      // written, so there the last byte simply ends the loop.
      bool last = Done != 0;
      if (!oil.InFormat) {
        PutBackIn();
        ProcessText();
      } else if (last) {
        break;
      }
    }
  }
  return ErrType;
}

// Has three ways in: an inner pass for a micro-document, a table or a note; a header or footer
// definition; and the whole document, which sets up the buffers. Each prepares its own state, and
// all share the reading below.
int OilNestedRead() {
  oil.StartingDoc = 1;
  bool micro = oil.InMicrodocument && oil.mdocDepth > 0;
  bool nested = micro || oil.InTbl || oil.InTblFootnotes;
  int32_t savedX = 0, savedLm = 0, savedRm = 0;
  int savedPara = 0, savedQuote = 0;
  if (nested) {
    OilProps& p = oil.Prop;
    // The inner text begins with no component, paragraph or quotation open, whatever the outer
    // text was doing. The values saved here are put back by the handler further down.
    oil.InComponent = oil.NewComp = 0;
    oil.ExtraSpace = 0;
    savedX = oil.XPos;
    savedLm = p.lmOffset;
    p.lmOffset = 0;
    savedRm = p.rmOffset;
    if (savedRm > 0) oil.CompPropPend.rightIndent -= savedRm;
    p.rmOffset = 0;
    savedPara = oil.InParagraph;
    savedQuote = oil.InDQuote;
    oil.InParagraph = oil.InDQuote = 0;
    // The inner text starts from the default paragraph, not from that of the text around it.
    oil.CompPropPend = oil.CompPropDef;
    if (micro) {
      oil.CompPropInit = oil.CompPropPend;
      // A micro-document takes the font, alignment and line marks that the graphic records before
      // it left behind. A size of 0 means none was given and keeps the current one.
      oil.NextFont.size = oil.GraphFont.size ? oil.GraphFont.size : oil.NextFont.size;
      oil.NextFont.number = 0;
      oil.NextFont.attr = oil.GraphFont.attr;
      if (oil.CalloutFace[0]) PutOutFace(oil.CalloutFace);
      PutOutAlign(oil.microDocAlign);
      oil.CompPropPend.underscore = uint8_t(oil.grOverBar ? 4 : oil.grUnderscore ? 1 : 0);
      oil.CompPropPend.strikeout = uint8_t(oil.grStrikeout);
    }
    // Leading paragraph ends are dropped, so the block does not open with empty paragraphs. The
    // first other byte is given back for the loop that follows.
    while (!Done) {
      int c = GetIn();
      if (c != 13) {
        PutBackIn();
        break;
      }
    }
    if (oil.InTblFootnotes) {
      // Restores the note as it was recorded while the table was being read, so that BeginFootnote
      // below finds the same number, tag and reading position.
      const OilState::TblNote& n = oil.tblFNs[size_t(oil.tblNoteIdx)];
      oil.InParagraph = 1;
      oil.FTNnumbered = 1;
      OilCopy(oil.AutoTagName, sizeof oil.AutoTagName, n.tag);
      oil.FTNval = n.val;
      oil.FTNnum = n.num;
      oil.ftnScan = n.scan;
      oil.ftnIsFrame = n.isFrame;
      oil.Autos.Preset("Footnotes");
      oil.AutoLevel = 1;
      // The list starts again when the note is number 1 but its value is not 1.
      if (n.num == 1 && n.val != 1) oil.AutoRestart = 1;
      BeginFootnote();
    }
  } else if (oil.InHOFDef == 1) {
    oil.Prop.rightLimit = oil.StdRMaxPos;
    oil.XPos = oil.LeftMargPos;
    Done = 0;
  } else {
    InitInBuf(1024);
    InitOutBuf(1024);
    // Tested before InitInterleaf, so input of the wrong type creates no streams. ILast below 2
    // means fewer than the three bytes compared.
    if (ILast < 2 || InBuf[0] != kVifSignature[0] || InBuf[1] != kVifSignature[1] ||
        InBuf[2] != kVifSignature[2])
      return ReportError(VD_ERR_TYPE);
    InitInterleaf();
    oil.Started = 1;
  }
  if (micro) {
    // Counts the reads that have this handler around them. MicrodocEnd throws only when the count
    // is above zero, so the exception has somewhere to land.
    ++oil.mdocReads;
    try {
      OilProcessInput();
      --oil.mdocReads;
    } catch (const OilMicrodocReturn&) {
      --oil.mdocReads;
      oil.XPos = savedX;
      oil.Prop.lmOffset = savedLm;
      oil.Prop.rmOffset = savedRm;
      if (savedRm > 0) oil.CompPropPend.rightIndent += savedRm;
      oil.InParagraph = savedPara;
      oil.InDQuote = savedQuote;
      // Passed on after the outer text's state is back, so that the code that began the block
      // learns of its end as well.
      throw;
    }
  } else {
    OilProcessInput();
  }
  // A pass over a table or its notes must not finish the document. For the others OilEndInterleaf
  // decides, and clearing Started there keeps the assembly to one time.
  if (!oil.InTbl && !oil.InTblFootnotes) OilEndInterleaf();
  return ErrType;
}

void MicrodocEnd() {
  // An end record with no text of a micro-document being read ends nothing.
  if (oil.mdocReads == 0) return;
  // StartingDoc still set means that the block's text has not begun, so a component is written for
  // it; otherwise the open paragraph is ended. Both have to happen before the throw.
  if (oil.StartingDoc)
    PutCompCall();
  else if (oil.InParagraph)
    EndPara();
  throw OilMicrodocReturn{};
}

// Does nothing during a header or footer definition, nor when start-up did not succeed, beyond
// closing the streams that did open.
void OilEndInterleaf() {
  if (oil.InHOFDef || !oil.Started) {
    if (!oil.Started) closeStreams();
    return;
  }
  // Lowered so that the last paragraph can be finished, and raised again once the target is
  // complete.
  Done = 0;
  EndPara();
  PutLineEnd(1);
  // The definitions go to their own streams first. The target, which so far holds the version
  // line, then receives the declarations, written from the tables as they stand after all the
  // input.
  SetOutTemp3();
  PutHOFDefinitions();
  PutLineEnd(1);
  SetOutTemp2();
  PutFrameDefinitions();
  PutLineEnd(1);
  if (!oil.Early) {
    Oil5tblWriteTblMasters();
    PutLineEnd(1);
  }
  SetOutStd();
  Oil5WriteDocument();
  PutLineEnd(1);
  Oil5WritePageDefinitions();
  PutLineEnd(1);
  PutFontDefinitions();
  PutLineEnd(1);
  Oil5WriteColorMap();
  PutAutonumDefinitions();
  PutLineEnd(1);
  Oil5WriteComponents();
  PutLineEnd(1);
  // The order of the finished document: headers and footers, then the masters, then the body. The
  // streams can be closed only after these copies.
  OilCopyChannel(3);
  OilCopyChannel(2);
  OilCopyChannel(1);
  PutLineEnd(1);
  closeStreams();
  oil.Started = 0;
  Done = 1;
}

// State is reset for a new document and kept for a call made while one is under way or a table is
// being read; a reset there would wipe the outer pass.
int Oil5ReadInput() {
  if (!oil.Started && !oil.InTbl) OilReset(false);
  return OilNestedRead();
}

// The early writer's entry, under the same condition. The mode passed to OilReset lasts for the
// whole conversion, inner passes included.
int OilReadInput() {
  if (!oil.Started && !oil.InTbl) OilReset(true);
  return OilNestedRead();
}

}  // namespace oilw
