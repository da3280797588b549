// Text things and text boxes: 16-bit strings, children of a box, the document's
// active text and font names, paragraph queries over a text's characters, and the
// text boxes that the document readers make from 8-bit strings, measure and split
// into one box a line.
#include "cvt_text.h"

#include <cmath>
#include <initializer_list>
#include <cstring>
#include <vector>

#include "cvtedit.h"
#include "gedoc.h"
#include "kvtdisplay.h"

// The cast through unsigned char keeps bytes from 128 up as 128 to 255 instead of sign-extending
// them. The target needs room for count + 1 words.
int gStrToTXStr(const char* s, uint16_t* t, int count) {
  for (int i = 0; i < count; i++) t[i] = static_cast<unsigned char>(s[i]);
  t[count > 0 ? count : 0] = 0;
  return count;
}

// Only the low byte survives, so 0x2022 becomes 0x22. The target needs count + 1 bytes for the
// closing zero.
int gTxStrToStr(const uint16_t* s, char* t, int count) {
  for (int i = 0; i < count; i++) t[i] = char(s[i] & 0xff);
  t[count > 0 ? count : 0] = 0;
  return count;
}

uint16_t* tx_strcpy_no_newlines(uint16_t* target, uint16_t* source) {
  int i = 0;
  for (; source[i]; i++) {
    if (source[i] == 10) source[i] = 32;
    target[i] = source[i];
  }
  target[i] = 0;
  return target;
}

// A negative index appends, and one beyond the child count is refused with 0. The box stores the
// pointer itself, not a copy of the text.
int addStrToTextBox(GE* ge, thing* box, thing* text, int index) {
  auto* d = static_cast<TextboxData*>(box->data);
  if (!d || index > d->childCount) return 0;
  auto* grown = static_cast<thing**>(regloc(ge, d->children, sizeof(thing*) * size_t(d->childCount + 1)));
  if (!grown) return 0;
  // Stored at once, since the reallocation may have moved the array.
  d->children = grown;
  if (index < 0) index = d->childCount;
  std::memmove(&grown[index + 1], &grown[index], sizeof(thing*) * size_t(d->childCount - index));
  grown[index] = text;
  d->childCount++;
  return 1;
}

thing* geGetActiveText(GE* ge) { return ge->activeText; }
void geSetActiveText(GE* ge, thing* t) { ge->activeText = t; }

// Finds the name or appends a copy of it, so indexes already held in attribute words stay valid. A
// failed allocation answers 0, which is also the first font's index.
int GetFontIndex(GE* ge, const char* name) {
  for (int i = 0; i < ge->fontCount; i++)
    if (ge->fonts[i] && std::strcmp(ge->fonts[i], name) == 0) return i;
  auto* grown = static_cast<char**>(regloc(ge, ge->fonts, sizeof(char*) * size_t(ge->fontCount + 1)));
  if (!grown) return 0;
  ge->fonts = grown;
  const size_t n = std::strlen(name) + 1;
  char* copy = static_cast<char*>(gloc(ge, n));
  if (!copy) return 0;
  std::memcpy(copy, name, n);
  grown[ge->fontCount] = copy;
  // The count rises only once the slot is filled; a failed name copy leaves a longer table with
  // its old count.
  return ge->fontCount++;
}

// Returns 1 only when a newline was put in front. Things other than TEXT, and a text that already
// starts with one when onlyWhenMissing is set, stay unchanged.
int geInsertNewline(GE* ge, thing* t, int onlyWhenMissing) {
  if (!t || t->kind != TEXT || !t->data) return 0;
  auto* d = static_cast<TextData*>(t->data);
  const int len = d->chars ? d->length : 0;
  if (onlyWhenMissing && len > 0 && d->chars[0] == 10) return 0;
  // Two words more than the length: one for the newline, one for the closing zero.
  auto* s = static_cast<uint16_t*>(regloc(ge, d->chars, sizeof(uint16_t) * size_t(len + 2)));
  if (!s) return 0;
  std::memmove(s + 1, s, sizeof(uint16_t) * size_t(len));
  s[0] = 10;
  s[len + 1] = 0;
  d->chars = s;
  d->length = len + 1;
  return 1;
}

// The edge p0 to p1 gives width and angle, and p3 gives height and shear. With p0 (0,0), p1
// (100,0) and p3 (20,50) the width is 100, the height 50, the sine 0, the cosine 1 and the shear
// 20/50 = 0.4.
void extractSizeAndAngle(GE*, Point p0, Point p1, Point, Point p3, int* width, int* height, double* sine,
                         double* cosine, double* shear) {
  // dy is taken the other way round because y grows downward, so an edge that rises has a positive
  // sine.
  const double dx = double(p1.x) - p0.x, dy = double(p0.y) - p1.y;
  const double f = std::hypot(dx, dy);
  if (f == 0) {
    *width = *height = 0;
    *sine = 0;
    *cosine = 1;
    *shear = 0;
    return;
  }
  *sine = dy / f;
  *cosine = dx / f;
  const double ex = double(p3.x) - p0.x, ey = double(p3.y) - p0.y;
  // The part of p0 to p3 at right angles to the edge. The shear divides by it, so a height near 0
  // gives shear 0.
  const double h = *cosine * ey + *sine * ex;
  *shear = std::fabs(h) < 0.01 ? 0 : (*cosine * ex - ey * *sine) / h;
  *width = toCoord(f);
  *height = toCoord(h);
}

// Start includes the newline that opens the paragraph and end is exclusive: in "ab", newline,
// "cd", position 3 gives 2 and 5, position 1 gives 0 and 2. An empty text gives 0 and -1.
void grGetParagraphIndices(GE*, Kvtext* text, int pos, int* start, int* end) {
  const int n = text->length;
  if (n <= 0 || !text->chars) {
    *start = 0;
    *end = -1;
    return;
  }
  pos = pos < 0 ? 0 : pos >= n ? n - 1 : pos;
  int s = pos;
  while (s > 0 && text->chars[s] != 10) s--;
  int e = s + 1;
  while (e < n && text->chars[e] != 10) e++;
  *start = s;
  *end = e;
}

// Index is the paragraph's start, whose own character is not looked at. Each tab or newline right
// after it adds a level, so newline, tab, tab, "X" is level 3.
int grGetNumberofBullets(GE*, Kvtext* text, int index, int end) {
  int level = 1;
  for (int i = index + 1; i < end && i < text->length; i++) {
    const uint16_t c = text->chars[i];
    if (c != 10 && c != 9) break;
    level++;
  }
  return level;
}

// With a level above 0, deeper paragraphs are skipped, except the first, which counts regardless.
// For "a", newline, "b", newline, tab, "c" with level 1 and limit 6 the count is 2 and end is 6.
int grGetNumOfParagraphs(GE* ge, Kvtext* text, int pos, int limit, int level, int* end) {
  int count = 0, s = 0, e = -1;
  bool first = true;
  for (;;) {
    grGetParagraphIndices(ge, text, pos, &s, &e);
    if (level <= 0 || first || grGetNumberofBullets(ge, text, s, e) <= level) count++;
    first = false;
    // The walk stops at the limit or where it no longer moves.
    if (e >= limit || e <= pos) break;
    // The end is the index of the next newline, which opens the next paragraph.
    pos = e;
  }
  *end = e;
  return count;
}

// Levels outside 1 to 4 fall back to entry 0; without a template the result is null.
ThingAttr* grGetTabAttr(GE* ge, int level) {
  if (!ge->tmpl) return nullptr;
  return &ge->tmpl->levels[level >= 1 && level <= 4 ? level : 0];
}

int getTextInfo(GE* ge, thing* box, Point* corner, Point* offset) {
  Kvtext k{};
  tInitTextAttrs(ge, box, &k, 0);
  int32_t m[4];
  if (char* err = getOverallBounder(&k, 0, -1, m)) {
    textMsg(ge, err);
    freeErrString(err);
  }
  // The measure is zoomed before it meets the box's extent. The corner is inclusive: left 100 and
  // width 50 give 149.
  geZoomTextBounder(ge, &k, m);
  *corner = {kvtHeld(int64_t(m[2]) + box->extent.left - 1), kvtHeld(int64_t(m[3]) + box->extent.top - 1)};
  *offset = {kvtHeld(-int64_t(m[0])), kvtHeld(-int64_t(m[1]))};
  dkvtext(&k);
  return 1;
}

namespace {

// A new box of one line at the given top-left corner, filled through a fresh text.
thing* oneLineBox(GE* ge, const thing* box, const std::vector<uint16_t>& line, Point at) {
  // The defaults and frame are set while the text is empty, the string attributes once there are
  // characters to cover; the snapshot then stores the result in the new box.
  thing* t = makeThing(ge, TEXTBOX, &box->attr);
  if (!t) return nullptr;
  t->extent = {at.x, at.y, at.x, at.y};
  Kvtext k{};
  geApplyTextDefAttrs(ge, t, &k, 1);
  tInitTextBounder(ge, t, &k, 1);
  insChars(&k, line.data(), 0, int(line.size()));
  geApplyTextStrAttrs(ge, t, &k, 0, int(line.size()), 0);
  snapshotTextEdit(ge, &k, t, 0);
  dkvtext(&k);
  return t;
}

}  // namespace

thing* cvtInsertNewLines(GE* ge, thing* box) {
  Kvtext k;
  tInitTextEdit(ge, box, &k, 0, 0);
  // The text is laid out before its line breaks are turned into newlines. If that fails, the box
  // is returned as it was.
  if (char* err = constructForPrint(&k)) {
    freeErrString(err);
    dkvtext(&k);
    return box;
  }
  kvtLineBreaksToNewlines(&k);
  std::vector<std::vector<uint16_t>> lines;
  std::vector<uint16_t> cur;
  cur.reserve(80);
  // A newline or return that follows something starts the next line.
  for (int i = 0; i < k.length; i++) {
    const uint16_t c = k.chars[i];
    // The newline opens the following line: "ab", newline, "cd" becomes "ab" and newline plus
    // "cd". Two newlines in a row leave a line holding just a newline.
    if ((c == 10 || c == 13) && !cur.empty()) {
      lines.push_back(cur);
      cur.clear();
    }
    cur.push_back(c);
  }
  if (!cur.empty()) lines.push_back(cur);
  dkvtext(&k);
  for (auto& l : lines) {
    // A blank line keeps its newline, so its box still has a character and its place in the
    // spacing; others drop the leading one.
    if (l.size() == 1 && l[0] == 10) continue;
    if (l[0] == 10) l.erase(l.begin());
    for (uint16_t& c : l)
      if (c == 10) c = 32;
  }
  // The edits so far were made on copies, so a single line hands back the untouched box.
  if (lines.size() <= 1) return box;
  thing* group = makeThing(ge, GROUP, &box->attr);
  if (!group) return box;
  group->extent = box->extent;
  const int advance = box->attr.w[TA_VSPACE2];
  for (size_t i = 0; i < lines.size(); i++) {
    // Every line is placed by its index: top 1000 and advance 200 put the third at 1400.
    const Point at{box->extent.left, int32_t(int64_t(box->extent.top) + int64_t(i) * advance)};
    if (thing* t = oneLineBox(ge, box, lines[i], at)) tAddToGroup(ge, group, t, -1);
  }
  calcExtents(ge, group);
  // Comes last, since the new boxes take their attributes and position from the old one. From here
  // on the caller may use only the returned group.
  disposeThing(ge, box, 1);
  return group;
}
