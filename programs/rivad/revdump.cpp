// The dump of docrevup: the frame, the region walk with rulers into sections,
// template styles, paragraphs, texts and their attributes, colours, and the closing
// of the document.
#include "revdump.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "afileinfo.h"
#include "cvtstate.h"
#include "gedoc.h"
#include "kgwrite.h"
#include "kvtext.h"
#include "kvvalue.h"
#include "revnames.h"
#include "mlread.h"
#include "ofruntime.h"
#include "wpattrs.h"
#include "wpbead.h"
#include "wpnames.h"
#include "wpread.h"
#include "wpresolve.h"
#include "wpsavevars.h"
#include "wpvars.h"
#include "xlt.h"

void DW_Notices::add(const std::string& what) {
  if (std::find(lost.begin(), lost.end(), what) == lost.end()) lost.push_back(what);
}

std::string DW_UtilDecodeHex6(std::string_view line) {
  size_t m = line.size() * 3 / 4;
  std::string out(m, '\0');
  for (size_t i = 0; i < m && i < line.size(); i++) out[i] = static_cast<char>((line[i] - 32) & 0x3f);
  size_t k = 0;
  for (size_t i = m; i < line.size() && k < m; i++, k += 3) {
    int v = (line[i] - 32) & 0x3f;
    out[k] = static_cast<char>(out[k] | ((v >> 4) & 3) << 6);
    if (k + 1 < m) out[k + 1] = static_cast<char>(out[k + 1] | ((v >> 2) & 3) << 6);
    if (k + 2 < m) out[k + 2] = static_cast<char>(out[k + 2] | (v & 3) << 6);
  }
  return out;
}

int DW_UtilGetAppTypeFromDocType(int docType) {
  switch (docType) {
    case 150: return 5;
    case 200: return 1;
    case 201: return 2;
    case 203: return 3;
    case 204: return 4;
    case 207: return 6;
    case 211: return 7;
    default: return 0;
  }
}

std::string DW_UtilConvertSSAttrs(const std::string& old, const DW_Attrs& a, int* sixth) {
  static const char* const faces[] = {"S", "SS", "GO", "OT", "EL", "OA", "OB", "OC", "SY2", "SY"};
  static const char* const colors[] = {"LG", "BK", "R", "LB", "G", "P", "BL", "Y", "DG", "O", "DR", "OR", "DB"};
  bool bold = false, italic = false, underline = false;
  std::string face, color;
  size_t start = 0;
  while (start <= old.size()) {
    size_t comma = old.find(',', start);
    std::string w = old.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    start = comma == std::string::npos ? old.size() + 1 : comma + 1;
    if (w == "B") bold = true;
    else if (w == "I") italic = true;
    else if (w == "U") underline = true;
    else if (std::find(std::begin(faces), std::end(faces), w) != std::end(faces)) face = w;
    else if (std::find(std::begin(colors), std::end(colors), w) != std::end(colors)) color = w;
  }
  auto on = [](int v, bool was) { return v == -1 ? was : v != 0; };
  std::string r;
  if (on(a.bl, bold)) r += ",B";
  if (on(a.ul, underline)) r += ",U";
  if (on(a.it, italic)) r += ",I";
  if (a.fo != -1) {
    static const char* const variants[] = {"GO", "OT", "EL", "OA", "OB"};
    const char* f = nullptr;
    switch (a.fo) {
      case 1: f = "S"; break;
      case 4: f = "SS"; break;
      case 5: f = a.fv >= 11 && a.fv <= 15 ? variants[a.fv - 11] : "OC"; break;
      case 6: f = "SY2"; break;
      case 7: f = "OC"; break;
      case 9: f = "SY"; break;
      case 11: case 12: case 13: case 14: case 15: f = variants[a.fo - 11]; break;
      default: break;
    }
    if (f) face = f;
  }
  if (!face.empty()) r += "," + face;
  if (a.co != -1) {
    static const char* const byCode[16] = {"LG", "BK", nullptr, nullptr, "R",  "LB", "G",  "P",
                                           "BL", "Y",  "DG",    "O",     "LG", "DR", "OR", "DB"};
    if (a.co >= 0 && a.co < 16 && byCode[a.co]) color = byCode[a.co];
  }
  if (!color.empty()) r += "," + color;
  *sixth = a.sz == -1 ? -1 : DW_CvtFontSize(a.sz);
  return r;
}

int DW_CvtSpacing(int value, int size) {
  long s = 13L * size;
  long r = (static_cast<long>(value) - 128) * s / 128;
  return r < 0 ? 0 : static_cast<int>(std::min(r, 0x7fffffffL));
}

int DW_CvtFontSize(int code) {
  switch (code) {
    case 1: return 10;
    case 5: return 14;
    case 6: return 18;
    case 7: return 6;
    case 8: return 8;
    case 9: return 24;
    case 10: return 36;
    default: return 12;
  }
}

std::string DW_UtilMakeTemplateName(const std::string& base, int number, int kind) {
  static const char* const numbered[] = {"L", "P", "C", "F"};
  static const char* const plain[] = {"I", "T", "G", "S", "R"};
  if (kind == 0) return base + "!" + std::to_string(number);
  if (kind >= 1 && kind <= 4) return base + "!" + numbered[kind - 1] + std::to_string(number);
  if (kind >= 5 && kind <= 9) return base + "!" + plain[kind - 5];
  return base;
}

std::string DW_UtilMakeReadableName(const std::string& name, const DW_Options& options) {
  if (name.empty() || name[0] == '!') return "";
  std::string base, visible, hidden;
  size_t start = 0;
  bool first = true;
  while (start <= name.size()) {
    size_t bang = name.find('!', start);
    std::string piece = name.substr(start, bang == std::string::npos ? std::string::npos : bang - start);
    start = bang == std::string::npos ? name.size() + 1 : bang + 1;
    if (first) {
      base = piece;
      first = false;
      continue;
    }
    if (piece.empty() || !std::strchr("LPCFITGSR", piece[0])) continue;
    if (options.visible[static_cast<unsigned char>(piece[0])]) visible += "," + piece;
    else hidden += "!" + piece;
  }
  return base + visible + hidden;
}

std::string DW_NickNames::get(const std::string& readable) {
  std::string name = readable.empty() ? "Default" : readable;
  std::string prefix = name.substr(0, name.find('!'));
  for (Entry& e : entries) {
    if (e.prefix != prefix) continue;
    for (size_t k = 0; k < e.names.size(); k++)
      if (e.names[k] == name) return k ? prefix + "(" + std::to_string(k) + ")" : prefix;
    e.names.push_back(name);
    return prefix + "(" + std::to_string(e.names.size() - 1) + ")";
  }
  entries.push_back({prefix, {name}});
  return prefix;
}

namespace {

constexpr int kFull = 65535;
// A fraction of a width in thousandths of an inch, to the nearest: tokv writes
// fractions cut down, so a length cut again here would come back a thousandth
// shorter from every round trip through the two programs.
int32_t ofWidth(double width, double fraction) { return static_cast<int32_t>(std::lround(width * fraction / kFull)); }

// The colour set of the converted document, in cyan, magenta, yellow, black.
struct ColorDef {
  const char* name;
  int c, m, y, k;
};
const ColorDef kColors[] = {
    {"White", 0, 0, 0, 0},        {"Black", 0, 0, 0, 255},      {"Dark Gray", 0, 0, 0, 190},
    {"Light Gray", 0, 0, 0, 58},  {"Red", 0, 255, 255, 0},      {"Dark Red", 0, 123, 123, 132},
    {"Orange", 0, 132, 255, 0},   {"Yellow", 0, 0, 255, 0},     {"Olive", 58, 0, 58, 132},
    {"Green", 255, 0, 255, 0},    {"Light Blue", 255, 0, 0, 0}, {"Blue", 255, 255, 0, 0},
    {"Dark Blue", 123, 123, 0, 132}, {"Purple", 74, 132, 0, 58},
};

int justification(int ju) { return ju == 1 ? 2 : ju == 2 ? 1 : ju == 3 ? 3 : 0; }
int tabKind(int k) { return k == 1 ? 2 : k == 2 ? 1 : k == 3 ? 3 : 0; }
const char* tabLeader(int l) { return l == 1 ? "." : l == 2 ? "_" : " "; }
int borderWeight(int code) {
  switch (code) {
    case 4: return 15;
    case 5: return 30;
    case 6: return 45;
    case 7: return 60;
    case 8: return 90;
    default: return 0;
  }
}
const char* faceName(int fo, int fv) {
  static const char* const variants[] = {"Avant Garde", "Helvetica Narrow", "New Century Schoolbook", "Palatino",
                                         "Zapf Chancery"};
  if (fo == 5 && fv >= 11 && fv <= 15) return variants[fv - 11];
  switch (fo) {
    case 4: return "Helvetica";
    case 5: return "Courier";
    case 6: return "Symbol";
    case 7: return "Bookman";
    case 9: return "Zapf Dingbats";
    case 11: case 12: case 13: case 14: case 15: return variants[fo - 11];
    default: return "Times";
  }
}
const char* colorName(int co) {
  static const char* const names[16] = {"White", "Black",  "Black",     "Black", "Red",        "Light Blue",
                                        "Green", "Purple", "Blue",      "Yellow", "Dark Gray", "Olive",
                                        "Light Gray", "Dark Red", "Orange", "Dark Blue"};
  return co >= 0 && co < 16 ? names[co] : "Black";
}

// The attributes given by later records override the earlier ones.
void inheritAttrs(DW_Attrs* target, const DW_Attrs* source) {
  if (!source) return;
  int* t[] = {&target->bl, &target->ul, &target->it, &target->ss, &target->ca,
              &target->sz, &target->fo, &target->fv, &target->hy, &target->co};
  const int s[] = {source->bl, source->ul, source->it, source->ss, source->ca,
                   source->sz, source->fo, source->fv, source->hy, source->co};
  for (int i = 0; i < 10; i++)
    if (s[i] != -1) *t[i] = s[i];
}

struct Dump {
  WPX* wp;
  const DW_MainMashFile& mash;
  const DW_Options& opt;
  DW_Notices* notices;

  int capacity = 0;  // of the bead array
  int mode = 0;
  int pageWidth = 8500, lMargin = 500, rMargin = 500, contentWidth = 7500;
  DW_Ruler docRuler;
  EdSectionBead* defaultSection = nullptr;
  EdStyleBead* defaultStyle = nullptr;
  int language = 1;
  int footnoteMode = 0;
  int footnotePosition = 0;  // 1 at the end of the document
  EdDocumentStartBead* documentStart = nullptr;
  WpDocFile* file = nullptr;
  std::string_view archiveBytes;
  std::vector<EdSeriesBead*> seriesList;
  DW_NickNames seriesNicks, glossNicks;
  bool incrementSeries = false, resetList = false;
  int labelStart = -1;
  std::string currentName;
  std::string currentColumn;  // the qualified name of the column being dumped
  bool inGlossary = false;    // a style glossary of a column is open
  bool fieldGlossariesOfColumn = false;  // while a template's glossary column gives its fields' glossaries
  std::set<std::string> numberedStyles;  // the template material's numbered hanging-indent styles
  const std::vector<WpTabStop>* hangingTabs = nullptr;  // while a hanging indent's mark is made  // the qualified template name of the paragraph being dumped
  std::map<const DW_LocalInset*, DW_Attrs> insetAttrs;  // from the inset records that show them
  int paragraphOrder = -1;
  int depth = 0;
  bool stylePresent = false, beadsSinceSection = false, firstSection = true;
  DW_NickNames styleNicks;
  std::set<std::string> usedStyles;
  std::vector<std::string> newStyles;
  std::string normalName;

  Dump(WPX* w, const DW_MainMashFile& m, const DW_Options& o, DW_Notices* n)
      : wp(w), mash(m), opt(o), notices(n), normalName(XLT2("WP Style name", "Normal")) {}
  // The default section is the model of every section and never joins the array.
  ~Dump() {
    if (defaultSection) EdFreeBead(wp, defaultSection);
  }
  Dump(const Dump&) = delete;
  Dump& operator=(const Dump&) = delete;

  void append(EdBead* b) {
    if (b)
      if (WpAttrsHeader* r = EdBeadAttrs(b)) EdSetBeadAttrs(b, EdAddPooledAttrs(wp, r));
    // The array grows by half again each time, so appending stays linear.
    if (wp->numBeads + 2 > capacity) {
      capacity = std::max(1024, capacity + capacity / 2);
      wp->beads = static_cast<EdBead**>(TaskRealloc(wp->task, wp->beads, size_t(capacity) * sizeof(EdBead*)));
    }
    wp->beads[wp->numBeads++] = b;
    wp->beads[wp->numBeads] = nullptr;
    beadsSinceSection = true;
  }
  EdBead* bead(int c) { return EDBeadAlloc(wp, c); }

  // --- Rulers and sections -------------------------------------------------------
  DW_Ruler nest(const DW_Ruler& own, const DW_Ruler& parent) const {
    DW_Ruler r = own;
    if (r.cc == -1) {
      r.cc = parent.cc;
      r.ba = parent.ba;
      r.sc = parent.sc;
      r.cw = parent.cw;
      r.gw = parent.gw;
    }
    if (r.ab == 0) {
      r.left = own.left + parent.left;
      r.width = std::min(own.width, parent.width - own.left);
    } else {
      r.left = own.left + docRuler.left;
    }
    r.left = std::clamp(r.left, 0, kFull);
    r.width = std::clamp(r.width, 0, kFull);
    return r;
  }
  void rulerToSection(const DW_Ruler& r, EdSectionBead* s, bool ignoreMargins) const {
    if (!ignoreMargins) {
      int width = r.cc >= 2 ? r.cw : r.width;
      s->leftMargin = ofWidth(contentWidth, r.left) + lMargin;
      s->rightMargin = pageWidth - s->leftMargin - ofWidth(contentWidth, width);
    }
    s->columns = r.cc >= 2 ? r.cc : 1;
    s->gutterWidth = ofWidth(contentWidth, r.gw);
  }
  static bool changesSection(const DW_Ruler* outer, const DW_Ruler& r, bool ignoreMargins) {
    if (!outer) return true;
    if (!ignoreMargins && (outer->left != r.left || outer->width != r.width)) return true;
    return outer->cc != r.cc || outer->cw != r.cw || outer->gw != r.gw;
  }
  EdSectionBead* sectionFor(const DW_Ruler& r) {
    auto* s = static_cast<EdSectionBead*>(edCopyBead(wp, defaultSection));
    rulerToSection(r, s, opt.ignoreMargins);
    return s;
  }
  void outSection(EdSectionBead* s, bool followingParagraph) {
    if (mode == 1 || !beadsSinceSection) {
      EdFreeBead(wp, s);
      return;
    }
    if (!firstSection) {
      for (int i = 0; i < WP_HF_COUNT; i++)
        s->hdrFtrMode[i] = i == WP_HF_ODD_HEADER || i == WP_HF_ODD_FOOTER ? 0 : 1;
    }
    firstSection = false;
    append(s);
    if (followingParagraph) {
      auto* p = static_cast<EdParagraphBead*>(bead(ED_PARAGRAPH));
      WpParaRec* a = p->attrs;
      a->styleName = WpStyleName(wp, normalName.c_str());
      a->text.v.size = 1;
      a->text.textMask |= WP_TM_SIZE;
      a->para.v.preParaSpacing = a->para.v.postParaSpacing = 0;
      a->para.paraMask |= WP_PM_PRESPACING | WP_PM_POSTSPACING;
      append(p);
    }
    beadsSinceSection = false;
  }

  // --- Tab stops and attributes --------------------------------------------------
  template <class Rec, class Grow>
  Rec* rulerTabs(Rec* r, const DW_Ruler& ruler, Grow grow) {
    int n = static_cast<int>(std::min<size_t>(ruler.tabs.size(), 100));
    if (n > 0) r = grow(wp, r, n);
    WpTabStop* tabs = WpRecTabs(r);
    for (int i = 0; i < n; i++) {
      const DW_Tab& t = ruler.tabs[i];
      WpTabStop& s = tabs[i];
      s = WpTabStop{};
      s.position = static_cast<int32_t>(static_cast<double>(contentWidth) * t.position / kFull);
      s.tabKind = static_cast<uint8_t>(tabKind(t.kind));
      s.decimalChar = static_cast<uint8_t>(t.decimal > 0 ? t.decimal : '.');
      std::strcpy(s.leader, tabLeader(t.leader));
    }
    r->numTabs = static_cast<int16_t>(n);
    r->localTabs = 1;
    return r;
  }
  static void textAttrs(WpTextGroup* g, const DW_Attrs& a, WPX* wp, std::string* text) {
    uint16_t& f = g->v.textFlags;
    auto flag = [&](uint16_t bits, bool on, uint32_t mask) {
      f = static_cast<uint16_t>(on ? f | bits : f & ~bits);
      g->textMask = static_cast<uint16_t>(g->textMask | mask);
    };
    if (a.bl != -1) flag(WP_TF_BOLD, a.bl != 0, WP_TM_BOLD);
    if (a.it != -1) flag(WP_TF_ITALIC, a.it != 0, WP_TM_ITALIC);
    if (a.ul != -1) {
      int style = 0;
      bool strike = false;
      switch (a.ul) {
        case 1: style = 1; break;
        case 4: case 12: strike = true; break;
        case 5: style = 1, strike = true; break;
        case 6: style = 2, strike = true; break;
        case 8: style = 2; break;
        case 9: case 10: style = 3; break;
        case 13: case 14: style = 3, strike = true; break;
        default: break;
      }
      f = static_cast<uint16_t>((f & ~WP_TF_UNDERLINE) | (style << 6));
      flag(WP_TF_STRIKE, strike, WP_TM_UNDERLINE | WP_TM_STRIKE);
    }
    if (a.ss != -1) {
      g->v.position = static_cast<int16_t>(a.ss == 1 ? 3 : a.ss == 4 ? -3 : 0);
      g->textMask |= WP_TM_POSITION;
    }
    if (a.ca != -1) {
      int caps = a.ca == 1 ? 2 : a.ca == 4 ? 1 : 0;
      f = static_cast<uint16_t>((f & ~WP_TF_CAPS) | (caps << 4));
      g->textMask |= WP_TM_CAPS;
      if (caps == 1 && text)
        for (char& c : *text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (a.sz != -1) {
      g->v.size = static_cast<int16_t>(DW_CvtFontSize(a.sz));
      g->textMask |= WP_TM_SIZE;
    }
    if (a.fo != -1) {
      g->v.face = WpFontName(wp, faceName(a.fo, a.fv));
      g->textMask |= WP_TM_FACE;
    }
    if (a.hy != -1) flag(WP_TF_HYPHENATE, a.hy == 1, WP_TM_HYPHENATE);
    if (a.co != -1) {
      g->v.color = WpColorName(wp, XLT(colorName(a.co)));
      g->textMask |= WP_TM_COLOR;
    }
  }
  void spacing(WpParaGroup* p, const DW_ParaRec& w, int size) const {
    if (w.il != -1) {
      // The extra leading, in the older form and as the separation of the counted
      // mode, which is the form a re-saved document keeps.
      p->v.lineSpacing = p->v.lineSpacingSep = DW_CvtSpacing(w.il, size);
      p->v.lineSpacingMode2 = 6;
      p->v.lineSpacingCountHeight = 1000;
      p->paraMask |= WP_PM_LINESPACING | WP_PM_LINEGROUP;
    }
    if (w.iw != -1) p->v.postParaSpacing = DW_CvtSpacing(w.iw, size), p->paraMask |= WP_PM_POSTSPACING;
    if (w.aw != -1) p->v.preParaSpacing = DW_CvtSpacing(w.aw, size), p->paraMask |= WP_PM_PRESPACING;
  }
  void borders(WpBorderGroup* b, int bx) {
    if (bx == -1) return;
    int weight = borderWeight(bx & 15);
    const int sides[][2] = {{16, WP_BORDER_LEFT}, {32, WP_BORDER_RIGHT}, {128, WP_BORDER_TOP}, {256, WP_BORDER_BOTTOM}};
    for (const auto& s : sides) {
      if (!(bx & s[0])) continue;
      b->v.lines[s[1]].width = static_cast<int16_t>(weight);
      b->v.lines[s[1]].color = WpColorName(wp, XLT("Black"));
      b->borderMask |= 1u << s[1];
    }
  }

  // --- Templates -----------------------------------------------------------------
  static const DW_Region* findRegion(const std::vector<DW_Substance>& list, int nm) {
    for (const DW_Substance& s : list) {
      if (!s.region) continue;
      if (s.region->rs.nm == nm) return s.region.get();
      if (const DW_Region* r = findRegion(s.region->substances, nm)) return r;
    }
    return nullptr;
  }
  const DW_Region* templateRegion(const DW_Region* current, int nm) const {
    if (current)
      if (const DW_Region* r = findRegion(current->substances, nm)) return r;
    if (!mash.templates) return nullptr;
    for (const DW_Substance& s : mash.templates->substances)
      if (s.region && s.region->rs.nm == nm) return s.region.get();
    return nullptr;
  }
  // The paragraph of the template with that RN, and how many were passed to it.
  static const DW_Paragraph* findParagraph(const std::vector<DW_Substance>& list, int rn, int* count) {
    for (const DW_Substance& s : list) {
      if (s.region) {
        if (const DW_Paragraph* p = findParagraph(s.region->substances, rn, count)) return p;
      } else if (s.instance && s.instance->paragraph) {
        if (s.instance->paragraph->wp.rn == rn) return s.instance->paragraph.get();
        ++*count;
      }
    }
    return nullptr;
  }
  std::string styleNick(const std::string& templateName) {
    return styleNicks.get(DW_UtilMakeReadableName(templateName, opt));
  }

  // --- Paragraphs ----------------------------------------------------------------
  struct Walk {
    const DW_Region* templ = nullptr;
    std::string name;
    const DW_Ruler* ruler = nullptr;
    bool ownRuler = false;
    int level = 0;
  };

  void dumpTexts(const DW_TextField& tf, const DW_Attrs& columnAttrs, int* largest, const DW_Attrs* extra = nullptr) {
    for (const DW_Text& t : tf.texts) {
      DW_Attrs a = columnAttrs;
      inheritAttrs(&a, t.at.get());
      inheritAttrs(&a, extra);
      std::string text = t.text;
      WpTextGroup g{};
      textAttrs(&g, a, wp, &text);
      if (a.sz != -1) *largest = std::max(*largest, DW_CvtFontSize(a.sz));
      textBead(text, &g);
    }
  }

  // --- Fields ---------------------------------------------------------------------
  EdFieldStartBead* fieldStart(uint8_t flags, int type = 0) {
    auto* f = static_cast<EdFieldStartBead*>(bead(ED_FIELD_START));
    f->fieldFlags = flags;
    f->fieldType = type;
    return f;
  }
  // An empty text carries nothing a reader keeps, so none is written.
  void textBead(const std::string& text, const WpTextGroup* attrs = nullptr) {
    if (text.empty()) return;
    EdTextBead* t = EDBeadAllocMbText(wp, text.c_str());
    if (attrs) t->attrs->text = *attrs;
    append(t);
  }
  // FIELD_START, the method, FIELD_SPLIT, the value when there is one, FIELD_END.
  void field(EdFieldStartBead* start, const std::string& method, const std::string* value,
             const WpTextGroup* attrs) {
    append(start);
    textBead(method);
    append(bead(ED_FIELD_SPLIT));
    if (value) textBead(*value, attrs);
    append(bead(ED_FIELD_END));
  }
  static std::string quoted(const std::string& s) { return "\"" + s + "\""; }
  static int dateFormat(int df) {
    static const int formats[] = {0, 4, 1, 3, 0, 2, 5, 6, 7, 8, 9, 10};
    return df >= 0 && df <= 11 ? formats[df] : 0;
  }
  void footnoteReference(int number, const WpTextGroup& attrs) {
    EdFieldStartBead* f = fieldStart(ED_FLD_OUTDATED, 4);
    f->footnoteKind = footnotePosition;
    std::snprintf(f->footnoteName, sizeof f->footnoteName, "%d", number);
    static const std::string blank = " ";
    field(f, "footnote", &blank, &attrs);
  }
  // The index method: the main text, or the main and the second text.
  static bool indexMethod(const DW_Indexed& x, std::string* method) {
    auto firstText = [](const DW_TextField* t) -> const std::string* {
      return t && !t->texts.empty() ? &t->texts[0].text : nullptr;
    };
    const std::string* main = firstText(x.main.get());
    if (!main) return false;
    *method = "index \"" + *main;
    if (const std::string* second = firstText(x.second.get())) *method += ":" + *second;
    *method += "\"";
    return true;
  }
  void dumpUnitField(const DW_Field& f, const DW_Attrs& columnAttrs, int* largest,
                     const DW_Field* templateField = nullptr, const DW_Attrs& templateColumnAttrs = {}) {
    DW_Attrs a = columnAttrs;
    inheritAttrs(&a, f.at.get());
    WpTextGroup g{};
    textAttrs(&g, a, wp, nullptr);
    if (a.sz != -1) *largest = std::max(*largest, DW_CvtFontSize(a.sz));
    static const std::string blank = " ";
    switch (f.unitKind) {
      case DW_FF: footnoteReference(f.unit->fr, g); break;
      case DW_DF: field(fieldStart(ED_FLD_OUTDATED), "date " + std::to_string(dateFormat(f.unit->df)), &blank, &g); break;
      case DW_MF: field(fieldStart(ED_FLD_EDITABLE), "merge " + quoted(f.unit->text), nullptr, nullptr); break;
      case DW_NF: {
        std::string name = f.unit->text.empty() ? XLT("main") : f.unit->text;
        int setValue = f.unit->nu != -1 && resetList ? 1 : -1;
        if (const DW_Sequence* q = sequenceWithGlossary(name)) {
          if (setValue != -1) {
            sequenceContents(*q, setValue, &g);
          } else {
            append(fieldStart(0));
            textBead("glossary " + quoted(glossNick(DW_UtilMakeTemplateName(name, 0, 8))));
            append(bead(ED_FIELD_SPLIT));
            sequenceContents(*q, -1, &g);
            append(bead(ED_FIELD_END));
          }
        } else {
          field(fieldStart(ED_FLD_OUTDATED), seriesMethod(name, true, setValue, true, 1), &blank, &g);
        }
        break;
      }
      case DW_XF: {
        std::string method;
        if (indexMethod(*f.indexed, &method)) {
          field(fieldStart(0), method, nullptr, nullptr);
        } else {
          append(fieldStart(0));
          append(bead(ED_FIELD_SPLIT));
          append(bead(ED_FIELD_END));
        }
        if (f.indexed->entryKind == 1 && f.indexed->main) dumpTexts(*f.indexed->main, a, largest);
        break;
      }
      case DW_LF:
        if (footnoteMode == 3) field(fieldStart(ED_FLD_OUTDATED), "footnote_body", &blank, &g);
        else numberingLabel(g);
        break;
      case DW_IF:
        // A literal stands for its template field: the template's texts in the
        // literal's own looks when it gives any, else a reference to its glossary.
        if (!templateField) break;
        if (templateField->textField && f.at) dumpTexts(*templateField->textField, columnAttrs, largest, f.at.get());
        else templateGlossaryField(*templateField, templateColumnAttrs, largest);
        break;
      case DW_SF: break;
    }
  }

  // A field is textual when it shows something of its own: a text field with texts,
  // a footnote reference, label, date, merge or numbered field, or a unit field
  // without its record.
  static bool isTextual(const DW_Field& f) {
    if (f.kind == 0) return f.textField && !f.textField->texts.empty();
    if (f.unitKind == DW_XF ? !f.indexed : !f.unit) return true;
    return f.unitKind == DW_FF || f.unitKind == DW_LF || f.unitKind == DW_DF || f.unitKind == DW_MF ||
           f.unitKind == DW_NF;
  }
  static const DW_Field* fieldWithRn(const DW_Column* c, int rn) {
    if (c)
      for (const DW_Field& f : c->fields)
        if (f.rn == rn) return &f;
    return nullptr;
  }
  // The qualified names of a column and of a field in it: a column or field that is
  // one of several is named by its order number, so the content's references and
  // the template's glossaries name the same place.
  static std::string columnName(const std::string& name, int index) {
    return index ? DW_UtilMakeTemplateName(DW_UtilMakeTemplateName(name, 0, 6), index, 3) : name;
  }
  static std::string fieldName(const std::string& column, int index) {
    return index ? DW_UtilMakeTemplateName(column, index, 4) : column;
  }
  void dropFrom(int mark) {
    while (wp->numBeads > mark) EdFreeBead(wp, wp->beads[--wp->numBeads]);
    wp->beads[wp->numBeads] = nullptr;
  }
  void plainContent(const DW_Field& f, const DW_Attrs& a, int* largest, const DW_Field* templateField = nullptr,
                    const DW_Attrs& templateColumnAttrs = {}) {
    if (f.textField) dumpTexts(*f.textField, a, largest);
    else dumpUnitField(f, a, largest, templateField, templateColumnAttrs);
  }
  // A template field in the template material: a glossary named after its place,
  // holding its content; none when the content is empty.
  void glossaryDefinition(const DW_Field& f, const std::string& name, const DW_Attrs& a, int* largest) {
    const int mark = wp->numBeads;
    auto* g = static_cast<EdGlossaryStartBead*>(bead(ED_GLOSSARY_START));
    append(g);
    plainContent(f, a, largest);
    if (wp->numBeads == mark + 1) return dropFrom(mark);
    std::snprintf(g->name, sizeof g->name, "%s", glossNick(name).c_str());
    append(bead(ED_GLOSSARY_END));
  }
  // Content the document takes over from its template: a glossary field naming the
  // template field's glossary, its value the template field's content; nothing when
  // that content is empty. In a footnote's title the content stands alone.
  void templateGlossaryField(const DW_Field& t, const DW_Attrs& a, int* largest) {
    if (t.rt == 2) return;
    if (footnoteMode == 3) return plainContent(t, a, largest);
    const int saved = mode;
    mode = 4;
    glossaryField(t, a, largest);
    mode = saved;
  }
  // FIELD_START, the glossary method naming the field's place, FIELD_SPLIT, the
  // field's content, FIELD_END; nothing when the content is empty.
  void glossaryField(const DW_Field& f, const DW_Attrs& a, int* largest) {
    const int mark = wp->numBeads;
    append(fieldStart(0));
    textBead("glossary " + quoted(glossNick(fieldName(currentColumn, f.order))));
    append(bead(ED_FIELD_SPLIT));
    const int valueStart = wp->numBeads;
    plainContent(f, a, largest);
    if (wp->numBeads == valueStart) return dropFrom(mark);
    append(bead(ED_FIELD_END));
  }

  // With style glossaries a column whose text comes from its template is kept as a
  // glossary of its own: in the template material one that holds something textual;
  // in the content one whose every textual template field it matches, in order, by a
  // field that keeps the template's looks, before any text of its own.
  bool isGlossaryColumn(const DW_Column& col, const DW_Column* templ) const {
    auto anyTextual = [](const DW_Column& c) { return std::any_of(c.fields.begin(), c.fields.end(), isTextual); };
    if (mode == 1 || col.fields.empty()) {
      const DW_Column* c = col.fields.empty() ? templ : &col;
      return c && anyTextual(*c);
    }
    if (!templ || !anyTextual(*templ)) return false;
    size_t k = 0;
    for (const DW_Field& t : templ->fields) {
      if (!isTextual(t)) continue;
      bool matched = false;
      for (; k < col.fields.size() && !matched; ++k) {
        const DW_Field& f = col.fields[k];
        if (f.rn == t.rn) {
          if (f.kind == 1 && f.at) return false;
          matched = true;
        } else if (isTextual(f) && f.rt == 0) {
          return false;
        }
      }
      if (!matched) return false;
    }
    return true;
  }
  void openGlossary() {
    inGlossary = true;
    const std::string nick = glossNick(currentColumn);
    if (mode == 1) {
      auto* g = static_cast<EdGlossaryStartBead*>(bead(ED_GLOSSARY_START));
      std::snprintf(g->name, sizeof g->name, "%s", nick.c_str());
      append(g);
      return;
    }
    append(fieldStart(0));
    textBead("glossary " + quoted(nick));
    append(bead(ED_FIELD_SPLIT));
  }
  void endGlossary() {
    inGlossary = false;
    append(bead(mode == 1 ? ED_GLOSSARY_END : ED_FIELD_END));
  }
  // The style glossary a template paragraph's style names: its first glossary column's.
  std::string styleGlossary(const DW_Paragraph& p) {
    if (!opt.styleGlossaries || footnoteMode == 3) return "";
    for (const DW_Column& c : p.columns)
      if (c.co.rt != 2 && isGlossaryColumn(c, nullptr)) return glossNick(columnName(currentName, c.order));
    return "";
  }

  void dumpFields(const DW_Column& col, const DW_Column* templateColumn, const DW_Attrs& a,
                  const DW_Attrs& templateAttrs, int* largest) {
    if (mode == 3 && templateColumn && col.fields.empty()) {
      for (const DW_Field& t : templateColumn->fields) templateGlossaryField(t, templateAttrs, largest);
      return;
    }
    int previousRn = 0;
    for (const DW_Field& f : col.fields) {
      if (mode == 3 && templateColumn)
        for (const DW_Field& t : templateColumn->fields)
          if (t.rn > previousRn && t.rn < f.rn) templateGlossaryField(t, templateAttrs, largest);
      previousRn = std::max(previousRn, f.rn);
      if (f.rt == 2) continue;
      // Text of the content's own ends the glossary the template's text began.
      if (mode == 3 && inGlossary && f.rt == 0 && isTextual(f)) endGlossary();
      // A column's only field shares the column's name: the column's glossary holds
      // its content itself, as a glossary naming itself would never end.
      const bool namedAsColumn = fieldName(currentColumn, f.order) == currentColumn;
      if (mode == 1 && inGlossary) {
        if (footnoteMode == 3 || namedAsColumn) plainContent(f, a, largest);
        else glossaryField(f, a, largest);
      } else if (mode == 1) {
        if (!(fieldGlossariesOfColumn && namedAsColumn))
          glossaryDefinition(f, fieldName(currentColumn, f.order), a, largest);
      } else {
        plainContent(f, a, largest, mode == 3 ? fieldWithRn(templateColumn, f.rn) : nullptr, templateAttrs);
      }
    }
    // Template fields after the column's last one are taken over as well: the
    // template shows them there, so leaving them out would lose their content.
    if (mode == 3 && templateColumn)
      for (const DW_Field& t : templateColumn->fields)
        if (t.rn > previousRn) templateGlossaryField(t, templateAttrs, largest);
  }

  void dumpColumn(const DW_Column& col, const DW_Column* templateColumn, const DW_Attrs* defaults, int* largest) {
    DW_Attrs a, templateAttrs;
    inheritAttrs(&a, defaults);
    inheritAttrs(&templateAttrs, defaults);
    if (templateColumn) inheritAttrs(&a, templateColumn->at.get()), inheritAttrs(&templateAttrs, templateColumn->at.get());
    inheritAttrs(&a, col.at.get());
    if (a.sz != -1) *largest = std::max(*largest, DW_CvtFontSize(a.sz));
    const int index = mode == 1 ? col.order : templateColumn ? templateColumn->order : 0;
    const std::string saved = currentColumn;
    currentColumn = columnName(currentName, index);
    const bool glossary = opt.styleGlossaries && footnoteMode != 3 && isGlossaryColumn(col, templateColumn);
    if (glossary) openGlossary();
    dumpFields(col, templateColumn, a, templateAttrs, largest);
    if (inGlossary) endGlossary();
    // The template's glossary column holds references; its fields' own glossaries follow.
    if (glossary && mode == 1) {
      fieldGlossariesOfColumn = true;
      dumpFields(col, templateColumn, a, templateAttrs, largest);
      fieldGlossariesOfColumn = false;
    }
    currentColumn = saved;
  }

  const DW_Attrs* materialAttrs() const {
    if (mash.content && mash.content->at) return mash.content->at.get();
    if (mash.templates && mash.templates->at) return mash.templates->at.get();
    return nullptr;
  }

  void dumpParagraph(const DW_Paragraph& p, const Walk& w) {
    std::string name = w.name;
    if (mode == 1 && name.empty()) return;
    stylePresent = true;
    if (p.wp.nm != 0) {
      const DW_Region* t = templateRegion(nullptr, p.wp.nm);
      bool join = t && mode == 3 && opt.inheritTemplates && !name.empty() && name != t->rs.tn;
      if (t && t->rs.named) name = join ? name + ":" + t->rs.tn : t->rs.tn;
    }
    const DW_Paragraph* templ = nullptr;
    int order = paragraphOrder;
    if (mode == 1) {
      order = ++paragraphOrder;
    } else if (mode == 3 && p.wp.rn != 0) {
      int count = 0;
      if (w.templ) templ = findParagraph(w.templ->substances, p.wp.rn, &count);
      if (!templ) {
        count = 0;
        for (const DW_HodgePodge& h : mash.hodgePodges) {
          if (!h.paragraph) continue;
          if (h.paragraph->wp.rn == p.wp.rn) {
            templ = h.paragraph.get();
            break;
          }
          count++;
        }
      }
      if (templ) order = count;
    }
    if (order > 0) name = DW_UtilMakeTemplateName(name, order, 2);
    currentName = name;

    int taking = 0;
    for (const DW_Column& c : p.columns)
      if (c.co.rt != 2) taking++;

    int largest = DW_CvtFontSize(materialAttrs() ? materialAttrs()->sz : 4);
    const DW_Ruler& ruler = w.ruler ? *w.ruler : docRuler;
    const double rulerWidth = static_cast<double>(contentWidth) * ruler.width / kFull;

    // The paragraph bead; a style in the template material.
    WpParaGroup para{};
    WpTextGroup text{};
    WpBorderGroup border{};
    borders(&border, p.wp.bx);
    para.v.level = static_cast<int16_t>(w.level);
    para.paraMask |= WP_PM_LEVEL;
    // One column's own alignment sets the indents.
    if (!p.columns.empty() && !p.aligns.empty() && taking <= 1) {
      auto borderOf = [&](int line, int* left, int* right) {
        *left = -1, *right = -1;
        for (const DW_AlignRec& a : p.aligns) {
          if (line < a.first || line > a.last || a.stops.size() < 2) continue;
          auto stop = [&](const std::pair<int, int>& s) {
            for (const DW_Tab& t : ruler.tabs)
              if (s.second && t.name == s.second) return t.position;
            return s.first;
          };
          *left = stop(a.stops[0]);
          *right = stop(a.stops[1]);
        }
        if (*right == 0 || *right == kFull || (*right != -1 && *right < *left)) *right = kFull;
      };
      int l0, r0, l1, r1;
      borderOf(0, &l0, &r0);
      borderOf(1, &l1, &r1);
      auto scale = [&](int v) { return ofWidth(rulerWidth, v); };
      if (l0 != -1) para.v.firstIndent = scale(l0), para.paraMask |= WP_PM_FIRSTINDENT;
      if (l1 != -1) para.v.leftIndent = scale(l1), para.paraMask |= WP_PM_LEFTINDENT;
      if (r0 != -1) para.v.rightIndent = ofWidth(rulerWidth, kFull - r0), para.paraMask |= WP_PM_RIGHTINDENT;
    }
    const DW_Column* templateColumn = nullptr;
    auto templateColumnOf = [&](const DW_Column& c) -> const DW_Column* {
      if (!templ) return nullptr;
      for (const DW_Column& t : templ->columns)
        if (t.co.rn == c.co.rn) return &t;
      return nullptr;
    };
    for (const DW_Column& c : p.columns) {
      if (c.co.rt == 2) continue;
      if (c.co.ju != -1) {
        para.v.paraFlags = static_cast<uint16_t>((para.v.paraFlags & ~WP_PF_JUSTIFY) | (justification(c.co.ju) << 3));
        para.paraMask |= WP_PM_JUSTIFY;
      }
      DW_Attrs a;
      if ((templateColumn = templateColumnOf(c))) inheritAttrs(&a, templateColumn->at.get());
      inheritAttrs(&a, c.at.get());
      textAttrs(&text, a, wp, nullptr);
      if (mode == 1) break;  // a style takes its first column's settings
    }

    // The groups of a paragraph or style record, its spacing and its tab stops.
    auto fill = [&](auto* r, auto grow) {
      r->text = text;
      r->para = para;
      r->border = border;
      spacing(&r->para, p.wp, largest);
      if (hangingTabs) {
        // A hanging indent's tab stops are exactly those it placed.
        int n = static_cast<int>(std::min<size_t>(hangingTabs->size(), 100));
        r = grow(wp, r, n);
        std::copy(hangingTabs->begin(), hangingTabs->begin() + n, WpRecTabs(r));
        r->numTabs = static_cast<int16_t>(n);
        r->localTabs = 1;
        return r;
      }
      return w.ownRuler ? rulerTabs(r, ruler, grow) : r;
    };
    // The same with the given borders in place of the paragraph's.
    auto fillBordered = [&](auto* r, auto grow, const WpBorderGroup& withBorder) {
      const WpBorderGroup kept = border;
      border = withBorder;
      auto* filled = fill(r, grow);
      border = kept;
      return filled;
    };
    const bool hanging = taking == 2 && opt.hangingIndents && p.wp.bx == -1 && firstColumnIsSmall(p, templ, ruler);
    // A template row gives each of its cells a style of its own, which the content's
    // cells name; the template's fields become the glossaries its documents name.
    auto cellStyle = [&](const std::string& styleName, const WpBorderGroup& withBorder) {
      auto* c = static_cast<EdStyleBead*>(bead(ED_STYLE));
      appendStyle(c, fillBordered(c->attrs, edNormalizePooledStyleAttrsSize, withBorder), styleName);
    };
    if (mode == 1 && hanging) {
      dumpTemplateHangingIndent(p, name, ruler, &text, &para, &largest, fill, cellStyle, border);
      return;
    }
    if (mode == 1) {
      auto* s = static_cast<EdStyleBead*>(bead(ED_STYLE));
      appendStyle(s, fill(s->attrs, edNormalizePooledStyleAttrsSize), name, styleGlossary(p));
      if (taking > 1) {
        dumpTableRow(p, templ, name, ruler, taking, para, &largest, cellStyle, border,
                     [](const DW_Column&) -> const DW_Column* { return nullptr; });
        return;
      }
      for (const DW_Column& c : p.columns)
        if (c.co.rt != 2) dumpColumn(c, nullptr, materialAttrs(), &largest);
      return;
    }
    // The paragraph's mark with its style, spacing set from the largest size met.
    auto mark = [&](const std::string& styleName, const WpBorderGroup& withBorder) {
      auto* b = static_cast<EdParagraphBead*>(bead(ED_PARAGRAPH));
      WpParaRec* r = fillBordered(b->attrs, edNormalizePooledParaAttrsSize, withBorder);
      std::string style = styleNick(styleName);
      r->styleName = WpStyleName(wp, style.c_str());
      b->attrs = r;
      if (opt.deleteUnusedStyles) usedStyles.insert(style);
      if (opt.inheritTemplates && style.find(':') != std::string::npos &&
          std::find(newStyles.begin(), newStyles.end(), style) == newStyles.end())
        newStyles.push_back(style);
      append(b);
    };
    if (taking <= 1) {
      // A first column of RT 2 comes out as a paragraph of its own before the second.
      if (!p.columns.empty() && p.columns[0].co.rt == 2) {
        dumpColumn(p.columns[0], templateColumnOf(p.columns[0]), materialAttrs(), &largest);
        if (p.columns.size() > 1) {
          mark(name, border);
          dumpColumn(p.columns[1], templateColumnOf(p.columns[1]), materialAttrs(), &largest);
        }
      } else if (!p.columns.empty()) {
        dumpColumn(p.columns[0], templateColumnOf(p.columns[0]), materialAttrs(), &largest);
      }
      mark(name, border);
      return;
    }
    if (hanging) {
      dumpHangingIndent(p, templ, name, ruler, &text, &para, &largest, mark, templateColumnOf);
      return;
    }
    dumpTableRow(p, templ, name, ruler, taking, para, &largest, mark, border, templateColumnOf);
  }

  // The estimated width of n characters at a size: half of 13 times n, times the size.
  static long textWidth(long n, int size) {
    long half = std::min(13L * n, 0x7fffffffL) / 2;
    return half > 0x7fffffffL / std::max(size, 1) ? 0x7fffffffL : half * size;
  }
  std::vector<const DW_Column*> takingColumns(const DW_Paragraph& p) const {
    std::vector<const DW_Column*> v;
    for (const DW_Column& c : p.columns)
      if (c.co.rt != 2) v.push_back(&c);
    return v;
  }
  // Whether the first column's text, as estimated, fits into its width.
  bool firstColumnIsSmall(const DW_Paragraph& p, const DW_Paragraph* templ, const DW_Ruler& ruler) const {
    const DW_Column& c = *takingColumns(p)[0];
    int left, right;
    columnBorders(p, templ, ruler, 1, 2, 0, &left, &right);
    double rulerWidth = static_cast<double>(contentWidth) * ruler.width / kFull;
    double width = (right - left) * rulerWidth / kFull;
    int size = DW_CvtFontSize(c.at ? c.at->sz : (materialAttrs() ? materialAttrs()->sz : 4));
    long total = 0;
    for (const DW_Field& f : c.fields) {
      if (f.rt == 2) continue;
      if (f.textField) {
        for (const DW_Text& t : f.textField->texts) {
          if (t.text.find('\t') != std::string::npos) {
            total += textWidth(1000, size);
            break;
          }
          total += textWidth(static_cast<long>(t.text.size()), t.at && t.at->sz != -1 ? DW_CvtFontSize(t.at->sz) : size);
        }
        continue;
      }
      static const int chars[] = {5, 0, 2, 20, 0, 1000, 5, 0};
      total += textWidth(chars[f.unitKind], size);
    }
    return total <= width;
  }
  // A style of the template material, derived from "Default", with its glossary.
  void appendStyle(EdStyleBead* s, WpStyleRec* r, const std::string& name, const std::string& glossary = "") {
    r->styleName = WpStyleName(wp, styleNick(name).c_str());
    r->parentName = WpStyleName(wp, kRevupDefaultStyle);
    if (!glossary.empty()) r->glossaryName = WpGlossaryName(wp, glossary.c_str());
    s->attrs = r;
    append(s);
  }

  // A column holds an automatic number when one of its fields (its template
  // column's when it has none) is a numbering label or a numbered field numbered 1;
  // *numberedField tells the latter.
  static bool holdsAutoNumber(const DW_Column& c, const DW_Column* templ, bool* numberedField) {
    *numberedField = false;
    const DW_Column* src = c.fields.empty() ? templ : &c;
    if (!src) return false;
    for (const DW_Field& f : src->fields) {
      if (f.kind != 1) continue;
      if (f.unitKind == DW_LF) return true;
      if (f.unitKind == DW_NF && f.unit && f.unit->nu == 1) return *numberedField = true;
    }
    return false;
  }

  // The indents and tab stops of a hanging indent: the first column placed by its
  // justification, the second at its left border, and the ruler's stops inside the
  // second column. The paragraph group takes the indents and the second column's
  // looks; the result says whether a tab comes before the first column.
  template <class TemplateColumn>
  bool hangingLayout(const DW_Paragraph& p, const DW_Paragraph* templ, const DW_Ruler& ruler, WpTextGroup* text,
                     WpParaGroup* para, TemplateColumn templateColumnOf, std::vector<WpTabStop>* tabs) {
    std::vector<const DW_Column*> cols = takingColumns(p);
    const DW_Column& first = *cols[0];
    const DW_Column& second = *cols[1];
    int l0a, r0a, l1a, r1a, l0b, r0b, l1b, r1b;
    columnBorders(p, templ, ruler, 1, 2, 0, &l0a, &r0a);
    if (!columnBorders(p, templ, ruler, 1, 2, 1, &l1a, &r1a)) l1a = l0a;
    columnBorders(p, templ, ruler, 2, 2, 0, &l0b, &r0b);
    if (!columnBorders(p, templ, ruler, 2, 2, 1, &l1b, &r1b)) l1b = l0b;
    double width = static_cast<double>(contentWidth) * ruler.width / kFull;
    auto at = [&](int fraction) { return static_cast<int32_t>(fraction * width / kFull); };
    // The second column's attributes style the paragraph mark.
    DW_Attrs a;
    if (const DW_Column* tc = templateColumnOf(second)) inheritAttrs(&a, tc->at.get());
    inheritAttrs(&a, second.at.get());
    textAttrs(text, a, wp, nullptr);
    para->v.firstIndent = l0a ? at(l0a) : 0;
    para->v.leftIndent = at(l1b);
    para->v.rightIndent = static_cast<int32_t>(width) - at(r0b);
    para->paraMask |= WP_PM_FIRSTINDENT | WP_PM_LEFTINDENT | WP_PM_RIGHTINDENT;
    const DW_Column* tcFirst = templateColumnOf(first);
    int ju = first.co.ju != -1 ? first.co.ju : tcFirst && tcFirst->co.ju != -1 ? tcFirst->co.ju
             : mash.content && mash.content->h2 ? mash.content->h2->ju : 0;
    auto tab = [&](int kind, int32_t position) {
      WpTabStop t{};
      t.tabKind = static_cast<uint8_t>(tabKind(kind));
      t.position = position;
      t.decimalChar = '.';
      std::strcpy(t.leader, " ");
      tabs->push_back(t);
    };
    bool leadingTab = true;
    if (ju == 1) tab(1, at(r0a - l0a) / 2);
    else if (ju == 2) tab(2, at(r0a) - 100);
    else if (l0a != 0) tab(0, at(l0a));
    else leadingTab = false;
    tab(0, at(l0b));
    for (const DW_Tab& t : ruler.tabs)
      if (t.position > l0b + 10 && t.position < r0b) tab(t.kind, at(t.position));
    std::sort(tabs->begin(), tabs->end(), [](const WpTabStop& x, const WpTabStop& y) { return x.position < y.position; });
    return leadingTab;
  }

  // A hanging indent in the content. It numbers its label when the first column
  // holds an automatic number and a list restarts or the number is a numbered
  // field's; a numbered paragraph takes the template's numbered style.
  template <class Mark, class TemplateColumn>
  void dumpHangingIndent(const DW_Paragraph& p, const DW_Paragraph* templ, const std::string& name,
                         const DW_Ruler& ruler, WpTextGroup* text, WpParaGroup* para, int* largest, Mark mark,
                         TemplateColumn templateColumnOf) {
    std::vector<const DW_Column*> cols = takingColumns(p);
    const DW_Column& first = *cols[0];
    const DW_Column& second = *cols[1];
    const DW_Column* tcFirst = templateColumnOf(first);
    bool numberedField = false;
    const bool numbered = holdsAutoNumber(first, tcFirst, &numberedField) && (resetList || numberedField);
    // Only the template material's numbered styles are named: a paragraph naming a
    // style that was never made would lose its template's looks.
    const std::string numberedName = DW_UtilMakeTemplateName(name, 0, 9);
    const std::string styleName = numbered && numberedStyles.count(numberedName) ? numberedName : name;
    const std::string savedName = currentName;
    currentName = styleName;
    if (numbered) incrementSeries = true;
    std::vector<WpTabStop> tabs;
    if (hangingLayout(p, templ, ruler, text, para, templateColumnOf, &tabs)) textBead("\t");
    dumpColumn(first, tcFirst, materialAttrs(), largest);
    textBead("\t");
    dumpColumn(second, templateColumnOf(second), materialAttrs(), largest);
    currentName = savedName;
    hangingTabs = &tabs;
    mark(styleName, WpBorderGroup{});
    hangingTabs = nullptr;
  }

  // A hanging indent in the template material: its style, with the indents and tab
  // stops the content's paragraphs take, and a style for each of its columns. With
  // style glossaries a first column that holds an automatic number gives a second,
  // numbered style, whose label counts on where the first one's only shows the
  // number.
  template <class Fill, class CellStyle>
  void dumpTemplateHangingIndent(const DW_Paragraph& p, const std::string& name, const DW_Ruler& ruler,
                                 WpTextGroup* text, WpParaGroup* para, int* largest, Fill fill, CellStyle cellStyle,
                                 const WpBorderGroup& border) {
    auto none = [](const DW_Column&) -> const DW_Column* { return nullptr; };
    const DW_Column& first = *takingColumns(p)[0];
    bool numberedField = false;
    const int passes = opt.styleGlossaries && footnoteMode != 3 && isGlossaryColumn(first, nullptr) &&
                               holdsAutoNumber(first, nullptr, &numberedField)
                           ? 2
                           : 1;
    const std::string savedName = currentName;
    const bool savedIncrement = incrementSeries;
    std::vector<WpTabStop> tabs;
    hangingLayout(p, nullptr, ruler, text, para, none, &tabs);
    for (int pass = 1; pass <= passes; ++pass) {
      const bool numbered = pass == 2;
      const std::string styleName = numbered ? DW_UtilMakeTemplateName(name, 0, 9) : name;
      currentName = styleName;
      if (passes == 2) incrementSeries = numbered;
      auto* s = static_cast<EdStyleBead*>(bead(ED_STYLE));
      hangingTabs = &tabs;
      WpStyleRec* r = fill(s->attrs, edNormalizePooledStyleAttrsSize);
      hangingTabs = nullptr;
      appendStyle(s, r, styleName, styleGlossary(p));
      if (numbered) numberedStyles.insert(styleName);
      dumpTableRow(p, nullptr, styleName, ruler, 2, *para, largest, cellStyle, border, none);
    }
    incrementSeries = savedIncrement;
    currentName = savedName;
  }

  // The left and right border of the column at position pos (from 1) of n, for the
  // first line (0) or the following ones (1): the last alignment record of the
  // paragraph (else of its template) that covers the line gives the column's stop
  // pair; missing borders are the column's even share, 1638 apart from neighbours.
  // False when no record covers the line.
  bool columnBorders(const DW_Paragraph& p, const DW_Paragraph* templ, const DW_Ruler& ruler, int pos, int n,
                     int line, int* left, int* right) const {
    const std::vector<DW_AlignRec>& aligns = p.aligns.empty() && templ ? templ->aligns : p.aligns;
    *left = *right = -1;
    bool given = false;
    auto stop = [&](const std::pair<int, int>& s) {
      for (const DW_Tab& t : ruler.tabs)
        if (s.second && t.name == s.second) return t.position;
      return s.first;
    };
    for (const DW_AlignRec& a : aligns) {
      if (line < a.first || line > a.last) continue;
      size_t i = 2 * static_cast<size_t>(pos - 1);
      if (a.stops.size() < i + 2) continue;
      *left = std::clamp(stop(a.stops[i]), 0, kFull);
      *right = std::clamp(stop(a.stops[i + 1]), 0, kFull);
      given = true;
    }
    if (*left <= 0) *left = static_cast<int>(static_cast<long>(pos - 1) * kFull / n);
    if (*right == -1 || *right == 0 || *right == kFull || *right < *left)
      *right = pos == n ? kFull : std::max(*left, static_cast<int>(static_cast<long>(pos) * kFull / n) - 1638);
    return given;
  }

  template <class Mark, class TemplateColumn>
  void dumpTableRow(const DW_Paragraph& p, const DW_Paragraph* templ, const std::string& name, const DW_Ruler& ruler,
                    int taking, WpParaGroup& para, int* largest, Mark mark, const WpBorderGroup& border,
                    TemplateColumn templateColumnOf) {
    if (mode != 1) append(bead(ED_ROW_START));
    double rowWidth = static_cast<double>(contentWidth) * ruler.width / kFull;
    int cellStart = 0, pos = 0;
    EdCellEndBead* last = nullptr;
    WpParaGroup kept = para;
    for (const DW_Column& c : p.columns) {
      if (c.co.rt == 2) continue;
      ++pos;
      int left0, right0, left1, right1;
      columnBorders(p, templ, ruler, pos, taking, 0, &left0, &right0);
      if (!columnBorders(p, templ, ruler, pos, taking, 1, &left1, &right1)) left1 = left0;
      const DW_Column* tc = templateColumnOf(c);
      dumpColumn(c, tc, materialAttrs(), largest);
      // The cell's indents, measured from its start.
      WpParaGroup& g = para;  // the mark's paragraph group
      g.v.firstIndent = ofWidth(rowWidth, left0 - cellStart);
      g.v.leftIndent = ofWidth(rowWidth, left1 - cellStart);
      g.v.rightIndent = 0;
      g.paraMask |= WP_PM_FIRSTINDENT | WP_PM_LEFTINDENT | WP_PM_RIGHTINDENT;
      mark(columnName(name, mode == 1 ? c.order : tc ? tc->order : 0), WpBorderGroup{});
      g = kept;
      if (mode == 1) {
        cellStart = right0;
        continue;
      }
      auto* cell = static_cast<EdCellEndBead*>(bead(ED_CELL_END));
      int width = ofWidth(rowWidth, right0 - cellStart);
      cell->attrs->width = width < 1 ? 2000 : width;
      cell->attrs->border = border;
      append(cell);
      last = cell;
      cellStart = right0;
    }
    if (last) last->cellFlags |= ED_CELL_LASTINROW;
  }

  void dumpPageBreak(const DW_PageBreak& pg, const Walk& w) {
    if (mode == 1) return;
    auto* b = static_cast<EdPageBreakBead*>(bead(ED_PAGE_BREAK));
    b->kind = pg.ty == 4 ? 1 : pg.ty == 6 ? 2 : 0;
    append(b);
    EdSectionBead* s = sectionFor(w.ruler ? *w.ruler : docRuler);
    if (pg.pn != 0) s->pageNumVal = pg.pn, s->pageNumCtl = 1;
    if (pg.pfGiven) pageNumberFormat(s, pg.pf);
    if (pg.pn != 0 || pg.pfGiven) outSection(s, false);
    else EdFreeBead(wp, s);
  }

  static void pageNumberFormat(EdSectionBead* s, const std::string& pf) {
    // No separator, in a section that shows no section number (the converted
    // document's are all such), is the "-" that the reader gives a section whose
    // statement names none: the separator shows nowhere there, and the saved section
    // then holds what any other section of the format holds.
    const char* none = s->sectNumFmt == -1 ? "-" : "";
    if (pf == "#s") {
      s->sectNumCtl = 1, s->sectNumVal = -1;
      std::strcpy(s->sectPageSep, none);
    } else if (pf == "#s-#n") {
      s->sectNumCtl = 1, s->sectNumVal = 0;
      std::strcpy(s->sectPageSep, "-");
    } else {
      s->sectNumCtl = 0, s->sectNumVal = 0;
      std::strcpy(s->sectPageSep, none);
    }
  }

  void dumpInstance(const DW_Instance& i, const Walk& w) {
    switch (i.kind) {
      case DW_INST_PARAGRAPH: dumpParagraph(*i.paragraph, w); break;
      case DW_INST_PAGE_BREAK: dumpPageBreak(*i.pageBreak, w); break;
      case DW_INST_INSET: dumpInset(*i.inset); break;
      case DW_INST_COLUMN_BREAK:
        if (mode != 1) {
          // A break alone asks for no section of its own: it moves the text after it
          // to the next column of the section that text is in, where a section
          // closed after it would end the columns with the break.
          const bool since = beadsSinceSection;
          append(bead(ED_COLUMN_BREAK));
          beadsSinceSection = since;
        }
        break;
      case DW_INST_CHOICES: break;
    }
  }

  void dumpSubstances(const std::vector<DW_Substance>& list, const Walk& w) {
    for (const DW_Substance& s : list) {
      if (s.region) {
        if (++depth == 1) stylePresent = false;
        dumpRegion(*s.region, w);
        --depth;
      } else if (s.instance) {
        dumpInstance(*s.instance, w);
      }
    }
    if (mode == 1 && depth == 1 && !stylePresent && !w.name.empty()) {
      auto* st = static_cast<EdStyleBead*>(bead(ED_STYLE));
      WpStyleRec* r = st->attrs;
      r = rulerTabs(r, w.ruler ? *w.ruler : docRuler, edNormalizePooledStyleAttrsSize);
      r->styleName = WpStyleName(wp, styleNick(w.name).c_str());
      r->parentName = WpStyleName(wp, kRevupDefaultStyle);
      st->attrs = r;
      append(st);
      stylePresent = true;
    }
  }

  // A section of the first level starts a new section, its number restarting at the
  // label start (1 after a reset) or else going on from the one before; the counted
  // sequences then count it, silently.
  void sectionBump(const DW_Ruler& ruler) {
    EdSectionBead* s = sectionFor(ruler);
    const int restart = labelStart != -1 ? labelStart : resetList ? 1 : -1;
    if (restart != -1) s->sectNumCtl = 2, s->sectNumVal = restart;
    else s->sectNumCtl = 1;
    outSection(s, true);
    for (const DW_HodgePodge& h : mash.hodgePodges) {
      if (!h.sequence || !h.sequence->ns) continue;
      const std::string counted = seriesNick(DW_UtilMakeTemplateName(h.sequence->sn, 0, 8));
      field(fieldStart(0), seriesMethod(counted, true, labelStart, false, 1), nullptr, nullptr);
    }
  }

  void dumpRegion(const DW_Region& region, const Walk& outer) {
    Walk w = outer;
    const DW_Region* templ = nullptr;
    if (mode != 1 && !(region.rs.templateKind == 3 && region.rs.td.kind)) templ = templateRegion(outer.templ, region.rs.nm);
    DW_Ruler current;
    bool haveRuler = false;
    const DW_Ruler& parent = outer.ruler ? *outer.ruler : docRuler;
    if (region.ru) {
      current = mode == 1 ? *region.ru : nest(*region.ru, parent);
      w.ownRuler = true;
      haveRuler = true;
    } else if (templ && templ->ru) {
      current = nest(*templ->ru, parent);
      w.ownRuler = false;
      haveRuler = true;
    }
    if (mode == 1 && region.rs.named) w.name = region.rs.tn;
    else if (templ && templ->rs.named) w.name = templ->rs.tn;
    if (region.rs.named || (templ && templ->rs.named)) paragraphOrder = -1;
    if (templ) w.templ = templ;
    else if (mode == 1) w.templ = &region;
    // Section, list and footnote templates: their series in the template material,
    // and in the content the numbering state their labels count with.
    int type = region.rs.templateKind == 3 && region.rs.td.kind ? (region.rs.td.kind <= 2 ? region.rs.td.kind : 0)
               : region.rs.named ? region.rs.td.kind
               : templ ? templ->rs.td.kind : 0;
    if (mode == 1) dumpSeries(region);
    if (type == 1 || type == 2) {
      incrementSeries = true;
      if (region.rs.templateKind == 3) {
        resetList = true;
        if (region.rs.td.labelLevel > 0) labelStart = region.rs.td.labelLevel;
      }
    }
    // The level of a section or list template names its styles and is the outline
    // level of its paragraphs.
    auto levelOf = [](const DW_Region* r) {
      return r && (r->rs.named || r->rs.templateKind == 3) && r->rs.td.kind <= 2 && r->rs.td.labelLevel > 0
                 ? r->rs.td.labelLevel
                 : 0;
    };
    bool bump = false;
    if (type == 1 && region.rs.templateKind != 3) {
      int level = mode == 3 && levelOf(templ) ? levelOf(templ) : levelOf(&region);
      if (!level) level = 1;
      bump = level == 1 && mode != 1;
      w.name = DW_UtilMakeTemplateName(w.name, level, 1);
      w.level = level - 1;
    } else if (type == 2 && region.rs.templateKind != 3) {
      int n = templ && templ->rs.named ? levelOf(templ) : region.rs.named ? levelOf(&region) : 0;
      if (n > 1) {
        w.name = DW_UtilMakeTemplateName(w.name, n - 1, 1);
        w.level = n - 1;
      } else {
        w.level = templ && n == 1 ? 0 : 1;
      }
    }
    bool change = haveRuler && changesSection(outer.ruler, current, opt.ignoreMargins);
    if (haveRuler) w.ruler = &current;
    // A section bead ends the section before it: the material so far keeps the
    // outer ruler, the region's content its own.
    if (change) outSection(sectionFor(parent), false);
    if (bump) sectionBump(haveRuler ? current : parent);
    if (footnoteMode == 3) {
      auto* start = static_cast<EdNamedStartBead*>(bead(ED_FOOTNOTE_START));
      std::snprintf(start->name, sizeof start->name, "%d", region.rs.fr);
      append(start);
    }
    dumpSubstances(region.substances, w);
    if (type == 1 || type == 2) labelStart = -1;
    if (footnoteMode == 3) append(bead(ED_FOOTNOTE_END));
    if (change) outSection(sectionFor(current), false);
  }

  void dumpMaterial(const DW_Material& m) {
    if (m.h1) {
      const DW_Header1& h = *m.h1;
      EdSectionBead* s = defaultSection;
      int tw = h.tw > 0 ? h.tw : 8500, th = h.th > 0 ? h.th : 11000;
      s->pageWidth = mash.landscape ? th : tw;
      s->pageHeight = mash.landscape ? tw : th;
      s->orientation = mash.landscape ? 1 : 0;
      if (h.pfGiven) pageNumberFormat(s, h.pf);
      language = h.la >= 2 && h.la <= 16 ? h.la : 1;
      footnotePosition = h.tf == 1 ? 1 : 0;
    }
    if (mode == 1) {
      // The styles every converted document holds: "Normal", "Default" and the
      // "main" series, whether the template material gave its defaults or not.
      if (m.h2 || m.at) {
        WpStyleRec* r = defaultStyle->attrs;
        int size = r->text.v.size ? r->text.v.size : 12;
        if (m.at) {
          textAttrs(&r->text, *m.at, wp, nullptr);
          if (m.at->sz != -1) size = DW_CvtFontSize(m.at->sz);
        }
        if (m.h2) {
          DW_ParaRec w;
          w.il = m.h2->il;
          w.iw = m.h2->iw;
          spacing(&r->para, w, size);
          if (m.h2->ju != -1) {
            r->para.v.paraFlags =
                static_cast<uint16_t>((r->para.v.paraFlags & ~WP_PF_JUSTIFY) | (justification(m.h2->ju) << 3));
            r->para.paraMask |= WP_PM_JUSTIFY;
          }
        }
      }
      auto* normal = static_cast<EdStyleBead*>(bead(ED_STYLE));
      WpLoadSaneStyleDefaults(wp, normal->attrs);
      normal->attrs->styleName = WpStyleName(wp, normalName.c_str());
      append(normal);
      append(defaultStyle);
      seriesFromName(XLT("main"), true);
    }
    Walk w;
    dumpSubstances(m.substances, w);
  }

  // --- Numbering series -------------------------------------------------------------
  EdSeriesBead* seriesFromName(const std::string& name, bool create) {
    std::string n = name.substr(0, 30);
    for (EdSeriesBead* b : seriesList)
      if (n == b->name) return b;
    if (!create) return nullptr;
    auto* b = static_cast<EdSeriesBead*>(bead(ED_SERIES));
    std::snprintf(b->name, sizeof b->name, "%s", n.c_str());
    append(b);
    seriesList.push_back(b);
    return b;
  }
  static int numberStyle(int c) { return c == 'A' ? 1 : c == 'a' ? 2 : c == 'I' ? 3 : c == 'i' ? 4 : 0; }
  static std::string seriesMethod(const std::string& name, bool increment, int setValue, bool display, int level) {
    std::string m = "series " + quoted(name);
    if (setValue != -1) m += " -set " + std::to_string(setValue);
    else if (!increment) m += " -noIncrement";
    if (level) m += " -level " + std::to_string(level);
    if (!display) m += " -noDisplay";
    return m;
  }
  std::string seriesNick(const std::string& name) { return seriesNicks.get(DW_UtilMakeReadableName(name, opt)); }
  std::string glossNick(const std::string& name) {
    std::string readable = DW_UtilMakeReadableName(name, opt);
    if (opt.inheritTemplates && readable.find(':') != std::string::npos) readable = readable.substr(readable.rfind(':') + 1);
    return glossNicks.get(readable).substr(0, 30);
  }
  // The series of a section, list or footnote template of the template material.
  void dumpSeries(const DW_Region& r) {
    const DW_Descriptor& d = r.rs.td;
    if (d.kind != 1 && d.kind != 2 && d.kind != 6) return;
    int level = d.kind == 6 ? 0 : d.labelLevel - 1;
    if (level < 0 || level > 9) return;
    EdSeriesBead* b = seriesFromName(d.kind == 6 ? "Footnote$" : r.rs.tn, true);
    b->formats[level] = numberStyle(d.numberType);
    if (level == 0) {
      std::snprintf(b->leader, sizeof b->leader, "%s", d.prefix.c_str());
      std::snprintf(b->trailer, sizeof b->trailer, "%s", d.suffix.c_str());
    } else {
      b->multiLevel = 1;
    }
    if (d.kind != 6) {
      b->from[level] = d.repeatFrom > 0 ? d.repeatFrom - 1 : 0;
      std::snprintf(b->seps[level], sizeof b->seps[level], "%s", d.middle.c_str());
    }
  }
  void sequenceContents(const DW_Sequence& q, int setValue, const WpTextGroup* attrs) {
    static const std::string blank = " ";
    std::string counted = DW_UtilMakeTemplateName(q.sn, 0, 8);
    field(fieldStart(ED_FLD_OUTDATED), seriesMethod(seriesNick(counted), false, -1, true, 1), &blank, attrs);
    if (q.labelGiven) textBead(q.label, attrs);
    field(fieldStart(ED_FLD_OUTDATED), seriesMethod(seriesNick(q.sn), true, setValue, true, 1), &blank, attrs);
  }
  void dumpSequence(const DW_Sequence& q) {
    EdSeriesBead* b = seriesFromName(q.sn, true);
    b->formats[0] = numberStyle(q.numberType);
    if (!q.ns) return;
    std::string counted = DW_UtilMakeTemplateName(q.sn, 0, 8);
    EdSeriesBead* c = seriesFromName(seriesNick(counted), true);
    c->formats[0] = b->formats[0];
    auto* g = static_cast<EdGlossaryStartBead*>(bead(ED_GLOSSARY_START));
    std::snprintf(g->name, sizeof g->name, "%s", glossNick(counted).c_str());
    append(g);
    sequenceContents(q, -1, nullptr);
    append(bead(ED_GLOSSARY_END));
  }
  const DW_Sequence* sequenceWithGlossary(const std::string& name) const {
    for (const DW_HodgePodge& h : mash.hodgePodges)
      if (h.sequence && h.sequence->ns && h.sequence->sn == name) return h.sequence.get();
    return nullptr;
  }
  // A numbering label: the series of the template the paragraph belongs to.
  void numberingLabel(const WpTextGroup& g) {
    std::string base = currentName.substr(0, currentName.find('!'));
    if (base.empty() || !seriesFromName(base, false)) return;
    if (resetList && labelStart == -1) labelStart = 1, resetList = false;
    std::string value = labelStart == -1 ? " " : std::to_string(labelStart);
    field(fieldStart(ED_FLD_OUTDATED), seriesMethod(base, incrementSeries, labelStart, true, 0), &value, &g);
    if (mode != 1) incrementSeries = false, labelStart = -1, resetList = false;
  }

  // --- Insets -------------------------------------------------------------------
  const DW_LocalInset* localInset(const std::string& name) const {
    for (const DW_LocalInset& l : mash.localInsets)
      if (l.name == name) return &l;
    return nullptr;
  }
  void dumpMacrosInset(const DW_LocalInset* l) {
    if (!l) {
      notices->fail(DW_ERR_INSET);
      return;
    }
    DW_LineInput in;
    DW_StartMember(&in, archiveBytes, l->member);
    while (DW_InputLine(&in)) {
      textBead(in.line);
      append(bead(ED_PARAGRAPH));
    }
  }
  void dumpInset(const DW_Inset& inset) {
    if (mode == 1) return;
    const DW_DocReference* ref = nullptr;
    for (const DW_DocReference& r : mash.docReferences)
      if (r.number == inset.rec.in) ref = &r;  // the newest of a number wins
    if (!ref) {
      notices->fail(DW_ERR_NO_INSET);
      return;
    }
    const DW_LocalInset* local = localInset(ref->name);
    int docType = local ? local->docType : ref->name.empty() ? 166 : ref->name.back() == 'g' ? 201
                                                              : ref->name.back() == 's' ? 203 : 166;
    if (docType == 204) {
      dumpMacrosInset(local);
      return;
    }
    std::string name = ref->name, view;
    if (!inset.rec.vnGiven) {
      if (local && inset.at) insetAttrs[local] = *inset.at;
    } else {
      view = inset.rec.vn;
      for (const DW_LocalInset& l : mash.localInsets)
        if (l.secondName == "*" + view + ".kg") {
          local = &l;
          docType = l.docType;
          name = l.name;
          view.clear();
          break;
        }
    }
    EdFieldStartBead* f = fieldStart(ED_FLD_EDITABLE | ED_FLD_OUTDATED, local ? 7 : 6);
    f->block[1] = docType;
    f->block[2] = DW_UtilGetAppTypeFromDocType(docType);
    std::string method = (local ? "local_inset " : "link ") + quoted(name);
    if (!view.empty()) method += " -view " + quoted(view);
    if (docType == 203) method += " -shrinkToFit";
    field(f, method, nullptr, nullptr);
    if (docType == 201) {
      auto* p = static_cast<EdParagraphBead*>(bead(ED_PARAGRAPH));
      if (inset.rec.ju != -1) {
        p->attrs->para.v.paraFlags = static_cast<uint16_t>(justification(inset.rec.ju) << 3);
        p->attrs->para.paraMask |= WP_PM_JUSTIFY;
      }
      append(p);
    }
  }
  // The member's bytes in the current form of its kind, or false when they do not
  // convert.
  bool convertLocalInset(const DW_LocalInset& l, std::string* data) {
    std::string_view bytes = archiveBytes.substr(static_cast<size_t>(l.member.offset), static_cast<size_t>(l.member.size));
    switch (l.docType) {
      case 201: {
        // The graphics codec reads the older revision from memory and writes the
        // current one to memory: no file is made on the way.
        std::string text(bytes);
        GE ge{};
        CvtState st;
        mlInit(&ge, &st);
        st.fileName = nullptr;
        st.inSize = static_cast<int32_t>(text.size());
        kvDefaultSerifFont = "Times new Roman";
        bool ok = text.size() < 0x7fffffff && grRead(&ge, &st, text.c_str(), 0) == 0;
        if (ok) {
          mlCleanupCvt(&ge, &st);
          mlInit(&ge, &st);
          st.fileName = nullptr;
          uint8_t* out = nullptr;
          int length = 0;
          ok = grWrite(&ge, &st, &out, &length) == 0;
          if (ok) data->assign(reinterpret_cast<const char*>(out), static_cast<size_t>(length));
          gfree(&ge, out);
          st.outStart = st.outPos = st.outEnd = nullptr;
        }
        mlFreeDocument(&ge);
        mlCleanupCvt(&ge, &st);
        return ok;
      }
      case 203: {
        AFileInfo info{};
        info.docType = 203;
        info.version = 2;
        char line[A_HEADER_LINE_SIZE];
        AFileHeaderFromInfo(&info, line);
        *data = std::string(line) + "\n";
        auto found = insetAttrs.find(&l);
        size_t start = 0;
        while (start < bytes.size()) {
          size_t nl = bytes.find('\n', start);
          std::string_view row = bytes.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
          start = nl == std::string_view::npos ? bytes.size() : nl + 1;
          std::string out(row);
          if (found != insetAttrs.end()) rewriteSymbols(&out, found->second);
          *data += out;
          if (nl != std::string_view::npos) *data += "\n";
        }
        AFileEnderFromInfo(&info, line);
        *data += "\n" + std::string(line) + "\n";
        return true;
      }
      case 150: {
        // Two lines of heading, then lines of at most 80 characters and their line feed.
        size_t at = 0;
        for (int skip = 0; skip < 2 && at < bytes.size(); skip++) {
          size_t nl = bytes.find('\n', at);
          at = nl == std::string_view::npos ? bytes.size() : nl + 1;
        }
        data->clear();
        while (at < bytes.size()) {
          std::string_view rest = bytes.substr(at);
          size_t nl = rest.substr(0, 81).find('\n');
          size_t n = nl == std::string_view::npos ? std::min<size_t>(rest.size(), 80) : nl + 1;
          *data += DW_UtilDecodeHex6(rest.substr(0, n));
          at += n;
        }
        return true;
      }
      default:
        data->assign(bytes);
        return true;
    }
  }
  static void rewriteSymbols(std::string* line, const DW_Attrs& a) {
    char f1[256] = "", f2[256] = "", rest[256] = "";
    int n[10] = {14, 14, 14, 14, 14, 14, 14, 14, 0, 1};
    if (line->size() > 200) return;
    int got = std::sscanf(line->c_str(), "Symbols -%255[^-]- -%255[^-]- %d %d %d %d %d %d %d %d %d %d %255s", f1, f2,
                          &n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &n[6], &n[7], &n[8], &n[9], rest);
    if (got < 7) return;
    // Values the line does not give: 14, 14, 0 and 1 for the seventh to tenth.
    const int missing[] = {14, 14, 0, 1};
    for (int i = std::max(got - 2, 6); i < 10; i++) n[i] = missing[i - 6];
    if (got < 13) rest[0] = 0;
    int sixth = 0;
    std::string attrs = DW_UtilConvertSSAttrs(f1, a, &sixth);
    char out[1024];
    std::snprintf(out, sizeof out, "Symbols -%s- -%s- %d %d %d %d %d %d %d %d %d %d %s", attrs.c_str(), f2, n[0], n[1],
                  n[2], n[3], n[4], sixth, n[6], n[7], n[8], n[9], rest);
    *line = out;
  }
  void dumpLocalInsets() {
    for (const DW_LocalInset& l : mash.localInsets) {
      if (l.docType == 204) continue;
      if (l.docType == 201) {
        bool sound = false;
        for (const DW_LocalInset& o : mash.localInsets) sound = sound || (o.docType == 150 && o.name == l.name);
        if (sound) continue;
      }
      std::string data;
      if (!convertLocalInset(l, &data)) throw DW_Error{DW_ERR_INSET_FATAL};
      auto* o = static_cast<EdObjectBead*>(bead(ED_OBJECT));
      std::snprintf(o->name, sizeof o->name, "%s", (l.secondName.empty() ? l.name : l.secondName).c_str());
      o->docType = l.docType;
      o->appType = DW_UtilGetAppTypeFromDocType(l.docType);
      o->isBinary = l.docType == 150;
      o->dataLen = static_cast<uint32_t>(data.size());
      o = edNormalizeObjectBeadSize(wp, o);
      std::memcpy(EdBeadData(o), data.data(), data.size());
      append(o);
    }
  }

  // --- Page format, headers and footers ------------------------------------------
  static std::string hfName(int n) { return "_KV_HF_" + std::to_string(n); }
  void hdrFtrEntries() {
    const DW_PageFormat& p = mash.pfa;
    for (int k : {0, 2, 4, 6}) {
      for (int footer = 0; footer < 2; footer++) {
        if (!(footer ? p.footerGiven[k] : p.headerGiven[k])) continue;
        int base = footer ? WP_HF_ODD_FOOTER : WP_HF_ODD_HEADER;
        // Entries in order: odd pages, even pages, first page, last page.
        int entry = k == 0 ? base + 2 : k == 4 ? base + 1 : base;
        defaultSection->hdrFtrMode[entry] = k == 0 || k == 4 ? 2 : 1;
        std::snprintf(defaultSection->hdrFtrName[entry], sizeof defaultSection->hdrFtrName[entry], "%s",
                      hfName(k + footer).c_str());
        if (k == 2) defaultSection->hdrFtrMode[base + 1] = 0;
      }
    }
  }
  std::string hdrFtrStyle() const { return XLT2("Style name", kRevupHdrFtrStyle); }
  void dumpHdrFtrStyle() {
    auto* st = static_cast<EdStyleBead*>(bead(ED_STYLE));
    WpStyleRec* r = edNormalizePooledStyleAttrsSize(wp, st->attrs, 2);
    r->styleName = WpStyleName(wp, hdrFtrStyle().c_str());
    r->parentName = WpStyleName(wp, normalName.c_str());
    r->para.v.firstIndent = r->para.v.leftIndent = r->para.v.rightIndent = 0;
    r->para.v.preParaSpacing = r->para.v.postParaSpacing = 0;
    r->para.paraMask |= WP_PM_FIRSTINDENT | WP_PM_LEFTINDENT | WP_PM_RIGHTINDENT | WP_PM_PRESPACING | WP_PM_POSTSPACING;
    r->localTabs = 1;
    r->numTabs = 2;
    WpTabStop* tabs = WpRecTabs(r);
    tabs[0] = WpTabStop{};
    tabs[0].tabKind = 2;
    tabs[0].position = contentWidth / 2;
    tabs[1] = WpTabStop{};
    tabs[1].tabKind = 1;
    tabs[1].position = contentWidth;
    for (WpTabStop* t : {&tabs[0], &tabs[1]}) {
      t->decimalChar = '.';
      std::strcpy(t->leader, " ");
    }
    st->attrs = r;
    append(st);
  }
  // The attributes of a header or footer part's attribute word.
  WpTextGroup hfAttrs(unsigned long word) {
    DW_Attrs a;
    if (word & 3) a.bl = 1;
    if (word & 0xc0) a.it = 1;
    a.ul = static_cast<int>((word >> 2) & 15);
    a.sz = static_cast<int>((word >> 19) & 31);
    int face = static_cast<int>((word >> 24) & 15);
    a.fo = face == 5 ? 5 : face;
    a.co = static_cast<int>((word >> 28) & 15);
    WpTextGroup g{};
    textAttrs(&g, a, wp, nullptr);
    g.textMask = WP_TM_ALL;
    return g;
  }
  void hfField(const std::string& method, const WpTextGroup& g) {
    static const std::string garbage = "garbage";
    field(fieldStart(ED_FLD_OUTDATED), method, &garbage, &g);
  }
  void dumpHFText(const DW_PfaSlot& part) {
    const std::string& t = part.text;
    if (t.empty()) return;
    WpTextGroup g = hfAttrs(part.attrs);
    size_t at = 0;
    bool quoted = false;
    for (size_t i = 0; i < t.size(); i++) {
      if (t[i] == '"') quoted = !quoted;
      if (t[i] != '#' || quoted) continue;
      textBead(t.substr(at, i - at), &g);
      char code = i + 1 < t.size() ? t[i + 1] : 0;
      size_t next = i + 2;
      auto digits = [&](int* n) {
        bool any = false;
        *n = 0;
        for (int k = 0; k < 2 && next < t.size() && std::isdigit(static_cast<unsigned char>(t[next])); k++, next++)
          *n = *n * 10 + (t[next] - '0'), any = true;
        return any;
      };
      int n = 0;
      switch (code) {
        case 'p': hfField("page_number", g); break;
        case 'c': hfField("page_count", g); break;
        case 'd': hfField("date " + std::to_string(digits(&n) ? n - 1 : 0), g); break;
        case 't': hfField("time " + std::to_string(digits(&n) ? n : 1), g); break;
        case 'l': hfField("var_string \"UpdateDate$\"", g), next = std::min(next + 1, t.size()); break;
        case 'n': hfField("var_string \"DocName$\"", g); break;
        case 's': next = std::min(next + 1, t.size()); break;
        default: textBead("#", &g); return;
      }
      at = next;
      i = next - 1;
    }
    if (at < t.size()) textBead(t.substr(at), &g);
  }
  void hfParagraph() {
    auto* p = static_cast<EdParagraphBead*>(bead(ED_PARAGRAPH));
    std::string style = hdrFtrStyle();
    p->attrs->styleName = WpStyleName(wp, style.c_str());
    if (opt.deleteUnusedStyles) usedStyles.insert(style);
    append(p);
  }
  void dumpHFTexts() {
    const DW_PageFormat& p = mash.pfa;
    for (int k : {0, 2, 4, 6}) {
      for (int footer = 0; footer < 2; footer++) {
        bool given = footer ? p.footerGiven[k] : p.headerGiven[k];
        int count = given ? (footer ? p.footerLines[k] : p.headerLines[k]) : 0;
        // A paragraph of its own stands only inside a header or footer flow.
        if (!given) continue;
        auto* start = static_cast<EdNamedStartBead*>(bead(ED_HDRFTR_START));
        std::snprintf(start->name, sizeof start->name, "%s", hfName(k + footer).c_str());
        append(start);
        if (count == 0) hfParagraph();
        int first = footer ? 3 : 0;
        bool swap = k == 4 && documentStart->facingPages;
        for (int line = 0; line < count; line++) {
          dumpHFText(p.slots[first + (swap ? 2 : 0)][line][k]);
          textBead("\t");
          dumpHFText(p.slots[first + 1][line][k]);
          textBead("\t");
          dumpHFText(p.slots[first + (swap ? 0 : 2)][line][k]);
          hfParagraph();
        }
        append(bead(ED_HDRFTR_END));
      }
    }
  }

  // --- Footnotes, continuation documents, the macro hook ---------------------------
  void dumpFootnoteTitle() {
    const DW_Region* c = mash.closing.get();
    if (!c || c->substances.empty() || !c->substances[0].instance) return;
    auto* g = static_cast<EdGlossaryStartBead*>(bead(ED_GLOSSARY_START));
    std::snprintf(g->name, sizeof g->name, "%s", "EndnoteBar@");
    append(g);
    Walk w;
    dumpInstance(*c->substances[0].instance, w);
    append(bead(ED_GLOSSARY_END));
  }
  void dumpFootnotes() {
    const DW_Region* c = mash.closing.get();
    if (!c) return;
    footnoteMode = 3;
    Walk w;
    for (size_t i = 0; i < c->substances.size(); i++) {
      const DW_Substance& s = c->substances[i];
      if (i == 0 && s.instance) continue;
      if (s.region) dumpRegion(*s.region, w);
      else if (s.instance) dumpInstance(*s.instance, w);
    }
    footnoteMode = 0;
  }
  void dumpContDocs() {
    for (const std::string& name : mash.continuationDocs) {
      if (name.empty()) continue;
      EdFieldStartBead* f = fieldStart(ED_FLD_EDITABLE | ED_FLD_OUTDATED, 6);
      f->block[1] = 200;
      f->block[2] = 1;
      field(f, "link " + quoted(name), nullptr, nullptr);
    }
  }

  void init() {
    const DW_Material* c = mash.content.get();
    const DW_Material* t = mash.templates.get();
    // The width the page is printed across, as its sections have it: a landscape
    // page's fractions are of its long side, not of the upright page's width.
    const auto* h1 = c && c->h1 ? c->h1.get() : t && t->h1 ? t->h1.get() : nullptr;
    if (h1) pageWidth = mash.landscape ? (h1->th > 0 ? h1->th : 11000) : h1->tw;
    if (pageWidth <= 0) pageWidth = 8500;
    if (mash.pfa.present) lMargin = mash.pfa.lMargin, rMargin = mash.pfa.rMargin;
    contentWidth = std::max(0, pageWidth - lMargin - rMargin);
    if (c && c->ru) docRuler = *c->ru;
    else if (t && t->ru) docRuler = *t->ru;
    docRuler.left = std::clamp(docRuler.left, 0, kFull);
    if (docRuler.width > kFull - docRuler.left) docRuler.width = kFull - docRuler.left;
    defaultSection = static_cast<EdSectionBead*>(bead(ED_SECTION));
    EdSetSectionDefaults(defaultSection, nullptr);
    defaultSection->topMargin = defaultSection->bottomMargin = 1000;
    // The document's own ruler always places the default section's margins.
    rulerToSection(docRuler, defaultSection, false);
    defaultStyle = static_cast<EdStyleBead*>(bead(ED_STYLE));
    WpStyleRec* r = defaultStyle->attrs;
    WpLoadSaneStyleDefaults(wp, r);
    r->styleName = WpStyleName(wp, kRevupDefaultStyle);
    r->parentName = WpStyleName(wp, normalName.c_str());
    defaultStyle->attrs = rulerTabs(r, docRuler, edNormalizePooledStyleAttrsSize);
  }

  void colors() {
    wp->numColors = 0;
    for (const ColorDef& c : kColors) WpAddColorDefToTable(wp, XLT(c.name), c.c, c.m, c.y, c.k);
    for (int i = 0; i < wp->numColors; i++) {
      auto* b = static_cast<EdColorBead*>(bead(ED_COLOR));
      b->def = wp->colorTable[i];
      append(b);
    }
    wp->numColors = 0;
  }

  void frame() {
    append(nullptr);
    auto* start = static_cast<EdDocumentStartBead*>(bead(ED_DOCUMENT_START));
    start->headerMargin = start->footerMargin = 250;
    const DW_Material* c = mash.content ? mash.content.get() : mash.templates.get();
    if (c && c->h1) {
      if (c->h1->ss == 1) start->allowWidowOrphan = 1;
      if (c->h1->hy == 1) start->hyphMethod = 0;
    }
    documentStart = start;
    if (mash.pfa.present) {
      const DW_PageFormat& p = mash.pfa;
      if (p.tMargin) defaultSection->topMargin = p.tMargin;
      if (p.bMargin) defaultSection->bottomMargin = p.bMargin;
      if (p.mControl) start->facingPages = 1;
      start->headerMargin = p.hDistance;
      start->footerMargin = p.fDistance;
      hdrFtrEntries();
    }
    append(start);
    append(bead(ED_STYLE_START));
    mode = 1;
    if (mash.templates) dumpMaterial(*mash.templates);
    colors();
    dumpHdrFtrStyle();
    mode = 3;
    dumpFootnoteTitle();
    mode = 1;
    for (const DW_HodgePodge& h : mash.hodgePodges)
      if (h.sequence) dumpSequence(*h.sequence);
    append(bead(ED_STYLE_END));
    wp->flowStart = wp->numBeads;
    append(bead(ED_FLOW_START));
    mode = 3;
    paragraphOrder = -1;
    if (mash.content) dumpMaterial(*mash.content);
    dumpContDocs();
    beadsSinceSection = true;
    outSection(static_cast<EdSectionBead*>(edCopyBead(wp, defaultSection)), false);
    wp->flowEnd = wp->numBeads;
    append(bead(ED_FLOW_END));
    dumpFootnotes();
    dumpLocalInsets();
    dumpHFTexts();
    if (!mash.macroHook.empty()) file->hookTable.emplace_back("DEFAULT", mash.macroHook);
  }

  // The styles that "-i" adds, right after the style section's start.
  void addNewStyles() {
    int at = 0;
    for (int i = 1; i < wp->numBeads; i++)
      if (wp->beads[i] && wp->beads[i]->beadClass == ED_STYLE_START) at = i;
    if (!at) throw DW_Error{DW_ERR_CORRUPT};
    std::vector<EdBead*> added;
    for (const std::string& name : newStyles) {
      auto* s = static_cast<EdStyleBead*>(bead(ED_STYLE));
      std::string parent = name.substr(name.rfind(':') + 1);
      s->attrs->styleName = WpStyleName(wp, name.c_str());
      s->attrs->parentName = WpStyleName(wp, parent.c_str());
      if (WpAttrsHeader* r = EdBeadAttrs(s)) EdSetBeadAttrs(s, EdAddPooledAttrs(wp, r));
      usedStyles.insert(parent);
      added.push_back(s);
    }
    if (added.empty()) return;
    size_t n = added.size();
    capacity = wp->numBeads + static_cast<int>(n) + 1;
    wp->beads = static_cast<EdBead**>(TaskRealloc(wp->task, wp->beads, size_t(capacity) * sizeof(EdBead*)));
    std::memmove(wp->beads + at + 1 + n, wp->beads + at + 1, size_t(wp->numBeads - at - 1) * sizeof(EdBead*));
    std::copy(added.begin(), added.end(), wp->beads + at + 1);
    wp->numBeads += static_cast<int>(n);
    wp->beads[wp->numBeads] = nullptr;
    wp->flowStart += static_cast<int>(n);
    wp->flowEnd += static_cast<int>(n);
  }

  void deleteUnusedStyles() {
    int start = 0, end = 0;
    for (int i = 1; i < wp->numBeads; i++) {
      if (!wp->beads[i]) continue;
      if (wp->beads[i]->beadClass == ED_STYLE_START && !start) start = i;
      if (wp->beads[i]->beadClass == ED_STYLE_END && !end) end = i;
    }
    if (!start || end < start) throw DW_Error{DW_ERR_CORRUPT};
    int out = start + 1, removed = 0;
    for (int i = start + 1; i < wp->numBeads; i++) {
      EdBead* b = wp->beads[i];
      if (i < end && b && b->beadClass == ED_STYLE) {
        const char* n = static_cast<EdStyleBead*>(b)->attrs->styleName;
        std::string name = n ? n : "";
        if (name != normalName && name != kRevupDefaultStyle && !usedStyles.count(name)) {
          EdFreeBead(wp, b);
          removed++;
          continue;
        }
      }
      wp->beads[out++] = b;
    }
    if (!removed) return;  // (the array may hold no slot past its last bead)
    wp->numBeads -= removed;
    wp->beads[wp->numBeads] = nullptr;
    wp->flowStart -= removed;
    wp->flowEnd -= removed;
  }

  // A later definition of a style the section already has (a template called
  // "Normal" or "Default", as a document converted before holds) gives its own
  // settings to the first, which keeps its name, its place and its parent: one
  // style per name, and no loop of parents.
  void mergeStyle(EdStyleBead* keep, EdStyleBead* later) {
    WpStyleRec* k = keep->attrs;
    WpStyleRec* l = later->attrs;
    WpMergeAttrs(wp, &l->text.v, l->text.textMask, &k->text.v);
    l->text.textMask |= k->text.textMask;
    WpMergeParaAttrs(wp, &l->para.v, l->para.paraMask, &k->para.v);
    l->para.paraMask |= k->para.paraMask;
    // Every template carries the document ruler's tab stops, which the default
    // style derived from "Normal" already holds: "Normal" keeps the tabs it has, so
    // that a document converted again gets the same "Normal".
    if (normalName == (k->styleName ? k->styleName : "") && !k->localTabs) {
      l->localTabs = 0;
      l->numTabs = 0;
    }
    if (!l->border.borderMask) l->border = k->border;
    if (!l->frame.frameType) l->frame = k->frame;
    l->styleName = k->styleName;
    l->parentName = k->parentName;
    if (!l->glossaryName) l->glossaryName = k->glossaryName;
    if (!l->nextStyleName) l->nextStyleName = k->nextStyleName;
    keep->attrs = l;
    later->attrs = k;
    EdFreeBead(wp, later);
  }

  // The style section in the order of a document's: the styles, the series, the
  // colours and the glossaries, each kind in the order made (the dump makes a
  // template's series and glossary where it stands among the styles).
  void settleStyleSection() {
    int start = 0, end = 0;
    for (int i = 1; i < wp->numBeads && !end; i++) {
      if (!wp->beads[i]) continue;
      if (wp->beads[i]->beadClass == ED_STYLE_START) start = i;
      if (wp->beads[i]->beadClass == ED_STYLE_END && start) end = i;
    }
    if (!start || !end) throw DW_Error{DW_ERR_CORRUPT};
    std::vector<EdBead*> kinds[4];
    std::map<std::string, EdStyleBead*> byName;
    for (int i = start + 1; i < end; i++) {
      EdBead* b = wp->beads[i];
      switch (b->beadClass) {
        case ED_STYLE: {
          auto* st = static_cast<EdStyleBead*>(b);
          const char* n = st->attrs->styleName;
          auto [at, fresh] = byName.emplace(n ? n : "", st);
          if (fresh) kinds[0].push_back(b);
          else mergeStyle(at->second, st);
          break;
        }
        case ED_SERIES: kinds[1].push_back(b); break;
        case ED_COLOR: kinds[2].push_back(b); break;
        default:
          // A glossary and everything up to its end.
          kinds[3].push_back(b);
          if (b->beadClass == ED_GLOSSARY_START)
            while (i + 1 < end && wp->beads[i]->beadClass != ED_GLOSSARY_END) kinds[3].push_back(wp->beads[++i]);
          break;
      }
    }
    int out = start + 1;
    for (const auto& kind : kinds)
      for (EdBead* b : kind) wp->beads[out++] = b;
    // Merged styles leave a gap: the beads after the section close it. Without one
    // the array is as full as before, and its end is no place to write.
    const int removed = end - out;
    if (removed == 0) return;
    std::memmove(wp->beads + out, wp->beads + end, size_t(wp->numBeads - end) * sizeof(EdBead*));
    if (!removed) return;  // (the array may hold no slot past its last bead)
    wp->numBeads -= removed;
    wp->beads[wp->numBeads] = nullptr;
    wp->flowStart -= removed;
    wp->flowEnd -= removed;
  }

  void close() {
    append(bead(ED_DOCVARS_START));
    append(bead(ED_DOCVARS_END));
    append(bead(ED_DOCUMENT_END));
    WpSetCreationVars(wp, XLT(kRevupCreator), WP_APP_NUMBER);
    WpSetUpdateVars(wp);
    KelData one = KvMakeStrData(-1, "1");
    WpSetDocVar(wp, "Emulate21@", one);
    KvFreeData(one);
    KelData lang = KvMakeStrData(-1, std::to_string(language).c_str());
    WpSetDocVar(wp, "Language@", lang);
    KvFreeData(lang);
    if (opt.inheritTemplates) addNewStyles();
    if (opt.deleteUnusedStyles) deleteUnusedStyles();
    settleStyleSection();
  }
};

}  // namespace

void DW_DumpDocument(WPX* wp, const DW_MainMashFile& mash, std::string_view archive, const DW_Options& options,
                     WpDocFile* file, DW_Notices* notices) {
  Dump d(wp, mash, options, notices);
  d.file = file;
  d.archiveBytes = archive;
  d.init();
  d.frame();
  d.close();
}
