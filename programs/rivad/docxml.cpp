// docxml input output [-i N] [-l N]: writes a Dedir document as Dedir XML. One walk
// over the beads writes the element, start tag or end tag of each, with a stack of
// the contexts that paragraphs open and close in; lines are indented by nesting
// depth and broken between attributes only.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <string>
#include <vector>

#include "kvsafefile.h"
#include "kvstart.h"
#include "kvstubs.h"
#include "kvusage.h"
#include "kvvalue.h"
#include "wpcompile.h"
#include "wpput.h"
#include "wpread.h"
#include "xmlvocab.h"

namespace {

// The state of the one output stream, shared by the functions below through W. The writers keep
// column and depth in step with what has gone out; processDocument and its helpers keep the
// context stack and the list of open fields. Text sent to W.out past putChar and putText would
// leave column wrong, and with it both the indentation and the line breaks.
struct Writer {
  const char* input = nullptr;
  const char* output = nullptr;
  FILE* out = nullptr;
  int maxLine = 80;
  int indent = 4;
  // Characters on the current line, not counting the indentation; 0 means that the next character
  // starts a line.
  int column = 0;
  int depth = 0;
  bool indenting = true;
  bool inHtmlTag = false;
  // Each entry is the bead class that ends the context, so a bead can be compared with context()
  // directly. A footnote holds ED_FOOTNOTE_START instead until its first paragraph opens. Slot 0
  // is the bottom, which push does not fill.
  int contexts[999] = {0};
  // Per context: whether a P element is open in it (a cell's last paragraph may
  // have been closed by its own paragraph end, or be closed by the cell's end).
  bool paraOpen[999] = {false};
  // Per open field, from the outermost: whether its value has begun.
  std::vector<bool> fieldValues;
  // Index of the innermost context, valid for both contexts and paraOpen.
  int top = 0;
} W;

// Drops the pending output before leaving, so that the file already at the output path stays as it
// was. It is reached both before and after KvBeginOutput. The format brings its own newline.
[[noreturn]] void fatal(const char* function, const char* format, ...) {
  std::fprintf(stderr, "wpxmlwrit (%s): ", function);
  va_list ap;
  va_start(ap, format);
  std::vfprintf(stderr, format, ap);
  va_end(ap);
  KvAbandonOutput();
  std::exit(1);
}

// Indentation is written late, with the first character of a line, so it uses the depth in force
// at that moment: at depth 2 with the default indent of 4, eight blanks come first. A newline
// written at column 0 would get them too, which endLine avoids.
void putChar(char c) {
  if (W.column == 0 && W.indenting)
    for (int k = 0; k < W.depth * W.indent; ++k) std::fputc(' ', W.out);
  std::fputc(c, W.out);
  W.column = c == '\n' ? 0 : W.column + 1;
}
// Writes the text raw: no indentation and no escaping. The column is then counted from the last
// newline, so "ab\ncd" leaves it at 2, and a text without a newline adds its whole length.
void putText(const char* s) {
  std::fputs(s, W.out);
  const char* nl = std::strrchr(s, '\n');
  W.column = nl ? int(std::strlen(nl + 1)) : W.column + int(std::strlen(s));
}
void puts(const char* s) {
  while (*s) putChar(*s++);
}
// Does nothing at the start of a line, so calling it twice makes no blank line.
void endLine() {
  if (W.column) putChar('\n');
}

// Works byte by byte and takes a length, so the data may hold zero bytes. The same escapes serve
// attribute values and element text, which is why both kinds of quote are replaced.
void writeEscaped(const char* s, size_t n) {
  char buf[12];
  for (size_t i = 0; i < n; ++i) {
    // Without the cast a byte above 0x7F could be negative where char is signed, and would then
    // pass for a control character.
    unsigned char c = static_cast<unsigned char>(s[i]);
    switch (c) {
      case '"': puts("&quot;"); break;
      case '&': puts("&amp;"); break;
      case '\'': puts("&apos;"); break;
      case '<': puts("&lt;"); break;
      case '>': puts("&gt;"); break;
      default:
        if (c >= 0x20 && c <= 0x7F) {
          putChar(char(c));
        } else if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
          // XML holds no other control character, not even as a reference: it
          // goes as the private character of its code, which xmldoc reads back.
          std::snprintf(buf, sizeof buf, "&#x%04x;", kXmlControlBase + c);
          puts(buf);
        } else {
          // Tab, newline and carriage return come here as well as bytes from 0x80 up. As
          // references they survive an XML parser, which would turn a plain newline or tab in an
          // attribute value into a blank. Byte 0xE9 goes out with the hexadecimal code e9.
          std::snprintf(buf, sizeof buf, "&#x%02x;", c);
          puts(buf);
        }
    }
  }
}
void writeEscaped(const char* s) { writeEscaped(s, std::strlen(s)); }

// Breaks the line before an attribute, not inside one, so a line can pass the limit by the length
// of its last attribute. With the limit at 80, an attribute that starts at column 79 stays on the
// line and one at column 80 moves to the next. A null value is written as an empty one.
void attr(const char* name, const char* value) {
  if (W.maxLine && W.column >= W.maxLine) endLine();
  putChar(' ');
  puts(name);
  puts("=\"");
  writeEscaped(value ? value : "");
  putChar('"');
}
void attr(const char* name, int value) { attr(name, std::to_string(value).c_str()); }
void attrBool(const char* name, bool value) { attr(name, value ? "true" : "false"); }
template <size_t N>
void attrName(const char* name, const XmlName (&table)[N], int value, const char* otherwise = "bad_value") {
  // A value that the table does not hold is written as the fallback word and the run goes on;
  // callers that must stop on it look the name up themselves and call fatal.
  const char* s = XmlNameOf(table, value);
  attr(name, s ? s : otherwise);
}

// Leaves the tag open for attributes; the caller finishes it with closeTag or closeEmpty. The
// depth rises here, before the attributes, so a broken tag continues one level deeper than it
// began.
void openTag(const char* name) {
  putChar('<');
  puts(name);
  ++W.depth;
}
void closeTag(bool newline) {
  putChar('>');
  if (newline) endLine();
}
// Ends a tag that has no content and takes back the level that openTag added, so it stands in
// place of both closeTag and endTag.
void closeEmpty() {
  putChar('/');
  closeTag(true);
  --W.depth;
}
// The depth falls after the tag is written, so an end tag that begins a line stands at the
// indentation of the element's content.
void endTag(const char* name) {
  puts("</");
  puts(name);
  putChar('>');
  endLine();
  --W.depth;
}
void startElement(const char* name) {
  openTag(name);
  closeTag(true);
}
// A start tag whose one attribute is the fixed-size name of the bead.
void namedStart(const char* element, const char* name, size_t size) {
  // The tag stays open, so that a caller can add attributes, as the glossary does with "live";
  // each caller must still call closeTag. strnlen bounds the name because it may fill its field
  // with no terminating zero.
  openTag(element);
  attr("name", std::string(name, strnlen(name, size)).c_str());
}

// The text goes out unescaped, so it must not contain two hyphens in a row, which XML forbids
// inside a comment.
void comment(const char* text) {
  puts("<!--");
  puts(text);
  puts("-->");
  endLine();
}

// Attribute groups.
void textGroup(const WpTextGroup& g) {
  const WpTextAttrs& v = g.v;
  // The mask tells which attributes the record sets itself. One that is set but off is written as
  // "false", one that is not set is left out, so the two stay distinct in the XML.
  uint32_t m = g.textMask;
  if (m & WP_TM_BOLD) attrBool("bold", v.textFlags & WP_TF_BOLD);
  if (m & WP_TM_ITALIC) attrBool("italic", v.textFlags & WP_TF_ITALIC);
  if (m & WP_TM_STRIKE) attrBool("strikethru", v.textFlags & WP_TF_STRIKE);
  if (m & WP_TM_HIDDEN) attrBool("hidden", v.textFlags & WP_TF_HIDDEN);
  if (m & WP_TM_CAPS) {
    int caps = (v.textFlags & WP_TF_CAPS) >> 4;
    attr("caps", caps == 0 ? "none" : XmlNameOf(kXmlCaps, caps) ? XmlNameOf(kXmlCaps, caps) : "none");
  }
  if (m & WP_TM_UNDERLINE) {
    // One number holds both the line count and the unit: odd is single and even is double, while 1
    // and 2 are by character, 3 and 4 by word, and higher ones skip tabs. For example 4 gives
    // "double" and "word", and 5 gives "single" and "no_tabs".
    int u = (v.textFlags & WP_TF_UNDERLINE) >> 6;
    if (u == 0) {
      attr("underlineNumber", "none");
    } else {
      attr("underlineNumber", u % 2 ? "single" : "double");
      attr("underlineUnit", u <= 2 ? "character" : u <= 4 ? "word" : "no_tabs");
    }
  }
  if (m & WP_TM_HYPHENATE) attrBool("hyphenate", v.textFlags & WP_TF_HYPHENATE);
  if (m & WP_TM_POSITION) attr("pos", v.position);
  if (m & WP_TM_COLOR) attr("color", v.color);
  if (m & WP_TM_FACE) attr("face", v.face);
  if (m & WP_TM_SIZE) attr("size", v.size);
  if (m & WP_TM_TAG) attr("tag", v.tag);
}

void paraGroup(const WpParaGroup& g) {
  const WpParaAttrs& v = g.v;
  uint32_t m = g.paraMask;
  if (m & WP_PM_PAGEBREAK) attrBool("pageBreak", v.paraFlags & WP_PF_PAGEBREAK);
  if (m & WP_PM_KEEPWITH) attrBool("keepWith", v.paraFlags & WP_PF_KEEPWITH);
  if (m & WP_PM_BLOCK) attrBool("block", v.paraFlags & WP_PF_BLOCK);
  if (m & WP_PM_JUSTIFY) {
    // The justify field starts at bit 3. Values above 2 are all looked up as 3, so they share one
    // name.
    int j = (v.paraFlags & WP_PF_JUSTIFY) >> 3;
    attr("justify", XmlNameOf(kXmlJustify, j > 2 ? 3 : j));
  }
  if (m & WP_PM_INDENTTOLEVEL) attrBool("indentToLevel", v.paraFlags & WP_PF_INDENTTOLEVEL);
  if (m & WP_PM_NOSPELL) attrBool("noSpell", v.paraFlags & WP_PF_NOSPELL);
  if (m & WP_PM_FIRSTINDENT) attr("firstIndent", v.firstIndent);
  if (m & WP_PM_LEFTINDENT) attr("leftIndent", v.leftIndent);
  if (m & WP_PM_RIGHTINDENT) attr("rightIndent", v.rightIndent);
  if (m & WP_PM_PRESPACING) attr("preParaSpacing", v.preParaSpacing);
  if (m & WP_PM_POSTSPACING) attr("postParaSpacing", v.postParaSpacing);
  if (m & WP_PM_LINESPACING) attr("lineSpacing", v.lineSpacing);
  if (m & WP_PM_LEVEL) attr("level", v.level);
  if (m & WP_PM_HYPHZONE) attr("hyphZone", v.hyphZone);
  if (m & WP_PM_HYPHMINFRAG) attr("hyphMinFrag", v.hyphMinFrag);
  // One mask bit covers the whole group, so its three attributes are written together or not at
  // all.
  if (m & WP_PM_LINEGROUP) {
    attrName("lineSpacingMode", kXmlLineSpacingMode, v.lineSpacingMode2);
    attr("lineSpacing2", v.lineSpacingCountHeight);
    attr("lineSpacingSep", v.lineSpacingSep);
  }
}

// Either noFrame or, for a framed paragraph, the whole frame.
void frameGroup(const WpFrameGroup& g) {
  if (g.frameType == 1) {
    attrBool("noFrame", true);
    return;
  }
  if (g.frameType != 2) return;
  const WpFrameAttrs& f = g.v;
  // Seven small fields are packed from the low bit up, in the order of the lines below, with
  // widths of 2, 3, 2, 2, 2, 1 and 2 bits. For example 0x24 has bits 2 and 5 set, which gives
  // xposAlignment 1 and xposRelativity 1 and leaves the others 0.
  uint32_t b = f.frameBits;
  attrName("frameType", kXmlFrameType, int(b & 3));
  attrName("xposAlignment", kXmlXposAlignment, int((b >> 2) & 7));
  attrName("xposRelativity", kXmlXposRelativity, int((b >> 5) & 3));
  attrName("yposAlignment", kXmlYposAlignment, int((b >> 7) & 3));
  attrName("yposRelativity", kXmlYposRelativity, int((b >> 9) & 3));
  attrName("widthType", kXmlWidthType, int((b >> 11) & 1));
  attrName("heightType", kXmlHeightType, int((b >> 12) & 3));
  std::pair<const char*, int32_t> ints[] = {{"xpos", f.xpos},
                                            {"ypos", f.ypos},
                                            {"width", f.width},
                                            {"height", f.height},
                                            {"leftFrameMargin", f.leftFrameMargin},
                                            {"rightFrameMargin", f.rightFrameMargin},
                                            {"topFrameMargin", f.topFrameMargin},
                                            {"bottomFrameMargin", f.bottomFrameMargin}};
  for (auto [name, v] : ints) attr(name, v);
}

// A name that is written when set: neither absent nor empty.
bool set(const char* name) { return name && *name; }

void borderGroup(const WpBorderGroup& g) {
  // The position of a name is both its bit in borderMask and its index in lines, so the order here
  // must match the record and there must be a name for each of the WP_BORDER_LINES.
  static constexpr const char* kSides[] = {"left", "right", "top", "bottom", "horizontal", "vertical"};
  for (int k = 0; k < WP_BORDER_LINES; ++k) {
    if (!(g.borderMask & (1u << k))) continue;
    const WpBorderLine& l = g.v.lines[k];
    std::string side = kSides[k];
    attr((side + "BorderThickness").c_str(), l.width);
    attrBool((side + "BorderDouble").c_str(), l.lineFlags & 1);
    if (set(l.color)) attr((side + "BorderColor").c_str(), l.color);
  }
  // One bit covers the style, both colours and the fill name; the three names are still left out
  // when empty.
  if (g.borderMask & WP_BM_SHADING) {
    attr("shadingStyle", g.v.shadingStyle);
    if (set(g.v.fgColor)) attr("foregroundColor", g.v.fgColor);
    if (set(g.v.bgColor)) attr("backgroundColor", g.v.bgColor);
    if (set(g.v.fillName)) attr("fillName", g.v.fillName);
  }
  if (g.borderMask & WP_BM_HMARGIN) attr("horizontalMargin", g.v.horizontalMargin);
  if (g.borderMask & WP_BM_VMARGIN) attr("verticalMargin", g.v.verticalMargin);
  if (g.borderMask & WP_BM_DROPSHADOW) attr("dropShadow", g.v.dropShadow);
}

void changeBars(const EdBead* b) {
  int v = (b->flags & ED_CHANGE_MASK) >> ED_CHANGE_SHIFT;
  if (v) attrName("changeBars", kXmlChangeBars, v);
}

// One tabStop element per tab stop that is not cleared.
template <class R>
void tabStops(const R* rec) {
  // The stops lie with the record itself, and WpRecTabs finds them for a style as well as for a
  // paragraph. Callers close the start tag first, because these are child elements.
  const WpTabStop* t = WpRecTabs(rec);
  for (int k = 0; k < rec->numTabs; ++k) {
    if (t[k].tabKind & WP_TAB_DELETED) continue;
    int kind = t[k].tabKind & WP_TAB_KIND;
    if (kind > 3) fatal("XmloutTabStops", "Unrecognized tabStop type: %d\n", kind);
    openTag("tabStop");
    attr("position", t[k].position);
    std::string leader(t[k].leader, strnlen(t[k].leader, sizeof t[k].leader));
    if (!leader.empty()) attr("leaders", leader.c_str());
    if (kind) attrName("type", kXmlTabType, kind);
    // Only a stop of kind 3 has an align character; a zero there is written as a full stop.
    if (kind == 3) attr("alignChar", std::string(1, char(t[k].decimalChar ? t[k].decimalChar : '.')).c_str());
    closeEmpty();
  }
}

// Most values are written only when they differ from the default, so a missing attribute stands
// for that default; the page width and height are written in every case.
void section(const EdSectionBead* b) {
  openTag("section");
  if (b->breakKind) attrName("flow", kXmlSectionFlow, b->breakKind, "badValue");
  if (b->columns > 1) attr("numColumns", b->columns);
  if (b->gutterWidth) attr("gutterWidth", b->gutterWidth);
  attr("pageWidth", b->pageWidth);
  attr("pageHeight", b->pageHeight);
  if (b->orientation == 1) attr("layout", "landscape");
  if (b->paperSize) attrName("paperSize", kXmlPaperSize, b->paperSize, "badValue");
  if (b->printSourceTray) attr("printSourceTray", b->printSourceTray);
  if (b->printDestTray) attr("printDestTray", b->printDestTray);
  if (b->duplex) attrName("duplex", kXmlDuplex, b->duplex, "badValue");
  std::pair<const char*, int32_t> margins[] = {{"leftMargin", b->leftMargin}, {"rightMargin", b->rightMargin},
                                               {"topMargin", b->topMargin}, {"bottomMargin", b->bottomMargin},
                                               {"bindingMargin", b->bindingMargin}};
  for (auto [name, v] : margins)
    if (v) attr(name, v);
  // Ties each header or footer slot to its two attribute names. The loop goes by the slot stored
  // here, so the order of the rows sets only the order of the attributes.
  static constexpr struct { int slot; const char* type; const char* name; } kHdrFtr[] = {
      {WP_HF_ODD_HEADER, "oddHeaderType", "oddHeader"},     {WP_HF_ODD_FOOTER, "oddFooterType", "oddFooter"},
      {WP_HF_EVEN_HEADER, "evenHeaderType", "evenHeader"},  {WP_HF_EVEN_FOOTER, "evenFooterType", "evenFooter"},
      {WP_HF_FIRST_HEADER, "firstHeaderType", "firstHeader"}, {WP_HF_FIRST_FOOTER, "firstFooterType", "firstFooter"},
      {WP_HF_LAST_HEADER, "lastHeaderType", "lastHeader"},  {WP_HF_LAST_FOOTER, "lastFooterType", "lastFooter"}};
  for (const auto& h : kHdrFtr) {
    int mode = b->hdrFtrMode[h.slot];
    if (!mode) continue;
    bool odd = h.slot == WP_HF_ODD_HEADER || h.slot == WP_HF_ODD_FOOTER;
    bool even = h.slot == WP_HF_EVEN_HEADER || h.slot == WP_HF_EVEN_FOOTER;
    // The mode numbers mean different things by slot: a name goes with modes 1 and 3 for the odd
    // pages, and with 2 and 4 for the even, first and last ones. So mode 1 on an even header
    // writes its type alone. The type tables differ for the same reason.
    if (odd ? mode == 1 || mode == 3 : mode == 2 || mode == 4) {
      const char* n = b->hdrFtrName[h.slot];
      attr(h.name, std::string(n, strnlen(n, sizeof b->hdrFtrName[h.slot])).c_str());
    }
    if (odd) attrName(h.type, kXmlOddHdrFtrType, mode, "badValue");
    else if (even) attrName(h.type, kXmlEvenHdrFtrType, mode, "badValue");
    else attrName(h.type, kXmlOtherHdrFtrType, mode, "badValue");
  }
  // A format of -1 means no section numbering, and then the control and the value are left out
  // too. The value counts only under control 2.
  if (b->sectNumFmt != -1) {
    attrName("sectNumFmt", kXmlSectNumFmtWritten, b->sectNumFmt, "badValue");
    if (b->sectNumCtl == 2) attr("sectNumVal", b->sectNumVal);
    if (b->sectNumCtl) attrName("sectNumCtl", kXmlSectNumCtl, b->sectNumCtl, "badValue");
  }
  std::string sep(b->sectPageSep, strnlen(b->sectPageSep, sizeof b->sectPageSep));
  // The hyphen is the default separator, so it is left out just like an empty one.
  if (!sep.empty() && sep != "-") attr("separator", sep.c_str());
  if (b->pageNumFmt) attrName("pageNumFmt", kXmlNumFmtRead, b->pageNumFmt, "badValue");
  if (b->pageNumCtl) {
    attr("pageNumCtl", "usePageNumVal");
    attr("pageNumVal", b->pageNumVal);
  }
  closeEmpty();
}

// Writes only the start tag. The row stays open across its cells, and the ED_CELL_END bead flagged
// ED_CELL_LASTINROW closes it.
void row(const EdRowStartBead* b) {
  openTag("row");
  if (b->justify == 1 || b->justify == 2) attrName("justify", kXmlRowJustify, b->justify);
  attr("leftIndent", b->leftIndent);
  attr("topMargin", b->topRowMargin);
  attr("bottomMargin", b->bottomRowMargin);
  attrName("heightType", kXmlHeightType, b->heightMode);
  attr("heightValue", b->height);
  if (b->heading) attrBool("heading", true);
  closeTag(true);
}

// The start tag is built from the bead that ends the cell, since that is where the cell's
// attributes are kept; cellStart finds that bead ahead of the content. Without a cell record, the
// width, margins and borders are left out.
void cell(const EdCellEndBead* b) {
  openTag("cell");
  if (const WpCellRec* a = b->attrs) {
    attr("width", a->width);
    int align = a->cellAlign & 3;
    if (align) attrName("verticalAlignment", kXmlVerticalAlignment, align);
    attr("leftMargin", a->leftCellMargin);
    attr("rightMargin", a->rightCellMargin);
    attr("topMargin", a->topCellMargin);
    attr("bottomMargin", a->bottomCellMargin);
    borderGroup(a->border);
  }
  attrBool("locked", b->cellFlags & ED_CELL_LOCKED);
  std::pair<const char*, const char*> names[] = {{"name", b->entryId},          {"nextID", b->nextId},
                                                 {"doubleClickMacro", b->doubleClickMacro},
                                                 {"enterMacro", b->enterMacro}, {"exitMacro", b->exitMacro},
                                                 {"typingMacro", b->typingMacro}};
  for (auto [name, v] : names)
    if (v && *v) attr(name, v);
  attr("maxChars", int(b->maxChars));
  attrBool("nextIfFull", b->cellFlags & ED_CELL_NEXTIFFULL);
  // The case change is a small number inside the flags: 0 writes nothing, and a number with no
  // name ends the run.
  int caseChange = (b->cellFlags & ED_CELL_CASE_MASK) >> ED_CELL_CASE_SHIFT;
  if (caseChange) {
    const char* name = XmlNameOf(kXmlCaseChange, caseChange);
    if (!name) fatal("XmloutCellStart", "Unrecognized caseChange encountered.\n");
    attr("caseChange", name);
  }
  if (b->promptText && *b->promptText) attr("promptText", b->promptText);
  changeBars(b);
  closeTag(true);
}

void fieldAttrs(const EdFieldStartBead* f) {
  // Type 0 is a field without a type and gets no attribute; any other number must have a name.
  const char* type = f->fieldType ? XmlNameOf(kXmlFieldType, f->fieldType) : nullptr;
  if (f->fieldType && !type) fatal("XmloutDumpFieldType", "Unrecognized field type : %d\n", f->fieldType);
  if (type) attr("fieldType", type);
  if (f->fieldType == 4) {
    attr("footnoteRef", std::string(f->footnoteName, strnlen(f->footnoteName, sizeof f->footnoteName)).c_str());
    if (f->footnoteKind != 0 && f->footnoteKind != 1)
      fatal("XmloutDumpField", "Unrecognized footnoteLoc value encountered.\n");
    attrName("footnoteLoc", kXmlFootnoteLoc, f->footnoteKind);
  }
  if (f->fieldType == 6) attr("date", f->block[WP_INSET_DATE]);
  // Types 6 and 7 share the document and application types in block; the date belongs to type 6
  // alone.
  if (f->fieldType == 6 || f->fieldType == 7) {
    // -1: the field's command names no document type (a local inset's type is its
    // object's): there is no name to write.
    const int docType = f->block[WP_INSET_DOC_TYPE];
    const char* doc = docType == -1 ? nullptr : XmlNameOf(kXmlDocType, docType);
    if (!doc && docType != -1) fatal("xmlGetDocTypeStr", "Unrecognized document type : %d\n", docType);
    const char* app = XmlNameOf(kXmlAppType, f->block[WP_INSET_APP_TYPE]);
    if (!app) fatal("xmlGetAppTypeStr", "Unrecognized application type : %d\n", f->block[WP_INSET_APP_TYPE]);
    if (doc) attr("docType", doc);
    attr("appType", app);
  }
  // Editable and not outdated are the defaults, so only the departures from them are written.
  if (!(f->fieldFlags & ED_FLD_EDITABLE)) attr("editable", "false");
  if (f->fieldFlags & ED_FLD_OUTDATED) attr("outdated", "true");
}

// Two upper-case hexadecimal digits a byte, a newline after every 72 digits and
// after the last.
std::string hexLines(const unsigned char* data, size_t n) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += kDigits[data[i] >> 4];
    out += kDigits[data[i] & 15];
    // 36 bytes make 72 digits. For 40 bytes the result is a line of 72 digits and one of 8, each
    // with its newline; for no bytes it is an empty string.
    if ((i + 1) % 36 == 0 || i + 1 == n) out += '\n';
  }
  return out;
}

// The KEL value text of a value, each token after a blank.
void kelText(std::string& out, KelData v) {
  // Appends to out and calls itself for the elements of an array. An array of 1 and "a" becomes a
  // blank and an opening angle bracket, then a blank and 1, then a blank and "a" in quotes, then
  // the closing bracket. A value of no known kind is written as null.
  char buf[40];
  if (KvIsArray(v)) {
    out += " <";
    for (int k = 0; k < KvArraySize(v); ++k) kelText(out, KvArrayElement(v, k));
    out += ">";
  } else if (KvIsInt(v)) {
    std::snprintf(buf, sizeof buf, " %d", KvIntFromDataPtr(v));
    out += buf;
  } else if (KvIsFloat(v)) {
    std::snprintf(buf, sizeof buf, " %.15g", KvFloatFromDataPtr(v));
    out += buf;
  } else if (KvIsString(v)) {
    // Quotes, backslashes and newlines are escaped so that the string reads back.
    out += " \"";
    for (const char* p = KvStrPtrFromDataPtr(v); *p; ++p) {
      // These escapes belong to the KEL syntax. The XML escapes come on top of them when the
      // finished text is written as an attribute, so the two must not be merged.
      if (*p == '"' || *p == '\\') out += '\\';
      if (*p == '\n') out += "\\n";
      else out += *p;
    }
    out += "\"";
  } else if (KvIsBinary(v)) {
    unsigned char* bytes = nullptr;
    int n = KvBinaryFromDataPtr(v, &bytes);
    // A negative length counts as no data, so that it cannot turn into a huge size_t.
    out += "<start_data binary>\n" + hexLines(bytes, size_t(n > 0 ? n : 0)) + "<end_data>\n";
  } else {
    out += " null";
  }
}

void variable(EdDocVarBead* b) {
  openTag("variable");
  attr("name", b->name);
  // A variable with no stored bytes is not decoded; its value stays 0.
  KelData value = b->valueLen ? KvMemRead(EdBeadData(b)) : 0;
  std::string text;
  kelText(text, value);
  // The text is a copy of its own by now, so the value can be released before the attribute is
  // written.
  KvFreeData(value);
  attr("keldata", text.c_str());
  closeEmpty();
}

void picture(const EdBitmapBead* b) {
  openTag("picture");
  if (b->name) attr("name", b->name);
  // The editors name a picture's application by its id, 100 more than its type:
  // 101 the word processor, 102 the graphics editor, 103 the spreadsheet.
  const int type = b->appId >= 101 && b->appId <= 103 ? b->appId - 100 : b->appId;
  const char* app = XmlNameOf(kXmlAppType, type);
  if (!app) fatal("xmlGetAppTypeStr", "Unrecognized application type : %d\n", b->appId);
  attr("appId", app);
  if (!(b->bitmapFlags2 & ED_BM2_PROPORTIONAL)) attr("proportional", "false");
  // The clip setting is a three-bit number, so it ranges from 0 to 7.
  attr("clip", (b->bitmapFlags >> ED_BM_CLIP_SHIFT) & 7);
  char buf[40];
  for (auto [name, v] : {std::pair<const char*, double>{"xscale", b->xScale}, {"yscale", b->yScale}}) {
    // A scale of exactly 1 is the default and is left out; any other is written with six decimals,
    // so 0.5 becomes 0.500000.
    if (v == 1.0) continue;
    std::snprintf(buf, sizeof buf, "%f", v);
    attr(name, buf);
  }
  std::pair<const char*, int32_t> ints[] = {{"xoffset", b->picOrigXoffset}, {"yoffset", b->picOrigYoffset},
                                            {"srcWidth", b->picOrigWidth},  {"srcHeight", b->picOrigHeight},
                                            {"displayWidth", b->width},     {"displayHeight", b->height}};
  for (auto [name, v] : ints) attr(name, v);
  changeBars(b);
  closeEmpty();
}

// Looks at the data only when the object is not binary. For document types 200 to 299 the first
// six characters decide, and the length test before them keeps the comparison within the data. The
// result is a string constant.
const char* objectDataType(EdObjectBead* b) {
  if (!b) fatal("XmlGetObjectDataType", "Received NULL object pointer\n");
  if (b->beadClass != ED_OBJECT) fatal("XmlGetObjectDataType", "Received BEAD that is not an object.\n");
  if (b->isBinary) return "binary";
  const char* data = reinterpret_cast<const char*>(EdBeadData(b));
  if (b->docType >= 200 && b->docType <= 299 && b->dataLen > 6 &&
      (std::strncmp(data, "*BEGIN", 6) == 0 || std::strncmp(data, "*START", 6) == 0))
    return "Corvex";
  return "ascii";
}

void object(EdObjectBead* b) {
  openTag("object");
  attr("name", std::string(b->name, strnlen(b->name, sizeof b->name)).c_str());
  // Both names are looked up before the attributes that use them, so an unknown type ends the run
  // with the number in the message.
  const char* doc = XmlNameOf(kXmlDocType, b->docType);
  if (!doc) fatal("xmlGetDocTypeStr", "Unrecognized document type : %d\n", b->docType);
  const char* app = XmlNameOf(kXmlAppType, b->appType);
  if (!app) fatal("xmlGetAppTypeStr", "Unrecognized application type : %d\n", b->appType);
  attr("docType", doc);
  attr("appType", app);
  attr("dataType", objectDataType(b));
  if (b->cvtMacro[0]) attr("cvtMacro", std::string(b->cvtMacro, strnlen(b->cvtMacro, sizeof b->cvtMacro)).c_str());
  if (b->appMacro[0]) attr("appMacro", std::string(b->appMacro, strnlen(b->appMacro, sizeof b->appMacro)).c_str());
  if (b->allowUnreferenced) attr("allowUnreferenced", "true");
  changeBars(b);
  closeTag(true);
  // The data is written as it is, without indentation, and the end tag follows it.
  W.indenting = false;
  // Binary data goes out as hexadecimal lines through putText and ends with a newline. Other data
  // is escaped by length, its newlines becoming references, so it stays on one line and the end
  // tag follows on that same line.
  if (b->isBinary) putText(hexLines(EdBeadData(b), b->dataLen).c_str());
  else writeEscaped(reinterpret_cast<const char*>(EdBeadData(b)), b->dataLen);
  endTag("object");
  // Turned on again only after the end tag: binary data leaves the column at 0, and an indented
  // end tag would add blanks to the object's content.
  W.indenting = true;
}

// The outer tag holds what applies to the whole series; levels 0 to 9 follow as child elements,
// and a level with nothing to say is skipped.
void series(const EdSeriesBead* b) {
  auto text = [](const char* s, size_t n) { return std::string(s, strnlen(s, n)); };
  openTag("series");
  attr("name", text(b->name, sizeof b->name).c_str());
  char name[16];
  for (int k = 0; k < 10; ++k)
    if (b->formats[k]) {
      std::snprintf(name, sizeof name, "format%d", k);
      attr(name, b->formats[k]);
    }
  if (b->leader[0]) attr("leader", text(b->leader, sizeof b->leader).c_str());
  if (b->trailer[0]) attr("trailer", text(b->trailer, sizeof b->trailer).c_str());
  if (b->multiLevel) attrBool("multiLevel", true);
  // Without several levels the start tag does not end its line, so a series with no level elements
  // stays on one line with its end tag.
  closeTag(b->multiLevel);
  for (int k = 0; k < 10; ++k) {
    // Separators and start levels count only in a multi-level series; in another one they neither
    // cause an element nor appear in it.
    bool some = b->leaders[k][0] || b->trailers[k][0] || (b->multiLevel && (b->seps[k][0] || b->from[k]));
    if (!some) continue;
    openTag("seriesElement");
    attr("level", k);
    if (b->leaders[k][0]) attr("leader", text(b->leaders[k], sizeof b->leaders[k]).c_str());
    if (b->trailers[k][0]) attr("trailer", text(b->trailers[k], sizeof b->trailers[k]).c_str());
    if (b->multiLevel && b->seps[k][0]) attr("sep", text(b->seps[k], sizeof b->seps[k]).c_str());
    if (b->multiLevel && b->from[k]) attr("showTo", b->from[k]);
    closeEmpty();
  }
  endTag("series");
}

// The cast is unchecked: bead i must be an ED_PARAGRAPH, which paragraphStart tests first.
const WpParaRec* paraAttrs(WPX* wp, int i) { return static_cast<EdParagraphBead*>(wp->beads[i])->attrs; }
// False past the last bead, so callers can ask about i + 1 without a test of their own.
bool isClass(WPX* wp, int i, int c) { return i < wp->numBeads && wp->beads[i]->beadClass == c; }

// The next PARAGRAPH at the field level of bead from.
int nextParagraph(WPX* wp, int from) {
  // Paragraphs inside a nested field belong to that field and are skipped. From a field start, a
  // paragraph, a field end and a second paragraph, the second one is returned. A cell end counts
  // as well, because a cell's last paragraph may have no bead of its own.
  int nesting = 0;
  for (int i = from; i < wp->numBeads; ++i) {
    int c = wp->beads[i]->beadClass;
    if (c == ED_FIELD_START) ++nesting;
    else if (c == ED_FIELD_END && nesting) --nesting;
    else if ((c == ED_PARAGRAPH || c == ED_CELL_END) && !nesting) return i;
  }
  fatal("XmloutParagraphStart", "Could not find a closing Para bead\n");
}

// A paragraph's attributes sit on the bead that ends it, while XML needs them in the start tag, so
// this looks ahead for that bead. When a cell end is found instead, the P element has no
// attributes. The flag is set for the context on top, so a new context must be pushed before this
// is called.
void paragraphStart(WPX* wp, int from) {
  int p = nextParagraph(wp, from);
  const WpParaRec* a = isClass(wp, p, ED_PARAGRAPH) ? paraAttrs(wp, p) : nullptr;
  openTag("P");
  if (a) {
    if (a->styleName) attr("styleName", a->styleName);
    textGroup(a->text);
    paraGroup(a->para);
    borderGroup(a->border);
    frameGroup(a->frame);
    if (a->localTabs) attrBool("localTabs", true);
  }
  if (isClass(wp, p, ED_PARAGRAPH)) changeBars(wp->beads[p]);
  closeTag(true);
  if (a) tabStops(a);
  W.paraOpen[W.top] = true;
}

void paragraphEnd() {
  endTag("P");
  W.paraOpen[W.top] = false;
}

// Slot 0 is not used here, so 998 contexts can be open at once before the run ends. The flag is
// cleared because an earlier context may have left its own in the slot.
void push(int c) {
  if (W.top + 1 >= int(sizeof W.contexts / sizeof W.contexts[0])) fatal("XmloutProcessDocument", "Nesting too deep.\n");
  W.contexts[++W.top] = c;
  W.paraOpen[W.top] = false;
}
void pop() {
  // At the bottom it stays where it is, so an end bead without a start cannot take the index below
  // 0.
  if (W.top) --W.top;
}
int context() { return W.contexts[W.top]; }

// Asks whether the field value or glossary on top holds a paragraph that needs a P element opened
// now. It does not if a table row or the end of the context comes first. The context must already
// have been pushed, since its closing class is what the scan looks for.
bool needsParagraph(WPX* wp, int from) {
  int closing = context();
  if (closing != ED_FIELD_END && closing != ED_GLOSSARY_END)
    fatal("XmlNeedParaStartInGlossaryOrField", "Received invalid context.\n");
  int nesting = 0;
  for (int i = from; i < wp->numBeads; ++i) {
    int c = wp->beads[i]->beadClass;
    if (c == ED_ROW_START) return false;
    if (c == ED_FIELD_START) ++nesting;
    // This test must come before the nesting is lowered. In a field context, the end of a nested
    // field would otherwise bring the count to 0 and then be taken for the end of the outer one.
    if (c == closing && !nesting) return false;
    if (c == ED_FIELD_END && nesting) --nesting;
    if (c == ED_PARAGRAPH) return true;
  }
  return false;
}

// Opens the next P element after one has closed, if more paragraph content follows in this
// context. It opens none before a cell end, a row or the end of the context, since each of those
// would leave an empty element behind.
void afterParagraph(WPX* wp, int next) {
  int c = context();
  if (c != ED_FLOW_END && c != ED_HDRFTR_END && c != ED_FOOTNOTE_END && c != ED_GLOSSARY_END &&
      c != ED_FIELD_END)
    return;
  if (next >= wp->numBeads) return;
  int nc = wp->beads[next]->beadClass;
  if (nc == ED_CELL_END || nc == ED_ROW_START || nc == c) return;
  if ((c == ED_GLOSSARY_END || c == ED_FIELD_END) && !needsParagraph(wp, next)) return;
  // A section bead can stand after the last paragraph. WfCreate ends its flow that way, with a
  // paragraph, the section and the flow end: no paragraph follows, so the section is written
  // directly in the flow.
  if (nc == ED_SECTION) {
    bool more = false;
    for (int k = next + 1; k < wp->numBeads && wp->beads[k]->beadClass != ED_FLOW_END; ++k)
      if (wp->beads[k]->beadClass == ED_PARAGRAPH) more = true;
    if (!more) return;
  }
  paragraphStart(wp, next);
}

// Searches forward for the bead that ends the cell and writes the start tag from it. The search
// stops at the next row start, so a row without a cell end is an error and does not borrow a cell
// from the row after it. The caller opens the first paragraph.
void cellStart(WPX* wp, int from) {
  for (int i = from; i < wp->numBeads && wp->beads[i]->beadClass != ED_ROW_START; ++i)
    if (wp->beads[i]->beadClass == ED_CELL_END) {
      cell(static_cast<EdCellEndBead*>(wp->beads[i]));
      return;
    }
  fatal("XmloutCellStart", "Could not start cell. Unable to locate cell_end bead after beadnum : %d\n.", from);
}

void globals(const EdDocumentStartBead* d) {
  openTag("globals");
  attr("levelIndent", d->levelIndent);
  attr("language", 0);  // the document model keeps no language of its own
  attrBool("printIndex", d->printIndex);
  attrBool("printTOC", d->printTOC);
  attrBool("allowWidowOrphan", d->allowWidowOrphan);
  attrBool("facingPages", d->facingPages);
  attr("headerMargin", d->headerMargin);
  attr("footerMargin", d->footerMargin);
  attrBool("ignoreLastPilcro", d->ignoreLastPilcro);
  attrBool("ignoreLastSection", d->ignoreLastSection);
  attrName("changeBarPos", kXmlChangeBarPos, d->changeBarPos);
  attrName("hyphMethod", kXmlHyphMethod, d->hyphMethod);
  closeEmpty();
}

void processDocument(WPX* wp) {
  // Starts at 1 because slot 0 holds no bead: the first thing WfCreate appends is a null pointer.
  for (int i = 1; i < wp->numBeads; ++i) {
    EdBead* b = wp->beads[i];
    int c = b->beadClass;
    switch (c) {
      case ED_DOCUMENT_START:
        startElement("document");
        globals(static_cast<EdDocumentStartBead*>(b));
        break;
      case ED_DOCUMENT_END: endTag("document"); break;
      case ED_STYLE_START: startElement("styles"); break;
      case ED_STYLE_END: endTag("styles"); break;
      case ED_STYLE: {
        const WpStyleRec* a = static_cast<EdStyleBead*>(b)->attrs;
        openTag("style");
        if (a) {
          attr("name", a->styleName);
          attr("parent", a->parentName);
          if (a->nextStyleName) attr("nextStyle", a->nextStyleName);
          if (a->glossaryName) attr("glossary", a->glossaryName);
          textGroup(a->text);
          paraGroup(a->para);
          borderGroup(a->border);
          frameGroup(a->frame);
          if (a->localTabs) attrBool("localTabs", true);
        }
        // The line ends here only when tab stops may follow; otherwise the end tag stays on the
        // same line.
        closeTag(a && a->numTabs > 0);
        if (a) tabStops(a);
        endTag("style");
        break;
      }
      case ED_COLOR: {
        const WpColorDef& col = static_cast<EdColorBead*>(b)->def;
        openTag("color");
        attr("name", col.name);
        attr("c", col.c);
        attr("m", col.m);
        attr("y", col.y);
        attr("k", col.k);
        closeEmpty();
        break;
      }
      case ED_GLOSSARY_START: {
        auto* g = static_cast<EdGlossaryStartBead*>(b);
        namedStart("glossary", g->name, sizeof g->name);
        attrBool("live", g->live);
        closeTag(true);
        // Comes before the test below, because needsParagraph reads the context on top.
        push(ED_GLOSSARY_END);
        if (!isClass(wp, i + 1, ED_ROW_START) && needsParagraph(wp, i + 1)) paragraphStart(wp, i + 1);
        break;
      }
      case ED_FLOW_START:
      case ED_HDRFTR_START:
        if (c == ED_FLOW_START) {
          startElement("flow");
        } else {
          auto* h = static_cast<EdNamedStartBead*>(b);
          namedStart("hdr_ftr", h->name, sizeof h->name);
          closeTag(true);
        }
        // Relies on each of these two end classes being numbered directly after its start class.
        // The test that follows uses the same sum to recognise an empty body.
        push(c + 1);
        // An empty flow opens no paragraph.
        if (!isClass(wp, i + 1, ED_ROW_START) && !isClass(wp, i + 1, c + 1)) paragraphStart(wp, i + 1);
        break;
      case ED_GLOSSARY_END:
      case ED_FLOW_END:
      case ED_HDRFTR_END:
      case ED_FOOTNOTE_END:
        endTag(c == ED_GLOSSARY_END ? "glossary" : c == ED_FLOW_END ? "flow" : c == ED_HDRFTR_END ? "hdr_ftr"
                                                                                                 : "footnote");
        pop();
        break;
      case ED_FOOTNOTE_START: {
        auto* f = static_cast<EdNamedStartBead*>(b);
        namedStart("footnote", f->name, sizeof f->name);
        closeTag(true);
        // The start class marks a footnote whose text has not begun. While it is on top,
        // afterParagraph opens nothing. It gives way to ED_FOOTNOTE_END when the first paragraph
        // opens, either just below or after the reference field has ended.
        push(ED_FOOTNOTE_START);
        // A body that does not begin with its reference field opens its paragraph now.
        if (!isClass(wp, i + 1, ED_FIELD_START) && !isClass(wp, i + 1, ED_ROW_START)) {
          paragraphStart(wp, i + 1);
          W.contexts[W.top] = ED_FOOTNOTE_END;
        }
        break;
      }
      case ED_DOCVARS_START: startElement("variables"); break;
      case ED_DOCVARS_END: endTag("variables"); break;
      case ED_DOCVAR: variable(static_cast<EdDocVarBead*>(b)); break;
      case ED_TEXT: {
        // The text inside such a field is skipped, because the field's start has already written
        // it from its arguments.
        if (W.inHtmlTag) break;
        auto* t = static_cast<EdTextBead*>(b);
        openTag("T");
        if (t->attrs) textGroup(t->attrs->text);
        changeBars(t);
        // No newline here or after the end tag: it would become part of the text or come between
        // two runs. That is why the end tag and the depth are handled by hand instead of by
        // endTag.
        closeTag(false);
        writeEscaped(EdBeadText(t));
        puts("</T>");
        --W.depth;
        break;
      }
      case ED_PARAGRAPH:
        // The bead ends the P element that an earlier look ahead opened; then the next bead
        // decides whether another one starts.
        paragraphEnd();
        afterParagraph(wp, i + 1);
        break;
      case ED_ROW_START:
        row(static_cast<EdRowStartBead*>(b));
        // The cell's start tag has to come before its first paragraph. No context is pushed for a
        // cell: its paragraphs use the flag of the flow or other context around the table.
        cellStart(wp, i + 1);
        paragraphStart(wp, i + 1);
        break;
      case ED_CELL_END: {
        // A cell's last paragraph ends with the cell, unless its own end closed it.
        if (W.paraOpen[W.top]) paragraphEnd();
        endTag("cell");
        if (static_cast<EdCellEndBead*>(b)->cellFlags & ED_CELL_LASTINROW) {
          endTag("row");
          int next = i + 1;
          // After the last row, ordinary content goes on in the surrounding context and may need a
          // P element. Another row or the end of the context needs none.
          if (next < wp->numBeads && !isClass(wp, next, ED_ROW_START) && !isClass(wp, next, context()))
            afterParagraph(wp, next);
        } else {
          cellStart(wp, i + 1);
          paragraphStart(wp, i + 1);
        }
        break;
      }
      case ED_SECTION: section(static_cast<EdSectionBead*>(b)); break;
      case ED_FIELD_START: {
        auto* f = static_cast<EdFieldStartBead*>(b);
        // A field of type 27 gives no field element. The argument after "-text" goes out raw on a
        // line of its own, and the flag mutes the field's text and split until its end. It adds no
        // entry to fieldValues, so its end must not remove one.
        if (f->fieldType == 27) {
          endLine();
          W.inHtmlTag = true;
          for (int k = 0; k + 1 < f->numArgs; ++k)
            if (std::strcmp(EdFieldArg(f, k), "-text") == 0) {
              putText(EdFieldArg(f, k + 1));
              break;
            }
          break;
        }
        // One entry for each open field element, removed at its end. It stays false until a split
        // bead opens the value, which tells the end bead how many elements to close.
        W.fieldValues.push_back(false);
        openTag("field");
        fieldAttrs(f);
        closeTag(true);
        break;
      }
      case ED_FIELD_SPLIT:
        if (W.inHtmlTag) break;
        if (!W.fieldValues.empty()) W.fieldValues.back() = true;
        startElement("field_value");
        // From here on paragraphs belong to the field's value; needsParagraph, two steps below,
        // depends on this context.
        push(ED_FIELD_END);
        if (!isClass(wp, i + 1, ED_ROW_START) && needsParagraph(wp, i + 1)) paragraphStart(wp, i + 1);
        break;
      case ED_FIELD_END:
        if (W.inHtmlTag) {
          W.inHtmlTag = false;
          break;
        }
        // A field that was read without a value has no field_value to close.
        if (W.fieldValues.empty() || W.fieldValues.back()) {
          // The value is closed and its context popped before the field ends, so that the footnote
          // test below sees the context around the field.
          endTag("field_value");
          pop();
        }
        if (!W.fieldValues.empty()) W.fieldValues.pop_back();
        endTag("field");
        // The reference field of a footnote has just ended, so the footnote's first paragraph
        // starts here, unless a table comes first.
        if (context() == ED_FOOTNOTE_START && !isClass(wp, i + 1, ED_ROW_START)) {
          paragraphStart(wp, i + 1);
          W.contexts[W.top] = ED_FOOTNOTE_END;
        }
        break;
      case ED_MARKER:
        openTag("marker");
        attr("name", static_cast<EdMarkerBead*>(b)->name);
        closeEmpty();
        break;
      case ED_PAGE_BREAK:
        openTag("page_break");
        attrName("loc", kXmlPageBreakLoc, static_cast<EdPageBreakBead*>(b)->kind);
        closeEmpty();
        break;
      case ED_COLUMN_BREAK:
        openTag("column_break");
        closeEmpty();
        break;
      case ED_BITMAP: picture(static_cast<EdBitmapBead*>(b)); break;
      case ED_OBJECT: object(static_cast<EdObjectBead*>(b)); break;
      case ED_SERIES: series(static_cast<EdSeriesBead*>(b)); break;
      case ED_EQUATION:
        openTag("equation");
        closeEmpty();
        break;
      default:
        // A class beyond the known range ends the run. A known class with no case of its own
        // leaves only a comment in the XML, and the walk goes on.
        if (c > ED_LAST_CLASS)
          fatal("XmloutProcessDocument", "%s: %s:\"%d\"\n", W.input, "XML_ERR_STR_UNRECOG_BEADTYPE", c);
        comment("ERROR!  Unrecognized tag");
    }
  }
}

constexpr char kUsage[] =
    "Usage: docxml <wp_file_in> <xml_file_out> [-i #spaces/level to indent] [-l line-length]\n"
    "\tusing \"-i 0\" produces no XML indentation, the default is 4 spaces per level\n"
    "\tthe -l switch specifies a maximum line length.  But docxml will only break a line at\n"
    "\t\twhitespace.  Using \"-l 0\" will turn off all line-length processing, so the lines may\n"
    "\t\tget long in this case.  The minimum value for maximum line length is 40.  Specifying a\n"
    "\t\tvalue less than 40 will have the same effect as specifying 40.\n";

[[noreturn]] void usage() {
  std::fputs(kUsage, stderr);
  std::exit(1);
}

// Takes the two file names first and then options in pairs; when an option is repeated, the last
// one counts. A file name that starts with a hyphen is refused, so a misplaced option is not taken
// for a file.
void readArgs(int argc, char** argv) {
  KvHelpExit(argc, argv, kUsage);
  if (argc < 3 || argv[1][0] == '-' || argv[2][0] == '-') usage();
  W.input = argv[1];
  W.output = argv[2];
  for (int k = 3; k < argc; k += 2) {
    bool i = std::strcmp(argv[k], "-i") == 0, l = std::strcmp(argv[k], "-l") == 0;
    // An empty value has to be caught here: strtol would give 0 for it and leave end at the
    // terminating zero, so the test below would accept it.
    if ((!i && !l) || k + 1 >= argc || !*argv[k + 1]) usage();
    char* end = nullptr;
    long v = std::strtol(argv[k + 1], &end, 10);
    // The whole argument must be a number: "4x" stops at the x and is refused, and so is a
    // negative one.
    if (*end || v < 0) usage();
    if (i) W.indent = int(v);
    else W.maxLine = v < 40 ? 40 : int(v);
  }
}

}  // namespace

int main(int argc, char** argv) {
  KvProgramStart();
  readArgs(argc, argv);
  // Tested without opening it: the document is read once, by its reader.
  if (const int refusal = KvInputRefusal(W.input, true))
    fatal("XMLOUTDoIt", "%s: %s: %s\n", W.input, "Problem opening input file", KvRefusalText(refusal));
  // Tested before anything is read or written, so that a document cannot be replaced by its own
  // XML.
  if (KvSameFile(W.input, W.output)) fatal("XMLOUTDoIt", "%s: %s\n", W.output, kKvOutputIsInput);
  KvInstallStandaloneStubs();
  WPX* wp = KvStandaloneInstance();
  WpReadInfo info;
  // A document that does not read ends the run before the output is touched.
  KvReadInputDocument("docxml", W.input, wp, &info);
  // The XML goes to a new file that takes the output's place only when it is whole:
  // a run that fails leaves the file that was there.
  W.out = KvBeginOutput(W.output);
  if (!W.out) fatal("XMLOUTDoIt", "%s: %s: %s\n", W.output, "Problem opening output file", std::strerror(errno));
  // Must run before the walk, which reads the types and arguments of the fields.
  WpCompileAllFields(wp);
  // Ends in a newline, so the column is 0 again when the first element starts.
  putText("<?xml version=\"1.0\"?>\n");
  processDocument(wp);
  // Reached only after the whole walk, since every fatal call ends the program before it; only now
  // does the new file take the place of the old one. The result is an error number, with 0 for
  // success.
  if (int err = KvCommitOutput()) fatal("XMLOUTDoIt", "%s: %s\n", W.output, std::strerror(err));
  KvFreeStandaloneInstance(wp);
  return 0;
}
