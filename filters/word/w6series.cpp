// Word numbering as Dedir series and glossaries: the Word 97 lists and bullets,
// the Word 6/95 autonumbered styles and paragraphs, AUTONUM fields, the caption
// series and the note number styles; and the list number of a Word 97 paragraph.
#include "w6series.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "kvtaskmem.h"
#include "kvunicode.h"
#include "ofruntime.h"
#include "w6attr.h"
#include "w6chp.h"
#include "w6field.h"
#include "w6global.h"
#include "w6pap.h"
#include "w6write.h"
#include "wpbead.h"
#include "wpnames.h"

namespace {

typedef void (*UnknownFontFunc)(const char* name, int* found, char** replacement, int charset);

template <size_t N>
void putText(char (&to)[N], const std::string& from) {
  std::snprintf(to, N, "%s", from.c_str());
}

std::string charText(unsigned c) { return c ? std::string(1, static_cast<char>(c & 0xFF)) : std::string(); }

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

EdTextBead* textBead(FilterGlobal* g, const std::string& text) {
  return static_cast<EdTextBead*>(AddBeadP(g, EDBeadAllocTextOfLength(g->doc, text.data(), text.size())));
}

void setFace(FilterGlobal* g, EdTextBead* b, const char* face) {
  b->attrs->text.v.face = WpFontName(g->doc, face);
  b->attrs->text.textMask |= WP_TM_FACE;
}

// The face of font ftc of the font table (the default face when there is none).
void setFontFace(FilterGlobal* g, EdTextBead* b, int ftc) {
  char* face = GetFontface(g, ftc);
  setFace(g, b, face);
  std::free(face);
}

void glossaryStart(FilterGlobal* g, const std::string& name) {
  auto* s = static_cast<EdGlossaryStartBead*>(AddBeadType(g, ED_GLOSSARY_START));
  putText(s->name, name);
  s->live = 1;
}

// A series field carrying its series name: the start, the method, the split.
void seriesFieldStart(FilterGlobal* g, const std::string& series, const std::string& method) {
  auto* f = static_cast<EdFieldStartBead*>(AddBeadType(g, ED_FIELD_START));
  f->fieldType = W6_FLD_SERIES;
  putText(f->seriesName, series);
  textBead(g, method);
  AddBeadType(g, ED_FIELD_SPLIT);
}

// A glossary holding an empty text, a series field of value "1. " and the text
// after it: the numbering glossary of a list, a style or an AUTONUM field.
void numberGlossary(FilterGlobal* g, const std::string& glossary, const std::string& series,
                    const std::string& method, const std::string& after) {
  glossaryStart(g, glossary);
  textBead(g, "");
  seriesFieldStart(g, series, method);
  textBead(g, "1. ");
  AddBeadType(g, ED_FIELD_END);
  textBead(g, after);
  AddBeadType(g, ED_GLOSSARY_END);
}

// The glossary field of a list number, out of date so that it is filled when the
// document is opened; its slot is where a page break of the paragraph goes.
void glossaryFieldStart(FilterGlobal* g, const std::string& name) {
  auto* glossary = static_cast<EdFieldStartBead*>(AddBeadType(g, ED_FIELD_START));
  glossary->fieldType = W6_FLD_GLOSSARY;
  glossary->fieldFlags |= ED_FLD_OUTDATED;
  glossary->blockName = WpGlossaryName(g->doc, name.c_str());
  g->listBeadIndex = g->doc->numBeads - 1;
  textBead(g, "glossary " + quoted(name));
  AddBeadType(g, ED_FIELD_SPLIT);
}

EdSeriesBead* singleSeries(FilterGlobal* g, const std::string& name, int style, const std::string& after) {
  auto* s = static_cast<EdSeriesBead*>(AddBeadType(g, ED_SERIES));
  putText(s->name, name);
  s->multiLevel = 0;
  s->formats[0] = style;
  putText(s->trailer, after);
  return s;
}

const LVL* firstLevel(const LST& list) { return list.levels.empty() ? nullptr : &list.levels[0]; }

// The 8-bit form of a level text's character, "?" when it has none.
unsigned narrow(unsigned c) { return c < 0x100 ? c : '?'; }

// The character after a level's first number placeholder (0 none).
unsigned afterNumber(const LVL& level) {
  const unsigned at = level.rgbxchNums[0];
  return at >= 1 && at < level.cch && at < level.text.size() ? narrow(level.text[at]) : 0;
}

// A level's number text as Dedir's texts of that level: what stands before its
// first number, the first level that number shows, the text before each further
// level's number (a separator of that level) and what follows its last number.
// A text without a number gives nothing.
struct LevelTexts {
  std::string leader, trailer;
  int from = 0;
  std::vector<std::pair<int, std::string>> separators;
};

LevelTexts levelTexts(const LVL& level, int index) {
  LevelTexts t;
  const size_t end = std::min<size_t>(level.cch, level.text.size());
  auto textOf = [&level](size_t from, size_t to) {
    std::string out;
    for (size_t k = from; k < to; ++k) out += charText(narrow(level.text[k]));
    return out;
  };
  size_t at = 0;
  bool first = true;
  for (int j = 0; j < 9 && level.rgbxchNums[j]; ++j) {
    const size_t place = level.rgbxchNums[j] - 1u;
    if (place < at || place >= end) break;
    const unsigned shown = level.text[place];
    if (shown > static_cast<unsigned>(index)) break;
    if (first)
      t.leader = textOf(at, place), t.from = static_cast<int>(shown);
    else
      t.separators.emplace_back(static_cast<int>(shown), textOf(at, place));
    first = false;
    at = place + 1;
  }
  if (!first) t.trailer = textOf(at, end);
  return t;
}

// A level that shows nothing: no number format and no text (a heading's outline
// level without numbering).
bool emptyLevel(const LVL& level) { return level.nfc == 255 && level.cch == 0; }

}  // namespace

int getListType(const LVL* level, int formatCode) {
  if (level) {
    if (level->fLegal) return 0;
    formatCode = level->nfc;
  }
  switch (formatCode) {
    case 1: return 3;
    case 2: return 4;
    case 3: return 1;
    case 4: return 2;
    default: return 0;
  }
}

int getListNextChar(const LVL* level) {
  if (!level) return 0;
  return level->ixchFollow == 0 ? 9 : level->ixchFollow == 1 ? 32 : 0;
}

bool is_bullet(unsigned char c) {
  return c == '3' || c == 'n' || c == 'o' || c == 'v' || c == 168 || c == 183 || c == 226;
}

std::string W6GetUnknownFont(const char* fontName) {
  std::string face = fontName;
  if (OFEXPORT_OleGetUnknownFont) {
    int found = 0;
    char* replacement = nullptr;
    reinterpret_cast<UnknownFontFunc>(OFEXPORT_OleGetUnknownFont)(fontName, &found, &replacement, 0);
    if (found == 1 && replacement) face = replacement;
    std::free(replacement);
  }
  return face;
}

void setUpBulletBead(FilterGlobal* g, const LVL* level, EdTextBead* bead) {
  const unsigned first = level && level->cch && !level->text.empty() ? level->text[0] : 0;
  std::string text = "\xB7", face = "Symbol";
  bool small = false;
  switch (first) {
    case 0: break;
    case 0xF0A7: text = "n", face = "Zapf Dingbats", small = true; break;
    case 0xF071: text = "o", face = "Zapf Dingbats"; break;
    case 0xF076: text = "v", face = "Zapf Dingbats"; break;
    case 0xF0D8: text = "\xE2", face = "Zapf Dingbats"; break;
    case 0xF0A8: text = "\xA8"; break;
    case 0xF0FC: text = "3", face = "Zapf Dingbats"; break;
    default: {
      if (first < 0x100) {
        text = charText(first);
        face.clear();
        break;
      }
      char* converted = nullptr;
      int kind = 0, length = 0;
      MBunicode2kv(first, &converted, &kind, &length);
      const std::string c(converted ? converted : "", static_cast<size_t>(length));
      KvFree(converted);
      if (c != "?" && !c.empty()) {
        text = c;
        face.clear();
      }
      break;
    }
  }
  if (face == "Zapf Dingbats") face = W6GetUnknownFont(face.c_str());
  EdBead* replaced = EDBeadAllocTextOfLength(g->doc, text.data(), text.size());
  // The bead keeps its slot; its text and attributes are the new bead's.
  for (int i = g->doc->numBeads - 1; i > 0; --i)
    if (g->doc->beads[i] == bead) {
      EdFreeBead(g->doc, bead);
      g->doc->beads[i] = replaced;
      break;
    }
  auto* b = static_cast<EdTextBead*>(replaced);
  if (!face.empty()) setFace(g, b, face.c_str());
  if (small) {
    b->attrs->text.v.size = 8;
    b->attrs->text.textMask |= WP_TM_SIZE;
  }
}

void OutLSTSeriesGlossary(FilterGlobal* g, const LST& list, const std::string& glossary, int startValue, int restarts) {
  const LVL* level = firstLevel(list);
  if (!level) return;
  const bool setStart = restarts && startValue != 1;
  const std::string series = setStart && !glossary.empty() ? glossary.substr(0, glossary.size() - 1) : glossary;
  auto* s = static_cast<EdSeriesBead*>(AddBeadType(g, ED_SERIES));
  putText(s->name, series);
  s->multiLevel = list.fSimpleList ? 0 : 1;
  s->formats[0] = getListType(level, 0);
  if (list.fSimpleList) {
    if (!level->cch) {
      putText(s->trailer, ". ");
    } else {
      const unsigned before = level->text.empty() ? 0 : narrow(level->text[0]);
      // The number placeholder of level 1 is character 0: nothing before it.
      putText(s->leader, charText(before));
      putText(s->trailer, charText(afterNumber(*level)) + " ");
    }
  } else {
    // Dedir puts a level's own texts inside the series' texts, which stand around
    // every level's number: each level's text is its own, and the series' is only
    // the blank after the number, so that level 1's "." is not shown twice.
    putText(s->trailer, " ");
    for (size_t i = 0; i < list.levels.size() && i < 9; ++i) {
      const LVL& l = list.levels[i];
      s->formats[i] = getListType(&l, 0);
      if (!l.cch) {
        putText(s->trailers[i], ".");
        continue;
      }
      const LevelTexts t = levelTexts(l, static_cast<int>(i));
      putText(s->leaders[i], t.leader);
      putText(s->trailers[i], t.trailer);
      s->from[i] = t.from;
      for (const auto& [shown, text] : t.separators) putText(s->seps[shown], text);
    }
  }
  std::string method = "series " + quoted(series);
  if (setStart) method += " -set " + std::to_string(startValue);
  numberGlossary(g, glossary, series, method, charText(static_cast<unsigned>(getListNextChar(level))));
}

void OutLSTBeads(FilterGlobal* g) {
  if (!g->fib.plcfLst.lcb) return;
  for (size_t i = 0; i < g->lsts.size(); ++i) {
    LST& list = g->lsts[i];
    const LVL* level = firstLevel(list);
    if (!level) continue;
    if (level->rgbxchNums[0] == 0) {
      list.name = "MSWBullet" + std::to_string(i);
      glossaryStart(g, list.name);
      if (!emptyLevel(*level)) setUpBulletBead(g, level, textBead(g, ""));
      if (const int next = getListNextChar(level)) textBead(g, charText(static_cast<unsigned>(next)));
      AddBeadType(g, ED_GLOSSARY_END);
    } else {
      list.name = "MSWList" + std::to_string(i);
      OutLSTSeriesGlossary(g, list, list.name, 0, 0);
      if (level->iStartAt != 1) OutLSTSeriesGlossary(g, list, list.name + "s", level->iStartAt, 1);
    }
  }
}

void OutFLDListBeads(FilterGlobal* g) {
  int32_t counter = static_cast<int32_t>(g->lsts.size());
  const FieldTable& t = g->fldMain;
  for (int32_t i = 0; i < t.count; ++i) {
    const FLD& f = t.flds[static_cast<size_t>(i)];
    if (f.ch != 19 || f.flt != W6_FLT_AUTONUM) continue;
    const std::string name = "MSWList" + std::to_string(counter++);
    singleSeries(g, name, 0, ". ");
    numberGlossary(g, name, name, "series " + quoted(name), "");
  }
}

void OutSEQSeries(FilterGlobal* g) {
  for (const char* name : {"Figure", "Table", "Equation"}) singleSeries(g, name, 0, "");
}

void OutFootnoteSeries(FilterGlobal* g) {
  if (g->footnotes.count && g->dop.nfcFtnRef) {
    g->footnotes.name = "MSWFootnote$";
    singleSeries(g, g->footnotes.name, getListType(nullptr, g->dop.nfcFtnRef), "");
  } else if (g->endnotes.count && g->dop.nfcEdnRef) {
    g->endnotes.name = "MSWEndnote$";
    singleSeries(g, g->endnotes.name, getListType(nullptr, g->dop.nfcEdnRef), "");
  }
}

int get_list_text_len(const ANLD& anld) {
  int n = anld.cxchTextAfter + 2 * anld.cxchTextBefore + 1;
  if (anld.nfc < 6) n += static_cast<int>(std::to_string(anld.iStartAt).size());
  return n;
}

std::string W6ListText(const ANLD& anld) {
  const int before = std::min<int>(anld.cxchTextBefore, 32);
  const int after = std::min<int>(anld.cxchTextAfter, 32 - before);
  std::string text(reinterpret_cast<const char*>(anld.rgchAnld), static_cast<size_t>(before));
  if (anld.nfc < 6 && !(before && is_bullet(anld.rgchAnld[0]))) text += std::to_string(anld.iStartAt);
  text.append(reinterpret_cast<const char*>(anld.rgchAnld) + before, static_cast<size_t>(after));
  return text + " ";
}

void W6OutListText(FilterGlobal* g, const ANLD& anld) {
  EdTextBead* b = textBead(g, W6ListText(anld));
  const bool numbered = anld.nfc < 6 && !(anld.cxchTextBefore && is_bullet(anld.rgchAnld[0]));
  if (numbered || !g->fonts.empty()) {
    setFontFace(g, b, anld.ftc);
  } else {
    setFace(g, b, "Symbol");
  }
  if (anld.hps) {
    b->attrs->text.v.size = static_cast<int16_t>(anld.hps / 2);
    b->attrs->text.textMask |= WP_TM_SIZE;
  }
}

std::string get_glossary_name_from_list(const LST& list, const LVL& level) {
  if (level.iStartAt == 1 || level.rgbxchNums[0] == 0 || list.used) return list.name;
  return list.name + "s";
}

int OutListInfo(FilterGlobal* g, PAP& pap, CHP* chp) {
  if (pap.ilfo <= 0 || pap.ilfo > g->lfoCount || pap.ilvl >= 10 ||
      static_cast<size_t>(pap.ilfo) > g->lfos.size())
    return 0;
  const LFO& lfo = g->lfos[static_cast<size_t>(pap.ilfo) - 1];
  LST* list = nullptr;
  for (LST& l : g->lsts)
    if (l.lsid == lfo.lsid) {
      list = &l;
      break;
    }
  if (!list || pap.ilvl >= list->levels.size() || list->name.empty()) return 0;
  const LVL& level = list->levels[pap.ilvl];
  if ((level.fWord6 && !level.cch && !level.cbGrpprlChpx && !level.cbGrpprlPapx) || emptyLevel(level)) return 0;
  // The level's indents, and those of an override level that reformats it; a
  // paragraph's own left indent stays when the level sets both indents.
  const bool ownLeft = papSet(pap, PAPM_DXALEFT) && pap.dxaLeft != 0;
  const int16_t left = pap.dxaLeft;
  if (!level.papx.empty()) PapxPrl(g, &pap, level.papx.data(), level.cbGrpprlPapx);
  if (pap.ilvl < lfo.levels.size()) {
    const LFOLVL& o = lfo.levels[pap.ilvl];
    if (o.fFormatting && !o.levels.empty() && !o.levels[0].papx.empty())
      PapxPrl(g, &pap, o.levels[0].papx.data(), o.levels[0].cbGrpprlPapx);
  }
  if (ownLeft && papSet(pap, PAPM_DXALEFT) && papSet(pap, PAPM_DXALEFT1)) pap.dxaLeft = left;
  // The level's character properties, then those of a reformatting override
  // level, go over the run's: they are the number's face, size and colour.
  auto addChp = [&](const LVL& l) {
    if (l.chpx.empty()) return;
    const W6Chpx holder{l.cbGrpprlChpx, l.chpx};
    W8AddToChp(g, chp, &holder);
  };
  addChp(level);
  if (pap.ilvl < lfo.levels.size()) {
    const LFOLVL& o = lfo.levels[pap.ilvl];
    if (o.fFormatting && !o.levels.empty()) addChp(o.levels[0]);
  }
  const std::string name = get_glossary_name_from_list(*list, level);
  const int first = g->doc->numBeads;
  glossaryFieldStart(g, name);
  // A bullet list's glossary holds its bullet: only a numbered list has a series
  // of that name for the value.
  if (list->name.rfind("MSWList", 0) == 0) {
    seriesFieldStart(g, name, "series " + quoted(name));
    AddBeadType(g, ED_FIELD_END);
  }
  AddBeadType(g, ED_FIELD_END);
  for (int i = first; i < g->doc->numBeads; ++i)
    if (EdBead* b = GetBeadP(g, i); b && b->beadClass == ED_TEXT)
      OutTextAttr(g, chp, nullptr, &static_cast<EdTextBead*>(b)->attrs->text);
  list->used = 1;
  return 1;
}

int OutLstStyle(FilterGlobal* g, PAP& pap) {
  const uint16_t base = pap.istd < g->styles.size() ? g->styles[pap.istd].istdBase : W6_ISTD_NIL;
  for (const LstStyleMap& m : g->lstStyleMaps) {
    if (m.istd != pap.istd && m.istd != base) continue;
    if (m.list >= g->lsts.size() || g->lsts[m.list].name.empty() || m.level >= g->lsts[m.list].levels.size())
      return 0;
    const LST& list = g->lsts[m.list];
    const LVL& level = list.levels[m.level];
    if (!level.papx.empty()) PapxPrl(g, &pap, level.papx.data(), level.cbGrpprlPapx);
    const std::string name = get_glossary_name_from_list(list, level);
    glossaryFieldStart(g, name);
    AddBeadType(g, ED_FIELD_END);
    textBead(g, "");
    return 1;
  }
  return 0;
}

int getLSTLevel(FilterGlobal* g, int istd) {
  for (const LstStyleMap& m : g->lstStyleMaps)
    if (m.istd == istd) return static_cast<int>(m.level);
  return 0;
}

void W6SetAutoNumP(FilterGlobal* g, const ANLD& anld) { g->autoNum = anld; }

void OutANLDSeriesGlossary(FilterGlobal* g, const std::string& styleName) {
  const ANLD& a = g->autoNum;
  if (a.nfc < 6) {
    singleSeries(g, styleName, getListType(nullptr, a.nfc), ". ");
    numberGlossary(g, styleName, styleName, "series " + quoted(styleName), "");
    return;
  }
  glossaryStart(g, styleName);
  setFontFace(g, textBead(g, charText(a.rgchAnld[0])), a.ftc);
  AddBeadType(g, ED_GLOSSARY_END);
}

void AutoArrangeBead(FilterGlobal* g, int slot, const std::string& name) {
  WPX* wp = g->doc;
  const int glossaryTypes[] = {W6_FLD_GLOSSARY, W6_FLD_SERIES};
  const char* const keywords[] = {"glossary ", "series "};
  for (int k = 0; k < 2; ++k) {
    auto* f = static_cast<EdFieldStartBead*>(EDBeadAlloc(wp, ED_FIELD_START));
    f->fieldType = glossaryTypes[k];
    if (k == 0)
      f->blockName = WpGlossaryName(wp, name.c_str());
    else
      putText(f->seriesName, name);
    InsertBeadP(g, slot++, f);
    InsertBeadP(g, slot++, EDBeadAllocText(wp, (keywords[k] + quoted(name)).c_str()));
    InsertBeadP(g, slot++, EDBeadAlloc(wp, ED_FIELD_SPLIT));
  }
  InsertBeadP(g, slot++, EDBeadAlloc(wp, ED_FIELD_END));
  InsertBeadP(g, slot, EDBeadAlloc(wp, ED_FIELD_END));
}
