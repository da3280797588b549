// The autonumber streams of toww2 and tomsw: named streams of up to ten
// levels, defined by level records and counted on as their numbers are
// placed. toww2 writes each number as a sequence field, or the legal-numbering
// field when an Arabic level shows; tomsw writes the shown levels as text.
#include <cstdio>
#include <cstring>
#include <string>

#include "ww6w.h"

namespace ww6 {

namespace {

struct Level {
  int style = 5, start = 1, current = 1, display = 1;
  std::string pre, suf;
};
struct Stream {
  std::string name;
  int levels = 1;
  Level lv[10];
};


Stream defaults(const std::string& name) {
  Stream s;
  s.name = name.substr(0, 30);
  for (int i = 0; i < 10; i++) s.lv[i].suf.assign(1, i <= 2 ? '.' : ')');
  return s;
}

struct Anums {
  size_t listed = 7;    // streams the list holds
  bool fields = true;   // numbers as fields (toww2) or as text (tomsw)
  std::string last;     // the text of the last number
  std::vector<Stream> list;
  Stream cur = defaults("ParaNum");
  size_t current = 0;
  int level = 0, lastLevel = 255;
  bool inDef = false, restart = false;
} A;

bool paraNum(const std::string& n) {
  return n.compare(0, 7, "ParaNum") == 0 && (n.size() == 7 || (n[7] >= '0' && n[7] <= '9'));
}

std::string recordText() { return std::string(W.SControl.substr(0, 40)); }

void startAutoNum() {
  std::string name = std::string(W.SControl.substr(0, 30));
  if (paraNum(name)) {
    // A numbering before any definition gets the default levels.
    if (A.list.empty()) A.list.push_back(defaults(name));
    A.current = 0;
    A.list[0].name = name;
    A.cur = A.list[0];
    return;
  }
  for (size_t i = 0; i < A.list.size(); i++)
    if (A.list[i].name == name) {
      A.current = i;
      A.cur = A.list[i];
      return;
    }
  A.current = A.list.size();
  A.cur = defaults(name);
  if (A.list.size() < A.listed) A.list.push_back(A.cur);
}

void openForText() {
  if (!W.ParStartOn && W.hooks.putParStart) W.hooks.putParStart();
  if (W.ChpChange && W.hooks.putChpCode) W.hooks.putChpCode();
}

void putAutoNumber(int style, int value, const Level& l, int level) {
  static const char* const kFormats[] = {"arabic", "ROMAN", "roman", "ALPHABETIC", "alphabetic"};
  openForText();
  if (!A.fields && style > 5) {
    PutAscString(A.last.c_str());  // an unknown style repeats the last number
    return;
  }
  if (style < 0 || style > 4) return;
  char text[40] = {};
  switch (style) {
    case 0: snprintf(text, sizeof text, "%d", value); break;
    case 1: PutRoman(value, text); break;
    case 2: PutRoman(value, text); MakeLower(text); break;
    case 3: PutAlpha(value, text); break;
    default: PutAlpha(value, text); MakeLower(text); break;
  }
  A.last = text;
  if (!A.fields) {
    PutAscString(text);
    return;
  }
  std::string code = "seq lev" + std::to_string(level) + " \\* " + kFormats[style] + " \\# " + l.pre + "1" + l.suf;
  PutOutFieldResult(12, code, l.pre + text + l.suf);
}

void putAutoNum() {
  if (W.InFormDef) return;
  openForText();
  int L = A.level < 0 ? 0 : A.level > 9 ? 9 : A.level;
  bool onlyCurrent = L == 1 || A.cur.lv[L].display == 2;
  auto shown = [&](int i) {
    const Level& l = A.cur.lv[i];
    return l.style != 5 && (onlyCurrent ? i == L : l.display == 1);
  };
  if (!A.fields) {
    for (int i = onlyCurrent ? L : 1; i <= L; i++) {
      if (!shown(i)) continue;
      const Level& l = A.cur.lv[i];
      PutAscString(l.pre.c_str());
      // Levels before the current one have counted on already.
      putAutoNumber(l.style, i == L ? l.current : l.current - 1, l, i);
      PutAscString(l.suf.c_str());
    }
  } else {
    bool arabic = false;
    for (int i = onlyCurrent ? L : 1; i <= L; i++)
      if (shown(i) && A.cur.lv[i].style == 0) arabic = true;
    if (arabic) PutOutFieldResult(53, "autonumlgl", "");
    else putAutoNumber(A.cur.lv[L].style, A.cur.lv[L].current, A.cur.lv[L], L);
  }
  A.cur.lv[L].current++;
  for (int i = L + 1; i <= 9; i++) A.cur.lv[i].current = A.cur.lv[i].start;
  if (A.current < A.listed && A.current < A.list.size()) A.list[A.current] = A.cur;
}

}  // namespace

void AnumRecord(int code) {
  if (code == 0x35) {
    SkipControl(code);
    return;
  }
  int v = W.IControl;
  Level* l = A.level >= 0 && A.level <= 9 ? &A.cur.lv[A.level] : nullptr;
  switch (code) {
    case 0x38:
      if (W.BControl != 0) startAutoNum();
      else if (!W.CrFlag) putAutoNum();
      else if (!A.fields) startAutoNum();  // tomsw: a number at a line start selects
      break;
    case 0x39:
      if (W.BControl != 0) {
        A.inDef = true;
        std::string name = std::string(W.SControl.substr(0, 30));
        if (!(name == A.cur.name || (paraNum(A.cur.name) && paraNum(name)))) A.cur = defaults(name);
      } else {
        A.inDef = false;
        bool listed = false;
        for (const Stream& s : A.list) listed = listed || s.name == A.cur.name;
        if (!listed) {
          if (A.list.size() < A.listed) A.list.push_back(A.cur);
          for (int i = 1; i <= 9; i++) A.cur.lv[i].current = A.cur.lv[i].start;
        }
      }
      break;
    case 0x3A:
      A.level = A.lastLevel = v;
      if (v >= 1 && v <= 9) A.cur.levels = v;
      else if (v > 9) {
        if (A.inDef) A.cur.levels = 9;
        else A.level = 9;
      }
      break;
    case 0x3B: if (l) l->style = v; break;
    case 0x3C:
      if (l && v != 0) l->start = l->current = v;
      A.restart = true;
      break;
    case 0x3D: if (l) l->pre = recordText(); break;
    case 0x3E: if (l) l->suf = recordText(); break;
    case 0x3F: if (l) l->display = v; break;
    default: break;  // 36, 37: references and tags are not kept
  }
}

int AnumLastLevel() { return A.lastLevel; }

void AnumReset(size_t listed, bool fields) {
  A = Anums{};
  A.listed = listed;
  A.fields = fields;
}

}  // namespace ww6
