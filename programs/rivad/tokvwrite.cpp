// tokv's revision-2.1 writer.
#include "tokvwrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <charconv>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "amktemp.h"
#include "kvstubs.h"
#include "mashfile.h"
#include "ofutil.h"
#include "xlt.h"

namespace {

const char* const kFaces[] = {"FO1", "FO7", "FO5 FV13", "FO5 FV15", "FO5 FV14", "FO5",
                              "FO4", "FO5 FV12", "FO5 FV11", "FO6", "FO9"};
const char* const kDefKinds[] = {"ST", "CT", "IT", "LI", "SE", "FT"};
const char* const kNumTypes[] = {"a", "A", "1", "i", "I"};

// The writer's state for one run.
struct Writer {
  float contentWidth = 0;
  int lineBreaks = 0;  // line-break escapes since the last split
  // The last ruler written and its record: the paragraphs of a run of columns, and
  // most others, have the ruler the one before had, and its record is written
  // again as it stands.
  struct {
    bool valid = false;
    DC_Ruler r;  // its tab chain is not the ruler's own: see tabs
    std::vector<DC_Tab> tabs;
    float width = 0;
    std::string text;
  } lastRuler;
  DW_MashLineWriter line;
  std::vector<const DC_Ruler*> rulerStack;
  std::string firstIndents, otherIndents;  // a template's two indent lines
  // When set, the body goes on to this file as it is made: what the line writer
  // holds is written out each time it passes kFlushAt, and the body is never
  // whole in memory.
  int sink = -1;
  size_t sunk = 0;     // bytes of the body written out so far
  bool sinkOk = true;  // every write so far wrote all it was given
} w;

constexpr size_t kFlushAt = size_t(1) << 20;

// Writes all of bytes to fd at its current offset; false when a write fails.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The line writer's text so far goes on to the sink, once there is enough of it.
void flushBody(bool always) {
  if (w.sink < 0 || !w.line.out || (!always && w.line.out->size() < kFlushAt)) return;
  w.sinkOk = writeAll(w.sink, *w.line.out) && w.sinkOk;
  w.sunk += w.line.out->size();
  w.line.out->clear();
}

void put(std::string_view s) { w.line.put(s); }

// One record put together in a buffer of its own: a code, a face and a few numeric
// fields, far shorter than the buffer.
class Rec {
 public:
  explicit Rec(std::string_view code) { add(code); }
  Rec& text(std::string_view t) {
    add(t);
    return *this;
  }
  Rec& num(std::string_view field, long v) {
    add(field);
    if (n_ + 24 > sizeof buf_) {
      long_.append(buf_, n_);
      n_ = 0;
    }
    n_ = static_cast<size_t>(std::to_chars(buf_ + n_, buf_ + sizeof buf_, v).ptr - buf_);
    return *this;
  }
  // Puts the record and its line end.
  void end() {
    if (long_.empty()) {
      w.line.putLine(std::string_view(buf_, n_));
      return;
    }
    long_.append(buf_, n_);
    w.line.putLine(long_);
  }

 private:
  void add(std::string_view t) {
    if (n_ + t.size() > sizeof buf_) {
      long_.append(buf_, n_);
      n_ = 0;
      if (t.size() > sizeof buf_) {
        long_.append(t);
        return;
      }
    }
    std::memcpy(buf_ + n_, t.data(), t.size());
    n_ += t.size();
  }
  char buf_[160];
  size_t n_ = 0;
  std::string long_;  // what did not fit, in front of buf_
};

// value * scale / width truncated toward zero and held to 0..limit.
int fraction(double value, double scale, double width, int limit) {
  if (!(width > 0)) return 0;
  double v = std::trunc(value * scale / width);
  if (!(v > 0)) return 0;
  return v > limit ? limit : static_cast<int>(v);
}

std::string quoted(int c) { return c ? std::string("\"") + static_cast<char>(c) + "\"" : std::string("\"\""); }

std::string stdTabs() {
  std::string s = "TB";
  for (int k = 1; k <= 14; k++) {
    if (k > 1) s += ',';
    s += std::to_string(4369 * k) + "," + quoted('a' + k - 1);
  }
  s += " TP";
  for (int k = 0; k < 24; k++) s += k ? ",0" : "0";
  return s;
}

void dc_Mash_output_std_ruler(std::string* out, bool moreFollows) {
  *out += stdTabs();
  if (!moreFollows) *out += "\n";
}

// Every ruler is written, however many a document has: the format sets no limit,
// and a region or paragraph whose ruler went unwritten would read back with the
// ruler around it, its margins and columns lost.
// Whether a ruler writes the record the last one wrote: the same fields and tabs
// against the same width.
bool sameAsLastRuler(const DC_Ruler& r) {
  const auto& last = w.lastRuler;
  if (!last.valid || last.width != w.contentWidth || r.kind != last.r.kind || r.min != last.r.min ||
      r.left != last.r.left || r.right != last.r.right || r.columns != last.r.columns || r.gutter != last.r.gutter ||
      r.balance != last.r.balance)
    return false;
  size_t k = 0;
  for (ML_Tree* n = r.tabs; n; n = ML_Tree_peer(n), k++) {
    const DC_Tab* t = dc_rec<DC_Tab>(n);
    if (k == last.tabs.size()) return false;
    const DC_Tab& o = last.tabs[k];
    if (t->basis != o.basis || t->position != o.position || t->name != o.name || t->kind != o.kind ||
        t->leader != o.leader)
      return false;
  }
  return k == last.tabs.size();
}

void dc_Mash_ruler(const DC_Ruler& r) {
  if (r.values == DC_VALUES_UNSET) return;
  if (r.kind < 0 || r.kind > 2) dc_print_internal(dc_format("Unsupported ruler type %d in dc_Mash_ruler\n", r.kind));
  if (sameAsLastRuler(r)) {
    put(w.lastRuler.text);
    return;
  }
  const double W = w.contentWidth;
  std::string s = "RU AB" + std::to_string(r.kind);
  int first = r.columns > 1 ? 0 : fraction(r.left - r.min, 65535, W, 65535);
  s += " MR" + std::to_string(first) + "," + std::to_string(fraction(r.right - r.left, 65535, W, 65535));
  s += " ";
  bool more = r.columns > 1;
  if (!r.tabs) {
    dc_Mash_output_std_ruler(&s, more);
  } else {
    std::string kinds;
    bool firstTab = true;
    for (ML_Tree* n = r.tabs; n; n = ML_Tree_peer(n)) {
      const DC_Tab* t = dc_rec<DC_Tab>(n);
      double pos = t->basis == 0 ? t->position - r.left : t->position;
      int p = pos > 0 ? fraction(pos, 65534, W, 65534) : 0;
      s += (firstTab ? "TB" : ",") + std::to_string(p) + "," + quoted(t->name);
      kinds += (firstTab ? " TP" : ",") + std::to_string(t->kind) + "," + std::to_string(t->leader);
      firstTab = false;
    }
    s += kinds;
    if (!more) s += "\n";
  }
  if (more) {
    int gw = r.gutter > 0 && W > 0 ? static_cast<int>(std::trunc(r.gutter * 65535.0 / W)) & 0xffff : 0;
    double cw = (W > 0 ? std::trunc((r.right - r.left) * 65535.0 / W) : 0) * r.columns + double(gw) * (r.columns - 1);
    int cwv = !(cw > 0) ? 0 : cw > 65535 ? 65535 : static_cast<int>(cw);
    s += " CC" + std::to_string(r.columns) + " BA" + std::to_string(r.balance) +
         " SC" + std::to_string(fraction(r.left - r.min, 65535, W, 65535)) + " GW" + std::to_string(gw) +
         " CW" + std::to_string(cwv) + "\n";
  }
  auto& last = w.lastRuler;
  last.valid = true;
  last.r = r;
  last.r.tabs = nullptr;
  last.tabs.clear();
  for (ML_Tree* n = r.tabs; n; n = ML_Tree_peer(n)) last.tabs.push_back(*dc_rec<DC_Tab>(n));
  last.width = w.contentWidth;
  last.text = s;
  put(s);
}

void dc_Mash_text(const std::string* text, int eight) {
  if (!text) dc_print_internal("NULL text passed to dc_Mash_text()");
  const char* code = eight ? "T8" : "TX";
  // A short text without escapes goes out as it stands.
  if (!eight && text->size() <= 2000 && text->find('\\') == std::string::npos) {
    // Most fit a physical line with their code.
    char line[kMashPhysicalLine];
    if (text->size() + 2 < sizeof line) {
      std::memcpy(line, code, 2);
      std::memcpy(line + 2, text->data(), text->size());
      w.line.putLine(std::string_view(line, text->size() + 2));
      return;
    }
    put(code);
    put(*text);
    put("\n");
    return;
  }
  std::string s = code;
  size_t written = 0;
  const std::string& t = *text;
  for (size_t i = 0; i < t.size(); i++) {
    unsigned char c = static_cast<unsigned char>(t[i]);
    bool lineBreak = false;
    if (eight) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%2x", c);
      s += hex;
      written += 2;
    } else {
      s += static_cast<char>(c);
      written++;
      // An escape is never split: its second character goes with it.
      if (c == '\\' && i + 1 < t.size()) {
        lineBreak = t[++i] == 'n';
        s += t[i];
        written++;
      }
    }
    if (lineBreak && ++w.lineBreaks == 15) {
      s += "\nWP\nCO\nEF\nTX";
      w.lineBreaks = 0;
      written = 0;
    } else if (written >= 2000 && i + 1 < t.size()) {
      s += std::string("\nEF\n") + code;
      written = 0;
    }
  }
  put(s + "\n");
}

// The attribute record of a text attribute set, without its line end.
std::string textAttrRecord(const DC_TAttrs& t) {
  std::string s = "AT";
  if (t.set == -1) return s;
  if (t.face >= 0 && t.face <= 10) s.append(" ").append(kFaces[t.face]);
  const std::pair<const char*, int> fields[] = {{" SZ", t.sizeCode}, {" CO", t.colour},
                                                {" BL", t.bold},     {" IT", t.italic},
                                                {" UL", dc_util_get_usb_code(t)}, {" SS", t.position},
                                                {" HY", t.hyphen}};
  char digits[24];
  for (auto [field, v] : fields)
    if (v != -1) s.append(field).append(digits, size_t(std::to_chars(digits, digits + sizeof digits, v).ptr - digits));
  return s;
}

void dc_Mash_text_attr(const DC_TAttrs* t) {
  if (!t) dc_print_internal("NULL node in dc_Mash_text_attr()");
  // A document's text runs repeat a handful of attribute sets: the record of each
  // is made once and kept in a small table by the whole set it is made from.
  static_assert(sizeof(DC_TAttrs) == 48, "the set is compared as six words");
  struct Kept {
    uint64_t key[6];
    bool used = false;
    std::string record;
  };
  static std::array<Kept, 256> kept;
  uint64_t key[6];
  std::memcpy(key, t, sizeof key);
  uint64_t mix = 0;
  for (uint64_t v : key) mix = (mix ^ v) * 0x9E3779B97F4A7C15ull;
  Kept& e = kept[(mix >> 56) % kept.size()];
  if (!e.used || std::memcmp(e.key, key, sizeof key) != 0) {
    e.record = textAttrRecord(*t);
    std::memcpy(e.key, key, sizeof key);
    e.used = true;
  }
  w.line.putLine(e.record);
}

void dc_Mash_textblock(ML_Tree* n) {
  const DC_TextBlock* b = dc_rec<DC_TextBlock>(n);
  if (!b->hasText) return;
  dc_Mash_text(&b->text, b->eight);
  dc_Mash_text_attr(&b->t);
}

std::string withRn(const char* code, int rn) { return rn != -1 ? code + std::string(" RN") + std::to_string(rn) : code; }

void dc_Mash_field(ML_Tree* n) {
  const DC_Field* f = dc_rec<DC_Field>(n);
  if (f->type > 8) dc_print_internal(dc_format("Unknown field type %d in dc_Mash_field\n", f->type));
  if (f->type == DC_ENTRY_FIELD) {
    Rec ef("EF");
    if (f->rn != -1) ef.num(" RN", f->rn);
    ef.end();
    for (ML_Tree* c = ML_Tree_child(n); c; c = ML_Tree_peer(c)) {
      if (ML_Tree_type(c) != DC_TEXTBLOCK)
        dc_print_internal(dc_format("Unexpected node of type %d in dc_Mash_field\n", ML_Tree_type(c)));
      dc_Mash_textblock(c);
    }
  } else if (f->type == DC_LABEL_FIELD) {
    put(withRn("LF", f->rn) + "\n");
  } else if (f->type == DC_ENTRY_DEF_FIELD) {
    std::string s = withRn("SF", f->rn);
    if (f->hasPrompt) s += " PR\"" + DW_EscapeText(f->prompt) + "\"";
    put(s + "\n");
  }
}

void dc_Mash_column(ML_Tree* n) {
  const DC_Column* c = dc_rec<DC_Column>(n);
  Rec co("CO");
  if (c->rn != -1) co.num(" RN", c->rn);
  if (c->p.just != -1) co.num(" JU", c->p.just);
  co.end();
  if (c->t.set != -1) dc_Mash_text_attr(&c->t);
  for (ML_Tree* f = ML_Tree_child(n); f; f = ML_Tree_peer(f)) {
    if (ML_Tree_type(f) != DC_FIELD) dc_print_internal(dc_format("Non-field type %d in dc_Mash_column\n", ML_Tree_type(f)));
    dc_Mash_field(f);
  }
}

void dc_Mash_template(ML_Tree* n) {
  const DC_Template* t = dc_rec<DC_Template>(n);
  const DC_Ruler* ruler;
  bool ownRuler = false;
  if (t->r.values == DC_VALUES_REDUNDANT) {
    ruler = &t->r;
  } else if (t->r.values == DC_VALUES_UNSET) {
    ruler = w.rulerStack.empty() ? &bi_doc_ruler : w.rulerStack.back();
  } else {
    put("RS MV1\n");
    dc_Mash_ruler(t->r);
    ruler = &t->r;
    ownRuler = true;
  }
  Rec wp("WP");
  if (t->nm != -1) wp.num(" NM", t->nm);
  if (t->rn != -1) wp.num(" RN", t->rn);
  if (t->p.lineMode != -1) wp.num(" IL", t->p.lineMash);
  if (t->p.paraMode != -1) wp.num(" IW", t->p.paraMash);
  if (t->p.bottom != -1) wp.num(" AB", t->p.bottom);
  if (t->box != -1) wp.num(" BX", t->box);
  wp.end();

  for (ML_Tree* c = ML_Tree_child(n); c; c = ML_Tree_peer(c))
    if (ML_Tree_type(c) != DC_COLUMN) dc_print_internal(dc_format("Non-column type %d in dc_Mash_template\n", ML_Tree_type(c)));
  const int k = t->indentKind;
  if (k == -1) {
    put("AL LI0,0 BR0,\"\",65535,\"\"\n");
  } else {
    // The two lines are built in the writer's buffers, which keep their room.
    auto pos = [&](std::string* out, float indent) {
      char digits[16];
      const int v = fraction(indent - ruler->left, 65535, ruler->right - ruler->left, 65535);
      out->append(digits, static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, v).ptr - digits));
      out->push_back(',');
    };
    auto quote = [](std::string* out, char c) {
      out->push_back('"');
      if (c) out->push_back(c);
      out->push_back('"');
    };
    bool firstCarried = k == 0 || k == 3 || k == 4 || k == 6, rightCarried = k == 4 || k == 6;
    std::string& first = w.firstIndents;
    std::string& second = w.otherIndents;
    first.assign("AL LI0,0 BR");
    second.assign("AL LI1,1 BR");
    bool any = false;
    for (ML_Tree* c = ML_Tree_child(n); c; c = ML_Tree_peer(c)) {
      const DC_Column* col = dc_rec<DC_Column>(c);
      if (any) first += ',', second += ',';
      any = true;
      if (firstCarried) pos(&first, col->first);
      else first += "0,";
      quote(&first, col->tabNames[0]);
      first += ',';
      if (rightCarried) pos(&first, col->right);
      else first += "65535,";
      quote(&first, col->tabNames[2]);
      pos(&second, col->left);
      quote(&second, col->tabNames[1]);
      second += ',';
      if (k == 6) pos(&second, col->right);
      else second += "65535,";
      quote(&second, col->tabNames[2]);
    }
    w.line.putLine(first);
    if (k == 3 || k == 6) w.line.putLine(second);
  }
  for (ML_Tree* c = ML_Tree_child(n); c; c = ML_Tree_peer(c)) dc_Mash_column(c);
  if (ownRuler) put("RE\n");
}

void dc_Mash_region(ML_Tree* n) {
  const DC_Region* r = dc_rec<DC_Region>(n);
  if (r->kind > 5) dc_print_internal(dc_format("Unexpected type %d in dc_Mash_region\n", r->kind));
  if (!r->start) {
    put("RE\n");
    if (r->kind == DC_RULER_REGION) {
      if (w.rulerStack.empty()) dc_print_internal("End ruler region w/o start in dc_Mash_region()\n");
      w.rulerStack.pop_back();
    }
    return;
  }
  std::string s = r->nm == -1 ? "RS" : "RS NM" + std::to_string(r->nm);
  switch (r->kind) {
    case DC_RULER_REGION:
      put(s + " MV1\n");
      dc_Mash_ruler(r->r);
      w.rulerStack.push_back(&r->r);
      return;
    case DC_TEMPLATE_REGION:
      put(s + (r->it ? " IT1" : "") + "\n");
      return;
    case DC_CHOICE_REGION:
      s += " CN" + std::to_string(r->cn);
      if (r->ch != -1) s += " CH" + std::to_string(r->ch);
      put(s + "\n");
      return;
    case DC_TDEF_REGION: {
      s += " MV1";
      if (!r->name.empty()) s += " TN\"" + DW_EscapeText(r->name) + "\"";
      int kind = r->defKind >= 0 && r->defKind <= 5 ? r->defKind : 0;
      const char* letter = r->numType >= 0 && r->numType <= 4 ? kNumTypes[r->numType] : "1";
      s += std::string(" TD\"") + kDefKinds[kind] + "\"";
      auto q = [](const std::string& v) { return ",\"" + DW_EscapeText(v) + "\""; };
      if (kind == DC_DEF_LIST || kind == DC_DEF_SECTION)
        s += "," + std::to_string(r->labelLevel) + "," + std::to_string(r->repeatFrom) + q(letter) + q(r->prefix) +
             q(r->middle) + q(r->suffix);
      else if (kind == DC_DEF_FOOTNOTE)
        s += q(letter) + q(r->prefix) + q(r->suffix);
      put(s + "\n");
      if (kind == DC_DEF_COMPOUND) dc_Mash_ruler(r->r);
      return;
    }
    default:
      put(s + "\n");
  }
}

void dc_Mash_colbreak(ML_Tree* n) {
  for (int k = 0; k < dc_rec<DC_ColBreak>(n)->count; k++) put("CB\n");
}

void dc_Mash_choicelist(ML_Tree* n) {
  const DC_ChoiceList* c = dc_rec<DC_ChoiceList>(n);
  if (c->choices.empty()) return;
  put(withRn("CH", c->rn) + " CL" + c->choices + " IN" + std::to_string(c->in) + "\n");
}

void dc_Mash_node(ML_Tree* n) {
  switch (ML_Tree_type(n)) {
    case DC_TDEF:
    case DC_TEMPLATE: dc_Mash_template(n); break;
    case DC_REGION: dc_Mash_region(n); break;
    case DC_CHOICELIST: dc_Mash_choicelist(n); break;
    case DC_COLBREAK: dc_Mash_colbreak(n); break;
    case DC_COLUMN:
    case DC_FIELD:
    case DC_TEXTBLOCK: break;
    default: dc_print_internal(dc_format("Unexpected type %d in dc_Mash_generate_tree\n", ML_Tree_type(n)));
  }
}

// The document's content, node after node along its top level: the region markers
// stand in that list where their regions begin and end, so no hierarchy over it is
// needed to write it, and each node writes its own columns, fields and text.
void dc_Mash_generate_top(ML_Tree* first) {
  for (ML_Tree* n = first; n; n = ML_Tree_peer(n)) {
    flushBody(false);
    dc_Mash_node(n);
  }
}

void dc_Mash_generate_tree(ML_Tree* first) {
  for (ML_Tree* h = first; h; h = ML_Tree_next(h)) {
    flushBody(false);
    dc_Mash_node(dc_util_target(h));
  }
}

// Each member is written whole into its buffer through the line writer.
void startMember(std::string* out) {
  w.line.out = out;
  w.line.column = 0;
  w.line.dotOnly = false;
}

// A page wider than it is high is a turned one: the set-up gives it as it lies,
// the document settings (TW, TH) as it stands, which the reader turns back.
bool turnedPage() { return bi_doc_page_width_mils > bi_doc_page_height_mils; }

std::string pageFields() {
  const bool turned = turnedPage();
  return dc_format("TW%d TH%d", turned ? bi_doc_page_height_mils : bi_doc_page_width_mils,
                   turned ? bi_doc_page_width_mils : bi_doc_page_height_mils);
}

void dc_Mash_setup_info() {
  put(dc_format("SETUP_LANDSCAPE:%d\nSETUP_WIDTH:%d\nSETUP_HEIGHT:%d\n", turnedPage() ? 1 : 0, bi_doc_page_width_mils,
                bi_doc_page_height_mils));
  put("SETUP_MAGIC:1\nSETUP_ODD:0\nSETUP_EVEN_ORG:0\nSETUP_P1_ORG:0\nSETUP_TOP_OFS:0\nSETUP_LEFT_OFS:0\n"
      "SETUP_NUMBER:70\nSETUP_CLASS:Printer\n");
}

void dc_Mash_doc_info(std::string* out) {
  startMember(out);
  dc_Mash_setup_info();
  put(XLT("Created by:  rev3 to rev2.1 filter.\n"));
}

void dc_Mash_hdrftr(std::string* out) {
  startMember(out);
  if (!bi_hdrftr_tree) return;
  put("printFormatRev 1\n");
  for (ML_Tree* n = bi_hdrftr_tree; n; n = ML_Tree_peer(n)) {
    const DC_PageFormat* p = dc_rec<DC_PageFormat>(n);
    put(dc_format("pageType %d\nlMargin %d\nrMargin %d\ntMargin %d\nbMargin %d\nhDistance %d\nfDistance %d\n"
                  "revBars 78\ndAtt %ld\nmControl %d\nHlineCount %d\nFlineCount %d\n",
                  p->pageType, p->lMargin, p->rMargin, p->tMargin, p->bMargin, p->hDistance, p->fDistance, p->dAtt,
                  p->mirror ? 1 : 0, p->hLines > 10 ? 10 : p->hLines, p->fLines > 10 ? 10 : p->fLines));
  }
}

// Room for the body member from the start: it comes out about as long as the
// input, and a string grown by doubling would copy it and touch twice its memory.
// Room never written is never touched, and what is written comes in huge pages.
void reserveBody(std::string* out) {
  struct stat st{};
  if (bi_doc_filename.empty() || stat(bi_doc_filename.c_str(), &st) != 0 || st.st_size <= 0) return;
  constexpr off_t kMost = off_t(1) << 28;
  out->reserve(static_cast<size_t>(std::min<off_t>(st.st_size, kMost / 2) * 2) + 65536);
  ML_AdviseHugePages(out->data(), out->capacity());
}

void dc_Mash_body(std::string* out) {
  if (w.sink < 0) reserveBody(out);
  else out->reserve(kFlushAt + 65536);
  startMember(out);
  w.rulerStack.clear();
  put(XLT(" Last saved by:\n"));
  put("H0 RV130\n");
  put("H1 SB1 SR1 ST1 CT1 HY1 SE1 SX0 BG0 TF0 TC0 IX0 LA1 PN1 PG1 HF0 SU70 SN\"Printer\" SC0 WN0,0,8600,10334 " +
      pageFields() + " SG0 RM0 RB0 SS0 TB2 DM0 DC\".\" PF\"\" ZM0\n");
  std::string h2 = "H2";
  if (bi_doc_pattrs.lineInch >= 0.0f) h2 += " IL" + std::to_string(bi_doc_pattrs.lineMash);
  if (bi_doc_pattrs.after >= 0.0f) h2 += " IW" + std::to_string(bi_doc_pattrs.paraMash);
  if (bi_doc_pattrs.just != -1) h2 += " JU" + std::to_string(bi_doc_pattrs.just);
  if (bi_doc_pattrs.bottom != -1) h2 += " AB" + std::to_string(bi_doc_pattrs.bottom);
  put(h2 + "\n");
  dc_Mash_text_attr(&bi_doc_tattrs);
  std::string ru = "RU ";
  dc_Mash_output_std_ruler(&ru, false);
  put(ru);
  dc_Mash_generate_tree(bi_footnote_def);
  dc_Mash_generate_tree(bi_tdef_tree);
  put("SE\nNM RN1\n");
  dc_Mash_ruler(bi_doc_ruler);
  put("SE\n");
  put(dc_format("H1 SB1 SR1 ST1 CT1 HY1 SE0 SX0 BG0 TF%d TC0 IX0 LA1 PN1 PG1 HF1 SU70 SN\"Printer\" SC0 "
                "WN0,0,8600,10334 %s SG0 RM0 RB0 SS0 TB2 DM0 DC\".\" PF\"\" ZM0\n",
                bi_footnotes_doc_end > bi_footnotes_page ? 1 : 0, pageFields().c_str()));
  put("H2\nH3 ON0\nIC CP97,0,0\n");
  dc_Mash_generate_top(bi_output_tree);
  // An empty paragraph closes a content without text; its field stands in a
  // column, as every paragraph's field must for the reader.
  if (!isThereText) put("WP\nAL\nCO\nEF\nTX\n");
  put("SE\n");
  dc_Mash_generate_tree(bi_footnote_tree);
  put("SE\n");
  flushBody(true);
}

// ---------------------------------------------------------------------------
// Temporary files and assembly.

struct TempFile {
  std::string name;
  bool made = false;
};

void removeTemps(std::vector<TempFile>& temps) {
  if (bi_keep_files) return;
  for (TempFile& t : temps)
    if (t.made) unlink(t.name.c_str());
}

[[noreturn]] void failRun(const std::string& message) {
  dc_print(message);
  bi_status = 0;
  dc_init_terminate();
}

// The member's temporary file, made under a fresh name, owner-only, never through
// an existing file or link.
void writeTemp(TempFile* t, const std::string& bytes) {
  // A member that cannot be made or written whole names the system's reason (a
  // folder that takes no file, a full disk, the file-size limit).
  int fd = open(t->name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) failRun(t->name + ": " + std::strerror(errno));
  t->made = true;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      const int err = n < 0 ? errno : EIO;
      close(fd);
      failRun(t->name + ": " + std::strerror(err));
    }
    done += static_cast<size_t>(n);
  }
  close(fd);
}

std::string readTemp(const TempFile& t, const char* failure) {
  FILE* f = std::fopen(t.name.c_str(), "rb");
  if (!f) failRun(t.name + ": No such file or directory");
  std::string data;
  struct stat st{};
  if (fstat(fileno(f), &st) != 0) {
    std::fclose(f);
    dc_print_fatal(dc_format(failure, t.name.c_str()));
  }
  data.resize(static_cast<size_t>(st.st_size));
  size_t got = data.empty() ? 0 : std::fread(data.data(), 1, data.size(), f);
  std::fclose(f);
  if (got != data.size()) dc_print_fatal(dc_format(failure, t.name.c_str()));
  return data;
}

void dc_Mash_get_filename(std::vector<TempFile>* temps) {
  if (bi_doc_filename.empty()) dc_print_internal("NULL or empty filename in dc_Mash_get_filename()");
  for (const char* stem : {"bi", "bf", "bm"}) {
    std::string name = std::string(AtempDir()) + "/" + stem + "%%%%%%";
    std::vector<char> buf(name.begin(), name.end());
    buf.push_back('\0');
    if (!Amktemp(buf.data())) dc_print_fatal(dc_format("Cannot make a temporary file name from '%s'\n", name.c_str()));
    temps->push_back({buf.data(), false});
  }
}

// The header line and the directory of the three members, by their sizes.
std::string archiveHead(size_t docInfo, size_t pfa, size_t main) {
  std::string a = DW_MashHeaderLine(3);
  a += DW_MashDirectoryLine(static_cast<long>(docInfo), "doc.info");
  a += DW_MashDirectoryLine(static_cast<long>(pfa), "1.pfa");
  a += DW_MashDirectoryLine(static_cast<long>(main), "1.mm");
  return a;
}
std::string archiveHead(const DC_Members& m) { return archiveHead(m.docInfo.size(), m.pfa.size(), m.main.size()); }

// The archive goes to a new file that takes the output's place only when it is
// whole: a run that fails (a full disk, a stop) leaves the file that was there.
FILE* beginArchive() {
  FILE* out = KvBeginOutput(bi_mash_filename);
  if (!out) failRun(bi_mash_filename + ": " + std::strerror(errno));
  return out;
}
[[noreturn]] void archiveFailed(int err) {
  KvAbandonOutput();
  dc_print_fatal(dc_format("Could not append data to Mash file '%s': %s\n", bi_mash_filename.c_str(),
                           std::strerror(err ? err : EIO)));
}
void commitArchive() {
  if (int err = KvCommitOutput()) archiveFailed(err);
}

void writeArchive(const DC_Members& m, FILE* out);

void dc_Mash_assemble(std::vector<TempFile>& temps) {
  static const char* const failures[] = {"Could not access data in docinfo temp file '%s'\n",
                                         "Could not access data in temp h/f Mash file '%s'\n",
                                         "Could not access data in temp Mash file '%s'\n"};
  DC_Members m;
  std::string* parts[] = {&m.docInfo, &m.pfa, &m.main};
  for (int k = 0; k < 3; k++) *parts[k] = readTemp(temps[static_cast<size_t>(k)], failures[k]);
  writeArchive(m, beginArchive());
}

void writeArchive(const DC_Members& m, FILE* out) {
  const std::string head = archiveHead(m);
  bool ok = true;
  for (const std::string* part : {&head, &m.docInfo, &m.pfa, &m.main})
    ok = ok && std::fwrite(part->data(), 1, part->size(), out) == part->size();
  ok = std::fflush(out) == 0 && ok;
  if (!ok) archiveFailed(errno);
  commitArchive();
}

}  // namespace

namespace {

// Moves the bytes of fd from offset `from` to its end on by `by` bytes, last block
// first, so that nothing is overwritten before it is moved.
bool shiftTail(int fd, off_t from, off_t by) {
  struct stat st{};
  if (fstat(fd, &st) != 0) return false;
  std::vector<char> buf(kFlushAt);
  for (off_t end = st.st_size; end > from;) {
    off_t start = std::max<off_t>(from, end - static_cast<off_t>(buf.size()));
    size_t n = static_cast<size_t>(end - start);
    if (pread(fd, buf.data(), n, start) != static_cast<ssize_t>(n)) return false;
    if (pwrite(fd, buf.data(), n, start + by) != static_cast<ssize_t>(n)) return false;
    end = start;
  }
  return true;
}

// The archive written as it is made: the header and directory first with the body's
// size left at zero, the two small members, the body in pieces, and then the
// directory again with the body's size. The size field is eight digits wide, so
// the directory keeps its length unless the body passes 99,999,999 bytes; then
// everything after the header moves on by the extra digits first.
void streamArchive(FILE* out) {
  const int fd = fileno(out);
  DC_Members m;
  bool ok = true;
  try {
    w = Writer{};
    w.contentWidth = bi_doc_ruler.right - bi_doc_ruler.left;
    dc_Mash_doc_info(&m.docInfo);
    dc_Mash_hdrftr(&m.pfa);
    const std::string head = archiveHead(m);
    ok = writeAll(fd, head) && writeAll(fd, m.docInfo) && writeAll(fd, m.pfa);
    w.sink = fd;
    dc_Mash_body(&m.main);
    ok = ok && w.sinkOk;
    w.sink = -1;
    w.line.out = nullptr;
    m.main.clear();
    m.main.shrink_to_fit();
    const std::string finalHead = archiveHead(m.docInfo.size(), m.pfa.size(), w.sunk);
    if (ok && finalHead.size() != head.size())
      ok = shiftTail(fd, static_cast<off_t>(head.size()), static_cast<off_t>(finalHead.size() - head.size()));
    ok = ok && pwrite(fd, finalHead.data(), finalHead.size(), 0) == static_cast<ssize_t>(finalHead.size());
  } catch (const DC_Stop&) {
    // A run stopped part way leaves no archive cut short behind it.
    w.sink = -1;
    KvAbandonOutput();
    throw;
  }
  if (!ok) archiveFailed(errno);
  commitArchive();
}

}  // namespace

DC_Members dc_mash_members() {
  w = Writer{};
  w.contentWidth = bi_doc_ruler.right - bi_doc_ruler.left;
  DC_Members m;
  dc_Mash_doc_info(&m.docInfo);
  dc_Mash_hdrftr(&m.pfa);
  dc_Mash_body(&m.main);
  w.line.out = nullptr;
  return m;
}

std::string dc_mash_archive(const DC_Members& m) { return archiveHead(m) + m.docInfo + m.pfa + m.main; }

void dc_mash() {
  // The members pass through temporary files only when they are to be kept: the
  // archive is otherwise written straight from memory, once.
  if (!bi_keep_files) {
    if (bi_doc_filename.empty()) dc_print_internal("NULL or empty filename in dc_Mash_get_filename()");
    // A target that is rewritten in place (one of another owner, one with other
    // links) takes the archive made whole first: there is no file to stream into.
    FILE* out = beginArchive();
    if (fileno(out) < 0) writeArchive(dc_mash_members(), out);
    else streamArchive(out);
    return;
  }
  std::vector<TempFile> temps;
  try {
    dc_Mash_get_filename(&temps);
    DC_Members m = dc_mash_members();
    writeTemp(&temps[0], m.docInfo);
    writeTemp(&temps[1], m.pfa);
    writeTemp(&temps[2], m.main);
    dc_Mash_assemble(temps);
  } catch (const DC_Stop&) {
    removeTemps(temps);
    throw;
  }
  removeTemps(temps);
}

std::string dc_Mash_ruler_text(const DC_Ruler& r, float contentWidth) {
  std::string out;
  DW_MashLineWriter saved = w.line;
  startMember(&out);
  w.contentWidth = contentWidth;
  dc_Mash_ruler(r);
  w.line = saved;
  return out;
}

std::string dc_Mash_text_text(const std::string& text, int eight) {
  std::string out;
  DW_MashLineWriter saved = w.line;
  startMember(&out);
  dc_Mash_text(&text, eight);
  w.line = saved;
  return out;
}
