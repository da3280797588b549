// The revision-2.1 parser: the member walk, "doc.info", "1.pfa", and the
// recursive descent over the records of "1.mm".
#include "revparse.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

// Turns a two-letter code into the number used for both record codes and field codes, so it can be
// compared with rec.code and with what DW_GetField returns. The same letters can serve as either:
// "IN" and "CH" are each a record in one place and a field in another.
constexpr int code(const char c[3]) { return DW_Code(c); }

std::string bounded(std::string s, size_t max) {
  if (s.size() > max) s.resize(max);
  return s;
}

// The reader's state over one "1.mm" member: the line reader, the current record
// with one record of push-back, and the part of the document being read.
struct Parser {
  DW_LineInput in;
  DW_Record rec;
  // Set while rec holds a record that has been read but not consumed. getRecord() sets it and a
  // matching take() clears it.
  bool pushBack = false;
  bool atEnd = false;
  int part = 0;  // 1 template material, 2 hodge-podges, 3 content
  const DW_ParseOptions* options = nullptr;

  // The code of the next record, -1 at the member's end.
  int getRecord() {
    // At the member's end rec still holds the last record read, so atEnd decides first. Since
    // pushBack then stays set, each later call answers -1 without touching the line reader again.
    if (pushBack) return atEnd ? -1 : rec.code;
    if (!DW_InputLine(&in)) {
      atEnd = true;
      pushBack = true;
      return -1;
    }
    DW_SetRecord(&rec, in.line);
    pushBack = true;
    return rec.code;
  }
  // Consumes the next record when it has the code; else leaves it for the next reader.
  bool take(int c) {
    // Even a failed take may read a new line into rec, so the fields of a consumed record have to
    // be read before the next take() or before any reader that starts with one. The failure itself
    // costs nothing: the record stays pushed back, which is how optional records are probed one
    // after another.
    if (getRecord() != c) return false;
    pushBack = false;
    return true;
  }
  // The fields of the current record, each handed to f with its code.
  template <class F>
  void fields(F f) {
    // Stops at code 0. Since f reads its values from the same rec, it consumes them in the order
    // they stand in the record.
    for (int c; (c = DW_GetField(&rec)) != 0;) f(c);
  }
  std::string string() {
    std::string s;
    // The result is not looked at, so callers of string() cannot tell a missing field from an
    // empty one. Where that matters, as for PF, VN and TN, DW_GetString is called directly and its
    // result kept.
    DW_GetString(&rec, &s);
    return bounded(std::move(s), kMashLineMax);
  }

  std::unique_ptr<DW_Attrs> attrs();
  std::unique_ptr<DW_Ruler> ruler();
  DW_Descriptor descriptor(bool full);
  std::unique_ptr<DW_Material> material();
  bool substance(std::vector<DW_Substance>* list);
  std::unique_ptr<DW_Region> region();
  std::unique_ptr<DW_Instance> instance();
  std::unique_ptr<DW_Paragraph> paragraph();
  std::unique_ptr<DW_PageBreak> pageBreak();
  std::unique_ptr<DW_TextField> textField();
  bool unitField(DW_Field* f);
  std::unique_ptr<DW_Indexed> indexed();
  bool hodgePodge(std::vector<DW_HodgePodge>* list);
  void document(DW_MainMashFile* mash);
};

// Returns null when the next record is no AT, which is then left for the next reader. Fields the
// record does not give keep the defaults of DW_Attrs.
std::unique_ptr<DW_Attrs> Parser::attrs() {
  if (!take(code("AT"))) return nullptr;
  auto a = std::make_unique<DW_Attrs>();
  fields([&](int c) {
    if (c == code("BL")) a->bl = DW_GetBool(&rec);
    else if (c == code("UL")) a->ul = DW_GetInt(&rec);
    else if (c == code("IT")) a->it = DW_GetBool(&rec);
    else if (c == code("SS")) a->ss = DW_GetInt(&rec);
    else if (c == code("CA")) a->ca = DW_GetInt(&rec);
    else if (c == code("SZ")) a->sz = DW_GetInt(&rec);
    else if (c == code("FO")) a->fo = DW_GetInt(&rec);
    else if (c == code("FV")) a->fv = DW_GetInt(&rec);
    else if (c == code("HY")) a->hy = DW_GetBool(&rec);
    else if (c == code("CO")) a->co = DW_GetInt(&rec);
  });
  return a;
}

// A tab's name when the archive gives none: "a" to "z", "A" to "Z", then none.
int defaultTabName(size_t i) { return i < 26 ? 'a' + static_cast<int>(i) : i < 52 ? 'A' + static_cast<int>(i) - 26 : 0; }

std::unique_ptr<DW_Ruler> Parser::ruler() {
  if (!take(code("RU"))) return nullptr;
  auto r = std::make_unique<DW_Ruler>();
  // Three parallel lists describe the same tabs: tb holds position and name, tp kind and leader,
  // td the decimal character. They may come in any order and differ in length, so the tabs are put
  // together only after the whole record is read.
  std::vector<std::pair<int, int>> tb, tp;
  std::vector<int> td;
  size_t count = 0;
  fields([&](int c) {
    if (c == code("AB")) r->ab = DW_GetInt(&rec);
    else if (c == code("MR")) {
      r->left = DW_GetInt(&rec);
      // Left and width are read by separate statements because both come from the same record in
      // this order. A value of -1 is replaced in either: -1 and -1 give a left of 0 and a width of
      // 65535.
      int w = DW_GetInt(&rec);
      if (r->left == -1) r->left = 0;
      r->width = w == -1 ? 65535 : w;
    } else if (c == code("CC")) r->cc = DW_GetInt(&rec);
    else if (c == code("BA")) r->ba = DW_GetBool(&rec);
    else if (c == code("SC")) r->sc = DW_GetInt(&rec);
    else if (c == code("CW")) r->cw = DW_GetInt(&rec);
    else if (c == code("GW")) r->gw = DW_GetInt(&rec);
    else if (c == code("TB")) count = (tb = DW_GetIntCharArray(&rec)).size();
    else if (c == code("TP")) count = (tp = DW_GetIntIntArray(&rec)).size();
    else if (c == code("TD")) count = (td = DW_GetCharArray(&rec)).size();
  });
  // The tab count is that of the last list read; what the others lack is filled in.
  r->tabs.resize(count);
  // For example, a TB of three tabs followed by a TP of two gives two tabs, with positions and
  // names from the first two TB entries. With only a TP of two, both positions are 0 and the names
  // are "a" and "b". Kind, leader and decimal keep the defaults of DW_Tab where their list is too
  // short.
  for (size_t i = 0; i < count; i++) {
    DW_Tab& t = r->tabs[i];
    t.position = i < tb.size() ? tb[i].first : 0;
    t.name = i < tb.size() ? tb[i].second : defaultTabName(i);
    if (i < tp.size()) {
      t.kind = tp[i].first;
      t.leader = tp[i].second;
    }
    if (i < td.size()) t.decimal = td[i];
  }
  return r;
}

// Reads the descriptor by position, so the order of the reads is the format. The long form of
// kinds 1 and 2, with numbering and the three text pieces, is read only when full is set, which
// callers do for template material (part 1). Elsewhere reading stops after the label level.
DW_Descriptor Parser::descriptor(bool full) {
  // The position in this table plus one is the kind: "SE" is 1, "LI" is 2, "FT" is 6. Other code
  // tests these numbers, so the order must stay. A text that matches none leaves kind at its
  // default, with the text itself kept in kindText.
  static const char* const kinds[] = {"SE", "LI", "ST", "CT", "IT", "FT"};
  DW_Descriptor d;
  d.kindText = bounded(string(), 2);
  for (int i = 0; i < 6; i++)
    if (d.kindText == kinds[i]) d.kind = i + 1;
  if (d.kind == 1 || d.kind == 2) {
    d.labelLevel = DW_GetInt(&rec);
    if (full) {
      d.repeatFrom = DW_GetInt(&rec);
      d.numberType = DW_GetChar(&rec);
      d.prefix = string();
      d.middle = string();
      d.suffix = string();
    }
  } else if (d.kind == 6) {
    d.numberType = DW_GetChar(&rec);
    d.prefix = string();
    d.suffix = string();
  }
  return d;
}

// Each header record is optional, but their order is fixed. A record out of place is not skipped:
// it ends the material, and the caller's test for SE then fails with DW_ERR_CORRUPT.
std::unique_ptr<DW_Material> Parser::material() {
  auto m = std::make_unique<DW_Material>();
  if (take(code("H1"))) {
    m->h1 = std::make_unique<DW_Header1>();
    DW_Header1& h = *m->h1;
    fields([&](int c) {
      if (c == code("HY")) h.hy = DW_GetBool(&rec);
      else if (c == code("TF")) h.tf = DW_GetBool(&rec);
      else if (c == code("LA")) h.la = DW_GetInt(&rec);
      else if (c == code("TW")) h.tw = DW_GetInt(&rec);
      else if (c == code("TH")) h.th = DW_GetInt(&rec);
      else if (c == code("SS")) h.ss = DW_GetBool(&rec);
      else if (c == code("DC")) h.dc = DW_GetChar(&rec);
      else if (c == code("PF")) h.pfGiven = DW_GetString(&rec, &h.pf);
    });
  }
  if (take(code("H2"))) {
    m->h2 = std::make_unique<DW_Header2>();
    DW_Header2& h = *m->h2;
    fields([&](int c) {
      if (c == code("IL")) h.il = DW_GetInt(&rec);
      else if (c == code("IW")) h.iw = DW_GetInt(&rec);
      else if (c == code("JU")) h.ju = DW_GetInt(&rec);
      else if (c == code("AB")) h.ab = DW_GetBool(&rec);
      else if (c == code("LD")) h.ld = DW_GetBool(&rec);
    });
    // AT and RU are looked for only behind an H2. They come after the H2 fields have been read,
    // since both calls replace the current record.
    m->at = attrs();
    m->ru = ruler();
  }
  take(code("H3"));
  // The writer of these documents puts the document's initial cursor right after
  // H3, before any substance; like every initial cursor it is not converted.
  take(code("IC"));
  while (substance(&m->substances)) {
  }
  return m;
}

// Returns false only when neither a region nor an instance begins here. Nothing is consumed in
// that case, so the caller can test the same record for its own closing code. Regions hold
// substances in turn, so this and region() call each other for nested regions.
bool Parser::substance(std::vector<DW_Substance>* list) {
  DW_Substance s;
  if (auto r = region()) {
    s.region = std::move(r);
  } else if (auto i = instance()) {
    s.kind = 1;
    s.instance = std::move(i);
  } else {
    return false;
  }
  if (take(code("IC"))) fields([&](int c) {
      if (c == code("CP")) s.ic = DW_GetIntArray(&rec);
    });
  list->push_back(std::move(s));
  return true;
}

// Reads one region from its RS to the matching RE. Inner regions consume their own RE through
// substance(), so the one tested at the end belongs to this level.
std::unique_ptr<DW_Region> Parser::region() {
  if (!take(code("RS"))) return nullptr;
  auto r = std::make_unique<DW_Region>();
  DW_RegionStart& rs = r->rs;
  // Everything in the template part is a template, named or not. The fields below can still change
  // the kind, and the last one to do so wins: in part 3, TN followed by a TD of kind 2 ends as 3,
  // while the reverse order ends as 1.
  if (part == 1) rs.templateKind = 1;
  fields([&](int c) {
    if (c == code("FR")) rs.fr = DW_GetInt(&rec);
    else if (c == code("NM")) rs.nm = DW_GetInt(&rec);
    else if (c == code("CN")) rs.cn = DW_GetInt(&rec);
    else if (c == code("CH")) rs.ch = DW_GetInt(&rec);
    else if (c == code("MV")) rs.mv = DW_GetBool(&rec);
    else if (c == code("KP")) rs.kp = DW_GetBool(&rec);
    else if (c == code("TO")) rs.td.kind = rs.to = DW_GetBool(&rec);
    else if (c == code("TN")) {
      std::string name;
      if (DW_GetString(&rec, &name)) {
        rs.tn = bounded(std::move(name), kDwNameMax);
        // Done after the name is cut to length; replacing a blank by an underscore does not change
        // the length.
        if (options->underscores)
          for (char& ch : rs.tn)
            if (ch == ' ') ch = '_';
        rs.named = true;
        rs.templateKind = 1;
      }
    } else if (c == code("TD")) {
      // Replaces the whole descriptor, including a kind that an earlier TO put there. A TO that
      // comes later overwrites the kind alone.
      rs.td = descriptor(part == 1);
      if (part != 1 && (rs.td.kind == 1 || rs.td.kind == 2)) rs.templateKind = 3;
    }
  });
  r->ru = ruler();
  take(code("IC"));
  while (substance(&r->substances)) {
  }
  // The substance loop stops at the first record it does not know. If that is not RE, or the
  // member has ended, the region is broken and the parse is given up.
  if (!take(code("RE"))) throw DW_Error{DW_ERR_CORRUPT};
  return r;
}

// Shared by instance() for the content and by hodgePodge() for the middle part. pfGiven keeps
// whether DW_GetString found a text, apart from what the text is.
std::unique_ptr<DW_PageBreak> Parser::pageBreak() {
  if (!take(code("PG"))) return nullptr;
  auto p = std::make_unique<DW_PageBreak>();
  fields([&](int c) {
    if (c == code("NM")) p->nm = DW_GetInt(&rec);
    else if (c == code("RN")) p->rn = DW_GetInt(&rec);
    else if (c == code("TY")) p->ty = DW_GetInt(&rec);
    else if (c == code("PN")) p->pn = DW_GetInt(&rec);
    else if (c == code("PF")) p->pfGiven = DW_GetString(&rec, &p->pf);
  });
  return p;
}

// Tries the kinds of instance in turn and returns null, with the record still pushed back, when
// none fits. A paragraph leaves kind at its default.
std::unique_ptr<DW_Instance> Parser::instance() {
  auto i = std::make_unique<DW_Instance>();
  if ((i->paragraph = paragraph())) return i;
  if ((i->pageBreak = pageBreak())) {
    i->kind = DW_INST_PAGE_BREAK;
    return i;
  }
  if (take(code("IN"))) {
    i->kind = DW_INST_INSET;
    i->inset = std::make_unique<DW_Inset>();
    DW_InsetRec& n = i->inset->rec;
    fields([&](int c) {
      if (c == code("IN")) n.in = DW_GetInt(&rec);
      else if (c == code("VN")) n.vnGiven = DW_GetString(&rec, &n.vn), n.vn = bounded(n.vn, kDwNameMax);
      else if (c == code("IL")) n.il = DW_GetInt(&rec);
      else if (c == code("IW")) n.iw = DW_GetInt(&rec);
      else if (c == code("JU")) n.ju = DW_GetInt(&rec);
      else if (c == code("AB")) n.ab = DW_GetBool(&rec);
      else if (c == code("DB")) n.db = DW_GetInt(&rec);
      else if (c == code("DA")) n.da = DW_GetInt(&rec);
      else if (c == code("CM")) n.cm = DW_GetInt(&rec);
      else if (c == code("BG")) n.bg = DW_GetBool(&rec);
    });
    // An inset's attributes stand in a record of their own behind IN, so they are read once its
    // fields are done.
    i->inset->at = attrs();
    return i;
  }
  if (take(code("CH"))) {
    i->kind = DW_INST_CHOICES;
    i->choices = std::make_unique<DW_Choices>();
    DW_Choices& h = *i->choices;
    fields([&](int c) {
      if (c == code("RN")) h.rn = DW_GetInt(&rec);
      else if (c == code("CL")) h.cl = DW_GetStringArray(&rec);
      else if (c == code("GN")) h.gn = string();
      else if (c == code("IN")) h.in = DW_GetBool(&rec);
      else if (c == code("RP")) h.rp = DW_GetBool(&rec);
      else if (c == code("CD")) h.cd = DW_GetBool(&rec);
    });
    return i;
  }
  if (take(code("CB"))) {
    i->kind = DW_INST_COLUMN_BREAK;
    return i;
  }
  return nullptr;
}

// Order numbers of a list: positions from 1, or 0 for a list of one.
template <class T>
void numberList(std::vector<T>* list) {
  for (size_t i = 0; i < list->size(); i++) (*list)[i].order = list->size() == 1 ? 0 : static_cast<int>(i) + 1;
}

std::unique_ptr<DW_TextField> Parser::textField() {
  if (!take(code("EF"))) return nullptr;
  auto t = std::make_unique<DW_TextField>();
  fields([&](int c) {
    if (c == code("RN")) t->ef.rn = DW_GetInt(&rec);
    else if (c == code("RT")) t->ef.rt = DW_GetInt(&rec);
    else if (c == code("CM")) t->ef.cm = DW_GetBool(&rec);
    else if (c == code("CH")) t->ef.ch = DW_GetIntIntArray(&rec);
  });
  // A text field is a run of TX and T8 records, each with an optional AT behind it. TX data is
  // taken as it stands, T8 data is decoded from hex and marked with kind 1. The text is copied
  // into x before attrs() runs, because that call reads the next record over the current one.
  for (;;) {
    DW_Text x;
    if (take(code("TX"))) x.text = std::string(rec.data);
    else if (take(code("T8"))) x.kind = 1, x.text = DW_DecodeHexText(rec.data);
    else break;
    x.at = attrs();
    t->texts.push_back(std::move(x));
  }
  // Numbering waits for the complete list, since a list of one is numbered differently: one text
  // gets 0, three get 1, 2 and 3.
  numberList(&t->texts);
  return t;
}

// Gathers a run of XF records into one entry. MT 1 or 3 brings the main text, MT 4 the second one,
// and MT 2 or 5 closes the entry. So XF with MT 1, its text, XF with MT 4, its text, and XF with
// MT 2 make a single entry. Returns null when no XF comes next.
std::unique_ptr<DW_Indexed> Parser::indexed() {
  std::unique_ptr<DW_Indexed> pending, result;
  while (take(code("XF"))) {
    if (!pending) pending = std::make_unique<DW_Indexed>();
    bool closed = false;
    // Written out instead of using fields(), because the loop has to stop in the middle of a
    // record. RN, RT and CM therefore count only when they stand before such an MT; if several
    // records give them, the last value stays.
    for (int c; !closed && (c = DW_GetField(&rec)) != 0;) {
      if (c == code("RN")) pending->rn = DW_GetInt(&rec);
      else if (c == code("RT")) pending->rt = DW_GetInt(&rec);
      else if (c == code("CM")) pending->cm = DW_GetBool(&rec);
      else if (c == code("MT")) {
        int mt = DW_GetInt(&rec);
        if (mt == 1 || mt == 3 || mt == 4) {
          // The record's texts follow it: the rest of the XF line is not read.
          if (mt != 4) pending->entryKind = mt;
          // These calls read the AT and EF records that follow and replace the current record. The
          // EF is thereby taken as part of the entry and does not become a text field of the
          // column.
          auto at = attrs();
          auto text = textField();
          if (mt == 4) pending->secondAt = std::move(at), pending->second = std::move(text);
          else pending->mainAt = std::move(at), pending->main = std::move(text);
          break;
        }
        if (mt == 2 || mt == 5) closed = true;
      }
    }
    if (closed) {
      result = std::move(pending);
      break;
    }
  }
  // Without a closing MT, what was gathered up to the first record that is no XF is still
  // returned.
  return result ? std::move(result) : std::move(pending);
}

bool Parser::unitField(DW_Field* f) {
  // The position in this table is cast to DW_UnitKind below, so the order must match that of the
  // enumeration. XF is not listed because it spans several records and goes through indexed().
  static const char* const codes[] = {"FF", "IF", "LF", "DF", "SF", "MF", "NF"};
  for (int k = 0; k < 7; k++) {
    if (!take(code(codes[k]))) continue;
    f->kind = 1;
    f->unitKind = static_cast<DW_UnitKind>(k);
    f->unit = std::make_unique<DW_UnitRec>();
    DW_UnitRec& u = *f->unit;
    fields([&](int c) {
      if (c == code("RN")) u.rn = DW_GetInt(&rec);
      else if (c == code("RT")) u.rt = DW_GetInt(&rec);
      else if (c == code("CM")) u.cm = DW_GetBool(&rec);
      else if (c == code("FR")) u.fr = DW_GetInt(&rec);
      else if (c == code("DF")) u.df = DW_GetInt(&rec);
      else if (c == code("DV")) u.dv = DW_GetInt(&rec);
      else if (c == code("PR") || c == code("MN") || c == code("SN")) u.text = string();
      else if (c == code("NU")) u.nu = DW_GetInt(&rec);
    });
    // rn and rt are copied up to the field, so they can be read there whatever kind of field it
    // is.
    f->rn = u.rn;
    f->rt = u.rt;
    f->at = attrs();
    return true;
  }
  if (auto x = indexed()) {
    f->kind = 1;
    f->unitKind = DW_XF;
    f->rn = x->rn;
    f->rt = x->rt;
    f->indexed = std::move(x);
    f->at = attrs();
    return true;
  }
  return false;
}

// Reads WP, then its AL records, then its columns. All AL records have to precede the first CO, as
// an AL after a column ends the paragraph. A WP with no CO gives a paragraph without columns.
std::unique_ptr<DW_Paragraph> Parser::paragraph() {
  if (!take(code("WP"))) return nullptr;
  auto p = std::make_unique<DW_Paragraph>();
  DW_ParaRec& w = p->wp;
  fields([&](int c) {
    if (c == code("NM")) w.nm = DW_GetInt(&rec);
    else if (c == code("RN")) w.rn = DW_GetInt(&rec);
    else if (c == code("IL")) w.il = DW_GetInt(&rec);
    else if (c == code("IW")) w.iw = DW_GetInt(&rec);
    else if (c == code("AW")) w.aw = DW_GetInt(&rec);
    else if (c == code("AB")) w.ab = DW_GetBool(&rec);
    else if (c == code("SG")) w.sg = DW_GetBool(&rec);
    else if (c == code("DB")) w.db = DW_GetInt(&rec);
    else if (c == code("DA")) w.da = DW_GetInt(&rec);
    else if (c == code("CM")) w.cm = DW_GetInt(&rec);
    else if (c == code("BX")) w.bx = DW_GetInt(&rec);
  });
  while (take(code("AL"))) {
    DW_AlignRec a;
    fields([&](int c) {
      if (c == code("LI")) {
        a.first = DW_GetInt(&rec);
        a.last = DW_GetInt(&rec);
      } else if (c == code("BR")) {
        a.stops = DW_GetIntCharArray(&rec);
      }
    });
    p->aligns.push_back(std::move(a));
  }
  while (take(code("CO"))) {
    DW_Column col;
    DW_ColumnRec& o = col.co;
    fields([&](int c) {
      if (c == code("RN")) o.rn = DW_GetInt(&rec);
      else if (c == code("RT")) o.rt = DW_GetInt(&rec);
      else if (c == code("JU")) o.ju = DW_GetInt(&rec);
      else if (c == code("AL")) o.al = DW_GetBool(&rec);
      else if (c == code("DC")) o.dc = DW_GetBool(&rec);
      else if (c == code("LD")) o.ld = DW_GetBool(&rec);
      else if (c == code("FC")) o.fc = DW_GetBool(&rec);
    });
    // One column whose AL is exactly 1 is enough to mark the whole paragraph; no later column
    // takes the mark back.
    if (o.al == 1) p->ownAlignment = true;
    col.at = attrs();
    // Text fields and the other fields may alternate; they are kept in file order, up to the first
    // record that begins neither.
    for (;;) {
      DW_Field f;
      if (auto t = textField()) {
        f.rn = t->ef.rn;
        f.rt = t->ef.rt;
        f.textField = std::move(t);
      } else if (!unitField(&f)) {
        break;
      }
      col.fields.push_back(std::move(f));
    }
    numberList(&col.fields);
    p->columns.push_back(std::move(col));
  }
  numberList(&p->columns);
  return p;
}

// Reads one entry of the middle part: a paragraph, a page break, a definition (NM) or a sequence
// (SQ). Returns false without consuming the record when it is none of these, which lets document()
// test it for SE.
bool Parser::hodgePodge(std::vector<DW_HodgePodge>* list) {
  DW_HodgePodge h;
  if ((h.paragraph = paragraph())) {
  } else if ((h.pageBreak = pageBreak())) {
    h.kind = DW_HP_PAGE_BREAK;
  } else if (take(code("NM"))) {
    h.kind = DW_HP_DEFINITION;
    h.definition = std::make_unique<DW_Definition>();
    DW_Definition& d = *h.definition;
    fields([&](int c) {
      if (c == code("RN")) d.rn = DW_GetInt(&rec);
      else if (c == code("RT")) d.rt = DW_GetInt(&rec);
      else if (c == code("TL")) d.tl = DW_GetInt(&rec);
      else if (c == code("CL")) d.cl = DW_GetStringArray(&rec);
      else if (c == code("GN")) d.gn = bounded(string(), kDwNameMax);
      else if (c == code("TN")) d.tn = bounded(string(), kDwNameMax);
      else if (c == code("CD")) d.cd = DW_GetBool(&rec);
      else if (c == code("IN")) d.in = DW_GetBool(&rec);
      else if (c == code("RP")) d.rp = DW_GetBool(&rec);
      else if (c == code("MV")) d.mv = DW_GetBool(&rec);
      else if (c == code("KP")) d.kp = DW_GetBool(&rec);
      else if (c == code("TD")) d.td = descriptor(part == 1);
    });
    // The ruler is a record of its own, so it can be read only when the fields of NM are finished.
    d.ru = ruler();
  } else if (take(code("SQ"))) {
    h.kind = DW_HP_SEQUENCE;
    h.sequence = std::make_unique<DW_Sequence>();
    DW_Sequence& s = *h.sequence;
    fields([&](int c) {
      if (c == code("RN")) s.rn = DW_GetInt(&rec);
      else if (c == code("SN")) s.sn = bounded(string(), kDwNameMax);
      else if (c == code("NS")) s.ns = DW_GetBool(&rec) == 1;
      else if (c == code("TB")) s.tb = DW_GetBool(&rec) == 1;
      else if (c == code("LA")) {
        // LA carries two strings in a row, the number type and then the label. Only the first
        // character of the type is kept, through unsigned char so that a byte above 127 does not
        // turn negative. An empty type leaves the default.
        std::string type;
        if (DW_GetString(&rec, &type) && !type.empty()) s.numberType = static_cast<unsigned char>(type[0]);
        s.labelGiven = DW_GetString(&rec, &s.label);
        s.label = bounded(s.label, kMashLineMax);
      }
    });
  } else {
    return false;
  }
  list->push_back(std::move(h));
  return true;
}

// The member has three parts, each ended by an SE record, and an optional region behind the last.
// part is set before each of them is read because region() and descriptor() read the same fields
// differently by it.
void Parser::document(DW_MainMashFile* mash) {
  // The member's first line is no record (the writer puts who saved it there).
  DW_InputLine(&in);
  take(code("H0"));
  part = 1;
  mash->templates = material();
  if (!take(code("SE"))) throw DW_Error{DW_ERR_CORRUPT};
  part = 2;
  while (hodgePodge(&mash->hodgePodges)) {
  }
  if (!take(code("SE"))) throw DW_Error{DW_ERR_CORRUPT};
  part = 3;
  mash->content = material();
  if (!take(code("SE"))) throw DW_Error{DW_ERR_CORRUPT};
  // Null when nothing follows the last SE. part is still 3 here, so this region is read by the
  // rules for content.
  mash->closing = region();
  mash->mainRead = true;
}

// The text after "key" up to the first blank, when the line starts with the key
// and a number follows it.
bool keyed(const std::string& line, const char* key, std::string* value) {
  size_t n = std::strlen(key);
  // A line shorter than the key simply compares as different. For the key "kelHook:", the line
  // "kelHook:  ab cd" gives "ab"; a key with only blanks behind it gives false and leaves *value
  // as it was.
  if (line.compare(0, n, key) != 0) return false;
  std::string rest = line.substr(n);
  size_t start = rest.find_first_not_of(" \t\n");
  if (start == std::string::npos) return false;
  rest = rest.substr(start);
  size_t end = rest.find_first_of(" \t\n");
  *value = bounded(rest.substr(0, end), kDwNameMax);
  return !value->empty();
}

void readDocInfo(DW_LineInput* in, DW_MainMashFile* mash) {
  while (DW_InputLine(in)) {
    const std::string& line = in->line;
    int number = 0, used = 0;
    // The scans below write up to 51 characters and a terminating zero, so kDwNameMax must not
    // fall below 51. The width of 9 digits keeps the number within an int.
    char name[kDwNameMax + 1];
    std::string value;
    if (std::sscanf(line.c_str(), "Doc Reference %9d:%51s", &number, name) == 2) {
      mash->docReferences.push_back({number, name});
    } else if (std::sscanf(line.c_str(), "Continuation Doc %9d:%51s", &number, name) == 2) {
      // The continuation array grows to the number: a number beyond the member's
      // own size is no real one, so the array never outgrows what the file holds.
      if (number < 1 || number > in->size) throw DW_Error{DW_ERR_CORRUPT};
      // Numbers count from 1 and may come in any order. A 3 met first makes three entries, the
      // first two empty until their own lines come; for a repeated number the later name stays.
      if (mash->continuationDocs.size() < static_cast<size_t>(number)) mash->continuationDocs.resize(number);
      mash->continuationDocs[number - 1] = name;
    } else if (keyed(line, "kelHook:", &value)) {
      mash->macroHook = value;
    } else if (std::sscanf(line.c_str(), "SETUP_LANDSCAPE:%9d%n", &number, &used) == 1) {
      mash->landscape = number != 0;
    }
  }
}

// Reads two kinds of line: a name with a number is a setting, and a name with a number and a hex
// value announces a text on the line after it.
void readPfa(DW_LineInput* in, DW_PageFormat* pfa) {
  // The position here is the first index into pfa->slots, so the order is part of the layout:
  // "HleftText" is 0 and "FrightText" is 5.
  static const char* const parts[kPfaParts] = {"HleftText", "HcentText", "HrightText",
                                               "FleftText", "FcentText", "FrightText"};
  pfa->present = true;
  // The page type that slots and line counts are stored under until the next "pageType" line.
  // After "pageType 1", "HlineCount 3" sets headerLines[1] to 3. An out-of-range page type is
  // ignored and the one before stays in force.
  int pageType = 0;
  while (DW_InputLine(in)) {
    char name[64];
    int number = 0;
    unsigned long attrs = 0;
    int n = std::sscanf(in->line.c_str(), "%63s %9d %lx", name, &number, &attrs);
    if (n == 3) {
      int part = -1;
      for (int i = 0; i < kPfaParts; i++)
        if (std::strcmp(name, parts[i]) == 0) part = i;
      // The part's text is the next line, taken whole; out-of-range slots skip it.
      bool more = DW_InputLine(in);
      // An unknown name leaves part at -1 and stores nothing, yet its text line has been consumed,
      // so that text is not mistaken for a setting. When the member ends before the text, the slot
      // stays not given.
      if (part >= 0 && number >= 0 && number < kPfaLines && more) {
        DW_PfaSlot& s = pfa->slots[part][number][pageType];
        s.text = in->line;
        s.attrs = attrs;
        s.given = true;
      }
      continue;
    }
    if (n != 2) continue;
    std::string key = name;
    // The counts are held within 0 and kPfaLines, the number of slots for each part: -2 becomes 0.
    int lines = std::max(0, std::min(number, kPfaLines));
    if (key == "printFormatRev") pfa->printFormatRev = number;
    else if (key == "lMargin") pfa->lMargin = number;
    else if (key == "rMargin") pfa->rMargin = number;
    else if (key == "tMargin") pfa->tMargin = number;
    else if (key == "bMargin") pfa->bMargin = number;
    else if (key == "hDistance") pfa->hDistance = number;
    else if (key == "fDistance") pfa->fDistance = number;
    else if (key == "revBars") pfa->revBars = number;
    else if (key == "dAtt") pfa->dAtt = number;
    else if (key == "mControl") pfa->mControl = number;
    else if (key == "HlineCount") pfa->headerGiven[pageType] = true, pfa->headerLines[pageType] = lines;
    else if (key == "FlineCount") pfa->footerGiven[pageType] = true, pfa->footerLines[pageType] = lines;
    else if (key == "pageType" && number >= 0 && number < kPfaPageTypes) pageType = number;
  }
}

}  // namespace

// Fills mash member by member in directory order, so after a throw it can hold part of the
// document. DW_ProcessDocHeader has to run first, as it yields the offset and the member count
// that reading the directory needs.
void DW_ParseArchive(std::string_view archive, const DW_ParseOptions& options, DW_MainMashFile* mash) {
  long at = 0;
  int count = DW_ProcessDocHeader(archive, &at);
  if (count < 0) throw DW_Error{DW_ERR_NOT_MASH};
  std::vector<DW_Member> members;
  if (!DW_ReadDirectory(archive, at, count, &members)) throw DW_Error{DW_ERR_NOT_MASH};
  for (const DW_Member& m : members) {
    DW_MemberName kind = DW_ClassifyMember(m.name);
    if (kind.kind == DW_MEMBER_OTHER) continue;
    if (kind.kind == DW_MEMBER_INSET) {
      // Insets are only listed here with their member and names; their data is not parsed.
      mash->localInsets.push_back({m, kind.insetName, kind.secondName, kind.docType, nullptr});
      continue;
    }
    // A fresh parser for each member keeps a pushed-back record or the end mark of one member from
    // reaching the next.
    Parser p;
    p.options = &options;
    DW_StartMember(&p.in, archive, m);
    if (kind.kind == DW_MEMBER_DOCINFO) readDocInfo(&p.in, mash);
    else if (kind.kind == DW_MEMBER_PFA) readPfa(&p.in, &mash->pfa);
    else p.document(mash);
  }
  // An archive without the record text holds no document to convert.
  if (!mash->mainRead) throw DW_Error{DW_ERR_NOT_MASH};
}

// bytes receives the whole file and belongs to the caller. The dump takes the insets' data from
// these same bytes, so they have to be kept along with mash.
void DW_ParseDocumentFile(const std::string& path, const DW_ParseOptions& options, std::string* bytes,
                          DW_MainMashFile* mash) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw DW_Error{DW_ERR_OPEN_INPUT, path + ": " + std::strerror(errno)};
  bytes->clear();
  // The last read is usually short and counts as failed, so the loop also goes on while gcount()
  // is above 0. A file of 70000 bytes comes in as 65536, then 4464, then nothing.
  char block[1 << 16];
  // A folder opens, and its first read says why it is no file.
  errno = 0;
  while (f.read(block, sizeof block) || f.gcount() > 0) bytes->append(block, static_cast<size_t>(f.gcount()));
  // Reaching the end sets only the end and fail bits, so bad() singles out a real read error. EIO
  // stands in when the library left errno at 0.
  if (f.bad()) throw DW_Error{DW_ERR_OPEN_INPUT, path + ": " + std::strerror(errno ? errno : EIO)};
  DW_ParseArchive(*bytes, options, mash);
}
