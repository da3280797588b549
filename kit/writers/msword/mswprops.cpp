// tomsw's properties and Word for DOS vocabulary: a character property per
// run and a paragraph property per paragraph in 128-byte pages, section
// blocks, font numbers, merge fields, named characters, index entries and
// footnote references.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "msw.h"
#include "vdcpage.h"
#include "vdglyphs.h"
#include "vdkit.h"

namespace msw {

using ww6::W;

namespace {

void put32(uint8_t* p, int32_t v) {
  for (int i = 0; i < 4; i++) p[i] = uint8_t((uint32_t(v) >> (8 * i)) & 0xFF);
  p[3] = 0;  // positions are 24-bit
}

// A page holds the first run's start in bytes 0 to 3, then 6-byte run entries growing upwards.
// Properties are stored downwards from byte 127, which itself is kept for the run count.
void startPage(DosPage& pg, int32_t fcFirst) {
  memset(pg.b, 0, sizeof pg.b);
  put32(pg.b, fcFirst);
  pg.runs = 0;
  pg.low = 127;
  pg.lastProp = -1;
}

// Closes the open run at `fcLim`; `deflt`: it takes the default properties;
// `share`: a property equal to the last stored one uses its copy.
void closeRun(DosPage& pg, std::vector<uint8_t>& file, int32_t fcLim, bool deflt, bool share) {
  if (!pg.open) startPage(pg, pg.pendingStart), pg.open = true;
  const std::vector<uint8_t>& p = pg.pending;
  auto same = [&] {
    return pg.lastProp >= 0 && memcmp(pg.b + pg.lastProp, p.data(), p.size()) == 0 &&
           size_t(pg.b[pg.lastProp]) + 1 == p.size();
  };
  bool reuse = !deflt && share && same();
  size_t room = deflt || reuse ? 0 : p.size();
  // Entries and properties grow towards each other. With 10 runs, low at 70 and a 5-byte property,
  // the entries would reach 4 + 66 = 70 but only 65 is free, so the page is flushed. The new page
  // starts at this run's start, and the property is stored again since the copy to share was on
  // the old page.
  if (4 + 6 * (pg.runs + 1) > pg.low - int(room)) {
    FlushPage(pg, file);
    startPage(pg, pg.pendingStart);
    pg.open = true;
    reuse = false;
    room = deflt ? 0 : p.size();
  }
  int off;
  if (deflt) {
    off = 0xFFFF;
  } else if (reuse) {
    // Offsets count from byte 4 of the page: a property at byte 122 is entered as 118.
    off = pg.lastProp - 4;
  } else {
    pg.low -= int(room);
    memcpy(pg.b + pg.low, p.data(), p.size());
    pg.lastProp = pg.low;
    off = pg.low - 4;
  }
  uint8_t* e = pg.b + 4 + 6 * pg.runs;
  put32(e, fcLim);
  e[4] = uint8_t(off & 0xFF);
  e[5] = uint8_t(off >> 8);
  pg.runs++;
}

void openRun(DosPage& pg, std::vector<uint8_t>& file, const std::vector<uint8_t>& prop, bool deflt, bool share) {
  if (W.MswCount == 128 || pg.pending.empty()) {
    // Nothing written yet: the run's properties are replaced.
    pg.pending = prop;
    pg.pendingStart = W.MswCount;
    return;
  }
  // A run's end is known only when the next one opens, so the properties wait in `pending` until
  // then. `deflt` and `share` therefore apply to the run being closed, not to the new one.
  closeRun(pg, file, W.MswCount, deflt, share);
  pg.pending = prop;
  pg.pendingStart = W.MswCount;
}

// Brings a negative distance into 16-bit two's complement: -720 becomes 0xFD30.
int twips16(int v) { return v & 0xFFFF; }

void le16(uint8_t* p, int v) {
  p[0] = uint8_t(v & 0xFF);
  p[1] = uint8_t((v >> 8) & 0xFF);
}

}  // namespace

// Does nothing for a page without runs, so it can be called at the end of a pass in any case. The
// pending run is not touched; closeRun later opens a page at its start.
void FlushPage(DosPage& pg, std::vector<uint8_t>& file) {
  if (!pg.open || pg.runs == 0) return;
  pg.b[127] = uint8_t(pg.runs);
  file.insert(file.end(), pg.b, pg.b + 128);
  pg.open = false;
  pg.runs = 0;
}

void NewChp() { FlushPage(D.chp, D.ChpFile); }
void NewPap() { FlushPage(D.pap, D.PapFile); }

void PutChpCode() {
  W.ChpChange = 0;
  int font = W.FontNumb;
  bool plain = !W.Bold && !W.Italic && !W.UnderScore && !W.DoubleUnderScore && !W.StrikeOut && !D.HiddenText &&
               !W.SuperScript && !W.SubScript && !D.fSpecial && font == 0 && W.PointSize == 1200;
  static std::vector<uint8_t> prop;  // kept from run to run
  prop.clear();
  // Unadorned text in font 0 at size 1200 gets the two-byte short form.
  if (plain) {
    prop.push_back(1);
    prop.push_back(0);
  } else {
    uint8_t b[6] = {};
    b[1] = uint8_t((W.Bold ? 1 : 0) | (W.Italic ? 2 : 0) | (font & 63) << 2);
    b[2] = uint8_t(W.PointSize / 50);
    b[3] = uint8_t((W.DoubleUnderScore ? 4 : W.UnderScore ? 1 : 0) | (W.StrikeOut ? 2 : 0) | (D.fSpecial ? 0x40 : 0) |
                   (D.HiddenText ? 0x80 : 0));
    b[4] = uint8_t(D.fSpecial ? font : 0);
    b[5] = W.SuperScript ? 0x40 : W.SubScript ? 0xC0 : 0;
    // The property ends at its last byte that is not zero, but has at least 3 bytes, with the
    // length in front. Bold at size 1200 in font 1 gives 3, 0, 5, 24: 5 is the bold bit plus the
    // font shifted by two, 24 is 1200 / 50.
    int len = 3;
    if (b[3]) len = 4;
    if (b[4]) len = 5;
    if (b[5]) len = 6;
    prop.push_back(uint8_t(len));
    prop.insert(prop.end(), b, b + len);
  }
  openRun(D.chp, D.ChpFile, prop, false, false);
}

void PutParStart() {
  // In the style sheet, endStyleEntry writes the paragraph properties, so no paragraph is opened
  // here.
  if (D.InStyleFile) {
    W.CrFlag = 0;
    return;
  }
  if (W.ParStartOn) ww6::PutHardCr();
  // A section break must fall between paragraphs, so changed margins are acted on after the open
  // paragraph has ended and before the new one starts.
  if (D.SepChange) PutSep();
  ww6::StartPara();
  PutPapCode();
}

namespace {

void writeOutPap(const std::vector<uint8_t>& prop) {
  bool deflt = D.LastPap != 0;
  openRun(D.pap, D.PapFile, prop, deflt, true);
}

}  // namespace

void PutPapCode() {
  W.CrFlag = 0;
  // An open paragraph already has its properties. Code that needs a new paragraph run clears
  // ParStartOn first.
  if (W.ParStartOn) return;
  W.ParStartOn = 1;
  W.TabPtr = 0;
  uint8_t p[128] = {};
  // A called style covers one paragraph, as the flag is cleared here. Style 5 gives 71 and 35;
  // without a style the bytes are 60 and 30, the same formula for number 0 without the low bit.
  if (D.StyleCalled) {
    p[0] = uint8_t((D.ParStyleNum + 30) * 2 + 1);
    p[2] = uint8_t(D.ParStyleNum + 30);
    D.StyleCalled = false;
  } else {
    p[0] = 0x3C;
    p[2] = 0x1E;
  }
  p[1] = uint8_t(W.Alignment == 1 ? 2 : W.Alignment == 2 ? 1 : W.Alignment == 3 ? 3 : 0);
  if (W.Rindent) le16(p + 4, twips16(W.Rindent));
  int l = W.Lindent, h = W.Hindent;
  // The larger of the two indents becomes the left indent and the first line is given relative to
  // it: left 720 and hanging 1440 store 1440 and -720.
  if (std::max(l, h)) le16(p + 6, std::max(l, h));
  if (h > l) le16(p + 8, l - h);
  else if (W.Pindent) le16(p + 8, W.Pindent - l);
  le16(p + 10, W.LineSpacing);
  if (D.ParStartSpace) le16(p + 12, D.ParStartSpace);
  if (D.ParEndSpace) le16(p + 14, D.ParEndSpace);
  if (D.Header || D.Footer) {
    int v = D.HFcode;
    // The lowest bit tells a footer from a header: code 3 as a header gives 4, code 4 as a footer
    // gives 5.
    p[16] = uint8_t((D.Footer ? 1 : 0) + (v == 1 || v == 2 ? 6 : v == 3 || v == 4 ? 4 : v == 5 || v == 6 ? 2 : 8));
  }
  const bool cell = InTableCell();
  const int stops = cell ? 16 : 20;  // a cell's geometry follows its stops
  int n = 0;
  // Stops are numbered from 1, and the first slot without a positive position ends the list. A
  // stop of kind 0x72 filled with dots gets the type byte 1 + 8 = 9.
  for (int i = 1; i <= stops && i < ww6::kTabSlots && W.TabArray[i].pos > 0; i++, n++) {
    const ww6::WwTab& t = W.TabArray[i];
    uint8_t* s = p + 22 + 4 * n;
    le16(s, t.pos);
    int jc = t.kind == 0x71 ? 2 : t.kind == 0x72 ? 1 : t.kind == 0x74 ? 3 : 0;
    s[2] = uint8_t(jc + (t.fill == '.' ? 8 : t.fill == '-' ? 0x10 : t.fill == '_' ? 0x18 : 0));
  }
  TableCellProperty(p);
  // Three stops make 34 bytes, the full 20 make 102. A cell always takes 102; its 16 stops end at
  // byte 86, which leaves the rest to TableCellProperty.
  int len = cell ? 102 : 22 + 4 * n;
  static std::vector<uint8_t> prop;  // kept from paragraph to paragraph
  prop.clear();
  prop.push_back(uint8_t(len));
  prop.insert(prop.end(), p, p + len);
  writeOutPap(prop);
  if (W.Pindent > W.ColTwips) W.OPos = W.Pindent / W.ColTwips;
  else if (W.Lindent > 0) W.OPos = W.Lindent / W.ColTwips;
  else W.OPos = 1;
  ww6::SetLastCol();
  // The mark can be put only now that the paragraph is open. Clearing the flag keeps it out of the
  // note's further paragraphs.
  if (D.Footnote) {
    PutNoteMark(D.FnText);
    D.Footnote = 0;
  }
}

void PutSep() {
  D.SepChange = 0;
  if (D.Header || D.Footer || D.Footnote) return;
  // A section's block is written when the section ends, so the D.Msw values are those of the
  // section being closed. They are replaced by the current margins only after the block is built.
  auto take = [] {
    D.MswTM = W.TopMargin, D.MswBM = W.BotMargin, D.MswLM = std::max(0, W.LtMargin), D.MswRM = W.RtMargin;
    D.MswPL = W.PageLength, D.MswPW = W.PageWidth;
  };
  if (D.InStyleFile) {
    take();
    if (W.MswCount == 128) return;
  } else if (W.MswCount == 128) {
    take();
    return;
  } else if (!D.FileEnd) {
    // The break character must belong to a paragraph, so one is opened if needed and counted as
    // ended afterwards.
    PutPapCode();
    ww6::PutCodeCh(12);
    ww6::PutWord();
    W.ParStartOn = 0;
    W.CrFlag = 1;
  }
  uint8_t blk[25] = {};
  blk[0] = 24;
  uint8_t* s = blk + 1;
  // Section style 75 gives (75 + 30) * 2 + 1 = 211. SepStyled is then cleared, so a call marks one
  // section.
  if (!D.InStyleFile && D.SepStyled && D.SepListNum) s[0] = uint8_t((D.SepListNum + 30) * 2 + 1);
  D.SepStyled = false;
  s[1] = 2;
  le16(s + 2, D.MswPL);
  le16(s + 4, D.MswPW);
  le16(s + 6, 0xFFFF);
  le16(s + 8, D.MswTM);
  le16(s + 10, D.MswBM - D.MswTM);
  le16(s + 12, D.MswLM);
  le16(s + 14, D.MswRM - D.MswLM);
  s[17] = 1;
  le16(s + 18, 720);
  le16(s + 20, 15120);
  le16(s + 22, 720);
  if (D.InStyleFile) {
    // The style sheet carries section styles as paragraph runs.
    W.ParStartOn = 1;
    writeOutPap(std::vector<uint8_t>(blk, blk + 25));
    return;
  }
  take();
  // A block may not cross a page boundary: five take 125 bytes, so the sixth is placed at offset
  // 128 after 3 zeros.
  if (D.SepPtr + 25 > 128) {
    D.SepFile.resize(D.SepFile.size() + size_t(128 - D.SepPtr), 0);
    D.SepPtr = 0;
  }
  D.sepOffsets.push_back(int32_t(D.SepFile.size()));
  D.SepFile.insert(D.SepFile.end(), blk, blk + 25);
  D.SepPtr += 25;
  D.SepNums++;
  D.SetbCp.push_back(W.MswCount - 128);
}

// ---- Fonts ----

int GetFontNumber(const std::string& name) {
  // The first matching prefix wins, so a longer prefix must stand before a shorter one it begins
  // with: "university" before "univ", "lined" before "line".
  static const struct { const char* prefix; int number; } kPrefixes[] = {
      {"cour", 0}, {"pica", 1}, {"elite", 2}, {"university", 31}, {"prestige", 3}, {"univ", 3}, {"letter", 4},
      {"gothic", 5}, {"cubic", 6}, {"lined", 57}, {"line", 7}, {"helveticanarrow", 10}, {"helv", 8},
      {"avant", 9}, {"metro", 11}, {"present", 12}, {"times", 24}, {"tms", 24}, {"roman", 17}, {"rmn", 17},
      {"old", 52}, {"cooper", 55}, {"symbol", 56}, {"zapfding", 60}, {"karena", 18}, {"zapfhumanist", 19},
      {"classic", 20}, {"serif", 21}, {"century", 25}, {"newcen", 25}, {"school", 25}, {"palat", 26},
      {"souv", 27}, {"garam", 28}, {"caled", 29}, {"bodoni", 30}, {"script", 32}, {"parkave", 37},
      {"coronet", 38}, {"greek", 40}, {"kana", 41}, {"hebrew", 42}, {"russian", 44}, {"narrat", 48},
      {"zapfchan", 50}, {"math", 58}, {"wingding", 63}};
  static const int kAvail[17] = {13, 14, 15, 22, 23, 33, 34, 35, 36, 39, 43, 45, 46, 47, 51, 53, 54};
  std::string low = name;
  for (char& c : low) c = char(tolower(uint8_t(c)));
  int number = -1;
  for (const auto& p : kPrefixes)
    if (low.compare(0, strlen(p.prefix), p.prefix) == 0) {
      number = p.number;
      break;
    }
  // A number can belong to one font only. If "Times New Roman" has taken 24, a later "Times Ten"
  // gets the next spare number; once the 17 listed ones are used up, spares continue from 64.
  if (number >= 0 && std::find(D.FontNums.begin(), D.FontNums.end(), number) == D.FontNums.end()) return number;
  int spare = D.AvailIdx < 17 ? kAvail[D.AvailIdx] : 64 + int(D.AvailIdx - 17);
  D.AvailIdx++;
  return spare;
}

void PutFontName() {
  W.ChpChange = 1;
  if (W.Control[0] < 2) {
    W.FontNumb = W.BControl;
    return;
  }
  // The cut and the removed "MS " make "MS Sans Serif" and "Sans Serif" one entry in the list.
  std::string name(W.SControl.substr(0, 24));
  if (name.compare(0, 3, "MS ") == 0) name.erase(0, 3);
  for (size_t i = 0; i < D.FontList.size(); i++)
    if (D.FontList[i] == name) {
      W.FontNumb = D.FontNums[i];
      return;
    }
  // With 80 fonts listed, a new name is ignored and the text stays in the current font.
  if (D.FontList.size() < 80) {
    int n = GetFontNumber(name);
    D.FontList.push_back(name);
    D.FontNums.push_back(n);
    W.FontNumb = n;
  }
}

// ---- Merges, named characters, index entries ----

void PutMswMerge(char kind) {
  if (D.Header || D.Footer) return;
  if (!W.ParStartOn) PutParStart();
  ww6::PutCodeCh(0xAE);
  if (kind == 'F') ww6::PutAscString("include ");
  std::string arg(W.SControl);
  ww6::PutAscString(arg.c_str());
  ww6::PutCodeCh(0xAF);
}

// The changed font must be set before the first PutChpCode, which stores it in the special run;
// the second returns to the former font.
void PutSpecialChar(int ch, int font) {
  int saved = W.FontNumb;
  W.FontNumb = font;
  D.fSpecial = 1;
  PutChpCode();
  ww6::PutChar(ch);
  D.fSpecial = 0;
  W.FontNumb = saved;
  PutChpCode();
}

void PutNamedChar(const std::string& name) {
  if (!W.ParStartOn) PutParStart();
  // True if the entry begins with the given name, so a shortened name finds the first entry it
  // fits. The lists are searched in order and the first hit wins; an empty name matches nothing.
  auto starts = [&](std::string_view entry) { return entry.compare(0, name.size(), name) == 0 && !name.empty(); };
  for (size_t i = 0; i < CharWWDrawList.size(); i++)
    if (starts(CharWWDrawList[i])) return ww6::PutChar(int(0xB0 + i));
  for (const VdCpEntry* e : {DOSchars, Char437List})
    for (; e && e->name; e++)
      if (starts(e->name)) return ww6::PutChar(e->byte);
  for (size_t i = 0; i < CharSymList.size(); i++)
    if (starts(CharSymList[i])) return PutSpecialChar(int(0x20 + i), 56);
  for (size_t i = 0; i < CharSymHList.size(); i++)
    if (starts(CharSymHList[i])) return PutSpecialChar(int(0xA0 + i), 56);
  for (size_t i = 0; i < CharWingdingList.size(); i++)
    if (starts(CharWingdingList[i])) return PutSpecialChar(int(0x20 + i), 63);
  if (name.compare(0, 11, "quotesingle") == 0) return ww6::PutChar(0x27);
  // A name found nowhere stays readable in the text, in double braces.
  ww6::PutAscString(("{{" + name + "}}").c_str());
}

void PutMswIndex() {
  int v = W.IControl;
  // An argument longer than one byte is entry text, whatever its numeric value.
  if (W.Control[0] > 1 && W.Control[1] != 0) v = 1;
  if (v == 1) {
    std::string s(W.SControl);
    if (!W.ParStartOn) PutParStart();
    // The first record opens the hidden entry and further ones add levels: "Tables", then
    // "borders", then the closing 0 give .i.Tables:borders; in the text.
    if (!D.InIndex) {
      D.InIndex = D.HiddenText = 1;
      PutChpCode();
      ww6::PutAscString(".i.");
    } else {
      ww6::PutCodeCh(':');
    }
    // A colon or semicolon in the text would be taken for a level or the end of the entry, so such
    // text is put in quotes.
    bool quote = s.find_first_of(":;") != std::string::npos;
    if (quote) ww6::PutCodeCh('"');
    ww6::PutAscString(s.c_str());
    if (quote) ww6::PutCodeCh('"');
  } else if (v == 0 && W.Control[0] <= 1) {
    // The semicolon is written while the text is still hidden; only then does PutChpCode open a
    // visible run. The state left behind is that of an ended paragraph, so following text opens a
    // new one.
    ww6::PutCodeCh(';');
    D.InIndex = D.HiddenText = 0;
    PutChpCode();
    W.CrFlag = 1;
    W.ParStartOn = 0;
    W.OPos = 1;
  }
}

}  // namespace msw
