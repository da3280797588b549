// Macros that find the things of the current page by kind, selection, area,
// attributes or tags, address them by handle, and keep the document's units, grid,
// callback table and tags.
#include "grquery.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "cvtutl2.h"
#include "gecmds.h"
#include "gedevice.h"
#include "gedoc.h"
#include "gedraw.h"
#include "gemarks.h"
#include "gesel.h"
#include "geview.h"
#include "grattr.h"
#include "grattrkel.h"
#include "fntcach.h"
#include "fontlayer.h"
#include "grmacro.h"
#include "xlt.h"

namespace {

// The size of a text field with its ending zero, so texts of up to 1023 characters are taken.
// Query expressions, unit names and callback texts are held to it.
constexpr size_t kWorkBuffer = 1024;

// Answers null for a non-array or an index out of range, so callers need a single null test for a
// missing argument.
KelData elementOf(KelData array, int i) {
  return KvIsArray(array) && i >= 0 && i < KvArraySize(array) ? KvArrayElement(array, i) : KV_NULL;
}

// Only the top level of the paint list: things inside a group are not reached through it. It can
// be null, which the callers test.
GroupData* topList(GE* ge) { return geMembers(ge->paintList); }

// A handle is the thing's id, searched for from the front of the top level. Null members are
// skipped, and an unknown handle gives null.
thing* byHandle(GE* ge, int handle) {
  if (const GroupData* g = topList(ge))
    for (int i = 0; i < g->count; i++)
      if (g->members[i] && g->members[i]->id == handle) return g->members[i];
  return nullptr;
}

// No handles give null, not an empty array, so a macro can test a query's answer for null.
KelData handlesOf(const std::vector<int32_t>& handles) {
  if (handles.empty()) return KV_NULL;
  KelData out = KvMakeArray(int(handles.size()));
  for (size_t i = 0; i < handles.size(); i++) out = KvAddIntToArray(out, int(i), handles[i]);
  return out;
}

char* copyText(GE* ge, const char* text) {
  const size_t n = std::strlen(text);
  auto* copy = static_cast<char*>(gloc(ge, n + 1));
  if (copy) std::memcpy(copy, text, n + 1);
  return copy;
}

// Stops at the first null entry, so the list must be null-ended as textList makes it; a null list
// skips the loop.
void freeTexts(GE* ge, char** texts) {
  for (char** t = texts; t && *t; ++t) gfree(ge, *t);
  gfree(ge, texts);
}

// A null-ended list of copies of texts.
char** textList(GE* ge, const std::vector<std::string>& texts) {
  // The extra place is for the null that ends the list, which freeTexts and textsOf rely on.
  auto** list = static_cast<char**>(gloc(ge, sizeof(char*) * (texts.size() + 1)));
  if (!list) return nullptr;
  for (size_t i = 0; i < texts.size(); i++) list[i] = copyText(ge, texts[i].c_str());
  list[texts.size()] = nullptr;
  return list;
}

std::vector<std::string> textsOf(char* const* list) {
  std::vector<std::string> out;
  for (char* const* t = list; t && *t; ++t) out.emplace_back(*t);
  return out;
}

// True for a thing that is selected now and not locked. The callback and tag setters change only
// such things.
bool selectable(const thing* t) { return t && (t->flags[0] & F0_SELECTED) && !(t->flags[0] & F0_LOCKED); }

}  // namespace

void convert_to_lower(GE*, char* text) {
  for (char* c = text; c && *c; ++c)
    if (std::isupper(static_cast<unsigned char>(*c))) *c = char(std::tolower(static_cast<unsigned char>(*c)));
}

// Splits an expression into its query code and a leading "not". It returns 0 when understood and 1
// when refused: "Not Type" gives negated 1 and code 0.
int extractQueryExpression(GE* ge, KelData expression, int* negated, int* code) {
  if (!KvIsString(expression)) return 1;
  const char* source = KvStrPtrFromDataPtr(expression);
  // The expression fits the work buffer or is refused; it is never cut.
  if (!source || std::strlen(source) >= kWorkBuffer) return 1;
  char work[kWorkBuffer];
  // The length test above leaves room for the ending zero, so the copy fits.
  std::strcpy(work, source);
  // The key words below are in lower case, so this makes the match ignore case.
  convert_to_lower(ge, work);
  const char* p = work;
  auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (*p && space(*p)) ++p;
  if (!*p) return 1;
  std::string word;
  while (*p && !space(*p)) word += *p++;
  *negated = 0;
  if (word == "not") {
    while (*p && space(*p)) ++p;
    if (!*p) return 1;
    *negated = 1;
    // After "not" the whole remainder has to be a key word, so "not type x" is refused, while in
    // "type x" only the first word is looked at.
    word = p;  // the remainder, blanks and further words too
  }
  // A word's position is its code, which grQuery's switch depends on; a new word belongs at the
  // end.
  static const char* const kWords[] = {"type", "selected", "at", "inside", "matching", "tagged"};
  for (int i = 0; i < 6; i++)
    if (word == kWords[i]) {
      *code = i;
      return 0;
    }
  return 1;
}

// Turns a macro's list argument into things. Null means the whole top level, an array the handles
// in it, an integer one handle. Unknown handles and elements that are not integers are dropped
// without an error. The array's order is kept and so are duplicates, so a caller acts twice on a
// handle given twice.
std::vector<thing*> extractTList(GE* ge, KelData list) {
  std::vector<thing*> out;
  const GroupData* g = topList(ge);
  if (!g) return out;
  if (KvIsNullWord(list)) {
    for (int i = 0; i < g->count; i++)
      if (g->members[i]) out.push_back(g->members[i]);
  } else if (KvIsArray(list)) {
    for (int i = 0; i < KvArraySize(list); i++)
      if (const KelData h = KvArrayElement(list, i); KvIsInt(h))
        if (thing* t = byHandle(ge, KvIntFromDataPtr(h))) out.push_back(t);
  } else if (KvIsInt(list)) {
    if (thing* t = byHandle(ge, KvIntFromDataPtr(list))) out.push_back(t);
  }
  return out;
}

// Gives the 1-based position of the name, ignoring case, or 0 when it is unknown. is_of_type
// matches nothing for 0.
int extractToolType(GE*, KelData name) {
  if (!KvIsString(name)) return 0;
  std::string s = KvStrPtrFromDataPtr(name);
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  // The positions are the case numbers of is_of_type, so the two must change together: "image
  // mask" is 7 there. "zoom", 12, has no case and matches no thing.
  static const char* const kNames[] = {"string",  "line",           "polyline",        "rectangle",
                                       "ellipse", "stroke",         "image mask",      "rounded rectangle",
                                       "regular polygon", "curve",  "image",           "zoom",
                                       "bounded text",    "group",  "placeholder"};
  for (int i = 0; i < 15; i++)
    if (s == kNames[i]) return i + 1;
  return 0;
}

int is_of_type(GE*, int kind, const thing* t) {
  if (!t) return 0;
  // Control points on the first path part a curve, kind 10, from a polyline, kind 3.
  const auto firstHasControls = [](const thing* p) { return p->paths && p->npaths > 0 && p->paths[0].nctl > 0; };
  switch (kind) {
    case 1: return t->kind == TEXTBOX && t->npaths == 0;
    case 2: return t->kind == LINE;
    // A polyline without any path has no control points: a polyline, not a curve.
    case 3: return t->kind == POLYLINE && !firstHasControls(t);
    case 4:
    case 8: {
      if (t->kind != RECTANGLE || !t->data) return 0;
      const auto* r = static_cast<const RectData*>(t->data);
      // One radius other than 0 is enough to make the rectangle a rounded one.
      const bool square = r->radiusX == 0 && r->radiusY == 0;
      return kind == 4 ? square : !square;
    }
    case 5:
    case 9: {
      if (t->kind != ELLIPSE || !t->data) return 0;
      // Ellipses and regular polygons share a thing kind; a side count of 0 means a true ellipse.
      const bool round = static_cast<const EllData*>(t->data)->sides == 0;
      return kind == 5 ? round : !round;
    }
    case 6: return t->kind == STROKE;
    case 7:
    case 11: {
      if (t->kind != IMAGE || !t->data) return 0;
      const int depth = static_cast<const ImageData*>(t->data)->depth;
      // Depth 1 is an image mask and a greater depth an image; a depth of 0 is neither.
      return kind == 7 ? depth == 1 : depth > 1;
    }
    case 10: return t->kind == POLYLINE && firstHasControls(t);
    case 13: return t->kind == TEXTBOX && t->npaths > 0;
    case 14: return t->kind == GROUP;
    case 15: return t->kind == TEMPLATE;
    default: return 0;
  }
}

// Reads x, y, width and height as thousandths, cut toward zero, so 1.5 becomes 1500. It returns 1
// unless there are exactly four numbers in range. Values before a bad element are already written
// by then, so the outputs count only when it returns 0.
int extractArea(GE*, KelData area, int32_t* x, int32_t* y, int32_t* w, int32_t* h) {
  if (!KvIsArray(area) || KvArraySize(area) != 4) return 1;
  int32_t* out[4] = {x, y, w, h};
  for (int i = 0; i < 4; i++) {
    const KelData v = KvArrayElement(area, i);
    if (!KvIsNumber(v)) return 1;
    const double d = std::trunc(KvFloatFromDataPtr(v) * 1000);
    // Written as a negated test so that NaN is refused too; the bounds keep the conversion to
    // int32_t in range.
    if (!(d > -2e9 && d < 2e9)) return 1;
    *out[i] = int32_t(d);
  }
  return 0;
}

// Reads one text, or an array of texts, as a tag and returns 0; other values return 1.
int extractTagType(GE*, std::vector<std::string>* tags, KelData tag) {
  if (KvIsString(tag)) {
    *tags = {KvStrPtrFromDataPtr(tag)};
    return 0;
  }
  if (!KvIsArray(tag)) return 1;
  tags->clear();
  for (int i = 0; i < KvArraySize(tag); i++) {
    const KelData e = KvArrayElement(tag, i);
    // An element that is not text becomes an empty one, so the texts after it keep their places.
    tags->emplace_back(KvIsString(e) ? KvStrPtrFromDataPtr(e) : "");
  }
  return 0;
}

// Tags are equal only with the same texts in the same order and the same case.
int grMatchTags(GE*, const std::vector<std::string>& a, const std::vector<std::string>& b) { return a == b; }

namespace {

// Runs pass over the things the list names and gathers the handles of those it accepts, in list
// order.
template <class Pass>
std::vector<int32_t> runQuery(GE* ge, KelData list, Pass pass) {
  std::vector<int32_t> handles;
  for (thing* t : extractTList(ge, list))
    if (pass(t)) handles.push_back(t->id);
  return handles;
}

std::vector<std::string> tagOf(GE* ge, const thing* t) {
  const int i = t->attr.w[TA_TAG];
  if (!taIsSet(t->attr, TA_TAG) || i < 0 || i >= ge->tagCount || !ge->tags) return {};
  return textsOf(ge->tags[i].texts);
}
// tagOf gives an empty list both for no tag and for a tag without texts; this tells the two apart.
bool tagged(GE* ge, const thing* t) {
  const int i = t->attr.w[TA_TAG];
  return taIsSet(t->attr, TA_TAG) && i >= 0 && i < ge->tagCount && ge->tags;
}

}  // namespace

// A null name finds nothing, even with "not". An unknown name matches no thing, so with "not" it
// finds the whole list.
std::vector<int32_t> GEdoTypeQuery(GE* ge, int negated, KelData name, KelData list) {
  if (KvIsNullWord(name)) return {};
  const int kind = extractToolType(ge, name);
  // Comparing the match with negated turns the answer round for "not"; the other queries use the
  // same form.
  return runQuery(ge, list, [&](thing* t) { return (is_of_type(ge, kind, t) != 0) != (negated != 0); });
}

std::vector<int32_t> GEdoSelectedQuery(GE* ge, int negated, KelData list) {
  return runQuery(ge, list, [&](thing* t) { return ((t->flags[0] & F0_SELECTED) != 0) != (negated != 0); });
}

std::vector<int32_t> GEdoInsideQuery(GE* ge, int negated, int wholly, KelData area, KelData list) {
  int32_t x = 0, y = 0, w = 0, h = 0;
  // Without an area nothing is inside it or touching it.
  const bool haveArea = extractArea(ge, area, &x, &y, &w, &h) == 0;
  // The area is given from the page origin: with an origin of 60750, an x of 1 unit is 61750. The
  // sums are made in 64 bits because an area value can be near 2e9 already.
  const int64_t X = int64_t(x) + ge->pageOriginX, Y = int64_t(y) + ge->pageOriginY;
  return runQuery(ge, list, [&](thing* t) {
    if (!haveArea) return negated != 0;
    const Extent& e = t->extent;
    // Wholly asks for all four edges within the area; otherwise an overlap or a shared edge is
    // enough. For an area from 0 to 1000 across, a thing from 900 to 1200 touches it but is not
    // inside.
    const bool in = wholly ? e.left >= X && e.right <= X + w && e.top >= Y && e.bottom <= Y + h
                           : e.bottom >= Y && e.top <= Y + h && e.right >= X && e.left <= X + w;
    return in != (negated != 0);
  });
}

std::vector<int32_t> GEdoAttrQuery(GE* ge, int negated, KelData attrs, KelData list) {
  ThingAttr query{};
  extractAttributeFromKELArray(ge, &query, attrs);
  return runQuery(ge, list, [&](thing* t) {
    ThingAttr both{};
    // The thing's attributes and the query's are joined in both, and a copy of the thing carries
    // them into the comparison, so the thing itself is not changed.
    composeAttribute(ge, &t->attr, &query, &both);
    thing probe = *t;
    probe.attr = both;
    return (compareAttributes(ge, &query, &probe) != 0) != (negated != 0);
  });
}

std::vector<int32_t> GEdoTagQuery(GE* ge, int negated, KelData tag, KelData list) {
  std::vector<std::string> wanted;
  const bool readable = extractTagType(ge, &wanted, tag) == 0;
  return runQuery(ge, list, [&](thing* t) {
    // A tag that cannot be read matches no thing, so "not" finds the whole list.
    if (!readable) return negated != 0;
    const bool match = tagged(ge, t) && grMatchTags(ge, tagOf(ge, t), wanted);
    return match != (negated != 0);
  });
}

namespace {

// A bubble sort over first to last, both included, that answers whether it moved anything.
// Neighbours swap only when out of order by more than the tolerance: with 10, tops of 108 and 100
// stay as they are. The tolerance must not be negative, or equal neighbours would be swapped
// without end.
bool sortByY(thing** things, int first, int last, int tolerance) {
  bool any = false;
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int i = first; i < last; i++)
      if (things[i]->extent.top > things[i + 1]->extent.top + tolerance) {
        std::swap(things[i], things[i + 1]);
        swapped = any = true;
      }
  }
  return any;
}

}  // namespace

// The same sort by left edge; last is an index, not a count, and the tolerance must not be
// negative here either.
void bSortByX(GE*, thing** things, int first, int last, int tolerance) {
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int i = first; i < last; i++)
      if (things[i]->extent.left > things[i + 1]->extent.left + tolerance) {
        std::swap(things[i], things[i + 1]);
        swapped = true;
      }
  }
}

void bSortByY(GE*, thing** things, int first, int last, int tolerance) { sortByY(things, first, last, tolerance); }

// Puts things in reading order: first by top edge, then from left to right within each row. The
// sort by top has to come first, because a row is found as a run of neighbours.
void geSortThingsXY(GE* ge, thing** things, int count, int tolerance) {
  if (!things || count < 2) return;
  bSortByY(ge, things, 0, count - 1, tolerance);
  // Each thing is compared with the one before it and not with the row's first. With a tolerance
  // of 10, tops of 0, 8 and 16 form one row although the ends are 16 apart.
  for (int start = 0; start < count;) {
    int end = start;
    while (end + 1 < count && std::abs(things[end + 1]->extent.top - things[end]->extent.top) <= tolerance) end++;
    if (end > start) bSortByX(ge, things, start, end, tolerance);
    start = end + 1;
  }
}

// ---- the macro functions ------------------------------------------------------------

char* grQuery(GE* ge, KelData args, KelData* result) {
  // The arguments are the list to search, the expression and the operand the expression needs,
  // such as a type name or an area.
  const KelData expression = elementOf(args, 1);
  if (KvIsNullWord(expression)) return grMessageString(ge, 23604);
  int negated = 0, code = 0;
  if (extractQueryExpression(ge, expression, &negated, &code)) return grMessageString(ge, 23605);
  const KelData list = elementOf(args, 0), arg = elementOf(args, 2);
  std::vector<int32_t> found;
  // The codes run from 0 to 5, so the default is 5, "tagged". Codes 2 and 3 differ only in whether
  // the thing must lie wholly inside.
  switch (code) {
    case 0: found = GEdoTypeQuery(ge, negated, arg, list); break;
    case 1: found = GEdoSelectedQuery(ge, negated, list); break;
    case 2: found = GEdoInsideQuery(ge, negated, 0, arg, list); break;
    case 3: found = GEdoInsideQuery(ge, negated, 1, arg, list); break;
    case 4: found = GEdoAttrQuery(ge, negated, arg, list); break;
    default: found = GEdoTagQuery(ge, negated, arg, list); break;
  }
  *result = handlesOf(found);
  return nullptr;
}

// The arguments themselves are the list of handles, and null stands for all top-level things. The
// answer is the box around them as x, y, width and height, or four zeros when there are none.
char* grGetAreaByHandle(GE* ge, KelData args, KelData* result) {
  const std::vector<thing*> things = extractTList(ge, args);
  double area[4] = {0, 0, 0, 0};
  if (!things.empty()) {
    // Starting from the first thing, not from zeros, keeps the page corner out of the box.
    Extent e = things[0]->extent;
    for (const thing* t : things) {
      e.left = std::min(e.left, t->extent.left), e.top = std::min(e.top, t->extent.top);
      e.right = std::max(e.right, t->extent.right), e.bottom = std::max(e.bottom, t->extent.bottom);
    }
    // The position is counted from the page origin; width and height are plain differences of the
    // edges.
    area[0] = grDotsToUnits(ge, e.left - ge->pageOriginX);
    area[1] = grDotsToUnits(ge, e.top - ge->pageOriginY);
    area[2] = grDotsToUnits(ge, e.right - e.left);
    area[3] = grDotsToUnits(ge, e.bottom - e.top);
  }
  KelData out = KvMakeArray(4);
  for (int i = 0; i < 4; i++) out = KvAddFloatToArray(out, i, area[i]);
  *result = out;
  return nullptr;
}

char* grToggleSelectByHandle(GE* ge, KelData args, KelData*) {
  // In this presentation view no thing is marked, but the selection change is still announced
  // below.
  if (!(ge->docKind == 2 && ge->presView == 5))
    for (thing* t : extractTList(ge, args)) markPart(ge, t, 1, 1);
  geJavaSelectionChange(ge);
  return nullptr;
}

char* grDrawByHandle(GE* ge, KelData args, KelData*) {
  // The things are all drawn before the one doPicture call that follows.
  for (thing* t : extractTList(ge, args)) drawPart(ge, t, 0);
  doPicture(ge, 0);
  return nullptr;
}

char* grGetAtts(GE* ge, KelData, KelData* result) {
  ThingAttr r{};
  GetAttrsForKel(ge, &r);
  createKELAttribute(ge, &r, result);
  return nullptr;
}

char* grSetAtts(GE* ge, KelData args, KelData*) {
  if (!KvIsArray(args)) return grMessageString(ge, 23599);
  ThingAttr r{};
  extractAttributeFromKELArray(ge, &r, args);
  SetAttrsForKel(ge, &r);
  setPalette(ge, 0);
  gePokeDialogs(ge, 10204, nullptr);
  return nullptr;
}

namespace {

// The name, size and digits come in the order grSetUnits takes them.
KelData unitsOf(GE* ge) {
  KelData out = KvMakeArray(3);
  out = KvAddStrToArray(out, 0, ge->cvt.unitName ? ge->cvt.unitName : "");
  out = KvAddIntToArray(out, 1, ge->cvt.unitSize);
  out = KvAddIntToArray(out, 2, ge->cvt.unitDigits);
  return out;
}

char* localText(GE* ge, const char* text, const char* context) {
  return copyText(ge, XLT2(context, text));
}

}  // namespace

// Needs exactly three elements, but an element of the wrong type just leaves its part as it is.
// The answer is the units now in force.
char* grSetUnits(GE* ge, KelData args, KelData* result) {
  if (!KvIsArray(args) || KvArraySize(args) != 3) return localText(ge, "Bad unit information.", "Unit of measurement");
  const KelData name = KvArrayElement(args, 0), dpu = KvArrayElement(args, 1), digits = KvArrayElement(args, 2);
  if (KvIsString(name)) {
    const char* text = KvStrPtrFromDataPtr(name);
    // The unit name is shown in fixed fields: a longer one is refused.
    if (std::strlen(text) >= kWorkBuffer) return localText(ge, "Bad unit information.", "Unit of measurement");
    gfree(ge, ge->cvt.unitName);
    ge->cvt.unitName = copyText(ge, text);
  }
  if (KvIsNumber(dpu)) {
    // A unit of at least 1 keeps the logarithm below from going negative.
    ge->cvt.unitSize = std::max(1, KvIntFromDataPtr(dpu));
    if (ge->shell) geModifyWin(ge);
  }
  if (KvIsNumber(digits)) {
    const double resolution = ge->cvt.dotsPerInch > 0 ? ge->cvt.dotsPerInch : 1000;
    // The unit size set just above already counts here. The digits may not be finer than a unit
    // divides: with a resolution of 1000, a size of 1000 allows 3, and a size of 72 has a
    // logarithm of about 1.86 and allows 1.
    const int limit = std::max(0, int(std::trunc(std::min(std::log10(double(ge->cvt.unitSize)), std::log10(resolution)))));
    ge->cvt.unitDigits = std::clamp(KvIntFromDataPtr(digits), 0, limit);
  }
  gr_set_doc_modify_flag(ge);
  if (ge->shell) {
    geModifyWin(ge);
    geSetRulerInfo(ge);
  }
  gePokeDialogs(ge, 10214, nullptr);
  *result = unitsOf(ge);
  return nullptr;
}

char* grGetUnits(GE* ge, KelData, KelData* result) {
  *result = unitsOf(ge);
  return nullptr;
}

char* grSetGrid(GE* ge, KelData args, KelData*) {
  // Only the first element is read; without a number there the grid stays as it was and a message
  // is returned.
  if (!KvIsArray(args) || KvArraySize(args) < 1 || !KvIsNumber(KvArrayElement(args, 0)))
    return grMessageString(ge, 23598);
  ge->cvt.gridSpacing = KvIntFromDataPtr(KvArrayElement(args, 0));
  gr_set_doc_modify_flag(ge);
  if (ge->shell) {
    geModifyWin(ge);
    geSetRulerInfo(ge);
  }
  return nullptr;
}

char* grGetGrid(GE* ge, KelData, KelData* result) {
  // The spacing is answered in units: 250 with a unit size of 1000 gives 0.25. A size of 0 or less
  // counts as 1, which avoids a division by zero.
  const float dpu = float(ge->cvt.unitSize > 0 ? ge->cvt.unitSize : 1);
  *result = KvMakeFloatData(double(float(ge->cvt.gridSpacing) / dpu));
  return nullptr;
}

namespace {

constexpr uint32_t kDragBit = 0x01, kClickBit = 0x04, kDoubleBit = 0x02;

// The extra texts of a descriptor: an array's texts (a null element stays empty), or
// one text; false when one is too long for the callback's fields.
bool extraTexts(KelData extra, std::vector<std::string>* out) {
  out->clear();
  if (KvIsString(extra)) out->emplace_back(KvStrPtrFromDataPtr(extra));
  if (KvIsArray(extra))
    for (int i = 0; i < KvArraySize(extra); i++) {
      const KelData e = KvArrayElement(extra, i);
      out->emplace_back(KvIsString(e) ? KvStrPtrFromDataPtr(e) : "");
    }
  for (const std::string& s : *out)
    if (s.size() >= kWorkBuffer) return false;
  return true;
}

// Fills a callback from a descriptor: the name, three event switches and the extra texts. Lengths
// are tested before anything is freed, so a refused descriptor leaves the callback as it was.
bool fill(GE* ge, GeCallback* cb, KelData d) {
  const char* name = KvIsString(elementOf(d, 0)) ? KvStrPtrFromDataPtr(elementOf(d, 0)) : "";
  std::vector<std::string> extra;
  if (std::strlen(name) >= kWorkBuffer || !extraTexts(elementOf(d, 4), &extra)) return false;
  gfree(ge, cb->name);
  cb->name = copyText(ge, name);
  cb->flags = 0;
  // Pairs descriptor places with flag bits, since they do not run alike: place 2 is bit 0x04 and
  // place 3 is bit 0x02. grGetCallbacks must use the same pairing.
  const struct {
    int element;
    uint32_t bit;
  } events[] = {{1, kDragBit}, {2, kClickBit}, {3, kDoubleBit}};
  for (const auto& e : events)
    if (KvIsNumber(elementOf(d, e.element)) && KvIntFromDataPtr(elementOf(d, e.element))) cb->flags |= e.bit;
  freeTexts(ge, cb->texts);
  cb->texts = textList(ge, extra);
  return true;
}

// Calls f on the thing itself and then on the members of groups, however deep they are nested.
void eachPageThing(GE* ge, thing* t, const std::function<void(thing*)>& f) {
  if (!t) return;
  f(t);
  if (t->kind == GROUP)
    if (const GroupData* g = geMembers(t))
      for (int i = 0; i < g->count; i++) eachPageThing(ge, g->members[i], f);
}

}  // namespace

char* grCreateCallback(GE* ge, KelData args, KelData* result) {
  const KelData d = elementOf(args, 0);
  if (!KvIsArray(d) || KvArraySize(d) == 0) return nullptr;
  GeCallback fresh{};
  // The callback is built before the table grows, so a refused descriptor adds no entry.
  if (!fill(ge, &fresh, d)) return nullptr;
  GeCallback* added = geGrowTable(ge, ge->callbacks, ge->callbackCount);
  if (!added) {
    // The fresh callback still owns its texts when the table cannot grow, so they are freed here;
    // otherwise the table entry takes them over.
    gfree(ge, fresh.name);
    freeTexts(ge, fresh.texts);
    return nullptr;
  }
  *added = fresh;
  *result = KvMakeIntData(ge->callbackCount);
  return nullptr;
}

// Takes a 0-based position; one out of range is ignored.
char* grDestroyCallback(GE* ge, KelData args, KelData*) {
  const int position = grIntArg(args, 0, -1);
  if (position < 0 || position >= ge->callbackCount) return nullptr;
  gfree(ge, ge->callbacks[position].name);
  freeTexts(ge, ge->callbacks[position].texts);
  // Closes the gap with memmove because the two ranges overlap; for the last entry the size is 0.
  std::memmove(&ge->callbacks[position], &ge->callbacks[position + 1],
               sizeof(GeCallback) * size_t(ge->callbackCount - position - 1));
  ge->callbackCount--;
  // Things keep a 1-based number, so that 0 can mean no callback: position 2 is number 3. Things
  // on all pages that carry the destroyed number are set to 0, group members included.
  const int number = position + 1;
  for (int p = 0; p < ge->pageCount; p++)
    eachPageThing(ge, &ge->pages[p].group, [&](thing* t) {
      if (taIsSet(t->attr, TA_CBACK) && t->attr.w[TA_CBACK] == number) t->attr.w[TA_CBACK] = 0;
    });
  return nullptr;
}

char* grChangeCallback(GE* ge, KelData args, KelData*) {
  const int position = grIntArg(args, 0, -1);
  const KelData d = elementOf(args, 1);
  if (position < 0 || position >= ge->callbackCount || !KvIsArray(d)) return nullptr;
  // The answer of fill is not passed on: a refused descriptor keeps the old callback without a
  // message.
  fill(ge, &ge->callbacks[position], d);
  return nullptr;
}

char* grGetCallbacks(GE* ge, KelData, KelData* result) {
  // With no callbacks the result is left untouched.
  if (ge->callbackCount <= 0) return nullptr;
  KelData out = KvMakeArray(ge->callbackCount);
  for (int i = 0; i < ge->callbackCount; i++) {
    const GeCallback& cb = ge->callbacks[i];
    KelData d = KvMakeArray(5);
    d = KvAddStrToArray(d, 0, cb.name ? cb.name : "");
    // A switch that is on is written as -1, the macros' true; fill takes any number other than 0
    // as on.
    d = KvAddIntToArray(d, 1, (cb.flags & kDragBit) ? -1 : 0);
    d = KvAddIntToArray(d, 2, (cb.flags & kClickBit) ? -1 : 0);
    d = KvAddIntToArray(d, 3, (cb.flags & kDoubleBit) ? -1 : 0);
    const std::vector<std::string> texts = textsOf(cb.texts);
    KelData extra = KvMakeArray(int(texts.size()));
    for (size_t k = 0; k < texts.size(); k++) extra = KvAddStrToArray(extra, int(k), texts[k].c_str());
    d = KvAddArrayToArray(d, 4, extra);
    out = KvAddArrayToArray(out, i, d);
  }
  *result = out;
  return nullptr;
}

// Gives the selected, unlocked things a callback by its 1-based number; 0, also the default, takes
// it away.
char* grSetCallback(GE* ge, KelData args, KelData*) {
  const int number = grIntArg(args, 0, 0);
  if (const GroupData* g = topList(ge))
    for (int i = 0; i < g->count; i++)
      if (thing* t = g->members[i]; selectable(t)) {
        t->attr.w[TA_CBACK] = number;
        // Attribute k is marked as set in byte k / 8, bit k % 8: attribute 10 would be bit 2 of
        // byte 1.
        if (number)
          t->attr.set[TA_CBACK / 8] |= uint8_t(1u << (TA_CBACK % 8));
        else
          t->attr.set[TA_CBACK / 8] &= uint8_t(~(1u << (TA_CBACK % 8)));
      }
  gr_set_doc_modify_flag(ge);
  return nullptr;
}

// Answers the one callback number the selected, unlocked things share, 0 when none has one, and
// null when they differ. Things without a callback do not count: 2, none and 2 give 2.
char* grGetCallback(GE* ge, KelData, KelData* result) {
  int found = 0;
  bool differ = false;
  if (const GroupData* g = topList(ge))
    for (int i = 0; i < g->count; i++)
      if (const thing* t = g->members[i]; selectable(t) && taIsSet(t->attr, TA_CBACK) && t->attr.w[TA_CBACK]) {
        if (found && found != t->attr.w[TA_CBACK]) differ = true;
        found = t->attr.w[TA_CBACK];
      }
  *result = differ ? KV_NULL : KvMakeIntData(found);
  return nullptr;
}

char* grSetTag(GE* ge, KelData args, KelData*) {
  if (ge->modeFlags & kGeModePixels || ge->markCount == 0) return nullptr;
  std::vector<std::string> tags;
  const bool readable = extractTagType(ge, &tags, elementOf(args, 0)) == 0;
  // Stays -1 when the argument cannot be read as a tag, and then the tag is taken off the things
  // below.
  int index = -1;
  if (readable) {
    // A tag with the same texts is used again, so equal tags share one entry of the table.
    for (int i = 0; i < ge->tagCount && index < 0; i++)
      if (grMatchTags(ge, textsOf(ge->tags[i].texts), tags)) index = i;
    if (index < 0) {
      GeTag* added = geGrowTable(ge, ge->tags, ge->tagCount);
      if (!added) return nullptr;
      added->texts = textList(ge, tags);
      // geGrowTable has already counted the new entry, so it is the last one.
      index = ge->tagCount - 1;
    }
  }
  if (const GroupData* g = topList(ge))
    for (int i = 0; i < g->count; i++)
      if (thing* t = g->members[i]; selectable(t)) {
        if (index >= 0) {
          taSet(t->attr, TA_TAG, index);
        } else {
          t->attr.set[TA_TAG / 8] &= uint8_t(~(1u << (TA_TAG % 8)));
          t->attr.w[TA_TAG] = 0;
        }
      }
  gr_set_doc_modify_flag(ge);
  return nullptr;
}

// Answers a tag only when exactly one visible thing is selected and it is tagged; in other cases
// the result is left untouched. Locked things count here, unlike in grSetTag.
char* grGetTag(GE* ge, KelData, KelData* result) {
  if (ge->tagCount <= 0) return nullptr;
  const thing* holder = nullptr;
  if (const GroupData* g = topList(ge))
    for (int i = 0; i < g->count; i++) {
      const thing* t = g->members[i];
      if (!t || !(t->flags[0] & F0_SELECTED) || (t->flags[0] & F0_HIDDEN)) continue;
      if (!tagged(ge, t)) return nullptr;
      if (holder) return nullptr;  // more than one tagged object: no one tag
      holder = t;
    }
  if (!holder) return nullptr;
  const std::vector<std::string> texts = tagOf(ge, holder);
  // One text is answered as plain text, any other number as an array; extractTagType reads both
  // forms back.
  if (texts.size() == 1) {
    *result = KvMakeStrData(int(texts[0].size()), texts[0].c_str());
  } else {
    KelData out = KvMakeArray(int(texts.size()));
    for (size_t k = 0; k < texts.size(); k++) out = KvAddStrToArray(out, int(k), texts[k].c_str());
    *result = out;
  }
  return nullptr;
}

char* grClearArea(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  if (!KvIsArray(args) || KvArraySize(args) != 4) return localText(ge, "Bad area.", "Invalid area to be cleared");
  double v[4];
  // The four values are read and tested before the clip changes, so a bad one leaves the screen
  // alone.
  for (int i = 0; i < 4; i++) {
    const KelData e = KvArrayElement(args, i);
    if (!KvIsNumber(e)) return localText(ge, "Bad area.", "Invalid area to be cleared");
    v[i] = KvFloatFromDataPtr(e);
  }
  // The background and the aids drawn over the area wipe what is shown there; the
  // document keeps its things.
  int32_t saved[4];
  // Copied before the clip is narrowed to the area, so that the last gsetClip can put the old one
  // back.
  std::copy(ge->workRect, ge->workRect + 4, saved);
  const int32_t x = grUnitsToDots(ge, v[0]), y = grUnitsToDots(ge, v[1]);
  // Width and height become right and bottom edges, the form the drawing calls take.
  const int32_t area[4] = {x, y, x + grUnitsToDots(ge, v[2]), y + grUnitsToDots(ge, v[3])};
  gsetClip(ge, area);
  drawBackground(ge, area);
  drawForeground(ge, area);
  gsetClip(ge, saved);
  return nullptr;
}

char* grListFontFamilies(GE* ge, KelData, KelData* result) {
  std::vector<std::string> families;
  if (FontCache) {
    int count = 0;
    // The names and the array holding them are ours to release with std::free, each name once it
    // has been copied.
    char** names = kvListFontFamilies(ge->fonts, ge->fontCount, &count);
    for (int i = 0; i < count; i++) {
      families.emplace_back(names[i]);
      std::free(names[i]);
    }
    std::free(names);
  } else {
    // Without the host's fonts (a program that never started them) only the
    // document's own faces are known.
    for (int i = 0; i < ge->fontCount; i++)
      if (ge->fonts[i] && std::find(families.begin(), families.end(), ge->fonts[i]) == families.end())
        families.emplace_back(ge->fonts[i]);
    // Sorted without regard to case, while the duplicate test above is exact, so names that differ
    // only in case both stay.
    std::sort(families.begin(), families.end(),
              [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
  }
  KelData out = KvMakeArray(int(families.size()));
  for (size_t i = 0; i < families.size(); i++) out = KvAddStrToArray(out, int(i), families[i].c_str());
  *result = out;
  return nullptr;
}
