// A builder of small Word for Windows 6.0 documents for the readers' tests and
// bench, written from the published file format: the FIB, the text, the
// character and paragraph formatting pages (CHPX and PAPX FKPs) with their bin
// tables, the style sheet, the font table, the section, note, header and field
// tables, a one-piece table and the DOP. Stories are written in Word's order:
// main text, footnotes, headers, endnotes.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace wwb {

using Bytes = std::string;

inline void put16(Bytes& b, size_t at, uint32_t v) {
  if (b.size() < at + 2) b.resize(at + 2, '\0');
  b[at] = char(v & 0xFF);
  b[at + 1] = char((v >> 8) & 0xFF);
}
inline void put32(Bytes& b, size_t at, uint32_t v) {
  put16(b, at, v & 0xFFFF);
  put16(b, at + 2, v >> 16);
}
inline void add16(Bytes& b, uint32_t v) { put16(b, b.size(), v); }
inline void add32(Bytes& b, uint32_t v) { put32(b, b.size(), v); }
inline void align(Bytes& b, size_t to) {
  while (b.size() % to) b.push_back('\0');
}

// Sprm helpers (Word 6 codes: one byte, then the operand).
inline Bytes sprm(int code, std::initializer_list<int> op) {
  Bytes s(1, char(code));
  for (int v : op) s.push_back(char(v));
  return s;
}
inline Bytes sprm16(int code, int v) { return sprm(code, {v & 0xFF, (v >> 8) & 0xFF}); }
inline const Bytes kSpecial = sprm(117, {1});  // fSpec

struct StyleDef {
  std::string name;
  int base = 0x0FFF;  // none
  Bytes papx, chpx;   // paragraph and character sprms
  bool paragraph = true;
  int sti = 0x0FFE;
};

enum StoryId { kMain = 0, kFtn = 1, kHdd = 2, kEdn = 3 };

class Doc {
 public:
  std::vector<std::string> fonts = {"Times New Roman", "Symbol", "Arial"};
  std::vector<StyleDef> styles;
  int dopHdrBits = 0;
  int firstNote = 1;
  bool fastSaved = false;
  bool mirrorMargins = false;
  // Word for Windows 2.0 instead of 6.0: its FIB (16-bit lengths), CHPXs that
  // are the first bytes of a CHP, PAPXs with the style code and the height
  // record before their sprms, its style sheet, font table and section table.
  bool word2 = false;
  int nFib = 101;

  Doc() {
    StyleDef normal;
    normal.name = "Normal";
    normal.sti = 0;
    normal.chpx = sprm16(99, 24);
    styles.push_back(normal);
  }

  // Makes this a Word 2 document when word2: its FIB version and a plain Normal style.
  Doc& ofWord2(bool on = true) {
    word2 = on;
    if (on) {
      nFib = 45;
      styles[0].chpx = "";
    }
    return *this;
  }

  // The character exceptions of a special character (fSpec).
  Bytes special() const { return word2 ? Bytes("\0\x02", 2) : kSpecial; }

  // Starts a paragraph of a story with its style and sprms.
  void para(int istd = 0, const Bytes& papx = "", StoryId s = kMain) {
    st(s).paras.push_back(Para{cp(s), istd, papx});
  }
  // Text of a run with its character sprms.
  void text(const std::string& t, const Bytes& chpx = "", StoryId s = kMain) {
    if (t.empty()) return;
    st(s).runs.push_back(Run{cp(s), cp(s) + int64_t(t.size()), chpx});
    st(s).text += t;
  }
  // A paragraph mark: Word 2 ends its paragraphs with a carriage return and a
  // line feed.
  void end(StoryId s = kMain) { text(word2 ? "\r\n" : "\r", "", s); }
  // A whole paragraph.
  void line(const std::string& t, int istd = 0, const Bytes& papx = "", const Bytes& chpx = "", StoryId s = kMain) {
    para(istd, papx, s);
    text(t, chpx, s);
    end(s);
  }
  // A section that starts here (the first at 0 is made when none is).
  void section(const Bytes& sepx) { sections.push_back(Sect{cp(kMain), sepx}); }
  // A footnote or endnote reference here, with the note's paragraphs.
  void note(const std::string& t, bool endnote = false) {
    StoryId s = endnote ? kEdn : kFtn;
    (endnote ? ednRef : ftnRef).push_back(cp(kMain));
    text("\x02", special());
    (endnote ? ednTxt : ftnTxt).push_back(cp(s));
    para(0, "", s);
    text("\x02", special(), s);
    text(" " + t, "", s);
    end(s);
  }
  // A header or footer story (in the order the sections declare them).
  void headerStory(const std::string& t) {
    hddTxt.push_back(cp(kHdd));
    line(t, 0, "", "", kHdd);
  }
  // A field: begin, code, separator, result, end; type is the field's flt.
  void field(int type, const std::string& code, const std::string& result, StoryId s = kMain, bool separator = true) {
    Fld& f = fields[s];
    f.push_back({cp(s), 0x13, type});
    text("\x13", special(), s);
    text(code, "", s);
    if (separator) {
      f.push_back({cp(s), 0x14, 0});
      text("\x14", special(), s);
      text(result, "", s);
    }
    f.push_back({cp(s), 0x15, 0x80});
    text("\x15", special(), s);
  }

  // A table row: the cells' texts, the cell boundaries (one more than the
  // cells), each cell's borders (top, left, bottom, right) and merge flags (1
  // first merged, 2 merged).
  struct Cell {
    std::string text;
    uint16_t brc[4] = {0, 0, 0, 0};
    int merge = 0;
  };
  // rowSprms: further row properties of the row-end paragraph.
  void row(const std::vector<Cell>& cells, const std::vector<int>& bounds, StoryId s = kMain,
           const Bytes& rowSprms = "") {
    const Bytes inTable = sprm(24, {1});
    for (const Cell& c : cells) {
      para(0, inTable, s);
      text(c.text + "\x07", "", s);
    }
    // The row end: its mark and the table definition (sprm 190; Word 2: 154,
    // whose length leaves out its own three bytes).
    Bytes def(1, char(cells.size()));
    for (int b : bounds) add16(def, uint32_t(b & 0xFFFF));
    for (const Cell& c : cells) {
      add16(def, uint32_t(c.merge));
      for (uint16_t b : c.brc) add16(def, b);
    }
    Bytes tdef(1, char(word2 ? 154 : 190));
    add16(tdef, uint32_t(def.size() + (word2 ? 0 : 1)));
    tdef += def;
    para(0, inTable + sprm(25, {1}) + rowSprms + tdef, s);
    text("\x07", "", s);
  }

  // A picture character here: pic (a PIC record and its data) is stored after
  // the text and found by the run's picture position (sprm 68).
  void picture(const Bytes& pic, StoryId s = kMain) {
    pics.push_back(pic);
    st(s).runs.push_back(Run{cp(s), cp(s) + 1, "", int(pics.size() - 1)});
    st(s).text += "\x01";
  }

  // A bookmark that begins (and ends) here.
  void bookmark(const std::string& name) { marks.push_back({cp(kMain), name}); }

  Bytes build() const;

 private:
  struct Mark {
    int64_t cp;
    std::string name;
  };
  std::vector<Mark> marks;
  struct Run {
    int64_t from, to;
    Bytes chpx;
    int pic = -1;  // index into pics
  };
  std::vector<Bytes> pics;
  struct Para {
    int64_t from;
    int istd;
    Bytes papx;
  };
  struct Story {
    std::string text;
    std::vector<Run> runs;
    std::vector<Para> paras;
  };
  struct Sect {
    int64_t cp;
    Bytes sepx;
  };
  struct FldEntry {
    int64_t cp;
    int ch, data;
  };
  using Fld = std::vector<FldEntry>;
  Story stories[4];
  std::vector<Sect> sections;
  std::vector<int64_t> ftnRef, ftnTxt, ednRef, ednTxt, hddTxt;
  Fld fields[4];

  Story& st(StoryId s) { return stories[s]; }
  int64_t cp(StoryId s) const { return int64_t(stories[s].text.size()); }
};

inline Bytes Doc::build() const {
  constexpr uint32_t kFcMin = 0x400;
  Bytes d(kFcMin, '\0');
  // Stories, each closed by a paragraph mark; the last one present gets Word's
  // extra guard mark when there is more than the main text.
  Story s[4] = {stories[0], stories[1], stories[2], stories[3]};
  bool subdocs = !s[1].text.empty() || !s[2].text.empty() || !s[3].text.empty();
  if (!s[1].text.empty()) s[1].text += "\r";
  if (!s[2].text.empty()) s[2].text += "\r";
  if (!s[3].text.empty()) s[3].text += "\r";
  if (subdocs) {
    // The guard paragraph mark belongs to the main story's end for the readers
    // that count it there.
  }
  int64_t base[4] = {0, 0, 0, 0}, all = 0;
  for (int k = 0; k < 4; k++) {
    base[k] = all;
    all += int64_t(s[k].text.size());
  }
  for (int k = 0; k < 4; k++) d += s[k].text;
  uint32_t fcMac = uint32_t(d.size());
  std::vector<uint32_t> picAt;
  for (const Bytes& p : pics) {
    align(d, 2);
    picAt.push_back(uint32_t(d.size()));
    d += p;
  }
  auto runChpx = [&](const Run& r) {
    if (r.pic < 0) return r.chpx;
    uint32_t at = picAt[size_t(r.pic)];
    if (word2) {  // a special run's CHP up to its 24-bit picture position
      Bytes c(17, '\0');
      c[1] = 2;
      for (int k = 0; k < 3; k++) c[size_t(14 + k)] = char(at >> (8 * k));
      return c;
    }
    return special() + sprm(68, {4, int(at & 0xFF), int(at >> 8 & 0xFF), int(at >> 16 & 0xFF), int(at >> 24)});
  };
  align(d, 512);

  // Character runs over all text, each story's gaps filled by runs without CHPX.
  struct FRun {
    uint32_t from, to;
    Bytes grpprl;
  };
  std::vector<FRun> cr, pr;
  for (int k = 0; k < 4; k++) {
    int64_t at = 0, n = int64_t(s[k].text.size());
    for (const Run& r : s[k].runs) {
      if (r.from > at) cr.push_back({uint32_t(kFcMin + base[k] + at), uint32_t(kFcMin + base[k] + r.from), ""});
      cr.push_back({uint32_t(kFcMin + base[k] + r.from), uint32_t(kFcMin + base[k] + r.to), runChpx(r)});
      at = r.to;
    }
    if (n > at) cr.push_back({uint32_t(kFcMin + base[k] + at), uint32_t(kFcMin + base[k] + n), ""});
    // Paragraphs end after each paragraph mark.
    const std::string& t = s[k].text;
    size_t pi = 0;
    int64_t start = 0;
    for (int64_t i = 0; i < n; i++) {
      if (t[size_t(i)] != (word2 ? '\n' : '\r') && t[size_t(i)] != '\x07') continue;
      while (pi + 1 < s[k].paras.size() && s[k].paras[pi + 1].from <= start) pi++;
      const Para* p = pi < s[k].paras.size() && s[k].paras[pi].from <= start ? &s[k].paras[pi] : nullptr;
      Bytes g;
      g.push_back(char(p ? p->istd & 0xFF : 0));
      if (word2) g += Bytes(6, '\0');  // the height record
      else g.push_back(char(p ? p->istd >> 8 : 0));
      if (p) g += p->papx;
      pr.push_back({uint32_t(kFcMin + base[k] + start), uint32_t(kFcMin + base[k] + i + 1), g});
      start = i + 1;
    }
    if (start < n) pr.push_back({uint32_t(kFcMin + base[k] + start), uint32_t(kFcMin + base[k] + n), Bytes(word2 ? 7 : 2, '\0')});
  }

  // FKPs: positions up front, offsets (CHPX) or BX entries (PAPX), exceptions from the end.
  auto fkps = [&](const std::vector<FRun>& runs, bool para, std::vector<uint32_t>& firsts, std::vector<uint16_t>& pns,
                  uint32_t& last) {
    size_t i = 0;
    int entry = para && !word2 ? 7 : 1;
    while (i < runs.size()) {
      Bytes page(512, '\0');
      size_t n = 0;
      int top = 511;
      std::vector<int> offs;
      while (i + n < runs.size()) {
        const Bytes& g = runs[i + n].grpprl;
        int need = para ? int(2 * ((g.size() + 1) / 2) + 1) : (g.empty() ? 0 : int(g.size() + 1));
        int at = need ? (top - need) & ~1 : 0;
        int head = 4 * int(n + 2) + entry * int(n + 1);
        if (need && at < head) break;
        if (!need && head > top) break;
        if (n >= 100) break;
        if (need) {
          if (para) {
            page[size_t(at)] = char((g.size() + 1) / 2);
            memcpy(&page[size_t(at + 1)], g.data(), g.size());
          } else {
            page[size_t(at)] = char(g.size());
            memcpy(&page[size_t(at + 1)], g.data(), g.size());
          }
          top = at;
        }
        offs.push_back(at / 2);
        n++;
      }
      for (size_t k = 0; k < n; k++) put32(page, 4 * k, runs[i + k].from);
      put32(page, 4 * n, runs[i + n - 1].to);
      for (size_t k = 0; k < n; k++) page[4 * (n + 1) + entry * k] = char(offs[k]);
      page[511] = char(n);
      firsts.push_back(runs[i].from);
      last = runs[i + n - 1].to;
      pns.push_back(uint16_t(d.size() / 512));
      d += page;
      i += n;
    }
  };
  std::vector<uint32_t> chpFirst, papFirst;
  std::vector<uint16_t> chpPn, papPn;
  uint32_t chpLast = 0, papLast = 0;
  fkps(cr, false, chpFirst, chpPn, chpLast);
  fkps(pr, true, papFirst, papPn, papLast);

  Bytes fib(kFcMin, '\0');
  // Where each table's fc and lcb stand in the FIB of either generation.
  auto at6 = [&](size_t w6, size_t w2) { return word2 ? w2 : w6; };
  auto table = [&](size_t fcAt, const Bytes& data) {
    align(d, 2);
    put32(fib, fcAt, uint32_t(d.size()));
    if (word2) put16(fib, fcAt + 4, uint32_t(data.size()));
    else put32(fib, fcAt + 4, uint32_t(data.size()));
    d += data;
  };
  auto bte = [&](const std::vector<uint32_t>& firsts, const std::vector<uint16_t>& pns, uint32_t last) {
    Bytes t;
    for (uint32_t f : firsts) add32(t, f);
    add32(t, last);
    for (uint16_t p : pns) add16(t, p);
    return t;
  };

  // Style sheet.
  Bytes stsh;
  if (word2) {
    // The standard styles' count (none: the lists start at code 0), then the
    // names, character and paragraph exceptions (each a counted list) and the
    // bases.
    int n = int(styles.size());
    add16(stsh, 0);
    Bytes names(2, '\0'), chpxs(2, '\0'), papxs(2, '\0'), bases;
    for (const StyleDef& sd : styles) {
      names.push_back(char(sd.name.size()));
      names += sd.name;
      chpxs.push_back(char(sd.chpx.size()));
      chpxs += sd.chpx;
      Bytes px(1, char(&sd - &styles[0]));
      px += Bytes(6, '\0') + sd.papx;
      papxs.push_back(char(sd.papx.empty() ? 0 : px.size()));
      if (!sd.papx.empty()) papxs += px;
    }
    put16(names, 0, uint32_t(names.size()));
    put16(chpxs, 0, uint32_t(chpxs.size()));
    put16(papxs, 0, uint32_t(papxs.size()));
    add16(bases, uint32_t(n));
    for (const StyleDef& sd : styles) {
      bases.push_back('\0');
      bases.push_back(char(sd.base >= 0 && sd.base < 256 ? sd.base : 222));
    }
    stsh += names + chpxs + papxs + bases;
  } else {
  add16(stsh, 14);
  add16(stsh, uint32_t(styles.size()));
  add16(stsh, 8);      // cbSTDBaseInFile
  add16(stsh, 1);      // fStdStylenamesWritten
  add16(stsh, 0x5B);   // stiMaxWhenSaved
  add16(stsh, 0x0F);   // istdMaxFixedWhenSaved
  add16(stsh, 0);      // nVerBuiltInNamesWhenSaved
  add16(stsh, 0);      // ftcStandardChpStsh
  for (size_t i = 0; i < styles.size(); i++) {
    const StyleDef& sd = styles[i];
    if (sd.name.empty()) {
      add16(stsh, 0);
      continue;
    }
    Bytes std;
    add16(std, uint32_t(sd.sti & 0xFFF));
    add16(std, uint32_t((sd.paragraph ? 1 : 2) | (sd.base & 0xFFF) << 4));
    add16(std, uint32_t((sd.paragraph ? 2 : 1) | (i & 0xFFF) << 4));
    add16(std, 0);
    std.push_back(char(sd.name.size()));
    std += sd.name;
    std.push_back('\0');
    align(std, 2);
    if (sd.paragraph) {
      add16(std, uint32_t(sd.papx.size() + 2));
      add16(std, uint32_t(i));
      std += sd.papx;
      align(std, 2);
    }
    add16(std, uint32_t(sd.chpx.size()));
    std += sd.chpx;
    align(std, 2);
    add16(stsh, uint32_t(std.size()));
    stsh += std;
  }
  }
  table(at6(0x60, 0x5E), stsh);

  auto plc = [&](const std::vector<int64_t>& cps, int64_t endCp, int cb, int data) {
    Bytes t;
    for (int64_t c : cps) add32(t, uint32_t(c));
    add32(t, uint32_t(endCp));
    for (size_t k = 0; k < cps.size() && cb; k++) {
      if (cb == 2) add16(t, uint32_t(data));
    }
    return t;
  };
  if (!ftnRef.empty()) {
    table(at6(0x68, 0x64), plc(ftnRef, int64_t(s[0].text.size()), 2, 1));
    table(at6(0x70, 0x6A), plc(ftnTxt, int64_t(s[1].text.size()) - 1, 0, 0));
  }
  if (!ednRef.empty()) {
    table(0x1D2, plc(ednRef, int64_t(s[0].text.size()), 2, 1));
    table(0x1DA, plc(ednTxt, int64_t(s[3].text.size()) - 1, 0, 0));
  }
  // Sections: their SEPXs, then the table.
  std::vector<Sect> secs = sections;
  if (secs.empty() || secs[0].cp != 0) secs.insert(secs.begin(), Sect{0, ""});
  std::vector<uint32_t> sepxAt;
  for (const Sect& sc : secs) {
    if (sc.sepx.empty()) {
      sepxAt.push_back(0xFFFFFFFF);
      continue;
    }
    align(d, 2);
    sepxAt.push_back(uint32_t(d.size()));
    if (word2) d.push_back(char(sc.sepx.size()));
    else add16(d, uint32_t(sc.sepx.size()));
    d += sc.sepx;
  }
  {
    Bytes t;
    for (const Sect& sc : secs) add32(t, uint32_t(sc.cp));
    add32(t, uint32_t(s[0].text.size()));
    for (size_t k = 0; k < secs.size(); k++) {
      add16(t, 0);
      add32(t, sepxAt[k]);
      if (word2) continue;
      add16(t, 0);
      add32(t, 0xFFFFFFFF);
    }
    table(at6(0x88, 0x7C), t);
  }
  if (!hddTxt.empty()) table(at6(0xB0, 0x9A), plc(hddTxt, int64_t(s[2].text.size()) - 1, 0, 0));
  table(at6(0xB8, 0xA0), bte(chpFirst, chpPn, chpLast));
  table(at6(0xC0, 0xA6), bte(papFirst, papPn, papLast));
  {
    Bytes t(2, '\0');
    for (const std::string& f : fonts) {
      Bytes ffn;
      ffn.push_back('\0');
      ffn.push_back(char(0x16));  // prq 2, ff 1 (roman)
      if (word2) {
        ffn.push_back('\0');      // chs
      } else {
        add16(ffn, 400);
        ffn.push_back('\0');      // chs
        ffn.push_back('\0');      // ixchSzAlt
      }
      ffn += f;
      ffn.push_back('\0');
      ffn[0] = char(ffn.size() - 1);
      t += ffn;
    }
    put16(t, 0, uint32_t(t.size()));
    table(at6(0xD0, 0xB2), t);
  }
  auto fieldPlc = [&](int k, size_t at) {
    if (fields[k].empty()) return;
    Bytes t;
    for (const FldEntry& e : fields[k]) add32(t, uint32_t(e.cp));
    add32(t, uint32_t(s[k].text.size()));
    for (const FldEntry& e : fields[k]) {
      t.push_back(char(e.ch));
      t.push_back(char(e.data));
    }
    table(at, t);
  };
  fieldPlc(kMain, at6(0xD8, 0xB8));
  fieldPlc(kHdd, at6(0xE0, 0xBE));
  fieldPlc(kFtn, at6(0xE8, 0xC4));
  if (!marks.empty() && !word2) {
    Bytes names(2, '\0'), begins, ends;
    for (const Mark& m : marks) {
      names.push_back(char(m.name.size()));
      names += m.name;
    }
    put16(names, 0, uint32_t(names.size()));
    for (const Mark& m : marks) add32(begins, uint32_t(m.cp));
    add32(begins, uint32_t(s[0].text.size()));
    for (size_t k = 0; k < marks.size(); k++) {
      add16(begins, uint32_t(k));
      add16(begins, 0);
    }
    for (const Mark& m : marks) add32(ends, uint32_t(m.cp));
    add32(ends, uint32_t(s[0].text.size()));
    table(0x100, names);
    table(0x108, begins);
    table(0x110, ends);
  }
  // DOP.
  {
    Bytes dop(84, '\0');
    dop[1] = char(dopHdrBits);
    if (word2) dop[2] = char(firstNote << 1);
    else put16(dop, 2, uint32_t(firstNote << 2));
    if (mirrorMargins) dop[6] = char(0x20);
    put16(dop, 10, 720);  // dxaTab
    if (word2) {
      align(d, 2);
      put32(fib, 0x112, uint32_t(d.size()));
      put16(fib, 0x116, uint32_t(dop.size()));
      d += dop;
    } else {
      table(0x150, dop);
    }
  }
  // One piece over all text (Word 6 piece descriptors hold plain offsets).
  if (!word2) {
    Bytes clx;
    clx.push_back(2);
    Bytes plcPcd;
    add32(plcPcd, 0);
    add32(plcPcd, uint32_t(all));
    add16(plcPcd, 0);
    add32(plcPcd, kFcMin);
    add16(plcPcd, 0);
    add32(clx, uint32_t(plcPcd.size()));
    clx += plcPcd;
    table(0x160, clx);
  }
  // Word's streams are never kept in the container's small blocks.
  if (d.size() < 5120) d.resize(5120, '\0');
  align(d, 512);
  // The FIB.
  put16(fib, 0x00, word2 ? 0xA5DB : 0xA5DC);
  put16(fib, 0x02, uint32_t(nFib));
  put16(fib, 0x04, 0x6027);  // nProduct
  put16(fib, 0x06, 0x0409);  // lid
  put16(fib, 0x0A, fastSaved ? 0x0004 : 0);
  put16(fib, 0x0C, uint32_t(nFib));
  put32(fib, 0x18, kFcMin);
  put32(fib, 0x1C, fcMac);
  put32(fib, 0x20, uint32_t(d.size()));
  put32(fib, 0x34, uint32_t(s[0].text.size()));
  put32(fib, 0x38, uint32_t(s[1].text.size()));
  put32(fib, 0x3C, uint32_t(s[2].text.size()));
  put32(fib, 0x48, uint32_t(s[3].text.size()));
  if (word2) {
    put16(fib, 0x04, 0x0001);  // nProduct
    put16(fib, 0x0E, uint32_t(chpPn.empty() ? 0 : chpPn[0]));  // pnChpFirst
    put16(fib, 0x10, uint32_t(papPn.empty() ? 0 : papPn[0]));  // pnPapFirst
  } else {
    put16(fib, 0x18A, chpPn.empty() ? 0 : chpPn[0]);  // pnChpFirst
    put16(fib, 0x18C, papPn.empty() ? 0 : papPn[0]);  // pnPapFirst
    put16(fib, 0x18E, uint32_t(chpPn.size()));        // cpnBteChp
    put16(fib, 0x190, uint32_t(papPn.size()));        // cpnBtePap
  }
  memcpy(&d[0], fib.data(), kFcMin);
  (void)subdocs;
  return d;
}

}  // namespace wwb
