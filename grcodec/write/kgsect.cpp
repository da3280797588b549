// Document-level sections of the graphics text document: named fills and
// gradients, the header and footer sets, the session, the masters of a
// presentation, the palette, and each page's own header, slide settings, layers
// and sound.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cvtstream.h"
#include "gedoc.h"
#include "kgwrite.h"
#include "xlt.h"

namespace {

// Writes what belongs to the document or a page as a whole, mostly as a keyword line, its
// statements and an END line. Many values are compared with fixed defaults and left out when
// equal, so a reader has to assume the same defaults. Header and footer parts are written as
// changes against a small memory at the end of the state's page words, which is reset before a set
// and copied into the current attributes after it. Master pages and palette entries pass their
// objects to mlOutPart. The order of the sections matters, because attributes and layer carry over
// from one to the next.
std::string num(int32_t v) { return std::to_string(v); }
std::string bit(uint32_t word, int b) { return num(int32_t((word >> b) & 1)); }

// The header/footer memory: the font, size, colour and flags of the last part
// written, kept at the end of the state's page words.
constexpr int kHfFont = kCvtPageInfoWords - 4, kHfSize = kHfFont + 1, kHfColor = kHfFont + 2, kHfFlags = kHfFont + 3;

// Called before each set, so its first part is compared with these values and not with what an
// earlier set left. A part with font 0, size 120000, colour 1 and no flags writes just its text.
void resetHfMemory(CvtState* st) {
  st->pageInfo[kHfFont] = 0;
  st->pageInfo[kHfSize] = 120000;
  st->pageInfo[kHfColor] = 1;
  st->pageInfo[kHfFlags] = 0;
}

// The objects after a header or footer are written against what it left.
void hfMemoryToAttrs(CvtState* st) {
  // Bits 0 to 2 are bold, italics and strike-through, bits 3 and 4 the underline value: flags of
  // 0x09 give bold 1 and underline 1. Bit 5, written as WORDSONLY, is not carried over.
  const uint32_t f = uint32_t(st->pageInfo[kHfFlags]);
  st->curAttrs.w[TA_FONT] = st->pageInfo[kHfFont];
  st->curAttrs.w[TA_SIZE] = st->pageInfo[kHfSize];
  st->curAttrs.w[TA_FILL_FG] = st->pageInfo[kHfColor];
  st->curAttrs.w[TA_BOLD] = int32_t(f & 1);
  st->curAttrs.w[TA_ITALICS] = int32_t((f >> 1) & 1);
  st->curAttrs.w[TA_THRU] = int32_t((f >> 2) & 1);
  st->curAttrs.w[TA_UNDERLINE] = int32_t((f >> 3) & 3);
}

const char* onOff(uint32_t v) { return tst[v ? 1 : 0]; }

// One part of a header or footer line: its text and what changed of its looks.
// quoteWithKeyword: the opening quote goes with the keyword, and the string's line
// is counted from after it (the revision-3.11 form).
void mlOutHFstring(GE* ge, CvtState* st, const HdrFtrSlot& part, const char* textKeyword, int quoteWithKeyword) {
  kgPut(ge, st, std::string("   ") + textKeyword + (quoteWithKeyword ? " \"" : " "));
  mlOutString8(ge, st, part.text, quoteWithKeyword);
  kgPut(ge, st, "\n");
  const int32_t font = part.attr[0], size = part.attr[1], color = part.attr[2];
  // The old flags are read here because the memory is overwritten at the end, after the
  // comparisons.
  const uint32_t flags = uint32_t(part.attr[3]), old = uint32_t(st->pageInfo[kHfFlags]);
  if (font != st->pageInfo[kHfFont]) kgPut(ge, st, "   FONT " + num(font) + "\n");
  if (size != st->pageInfo[kHfSize]) kgPut(ge, st, "   SIZE " + num(size) + "\n");
  if (color != st->pageInfo[kHfColor]) kgPut(ge, st, "   FORE_COLOR " + num(color) + "\n");
  struct Switch {
    const char* name;
    int shift;
    uint32_t mask;
    bool word;
  };
  static const Switch kSwitches[] = {{"BOLD", 0, 1, true},      {"ITALICS", 1, 1, true},  {"THRU", 2, 1, true},
                                     {"UNDERLINE", 3, 3, false}, {"WORDSONLY", 5, 1, true}};
  for (const Switch& s : kSwitches) {
    // Each switch is compared on its own bits, so one change does not repeat the others. Going
    // from 0x01 to 0x19 writes just UNDERLINE 3.
    const uint32_t v = (flags >> s.shift) & s.mask;
    if (v == ((old >> s.shift) & s.mask)) continue;
    kgPut(ge, st, std::string("   ") + s.name + " " + (s.word ? std::string(onOff(v)) : num(int32_t(v))) + "\n");
  }
  // The memory takes this part's values whether or not they were written, so the next part is
  // compared with this one even across lines and pages.
  st->pageInfo[kHfFont] = font;
  st->pageInfo[kHfSize] = size;
  st->pageInfo[kHfColor] = color;
  st->pageInfo[kHfFlags] = int32_t(flags);
}

// One line of a header or footer: its inner, center and outer part.
void mlOutHF(GE* ge, CvtState* st, const HdrFtrEntry& line, int index, const char* textKeyword, int quote) {
  static const char* const kParts[3] = {"INNER", "CENTER", "OUTER"};
  // All three parts are written even when their text is empty, each with the number of the line,
  // counted from 0.
  for (int p = 0; p < 3; p++) {
    kgPut(ge, st, std::string("  ") + kParts[p] + " " + num(index) + "\n");
    mlOutHFstring(ge, st, line.slots[p], textKeyword, quote);
    kgPut(ge, st, std::string("  END ") + kParts[p] + "\n");
  }
}

void headerOrFooter(GE* ge, CvtState* st, const char* keyword, int32_t offset, int32_t count,
                    const HdrFtrEntry* lines, const char* textKeyword, int quote) {
  // An offset alone is enough for a block, which then states NLINES 0.
  if (offset == 0 && count == 0) return;
  kgPut(ge, st, std::string("  ") + keyword + " OFFSET " + num(offset) + " NLINES " + num(count) + "\n");
  // Without an array the block has its opening and END lines and nothing between.
  for (int i = 0; lines && i < count; i++) mlOutHF(ge, st, lines[i], i, textKeyword, quote);
  kgPut(ge, st, std::string("  END ") + keyword + "\n");
}

void mlOutHdrPage(GE* ge, CvtState* st, const HdrFtrPage& page, const char* textKeyword, int quote) {
  headerOrFooter(ge, st, "HEADER", page.headerHeight, page.headerCount, page.headers, textKeyword, quote);
}
void mlOutFtrPage(GE* ge, CvtState* st, const HdrFtrPage& page, const char* textKeyword, int quote) {
  headerOrFooter(ge, st, "FOOTER", page.footerHeight, page.footerCount, page.footers, textKeyword, quote);
}

// Decides whether a set is written at all, and an offset without lines does not count. hasAny
// decides on single pages of a set and does count offsets.
bool hasLines(const HdrFtrPage& p) { return p.headerCount > 0 || p.footerCount > 0; }
bool hasAny(const HdrFtrPage& p) {
  return p.headerHeight != 0 || p.headerCount != 0 || p.footerHeight != 0 || p.footerCount != 0;
}

void pageBlock(GE* ge, CvtState* st, const char* keyword, const HdrFtrPage& page, const char* textKeyword = ".STR",
               int quote = 0) {
  if (!hasAny(page)) return;
  kgPut(ge, st, std::string(" ") + keyword + "\n");
  mlOutHdrPage(ge, st, page, textKeyword, quote);
  mlOutFtrPage(ge, st, page, textKeyword, quote);
  kgPut(ge, st, std::string(" END ") + keyword + "\n");
}

// The pages of a set: base, even, (not written), first and final.
enum { kHfBase = 0, kHfEven = 1, kHfFirst = 3, kHfFinal = 4 };

}  // namespace

void mlOutHdrFtrSet(GE* ge, CvtState* st, const char* keyword, const HdrFtr& set, const char* textKeyword,
                    int quoteWithKeyword) {
  // Nothing is touched when the set is not needed, so the current attributes stay as they were.
  if (!mlNeedHdrsFtrs(ge, &set)) return;
  resetHfMemory(st);
  std::string line = keyword;
  if (set.flags & 2) line += "  USE FIRST";
  if (set.flags & 1) line += "  USE EVENODD";
  if (set.flags & 4) line += "  USE FINAL";
  kgPut(ge, st, line + "\n");
  // The pages are written in this order, not in that of the array. Each is compared with what the
  // one before left in the memory, so moving a block changes which statements are needed.
  pageBlock(ge, st, "FIRST", set.pages[kHfFirst], textKeyword, quoteWithKeyword);
  pageBlock(ge, st, "BASE", set.pages[kHfBase], textKeyword, quoteWithKeyword);
  pageBlock(ge, st, "EVEN", set.pages[kHfEven], textKeyword, quoteWithKeyword);
  pageBlock(ge, st, "FINAL", set.pages[kHfFinal], textKeyword, quoteWithKeyword);
  kgPut(ge, st, std::string("END ") + keyword + "\n\n");
  // What the last part left becomes the current attributes, so the objects that follow state their
  // differences from it.
  hfMemoryToAttrs(st);
}

namespace {

// The holder itself may be null, as well as what it points to.
GePrintInfo* master(GePrintInfo** holder) { return holder ? *holder : nullptr; }

// One print set-up, its statements named with the prefix.
void printSetup(GE* ge, CvtState* st, const std::string& p, const GePrintInfo& r) {
  // A page size with a zero in it counts as not set, and then the position, width and height of
  // the page are all left out. The paper values do not depend on it.
  const bool sized = r.pageWidth != 0 && r.pageHeight != 0;
  if (sized && (r.pageX != 59750 || r.pageY != 58000)) {
    // The position is written as a distance from the default: 60250 and 58000 give <500 0>.
    const int64_t v[2] = {int64_t(r.pageX) - 59750, int64_t(r.pageY) - 58000};
    kgPut(ge, st, " " + p + "PAGEXY " + kgGroup(v, 2) + "\n");
  }
  // Statements that may share a line are collected first, so a line is written just when at least
  // one of them departs from its default.
  std::string line;
  if (sized && r.pageWidth != 8500) line += " " + p + "PAGEWID " + num(r.pageWidth);
  if (sized && r.pageHeight != 11000) line += " " + p + "PAGEHYT " + num(r.pageHeight);
  if (!line.empty()) kgPut(ge, st, line + "\n");
  line.clear();
  if (r.paperWidth != 8500) line += " " + p + "PRINTWID " + num(r.paperWidth);
  if (r.paperHeight != 11000) line += " " + p + "PRINTHYT " + num(r.paperHeight);
  if (r.flags & 0x10) line += " " + p + "PRINTLAND ON";
  if (!line.empty()) kgPut(ge, st, line + "\n");
  if (r.guideX || r.guideY) {
    const int32_t v[2] = {r.guideX, r.guideY};
    kgPut(ge, st, " " + p + "PRINTGUIDES " + kgGroup(v, 2) + "\n");
  }
  // One margin that differs brings all four.
  if (r.margins[0] != 500 || r.margins[1] != 500 || r.margins[2] != 500 || r.margins[3] != 500)
    kgPut(ge, st, " " + p + "PRINTMARG " + kgGroup(r.margins, 4) + "\n");
  // The three low bits are written as separate numbers: 5 gives <1 0 1>.
  if (r.flags & 7) {
    const int32_t v[3] = {int32_t(r.flags & 1), int32_t((r.flags >> 1) & 1), int32_t((r.flags >> 2) & 1)};
    kgPut(ge, st, " " + p + "PRINTMARKS " + kgGroup(v, 3) + "\n");
  }
  if (r.bleed) kgPut(ge, st, " " + p + "PRINTBLEED " + num(r.bleed) + "\n");
}

void mlOutWindowSize(GE* ge, CvtState* st) {
  const Extent& w = ge->session.window;
  int64_t v[2] = {int64_t(w.right) - w.left, int64_t(w.bottom) - w.top};
  // A window without a positive width or height gets a fixed size in that direction, so neither
  // number written is zero or negative.
  if (v[0] <= 0) v[0] = 7500;
  if (v[1] < 1) v[1] = 5500;
  kgPut(ge, st, " WIN_SIZE " + kgGroup(v, 2) + "\n");
}

void mlOutSlideShowInfo(GE* ge, CvtState* st) {
  const GeCodecFields& c = ge->cvt;
  // The statement is left out when both low flag bits are set and the third value is 0. A reader
  // has to start from that state, not from all zeros.
  if (!((c.slideShowFlags & 3) == 3 && c.slideShowValues[2] == 0)) {
    const int32_t v[5] = {int32_t(c.slideShowFlags & 1), int32_t((c.slideShowFlags >> 1) & 1), c.slideShowValues[0],
                          c.slideShowValues[1], c.slideShowValues[2]};
    kgPut(ge, st, " SLIDE_SHOW " + kgGroup(v, 5) + "\n");
  }
  if (ge->session.slideCycle) kgPut(ge, st, "SLIDE_CYCLE TRUE\n");
}

void mlOutZoomInfo(GE* ge, CvtState* st) {
  const int64_t v[5] = {(ge->cvt.rezFlag >> 5) & 1, ge->cvt.rezX, ge->cvt.rezY,
                        int64_t(ge->scrollPosX) - ge->pageOriginX, int64_t(ge->scrollPosY) - ge->pageOriginY};
  kgPut(ge, st, " REZ " + kgGroup(v, 5) + "\n");
}

bool isDefaultStyle(const int32_t* s) { return s[0] == 0 && s[1] == 5 && s[2] == 1; }

// The statements of a page's slide settings, each a line without indentation.
std::vector<std::string> slideStatements(GE* ge, CvtState* st, const Page& page, int indent) {
  std::vector<std::string> out;
  // An empty entry holds the outline's place, because mlOutString writes straight to the output
  // and cannot return text. mlOutSlideInfo recognises it by its emptiness, so no other statement
  // here may be empty.
  if (page.outline && page.outline[0]) out.emplace_back();  // the string is written in place
  if (!isDefaultStyle(page.slideStyle)) out.push_back("SLIDE_STYLE " + kgGroup(page.slideStyle, 3));
  // One word that is not zero brings all five; the loop then stops, so the statement appears once.
  for (int32_t w : page.layoutId)
    if (w) {
      out.push_back("LAYOUT_ID " + kgGroup(page.layoutId, 5));
      break;
    }
  const uint32_t f = page.pageFlags;
  if (f & 0x01) out.push_back("HIDE_OBJECTS 1");
  if (f & 0x02) out.push_back("HIDE_BACKGD 1");
  if (f & 0x04) out.push_back("PAGE_BACKGD " + kgGroup(page.backgroundWords, 4));
  if (f & 0x08) {
    // The keyword and its bracket are 10 characters wide, so the second and third rows of eight
    // colours start below the first colour.
    const std::string more(size_t(indent) + 10, ' ');
    std::string s = "C_SCHEME <";
    for (int i = 0; i < 24; i++) {
      if (i == 8 || i == 16) s += "\n" + more;
      else if (i) s += ' ';
      s += num(page.scheme.colors[i]);
    }
    // The entry after the 24 colours is the number of custom ones, used when the array is there.
    // They start on a line of their own, nine to a line; 9 blanks and the one before each number
    // give the same alignment.
    const int extra = page.scheme.custom ? page.scheme.colors[24] : 0;
    for (int i = 0; i < extra; i++) {
      if (i % 9 == 0) s.append(1, '\n').append(size_t(indent) + 9, ' ');
      s += ' ';
      s += num(page.scheme.custom[i]);
    }
    out.push_back(s + ">");
  }
  if (!kgForm21(st) && mlNeedBuildInfo(ge, &page.build, int((f >> 5) & 1)))
    out.push_back(mlBuildInfoText(&page.build, int((f >> 5) & 1)));
  if (f & 0x40) out.push_back("HIDE_SLIDE 1");
  return out;
}

}  // namespace

void mlOutSlideInfo(GE* ge, CvtState* st, const Page& page) {
  const int level = st->indentLevel;
  // The level is clamped as in mlOutIndent, so the continued lines of the colour scheme line up
  // with the indentation the line really gets.
  const int inner = std::min(level + 1, kKgMaxIndent);
  // The statements are gathered before anything is written, so a page with default settings has no
  // SLIDE_INFO block at all.
  const std::vector<std::string> lines = slideStatements(ge, st, page, inner);
  if (lines.empty()) return;
  kgOwnLine(ge, st, "SLIDE_INFO");
  st->indentLevel = level + 1;
  for (const std::string& line : lines) {
    if (line.empty()) {
      mlOutIndent(ge, st);
      kgPut(ge, st, "SLIDE_OUTLINE ");
      mlOutString(ge, st, page.outline, 0);
      kgPut(ge, st, "\n");
      st->column = 0;
    } else {
      kgOwnLine(ge, st, line);
    }
  }
  // The END line goes back to the level of the opening line, and the caller finds its level
  // unchanged.
  st->indentLevel = level;
  kgOwnLine(ge, st, "END SLIDE_INFO");
}

namespace {

bool defaultLayers(const Page& page) {
  if (page.layerCount == 0) return true;
  // A single layer is the default when it has the translated default name and, of its three low
  // flag bits, just bit 2 set. Bit 3 is not looked at.
  if (page.layerCount != 1) return false;
  const GeLayer& l = page.layers[0];
  return l.name && std::strcmp(l.name, XLT("Default")) == 0 && (l.flags & 7) == 4;
}

// A master: its page's slide settings, layers and objects, one level in.
void masterPage(GE* ge, CvtState* st, Page& page) {
  // The level is set outright and left at 0, so this is meant for callers that are at the outer
  // level.
  st->indentLevel = 1;
  mlOutSlideInfo(ge, st, page);
  mlOutLayers(ge, st, &page);
  // A page whose group has kind 0 has no objects written.
  if (page.group.kind) mlOutPart(ge, st, &page.group, 1);
  mlOutEndLine(ge, st);
  st->indentLevel = 0;
}

void extents(GE* ge, CvtState* st, const char* k1, const char* k2, const Extent* e) {
  const char* names[2] = {k1, k2};
  for (int i = 0; i < 2; i++) {
    kgPut(ge, st, std::string(" ") + names[i] + " " + kgPageBox(ge, e[i]) + "\n");
  }
}

// An attribute block of a master, written against the remembered attributes.
void attrBlock(GE* ge, CvtState* st, const std::string& keyword, const ThingAttr& a, const char* lead) {
  // The opening and END lines are written even when nothing differs, so every numbered block of a
  // master is present.
  kgPut(ge, st, lead + keyword + "\n");
  // The older form states only some of the words: a block that differs in others
  // alone has nothing to say there.
  if (kgForm21(st) ? mlAttrsDiffer21(&a, &st->curAttrs) : AttrCmp(ge, &a, &st->curAttrs)) {
    st->indentLevel = 2;
    // The level is 2 just for the attributes. The block's own lines are indented by the lead
    // instead.
    mlOutAttrs(ge, st, &a, 0);
    st->indentLevel = 0;
  }
  kgPut(ge, st, std::string(lead) + "END " + keyword + "\n");
}

void attrBlocks(GE* ge, CvtState* st, const char* prefix, const ThingAttr* blocks, int n, const char* lead) {
  // The numbers start at 0, so two T_ATTR blocks are T_ATTR0 and T_ATTR1. Each block is compared
  // with the remembered attributes, so the order of the calls is part of the format.
  for (int i = 0; i < n; i++) attrBlock(ge, st, prefix + num(i), blocks[i], lead);
}

}  // namespace

int mlNeedHdrsFtrs(GE*, const HdrFtr* set) {
  if (!set) return 0;
  const uint8_t f = set->flags;
  // The base page counts without any flag. The even, first and final pages count when their flag
  // is on, so lines on a page that is switched off do not bring the set into the document by
  // themselves.
  return hasLines(set->pages[kHfBase]) || ((f & 1) && hasLines(set->pages[kHfEven])) ||
         ((f & 2) && hasLines(set->pages[kHfFirst])) || ((f & 4) && hasLines(set->pages[kHfFinal]));
}

void mlOutNamedFills(GE* ge, CvtState* st) {
  if (ge->fillCount <= 0 || !ge->fills) return;
  kgPut(ge, st, "FILLNAMES\n");
  const CvtEncodeFn encode = st->encoding == 0 ? mailOutHex : mailOutBit6;
  for (int i = 0; i < ge->fillCount; i++) {
    const GeNamedFill& f = ge->fills[i];
    // Any depth above zero is written as 8, one byte for each pixel; zero means one bit for each
    // pixel.
    const int depth = f.depth > 0 ? 8 : 0;
    // The revision-4.00 form has the solid flag where the depth stands, and no
    // colour word.
    kgPut(ge, st, kgForm400(st) ? " <" : "<");
    mlOutString8(ge, st, f.name);
    std::string values = " ";
    values += num(f.height) + " " + num(f.width) + " " + num(kgForm400(st) ? depth > 0 : depth) + " " +
              num(st->encoding == 1);
    if (!kgForm400(st)) {
      values += ' ';
      values += num(f.cmapNumber);
    }
    values += ">\n ";
    kgPut(ge, st, values);
    int rowBytes = depth > 0 ? f.width : (f.width + 7) / 8;
    // Rows are padded to an even number of bytes. A one-bit fill 20 wide needs 3 bytes and writes
    // 4; an 8-bit fill 5 wide writes 6.
    rowBytes += rowBytes & 1;
    int column = 0;
    static const uint8_t kBlank[1] = {0};
    for (int r = 0; r < f.height; r++) {
      const uint8_t* row = f.rows ? f.rows[r] : nullptr;
      for (int b = 0; b < rowBytes; b++) {
        // Missing rows are written as zeros, so the number of bytes agrees with the height and
        // width stated before.
        column += encode(ge, row ? row[b] : kBlank[0], column, st);
        if (column > kKgLineLimit) {
          kgPut(ge, st, "\n ");
          column = 0;
        }
      }
      // The call with -1 closes the row in the encoder. The column runs on into the next row, so
      // rows do not begin on new lines.
      column += encode(ge, -1, column, st);
    }
    if (column != 0) kgPut(ge, st, "\n");
  }
  kgPut(ge, st, "END FILLNAMES\n\n");
}

void mlOutNamedGrads(GE* ge, CvtState* st) {
  if (ge->gradCount <= 0 || !ge->grads) return;
  kgPut(ge, st, "GRAD\n");
  for (int i = 0; i < ge->gradCount; i++) {
    const GeGradient& g = ge->grads[i];
    kgPut(ge, st, "<");
    mlOutString8(ge, st, g.name);
    std::string values = " ";
    // The third value is written before the first two: kind 1 with values 10, 20, 30 gives 1 30 10
    // 20.
    values += num(g.kind) + " " + num(g.values[2]) + " " + num(g.values[0]) + " " + num(g.values[1]) + ">\n";
    kgPut(ge, st, values);
  }
  kgPut(ge, st, "END GRAD\n\n");
}

void mlOutHdrsFtrs(GE* ge, CvtState* st) {
  mlOutHdrFtrSet(ge, st, "HDRFTR", ge->hdrFtr, ".STR", 0);
  // The revision-4.00 form has no masters' sets.
  if (kgForm400(st)) return;
  const char* const names[3] = {"NHDRFTR", "HHDRFTR", "OHDRFTR"};
  // Notes, handout and outline are in the order of their names above; one that is missing is
  // passed over.
  GePrintInfo* const masters[3] = {master(ge->notesPrint), master(ge->handoutPrint), master(ge->outlinePrint)};
  for (int i = 0; i < 3; i++)
    if (masters[i]) mlOutHdrFtrSet(ge, st, names[i], masters[i]->hdrFtr, ".STR", 0);
}

void mlOutLayer(GE* ge, CvtState* st, int layer) {
  // The layer is remembered across objects, so a run of objects on one layer states it once. The
  // number after the keyword sets this line apart from the LAYERS block of mlOutLayers.
  if (layer == st->curLayer) return;
  st->curLayer = layer;
  kgOwnLine(ge, st, "LAYERS " + num(layer));
}

void mlOutSessionInfo(GE* ge, CvtState* st) {
  if (kgForm21(st)) return;
  const GeCodecFields& c = ge->cvt;
  const GeSession& s = ge->session;
  kgPut(ge, st, "SESSION\n");
  mlOutWindowSize(ge, st);
  if (s.viewByte & 0x80) kgPut(ge, st, " STICKY ON\n");
  if (s.viewByte & 0x40) kgPut(ge, st, " AUTOGRID ON\n");
  // The mask 0x24F covers the six bits written below and no others, and the default is bit 6
  // alone. Their order in the text is 0, 3, 2, 1, 6, 9, so 0x41 gives <1 0 0 0 1 0>.
  if ((s.viewWord & 0x24F) != 0x40) {
    const int32_t v[6] = {int32_t(s.viewWord & 1),        int32_t((s.viewWord >> 3) & 1), int32_t((s.viewWord >> 2) & 1),
                          int32_t((s.viewWord >> 1) & 1), int32_t((s.viewWord >> 6) & 1), int32_t((s.viewWord >> 9) & 1)};
    kgPut(ge, st, " VIEW " + kgGroup(v, 6) + "\n");
  }
  const uint32_t fmt = s.imageFormat & 0x18;
  // The two format bits do not map in numeric order: 0x10 is written as 1, 0x08 as 2 and both
  // together as 3.
  if (fmt) kgPut(ge, st, " IMAGE_FMT " + num(fmt == 0x18 ? 3 : fmt == 0x08 ? 2 : 1) + "\n");
  if (!(c.dotsPerInch == 1000 && c.gridSpacing == 250 && c.unitSize == 1000))
    kgPut(ge, st, " GRID_DPI " + num(c.dotsPerInch) + " GRID_FACTOR " + num(c.gridSpacing) + " UNITS <" +
                      num(c.unitSize) + " " + num(c.unitDigits) + " \"" + (c.unitName ? c.unitName : "") + "\">\n");
  if (!(c.palLineWidths[0] == 28 && c.palLineWidths[1] == 42 && c.palLineWidths[2] == 56))
    kgPut(ge, st, " L_WIDTHS " + kgGroup(c.palLineWidths, 3) + "\n");
  if (ge->pageOriginX != 60250 || ge->pageOriginY != 58500) {
    const int64_t v[2] = {int64_t(ge->pageOriginX) - 59750, int64_t(ge->pageOriginY) - 58500};
    kgPut(ge, st, " PAGEZEROS " + kgGroup(v, 2) + "\n");
  }
  // The document's own set-up has no prefix. Those of the notes, handout and outline masters write
  // the same statements with N, H and O in front.
  printSetup(ge, st, "", ge->printInfo);
  if (GePrintInfo* n = master(ge->notesPrint)) printSetup(ge, st, "N", *n);
  if (GePrintInfo* h = master(ge->handoutPrint)) printSetup(ge, st, "H", *h);
  if (GePrintInfo* o = master(ge->outlinePrint)) printSetup(ge, st, "O", *o);
  mlOutSlideShowInfo(ge, st);
  if (!isDefaultStyle(c.slideStyle)) kgPut(ge, st, " SLIDE_STYLE " + kgGroup(c.slideStyle, 3) + "\n");
  // Pages are counted from 0 in memory and from 1 in the text. Page 0 is the default and is not
  // stated.
  if (ge->curPage != 0) kgPut(ge, st, " CURRENT_PAGE " + num(ge->curPage + 1) + "\n");
  st->indentLevel = 1;
  mlOutAttrs(ge, st, &ge->defAttr, 0);
  // This sets the remembered layer, so later objects on the session's layer need no LAYERS line.
  mlOutLayer(ge, st, ge->curLayer);
  st->indentLevel = 0;
  if (s.macro) {
    kgPut(ge, st, " RUN_MACRO ");
    mlOutString(ge, st, s.macro, 0);
    kgPut(ge, st, "\n");
  }
  mlOutZoomInfo(ge, st);
  if (c.defTabSize != 1000) kgPut(ge, st, " DEF_TABSIZE <" + num(c.defTabSize) + ">\n");
  kgPut(ge, st, "END SESSION\n\n");
}

int mlNeedBuildInfo(GE*, const BuildInfo* b, int flag) {
  // A set flag alone is reason enough. Otherwise the words are compared with the defaults, which
  // are 0 except for -1 in word 4, 1 in word 7 and 50 in word 10.
  if (flag) return 1;
  const int32_t* w = b->words;
  return (b->flags & 7) != 0 || w[1] != 0 || w[2] != 0 || w[3] != 0 || w[4] != -1 || w[5] != 0 || w[7] != 1 ||
         (w[8] & 7) != 0 || w[9] != 0 || w[10] != 50;
}

std::string mlBuildInfoText(const BuildInfo* b, int flag) {
  const int32_t* w = b->words;
  // The flags and word 8 are each split into bit 0 and the two bits above it. A word 8 of 5 is
  // written as 1 and 2, in separate places of the group.
  const int32_t v[14] = {flag, int32_t(b->flags & 1), w[1], w[2], w[3], w[4], int32_t((b->flags >> 1) & 3),
                         w[5], w[6], w[7], w[8] & 1, (w[8] >> 1) & 3, w[9], w[10]};
  return "BUILD_INFO " + kgGroup(v, 14);
}

// Writes without asking mlNeedBuildInfo, so a placeholder with build settings states them even
// when they are the defaults.
void mlOutBuildInfo(GE* ge, CvtState* st, const BuildInfo* b, int flag) {
  if (kgForm21(st)) return;
  kgOwnLine(ge, st, mlBuildInfoText(b, flag));
}

void mlOutLayers(GE* ge, CvtState* st, const Page* page) {
  if (kgForm21(st) || defaultLayers(*page)) return;
  kgOwnLine(ge, st, "LAYERS");
  for (int i = 0; i < page->layerCount; i++) {
    const GeLayer& l = page->layers[i];
    mlOutIndent(ge, st);
    kgPut(ge, st, "<");
    mlOutString8(ge, st, l.name);
    std::string flags = " ";
    // The flag bits are written in the order 1, 0, 2, 3, so flags of 4 give 0 0 1 0.
    flags += bit(l.flags, 1) + " " + bit(l.flags, 0) + " " + bit(l.flags, 2) + " " + bit(l.flags, 3) + ">\n";
    kgPut(ge, st, flags);
  }
  kgOwnLine(ge, st, "END LAYERS");
}

// Writes the masters in a fixed order: slide, title when there is one, handout, outline, notes.
// The first, second, third and fourth entries of the masters array are slide, handout, outline and
// notes; the title master is a page of its own. Handout and outline have no extents or attribute
// blocks.
void mlOutTemplateInfo(GE* ge, CvtState* st) {
  Template* t = ge->tmpl;
  if (!t) return;
  kgPut(ge, st, "SLIDE_MASTER\n");
  extents(ge, st, "S_EXT1", "S_EXT2", t->slideExt);
  attrBlocks(ge, st, "T_ATTR", t->titleAttr, 2, " ");
  attrBlocks(ge, st, "S_ATTR", t->slideAttr, 6, " ");
  masterPage(ge, st, t->masters[0]);
  kgPut(ge, st, "END SLIDE_MASTER\n");
  if (t->extraPage) {
    kgPut(ge, st, "TITLE_MASTER\n");
    extents(ge, st, "S_EXT1", "S_EXT2", t->titleExt);
    attrBlocks(ge, st, "T_ATTR", t->titleMasterAttr, 2, " ");
    masterPage(ge, st, *t->extraPage);
    kgPut(ge, st, "END TITLE_MASTER\n");
  }
  kgPut(ge, st, "HANDOUT_MASTER\n");
  masterPage(ge, st, t->masters[1]);
  kgPut(ge, st, "END HANDOUT_MASTER\n");
  kgPut(ge, st, "OUTLINE_MASTER\n");
  masterPage(ge, st, t->masters[2]);
  kgPut(ge, st, "END OUTLINE_MASTER\n");
  kgPut(ge, st, "NOTES_MASTER\n");
  extents(ge, st, "N_EXT1", "N_EXT2", t->notesExt);
  // The notes blocks have no blank in front, unlike those of the slide and title masters.
  attrBlocks(ge, st, "N_ATTR", t->notesAttr, 6, "");
  masterPage(ge, st, t->masters[3]);
  kgPut(ge, st, "END NOTES_MASTER\n\n");
}

void mlOutPalet(GE* ge, CvtState* st) {
  if (kgForm21(st) || ge->udoCount <= 0 || !ge->udos) return;
  for (int i = 0; i < ge->udoCount; i++) {
    const UserObject& u = ge->udos[i];
    // The object's comment lines go before PART, since the name and the object's header follow on
    // from that word.
    mlOutObjComment(ge, st, u.obj);
    kgPut(ge, st, "PART ");
    mlOutString(ge, st, u.name, 0);
    kgPut(ge, st, " ");
    if (u.obj) {
      mlOutPart(ge, st, u.obj, 0);
    } else {
      // Written here and not through mlOutPart, which would give .VOID an indented line of its own
      // and would leave it out in some forms.
      kgPut(ge, st, ".VOID\n");
    }
    mlOutEndLine(ge, st);
  }
  kgPut(ge, st, "\n");
}

void mlOutPageHdrFtrInfo(GE* ge, CvtState* st, const Page* page) {
  if (!page->hdrFtrPage) return;
  // The same steps as in mlOutHdrFtrSet: reset, write, copy to the attributes. They run for any
  // page that has a set, even an empty one, since the PHDRFTR lines are written then as well.
  resetHfMemory(st);
  kgPut(ge, st, "PHDRFTR\n");
  pageBlock(ge, st, "BASE", *page->hdrFtrPage);
  kgPut(ge, st, "END PHDRFTR\n\n");
  hfMemoryToAttrs(st);
}

void mlOutAudioInfo(GE* ge, CvtState* st, const Page* page) {
  if (kgForm21(st)) return;
  const uint32_t f = uint32_t(page->audio[0]);
  // Silent when the three low flag bits and the second word are 0 and the level is 50. Flags of 5
  // are written as 1 and 2, bit 0 and the two bits above it.
  if ((f & 7) == 0 && page->audio[1] == 0 && page->audioLevel == 50) return;
  const int32_t v[4] = {int32_t(f & 1), int32_t((f >> 1) & 3), page->audio[1], page->audioLevel};
  kgPut(ge, st, "AUDIO1\n " + kgGroup(v, 4) + "\nEND AUDIO1\n");
}
