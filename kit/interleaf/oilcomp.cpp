// Classes and component calls of the Interleaf writers, and the page side:
// the margin pre-scan, page records and properties, the Page declaration and
// the paragraph lengths (spacing, alignment, indents).
#include <cstdio>
#include <cstring>

#include "oil.h"
#include "vdio.h"
#include "vifrec.h"

namespace oilw {

namespace {

// Turns the formatting state gathered in the global oil into class declarations, component calls
// and the Page declaration. Records change CompPropPend; UseFormat loads it and CompPropInit from
// a class, and PutCompCall writes what differs between the two and notes the result in
// CompPropCurr. StartPara settles indents, tabs and font before that call, and EndPara goes back
// to the state saved at the call. On the page side CheckMarginUsage runs ahead over the input to
// choose the body margins, PageRecord then turns later margin changes into offsets, and
// SetLeftIndents adds these to the paragraph indents.
const char* const kCompProps[46] = {
    "Top Margin", "Bottom Margin", "Left Margin", "Right Margin", "First Indent", "Line Spacing", "Alignment",
    "Font", "Begin New Page", "Autonumber Name", "Autonumber Level", "Left Tab", "Right Tab", "Center Tab",
    "Decimal Tab", "Begin New Page", "Hyphenation", "Contents", "TOC Doc Name", "Widow Control",
    "Orphan Control", "Allow Page Break After", "Allow Page Break Within", "Straddle", "Indent Count",
    "Begin New Column", "Allow Page Break Before", "Composition", "Track Kern Spaces", "Wordspace Min",
    "Wordspace Nom", "Wordspace Max", "Wordspacing", "Letterspacing", "Letterspace Max", "TOC Page Stream",
    "Tab Origin", "Decimal Char", "Numeric Tab", "Left Profile", "Profiling", "Lisp", "Subcomponent", "Inline",
    "Inline Component", "Subcmpn"};

const char* const kPageProps[39] = {
    "Orientation", "Columns", "Gutter", "Height", "Width", "Top Margin", "Bottom Margin", "Left Margin",
    "Right Margin", "First Page", "Bleed", "Starting Page #", "Page # Prefix", "Page # Style", "Hyphenation",
    "Consecutive Hyphens", "Revision Bar Placement", "Vert. Just.", "Balance Columns", "Margin Stretch",
    "Margin Shrink", "Frame Margin Shrink", "Feathering", "Maximum Feathering", "Vert. Just. Pages",
    "Depth At Page Break", "Depth No Page Break", "Inner Margin", "Outer Margin", "Frame Margin Stretch",
    "Max. Feathering", "Margins", "Vertical Margins", "Begin With", "Allow Page Break After Hyphen",
    "Baseline To Baseline", "Frozen Number Streams", "Turned Pages", "Text Angle"};

const char* const kAlignList[4] = {"Left", "Right", "Center", "Both"};
const char* const kSymbolTypesIC[5] = {"Arabic", "Uppercase Roman", "Lowercase Roman", "Uppercase Alpha",
                                       "Lowercase Alpha"};

bool headerOrFooter() { return oil.InHOF != 0; }

void yesNo(bool v) { PutOutString(v ? "Yes" : "No"); }

void numLine(int index, long v) {
  PutCompProp(index);
  PutNumOut(v);
}

// Cuts a source name to its field, the same way wherever names are compared.
void srcName(char* dst, const char* s) {
  // Names are cut to 83 bytes, so dst needs 84. A null name becomes an empty one.
  const size_t n = s ? strnlen(s, kOilNameMax) : 0;
  if (n) memcpy(dst, s, n);
  dst[n] = 0;
}

void putLeftLine() { PutLengthLine("Left Margin", oil.CompPropPend.leftIndent); }

void putFirstLine() {
  PutCompProp(4);
  PutThous(oil.CompPropPend.firstIndent, 0);
  // Index 24 is the indent count for toil5 only: in toil PutCompProp turns the same index into
  // "Begin New Column", which must not appear here.
  if (!oil.Early) numLine(24, 1);
}

void putSpacingLine() {
  PutCompProp(5);
  int size = oil.FontList[size_t(oil.CompPropPend.font)].size;
  if (size <= 0) size = 10;
  // Line spacing is in thousandths of an inch and the font size in points, so the result is
  // thousandths of the font size: 139 at 10 points gives 1000, one line. Results are held between
  // 1000 and 5000, and a font without a size counts as 10 points.
  long v = long(oil.CompPropPend.lineSpacing) * 72 / size;
  if (v < 1000) v = 1000;
  if (v > 5000) v = 5000;
  PutThous(v, 1);
}

void putAlignLine() {
  PutCompProp(6);
  int a = oil.CompPropPend.align;
  // Codes above 3 have no word of their own; the leader alignment 7 that PutOutAlign stores comes
  // out as Left.
  PutOutString(a <= 3 ? kAlignList[a] : "Left");
}

// Builds toil's class name from letters and digits, and colons if bit 8 of ilSupport is set: "Body
// Text" becomes "BodyText". A name with nothing left becomes "para". dst must hold 20 bytes, which
// is MaxCompName's start value of 19 and the terminator.
void earlyName(char* dst, const char* src) {
  size_t n = 0;
  for (const char* s = src; *s && n < size_t(oil.MaxCompName); ++s) {
    unsigned char c = uint8_t(*s);
    if (isalnum(c) || (c == ':' && (oil.ilSupport & 8))) dst[n++] = char(c);
  }
  dst[n] = 0;
  if (n == 0) snprintf(dst, 20, "para");
}

// Returns the index of the first match, or -1. toil compares output names, so "Body Text" and
// "BodyText" are one class there; toil5 compares source names, cut by srcName as they were when
// stored.
int findClassByName(const char* src) {
  char key[kOilNameMax + 1];
  srcName(key, src);
  for (size_t i = 0; i < oil.Classes.size(); ++i) {
    if (oil.Early) {
      char out[20];
      earlyName(out, src);
      if (strcmp(oil.Classes[i].name, out) == 0) return int(i);
    } else if (strcmp(oil.Classes[i].src, key) == 0) {
      return int(i);
    }
  }
  return -1;
}

void addClass(const OilComp& c) {
  // toil holds at most 3000 classes; a further one is not stored.
  if (oil.Early && oil.Classes.size() >= 3000) return;
  oil.Classes.push_back(c);
}

// Writes the properties in which the pending state differs from ref, the class being called. It
// also corrects CompPropPend on the way, and PutCompCall relies on that when it copies the fields
// into CompPropCurr afterwards.
void PutCompPropLines(const OilComp& ref) {
  OilComp& p = oil.CompPropPend;
  if (oil.InCell && !oil.Early) {
    // Inside a toil5 table cell the margins and indents are zeroed and written without a
    // comparison, whatever the class says.
    p.spaceBefore = p.spaceAfter = p.leftIndent = p.rightIndent = p.firstIndent = 0;
    PutLengthLine("Top Margin", 0);
    PutLengthLine("Bottom Margin", 0);
    putLeftLine();
    putFirstLine();
    PutLengthLine("Right Margin", 0);
  } else {
    bool hof = headerOrFooter() && !oil.Early;
    if (hof) {
      // Header and footer text in toil5 takes no space above or below, and neither property is
      // written; negative side indents are raised to 0 before they are compared.
      p.spaceBefore = p.spaceAfter = 0;
    } else {
      if (p.spaceBefore != ref.spaceBefore) PutLengthLine("Top Margin", p.spaceBefore);
      if (p.spaceAfter != ref.spaceAfter) PutLengthLine("Bottom Margin", p.spaceAfter);
    }
    if (hof && p.leftIndent < 0) p.leftIndent = 0;
    if (p.leftIndent != ref.leftIndent) putLeftLine();
    if (p.firstIndent != ref.firstIndent) putFirstLine();
    if (hof && p.rightIndent < 0) p.rightIndent = 0;
    if (p.rightIndent != ref.rightIndent) PutLengthLine("Right Margin", p.rightIndent);
  }
  if (p.lineSpacing != ref.lineSpacing) putSpacingLine();
  if (p.align != ref.align) putAlignLine();
  if (p.widow != ref.widow) numLine(19, p.widow);
  if (p.orphan != ref.orphan) numLine(20, p.orphan);
  if (p.allowAfter != ref.allowAfter) {
    PutCompProp(21);
    yesNo(p.allowAfter);
  }
  if (p.allowWithin != ref.allowWithin) {
    PutCompProp(22);
    yesNo(p.allowWithin);
  }
  if (!oil.InTbl && p.straddle != ref.straddle) {
    if (p.straddle > 3) p.straddle = 0;
    PutCompProp(23);
    yesNo(p.straddle);
  }
}

// Writes the full property list for a class declaration. There is no class to compare with here,
// so nearly everything is written, in contrast to PutCompPropLines.
void PutCompPropPend() {
  OilComp& p = oil.CompPropPend;
  if (oil.InCell && !oil.Early) p.spaceBefore = p.spaceAfter = p.leftIndent = p.rightIndent = p.firstIndent = 0;
  PutLengthLine("Top Margin", p.spaceBefore);
  PutLengthLine("Bottom Margin", p.spaceAfter);
  putLeftLine();
  putFirstLine();
  PutLengthLine("Right Margin", p.rightIndent);
  putSpacingLine();
  putAlignLine();
  numLine(19, p.widow);
  numLine(20, p.orphan);
  PutCompProp(21);
  yesNo(p.allowAfter);
  PutCompProp(22);
  yesNo(p.allowWithin);
  PutCompProp(23);
  yesNo(p.straddle && p.straddle <= 3);
  PutFontPropLine();
  if (p.toc[0]) {
    PutCompProp(18);
    PutStrOperand(p.toc);
  }
  // Tab lines are needed only where CompTabDefs does not accept the pending tabs as equal to the
  // default set.
  OilComp def{};
  DefaultTabs(def);
  if (!CompTabDefs(def)) PutTabPropLines();
  if (p.newPage) {
    PutCompProp(oil.Early ? 8 : 8);
    PutOutString("Yes");
  }
}

}  // namespace

void PutLengthLine(const char* name, int32_t v) {
  PutPropName(name);
  PutThous(v, 0);
}

// Writes the name of one property from kCompProps; the caller writes the value. For toil, indexes
// 8 and 24 get other words and those above 24 are passed over.
void PutCompProp(int index) {
  if (oil.Early) {
    if (index > 24) return;
    if (index == 8) {
      PutPropName("New Page");
      return;
    }
    if (index == 24) {
      PutPropName("Begin New Column");
      return;
    }
  }
  // Just the name is left out here. A caller that goes on to write a value has to test the same
  // condition first, as PutCompPropLines does for the straddle property.
  if (index > 41 || (index == 23 && oil.InTbl)) return;
  PutPropName(kCompProps[index]);
}

// Names under 20 characters are kept in toil5. A longer one becomes its first 17 characters and a
// running number, so a 25-character name met first ends in 1. Each call for a long name takes a
// new number, so the result has to be kept with the class and not worked out again.
void Oil5NameComp(char* dst, const char* src) {
  if (oil.Early) {
    earlyName(dst, src);
    return;
  }
  if (strlen(src) < 20) {
    snprintf(dst, 20, "%s", src);
  } else {
    ++oil.compID;
    char head[18];
    snprintf(head, sizeof head, "%.17s", src);
    char buf[64];
    snprintf(buf, sizeof buf, "%s%d", head, oil.compID);
    OilCopy(dst, 20, buf);
  }
}

// The pointer leads into the Classes vector and may dangle once another class is added.
const OilComp* Oil5ComponentSearch(const char* src) {
  int i = findClassByName(src);
  return i < 0 ? nullptr : &oil.Classes[size_t(i)];
}

// Gives a long tag a short unique form and remembers it, so later uses of the name agree. With
// limit 19 the first long name becomes its first 16 characters and "001". A remembered name
// returns its stored form whatever limit is passed now, and limit must be at least 3.
std::string OilShortTag(const char* full, size_t limit) {
  for (const OilTag& t : oil.Tags)
    if (t.fullName == full) return t.shortName;
  std::string name(full);
  if (name.size() > 122) name.resize(122);
  OilTag t;
  t.fullName = name;
  if (name.size() > limit) {
    ++oil.tagID;
    char buf[160];
    snprintf(buf, sizeof buf, "%.*s%03d", int(limit - 3), name.c_str(), oil.tagID);
    t.shortName = buf;
  } else {
    t.shortName = name;
  }
  oil.Tags.push_back(t);
  return t.shortName;
}

// Opens a class definition whose name is in SControl. The records that follow change CompPropPend
// as they would in text, so the text's own state is set aside in CompPropTemp until EndFormat; a
// definition still open is closed first.
void BeginFormat() {
  if (oil.InFormat) EndFormat();
  oil.InFormat = 1;
  oil.CompPropTemp = oil.CompPropPend;
  oil.CompPropPend = oil.CompPropDef;
  OilComp& p = oil.CompPropPend;
  oil.NextFont = oil.FontList[0];
  srcName(p.src, SControl);
  Oil5NameComp(p.name, SControl);
  p.newPage = 0;
}

// Stores the definition and brings the text's state back. Indents and font are settled first,
// because the class must hold final values. When the name is already known, toil replaces the
// class and toil5 keeps the first definition.
void EndFormat() {
  if (!oil.InFormat) return;
  SetLeftIndents();
  SetCurrFontPtr();
  int i = findClassByName(oil.CompPropPend.src);
  if (i < 0)
    addClass(oil.CompPropPend);
  else if (oil.Early)
    oil.Classes[size_t(i)] = oil.CompPropPend;
  oil.CompPropPend = oil.CompPropTemp;
  // A page break met inside the definition must not carry over into the text.
  oil.NewPage = 0;
  oil.InFormat = 0;
}

// Makes the named class current. An unknown name becomes a new class with the default properties,
// so the call written later has a declaration to refer to.
void UseFormat(const char* name) {
  oil.CompsStarted = 1;
  oil.CompPropPend = oil.CompPropDef;
  int i = findClassByName(name);
  if (i >= 0) {
    // Both copies start equal: CompPropInit stays as the class, while CompPropPend takes the
    // changes that PutCompCall will write as differences.
    oil.CompPropInit = oil.CompPropPend = oil.Classes[size_t(i)];
  } else {
    OilComp c = oil.CompPropDef;
    srcName(c.src, name);
    Oil5NameComp(c.name, name);
    addClass(c);
    oil.CompPropInit = oil.CompPropPend = c;
  }
  oil.CurrFont = oil.CompPropPend.font;
  oil.NextFont = oil.FontList[size_t(oil.CurrFont)];
  SetColThous();
  oil.NewComp = 1;
  if (oil.InParagraph)
    StartText();
  else
    SaveTabs();
}

// Writes a component call: the class name, then the overrides. The order matters, since each group
// is compared with CompPropCurr or the class before the new values are copied over it; copying
// earlier would hide the difference.
void PutCompCall() {
  if (oil.Column != 0) PutLineEnd(2);
  PutOutCh('<');
  PutStrOperand(oil.CompPropPend.name);
  oil.CompPropCurr = oil.CompPropInit;
  PutCompPropLines(oil.CompPropInit);
  OilComp& c = oil.CompPropCurr;
  const OilComp& p = oil.CompPropPend;
  c.spaceBefore = p.spaceBefore;
  c.spaceAfter = p.spaceAfter;
  c.rightIndent = p.rightIndent;
  c.firstIndent = p.firstIndent;
  c.lineSpacing = p.lineSpacing;
  c.align = p.align;
  c.widow = p.widow;
  c.orphan = p.orphan;
  c.allowWithin = p.allowWithin;
  c.allowAfter = p.allowAfter;
  c.straddle = p.straddle;
  c.fontNum = p.fontNum;
  c.font = p.font;
  // Set before PutFontPropLine so that the font of this call is the current one when its line is
  // written.
  oil.CurrFont = c.font;
  PutFontPropLine();
  SetColThous();
  if (p.hyphMode != c.hyphMode || p.hyphMax != c.hyphMax) {
    PutCompProp(16);
    // Mode 3 with a limit writes the number, mode 3 without one writes Full, and the other modes
    // write On or Off.
    if (p.hyphMode == 3 && p.hyphMax)
      PutNumOut(p.hyphMax);
    else if (p.hyphMode == 3)
      PutOutString("Full");
    else
      PutOutString(p.hyphMode ? "On" : "Off");
    c.hyphMode = p.hyphMode;
    c.hyphMax = p.hyphMax;
  }
  if (!oil.InTbl) {
    if (!oil.Early) {
      // toil5 straddles only while the page has a single column. A column break is asked for when
      // a column change is pending, the page has several columns and the previous call was not
      // made in single-column text.
      PutCompProp(23);
      yesNo(oil.PagePropCurr.columns == 1);
      if (oil.ColumnChange && oil.PagePropCurr.columns > 1 && oil.prevPcols != 1) {
        PutCompProp(25);
        PutOutString("Yes");
      }
    } else if (oil.StartingCol && oil.PagePropCurr.columns > 1) {
      PutCompProp(24);
      PutOutString("Yes");
      // toil asks for the new column once; the next call must not repeat it.
      oil.StartingCol = 0;
    }
    oil.prevPcols = oil.currPcols;
  }
  if (!oil.Early && strcmp(p.toc, c.toc) != 0) {
    PutCompProp(18);
    PutStrOperand(p.toc);
    memcpy(c.toc, p.toc, sizeof c.toc);
  }
  if (!CompTabDefs(c)) {
    PutTabPropLines();
    c.tabCount = p.tabCount;
    memcpy(c.tabKind, p.tabKind, sizeof c.tabKind);
    memcpy(c.tabFill, p.tabFill, sizeof c.tabFill);
    memcpy(c.tabPos, p.tabPos, sizeof c.tabPos);
  }
  c.leftIndent = p.leftIndent;
  // A page break holds for one call. After EndPage the pending newPage stays set, so the next call
  // writes Yes and uses up NewPage, and a later call with the same pending state writes No to
  // cancel what the class may declare.
  if (oil.NewPage) {
    PutOutCh(',');
    PutLineEnd(1);
    PutOutString(oil.Early ? "\tNew Page =\t\tYes" : "\tNew Page =\t\tYes");
    oil.NewPageStarted = 1;
    oil.NewPagePending = oil.NewPage = 0;
  } else if (p.newPage) {
    PutOutCh(',');
    PutLineEnd(1);
    PutOutString("\tNew Page =\t\tNo");
    oil.NewPageStarted = 0;
  }
  PutOutCh('>');
  PutLineEnd(2);
  oil.NewComp = 0;
  oil.InComponent = 1;
  // EndPara returns to this copy, which drops changes made inside the paragraph after the call.
  oil.CompPropStart = oil.CompPropCurr;
  if (findClassByName(oil.CompPropCurr.src) < 0) addClass(oil.CompPropPend);
}

void Oil5WriteComponents() {
  // The property writers read CompPropPend and CurrFont, so each class is loaded there in turn;
  // the text's state is kept here and put back at the end.
  OilComp keep = oil.CompPropPend;
  int keepFont = oil.CurrFont;
  OilFont keepNext = oil.NextFont;
  for (size_t i = 0; i < oil.Classes.size(); ++i) {
    // The cell class is declared once, after the others, as the writer's own;
    // a document read back from this writer names it among its formats.
    if (!oil.Early && strcmp(oil.Classes[i].src, "_vd_Cell_") == 0) continue;
    oil.CompPropPend = oil.Classes[i];
    oil.CurrFont = oil.CompPropPend.font;
    PutDeclaration(8);
    if (oil.Early)
      PutOutString(oil.CompPropPend.name);
    else
      PutStrOperand(oil.CompPropPend.name);
    PutCompPropPend();
    PutOutCh('>');
    PutLineEnd(2);
  }
  if (!oil.Early) {
    PutDeclaration(8);
    PutStrOperand("_vd_Cell_");
    PutOutCh('>');
    PutLineEnd(2);
  }
  oil.CompPropPend = keep;
  oil.CurrFont = keepFont;
  oil.NextFont = keepNext;
}

void EndDeclarations() {
  if (oil.decEnded) return;
  // The flag is set for toil as well, though toil has no end marker to write.
  oil.decEnded = 1;
  if (oil.Early) return;
  PutOutString("<!End Declarations>");
  PutLineEnd(2);
}

// StartPara and StartText call each other. StartPara sets InParagraph before it calls back, so the
// second entry takes the branch for an open paragraph and the recursion ends there.
void StartText() {
  // A note's text that comes without a paragraph start of its own opens the
  // note's frame as that start would (its text went out before the frame).
  if (oil.FTNstarting && !oil.InFormat) {
    StartFootnote();
    return;
  }
  if (!oil.InParagraph) {
    StartPara();
    if (!oil.InParagraph) {
      // A paragraph end follows at once: the text still needs a call.
      if (!oil.InComponent || oil.NewComp) PutCompCall();
      oil.InParagraph = 1;
    }
  } else {
    const OilComp& p = oil.CompPropPend;
    const OilComp& c = oil.CompPropCurr;
    // A font number of 0 means the font is not settled yet; that, or a change of script,
    // underscore, revision, colour or strikeout, needs a font code before the next text.
    bool same = oil.NextFont.number && p.script == c.script && p.underscore == c.underscore &&
                p.revision == c.revision && p.colour == c.colour && p.strikeout == c.strikeout;
    if (!same) PutFontCode();
  }
  oil.TextStarted = 1;
}

void StartPara() {
  // Byte 13 next in the buffer means the paragraph has no text. It is only looked at, not
  // consumed, and InParagraph stays 0, which StartText checks after the call.
  if (!Done && IRead < ILimit && InBuf[IRead] == 13) return;
  if (!headerOrFooter()) EndDeclarations();
  // Space from empty lines is lent to spaceBefore for this one call and taken back below. With 334
  // waiting and a spaceBefore of 100, a call written here carries 434 and the pending value
  // returns to 100.
  int32_t before = oil.CompPropPend.spaceBefore;
  if (oil.ExtraSpace > 0 && !oil.StartingDoc) {
    oil.CompPropPend.spaceBefore += oil.ExtraSpace;
    oil.ExtraSpace = 0;
  }
  SetLeftIndents();
  if (oil.TabsModified) RestoreTabs();
  CheckTabUsage();
  if (!oil.NextFont.number) SetCurrFontPtr();
  // The whole record is compared byte by byte, so a change in names or tabs counts too. It matters
  // only for a waiting page break; a new component forces the call by itself.
  bool differs = memcmp(&oil.CompPropPend, &oil.CompPropCurr, sizeof(OilComp)) != 0;
  if (oil.NewComp || !oil.InComponent || (oil.NewPage && !oil.NewPageStarted && differs)) PutCompCall();
  if (oil.CompPropCurr.firstIndent == 0) {
    // Space still held at the start of the document is written as hard returns, each taking one
    // line spacing: 300 with steps of 139 gives three. The fallback of 139 keeps the loop moving
    // when the spacing is 0 or negative.
    while (oil.ExtraSpace > 0 && !ErrType) {
      PutHardReturn();
      int32_t step = oil.CompPropPend.lineSpacing > 0 ? oil.CompPropPend.lineSpacing : 139;
      oil.ExtraSpace -= step;
    }
  }
  oil.ExtraSpace = 0;
  oil.CompPropPend.spaceBefore = before;
  oil.XPos = oil.CompPropCurr.leftIndent + oil.CompPropCurr.firstIndent;
  if (oil.CenterWithTab) PutTabStream(oil.CenterPos);
  oil.StartingDoc = 0;
  oil.ColumnChange = 0;
  // Must be set before StartText, which would otherwise come back here.
  oil.InParagraph = 1;
  PutOutIndexTokens();
  StartText();
}

void EndLine() {
  oil.TabPending = 0;
  PutLineEnd(2);
  OilProps& p = oil.Prop;
  // An outdent applies to one line, so the first indent is worked out again without it. toil takes
  // the larger of paragraph indent and left block.
  if (p.outdent) {
    if (oil.Early) {
      oil.CompPropPend.firstIndent = p.paraInd > p.leftBlock ? p.paraInd : p.leftBlock;
    } else {
      int32_t keep = oil.CompPropPend.leftIndent;
      // The left indent is held at 0 while FixTabVal runs, as in SetLeftIndents, and then put
      // back.
      oil.CompPropPend.leftIndent = 0;
      if ((p.indUnit == 9 || p.indUnit == 12) && !oil.ParaIndSet)
        oil.CompPropPend.firstIndent = 0;
      else
        oil.CompPropPend.firstIndent = FixTabVal(p.paraInd);
      oil.CompPropPend.leftIndent = keep;
    }
    p.outdent = 0;
  }
  oil.XPos = oil.CompPropCurr.leftIndent + oil.CompPropCurr.firstIndent;
}

// Ends a paragraph in one of three ways: an open one is closed, a waiting class change without
// text still gets its call, and otherwise the empty line is added to ExtraSpace for the next
// StartPara.
void EndPara() {
  oil.InDQuote = 0;
  if (oil.ColumnChange && !oil.Early) return;
  if (oil.InParagraph) {
    StartText();
    oil.InParagraph = 0;
    oil.ExtraSpace = 0;
  } else if (oil.NewComp && oil.CompsStarted) {
    PutCompCall();
    // The call just written stands for one empty line, so one line spacing is taken off the space
    // held back, down to 0 at least.
    oil.ExtraSpace -= oil.CompPropPend.lineSpacing;
    if (oil.ExtraSpace < 0) oil.ExtraSpace = 0;
  } else {
    oil.ExtraSpace += oil.CompPropPend.lineSpacing;
  }
  // toil5 writes a call for each paragraph, while toil lets following paragraphs continue the open
  // component.
  if (!oil.Early) oil.NewComp = 1;
  EndLine();
  // Clearing the number makes StartPara settle the font again with SetCurrFontPtr.
  oil.NextFont.number = 0;
  oil.CompPropCurr = oil.CompPropStart;
  oil.CurrFont = oil.CompPropCurr.font;
}

void EndPage() {
  if (oil.InParagraph)
    EndPara();
  else
    oil.ExtraSpace = 0;
  oil.CompPropPend.newPage = 1;
  oil.NewPage = 1;
}

// ---- Pages -------------------------------------------------------------------

namespace {

// Records that margin v holds from pos on and adds the stretch just ended to the total of the
// value it replaces. With 1000 set at 40 and 750 at 90, the entry for 1000 has a total of 50 and
// 750 runs from 90. pos must not be 0, which marks a free slot; values beyond the 20 slots are not
// counted.
void SetMargInfo(OilMarginTally* t, int32_t v, long pos) {
  bool found = false;
  for (int i = 0; i < 20; ++i) {
    OilMarginTally& e = t[i];
    if (e.start == 0) {
      if (!found) e = {v, pos, 0};
      return;
    }
    if (e.value == v) {
      found = true;
      if (e.start == -1) {
        e.start = pos;
      } else {
        e.total += pos - e.start;
        e.start = -1;
      }
    } else if (e.start != -1) {
      e.total += pos - e.start;
      e.start = -1;
    }
  }
}

// Closes the running stretch by recording -1, whose own total is 0 and cannot win, then returns
// the value that held for the longest stretch. On a tie the first met stays; with no stretch at
// all the result is 0.
int32_t FindBestMarg(OilMarginTally* t, long pos) {
  SetMargInfo(t, -1, pos);
  int32_t best = 0;
  long bestTotal = 0;
  for (int i = 0; i < 20 && t[i].start != 0; ++i) {
    if (t[i].total > bestTotal || (oil.Early && t[i].total >= bestTotal && t[i].total > 0 && false)) {
      bestTotal = t[i].total;
      best = t[i].value;
    }
  }
  return bestTotal ? best : 0;
}

}  // namespace

// Reads ahead through the records to find which top and bottom margins cover most of the text.
// Position and Done are put back at the end, but the page unit, page size and page properties met
// on the way stay in force.
void CheckMarginUsage() {
  long start = Itell();
  // The last byte of the input is handed out with Done set and the position
  // left on it: a look-ahead from there must give the end back, not the byte.
  int keepDone = Done;
  oil.GraphLength = 0;
  while (!Done && !ErrType) {
    int c = GetIn();
    if (c != 0 || Done) continue;
    long recStart = Itell() - 1;
    GetControl();
    int code = Control[0];
    // Bytes of graphics are taken out of the position, so a large picture does not add weight to
    // the margin around it: 5000 with 3000 bytes of graphics counts as 2000.
    long pos = Itell() - oil.GraphLength;
    switch (code) {
      case 0x03: oil.Prop.pageUnit = BControl; break;
      case 0x16: SkipUnicode(); break;
      case 0x2D: case 0x88: case 0x89:
        if (!VifIsZeroRecord()) SkipControl();
        break;
      case 0x50: case 0x91: case 0xA1: case 0xE0: case 0xE2: case 0xF2:
        if (!VifIsZeroRecord()) {
          SkipControl();
          oil.GraphLength += Itell() - recStart;
        }
        break;
      case 0x60: oil.PagePropCurr.height = UnitValue(oil.Prop.pageUnit); break;
      case 0x61: oil.PagePropCurr.width = UnitValue(oil.Prop.pageUnit); break;
      case 0x62: SetMargInfo(oil.Tm, UnitValue(oil.Prop.pageUnit), pos); break;
      // The record gives the bottom edge measured from the top of the page; 10000 on a height of
      // 11000 is tallied as a margin of 1000. The height record therefore has to come first.
      case 0x63: SetMargInfo(oil.Bm, oil.PagePropCurr.height - UnitValue(oil.Prop.pageUnit), pos); break;
      case 0x64: SetMargInfo(oil.Lm, UnitValue(oil.Prop.pageUnit), pos); break;
      case 0x65: SetMargInfo(oil.Rm, UnitValue(oil.Prop.pageUnit), pos); break;
      case 0x6A: SetPageProperties(BControl); break;
      case 0xD6: Done = 1; break;
      default: break;
    }
  }
  long end = Itell() - oil.GraphLength;
  OilPage& pc = oil.PagePropCurr;
  pc.left = pc.right = 1000;
  pc.top = FindBestMarg(oil.Tm, end);
  pc.bottom = FindBestMarg(oil.Bm, end);
  // The margins must leave room for header and footer, which also covers a result of 0 when no
  // margin record was found.
  if (pc.top < oil.hdrHeight) pc.top = oil.hdrHeight;
  if (pc.bottom < oil.ftrHeight) pc.bottom = oil.ftrHeight;
  Iseek(start);
  Done = keepDone;
  oil.PagePropPend.left = pc.left;
  oil.PagePropPend.right = pc.right;
  oil.StdRMaxPos = oil.Prop.rightLimit = oil.PagePropPend.width - pc.left - pc.right;
}

// Applies a page size, margin or column record to the pending page. The current page, which the
// body margins come from, follows at once only in direct mode; otherwise a margin that differs
// from it becomes an offset for the paragraphs.
void PageRecord(int code, int32_t v) {
  OilPage& pp = oil.PagePropPend;
  OilPage& pc = oil.PagePropCurr;
  OilProps& p = oil.Prop;
  bool direct = (oil.ilSupport & 8) || Progname == 24;
  switch (code) {
    case 0x60:
      pp.height = v;
      pp.bottom = v - oil.lastBottom < 0 ? 500 : v - oil.lastBottom;
      if (direct) pc.height = v;
      break;
    case 0x61:
      pp.width = v;
      p.rightLimit = oil.StdRMaxPos = v - pp.left - pp.right;
      if (direct) pc.width = v;
      break;
    case 0x62:
      oil.recvTop = v;
      pp.top = v;
      if (direct) pc.top = v;
      break;
    case 0x63: {
      oil.recvBottom = oil.lastBottom = v;
      int32_t h = pp.height;
      if (h < v)
        pp.bottom = 500;
      else
        pp.bottom = v < h / 2 ? v : h - v;
      if (direct) pc.bottom = pp.bottom;
      break;
    }
    case 0x64:
      oil.recvLeft = v;
      pp.left = v;
      p.prevLmOffset = p.lmOffset;
      // A left margin of 1500 on a page whose body margin is 1000 gives an offset of 500, which
      // SetLeftIndents turns into an indent.
      p.lmOffset = v - pc.left;
      p.rightLimit = oil.StdRMaxPos = pp.width - v - pp.right;
      if (direct) pc.left = v;
      break;
    case 0x65: {
      oil.recvRight = v;
      int32_t w = pp.width;
      // The value is the right edge measured from the left of the page. If it lies off the page or
      // leaves less than 1000 of text width, the edge goes to 1000 inside the page width.
      if (v > w || v < oil.recvLeft + 1000) oil.recvRight = w - 1000;
      pp.right = w - oil.recvRight;
      if (direct)
        pc.right = pp.right;
      else
        p.rmOffset = pp.right - pc.right;
      oil.CompPropPend.rightIndent = p.rmOffset + p.rightBlock;
      p.rightLimit = oil.StdRMaxPos = w - pp.right - pp.left;
      break;
    }
    case 0x68: pc.gutter = v; break;
    case 0x69: {
      int b = BControl;
      // The declaration has one column count for the whole document: the smallest above 1 that was
      // met. After 3 and then 2 it is 2, and a later 1 does not change it; currPcols follows the
      // actual count.
      if (pc.columns > 1) {
        if (b > 1 && b < pc.columns) pc.columns = uint8_t(b);
      } else if (b > pc.columns) {
        pc.columns = uint8_t(b);
      }
      oil.currPcols = b;
      break;
    }
    default: break;
  }
}

// Most codes come in pairs in which the odd one switches on and the even one off, so 9 sets the
// first document property and 10 clears it.
void SetPageProperties(int b) {
  OilComp& pend = oil.CompPropPend;
  switch (b) {
    case 1: case 2: pend.allowWithin = b == 1; break;
    case 3: case 4: pend.allowAfter = b == 3; break;
    case 5: case 6: oil.FramePropCurr.samePage = b == 5; break;
    case 7: oil.PagePropCurr.bleed = 1; break;
    case 8:
      oil.DocProp[6] = 1;
      oil.PagePropCurr.bleed = 0;
      // Header and footer room is set only at the start of the document; micro-documents and
      // tables must not reset it.
      if (oil.StartingDoc && !oil.InMicrodocument && !oil.InTbl) oil.hdrHeight = oil.ftrHeight = 750;
      break;
    case 27:
      oil.DocProp[6] = 0;
      if (oil.StartingDoc) oil.hdrHeight = oil.ftrHeight = 0;
      break;
    case 9: case 10: oil.DocProp[0] = b & 1; break;
    case 11: case 12: oil.DocProp[1] = b & 1; break;
    case 13: case 14: oil.DocProp[2] = b & 1; break;
    case 15: case 16: oil.DocProp[3] = b & 1; break;
    case 19: case 20: oil.DocProp[4] = b & 1; break;
    case 21: case 22: oil.DocProp[5] = b & 1; break;
    case 17: case 18: oil.PagePropCurr.revBar = uint8_t(b - 16); break;
    default: break;
  }
}

void SetVertProperties(int b) {
  OilPage& pc = oil.PagePropCurr;
  uint8_t v = b & 1;
  switch (b) {
    case 1: case 2: pc.vertJust = v; break;
    case 3: case 4: pc.feather = v; break;
    case 5: case 6: pc.vertJustPages = v; break;
    case 7: case 8: pc.balance = v; break;
    default: break;
  }
}

void Oil5WritePageProp(int index) { PutPropList(kPageProps, index); }

namespace {

void onOff(int index, bool v) {
  Oil5WritePageProp(index);
  PutOutString(v ? "On" : "Off");
}

// Values are in 1/1024 and rounded to whole percent: 512 gives 50.
void percent(int index, long v) {
  Oil5WritePageProp(index);
  PutNumOut((v * 100 + 512) / 1024);
}

void length(int index, int32_t v) {
  Oil5WritePageProp(index);
  PutThous(v, 0);
}

}  // namespace

// Writes the Page declaration from the current page. For toil targets below 40 some properties are
// left out or take other words.
void Oil5WritePageDefinitions() {
  OilPage& pc = oil.PagePropCurr;
  bool early = oil.Early, old = early && oil.GraphVersion < 40;
  PutOutString("<!Page");
  if (pc.orientation == 1 || pc.orientation == 2) {
    Oil5WritePageProp(0);
    PutOutString(pc.orientation == 1 ? "Landscape" : "Portrait");
  } else if (!old && pc.height < pc.width) {
    Oil5WritePageProp(0);
    PutOutString("Landscape");
  }
  if (pc.columns != 1) {
    Oil5WritePageProp(1);
    PutNumOut(pc.columns);
  }
  if (pc.gutter) length(2, pc.gutter);
  // The header and footer heights are checked again here, since PageRecord and SetPageProperties
  // may have changed them or the margins after the scan.
  if (pc.bottom < oil.ftrHeight) pc.bottom = oil.ftrHeight;
  if (pc.top < oil.hdrHeight) pc.top = oil.hdrHeight;
  length(3, pc.height);
  length(4, pc.width);
  length(5, pc.top);
  length(6, pc.bottom);
  // A document with a fixed first page side names its side margins inner and outer, except for the
  // older toil targets.
  bool innerOuter = pc.firstPage && !old;
  length(innerOuter ? 27 : 7, pc.left);
  length(innerOuter ? 28 : 8, pc.right);
  if (pc.firstPage) {
    Oil5WritePageProp(9);
    PutOutString(pc.firstPage == 1 ? "Right" : "Left");
  }
  Oil5WritePageProp(10);
  PutOutString(pc.bleed ? "Yes" : "No");
  if (pc.startPage != 1) {
    Oil5WritePageProp(11);
    if (pc.startPage == 0)
      PutOutString("Inherit");
    else
      PutNumOut(pc.startPage);
  }
  if (pc.prefix[0]) {
    Oil5WritePageProp(12);
    PutStrOperand(pc.prefix);
  }
  if (pc.numStyle) {
    Oil5WritePageProp(13);
    // Styles beyond the table's words are written as Arabic.
    PutOutString(kSymbolTypesIC[pc.numStyle <= 4 ? pc.numStyle : 0]);
  }
  onOff(14, pc.hyphenation);
  Oil5WritePageProp(15);
  if (pc.consecHyph == 0 || (old && pc.consecHyph > 4))
    PutOutString("Any");
  else
    PutNumOut(pc.consecHyph);
  if (pc.revBar) {
    Oil5WritePageProp(16);
    PutOutString(pc.revBar == 1 || (old && pc.revBar == 2) ? "Left" : "Right");
  }
  onOff(17, pc.vertJust);
  onOff(18, pc.balance);
  percent(19, pc.stretch);
  percent(20, pc.shrink);
  percent(29, pc.frameStretch);
  onOff(22, pc.feather);
  Oil5WritePageProp(30);
  // The stored stretch includes the line itself, so 100 is taken off: 1024 gives 0 and 1229 gives
  // 20.
  PutNumOut((long(pc.lineStretch) * 100 + 512) / 1024 - 100);
  onOff(24, pc.vertJustPages);
  Oil5WritePageProp(25);
  PutNumOut(pc.depthBreak);
  Oil5WritePageProp(26);
  PutNumOut(pc.depthNoBreak);
  PutOutCh('>');
  PutLineEnd(2);
}

void PutOutSpacing(int32_t v) { oil.CompPropPend.lineSpacing = v; }

void PutOutBegSpacing(int32_t v) {
  if (!oil.Early && v < 0) v = 0;
  oil.CompPropPend.spaceBefore = v;
}

void PutOutEndSpacing(int32_t v) {
  // toil5 limits the space after a paragraph to half the page height.
  if (!oil.Early && v > oil.PagePropCurr.height / 2) v = oil.PagePropCurr.height / 2;
  oil.CompPropPend.spaceAfter = v;
}

void PutImmedSpaceCode(int32_t v) {
  // Inside a paragraph the value is ignored; between paragraphs it waits in ExtraSpace for the
  // next StartPara.
  if (!oil.InParagraph) oil.ExtraSpace += v;
}

// Alignment 7, or 1 in the middle of a paragraph, is done with a tab to LeaderPos, and returning
// from 7 to 0 ends that tab. Codes 4 to 6 leave the alignment as it is.
void PutOutAlign(int k) {
  OilComp& p = oil.CompPropPend;
  if (k == 7 || (k == 1 && oil.InParagraph)) {
    PutTabStream(oil.LeaderPos);
    p.align = uint8_t(k);
  } else if (k == 0 && p.align == 7) {
    EndPendingTab();
    p.align = 0;
  } else if (k >= 4 && k <= 6) {
  } else if (k > 7) {
    p.align = 0;
  } else {
    p.align = uint8_t(k);
  }
}

// Works out the left, first-line and right indents from the block, hanging and paragraph indents
// and the margin offsets. The first indent counts from the left indent, so in toil a left block of
// 500 with a hanging indent of 1000 gives 1000 and -500.
void SetLeftIndents() {
  OilProps& p = oil.Prop;
  OilComp& c = oil.CompPropPend;
  OilPage& pc = oil.PagePropCurr;
  bool unit912 = p.indUnit == 9 || p.indUnit == 12;
  if (oil.Early) {
    int32_t L = p.leftBlock, H = p.hangInd, P = p.paraInd;
    if (unit912) {
      if (!oil.LeftIndSet) L = p.lmOffset;
      if (!oil.HangIndSet) H = p.lmOffset;
      if (!oil.ParaIndSet) P = p.lmOffset;
    }
    c.leftIndent = L > H ? L : H;
    int32_t first = p.outdent ? p.lmOffset - p.outdent : (P > L ? P : L);
    c.firstIndent = first - c.leftIndent;
    c.rightIndent = p.rmOffset + p.rightBlock;
    return;
  }
  c.leftIndent = 0;
  int32_t L = FixTabVal(p.leftBlock), H = FixTabVal(p.hangInd);
  if (unit912) {
    if (!oil.LeftIndSet) L = p.lmOffset;
    if (!oil.HangIndSet) H = p.lmOffset;
  }
  c.leftIndent = L > H ? L : H;
  int32_t F = p.paraInd ? FixTabVal(p.paraInd) - c.leftIndent : 0;
  if (unit912) {
    // Tab positions are moved by the left indent once; tabsRelative stops a later call from moving
    // them again. Tabs that end up at or before 0 are dropped and the rest close up.
    if (!c.tabsRelative) {
      int n = 0;
      for (int i = 0; i < c.tabCount; ++i) {
        int32_t pos = c.tabPos[i] + c.leftIndent;
        if (pos <= 0) continue;
        c.tabPos[n] = pos;
        c.tabKind[n] = c.tabKind[i];
        c.tabFill[n] = c.tabFill[i];
        ++n;
      }
      c.tabCount = n;
      c.tabsRelative = 1;
    }
    if (!oil.ParaIndSet) F = 0;
  }
  if (p.outdent) {
    if (!oil.HangIndSet) {
      c.firstIndent = 0;
      c.leftIndent = p.lmOffset - p.outdent;
    } else {
      c.firstIndent = -p.outdent;
      c.leftIndent = H;
    }
    // An indent that would start left of the paper is dropped, and so is a first indent whose
    // outdent reaches past the paper's edge.
    if (c.leftIndent + pc.left < 0) c.leftIndent = 0;
    if (p.outdent > c.leftIndent + pc.left) c.firstIndent = 0;
  } else if (F) {
    c.firstIndent = F;
  } else if (H > L) {
    // The first line starts at the left block and the others at the hanging indent: 0 and 500 give
    // -500.
    c.firstIndent = L - H;
  } else {
    c.firstIndent = 0;
  }
  // The offset is refreshed only after the indents above have used it.
  p.lmOffset = oil.PagePropPend.left - pc.left;
  oil.TextIndentSet = 0;
  c.rightIndent = p.rmOffset + p.rightBlock;
  if (c.rightIndent + pc.right < 0) c.rightIndent = 0;
  // What remains is the text width: 8500 wide with margins of 1000 and no right indent gives 6500.
  p.rightLimit = oil.StdRMaxPos = pc.width - (pc.right + pc.left + c.rightIndent);
}

void PutOutLTextInd(int32_t pos) { PutTabStream(pos); }

}  // namespace oilw
