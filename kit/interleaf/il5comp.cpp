// The Interleaf reader's document, page and component definitions: the page
// records, the component classes as format definitions, and each paragraph as a
// format call with its own description.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstddef>
#include <cstring>

#include "il5.h"
#include "vdruns.h"
#include "vdio.h"
#include "vifrec.h"

namespace {
Il5CompProp makeInitProp() {
  Il5CompProp p{};
  p.bottom = 0.14f;
  p.lineSp = 1.31f;
  p.lineSpUnit = 2;
  p.extraSpUnit = 2;
  p.hyph = 2;
  p.consecHyph = 5;
  p.decimalChar = '.';
  for (int i = 0; i < 30; ++i) {
    p.tabKind[i] = 'p';
    p.tabPos[i] = 0.75f * float(i);
  }
  p.widow = p.orphan = 2;
  p.breakBefore = 1;
  p.breakWithin = 1;
  p.breakAfter = 3;
  p.straddle = 1;
  p.color = 7;
  return p;
}

Il5PageProp makeDefPage() {
  Il5PageProp p{};
  p.top = 1.0f;
  p.bottom = 1.1f;
  p.left = p.right = 1.4f;
  p.width = 8.5f;
  p.height = 11.0f;
  p.columns = 1;
  p.startPage = 1;
  p.stretch = 2048;
  p.shrink = 512;
  p.frameStretch = 102;
  p.maxFeather = 1101;
  p.depthBreak = 95;
  p.depthNoBreak = 90;
  p.vertJust = p.feathering = p.vertJustPages = p.balanceColumns = 1;
  return p;
}

Il5CompProp gParagraph;  // class 0
char gParagraphName[kIl5NameMax + 1] = "paragraph";

void setBool(uint8_t& field) {
  Iil5GetName();
  if (int b = Iil5GetBoolean(); b >= 0) field = uint8_t(b);
}

int thous(double v) { return int(Iil5DoubToThous(v)); }

// A spacing as the 16-bit record that carries it holds it: a damaged class's
// spacing of millions of lines is the most the record holds.
int spacingField(double v) { return v != v ? 0 : int(std::clamp(v, -32768.0, 32767.0)); }

// The first characters of NameBuf that fit into a field of size bytes.
void copyCut(char* field, size_t size) {
  size_t n = strnlen(NameBuf, size - 1);
  memcpy(field, NameBuf, n);
  field[n] = 0;
}

// Line spacing in twentieths of a point for a font of size points: in lines, a
// multiple of the font size; in any other unit (kept as inches), an amount.
double spacing(double value, int unit, double size, bool leading) {
  if (unit == 2 || unit == 3) return floor(value * size * 20 + 0.5);
  return floor(value * 1440) + (leading ? 20 * size : 0);
}
}  // namespace

const Il5CompProp InitCompProp = makeInitProp();
const Il5PageProp DefPageProp = makeDefPage();
Il5CompProp il5CurrProp, StartCompProp, DefCompProp;
uint64_t il5CurrPropTag = 0, il5CurrPropBaseTag = 0;
Il5CompProp* CompProp[kIl5Classes];
namespace {
uint64_t gClassTag[kIl5Classes];  // the tag of each class's properties
uint8_t gClassNameLength[kIl5Classes];  // of each class's name
}  // namespace
char* ComponentList[kIl5Classes];
int CompsListed = 0, CurrentComp = 0, prevInComp = 0;
Il5PageProp CurrPageProp;
int uLineSp = 0;

void Il5InitComponents() {
  Iil5FreeComponents();
  gParagraph = InitCompProp;
  // The older editions justify both edges unless a class says otherwise.
  if (il5Edition) gParagraph.align = 3;
  CompProp[0] = &gParagraph;
  ComponentList[0] = gParagraphName;
  gClassNameLength[0] = uint8_t(strlen(gParagraphName));
  CompsListed = 1;
  CurrentComp = 0;
  DefCompProp = InitCompProp;
  DefCompProp.align = gParagraph.align;
  DefCompProp.indentCount = 1;
  DefCompProp.straddle = 0;
  Il5EditClassProp(0);
  Il5TakeClassProp(0);
  StartCompProp = gParagraph;
  uLineSp = 0;
}

Il5CompProp& Il5EditClassProp(int cls) {
  gClassTag[cls] = Il5NewPropTag();
  return *CompProp[cls];
}

void Il5TakeClassProp(int cls) {
  const uint64_t tag = gClassTag[cls];
  if (il5CurrPropTag == tag) return;  // a copy of them already
  if (il5CurrPropBaseTag == tag) {
    // A copy with other attributes.
    constexpr size_t at = offsetof(Il5CompProp, uline);
    memcpy(reinterpret_cast<char*>(&il5CurrProp) + at, reinterpret_cast<const char*>(CompProp[cls]) + at,
           sizeof(Il5CompProp) - at);
  } else {
    VdCopyRecord(il5CurrProp, *CompProp[cls]);
  }
  il5CurrPropTag = il5CurrPropBaseTag = tag;
}

void Il5KeepStartAttributes() {
  // The attributes end the properties, from the underline to the small capitals.
  constexpr size_t from = offsetof(Il5CompProp, uline), to = offsetof(Il5CompProp, smallCaps) + 1;
  static_assert(to == sizeof(Il5CompProp) || to + alignof(Il5CompProp) > sizeof(Il5CompProp));
  memcpy(reinterpret_cast<char*>(&StartCompProp) + from, reinterpret_cast<const char*>(&CurrCompProp) + from,
         to - from);
}

namespace {
[[gnu::noinline]] int findClassInList(const char* name) {
  for (int i = 0; i < CompsListed; ++i)
    if (ComponentList[i][0] == name[0] && strcmp(ComponentList[i], name) == 0) return i;
  return -1;
}

// The classes found, by the first four bytes of their names: an entry is taken
// when the class it leads to has the name asked for whole, which the list holds
// once.
int gClassFound[64];

template <class T>
T bytesAt(const char* p) {
  T v;
  memcpy(&v, p, sizeof v);
  return v;
}

// Whether the name is the listed class's.
bool isClassName(const char* name, int cls) {
  const size_t n = gClassNameLength[cls];
  return name[n] == 0 && memcmp(name, ComponentList[cls], n) == 0;
}
}  // namespace

namespace {
// The class looked for in the list, and kept as the one found by its entry.
[[gnu::noinline]] int findClassAnew(const char* name, int& found) {
  const int cls = findClassInList(name);
  if (cls >= 0) found = cls;
  return cls;
}
}  // namespace

int Il5FindClass(const char* name) {
  int& found = gClassFound[bytesAt<uint32_t>(name) * 0x9E3779B1u >> 26];
  if (found < CompsListed && isClassName(name, found)) return found;
  // A call of its own, so that the look at the entry keeps nothing for it.
  return findClassAnew(name, found);
}

namespace {
// A class's call goes out for each of its paragraphs: the record is kept for each
// of a few classes, for the class list it was made from (a class keeps its name
// until the list is freed).
struct ClassCall {
  int index = -1;
  unsigned list = 0;
  Il5Records<3 + kIl5NameMax + 1> records;
};
ClassCall gClassCalls[8];
unsigned gClassLists = 0;

void putClassCall(int index) {
  ClassCall& call = gClassCalls[unsigned(index) % 8];
  if (call.records.kept && call.index == index && call.list == gClassLists) {
    // Most classes' names are short: their call takes no more than 32 bytes.
    call.records.repeatWithin<32>();
    return;
  }
  call.index = index;
  call.list = gClassLists;
  call.records.make([index] { PutSControl(FORMCALL, ComponentList[index]); });
}
}  // namespace

void Iil5FreeComponents() {
  ++gClassLists;
  for (int i = 1; i < CompsListed; ++i) {
    free(CompProp[i]);
    free(ComponentList[i]);
    CompProp[i] = nullptr;
    ComponentList[i] = nullptr;
  }
  CompsListed = CompsListed > 0 ? 1 : 0;
}

void Iil5DefineDocument() {
  static const char* const kProps[] = {"Header Page", "Double Sided", "Manual Sheet Feed",
                                       "Print Rev Bars", "Print Strikes", "Print Underlines",
                                       "Line Spacing Unit"};
  static const int kBase[] = {10, 12, 14, 16, 20, 22};
  do {
    Iil5GetPropName();
    if (!NameBuf[0] && Il5Peek() == '>') break;
    int i = Iil5CheckName(kProps, 7);
    if (i >= 0 && i < 6) {
      Iil5GetName();
      if (int b = Iil5GetBoolean(); b >= 0) PutBControl(PAGEPROP, kBase[i] - b);
    } else if (i == 6) {
      Iil5GetName();
      int u = Iil5GetUnitsID(NameBuf);
      uLineSp = u < 0 ? 0 : u;
    }
  } while (!Iil5ClearProp() && ErrType == 0);
}

void Iil5DefinePage() {
  static const char* const kProps[] = {
      "Orientation", "Columns", "Gutter", "Width", "Top Margin", "Bottom Margin", "Height",
      "Left Margin", "Inner Margin", "Right Margin", "Outer Margin", "First Page", "Bleed",
      "Hyphenation", "Vert. Just.", "Balance Columns", "Feathering", "Vert. Just. Pages",
      "Starting Page #", "Page # Prefix", "Page # Style", "Consecutive Hyphens",
      "Revision Bar Placement", "Margin Stretch", "Margin Shrink", "Frame Margin Shrink",
      "Frame Margin Stretch", "Maximum Feathering", "Max. Feathering", "Depth At Page Break",
      "Depth No Page Break", "Text Angle"};
  static const char* const kStyles[] = {"Arabic", "Uppercase Roman", "Lowercase Roman",
                                        "Uppercase Alpha", "Lowercase Alpha"};
  Il5PageProp& p = CurrPageProp;
  do {
    Iil5GetPropName();
    if (!NameBuf[0] && Il5Peek() == '>') break;
    auto percent = [] { return int32_t((Il5GetInteger() * 1024 + 50) / 100); };
    switch (Iil5CheckName(kProps, int(sizeof kProps / sizeof kProps[0]))) {
      case 0: Iil5GetName(); p.orientation = strcmp(NameBuf, "Landscape") == 0 ? 13 : 12; break;
      case 1: p.columns = uint8_t(Il5GetInteger()); break;
      case 2: p.gutter = float(Iil5GetIlDouble(0)); break;
      case 3: p.width = float(Iil5GetIlDouble(0)); break;
      case 4: p.top = float(Iil5GetIlDouble(0)); break;
      case 5: p.bottom = float(Iil5GetIlDouble(0)); break;
      case 6:
        p.height = float(Iil5GetIlDouble(0));
        if (Il5Is(ProcessingMicroDocument)) p.height += 0.1f;
        break;
      case 7: case 8: p.left = float(Iil5GetIlDouble(0)); break;
      case 9: case 10: p.right = float(Iil5GetIlDouble(0)); break;
      case 11: Iil5GetName(); p.firstPage = strcmp(NameBuf, "Right") == 0 ? 1 : 2; break;
      case 12: setBool(p.bleed); break;
      case 13: setBool(p.hyph); break;
      case 14: setBool(p.vertJust); break;
      case 15: setBool(p.balanceColumns); break;
      case 16: setBool(p.feathering); break;
      case 17: setBool(p.vertJustPages); break;
      case 18:
        Il5SkipWhite();
        p.startPage = isdigit(Il5Peek()) ? int32_t(Il5GetInteger()) : 0;
        break;
      case 19:
        Iil5GetLitString();
        copyCut(p.numPrefix, sizeof p.numPrefix);
        break;
      case 20: {
        Iil5GetName();
        int i = Iil5CheckName(kStyles, 5);
        p.numStyle = uint8_t(i < 0 ? 0 : i);
        break;
      }
      case 21:
        Il5SkipWhite();
        p.consecHyph = isdigit(Il5Peek()) ? uint8_t(Il5GetInteger()) : 0;
        break;
      case 22:
        Iil5GetName();
        p.revBarPlace = strcmp(NameBuf, "Left") == 0 ? 17 : strcmp(NameBuf, "Right") == 0 ? 18 : 0;
        break;
      case 23: p.stretch = percent(); break;
      case 24: p.shrink = percent(); break;
      case 25: case 26: p.frameStretch = percent(); break;
      case 27: case 28: p.maxFeather = int32_t(((Il5GetInteger() + 100) * 1024 + 50) / 100); break;
      case 29: p.depthBreak = int32_t(Il5GetInteger()); break;
      case 30: p.depthNoBreak = int32_t(Il5GetInteger()); break;
      case 31: {
        Il5SkipWhite();
        bool negative = Il5Peek() == '-';
        if (negative) Il5Get();
        long a = lround(Iil5GetIlDouble(0));
        if (negative) a = -a;
        if (a > 360) a -= 360;
        if (a < 0) a += 360;
        p.textAngle = int32_t(a);
        break;
      }
      default: break;
    }
  } while (!Iil5ClearProp() && ErrType == 0);
}

void Iil5PutPageDef() {
  const Il5PageProp& p = CurrPageProp;
  if (p.orientation) PutBControl(ALIGNTYP, p.orientation);
  PutIControl(PAGEHIGH, thous(p.height));
  PutIControl(PAGEWIDE, thous(p.width));
  PutIControl(TMARGIN, thous(p.top));
  PutIControl(BMARGIN, thous(p.height - p.bottom));
  PutIControl(LMARGIN, thous(p.left));
  PutIControl(RMARGIN, thous(p.width - p.right));
  PutBControl(PAGEPROP, p.bleed ? 7 : 8);
  PutBControl(HYPHMODE, p.hyph);
  PutBControl(HYPHMAX, p.consecHyph);
  if (p.revBarPlace) PutBControl(PAGEPROP, p.revBarPlace);
  PutBControl(PNUMFORM, p.numStyle);
  if (p.numPrefix[0]) PutSControl(PNUMFORM, p.numPrefix);
  PutBControl(VERTPROP, p.vertJust ? 1 : 2);
  PutBControl(VERTPROP, p.feathering ? 3 : 4);
  PutLControl(VERTSTRC, p.stretch);
  PutLControl(VERTSHRN, p.shrink);
  PutLControl(FRMHSTRC, p.frameStretch);
  PutLControl(LINESTRC, p.maxFeather);
  if (Il5Is(ProcessingMicroDocument)) {
    PutLControl(GRROTATE, p.textAngle);
  } else {
    if (p.firstPage) PutBControl(FIRSTPG, p.firstPage);
    PutIControl(FIRSTPG, int(p.startPage));
    PutBControl(VERTPROP, p.vertJustPages ? 5 : 6);
    PutBControl(VERTPROP, p.balanceColumns ? 7 : 8);
    PutLControl(DEPATPAG, p.depthBreak);
    PutLControl(DEPNOPAG, p.depthNoBreak);
  }
  if (Il5Is(ProcessingGraphics) || p.columns < 2) {
    PutBControl(PCOLUMN, 1);
    return;
  }
  PutBControl(COLALIGN, 0);
  long gutter = Iil5DoubToThous(p.gutter);
  long w = Iil5DoubToThous(p.width - p.left - p.right) / p.columns - gutter / 2;
  for (int i = 1; i <= p.columns; ++i) {
    PutBControl(COLDEF, i);
    PutIControl(COLPOSIT, int((w + gutter / 2) * (i - 1)));
    PutIControl(COLWIDTH, int(w));
  }
  PutBControl(COLDEF, 0);
  PutBControl(COLCONT, 1);
  PutBControl(PCOLUMN, p.columns);
  PutIControl(PGUTTER, int(gutter));
}

void Iil5SetDefaultProps() {
  Iil5ProcessCompProps(&DefCompProp);
  Il5EditClassProp(0) = DefCompProp;
}

void Iil5DefineComponent() {
  Il5SkipWhite();
  int c = Il5Peek();
  if (c == '|' || (c == '"' && (Il5Get(), Il5Peek() == '|'))) {
    Iil5SkipToDeclaration();
    return;
  }
  if (c == '"') Il5Unget();
  if (CompsListed >= kIl5Classes) return;
  Iil5GetName();
  int cls = Il5FindClass(NameBuf);
  if (cls < 0) {
    auto* prop = static_cast<Il5CompProp*>(calloc(1, sizeof(Il5CompProp)));
    auto* name = static_cast<char*>(calloc(kIl5NameMax + 1, 1));
    if (!prop || !name) {
      free(prop);
      free(name);
      return;
    }
    strcpy(name, NameBuf);
    cls = CompsListed++;
    gClassNameLength[cls] = uint8_t(strlen(name));
    CompProp[cls] = prop;
    ComponentList[cls] = name;
  }
  Iil5SkipComma();
  static const char* const kSub[] = {"Subcomponent"};
  bool sub = Il5HasProperty(kSub, 1);
  if (sub) il5State |= InInlineComp;
  if (sub) {
    PutXSControl(CFMTDEF, ComponentList[cls]);
  } else {
    PutSControl(FORMDEF, ComponentList[cls]);
  }
  Il5CompProp* prop = &Il5EditClassProp(cls);
  *prop = DefCompProp;
  Iil5ProcessCompProps(prop);
  if (!sub) {
    if (!NewTabs) Iil5FixTabDefs(prop);
    Iil5TabSort(prop);
  }
  Il5EditClassProp(cls);
  const Il5SavedProp saved = Il5SaveCurrProp();
  int savedComp = CurrentComp;
  CurrentComp = cls;
  Il5TakeClassProp(cls);
  Iil5RestartComponent();
  if (sub) {
    PutXBControl(CFMTDEF, 0);
  } else {
    PutBControl(FORMDEF, 0);
  }
  Il5RestoreCurrProp(saved);
  CurrentComp = savedComp;
  FontNumber = CurrCompProp.font;
  Iil5SetCurrentFont();
  il5State &= ~uint32_t(InInlineComp);
}

int Iil5ProcessCompProps(Il5CompProp* p) {
  static const char* const kProps[] = {
      "Top Margin", "Bottom Margin", "Left Margin", "Right Margin", "First Indent",
      "Line Spacing", "Alignment", "Font", "Begin New Page", "Left Tab", "Right Tab",
      "Center Tab", "Decimal Tab", "Hyphenation", "Contents", "TOC Doc Name", "Widow Control",
      "Orphan Control", "Allow Page Break After", "Allow Page Break Within", "Straddle",
      "Indent Count", "Allow Page Break Before", "Decimal Char", "Lisp"};
  NewTabs = false;
  int result = 0;
  do {
    Iil5GetPropName();
    if (!NameBuf[0] && (Il5Peek() == '>' || Il5Peek() < 0)) break;
    int i = Iil5CheckName(kProps, int(sizeof kProps / sizeof kProps[0]));
    switch (i) {
      case 0: p->top = float(Iil5GetIlDouble(0)); break;
      case 1: p->bottom = float(Iil5GetIlDouble(0)); break;
      case 2: p->left = float(Iil5GetIlDouble(0)); break;
      case 3: p->right = float(Iil5GetIlDouble(0)); break;
      case 4: {
        Il5SkipWhite();
        bool negative = Il5Peek() == '-';
        if (negative) Il5Get();
        double v = Iil5GetIlDouble(0);
        p->first = float(negative ? -v : v);
        break;
      }
      case 5: {
        int before = uLineSp;
        double v = Iil5GetIlDouble(5);
        (void)before;
        if (Il5Is(InDeclarations | ProcessingMicroDocument) || uLineSp == 2 || uLineSp == 3) {
          p->lineSp = float(v);
          p->lineSpUnit = uint8_t(uLineSp);
        } else {
          p->extraSp = float(v);
          p->extraSpUnit = uint8_t(uLineSp);
        }
        break;
      }
      case 6: {
        Iil5GetName();
        static const char* const kAlign[] = {"Right", "Outer", "Center", "Both", "Justified"};
        static const uint8_t kValue[] = {1, 1, 2, 3, 3};
        int a = Iil5CheckName(kAlign, 5);
        p->align = a < 0 ? 0 : kValue[a];
        break;
      }
      case 7: {
        Il5SkipWhite();
        if (Il5Peek() == 'F' || Il5Peek() == 'f') Il5Get();
        p->font = int16_t(Il5GetInteger());
        if (Il5Peek() == '@') {
          Iil5ProcessFontProps();
          Il5StoreAttributes(p);
        }
        break;
      }
      case 8: setBool(p->beginNewPage); break;
      case 9: Iil5SetTabs(p, 'p'); break;
      case 10: Iil5SetTabs(p, 'q'); break;
      case 11: Iil5SetTabs(p, 'r'); break;
      case 12: Iil5SetTabs(p, 't'); break;
      case 13: {
        Il5SkipWhite();
        if (isdigit(Il5Peek())) {
          p->consecHyph = uint8_t(Il5GetInteger());
          p->hyph = p->consecHyph == 5 ? 2 : 3;
        } else {
          Iil5GetName();
          int b = Iil5GetBoolean();
          p->hyph = uint8_t(b < 0 ? 2 : b);
        }
        break;
      }
      case 14:
        Iil5GetName();
        if (strcmp(NameBuf, "Private") != 0) Iil5SkipToDeclaration();
        result = 1;
        break;
      case 15:
        Iil5GetName();
        copyCut(p->tocName, sizeof p->tocName);
        break;
      case 16: p->widow = uint8_t(Il5GetInteger()); break;
      case 17: p->orphan = uint8_t(Il5GetInteger()); break;
      case 18: case 19: case 22: {
        Iil5GetName();
        int b = Iil5GetBoolean();
        if (b < 0) break;
        if (i == 18) p->breakAfter = b ? 3 : 4;
        if (i == 19) p->breakWithin = b ? 1 : 2;
        if (i == 22) p->breakBefore = b ? 28 : kIl5NoBreakBefore;
        break;
      }
      case 20: setBool(p->straddle); break;
      case 21: p->indentCount = uint32_t(Il5GetInteger()); break;
      case 23: {
        int q = Il5Get();
        int ch = Il5Get();
        if (q >= 0 && ch >= 0) p->decimalChar = uint8_t(q == '"' ? ch : q);
        // The closing quote of "c" is the value's, not the start of a string
        // that would run into the text after the declaration.
        if (q == '"' && ch == '"' && Il5Peek() == '"') Il5Get();  // a doubled quote: the character
        if (q == '"' && ch >= 0 && Il5Peek() == '"') Il5Get();
        break;
      }
      case 24: Iil5SkipLisp(1); break;
      default: break;
    }
    if (result) break;
  } while (!Iil5ClearProp() && ErrType == 0);
  Done = 0;
  return result;
}

void Iil5SkipLisp(int mode) {
  bool open = false, escape = false;
  for (int c; (c = Il5Get()) >= 0;) {
    if (mode == 2) {
      if (c == ',') {
        Il5Unget();
        break;
      }
      continue;
    }
    if (c == '\\') {
      escape = !escape;
      continue;
    }
    if (c == '"' && !escape) {
      if (open) break;
      open = true;
    }
    escape = false;
  }
  Done = 0;
}

void Iil5ProcessComponent(int index) {
  static const char* const kInline[] = {"Subcomponent", "Inline", "Inline Component", "Subcmpn"};
  bool hasProps = Il5Peek() != '>';
  bool isInline = hasProps && Il5HasProperty(kInline, 4);
  if (isInline) {
    prevInComp = CurrentComp;
    il5State |= InInlineComp;
  }
  if (NewComp && il5CompEmpty) {
    Iil5StartComponent();
    if (!isInline) Iil5EndComponent();
  }
  il5CompEmpty = false;
  if (Il5Is(InComponent) && !isInline) Iil5EndComponent();
  if (index != CurrentComp) NewComp = true;
  CurrentComp = index;
  Il5ClearAttributes();
  Il5TakeClassProp(index);
  if (hasProps) {
    Iil5ProcessCompProps(&Il5EditCurrProp());
    if (Il5Peek() != '<') Iil5ClearCommand();
    Iil5TabSort(&Il5EditCurrProp());
  } else {
    Iil5ClearCommand();
  }
  if (!startingDoc && CurrCompProp.beginNewPage && !Il5Is(InTable | ProcessingMicroDocument))
    PutBControl(PAGBREAK, 0);
  DefFontNumber = FontNumber = CurrCompProp.font;
  Iil5SetCurrentFont();
  if (isInline) {
    PutXSControl(CFMTCALL, ComponentList[index]);
  } else {
    putClassCall(index);
  }
}

void Iil5RestartComponent() {
  FontNumber = CurrCompProp.font;
  Iil5SetCurrentFont();
  if (!Il5Is(InInlineComp)) Iil5DescribeComponent();
  Iil5PutFont();
}

namespace {
// Where a paragraph stands: in a table's cell, in the text, or in a table
// outside its cells.
enum class Place : uint8_t { kCell, kText, kTable };

// The indents, breaks, spacing and hyphenation of a paragraph, from its
// properties and its font's size.
void writeMeasures(Place place, double size) {
  const Il5CompProp& p = CurrCompProp;
  if (place == Place::kCell) {
    PutIControl(LBLKIND, 0);
    PutIControl(PARAIND, 0);
    PutIControl(HANGIND, 0);
    PutIControl(RBLKIND, 0);
  } else {
    if (place == Place::kText) {
      double l = p.left, f = p.first;
      bool counted = p.indentCount > 1;
      if (f < 0) {
        PutIControl(LBLKIND, thous(l + f));
        PutIControl(PARAIND, 0);
        PutIControl(HANGIND, thous(counted ? l + f : l));
      } else if (f > 0) {
        PutIControl(LBLKIND, thous(l));
        PutIControl(PARAIND, thous(l + f));
        PutIControl(HANGIND, counted ? thous(l + f) : 0);
      } else {
        PutIControl(LBLKIND, thous(l));
        PutIControl(PARAIND, 0);
        PutIControl(HANGIND, 0);
      }
      PutIControl(RBLKIND, thous(p.right));
    } else {
      PutIControl(LBLKIND, thous(p.left));
      PutIControl(PARAIND, 0);
      PutIControl(HANGIND, 0);
      PutIControl(RBLKIND, 0);
    }
    PutBControl(PAGEPROP, p.breakWithin);
    PutBControl(PAGEPROP, p.breakAfter);
    PutBControl(PAGEPROP, p.breakBefore);
  }
  double sum = spacing(p.lineSp, p.lineSpUnit, size, true);
  if (p.extraSp != 0) sum += spacing(p.extraSp, p.extraSpUnit, size, false);
  PutIControl(NORMLSPC, spacingField(sum));
  if (place == Place::kCell) {
    PutIControl(BEGBLSPC, 0);
    PutIControl(ENDBLSPC, 0);
  } else {
    PutIControl(BEGBLSPC, spacingField(floor(p.top * 1440.0 + 0.5)));
    PutIControl(ENDBLSPC, spacingField(floor(p.bottom * 1440.0 + 0.5)));
  }
  PutBControl(HYPHMODE, p.hyph);
  PutBControl(HYPHMAX, p.consecHyph);
  PutBControl(WIDOWLIM, p.widow);
  PutBControl(ORPHNLIM, p.orphan);
}

// What writeMeasures writes from. A document's paragraphs are of a few classes,
// in the text, in tables' cells and beside frames: the records of the last eight
// are kept.
struct MeasuresKey {
  float left, first, right, top, bottom, lineSp, extraSp, size;
  uint8_t place, counted, lineSpUnit, extraSpUnit, breakWithin, breakAfter, breakBefore, hyph;
  uint8_t consecHyph, widow, orphan, unused;
  bool operator==(const MeasuresKey& o) const { return memcmp(this, &o, sizeof o) == 0; }
};
static_assert(sizeof(MeasuresKey) == 8 * sizeof(float) + 12, "no padding between the compared bytes");
constexpr size_t kMeasuresBytes = 14 * 5;
Il5RecordsMemo<MeasuresKey, kMeasuresBytes, 8> gMeasures;

// The paragraph's font is its class's.
void setParagraphFont() {
  FontNumber = CurrCompProp.font;
  Iil5SetCurrentFont();
}

// The records that describe a paragraph, its font set.
void writeDescription() {
  const Il5CompProp& p = CurrCompProp;
  PutBControl(ALIGNTYP, p.align);
  bool inCells = Il5Is(InTable) && Il5Is(InTextCell | InRow | InCellWithFrame);
  if (!inCells) {
    bool single = Il5Is(ProcessingGraphics) || CurrPageProp.columns < 2 || p.straddle;
    PutBControl(PCOLUMN, single ? 1 : CurrPageProp.columns);
    if (!Il5Is(InTable)) Iil5PutTabDef();
  }
  const Place place = inCells ? Place::kCell : Il5Is(InTable) ? Place::kTable : Place::kText;
  const double size = CurrFontPtr ? CurrFontPtr->size : 10;
  const MeasuresKey key{p.left,          p.first,         p.right,       p.top,         p.bottom,
                        p.lineSp,        p.extraSp,       float(size),   uint8_t(place), p.indentCount > 1,
                        p.lineSpUnit,    p.extraSpUnit,   p.breakWithin, p.breakAfter,  p.breakBefore,
                        p.hyph,          p.consecHyph,    p.widow,       p.orphan,      0};
  gMeasures.put(key, [place, size] { writeMeasures(place, size); });
  if (p.tocName[0]) PutBSControl(MARKTYPE, 1, p.tocName);
}

// The records a paragraph starts with: its description, its font's and the
// start. They are made from its properties whole, where it stands, the page's
// columns and width and its font's key, and kept twice for each of a few classes
// and places (a class follows its own paragraphs and others, which leave another
// font state): a class redefined, changed for one paragraph or by a font change,
// or another font state before it, makes them anew.
constexpr uint32_t kPlaceStates = InTable | InTextCell | InRow | InCellWithFrame | ProcessingGraphics;
constexpr size_t kDescriptionBytes = 4 + 4 + kIl5TabDefBytes + kMeasuresBytes + 3 + 1 + sizeof(Il5CompProp::tocName);

// What a paragraph's description is made from besides its font: its properties,
// where it stands, the page's columns and width. Of the properties the tab stops
// past the first free one go in no record, nor any stop in a table: the
// properties are compared from their start up to the last stop set (to the tabs
// in a table), and from the contents name to their end. Properties of the tag
// found so are the same without the compare.
struct DescribedFrom {
  Il5CompProp prop;
  float width;
  uint32_t states, columns;
  uint32_t head;  // the bytes compared from the start
  uint64_t tag;   // of properties that compare the same
  uint64_t baseTag;  // of properties the same but for the attributes, which no description reads

  static constexpr size_t kTail = offsetof(Il5CompProp, tocName);
  static_assert(offsetof(Il5CompProp, tabKind) >= 16 && offsetof(Il5CompProp, tabPos) > kIl5Tabs &&
                offsetof(Il5CompProp, tabPos) + sizeof(Il5CompProp::tabPos) == kTail &&
                sizeof(Il5CompProp) - kTail >= 16);

  void take(uint32_t nowStates) {
    prop = CurrCompProp;
    tag = il5CurrPropTag;
    baseTag = il5CurrPropBaseTag;
    width = CurrPageProp.width;
    states = nowStates;
    columns = CurrPageProp.columns;
    // Equal kinds up to the last stop make the number of stops set the same.
    const size_t used = size_t(std::find(prop.tabKind, prop.tabKind + kIl5Tabs, 0) - prop.tabKind);
    head = uint32_t(nowStates & InTable ? offsetof(Il5CompProp, tabKind)
                                        : offsetof(Il5CompProp, tabPos) + sizeof(float) * used);
  }
  // Known the same by the tags alone, for a description.
  bool sameTag(uint32_t nowStates) const {
    return (tag == il5CurrPropTag || baseTag == il5CurrPropBaseTag) && states == nowStates &&
           columns == CurrPageProp.columns && width == CurrPageProp.width;
  }
  bool same(uint32_t nowStates) {
    if (states != nowStates || columns != CurrPageProp.columns || width != CurrPageProp.width) return false;
    if (tag == il5CurrPropTag) return true;
    if (memcmp(&prop, &CurrCompProp, head) != 0 ||
        memcmp(reinterpret_cast<const char*>(&prop) + kTail, reinterpret_cast<const char*>(&CurrCompProp) + kTail,
               sizeof prop - kTail) != 0)
      return false;
    tag = il5CurrPropTag;
    return true;
  }
};

struct ParagraphStart {
  DescribedFrom from;
  Il5FontKey font;
  Il5Records<kDescriptionBytes + kIl5FontRecordBytes + 4> records;
  // What the start last made or repeated them from did to the font state, and
  // the tag of its properties (0 for none).
  Il5FontMemo memo;
  uint64_t memoTag = 0;

  bool madeFrom(const Il5FontKey& key, uint32_t nowStates) {
    return records.kept && font == key && from.same(nowStates);
  }
};
struct ParagraphStarts {
  ParagraphStart ways[2];
  unsigned next = 0;
};
ParagraphStarts gParagraphStarts[16];

// The start made or repeated with the font state set step by step.
[[gnu::noinline]] void putParagraphStartAnew(ParagraphStarts& slot, uint32_t states) {
  setParagraphFont();
  Il5LoadAttributes(CurrCompProp);
  const Il5FontKey font = Iil5ReadyFont();
  ParagraphStart* used = &slot.ways[0];
  if (slot.ways[0].madeFrom(font, states)) {
    slot.ways[0].records.repeat();
  } else if (slot.ways[1].madeFrom(font, states)) {
    used = &slot.ways[1];
    used->records.repeat();
  } else {
    used = &slot.ways[slot.next++ % 2];
    used->from.take(states);
    used->font = font;
    used->records.make([&font] {
      writeDescription();
      Iil5PutFontRecords(font);
      PutBControl(PARSTART, 0);
    });
  }
  Iil5FontPut();
  used->memoTag = used->records.kept ? il5CurrPropTag : 0;
  Il5TakeFontMemo(used->memo, font);
}

void putParagraphStart() {
  const uint32_t states = il5State & kPlaceStates;
  const unsigned place = (states & InTable ? 1 : 0) + (states & InTextCell ? 2 : 0);
  ParagraphStarts& slot = gParagraphStarts[(unsigned(CurrentComp) * 4 + place) % 16];
  for (ParagraphStart& way : slot.ways) {
    // The font state before the place: of the two ways kept for a class, it tells
    // which one is the start's.
    if (way.memoTag == il5CurrPropTag && Il5FontMemoHolds(way.memo) && way.records.kept &&
        way.from.states == states && way.from.columns == CurrPageProp.columns &&
        way.from.width == CurrPageProp.width) {
      way.memo.left.set();
      way.records.repeat();
      return;
    }
  }
  putParagraphStartAnew(slot, states);
}

// A paragraph is described again where a frame stands in it, before the frame and
// after it: the descriptions of the last four are kept, by what they are made from
// and the size of the font they are made with.
struct Description {
  DescribedFrom from;
  int size;
  Il5Records<kDescriptionBytes> records;
};
Description gDescriptions[4];
unsigned gNextDescription = 0;

void putDescription() {
  const uint32_t states = il5State & kPlaceStates;
  const int size = CurrFontPtr ? CurrFontPtr->size : 10;
  // The one made from properties of this tag first: the compare of the others'
  // bytes is long.
  for (Description& d : gDescriptions) {
    if (d.records.kept && d.size == size && d.from.sameTag(states)) {
      d.records.repeat();
      return;
    }
  }
  for (Description& d : gDescriptions) {
    if (d.records.kept && d.size == size && d.from.same(states)) {
      d.records.repeat();
      return;
    }
  }
  Description& d = gDescriptions[gNextDescription++ % 4];
  d.from.take(states);
  d.size = size;
  d.records.make(writeDescription);
}
}  // namespace

bool il5BodyStarted = false;

void Iil5StartComponent() {
  NewComp = false;
  il5BodyStarted = true;
  if (Il5Is(InInlineComp)) {
    Iil5PutFont();
    return;
  }
  il5State |= InComponent;
  putParagraphStart();
  CharPos = CurrCompProp.left + CurrCompProp.first;
  Il5KeepStartAttributes();
}

void Iil5DescribeComponent() {
  setParagraphFont();
  putDescription();
  Il5LoadAttributes(CurrCompProp);
}
