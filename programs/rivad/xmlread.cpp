// The Dedir XML reader. Elements whose bead follows their content (paragraphs,
// styles, cells, objects, equations, series) push the bead at their start tag and
// place it at their end tag; the others place theirs at once. Beads go in at the
// insertion index, which the section elements move: before the style section's end,
// before the skeleton's closing paragraph of the flow, into the variables.
#include "xmlread.h"

#include <expat.h>
#include <fcntl.h>
#include <unistd.h>

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ofruntime.h"
#include "wpattrs.h"
#include "wpbead.h"
#include "wpcompile.h"
#include "wpgloss.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wpput.h"
#include "wpreadint.h"
#include "xlt.h"
#include "xmlvocab.h"

FILE* XmlinMessages = stderr;

namespace {

constexpr size_t kReadSize = 8192;
constexpr size_t kMaxPushed = 1000;
constexpr size_t kMaxTabs = 1000;
constexpr size_t kNameSize = 30;     // names, separators, footnote references
constexpr size_t kMacroSize = 100;   // leaders, trailers, macro names
constexpr size_t kObjectName = 1025;

enum Section { NONE, STYLES, FLOW, AFTER_FLOW, VARIABLES, AFTER_VARIABLES };

// The attributes of P, T, style and cell, gathered before the element's bead is made.
struct Scratch {
  WpTextGroup text;
  WpParaGroup para;
  WpBorderGroup border;
  WpFrameGroup frame;
  bool localTabs;
  int changeBars;
  bool underlineGiven;
  // cell
  int32_t width;
  int16_t margins[4];
  uint8_t cellAlign;
  uint8_t cellFlags;
  uint32_t maxChars;
  std::string styleName, name, parent, nextStyle, glossary, nextId, doubleClickMacro, enterMacro, exitMacro,
      typingMacro, promptText;
  bool has[11];  // which of the texts above were given
};
enum { S_STYLENAME, S_NAME, S_PARENT, S_NEXTSTYLE, S_GLOSSARY, S_NEXTID, S_DCLICK, S_ENTER, S_EXIT, S_TYPING,
       S_PROMPT };

struct Pushed {
  EdBead* bead;
  bool pending;
};

struct Reader {
  WPX* wp = nullptr;
  XML_Parser parser = nullptr;
  const char* path = "";
  bool strict = false;
  bool began = false;  // an element has started: some of the document was read
  std::vector<Pushed> pushed;
  std::vector<WpTabStop> tabs;
  int section = NONE;
  int at = 0;  // insertion index
  int fieldLevel = 0;
  std::string objectData;
  bool firstData = true;
  int pendingHex = -1;
  EdFieldStartBead* linkField = nullptr;  // the open link field whose method text is captured
  std::string linkText;
  bool inText = false;
  bool glossaryOpen = false;  // a glossary of the style section awaits its end
  Scratch s;
  int changeBars = 0;  // of the last P, T, style or cell
  // A cell's last paragraph ends with the cell's own CELL_END: the PARAGRAPH of a
  // P that closes inside a cell waits to see whether the cell ends next. docxml
  // writes such a paragraph as a P without attributes; a P with attributes is a
  // paragraph end of its own and stays, also as the cell's last.
  EdBead* heldPara = nullptr;
  std::vector<bool> bareP;  // per open P: it has no attributes
  bool stopped = false;
  // Capacity of the bead array as this reader last grew it.
  EdBead** grownBeads = nullptr;
  int capacity = 0;
};

Reader* R = nullptr;

// ---------------------------------------------------------------------------
// Messages.

void say(const char* function, const char* message) {
  if (!XmlinMessages) return;
  if (R && R->parser)
    std::fprintf(XmlinMessages, "%s (%s): %s %d (%s %d): %s\n", "xmlread", function, XLT("line"),
                 int(XML_GetCurrentLineNumber(R->parser)), XLT("column"), int(XML_GetCurrentColumnNumber(R->parser)),
                 message);
  else
    std::fprintf(XmlinMessages, "%s: %s\n", "xmlread", message);
}

void sayf(const char* function, const char* format, ...) {
  char buf[2048];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buf, sizeof buf, XLT(format), ap);
  va_end(ap);
  say(function, buf);
}

// Ends the parse after a bound was reached.
void stop(const char* function, const char* message) {
  say(function, XLT(message));
  if (!R->stopped) XML_StopParser(R->parser, XML_FALSE);
  R->stopped = true;
}

// ---------------------------------------------------------------------------
// Values.

// UTF-8 pairs of the Latin-1 range become their single bytes, and the private
// characters that stand for control characters those; other bytes pass.
std::string latin1(const char* s, size_t n) {
  std::string out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == (0xE0 | kXmlControlBase >> 12) && i + 2 < n && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
        static_cast<unsigned char>(s[i + 2]) >= 0x80 && static_cast<unsigned char>(s[i + 2]) < 0xA0) {
      out += char(static_cast<unsigned char>(s[i + 2]) - 0x80);
      i += 2;
    } else if ((c == 0xC2 || c == 0xC3) && i + 1 < n) {
      unsigned char d = static_cast<unsigned char>(s[++i]);
      out += char(c == 0xC2 ? d : d + 64);
    } else {
      out += char(c);
    }
  }
  return out;
}
std::string latin1(const char* s) { return latin1(s, std::strlen(s)); }

bool eq(const char* a, const char* b) { return std::strcmp(a, b) == 0; }
bool isTrue(const char* v) { return eq(v, "true"); }

// "%d": a value that does not start with a number leaves the setting alone.
template <class T>
void readInt(const char* v, T* out) {
  int n;
  if (std::sscanf(v, "%d", &n) == 1) *out = T(n);
}

template <size_t N>
int lookup(const XmlName (&table)[N], const char* v, int otherwise) {
  int n;
  return XmlValueOf(table, v, &n) ? n : otherwise;
}

// A text into a fixed field of size bytes (size - 1 characters at most); a longer
// text is reported and refused.
bool copyName(char* field, size_t size, const char* v, const char* message = "Value '%s' is too long") {
  size_t n = std::strlen(v);
  if (n >= size) {
    sayf("XmlinCopyName", message, v);
    return false;
  }
  std::memcpy(field, v, n + 1);
  return true;
}

// ---------------------------------------------------------------------------
// Bead placement.

EdBead** beads() { return R->wp->beads; }

void insertRaw(int index, EdBead* b) {
  WPX* wp = R->wp;
  if (wp->beads != R->grownBeads) R->capacity = wp->numBeads + 1;
  if (wp->numBeads + 2 > R->capacity) {
    int grown = R->capacity * 2 + 16;
    wp->beads = static_cast<EdBead**>(TaskRealloc(wp->task, wp->beads, size_t(grown) * sizeof(EdBead*)));
    R->capacity = grown;
  }
  R->grownBeads = wp->beads;
  std::memmove(wp->beads + index + 1, wp->beads + index, size_t(wp->numBeads - index) * sizeof(EdBead*));
  wp->beads[index] = b;
  ++wp->numBeads;
  wp->beads[wp->numBeads] = nullptr;
  if (index <= wp->flowStart) ++wp->flowStart;
  if (index <= wp->flowEnd) ++wp->flowEnd;
  for (WpLoc* l : {&wp->selStart, &wp->selEnd})
    if (l->bead >= index) ++l->bead;
}

void removeRaw(int index) {
  WPX* wp = R->wp;
  EdFreeBead(wp, wp->beads[index]);
  std::memmove(wp->beads + index, wp->beads + index + 1, size_t(wp->numBeads - index) * sizeof(EdBead*));
  --wp->numBeads;
  if (index < wp->flowStart) --wp->flowStart;
  if (index < wp->flowEnd) --wp->flowEnd;
  for (WpLoc* l : {&wp->selStart, &wp->selEnd})
    if (l->bead > index) --l->bead;
}

void pool(EdBead* b) {
  if (WpAttrsHeader* r = EdBeadAttrs(b))
    if (!(r->poolFlags & WP_POOLED)) EdSetBeadAttrs(b, EdAddPooledAttrs(R->wp, r));
}

void place(EdBead* b);

void releaseHeldPara() {
  if (EdBead* p = R->heldPara) {
    R->heldPara = nullptr;
    place(p);
  }
}

// Whether the bead may stand at the insertion index: the style section holds
// styles, series, colours and glossaries, and a glossary holds text; the rest of
// the document holds no style-section bead. A bead that may not stand there is
// reported and dropped, so that the document stays one the writer can save.
bool fits(const EdBead* b) {
  int c = b->beadClass;
  bool sectionClass = c == ED_STYLE || c == ED_SERIES || c == ED_COLOR || c == ED_GLOSSARY_START;
  if (R->at >= R->wp->flowStart) {
    if (!sectionClass && c != ED_GLOSSARY_END) return true;
    say("Xmlin_AddBead", XLT("Styles, series, colours and glossaries belong in the style section"));
    return false;
  }
  if (R->glossaryOpen) {
    if (c == ED_GLOSSARY_END) R->glossaryOpen = false;
    else if (sectionClass) return say("Xmlin_AddBead", XLT("A glossary holds text only")), false;
    return true;
  }
  if (sectionClass) {
    R->glossaryOpen = c == ED_GLOSSARY_START;
    return true;
  }
  say("Xmlin_AddBead", XLT("Text in the style section belongs in a glossary"));
  return false;
}

void place(EdBead* b) {
  if (R->heldPara) releaseHeldPara();
  if (!fits(b)) {
    if (R->linkField == b) R->linkField = nullptr;
    EdFreeBead(R->wp, b);
    return;
  }
  if (b->beadClass == ED_FIELD_START) ++R->fieldLevel;
  EdSetFieldLevel(b, R->fieldLevel);
  if (b->beadClass == ED_FIELD_END && --R->fieldLevel < 0) {
    say("Xmlin_AddBead", XLT("Negative field nesting"));
    R->fieldLevel = 0;
  }
  if (b->beadClass == ED_CELL_END) b->flags |= ED_IN_TABLE;
  else b->flags &= uint16_t(~ED_IN_TABLE);
  pool(b);
  insertRaw(R->at++, b);
}

void push(EdBead* b) {
  if (R->pushed.size() >= kMaxPushed) {
    EdFreeBead(R->wp, b);
    stop("XMLParser_pushBead", "Elements nested too deeply");
    return;
  }
  R->pushed.push_back({b, true});
}

// The nearest pending bead of the class, from the top.
EdBead* pushedBead(int beadClass) {
  for (size_t k = R->pushed.size(); k-- > 0;)
    if (R->pushed[k].pending && R->pushed[k].bead->beadClass == beadClass) return R->pushed[k].bead;
  return nullptr;
}

// Takes the bead off the stack: it stops pending, and the entries above it that no
// longer pend go.
void popBead(EdBead* b) {
  for (size_t k = R->pushed.size(); k-- > 0;)
    if (R->pushed[k].bead == b) {
      R->pushed[k].pending = false;
      break;
    }
  while (!R->pushed.empty() && !R->pushed.back().pending) R->pushed.pop_back();
}

void addPushedBead(int beadClass, const char* element) {
  if (beadClass < 1 || beadClass > ED_LAST_CLASS) {
    sayf("XMLParser_addPushedBead", "Internal error, beadType (%d) unrecognized", beadClass);
    return;
  }
  EdBead* b = pushedBead(beadClass);
  if (!b) {
    sayf("XMLParser_addPushedBead", "Can't find %s bead", element);
    return;
  }
  popBead(b);
  place(b);
}

int find(int beadClass) { return EdSearchForBeadType(R->wp, 1, beadClass); }

// A bead of the class before STYLE_END whose name matches, or 0.
template <class F>
int findInStyles(int beadClass, F same) {
  for (int i = 1; i < R->wp->numBeads; ++i) {
    int c = beads()[i]->beadClass;
    if (c == ED_STYLE_END) return 0;
    if (c == beadClass && same(beads()[i])) return i;
  }
  return 0;
}

// Puts the bead in place of the one at index, or places it when there is none.
void replaceOrPlace(int index, EdBead* b) {
  if (!index) {
    place(b);
    return;
  }
  pool(b);
  edReplaceBead(R->wp, index, b);
  R->grownBeads = nullptr;  // the library may have reallocated the array
}

// ---------------------------------------------------------------------------
// Attribute groups.

uint32_t sideBit(const char* name, const char** rest) {
  static constexpr const char* kSides[] = {"left", "right", "top", "bottom", "horizontal", "vertical"};
  for (int k = 0; k < WP_BORDER_LINES; ++k) {
    size_t n = std::strlen(kSides[k]);
    if (std::strncmp(name, kSides[k], n) == 0 && std::strncmp(name + n, "Border", 6) == 0) {
      *rest = name + n + 6;
      return uint32_t(k);
    }
  }
  return 99;
}

bool textAttr(Scratch& s, const char* n, const char* v) {
  WpTextAttrs& t = s.text.v;
  uint16_t& m = s.text.textMask;
  static constexpr struct { const char* name; uint16_t flag, mask; } kFlags[] = {
      {"bold", WP_TF_BOLD, WP_TM_BOLD},           {"italic", WP_TF_ITALIC, WP_TM_ITALIC},
      {"strikethru", WP_TF_STRIKE, WP_TM_STRIKE}, {"hidden", WP_TF_HIDDEN, WP_TM_HIDDEN},
      {"hyphenate", WP_TF_HYPHENATE, WP_TM_HYPHENATE}};
  for (const auto& f : kFlags)
    if (eq(n, f.name)) {
      t.textFlags = uint16_t(isTrue(v) ? t.textFlags | f.flag : t.textFlags & ~f.flag);
      m |= f.mask;
      return true;
    }
  if (eq(n, "caps")) {
    int caps = eq(v, "all") ? 1 : eq(v, "small") ? 2 : 0;
    t.textFlags = uint16_t((t.textFlags & ~WP_TF_CAPS) | (caps << 4));
    m |= WP_TM_CAPS;
  } else if (eq(n, "underlineNumber") || eq(n, "underlineUnit")) {
    int u = (t.textFlags & WP_TF_UNDERLINE) >> 6;
    if (eq(n, "underlineNumber")) {
      if (eq(v, "double")) u = u <= 1 ? 2 : u == 3 ? 4 : u == 5 ? 6 : u;
      else if (eq(v, "single")) u = s.underlineGiven ? u : 1;
      else u = 0;
    } else if (eq(v, "word")) {
      u = u == 2 ? 4 : 3;
    } else if (eq(v, "no_tabs")) {
      u = u == 2 ? 6 : 5;
    }
    s.underlineGiven = true;
    t.textFlags = uint16_t((t.textFlags & ~WP_TF_UNDERLINE) | (u << 6));
    m |= WP_TM_UNDERLINE;
  } else if (eq(n, "pos")) {
    readInt(v, &t.position);
    m |= WP_TM_POSITION;
  } else if (eq(n, "color")) {
    t.color = WpColorName(R->wp, v);
    m |= WP_TM_COLOR;
  } else if (eq(n, "face")) {
    t.face = WpFontName(R->wp, v);
    m |= WP_TM_FACE;
  } else if (eq(n, "size")) {
    readInt(v, &t.size);
    m |= WP_TM_SIZE;
  } else if (eq(n, "tag")) {
    t.tag = WpTagName(R->wp, v);
    m |= WP_TM_TAG;
  } else {
    return false;
  }
  return true;
}

bool paraAttr(Scratch& s, const char* n, const char* v) {
  WpParaAttrs& p = s.para.v;
  uint32_t& m = s.para.paraMask;
  static constexpr struct { const char* name; uint16_t flag; uint32_t mask; } kFlags[] = {
      {"pageBreak", WP_PF_PAGEBREAK, WP_PM_PAGEBREAK},
      {"keepWith", WP_PF_KEEPWITH, WP_PM_KEEPWITH},
      {"block", WP_PF_BLOCK, WP_PM_BLOCK},
      {"indentToLevel", WP_PF_INDENTTOLEVEL, WP_PM_INDENTTOLEVEL},
      {"noSpell", WP_PF_NOSPELL, WP_PM_NOSPELL}};
  for (const auto& f : kFlags)
    if (eq(n, f.name)) {
      p.paraFlags = uint16_t(isTrue(v) ? p.paraFlags | f.flag : p.paraFlags & ~f.flag);
      m |= f.mask;
      return true;
    }
  static constexpr struct { const char* name; int32_t WpParaAttrs::*field; uint32_t mask; } kInts[] = {
      {"firstIndent", &WpParaAttrs::firstIndent, WP_PM_FIRSTINDENT},
      {"leftIndent", &WpParaAttrs::leftIndent, WP_PM_LEFTINDENT},
      {"rightIndent", &WpParaAttrs::rightIndent, WP_PM_RIGHTINDENT},
      {"preParaSpacing", &WpParaAttrs::preParaSpacing, WP_PM_PRESPACING},
      {"postParaSpacing", &WpParaAttrs::postParaSpacing, WP_PM_POSTSPACING},
      {"lineSpacing", &WpParaAttrs::lineSpacing, WP_PM_LINESPACING},
      {"hyphZone", &WpParaAttrs::hyphZone, WP_PM_HYPHZONE},
      {"hyphMinFrag", &WpParaAttrs::hyphMinFrag, WP_PM_HYPHMINFRAG},
      {"lineSpacing2", &WpParaAttrs::lineSpacingCountHeight, WP_PM_LINEGROUP},
      {"lineSpacingSep", &WpParaAttrs::lineSpacingSep, WP_PM_LINEGROUP}};
  for (const auto& f : kInts)
    if (eq(n, f.name)) {
      readInt(v, &(p.*f.field));
      m |= f.mask;
      return true;
    }
  if (eq(n, "justify")) {
    int j = lookup(kXmlJustify, v, 0);
    p.paraFlags = uint16_t((p.paraFlags & ~WP_PF_JUSTIFY) | (j << 3));
    m |= WP_PM_JUSTIFY;
  } else if (eq(n, "level")) {
    readInt(v, &p.level);
    m |= WP_PM_LEVEL;
  } else if (eq(n, "lineSpacingMode")) {
    p.lineSpacingMode2 = uint8_t(lookup(kXmlLineSpacingMode, v, 5));
    m |= WP_PM_LINEGROUP;
  } else if (eq(n, "noFrame")) {
    if (isTrue(v)) s.frame.frameType = 1;
  } else {
    return false;
  }
  return true;
}

bool borderAttr(WpBorderGroup& g, const char* n, const char* v) {
  const char* rest = nullptr;
  uint32_t k = sideBit(n, &rest);
  if (k < WP_BORDER_LINES) {
    WpBorderLine& l = g.v.lines[k];
    if (eq(rest, "Thickness")) readInt(v, &l.width);
    else if (eq(rest, "Double")) l.lineFlags = uint16_t(isTrue(v) ? l.lineFlags | 1 : l.lineFlags & ~1u);
    else if (eq(rest, "Color")) l.color = WpColorName(R->wp, v);
    else return false;
    g.borderMask |= 1u << k;
    return true;
  }
  if (eq(n, "shadingStyle")) readInt(v, &g.v.shadingStyle);
  else if (eq(n, "foregroundColor")) g.v.fgColor = WpColorName(R->wp, v);
  else if (eq(n, "backgroundColor")) g.v.bgColor = WpColorName(R->wp, v);
  else if (eq(n, "fillName")) g.v.fillName = WpTagName(R->wp, v);
  else if (eq(n, "horizontalMargin")) return readInt(v, &g.v.horizontalMargin), g.borderMask |= WP_BM_HMARGIN, true;
  else if (eq(n, "verticalMargin")) return readInt(v, &g.v.verticalMargin), g.borderMask |= WP_BM_VMARGIN, true;
  else if (eq(n, "dropShadow")) return readInt(v, &g.v.dropShadow), g.borderMask |= WP_BM_DROPSHADOW, true;
  else return false;
  g.borderMask |= WP_BM_SHADING;
  return true;
}

bool frameAttr(Scratch& s, const char* n, const char* v) {
  WpFrameAttrs& f = s.frame.v;
  static constexpr struct { const char* name; int shift, width; } kBits[] = {
      {"frameType", 0, 2},      {"xposAlignment", 2, 3}, {"xposRelativity", 5, 2}, {"yposAlignment", 7, 2},
      {"yposRelativity", 9, 2}, {"widthType", 11, 1},    {"heightType", 12, 2}};
  for (const auto& b : kBits)
    if (eq(n, b.name)) {
      int value = b.shift == 0    ? lookup(kXmlFrameType, v, 0)
                  : b.shift == 2  ? lookup(kXmlXposAlignment, v, 0)
                  : b.shift == 5  ? lookup(kXmlXposRelativity, v, 0)
                  : b.shift == 7  ? lookup(kXmlYposAlignment, v, 0)
                  : b.shift == 9  ? lookup(kXmlYposRelativity, v, 0)
                  : b.shift == 11 ? (eq(v, "auto") ? 0 : 1)
                                  : (eq(v, "auto") ? 0 : eq(v, "min") ? 2 : eq(v, "max") ? 3 : 1);
      uint32_t mask = ((1u << b.width) - 1) << b.shift;
      f.frameBits = (f.frameBits & ~mask) | ((uint32_t(value) << b.shift) & mask);
      s.frame.frameType = 2;
      return true;
    }
  static constexpr struct { const char* name; int32_t WpFrameAttrs::*field; bool frames; } kInts[] = {
      {"xpos", &WpFrameAttrs::xpos, false},
      {"ypos", &WpFrameAttrs::ypos, false},
      {"width", &WpFrameAttrs::width, false},
      {"height", &WpFrameAttrs::height, false},
      {"leftFrameMargin", &WpFrameAttrs::leftFrameMargin, true},
      {"rightFrameMargin", &WpFrameAttrs::rightFrameMargin, true},
      {"topFrameMargin", &WpFrameAttrs::topFrameMargin, true},
      {"bottomFrameMargin", &WpFrameAttrs::bottomFrameMargin, true}};
  for (const auto& i : kInts)
    if (eq(n, i.name)) {
      readInt(v, &(f.*i.field));
      if (i.frames) s.frame.frameType = 2;
      return true;
    }
  return false;
}

bool cellAttr(Scratch& s, const char* n, const char* v) {
  static constexpr const char* kMargins[] = {"leftMargin", "rightMargin", "topMargin", "bottomMargin"};
  for (int k = 0; k < 4; ++k)
    if (eq(n, kMargins[k])) return readInt(v, &s.margins[k]), true;
  static constexpr struct { const char* name; uint8_t flag; } kFlags[] = {
      {"locked", ED_CELL_LOCKED},
      {"nextIfFull", ED_CELL_NEXTIFFULL},
      {"underline", ED_CELL_UNDERLINE},
      {"padded", ED_CELL_PADDED}};
  for (const auto& f : kFlags)
    if (eq(n, f.name)) {
      s.cellFlags = uint8_t(isTrue(v) ? s.cellFlags | f.flag : s.cellFlags & ~f.flag);
      return true;
    }
  if (eq(n, "width")) {
    readInt(v, &s.width);
  } else if (eq(n, "verticalAlignment")) {
    s.cellAlign = uint8_t(lookup(kXmlVerticalAlignment, v, 0));
  } else if (eq(n, "caseness") || eq(n, "caseChange")) {
    // The writer names the setting caseChange "upper"/"lower"; both forms read.
    int c = eq(n, "caseness") ? lookup(kXmlCaseness, v, 0) : lookup(kXmlCaseChange, v, 0);
    s.cellFlags = uint8_t((s.cellFlags & ~ED_CELL_CASE_MASK) | (c << ED_CELL_CASE_SHIFT));
  } else if (eq(n, "maxChars")) {
    readInt(v, &s.maxChars);
  } else if (eq(n, "sized")) {
    // Accepted; the model keeps no such setting.
  } else {
    return false;
  }
  return true;
}

void initScratch(Scratch& s) {
  std::memset(&s.text, 0, sizeof s.text);
  std::memset(&s.para, 0, sizeof s.para);
  std::memset(&s.border, 0, sizeof s.border);
  std::memset(&s.frame, 0, sizeof s.frame);
  s.localTabs = false;
  s.changeBars = 0;
  s.underlineGiven = false;
  s.width = 0;
  std::memset(s.margins, 0, sizeof s.margins);
  s.cellAlign = 0;
  s.cellFlags = 0;
  s.maxChars = 0;
  for (std::string* t : {&s.styleName, &s.name, &s.parent, &s.nextStyle, &s.glossary, &s.nextId,
                         &s.doubleClickMacro, &s.enterMacro, &s.exitMacro, &s.typingMacro, &s.promptText})
    t->clear();
  std::memset(s.has, 0, sizeof s.has);
}

// The attributes of P, T, style and cell into the scratch record.
void preprocess(const char** atts, bool cell = false) {
  Scratch& s = R->s;
  initScratch(s);
  static constexpr const char* kTexts[] = {"styleName", "name", "parent", "nextStyle", "glossary", "nextID",
                                           "doubleClickMacro", "enterMacro", "exitMacro", "typingMacro",
                                           "promptText"};
  std::string* texts[] = {&s.styleName, &s.name, &s.parent, &s.nextStyle, &s.glossary, &s.nextId,
                          &s.doubleClickMacro, &s.enterMacro, &s.exitMacro, &s.typingMacro, &s.promptText};
  for (int k = 0; atts[k]; k += 2) {
    const char *n = atts[k], *v = atts[k + 1];
    // A cell's width is its own; a paragraph's is its frame's.
    if ((cell && cellAttr(s, n, v)) || textAttr(s, n, v) || paraAttr(s, n, v) || borderAttr(s.border, n, v) ||
        frameAttr(s, n, v) || cellAttr(s, n, v))
      continue;
    if (eq(n, "localTabs")) {
      s.localTabs = isTrue(v);
      continue;
    }
    if (eq(n, "changeBars")) {
      s.changeBars = lookup(kXmlChangeBars, v, 0);
      continue;
    }
    bool known = false;
    for (int t = 0; t < 11; ++t)
      if (eq(n, kTexts[t])) {
        *texts[t] = v;
        s.has[t] = known = true;
      }
    if (!known) sayf("Xmlin_PreprocessAttributes", "Attribute '%s' is not recognized", n);
  }
  R->changeBars = s.changeBars;
}

void setChangeBars(EdBead* b, int v) {
  b->flags = uint16_t((b->flags & ~ED_CHANGE_MASK) | ((v << ED_CHANGE_SHIFT) & ED_CHANGE_MASK));
}

// The text, paragraph, border and frame groups of a paragraph or style record.
template <class Rec>
void storeGroups(Rec* r) {
  r->text = R->s.text;
  r->para = R->s.para;
  r->border = R->s.border;
  r->frame = R->s.frame;
  r->localTabs = R->s.localTabs;
}

// The collected tab stops into the record, grown to hold them.
template <class Rec, class Grow>
Rec* storeTabs(Rec* r, Grow grow) {
  int n = int(R->tabs.size());
  if (n > 0) {
    r = grow(R->wp, r, n);
    std::memcpy(WpRecTabs(r), R->tabs.data(), size_t(n) * sizeof(WpTabStop));
  }
  r->numTabs = int16_t(n);
  R->tabs.clear();
  return r;
}

// ---------------------------------------------------------------------------
// Element handlers.

void startP(const char** atts) {
  preprocess(atts);
  auto* p = static_cast<EdParagraphBead*>(EDBeadAlloc(R->wp, ED_PARAGRAPH));
  storeGroups(p->attrs);
  if (R->s.has[S_STYLENAME]) p->attrs->styleName = WpStyleName(R->wp, R->s.styleName.c_str());
  setChangeBars(p, R->s.changeBars);
  R->tabs.clear();
  R->bareP.push_back(!atts[0]);
  push(p);
}

void endP() {
  const bool bare = R->bareP.empty() || R->bareP.back();
  if (!R->bareP.empty()) R->bareP.pop_back();
  auto* p = static_cast<EdParagraphBead*>(pushedBead(ED_PARAGRAPH));
  if (!p) {
    say("XmlinEndPara", XLT("Can't find paragraph bead"));
    return;
  }
  p->attrs = storeTabs(p->attrs, edNormalizePooledParaAttrsSize);
  popBead(p);
  pool(p);
  bool inCell = !R->pushed.empty() && R->pushed.back().bead->beadClass == ED_CELL_END;
  if (inCell && bare) {
    releaseHeldPara();
    R->heldPara = p;
  } else {
    place(p);
  }
}

void startT(const char** atts) {
  preprocess(atts);
  R->inText = true;
}

void startStyle(const char** atts) {
  preprocess(atts);
  auto* st = static_cast<EdStyleBead*>(EDBeadAlloc(R->wp, ED_STYLE));
  WpStyleRec* r = st->attrs;
  storeGroups(r);
  if (R->s.has[S_NAME]) r->styleName = WpStyleName(R->wp, R->s.name.c_str());
  if (R->s.has[S_PARENT]) r->parentName = WpStyleName(R->wp, R->s.parent.c_str());
  if (R->s.has[S_NEXTSTYLE]) r->nextStyleName = WpStyleName(R->wp, R->s.nextStyle.c_str());
  if (R->s.has[S_GLOSSARY]) r->glossaryName = WpGlossaryName(R->wp, R->s.glossary.c_str());
  R->tabs.clear();
  push(st);
}

void endStyle() {
  auto* st = static_cast<EdStyleBead*>(pushedBead(ED_STYLE));
  if (!st) {
    say("XmlinEndStyle", XLT("Can't find style bead"));
    return;
  }
  st->attrs = storeTabs(st->attrs, edNormalizePooledStyleAttrsSize);
  popBead(st);
  const char* name = st->attrs->styleName;
  int old = name ? findInStyles(ED_STYLE, [&](EdBead* b) { return static_cast<EdStyleBead*>(b)->attrs->styleName == name; })
                 : 0;
  replaceOrPlace(old, st);
}

void tabStop(const char** atts) {
  if (R->tabs.size() >= kMaxTabs) {
    stop("XmlinTabStop", "Too many tab stops");
    return;
  }
  WpTabStop t{};
  t.decimalChar = '.';
  for (int k = 0; atts[k]; k += 2) {
    const char *n = atts[k], *v = atts[k + 1];
    if (eq(n, "position")) readInt(v, &t.position);
    else if (eq(n, "type")) t.tabKind = uint8_t(lookup(kXmlTabType, v, 0));
    else if (eq(n, "leaders")) copyName(t.leader, sizeof t.leader, v);
    else if (eq(n, "alignChar")) t.decimalChar = uint8_t(*v ? *v : '.');
    else sayf("XmlinTabStop", "Unrecognized TabStop attribute: '%s'", n);
  }
  R->tabs.push_back(t);
}

const char* tagName(const std::string& v) { return v.empty() ? nullptr : WpTagName(R->wp, v.c_str()); }

void startCell(const char** atts) {
  preprocess(atts, true);
  Scratch& s = R->s;
  auto* c = static_cast<EdCellEndBead*>(EDBeadAlloc(R->wp, ED_CELL_END));
  WpCellRec* r = c->attrs;
  r->border = s.border;
  r->width = s.width;
  r->leftCellMargin = s.margins[0];
  r->rightCellMargin = s.margins[1];
  r->topCellMargin = s.margins[2];
  r->bottomCellMargin = s.margins[3];
  r->cellAlign = s.cellAlign;
  c->cellFlags = s.cellFlags;
  c->maxChars = s.maxChars;
  c->entryId = tagName(s.name);
  c->nextId = tagName(s.nextId);
  c->doubleClickMacro = tagName(s.doubleClickMacro);
  c->enterMacro = tagName(s.enterMacro);
  c->exitMacro = tagName(s.exitMacro);
  c->typingMacro = tagName(s.typingMacro);
  c->promptText = tagName(s.promptText);
  setChangeBars(c, s.changeBars);
  push(c);
}

void endCell() {
  // The cell's last paragraph is ended by the cell itself.
  if (EdBead* p = R->heldPara) {
    R->heldPara = nullptr;
    EdFreeBead(R->wp, p);
  }
  EdBead* c = pushedBead(ED_CELL_END);
  if (!c) {
    say("XmlinEndCellEnd", XLT("In XmlinEndCellEnd: can't find cell_end bead"));
    return;
  }
  popBead(c);
  place(c);
}

void startRow(const char** atts) {
  auto* r = static_cast<EdRowStartBead*>(EDBeadAlloc(R->wp, ED_ROW_START));
  for (int k = 0; atts[k]; k += 2) {
    const char *n = atts[k], *v = atts[k + 1];
    if (eq(n, "justify")) {
      int j;
      if (XmlValueOf(kXmlRowJustify, v, &j)) r->justify = j;
    } else if (eq(n, "leftIndent")) readInt(v, &r->leftIndent);
    else if (eq(n, "topMargin")) readInt(v, &r->topRowMargin);
    else if (eq(n, "bottomMargin")) readInt(v, &r->bottomRowMargin);
    else if (eq(n, "heightType")) r->heightMode = lookup(kXmlHeightType, v, 0);
    else if (eq(n, "heightValue")) readInt(v, &r->height);
    else if (eq(n, "heading")) r->heading = isTrue(v);
  }
  place(r);
}

void endRow() {
  releaseHeldPara();
  if (R->at <= 1) return;
  if (int c = EdSearchBackForBeadType(R->wp, R->at - 1, ED_CELL_END))
    WpBead<EdCellEndBead>(R->wp, c)->cellFlags |= ED_CELL_LASTINROW;
}

void startSection(const char** atts) {
  auto* s = static_cast<EdSectionBead*>(EDBeadAlloc(R->wp, ED_SECTION));
  s->columns = 1;
  s->sectNumFmt = -1;
  std::strcpy(s->sectPageSep, "-");
  s->pageNumFmt = 0;
  s->pageNumCtl = 0;
  static constexpr struct { const char* name; int32_t EdSectionBead::*field; } kInts[] = {
      {"numColumns", &EdSectionBead::columns},       {"gutterWidth", &EdSectionBead::gutterWidth},
      {"pageWidth", &EdSectionBead::pageWidth},       {"pageHeight", &EdSectionBead::pageHeight},
      {"printSourceTray", &EdSectionBead::printSourceTray}, {"printDestTray", &EdSectionBead::printDestTray},
      {"leftMargin", &EdSectionBead::leftMargin},     {"rightMargin", &EdSectionBead::rightMargin},
      {"topMargin", &EdSectionBead::topMargin},       {"bottomMargin", &EdSectionBead::bottomMargin},
      {"bindingMargin", &EdSectionBead::bindingMargin}, {"sectNumVal", &EdSectionBead::sectNumVal},
      {"pageNumVal", &EdSectionBead::pageNumVal}};
  static constexpr struct { int slot; const char* type; const char* name; int table; } kHdrFtr[] = {
      {WP_HF_ODD_HEADER, "oddHeaderType", "oddHeader", 0},     {WP_HF_ODD_FOOTER, "oddFooterType", "oddFooter", 0},
      {WP_HF_EVEN_HEADER, "evenHeaderType", "evenHeader", 1},  {WP_HF_EVEN_FOOTER, "evenFooterType", "evenFooter", 1},
      {WP_HF_FIRST_HEADER, "firstHeaderType", "firstHeader", 2}, {WP_HF_FIRST_FOOTER, "firstFooterType", "firstFooter", 2},
      {WP_HF_LAST_HEADER, "lastHeaderType", "lastHeader", 2},  {WP_HF_LAST_FOOTER, "lastFooterType", "lastFooter", 2}};
  for (int k = 0; atts[k]; k += 2) {
    const char *n = atts[k], *v = atts[k + 1];
    bool done = false;
    for (const auto& i : kInts)
      if (eq(n, i.name)) {
        readInt(v, &(s->*i.field));
        done = true;
      }
    for (const auto& h : kHdrFtr) {
      if (eq(n, h.type)) {
        s->hdrFtrMode[h.slot] = h.table == 0 ? lookup(kXmlOddHdrFtrType, v, 0)
                                : h.table == 1 ? lookup(kXmlEvenHdrFtrType, v, 0)
                                               : lookup(kXmlOtherHdrFtrType, v, 0);
        done = true;
      } else if (eq(n, h.name)) {
        copyName(s->hdrFtrName[h.slot], kNameSize + 1, v);
        done = true;
      }
    }
    if (done) continue;
    if (eq(n, "flow")) {
      s->breakKind = lookup(kXmlSectionFlow, v, 0);
    } else if (eq(n, "layout")) {
      s->orientation = eq(v, "landscape") ? 1 : 0;
    } else if (eq(n, "paperSize")) {
      s->paperSize = lookup(kXmlPaperSize, v, 0);
    } else if (eq(n, "duplex")) {
      s->duplex = lookup(kXmlDuplex, v, 0);
    } else if (eq(n, "sectNumFmt")) {
      // The writer's names ("arabic", "letter_u" ...) read as well as the reader's own.
      int f;
      if (XmlValueOf(kXmlNumFmtRead, v, &f) || XmlValueOf(kXmlSectNumFmtWritten, v, &f)) s->sectNumFmt = f;
      else s->sectNumFmt = 0;
    } else if (eq(n, "sectNumCtl")) {
      s->sectNumCtl = lookup(kXmlSectNumCtl, v, 0);
    } else if (eq(n, "separator")) {
      copyName(s->sectPageSep, kNameSize + 1, v);
    } else if (eq(n, "pageNumFmt")) {
      s->pageNumFmt = lookup(kXmlNumFmtRead, v, 0);
    } else if (eq(n, "restartPageNum")) {
      s->pageNumCtl = isTrue(v) ? 1 : 0;
    } else if (eq(n, "pageNumCtl")) {
      s->pageNumCtl = eq(v, "usePageNumVal") ? 1 : 0;
    }
  }
  place(s);
}

void captureLinkArgs() {
  EdFieldStartBead* f = R->linkField;
  R->linkField = nullptr;
  int index = 0;
  for (int i = R->at - 1; i > 0; --i)
    if (beads()[i] == f) {
      index = i;
      break;
    }
  if (!index) return;
  auto* copy = static_cast<EdFieldStartBead*>(edCopyBead(R->wp, f));
  copy->numArgs = 0;
  copy->bufLen = 0;
  int offset = 0, symbol = 0;
  const std::string& t = R->linkText;
  for (size_t i = 0; i < t.size() && copy->numArgs < ED_MAX_FIELD_ARGS;) {
    if (t[i] == ' ') {
      ++i;
      continue;
    }
    size_t e = t.find(' ', i);
    if (e == std::string::npos) e = t.size();
    size_t a = i, b = e;
    if (t[a] == '"') {
      ++a;
      if (b > a) --b;
    }
    if (offset + (b - a) + 1 > 32767) break;
    copy = EdCompileFieldWStrAdd(R->wp, copy, t.data() + a, t.data() + b, &offset, &symbol);
    i = e;
  }
  EdFreeBead(R->wp, f);
  beads()[index] = copy;
  R->linkText.clear();
}

template <size_t N>
int typeNumber(const XmlName (&table)[N], const char* v, const char* message) {
  int n;
  if (XmlValueOf(table, v, &n)) return n;
  sayf("XmlinTypeName", message, v);
  return 0;
}

void startField(const char** atts) {
  auto* f = static_cast<EdFieldStartBead*>(EDBeadAlloc(R->wp, ED_FIELD_START));
  f->fieldFlags = ED_FLD_EDITABLE;
  for (int k = 0; atts[k]; k += 2) {
    const char *n = atts[k], *v = atts[k + 1];
    if (eq(n, "fieldType")) {
      f->fieldType = typeNumber(kXmlFieldType, v, "Unrecognized field type \"%s\"");
    } else if (eq(n, "footnoteLoc")) {
      int loc;
      if (XmlValueOf(kXmlFootnoteLoc, v, &loc)) f->footnoteKind = loc;
      else sayf("XmlinStartField", "Unrecognized footnotLoc value '%s'", v);
    } else if (eq(n, "footnoteRef")) {
      copyName(f->footnoteName, kNameSize + 1, v, "Footnoteref value '%s' is too long.");
    } else if (eq(n, "date")) {
      readInt(v, &f->block[WP_INSET_DATE]);
    } else if (eq(n, "docType")) {
      f->block[WP_INSET_DOC_TYPE] = typeNumber(kXmlDocType, v, "Unrecognized doc type \"%s\"");
    } else if (eq(n, "appType")) {
      f->block[WP_INSET_APP_TYPE] = typeNumber(kXmlAppType, v, "Unrecognized doc type \"%s\"");
    } else if (eq(n, "editable") || eq(n, "outdated")) {
      bool editable = eq(n, "editable");
      uint8_t bit = editable ? ED_FLD_EDITABLE : ED_FLD_OUTDATED;
      if (eq(v, "true")) f->fieldFlags |= bit;
      else if (eq(v, "false")) f->fieldFlags &= uint8_t(~bit);
      else sayf("XmlinStartField", editable ? "Invalid value for editable attribute: '%s'"
                                            : "Invalid value for outdated attribute: '%s'", v);
    } else {
      sayf("XmlinStartField", "Unrecognized attribute for object: \"%s\"", n);
    }
  }
  WpMarkPictureInset(f);
  if (f->fieldType == 6) {
    R->linkField = f;
    R->linkText.clear();
  }
  place(f);
}

void startFieldValue() {
  if (R->linkField) captureLinkArgs();
  place(EDBeadAlloc(R->wp, ED_FIELD_SPLIT));
}

void startNamed(int beadClass, const char** atts) {
  EdBead* b = EDBeadAlloc(R->wp, beadClass);
  char* name = beadClass == ED_GLOSSARY_START ? static_cast<EdGlossaryStartBead*>(b)->name
                                              : static_cast<EdNamedStartBead*>(b)->name;
  for (int k = 0; atts[k]; k += 2) {
    const char *n = atts[k], *v = atts[k + 1];
    if (eq(n, "name")) copyName(name, kNameSize + 1, v);
    else if (eq(n, "live") && beadClass == ED_GLOSSARY_START)
      static_cast<EdGlossaryStartBead*>(b)->live = strcasecmp(v, "true") == 0;
  }
  // A glossary of the style section replaces the closed one of its name.
  if (beadClass == ED_GLOSSARY_START && R->at < R->wp->flowStart && !R->glossaryOpen &&
      EdFindGlossaryByName(R->wp, name)) {
    WpDeleteGlossary(R->wp, name);
    R->grownBeads = nullptr;
    R->at = find(ED_STYLE_END);
  }
  place(b);
}

void startMarker(const char** atts) {
  auto* m = static_cast<EdMarkerBead*>(EDBeadAlloc(R->wp, ED_MARKER));
  m->persistent = 1;
  for (int k = 0; atts[k]; k += 2)
    if (eq(atts[k], "name")) copyName(m->name, kNameSize + 1, atts[k + 1], "Requested marker name '%s' is too long");
  place(m);
}

void startPageBreak(const char** atts) {
  auto* p = static_cast<EdPageBreakBead*>(EDBeadAlloc(R->wp, ED_PAGE_BREAK));
  for (int k = 0; atts[k]; k += 2)
    if (eq(atts[k], "loc")) p->kind = lookup(kXmlPageBreakLoc, atts[k + 1], 0);
  place(p);
}

void startPicture(const char** atts) {
  auto* p = static_cast<EdBitmapBead*>(EDBeadAlloc(R->wp, ED_BITMAP));
  p->bitmapFlags2 |= ED_BM2_PROPORTIONAL;
  p->xScale = p->yScale = 1.0;
  static constexpr struct { const char* name; int32_t EdBitmapBead::*field; } kInts[] = {
      {"xoffset", &EdBitmapBead::picOrigXoffset}, {"yoffset", &EdBitmapBead::picOrigYoffset},
      {"srcWidth", &EdBitmapBead::picOrigWidth},  {"srcHeight", &EdBitmapBead::picOrigHeight},
      {"displayWidth", &EdBitmapBead::width},     {"displayHeight", &EdBitmapBead::height}};
  for (int k = 0; atts[k]; k += 2) {
    const char *n = atts[k], *v = atts[k + 1];
    for (const auto& i : kInts)
      if (eq(n, i.name)) readInt(v, &(p->*i.field));
    if (eq(n, "name")) {
      p->name = WpLinkName(R->wp, v);
    } else if (eq(n, "appId")) {
      p->appId = typeNumber(kXmlAppType, v, "Unrecognized doc type \"%s\"");
    } else if (eq(n, "proportional")) {
      p->bitmapFlags2 = uint8_t(isTrue(v) ? p->bitmapFlags2 | ED_BM2_PROPORTIONAL
                                          : p->bitmapFlags2 & ~ED_BM2_PROPORTIONAL);
    } else if (eq(n, "clip")) {
      int clip = 0;
      readInt(v, &clip);
      p->bitmapFlags = uint8_t((p->bitmapFlags & ~(7u << ED_BM_CLIP_SHIFT)) | ((clip & 7) << ED_BM_CLIP_SHIFT));
    } else if (eq(n, "xscale") || eq(n, "yscale")) {
      double d;
      if (std::sscanf(v, "%lf", &d) == 1) (eq(n, "xscale") ? p->xScale : p->yScale) = d;
    }
  }
  setChangeBars(p, R->changeBars);
  place(p);
}

void startObject(const char** atts) {
  auto* o = static_cast<EdObjectBead*>(EDBeadAlloc(R->wp, ED_OBJECT));
  for (int k = 0; atts[k]; k += 2) {
    const char *n = atts[k], *v = atts[k + 1];
    if (eq(n, "name")) {
      copyName(o->name, kObjectName + 1, v, "Value for name attribute of object '%s' is too long");
    } else if (eq(n, "docType")) {
      o->docType = typeNumber(kXmlDocType, v, "Unrecognized doc type \"%s\"");
    } else if (eq(n, "appType")) {
      o->appType = typeNumber(kXmlAppType, v, "Unrecognized doc type \"%s\"");
    } else if (eq(n, "dataType")) {
      if (eq(v, "binary")) o->isBinary = 1;
      else if (eq(v, "ascii") || eq(v, "Corvex")) o->isBinary = 0;
      else sayf("XmlinStartObject", "Invalid value for dataType \"%s\"", v);
    } else if (eq(n, "cvtMacro")) {
      copyName(o->cvtMacro, kMacroSize + 1, v);
    } else if (eq(n, "appMacro")) {
      copyName(o->appMacro, kMacroSize + 1, v);
    } else if (eq(n, "allowUnreferenced")) {
      o->allowUnreferenced = isTrue(v);
    } else {
      sayf("XmlinStartObject", "Unrecognized attribute for object: \"%s\"", n);
    }
  }
  setChangeBars(o, R->changeBars);
  R->objectData.clear();
  R->firstData = true;
  R->pendingHex = -1;
  push(o);
}

void endObject() {
  if (R->pushed.empty()) {
    say("XmlinEndObject", XLT("Encountered End_Object Token, with top of the stack empty."));
    return;
  }
  EdBead* top = R->pushed.back().bead;
  if (top->beadClass != ED_OBJECT) {
    say("XmlinEndObject", XLT("Encountered End_Object Token, without Object bead on the top of the stack."));
    return;
  }
  if (R->pendingHex >= 0)
    sayf("XmlinEndObject", "Terminated object data string with unprocessed Hex Digit :%c", R->pendingHex);
  auto* o = static_cast<EdObjectBead*>(top);
  o->dataLen = uint32_t(R->objectData.size());
  o = edNormalizeObjectBeadSize(R->wp, o);
  if (o->dataLen) std::memcpy(EdBeadData(o), R->objectData.data(), o->dataLen);
  R->pushed.back().bead = o;
  R->objectData.clear();
  R->firstData = true;
  R->pendingHex = -1;
  addPushedBead(ED_OBJECT, "object");
}

int hexValue(char c) {
  static constexpr char kDigits[] = "0123456789ABCDEFabcdef";
  const char* d = c ? std::strchr(kDigits, c) : nullptr;
  if (!d) return -1;
  int k = int(d - kDigits);
  return k < 16 ? k : k - 6;
}

void objectData(const char* s, size_t n) {
  auto* o = static_cast<EdObjectBead*>(R->pushed.back().bead);
  if (R->firstData) {
    R->firstData = false;
    // The data begins on the line after the start tag.
    if (!o->isBinary && n && s[0] == '\n') ++s, --n;
  }
  if (!o->isBinary) {
    R->objectData.append(latin1(s, n));
    return;
  }
  for (size_t i = 0; i < n; ++i) {
    char c = s[i];
    if (c == '\n') continue;
    if (R->pendingHex < 0) {
      R->pendingHex = static_cast<unsigned char>(c);
      continue;
    }
    int hi = hexValue(char(R->pendingHex)), lo = hexValue(c);
    if (hi < 0 || lo < 0) sayf("Xmlin_ProcessObjectCharacterData", "Invalid Hex Data: %d %d.", R->pendingHex, c);
    else R->objectData += char(hi * 16 + lo);
    R->pendingHex = -1;
  }
}

void startColor(const char** atts) {
  auto* c = static_cast<EdColorBead*>(EDBeadAlloc(R->wp, ED_COLOR));
  for (int k = 0; atts[k]; k += 2) {
    const char *n = atts[k], *v = atts[k + 1];
    if (eq(n, "name")) c->def.name = WpColorName(R->wp, v);
    else if (eq(n, "c")) readInt(v, &c->def.c);
    else if (eq(n, "m")) readInt(v, &c->def.m);
    else if (eq(n, "y")) readInt(v, &c->def.y);
    else if (eq(n, "k")) readInt(v, &c->def.k);
    else sayf("XmlinStartColor", "Unrecognized color attribute, named: '%s'", n);
  }
  const char* name = c->def.name;
  int old = name ? findInStyles(ED_COLOR, [&](EdBead* b) { return static_cast<EdColorBead*>(b)->def.name == name; }) : 0;
  replaceOrPlace(old, c);
  R->wp->colorMemoName = nullptr;
}

void startSeries(const char** atts) {
  auto* s = static_cast<EdSeriesBead*>(EDBeadAlloc(R->wp, ED_SERIES));
  char format[16];
  for (int k = 0; atts[k]; k += 2) {
    const char *n = atts[k], *v = atts[k + 1];
    if (eq(n, "name")) copyName(s->name, sizeof s->name, v);
    else if (eq(n, "leader")) copyName(s->leader, sizeof s->leader, v);
    else if (eq(n, "trailer")) copyName(s->trailer, sizeof s->trailer, v);
    else if (eq(n, "multiLevel")) s->multiLevel = isTrue(v);
    else
      for (int l = 0; l < 10; ++l) {
        std::snprintf(format, sizeof format, "format%d", l);
        if (eq(n, format)) readInt(v, &s->formats[l]);
      }
  }
  push(s);
}

void endSeries() {
  auto* s = static_cast<EdSeriesBead*>(pushedBead(ED_SERIES));
  if (!s) {
    say("XmlinEndSeries", XLT("Can't find series bead"));
    return;
  }
  popBead(s);
  int old = findInStyles(ED_SERIES, [&](EdBead* b) { return std::strcmp(static_cast<EdSeriesBead*>(b)->name, s->name) == 0; });
  replaceOrPlace(old, s);
}

void seriesElement(const char** atts) {
  auto* s = static_cast<EdSeriesBead*>(pushedBead(ED_SERIES));
  if (!s) {
    say("XmlinSeriesElement", XLT("seriesElement outside a series"));
    return;
  }
  int level = -1;
  for (int k = 0; atts[k]; k += 2)
    if (eq(atts[k], "level")) readInt(atts[k + 1], &level);
  if (level < 0 || level > 9) {
    say("XmlinSeriesElement", XLT("seriesElement without a level from 0 to 9"));
    return;
  }
  for (int k = 0; atts[k]; k += 2) {
    const char *n = atts[k], *v = atts[k + 1];
    if (eq(n, "leader")) copyName(s->leaders[level], sizeof s->leaders[level], v);
    else if (eq(n, "trailer")) copyName(s->trailers[level], sizeof s->trailers[level], v);
    else if (eq(n, "sep")) copyName(s->seps[level], sizeof s->seps[level], v);
    else if (eq(n, "showTo")) readInt(v, &s->from[level]);
  }
}

void startVariable(const char** atts) {
  auto* d = static_cast<EdDocVarBead*>(EDBeadAlloc(R->wp, ED_DOCVAR));
  KelData value = 0;
  for (int k = 0; atts[k]; k += 2) {
    const char *n = atts[k], *v = atts[k + 1];
    if (eq(n, "name")) {
      d->name = WpDocVarName(R->wp, v);
    } else if (eq(n, "keldata")) {
      std::string error;
      KvFreeData(value);
      value = XmlinReadKelValue(v, &error);
      if (!error.empty()) say("Xmlin_readKelValue", error.c_str());
    }
    // $mandatory$ and $indexed$ are accepted; the document model keeps neither.
  }
  char* bytes = nullptr;
  int len = KvMemWrite(value, 0, &bytes);
  KvFreeData(value);
  d->valueLen = len > 0 ? uint32_t(len) : 0;
  d = edNormalizeDocVarBeadSize(R->wp, d);
  if (len > 0) std::memcpy(EdBeadData(d), bytes, size_t(len));
  KvFree(bytes);
  if (!d->name) d->name = WpDocVarName(R->wp, "");
  const char* name = d->name;
  int old = 0;
  for (int i = R->wp->flowEnd + 1; i > 0 && i < R->wp->numBeads; ++i) {
    int c = beads()[i]->beadClass;
    if (c == ED_DOCVARS_END) break;
    if (c == ED_DOCVAR && WpBead<EdDocVarBead>(R->wp, i)->name == name) old = i;
  }
  replaceOrPlace(old, d);
}

void globals(const char** atts) {
  auto* d = beads()[1] && beads()[1]->beadClass == ED_DOCUMENT_START ? WpBead<EdDocumentStartBead>(R->wp, 1) : nullptr;
  if (!d) return;
  static constexpr struct { const char* name; uint32_t EdDocumentStartBead::*field; } kFlags[] = {
      {"printIndex", &EdDocumentStartBead::printIndex},
      {"printTOC", &EdDocumentStartBead::printTOC},
      {"allowWidowOrphan", &EdDocumentStartBead::allowWidowOrphan},
      {"facingPages", &EdDocumentStartBead::facingPages},
      {"ignoreLastPilcro", &EdDocumentStartBead::ignoreLastPilcro},
      {"ignoreLastSection", &EdDocumentStartBead::ignoreLastSection}};
  for (int k = 0; atts[k]; k += 2) {
    const char *n = atts[k], *v = atts[k + 1];
    bool done = false;
    for (const auto& f : kFlags)
      if (eq(n, f.name)) {
        d->*f.field = strcasecmp(v, "true") == 0;
        done = true;
      }
    if (done) continue;
    if (eq(n, "levelIndent")) {
      readInt(v, &d->levelIndent);
    } else if (eq(n, "headerMargin")) {
      readInt(v, &d->headerMargin);
    } else if (eq(n, "footerMargin")) {
      readInt(v, &d->footerMargin);
    } else if (eq(n, "language")) {
      // Accepted; the document model keeps no language of its own.
    } else if (eq(n, "changeBarPos")) {
      int p;
      if (XmlValueOf(kXmlChangeBarPos, v, &p)) d->changeBarPos = p;
      else sayf("XmlinGlobals", "Unrecognized changeBarPos value: '%s'", v), d->changeBarPos = 0;
    } else if (eq(n, "hyphMethod")) {
      int h;
      if (XmlValueOf(kXmlHyphMethod, v, &h)) d->hyphMethod = h;
      else sayf("XmlinGlobals", "Unrecognized hyphMethod value: '%s'", v), d->hyphMethod = 0;
    } else {
      sayf("XmlinGlobals", "Unrecognized attribute name: '%s'", n);
    }
  }
}

// The markup of an element of another name, kept as an html_tag field.
void htmlTag(const std::string& markup) {
  // The markup is the quoted argument after -text: quotes and backslashes in it
  // are escaped for the field's method text.
  std::string method = "html_tag -text \"";
  for (char c : markup) {
    if (c == '"' || c == '\\') method += '\\';
    method += c;
  }
  method += "\" -textStyle \"html_unknown_text\"";
  auto* f = static_cast<EdFieldStartBead*>(EDBeadAlloc(R->wp, ED_FIELD_START));
  f->fieldType = 27;
  f->fieldFlags = ED_FLD_EDITABLE | ED_FLD_OUTDATED;
  place(f);
  place(EDBeadAllocText(R->wp, method.c_str()));
  place(EDBeadAlloc(R->wp, ED_FIELD_SPLIT));
  place(EDBeadAlloc(R->wp, ED_FIELD_END));
}

// Attribute values of kept markup, escaped again for the XML they go back into.
std::string markupValue(const std::string& v) {
  std::string out;
  for (char c : v) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '"') out += "&quot;";
    else out += c;
  }
  return out;
}

void startUnknown(const char* name, const char** atts) {
  if (R->section != FLOW) {
    sayf("XmlinStartUnknownTag", "The element <%s ...> can only appear between <flow> and </flow>", name);
    return;
  }
  std::string markup(1, '<');
  markup += name;
  markup += ' ';
  for (int k = 0; atts[k]; k += 2) markup += std::string(atts[k]) + "=\"" + markupValue(atts[k + 1]) + "\" ";
  markup += ">";
  htmlTag(markup);
}

void endUnknown(const char* name) {
  if (R->section != FLOW) return;
  htmlTag("</" + std::string(name) + ">");
}

// An equation of the default settings and styles, holding nothing: the token
// pair that opens and closes its one pile.
EdEquationBead* emptyEquation() {
  auto* e = EqnLoadDefaults(R->wp, static_cast<EdEquationBead*>(EDBeadAlloc(R->wp, ED_EQUATION)));
  e->numToks = 2;
  e = edNormalizeEquationBeadSize(R->wp, e);
  EqnToken* t = EdEqnTokens(e);
  std::memset(t, 0, 2 * sizeof(EqnToken));
  t[0].kind = 0;
  t[1].kind = 1;
  return e;
}

void moveTo(int index) { R->at = index > 0 ? index : R->at; }

// ---------------------------------------------------------------------------
// expat callbacks.

enum Element {
  E_UNKNOWN, E_DOCUMENT, E_GLOBALS, E_STYLES, E_STYLE, E_TABDEFS, E_TABSTOP, E_SERIES, E_SERIESELEMENT, E_COLOR,
  E_GLOSSARY, E_FLOW, E_P, E_T, E_SECTION, E_ROW, E_CELL, E_FIELD, E_FIELDVALUE, E_FOOTNOTE, E_HDRFTR, E_MARKER,
  E_PAGEBREAK, E_COLUMNBREAK, E_PICTURE, E_OBJECT, E_EQUATION, E_EQNPART, E_VARIABLES, E_VARIABLE, E_ASC
};

Element elementOf(const char* name) {
  static constexpr struct { const char* name; Element e; } kElements[] = {
      {"P", E_P}, {"T", E_T}, {"document", E_DOCUMENT}, {"globals", E_GLOBALS}, {"styles", E_STYLES},
      {"style", E_STYLE}, {"tabDefinitions", E_TABDEFS}, {"tabStop", E_TABSTOP}, {"series", E_SERIES},
      {"seriesElement", E_SERIESELEMENT}, {"color", E_COLOR}, {"glossary", E_GLOSSARY}, {"flow", E_FLOW},
      {"section", E_SECTION}, {"row", E_ROW}, {"cell", E_CELL}, {"field", E_FIELD},
      {"field_value", E_FIELDVALUE}, {"footnote", E_FOOTNOTE}, {"hdr_ftr", E_HDRFTR}, {"marker", E_MARKER},
      {"page_break", E_PAGEBREAK}, {"column_break", E_COLUMNBREAK}, {"picture", E_PICTURE},
      {"object", E_OBJECT}, {"equation", E_EQUATION}, {"matrix", E_EQNPART}, {"symbol", E_EQNPART},
      {"subEquation1", E_EQNPART}, {"subEquation2", E_EQNPART}, {"subEquation3", E_EQNPART},
      {"variables", E_VARIABLES}, {"variable", E_VARIABLE}, {"asc", E_ASC}};
  for (const auto& e : kElements)
    if (eq(name, e.name)) return e.e;
  return E_UNKNOWN;
}

void XMLCALL startElement(void*, const XML_Char* rawName, const XML_Char** rawAtts) {
  if (R->stopped) return;
  R->began = true;
  if (!rawName || !*rawName) {
    say("Xmlin_ProcessStartElement", XLT("No element name"));
    return;
  }
  std::vector<std::string> copies;
  for (int k = 0; rawAtts[k]; ++k) copies.push_back(latin1(rawAtts[k]));
  std::vector<const char*> atts;
  for (const std::string& c : copies) atts.push_back(c.c_str());
  atts.push_back(nullptr);
  const char** a = atts.data();
  Element e = elementOf(rawName);
  // A paragraph that closed inside a cell is the cell's last only when the cell ends next.
  if (e != E_UNKNOWN) releaseHeldPara();
  switch (e) {
    case E_UNKNOWN:
      if (R->strict) sayf("Xmlin_ProcessStartElement", "Unrecognized start tag name: %s", rawName);
      else startUnknown(latin1(rawName).c_str(), a);
      break;
    case E_DOCUMENT:
    case E_TABDEFS:
    case E_EQNPART:
    case E_ASC: break;
    case E_GLOBALS: globals(a); break;
    case E_STYLES:
      R->section = STYLES;
      moveTo(find(ED_STYLE_END));
      break;
    case E_FLOW:
      R->section = FLOW;
      moveTo(EdTrySearchBackForBeadType(R->wp, R->wp->flowEnd - 1, ED_PARAGRAPH, R->wp->flowStart));
      if (R->at <= R->wp->flowStart) R->at = R->wp->flowEnd;
      break;
    case E_VARIABLES:
      R->section = VARIABLES;
      moveTo(find(ED_DOCVARS_END));
      break;
    case E_STYLE: startStyle(a); break;
    case E_TABSTOP: tabStop(a); break;
    case E_SERIES: startSeries(a); break;
    case E_SERIESELEMENT: seriesElement(a); break;
    case E_COLOR: startColor(a); break;
    case E_GLOSSARY: startNamed(ED_GLOSSARY_START, a); break;
    case E_FOOTNOTE: startNamed(ED_FOOTNOTE_START, a); break;
    case E_HDRFTR: startNamed(ED_HDRFTR_START, a); break;
    case E_P: startP(a); break;
    case E_T: startT(a); break;
    case E_SECTION: startSection(a); break;
    case E_ROW: startRow(a); break;
    case E_CELL: startCell(a); break;
    case E_FIELD: startField(a); break;
    case E_FIELDVALUE: startFieldValue(); break;
    case E_MARKER: startMarker(a); break;
    case E_PAGEBREAK: startPageBreak(a); break;
    case E_COLUMNBREAK: place(EDBeadAlloc(R->wp, ED_COLUMN_BREAK)); break;
    case E_PICTURE: startPicture(a); break;
    case E_OBJECT: startObject(a); break;
    case E_EQUATION: push(emptyEquation()); break;
    case E_VARIABLE: startVariable(a); break;
  }
}

void XMLCALL endElement(void*, const XML_Char* name) {
  if (R->stopped) return;
  if (!name || !*name) {
    say("Xmlin_ProcessEndElement", XLT("No element name"));
    return;
  }
  Element e = elementOf(name);
  if (e != E_UNKNOWN && e != E_CELL && e != E_P) releaseHeldPara();
  switch (e) {
    case E_UNKNOWN:
      if (R->strict) sayf("Xmlin_ProcessEndElement", "Unrecognized end tag name: %s", name);
      else endUnknown(latin1(name).c_str());
      break;
    case E_FLOW:
      R->section = AFTER_FLOW;
      moveTo(find(ED_DOCVARS_START));
      break;
    case E_VARIABLES: R->section = AFTER_VARIABLES; break;
    case E_STYLE: endStyle(); break;
    case E_SERIES: endSeries(); break;
    case E_GLOSSARY: place(EDBeadAlloc(R->wp, ED_GLOSSARY_END)); break;
    case E_FOOTNOTE: place(EDBeadAlloc(R->wp, ED_FOOTNOTE_END)); break;
    case E_HDRFTR: place(EDBeadAlloc(R->wp, ED_HDRFTR_END)); break;
    case E_P: endP(); break;
    case E_T: R->inText = false; break;
    case E_ROW: endRow(); break;
    case E_CELL: endCell(); break;
    case E_FIELD: place(EDBeadAlloc(R->wp, ED_FIELD_END)); break;
    case E_OBJECT: endObject(); break;
    case E_EQUATION: addPushedBead(ED_EQUATION, "equation"); break;
    default: break;
  }
}

void XMLCALL characterData(void*, const XML_Char* s, int len) {
  if (R->stopped || len <= 0) return;
  if (!R->pushed.empty() && R->pushed.back().bead->beadClass == ED_OBJECT && R->pushed.back().pending) {
    objectData(s, size_t(len));
    return;
  }
  if (!R->inText) return;
  releaseHeldPara();
  if (R->linkField) R->linkText.append(s, size_t(len));
  std::string text = latin1(s, size_t(len));
  EdTextBead* t = EDBeadAllocText(R->wp, text.c_str());
  t->attrs->text = R->s.text;
  setChangeBars(t, R->s.changeBars);
  place(t);
}

void XMLCALL processingInstruction(void*, const XML_Char*, const XML_Char*) {}

void reportParsingError() {
  XML_Error code = XML_GetErrorCode(R->parser);
  if (code == XML_ERROR_ABORTED) return;  // a bound already reported
  const XML_LChar* text = XML_ErrorString(code);
  if (!XmlinMessages) return;
  if (text)
    std::fprintf(XmlinMessages, "%s:%d:%ld: %s\n", R->path, int(XML_GetCurrentLineNumber(R->parser)),
                 long(XML_GetCurrentColumnNumber(R->parser)), text);
  else
    std::fprintf(XmlinMessages, "%s: (Unknown message %d)\n", R->path, int(code));
}

// Parses pieces from next() until it gives 0 bytes; false on a parse error.
template <class Next>
bool parse(WPX* wp, const char* path, bool strict, Next next, bool* began = nullptr) {
  Reader reader;
  reader.wp = wp;
  reader.path = path;
  reader.strict = strict;
  reader.at = EdSearchForBeadType(wp, 1, ED_STYLE_END);
  Reader* outer = R;
  R = &reader;
  initScratch(reader.s);
  reader.parser = XML_ParserCreate(nullptr);
  XML_SetUserData(reader.parser, &reader);
  XML_SetElementHandler(reader.parser, startElement, endElement);
  XML_SetCharacterDataHandler(reader.parser, characterData);
  XML_SetProcessingInstructionHandler(reader.parser, processingInstruction);
  bool ok = true;
  for (;;) {
    void* buf = XML_GetBuffer(reader.parser, kReadSize);
    if (!buf) {
      sayf("XML_ProcessFile", "%s: out of memory", path);
      ok = false;
      break;
    }
    long n = next(static_cast<char*>(buf), kReadSize);
    if (n < 0) {
      ok = false;
      break;
    }
    if (XML_ParseBuffer(reader.parser, int(n), n == 0) == XML_STATUS_ERROR) {
      reportParsingError();
      ok = false;
      break;
    }
    if (n == 0) break;
  }
  // What is still pending stays out of the document.
  releaseHeldPara();
  for (Pushed& p : reader.pushed)
    if (p.pending) EdFreeBead(wp, p.bead);
  XML_ParserFree(reader.parser);
  reader.parser = nullptr;
  R = outer;
  if (began) *began = reader.began;
  return ok && !reader.stopped;
}

}  // namespace

bool XmlinReadFile(WPX* wp, const char* path, bool strict, bool* began) {
  if (began) *began = false;
  int fd = open(path, O_RDONLY);
  if (fd < 0) {
    if (XmlinMessages) std::fprintf(XmlinMessages, "%s: %s\n", path, std::strerror(errno));
    return false;
  }
  bool ok = parse(wp, path, strict, [&](char* buf, size_t size) -> long {
    ssize_t n = read(fd, buf, size);
    if (n < 0 && XmlinMessages) std::fprintf(XmlinMessages, "%s: %s\n", path, std::strerror(errno));
    return long(n);
  }, began);
  close(fd);
  return ok;
}

bool XmlinReadBuffer(WPX* wp, const char* name, const char* data, size_t size, bool strict) {
  size_t pos = 0;
  return parse(wp, name, strict, [&](char* buf, size_t room) -> long {
    size_t n = std::min(room, size - pos);
    std::memcpy(buf, data + pos, n);
    pos += n;
    return long(n);
  });
}

void XmlinPostprocess(WPX* wp) {
  Reader reader;
  reader.wp = wp;
  Reader* outer = R;
  R = &reader;
  int s = EdTrySearchBackForBeadType(wp, wp->flowEnd - 1, ED_SECTION, wp->flowStart);
  if (s > wp->flowStart + 1) {
    removeRaw(s);
    removeRaw(s - 1);
  }
  R = outer;
}
