// Frames of the Interleaf writers (Frame commands, master frames, text frames
// around nested text) and the notes, numbers and running heads that live in
// them: autonumbers and their stream declarations, references, footnotes, and
// page headers and footers written in a second pass at the end.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "oil.h"
#include "vdio.h"
#include "vdunits.h"
#include "vifrec.h"

namespace oilw {

namespace {

// Indexed by OilFrame::placement. The functions below write these indexes as bare numbers (6
// Bottom of Page, 7 Top of Page, 9 Underlay), so the order of the entries is fixed. DescribeFrame
// falls back to entry 0 for an index of 11 or more.
const char* const kPlacements[11] = {"At Anchor", "Bottom", "Following Anchor", "Following Text", "Footnote",
                                     "Top", "Bottom of Page", "Top of Page", "Overlay", "Underlay", "Side"};
// Indexed by OilFrame::sizeKind, again through bare numbers: 15 is Top Page Margin, 16 Bottom Page
// Margin and 20 Anchor.
const char* const kFrameSizes[21] = {
    "Contents", "Column", "Page", "Page Without Margins", "Page With Both Margins", "Page With Left Margin",
    "Page With Right Margin", "Page With Inner Margin", "Page With Outer Margin", "Page With Top Margin",
    "Page With Bottom Margin", "Left Page Margin", "Right Page Margin", "Inner Page Margin",
    "Outer Page Margin", "Top Page Margin", "Bottom Page Margin", "Gutter", "Left Gutter", "Right Gutter",
    "Anchor"};
const char* const kFrameAligns[8] = {"Left", "Right", "Center", "Inner", "Outer", "Top", "Bottom", "Baseline"};
const char* const kAlignList[4] = {"Left", "Right", "Center", "Both"};
// Turns the codes 8 to 18 of FramePlacement into kPlacements indexes: 14 gives 8, Overlay, and 9
// gives 3, Following Text. Lower codes are dealt with before the table is reached.
const uint8_t kPlaceMap[19] = {0, 0, 0, 0, 7, 6, 0, 0, 0, 3, 2, 0, 2, 2, 8, 9, 10, 2, 2};
// Indexed by kind, 1 to 8; entry 0 stands for no kind. Odd kinds are headers and even ones
// footers, which SetGroup relies on when it picks the height to raise.
const char* const kHOFmap[9] = {"", "Page Header", "Page Footer", "Left Page Header", "Left Page Footer",
                                "Right Page Header", "Right Page Footer", "First Page Header",
                                "First Page Footer"};
const char* const kSymbolTypes[5] = {"ARABIC", "UPPER ROMAN", "LOWER ROMAN", "UPPER ALPHA", "LOWER ALPHA"};

// The lengths are thousandths of an inch. Every field not set here is zero, so the name is empty
// and the frame is neither shared nor sized by its contents.
OilFrame frameDefault() {
  OilFrame f{};
  f.placement = 3;
  f.align = 3;
  f.height = 1000;
  f.width = 2000;
  f.sizeKind = 5;
  return f;
}

OilFrame footnoteFrame() {
  OilFrame f = frameDefault();
  strcpy(f.name, "Footnote");
  f.placement = 1;
  f.samePage = 1;
  f.heightContents = 1;
  return f;
}

void prop(const char* name) { PutPropName(name); }

void word(const char* name, const char* value) {
  prop(name);
  PutOutString(value);
}

int masterLimit() { return oil.Early ? 100 : 150; }

// Remembers the current frame for PutFrameDefinitions. A full list is reported as a loss for
// shared frames alone: their contents are written nowhere but in the master definition, while
// another frame still carries its own.
void StoreMasterFrame() {
  OilFrame& f = oil.FramePropCurr;
  if (oil.InMasterFrame == 2) return;
  if (int(oil.Masters.size()) >= masterLimit()) {
    if (f.shared) OilReportLoss(kLossMasterFrames);
    return;
  }
  // A shared frame's contents are noted by stream position and skipped now; PutFrameDefinitions
  // seeks back to them later.
  if (f.shared) {
    f.contentsPos = Itell();
    SkipControl();
  }
  size_t n = strlen(f.name);
  if (!(oil.Early && oil.InMasterFrame))
    for (const OilFrame& m : oil.Masters)
      if (strncmp(m.name, f.name, n) == 0) return;
  oil.Masters.push_back(f);
}

// The line height a font-size record gives, in thousandths of an inch.
int32_t SizeLineHeight(long v) {
  if (oil.Prop.fontUnit == 4) return int32_t((10 * v + 5) / 72);
  if (oil.Prop.fontUnit == 6) return v ? int32_t(10 * (1000 / v) + 50) : 0;
  return 250;
}

// The frame's vertical extent as the older writer estimates it from the
// stream's raw coordinates.
void ScanFrame(OilFrame& f) {
  long keep = Itell();
  int keepDone = Done;
  if (f.contentsPos) Iseek(f.contentsPos);
  int32_t top = 32000, bottom = 0, lineH = 230;
  // The scan starts inside the frame's group, so the depth begins at 1 and the group's own closing
  // record brings it to 0.
  int nest = 1;
  bool paraSeen = false, pointSet = false;
  while (nest > 0 && !Done && !ErrType) {
    int c = GetIn();
    // The first carriage return adds one line to the extent; later ones add nothing.
    if (c == 13 && !paraSeen) {
      bottom += lineH;
      paraSeen = true;
    }
    if (c != 0 || Done) continue;
    GetControl();
    switch (Control[0]) {
      case 0x50: nest += VifIsZeroRecord() ? -1 : 1; break;
      case 0x12:
        if (int32_t h = SizeLineHeight(LControl)) lineH = h;
        break;
      case 0x56:
        if (YControl < top) top = YControl;
        if (YControl > bottom) bottom = YControl;
        pointSet = true;
        break;
      case 0x16: SkipUnicode(); break;
      default: break;
    }
  }
  // Without any point, top still holds its starting 32000 and the extent would be far below zero.
  if (!pointSet) top = 0;
  int32_t extent = bottom - top;
  if (extent > f.height) f.height = extent + 300;
  Done = keepDone;
  Iseek(keep);
}

// The height of a header's or footer's text from here to its end or to the
// next frame in it: the text frame's top margin and its lines, each as high
// as the tallest font met. The frame record holds whatever frame came last,
// which is no measure of this text.
int32_t HofTextHeight() {
  long keep = Itell();
  int keepDone = Done;
  int32_t lineH = oil.CompPropPend.lineSpacing > 0 ? oil.CompPropPend.lineSpacing : 139;
  int lines = 0;
  bool text = false;
  while (!Done && !ErrType) {
    int c = GetIn();
    if (Done) break;
    if (c == 13 || c == 10) {
      ++lines;
      text = false;
      continue;
    }
    if (c != 0) {
      text = true;
      continue;
    }
    GetControl();
    if (Control[0] == 0x50 || (Control[0] == 0xA1 && BControl == 0)) break;
    if (Control[0] == 0x12) lineH = std::max(lineH, SizeLineHeight(LControl));
    if (Control[0] == 0x16) SkipUnicode();
  }
  // A last line without a line end counts too, and an empty text is given one line.
  if (text || lines == 0) ++lines;
  Done = keepDone;
  Iseek(keep);
  return 100 + lines * lineH;
}

}  // namespace

// A nonzero record opens a frame and a zero one closes it. Opening writes no command yet: the
// frame's properties come in later records, so BeginFrame waits for the first group record or, for
// a shared frame, the closing record.
void SetFrame() {
  OilFrame& f = oil.FramePropCurr;
  if (BControl != 0) {
    if (oil.InHOF) return;
    if (oil.FTNstarting) {
      // The note's body is this frame: no text frame is made for it.
      oil.NewComp = 0;
      oil.InFrame = 1;
      oil.FrameStarting = 1;
      oil.FTNstarting = 0;
      oil.ftnIsFrame = 1;
      return;
    }
    f = frameDefault();
    if (Control[1] > 1 || BControl > 32) snprintf(f.name, sizeof f.name, "%s", SControl);
    if (oil.TextStarted && !oil.InParagraph) StartPara();
    oil.FrameStarting = oil.InFrame = 1;
    f.sizeKind = oil.Early ? 15 : 5;
    f.horRef = f.vertRef = f.anchor = 0;
    // 255 means no placement has been given. FramePlacement fills it in for codes 4 and 5, and
    // DescribeFrame turns what is left into At Anchor.
    f.placement = 255;
    oil.grHorOffset = oil.grVertOffset = 0;
    if (oil.Column != 0) PutLineEnd(1);
    return;
  }
  if (oil.InMasterFrame == 1) {
    oil.TextStarted = 0;
  } else {
    // A shared frame still marked as starting had no group record to trigger its command, so the
    // command is written here, before EndFrame closes it.
    if (f.shared && oil.FrameStarting) BeginFrame();
    EndFrame();
    if (oil.Column != 0) PutLineEnd(1);
  }
  oil.FrameStarting = oil.InFrame = 0;
  oil.InMasterFrame = 0;
}

// Codes 0 to 3 set the alignment; the higher ones set the reference area, the placement or both.
// Code 7 and codes above 18 change nothing.
void FramePlacement(int b) {
  OilFrame& f = oil.FramePropCurr;
  if (b <= 3) {
    f.align = uint8_t(b);
  } else if (oil.Early && (b == 4 || b == 6)) {
    f.sizeKind = 2;
  } else if (oil.Early && b == 5) {
    f.sizeKind = 6;
  } else if (b == 4) {
    f.sizeKind = 15;
    // A placement given by an earlier record wins over the one the margin implies.
    if (f.placement == 255) f.placement = 7;
  } else if (b == 5) {
    f.sizeKind = 16;
    if (f.placement == 255) f.placement = 6;
  } else if (b == 6) {
    f.sizeKind = 4;
  } else if (b >= 8 && b <= 18) {
    f.placement = kPlaceMap[b];
    // Codes 17 and 18 share the placement Following Anchor and differ in the alignment, left for
    // 17 and right for 18.
    if (b == 17) f.align = 0;
    if (b == 18) f.align = 1;
  }
}

void SetFrameProperties(int b) {
  OilFrame& f = oil.FramePropCurr;
  switch (b) {
    case 5: oil.InMasterFrame = 1; break;
    case 6: f.shared = 1; break;
    case 7: f.heightContents = 1; break;
    case 8: f.widthContents = 1; break;
    default: break;
  }
}

// The group record is where a pending frame is acted on: a master frame is stored, a frame in the
// body is begun, and one in a header or footer has its graphics written at once into the command
// already open.
void SetGroup() {
  if (BControl == 0) return;
  OilFrame& f = oil.FramePropCurr;
  if (oil.InMasterFrame == 1 && !oil.FrameStarting) {
    StoreMasterFrame();
    return;
  }
  if (oil.InMasterFrame == 1) {
    StoreMasterFrame();
    oil.FrameStarting = 0;
    return;
  }
  if (!oil.InHOF) {
    // BeginFrame clears FrameStarting, so further groups in the same frame do not open a second
    // command.
    if (oil.FrameStarting) {
      oil.TextStarted = 1;
      BeginFrame();
    }
    return;
  }
  oil.hofXoffset = 0;
  // Frames up to 950 high are counted as 1000, so a small graphic still reserves an inch for the
  // header or footer.
  int32_t h = f.height <= 950 ? 1000 : f.height;
  int k = oil.curVifHOF;
  if (k >= 1 && k <= 8 && !oil.DocProp[6]) {
    if (k % 2 == 0) {
      if (oil.ftrHeight < h) oil.ftrHeight = h;
    } else if (oil.hdrHeight < h) {
      oil.hdrHeight = h;
    }
  }
  // For a width of 2000, right alignment gives an offset of 6350 - 2000 = 4350 and the centred
  // cases (6500 - 2000) / 2 = 2250. Left keeps the 0 set above.
  if (f.align == 1)
    oil.hofXoffset = 6350 - f.width;
  else if ((f.align == 2 || f.align == 3) && f.width)
    oil.hofXoffset = (6500 - f.width) / 2;
  // Text that follows the graphic starts below the tallest frame so far, as ContinueTextFrame
  // writes this value as its vertical position.
  oil.hofTextY = std::max(oil.hofTextY, f.height);
  // The text object has to be closed before the graphic is written. Text after the graphic gets a
  // new one through ReopenHofText.
  CloseHofText();
  oil.inHOFgraphic = 1;
  ProcessGraphics();
  oil.inHOFgraphic = 0;
  // The record is not reset between frames of a header or footer, so the alignment is cleared lest
  // the next one inherit it.
  f.align = 0;
  oil.InFrame = 1;
}

void BeginFrame() {
  OilFrame& f = oil.FramePropCurr;
  if (oil.TextStarted && (oil.NewComp || !oil.InComponent) && oil.InParagraph) PutCompCall();
  if (oil.Column != 0) PutLineEnd(1);
  StartStreamCommand();
  PutOutString("Frame");
  oil.FrameStarting = 0;
  // A frame that does not clip takes its size and offsets from the scan of its graphic. This must
  // come before DescribeFrame, which writes the size.
  if (!f.clipping && !oil.Early) {
    long w = f.width, h = f.height, xo = 0, yo = 0;
    int c1 = 0, c2 = 0;
    VdScanGraphic(&w, &h, &xo, &yo, &c1, &c2, 0, 1);
    f.width = int32_t(w);
    f.height = int32_t(h);
    oil.grHorOffset = xo;
    oil.grVertOffset = yo;
  }
  DescribeFrame();
  // A shared frame has no diagram here; its contents go out once, with the master definition.
  if (!f.shared) ProcessGraphics();
}

// Writes the property list of the Frame command or the master declaration, settling placement and
// reference area on the way. It changes FramePropCurr as it goes, so a second call on the same
// record would shift x again.
void DescribeFrame() {
  OilFrame& f = oil.FramePropCurr;
  bool old = oil.Early && oil.GraphVersion < 40;
  if (f.placement == 255) f.placement = 0;
  prop("Name");
  PutStrOperand(f.name[0] ? f.name : kPlacements[f.placement < 11 ? f.placement : 0]);
  // Stored before the adjustments below, so the master keeps the raw anchor and offsets and
  // PutFrameDefinitions can run this function on it afresh. Mode 2 is that second run and must not
  // store again.
  if (oil.InMasterFrame != 2) StoreMasterFrame();
  const OilPage& pg = oil.PagePropCurr;
  if (oil.Early) {
    if (f.anchor == 1) {
      // The older format chooses by height: 1500 goes At Anchor, 4000 Following Anchor and 7000
      // Bottom of Page.
      if (old) f.placement = f.height <= 2000 ? 0 : f.height <= 6000 ? 2 : 6;
      else { f.sizeKind = 16; f.placement = 1; }
    } else if (f.anchor == 3) {
      f.sizeKind = 16;
      f.placement = old ? 6 : 1;
    }
    if (old) {
      if (strcmp(f.name, "WP Cell") == 0) f.placement = 0;
      if (f.placement > 7) f.placement = 3;
    }
  } else if (f.anchor == 1) {
    f.sizeKind = 20;
    f.placement = 0;
  } else if (f.anchor == 2) {
    f.sizeKind = 4;
    // A left-aligned frame that ends before the left margin becomes an underlay: x 100 and width
    // 800 end at 900, short of a margin of 1000.
    bool under = f.horRef == 3 && ((f.align == 0 && f.x + f.width < pg.left) ||
                                   (f.align == 1 && f.x + f.width < pg.width - pg.right));
    f.placement = (under || f.wrap == 2) ? 9 : 2;
  } else if (f.anchor == 3) {
    if (f.sizeKind == 15) f.placement = 7;
    else { f.sizeKind = 16; f.placement = 6; }
  } else if (f.anchor == 0) {
    if (f.sizeKind == 0) f.sizeKind = (f.placement == 1 || f.placement == 7) ? 16 : (f.placement == 5 || f.placement == 6) ? 15 : 20;
    if (f.align > 4) f.align = 0;
  }
  if (f.horRef == 3 && f.placement == 2) f.x -= pg.left;
  word("Placement", kPlacements[f.placement < 11 ? f.placement : 0]);
  if (!old) {
    int align = f.align < 8 ? f.align : 0;
    if (strcmp(f.name, "WP Cell") == 0 && f.placement == 8) {
      oil.AtAnchor = 0;
      f.x += f.width;
      word("Vertical Reference", "Anchor");
      word("Vertical Alignment", "Top");
      word("Horizontal Reference", "Anchor");
      word("Horizontal Alignment", "Left");
    } else if (f.placement == 0) {
      oil.AtAnchor = 1;
      f.x += f.width;
      word("Vertical Alignment", "Bottom");
      word("Vertical Reference", "Anchor");
    } else if (f.placement == 9 && f.anchor == 2) {
      word("Horizontal Reference", "Page With Both Margins");
      // The offset is written as part of the alignment, for instance Left + the value of x.
      prop("Horizontal Alignment");
      PutOutString(kAlignList[align < 4 ? align : 0]);
      PutOutString(" + ");
      PutThous(f.x, 0);
      word("Vertical Reference", "Anchor");
      word("Vertical Alignment", "Top");
    } else if (f.placement == 9) {
      word("Horizontal Reference", "Page With Both Margins");
      word("Horizontal Alignment", kAlignList[align < 4 ? align : 0]);
      word("Vertical Alignment", "Center");
      word("Vertical Reference", "Anchor");
    } else if (f.placement == 2) {
      word("Horizontal Reference", "Column");
      word("Horizontal Alignment", kFrameAligns[align]);
    } else {
      word("Vertical Reference", kFrameSizes[f.sizeKind < 21 ? f.sizeKind : 0]);
      word("Horizontal Reference", "Column");
      word("Horizontal Alignment", kFrameAligns[align]);
    }
    if (f.placement != 0) oil.AtAnchor = 0;
  } else if (f.align >= 3) {
    prop("Horizontal Alignment");
    PutThous(f.x, 0);
  }
  bool contents = f.heightContents || f.widthContents;
  // The older format is given figures instead of the word Contents, so the height is estimated
  // from the stream and the flag dropped for the lines that follow.
  if (old && contents) {
    ScanFrame(f);
    // A note frame lower than one line gets two more lines: height 100 with a spacing of 167
    // becomes 434.
    if (strcmp(f.name, "Footnote") == 0 && f.height < oil.CompPropPend.lineSpacing) {
      f.height += 2 * oil.CompPropPend.lineSpacing;
      f.width = 6000;
    }
    contents = false;
  }
  // Sizing by contents in one direction is extended to both, since the two properties are written
  // from the same flag.
  if (contents) f.heightContents = f.widthContents = 1;
  prop("Height");
  if (contents) PutOutString("Contents"); else PutThous(f.height, 0);
  prop("Width");
  if (contents) PutOutString("Contents"); else PutThous(f.width, 0);
  if (f.samePage) word("Same Page", "Yes");
  if (f.shared) {
    word("Shared Contents", "Yes");
    // An ordinary use of a shared frame ends with its properties. In mode 2 the function goes on
    // to open the diagram that holds the contents.
    if (oil.InMasterFrame != 2) return;
  }
  prop("Diagram");
  PutLineEnd(1);
  PutOutString(oil.Early ? (oil.GraphVersion >= 40 ? "V6," : "V4,") : "V11,");
}

// Declares the stored master frames. Shared ones have their contents read again from the noted
// position; the others get an empty group, which closes the diagram DescribeFrame opened.
void PutFrameDefinitions() {
  long keep = Itell();
  bool wrote = false;
  oil.InMasterFrame = 2;
  // DescribeFrame and ProcessGraphics work on the global state, so the loop runs over a copy that
  // nothing can alter meanwhile.
  std::vector<OilFrame> masters = oil.Masters;
  for (const OilFrame& m : masters) {
    if (ErrType) break;
    PutLineEnd(1);
    PutOutString("<!Master Frame");
    oil.FramePropCurr = m;
    DescribeFrame();
    if (m.shared && m.contentsPos) {
      Iseek(m.contentsPos);
      Done = 0;
      oil.InFrame = 1;
      ProcessGraphics();
      oil.InFrame = 0;
      wrote = true;
    } else {
      PutLineEnd(1);
      PutOutString(" (g9,32767,0)>");
      PutLineEnd(1);
    }
  }
  // Reading contents moved the stream and cleared Done. Both are put back to where the end of the
  // document had left them; if nothing was read they were not touched.
  if (wrote) {
    Iseek(keep);
    Done = 1;
  }
  oil.InMasterFrame = 0;
}

void ProcessCellFrame() {
  PutPropName("Diagram");
  PutLineEnd(1);
  PutOutString(oil.Early ? "V6," : "V11,");
  oil.FrameStarting = 0;
  oil.InFrame = 1;
  ProcessGraphics();
  EndFrame();
  // What remains of the cell is passed over up to its 0x8C record, or to the end of the stream.
  while (OilNextRecord())
    if (Control[0] == 0x8C) break;
  if (Done) oil.CellIsFrame = oil.NewComp = oil.ExtraSpace = 0;
}

// Opens a frame that exists just to hold text. The caller sets name and placement in FramePropCurr
// first, as BeginFootnote does; the size is replaced here, with both directions following the
// contents.
void StartTextFrame(int32_t w) {
  OilFrame& f = oil.FramePropCurr;
  f.width = 0;
  f.height = 100;
  f.heightContents = f.widthContents = 1;
  if (oil.Column != 0) PutLineEnd(1);
  StartStreamCommand();
  PutOutString("Frame");
  DescribeFrame();
  oil.InFrame = 1;
  ContinueTextFrame(w);
}

// Opens the text object and its page inside a frame already begun. The page height comes from
// FramePropCurr, so callers set that first. In a header or footer this also saves the properties,
// which CloseHofText restores, so the two must be paired.
void ContinueTextFrame(int32_t w) {
  bool old = oil.Early && oil.GraphVersion < 40;
  PutLineEnd(1);
  const char* text = oil.Early ? (old ? "(T8," : "(T12,") : "(T15,";
  if (oil.InHOF) {
    PutOutString("  (g9,");
    // The group takes the current Zvalue and the text the next one. StartHOF leaves 2, so its
    // first text has 3, and a text reopened later goes on from there.
    PutNumVal(oil.Zvalue);
    PutOutString("0");
    PutLineEnd(1);
    PutOutString("   ");
    PutOutString(text);
    PutNumVal(++oil.Zvalue);
    PutOutString(oil.Early ? "12,0," : "12,,0,");
    PutThous(oil.hofTextY, 2);
  } else {
    PutOutString("  (g9,1,0");
    PutLineEnd(1);
    PutOutString("   ");
    PutOutString(text);
    PutOutString(oil.Early ? "1,12,0,0," : "1,12,,0,0,");
  }
  static const int kPatMapIndex13 = 19;
  for (int v : {7, 127, kPatMapIndex13, 0, 127, oil.Thickness, oil.LineStyle, 2}) PutNumVal(v);
  PutLineEnd(1);
  if (old) {
    PutOutString("1,0.333,0,516,0,0,0,0,");
    PutLineEnd(1);
    PutOutString("    0.100,0,0,0,1,1,2048,512,102,1101,3,");
    PutLineEnd(1);
  } else {
    PutOutString("<!Page");
    PutLengthLine("Height", oil.FramePropCurr.height);
    PutLengthLine("Width", w);
    PutLengthLine("Top Margin", 100);
    PutLengthLine("Bottom Margin", 0);
    PutLengthLine("Left Margin", oil.Early ? 0 : 100);
    PutLengthLine("Right Margin", oil.Early ? 0 : 100);
    PutOutCh('>');
    PutLineEnd(1);
  }
  oil.InComponent = 0;
  oil.InMicrodocument = 1;
  if (oil.InHOF) {
    SaveProperties();
    PutOutAlign(oil.FramePropCurr.align);
  }
}

// Closes the text, its group and the frame command itself, unlike CloseHofText, which leaves the
// command open because more may follow.
void EndTextFrame() {
  PutLineEnd(2);
  PutOutString("<End Text>))>");
  oil.InFrame = 0;
  PutLineEnd(1);
}

// ---- Autonumbers --------------------------------------------------------------

namespace {

// Writes the number at the current level of the current stream and moves the stream on. AutoLevel
// counts from 1, so it must be at least 1 for the level lookup.
void PutAutoNumber() {
  IlAutoStreams& a = oil.Autos;
  int L = oil.AutoLevel;
  if (!oil.InFrame) oil.TextStarted = 1;
  if (!oil.InParagraph) StartPara();
  PutFontNumCode(oil.NextFont.number);
  IlAutoLevel& lev = a.curr.level[L - 1];
  // Symbol 5 shows no counter: prefix and suffix go out as plain text and the stream does not
  // advance.
  if (lev.symbol == 5) {
    PutOutString(lev.prefix);
    PutOutString(lev.suffix);
    oil.XPos += int32_t(strlen(lev.prefix) + strlen(lev.suffix)) * oil.Prop.avgWidth;
    return;
  }
  StartStreamCommand();
  PutOutString("Autonum, ");
  PutOutString(a.curr.outName);
  PutOutString(", ");
  PutNumOut(L);
  const char* tag = oil.AutoTagName[0] ? oil.AutoTagName : (!oil.Early ? oil.xRefStr : "");
  if (tag[0]) {
    PutOutString(", Tagname = ");
    // Outside the early format a tag of 16 characters or more is cut to 15. PutAutoRef passes its
    // tag uncut.
    if (!oil.Early && strlen(tag) >= 16)
      PutStrOperand(OilShortTag(tag, 15).c_str());
    else
      PutStrOperand(tag);
  }
  // A restart means nothing for a stream that has not numbered anything yet, so it is left out on
  // first use.
  if (oil.AutoRestart && a.curr.used) PutOutString(", Restart = Yes");
  oil.AutoRestart = 0;
  EndStreamCommand();
  // The length is taken before Advance, so it measures the number just written. PutAutoRef reuses
  // ACount as the width of a reference.
  oil.ACount = a.CountChars(L);
  oil.XPos += oil.ACount * oil.Prop.avgWidth;
  a.Advance(L);
}

void PutAutoRef() {
  StartStreamCommand();
  PutOutString("Ref, ");
  if (oil.AutoRefType == 2) {
    PutOutString("Page #");
    oil.XPos += 2 * oil.Prop.avgWidth;
  } else {
    PutOutString("Auto #");
    oil.XPos += oil.ACount * oil.Prop.avgWidth;
  }
  PutOutString(", Tag = ");
  PutStrOperand(oil.AutoTagName);
  EndStreamCommand();
  oil.AutoTagName[0] = 0;
}

// Writes a number and files the advanced stream back in the list, so that the next number
// continues from it. If no list entry can be had, the loss is reported and nothing is written.
void PutAutoNum() {
  IlAutoStreams& a = oil.Autos;
  int idx = a.Number();
  if (idx < 0) {
    OilReportLoss(kLossAutonumbers);
    return;
  }
  PutAutoNumber();
  // For the note stream the tag is kept and the note marked as numbered, so BeginFootnote does not
  // write a second number and the note's reference can still name it.
  if (strncmp(a.curr.name, "Footnotes", 9) == 0)
    oil.FTNnumbered = 1;
  else
    oil.AutoTagName[0] = 0;
  a.list[size_t(idx)] = a.curr;
}

// 1 when the stream numbers the note itself.
int ScanFootnoteData(int code) {
  long keep = Itell();
  int keepDone = Done;
  int result = 2;
  if (code == 0x53) oil.ftnIsFrame = 1;
  while (OilNextRecord()) {
    int r = Control[0];
    if (code == 0x91) {
      if (r == 0x38) { result = 1; break; }
      if ((r == 0x91 && VifIsZeroRecord()) || r == 0x93) break;
    } else {
      if (r == 0x35 || r == 0x36 || r == 0x37) { result = 1; break; }
      if (r == 0x53 && (BControl == 0 || BControl == 2)) break;
    }
  }
  Iseek(keep);
  Done = keepDone;
  return result;
}

}  // namespace

void ProcessAutonumber(int code) {
  IlAutoStreams& a = oil.Autos;
  int L = oil.AutoLevel;
  // Level and entry are fetched on entry, so a level set by 0x3A takes effect from the next record
  // on.
  IlAutoLevel& lev = a.curr.level[L - 1];
  int b = BControl;
  switch (code) {
    case 0x38:
      // A nonzero record names the stream to use; a zero one, or one without data, asks for the
      // number itself.
      if (b || Control[1] > 1) {
        if (!VifIsZeroRecord()) {
          a.Preset(SControl);
          oil.AutoTagName[0] = 0;
          break;
        }
      }
      PutAutoNum();
      break;
    case 0x39:
      if (!VifIsZeroRecord()) {
        a.Preset(SControl);
        oil.InAnumDef = 1;
      } else {
        oil.InAnumDef = 0;
        a.EndDefinition();
      }
      break;
    case 0x37: snprintf(oil.AutoTagName, sizeof oil.AutoTagName, "%s", SControl); break;
    case 0x3A:
      // Levels outside 1 to 8 are ignored, which keeps the level lookup in range. The stream's
      // count of levels can grow but does not shrink.
      if (b >= 1 && b <= 8) {
        oil.AutoLevel = b;
        if (oil.InAnumDef) {
          a.curr.level[b - 1].shown = 1;
          a.curr.level[b - 1].start = 1;
        }
        if (a.curr.levels < b) a.curr.levels = b;
      }
      break;
    case 0x3B: lev.symbol = uint8_t(b > 5 ? 5 : b); break;
    case 0x3C:
      if (oil.InAnumDef) {
        // Inside a definition the value is the level's start, and zero keeps the present one.
        // Outside, a value of 1 on level 1 asks for a restart; anything else cancels one.
        if (IControl) lev.start = uint8_t(IControl & 0xFF);
      } else {
        oil.AutoRestart = (L == 1 && IControl == 1) ? 1 : 0;
      }
      break;
    case 0x3D: snprintf(lev.prefix, sizeof lev.prefix, "%s", SControl); break;
    case 0x3E: snprintf(lev.suffix, sizeof lev.suffix, "%s", SControl); break;
    case 0x3F: lev.display = uint8_t(b); break;
    case 0x36:
      // The opening record clears the tag, a 0x37 record between supplies it, and the closing
      // record writes the reference.
      if (!VifIsZeroRecord()) {
        oil.AutoRefType = (b == 1 || b == 2) ? b : 1;
        oil.AutoTagName[0] = 0;
      } else if (!(oil.InFootnote && (oil.ilSupport & 8) && strncmp(oil.AutoTagName, "Foot", 4) == 0)) {
        PutAutoRef();
      }
      break;
    default: break;
  }
}

// Declares each listed stream, naming just the level properties that differ from the default
// stream.
void PutAutonumDefinitions() {
  IlAutoStreams& a = oil.Autos;
  IlAutoStream def = IlAutoStreams::Default();
  bool footnotes = false;
  for (const IlAutoStream& s : a.list) {
    PutLineEnd(1);
    PutDeclaration(4);
    PutOutString(s.outName);
    PutOutString(", ");
    PutNumOut(s.levels);
    if (strncmp(s.name, "Footnotes", 9) == 0) footnotes = true;
    for (int j = 1; j <= s.levels && j <= kIlAutoLevels; ++j) {
      const IlAutoLevel& l = s.level[j - 1];
      const IlAutoLevel& d = def.level[j - 1];
      char name[40];
      auto propName = [&](const char* what) {
        snprintf(name, sizeof name, "Level %d %s", j, what);
        PutPropName(name);
      };
      if (l.symbol != d.symbol && l.symbol < 5) {
        propName("Symbol Type");
        PutOutString(kSymbolTypes[l.symbol]);
      }
      if (strcmp(l.prefix, d.prefix) != 0) {
        propName("Prefix");
        PutStrOperand(l.prefix);
      }
      if (strcmp(l.suffix, d.suffix) != 0) {
        propName("Suffix");
        PutStrOperand(l.suffix);
      }
      if (l.start != d.start) {
        propName("Starting Value");
        PutNumOut(l.start);
      }
      // Display 0 gives Show = No, 2 gives Last Only = Yes, 3 gives both, and 1 neither.
      if (l.display == 2 || l.display == 3) {
        propName("Last Only");
        PutOutString("Yes");
      }
      if (l.display == 0 || l.display == 3) {
        propName("Show");
        PutOutString("No");
      }
    }
    EndStreamCommand();
  }
  // A listed note stream has been declared above, so the plain declaration below is dropped to
  // avoid a second one.
  if (footnotes) oil.FTNused = 0;
  if (oil.FTNused) {
    PutLineEnd(1);
    PutDeclaration(4);
    PutOutString("Footnotes, 1");
    PutPropName("Level 1 Suffix");
    PutOutString("\"\"");
    EndStreamCommand();
  }
}

// ---- Footnotes ----------------------------------------------------------------

void PutFootnoteNum() {
  if (oil.FTNnumbered) return;
  if (oil.Column != 0) PutLineEnd(1);
  uint8_t script = oil.CompPropPend.script;
  oil.CompPropPend.script = 1;
  oil.Autos.Preset("Footnotes");
  snprintf(oil.Autos.curr.outName, sizeof oil.Autos.curr.outName, "Footnotes");
  oil.AutoLevel = 1;
  oil.FTNval++;
  if (!oil.AutoTagName[0]) snprintf(oil.AutoTagName, sizeof oil.AutoTagName, "Foot%d", oil.FTNval);
  // Read before ScanFootnoteData, whose look ahead goes through other records.
  oil.FTNnum = int16_t(IControl);
  // A later note numbered 1 means the numbering began again.
  if (oil.FTNnum == 1 && oil.FTNval != 1) oil.AutoRestart = 1;
  // Keeps PutAutoNumber from starting a paragraph of its own.
  oil.InParagraph = 1;
  // The note's number is the stream's own affair: it is not listed for a
  // declaration of its own.
  if (ScanFootnoteData(0x91) != 1) PutAutoNumber();
  oil.CompPropPend.script = script;
  PutFontCode();
  oil.FTNnumbered = 1;
}

// The number is written first, while the body text's properties still hold. They are then saved
// for EndFootnote, and FTNstarting lets SetFrame take a frame record that follows as the note's
// body.
void BeginFootnote() {
  oil.ftnIsFrame = 0;
  if (!oil.FTNnumbered) PutFootnoteNum();
  oil.FTNnumbered = 0;
  SaveProperties();
  oil.FTNstarting = oil.FTNused = oil.InFootnote = 1;
  oil.FramePropCurr = footnoteFrame();
}

void StartFootnote() {
  if (!oil.InFrame) StartTextFrame(oil.Prop.rightLimit);
  oil.ftnSavedComp = oil.CompPropPend;
  OilComp& p = oil.CompPropPend;
  p.underscore = p.strikeout = p.revision = 0;
  OilProps& pr = oil.Prop;
  oil.ftnSavedLm = pr.lmOffset;
  oil.ftnSavedRm = pr.rmOffset;
  // The indent must be reduced before the offset is cleared in the next line.
  p.rightIndent -= pr.rmOffset;
  pr.lmOffset = pr.rmOffset = 0;
  pr.leftBlock = pr.paraInd = pr.hangInd = 0;
  oil.FTNstarting = 0;
  // The note's paragraph is plain; only the number before its text is raised:
  // a raised paragraph font raised the whole note and the text after it.
  p.script = 0;
  StartPara();
  p.script = 1;
  PutFontCode();
  bool write = true;
  if (oil.InFrame && oil.ftnIsFrame) {
    // The result is kept in ftnScan so the note is scanned once; EndFootnote clears it. A note
    // that holds its own number or reference gets none from here.
    if (!oil.ftnScan) oil.ftnScan = ScanFootnoteData(0x53);
    write = oil.ftnScan != 1;
  }
  if (write) {
    oil.AutoRefType = 1;
    PutAutoRef();
  }
  // Everything but the font returns to what it was on entry; the font stays as the note's start
  // left it.
  OilComp restore = oil.ftnSavedComp;
  restore.font = oil.CompPropPend.font;
  restore.fontNum = oil.CompPropPend.fontNum;
  oil.CompPropPend = restore;
  // The text after the number is in the paragraph's own font again.
  if (write) PutFontCode();
}

void EndFootnote() {
  oil.FTNstarting = 0;
  if (!oil.InFootnote) return;
  oil.ftnScan = 0;
  if (oil.InParagraph) EndPara();
  // A note whose body is a frame opened no text frame, so there is none to close.
  if (!(oil.ilSupport & 8) && !oil.ftnIsFrame) EndTextFrame();
  oil.Prop.lmOffset = oil.ftnSavedLm;
  oil.Prop.rmOffset = oil.ftnSavedRm;
  oil.CompPropPend.rightIndent += oil.ftnSavedRm;
  RestoreProperties();
  oil.InFootnote = oil.InMicrodocument = 0;
  oil.InFrame = 0;
  oil.NewComp = 1;
}

// Inside a table the number is written in place, but the body is skipped and its position noted
// for WriteTblFootnotes. Beyond 50 notes the body is reported lost and still skipped, so that it
// does not run into the cell.
void RecordTblFootnote() {
  if (!oil.FTNnumbered) PutFootnoteNum();
  if (oil.tblFNs.size() >= 50) {
    OilReportLoss(kLossTableNotes);
  } else {
    OilState::TblNote n{};
    snprintf(n.tag, sizeof n.tag, "%s", oil.AutoTagName[0] ? oil.AutoTagName : "Foot");
    n.val = oil.FTNval;
    n.num = oil.FTNnum;
    n.scan = oil.ftnScan;
    n.isFrame = oil.ftnIsFrame;
    n.pos = Itell();
    oil.tblFNs.push_back(n);
  }
  SkipControl();
  oil.FTNnumbered = oil.FTNstarting = 0;
  oil.AutoTagName[0] = 0;
}

void WriteTblFootnotes() {
  long keep = Itell();
  int keepDone = Done;
  UseFormat(oil.CompPropDef.src);
  PutCompCall();
  for (size_t i = 0; i < oil.tblFNs.size() && !ErrType; ++i) {
    oil.tblNoteIdx = int(i);
    Iseek(oil.tblFNs[i].pos);
    Done = 0;
    oil.InTblFootnotes = 1;
    int keepInTbl = oil.InTbl;
    // The note's body is read as ordinary text, not as part of the table; the flag is put back
    // after each note.
    oil.InTbl = 0;
    // The pass ends at the note's end record.
    while (!Done && !ErrType) {
      OilNestedRead();
      break;
    }
    oil.InTbl = keepInTbl;
    oil.InTblFootnotes = 0;
  }
  oil.tblFNs.clear();
  Iseek(keep);
  Done = keepDone;
}

// ---- Headers and footers ------------------------------------------------------

// The header's or footer's text frame opened again after a graphic, for the
// text that follows it.
void ReopenHofText() {
  const OilProps& p = oil.Prop;
  // The height is set first because ContinueTextFrame writes it as the page height.
  oil.FramePropCurr.height = HofTextHeight();
  ContinueTextFrame(p.lmOffset + p.rightLimit - p.rightBlock);
  oil.inHOFtext = 1;
  oil.InMicrodocument = 1;
  StartPara();
}

namespace {

// Opens the command for HOFnum, its diagram and group, and then the first text object. HOFnum must
// be 1 to 8 and the stream already at the contents, since HofTextHeight measures from there.
void StartHOF() {
  oil.InHOF = 1;
  oil.Glevel = oil.Zvalue = 1;
  oil.hofXoffset = oil.hofTextY = 0;
  if (oil.Column > 0) PutLineEnd(1);
  StartStreamCommand();
  PutOutString(kHOFmap[oil.HOFnum]);
  PutOutString(", Frame =");
  PutLineEnd(1);
  PutOutString(oil.Early ? (oil.GraphVersion >= 40 ? "V6," : "V4,") : "V11,");
  BeginGroup();
  PutOutString("0");
  oil.Zvalue++;
  oil.HOFstarting = 0;
  oil.InFrame = 1;
  oil.InComponent = oil.NewComp = oil.closingHOF = 0;
  const OilProps& p = oil.Prop;
  oil.FramePropCurr.height = HofTextHeight();
  ContinueTextFrame(p.lmOffset + p.rightLimit - p.rightBlock);
  oil.inHOFtext = 1;
  // The contents' text may begin at once, before any record.
  StartPara();
}

// Starts the lowest kind that still has contents. They are moved out of HOFparts, so the next
// call, made by EndHOF, finds the following kind. When none is left, HOFnum becomes 0 and Done
// stops the nested read.
void NextHOFdef() {
  for (int k = 1; k <= 8; ++k) {
    if (oil.HOFparts[k].empty()) continue;
    oil.HOFnum = k;
    if (!oil.Early) oil.curVifHOF = k;
    oil.HOFcurParts = std::move(oil.HOFparts[k]);
    oil.HOFparts[k].clear();
    // Part 0 is the one sought just below, so NextHOFpart goes on from 1.
    oil.HOFnextPart = 1;
    Iseek(oil.HOFcurParts.front().position);
    Done = 0;
    SaveProperties();
    OilProps& p = oil.Prop;
    oil.hofSavedLm = p.lmOffset;
    oil.hofSavedRm = p.rmOffset;
    oil.CompPropPend.rightIndent -= p.rmOffset;
    p.lmOffset = p.rmOffset = 0;
    oil.HOFstarting = 1;
    StartHOF();
    return;
  }
  oil.HOFnum = 0;
  Done = 1;
}

// Further contents of the kind being written go on in its frame, from a
// paragraph of their own.
bool NextHOFpart() {
  if (!oil.InHOFDef || oil.HOFnextPart >= oil.HOFcurParts.size()) return false;
  Iseek(oil.HOFcurParts[oil.HOFnextPart++].position);
  Done = 0;
  // With the text object still open a new paragraph is enough; after a graphic has closed it,
  // another is opened.
  if (oil.inHOFtext) {
    EndPara();
    StartPara();
  } else {
    ReopenHofText();
  }
  return true;
}

}  // namespace

// Contents met again add to their kind's frame, after those before them,
// unless they repeat contents the kind has (a header each section gives
// again). Every kind has a command of its own, those of every page too (a
// "Page Header" is one page header for both sides, not a left and a right
// one); the definitions are written at the end, so a first-page one after the
// first paragraph has its place there too.
void BeginHOF(int kind) {
  // In the second pass the contents are being written, so nothing is collected.
  if (oil.InHOFDef) return;
  const long pos = Itell();
  SkipControl();
  const VdStretch part{pos, Itell() - pos};
  if (kind >= 1 && kind <= 8 && !VdRepeatsStretch(oil.HOFparts[kind], part)) oil.HOFparts[kind].push_back(part);
  if (kind != 7 && kind != 8) {
    if (!oil.PagePropCurr.firstPage) oil.PagePropCurr.firstPage = 1;
    if (!oil.PagePropPend.firstPage) oil.PagePropPend.firstPage = 1;
  }
  // The font and component in force at the first header or footer are kept, and PutHOFDefinitions
  // starts the second pass from them.
  if (!oil.FirstHOFSaved) {
    oil.FirstHOFSaved = 1;
    oil.HOFfont = oil.NextFont;
    oil.CompPropHOF = oil.CompPropPend;
  }
}

// Does nothing if no text is open, so SetGroup and EndHOF can both call it without a check. The
// restore matches the save in ContinueTextFrame.
void CloseHofText() {
  if (!oil.inHOFtext) return;
  oil.inHOFtext = 0;
  if (oil.InParagraph) EndPara();
  PutLineEnd(2);
  PutOutString("<End Text>))");
  PutLineEnd(1);
  RestoreProperties();
  oil.InMicrodocument = 0;
}

void EndHOF() {
  oil.HOFstarting = 0;
  // Further contents of the same kind come first; the command is closed when they run out.
  if (oil.InHOF && NextHOFpart()) return;
  if (oil.InHOF) {
    CloseHofText();
    oil.hofXoffset = 0;
    oil.InHOF = 0;
    oil.closingHOF = 1;
    oil.InMicrodocument = 0;
    EndFrame();
    PutLineEnd(1);
    oil.Prop.lmOffset = oil.hofSavedLm;
    oil.Prop.rmOffset = oil.hofSavedRm;
    // Matches the save in NextHOFdef, which must be undone before the next kind starts and saves
    // again.
    RestoreProperties();
  }
  oil.HOFisFrame = 0;
  if (oil.InHOFDef) NextHOFdef();
}

// Starts the first kind and lets one nested read carry the rest: each EndHOF begins the next kind
// until NextHOFdef sets Done. Done is cleared afterwards, but the stream position is not put back.
void PutHOFDefinitions() {
  bool any = false;
  for (int k = 1; k <= 8; ++k) any = any || !oil.HOFparts[k].empty();
  if (!any) return;
  oil.InHOFDef = 1;
  oil.HOFnum = 3;
  oil.InComponent = oil.NewComp = 0;
  oil.NextFont = oil.HOFfont;
  oil.NewPage = 0;
  oil.CompPropPend = oil.CompPropHOF;
  NextHOFdef();
  if (oil.HOFnum) OilNestedRead();
  oil.InHOFDef = 0;
  oil.curVifHOF = 0;
  oil.InHOF = 0;
  oil.inHOFtext = 0;
  Done = 0;
}

}  // namespace oilw
