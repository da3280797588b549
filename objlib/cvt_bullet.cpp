// Paragraph bullets of graphics texts: the text engine measures and draws them
// through the callbacks stored in each bullet, and both build a one-character text
// in the bullet's own font, size and colour from the paragraph's saved attributes.
#include <cstring>
#include <initializer_list>

#include "cmaps.h"
#include "cvt_text.h"
#include "cvtedit.h"
#include "gedoc.h"
#include "imgtext.h"
#include "cvtview.h"

namespace {

// Both callbacks cast the bullet's owner to the document, so a bullet without an owner counts as
// hidden, just like a missing indent or a showBullet of 0.
Bullet* shownBullet(const Indent* indent) {
  Bullet* b = indent ? indent->bullet : nullptr;
  return b && b->showBullet && b->owner ? b : nullptr;
}

// The paragraph's attributes as the bullet's: plain, unindented, left aligned, in
// the bullet's font and at its share of the type size.
ThingAttr bulletAttrs(GE* ge, const Bullet* b, int32_t size) {
  // bulletData is the copy of the paragraph's attributes that geSetBulletAttr stored; without one
  // the document defaults serve.
  ThingAttr a = b->bulletData ? *b->bulletData : ge->defAttr;
  for (int k : {int(TA_UNDERLINE), int(TA_THRU), int(TA_BOLD), int(TA_ITALICS), int(TA_PARA0), TA_PARA0 + 1, TA_PARA0 + 3, int(TA_HOR_JUST)})
    a.w[k] = 0;
  a.w[TA_FONT] = b->font;
  // The bullet's size is in thousandths of the type size, and the zoom is applied after it: size
  // 2400 with b->size 750 gives 1800, and zoomY 500 makes that 900. The 64-bit products cannot
  // overflow, and a zoom of 0 counts as 1000.
  const int64_t share = int64_t(size) * b->size / 1000;
  a.w[TA_SIZE] = int32_t(share * (ge->zoomY ? ge->zoomY : 1000) / 1000);
  return a;
}

int64_t unzoomed(int64_t v, int32_t zoom) { return v * 1000 / (zoom ? zoom : 1000); }

}  // namespace

// The results are zeroed before any test, so a hidden bullet takes no room. The return value is 0
// either way; the answer is in the out parameters.
int kvtBulletSize(Indent* indent, int32_t size, int32_t* metric0, int32_t* metric1, int32_t* width, int32_t* height) {
  *metric0 = *metric1 = *width = *height = 0;
  const Bullet* b = shownBullet(indent);
  if (!b) return 0;
  GE* ge = static_cast<GE*>(b->owner);
  const ThingAttr a = bulletAttrs(ge, b, size);
  const uint16_t ch = uint16_t(b->character);
  Extent box;
  Kvtext text;
  // Laid out at the origin in zoomed size. The box has inclusive corners, hence the + 1 below, and
  // the zoom is divided out again for the engine. The text stays loaded until dkvtext.
  geSizeString(ge, {0, 0}, &ch, 1, &a, &box, &text, 0);
  *width = kvtHeld(unzoomed(int64_t(box.right) - box.left + 1, ge->zoomX) + 100 + (b->showBullet > 2 ? 400 : 0));
  *height = kvtHeld(unzoomed(int64_t(box.bottom) - box.top + 1, ge->zoomY));
  dkvtext(&text);
  return 0;
}

int kvtBulletDraw(Indent* indent, int32_t size, FillPattern* fill, const int32_t rect[4], int pass, int directPixel) {
  const Bullet* b = shownBullet(indent);
  if (!b) return 0;
  GE* ge = static_cast<GE*>(b->owner);
  if (ge->cmapCount < 1 || !ge->cmaps) return 0;
  int entry = b->color;
  bool added = false;
  // Only a showBullet of 2 in pass 0 keeps the bullet's own map entry. Other cases take the fill's
  // foreground colour, and without a fill nothing is drawn.
  if (b->showBullet != 2 || pass != 0) {
    const NamedColor* c = fill ? &fill->fill.foreColor : nullptr;
    if (!c) return 0;
    added = grGetTempColor(ge, c->cyan, c->magenta, c->yellow, c->black, (c->key & kColorTransparent) ? 1 : 0,
                           c->key & ~kColorTransparent, &entry) != 0;
  }
  const cmap& map = ge->cmaps[0];
  // Checked after the temporary colour is in, so that its index is judged by the current count. An
  // index outside the map or a transparent entry draws nothing.
  if (entry >= 0 && entry < map.count && !(map.entries[entry].key & kColorTransparent)) {
    ThingAttr a = bulletAttrs(ge, b, size);
    for (int k : {TA_FILL_FG, TA_FILL_BG, TA_LINE_FG, TA_LINE_BG}) a.w[k] = entry;
    geDrawBulletString(ge, b, {rect[0], rect[1]}, &a, directPixel);
  }
  // Stands outside the drawing branch so that a temporary colour leaves the document map even when
  // nothing was drawn.
  if (added) gDeleteColor(ge, &ge->cmaps[0], entry);
  return 0;
}

void geDrawBulletString(GE* ge, const Bullet* bullet, Point position, const ThingAttr* attr, int directPixel) {
  const uint16_t ch = uint16_t(bullet->character);
  Kvtext text;
  // On an error geCreateBullet has already released the text, so this path must not free it again.
  if (char* err = geCreateBullet(ge, position, &ch, 1, attr, &text, directPixel)) {
    postSysErr(ge, err);
    return;
  }
  // A bullet of a text a raster draws goes into the raster with its text; else to
  // where the document draws its texts.
  if (!TmAmSE && imgTextSink.draw && bullet->viewContext && bullet->viewContext == imgTextSink.view) {
    if (char* err = imgTextSink.draw(bullet->viewContext, &text)) postSysErr(ge, err);
  } else {
    geDispTx(ge, &text);
  }
  dkvtext(&text);
}

// On success the caller owns the loaded text and must free it with dkvtext; on failure it gets the
// error text instead.
char* geCreateBullet(GE* ge, Point position, const uint16_t* chars, int count, const ThingAttr* attr, Kvtext* text,
                     int directPixel) {
  // Clears without freeing, so the record must not hold a text yet.
  std::memset(text, 0, sizeof *text);
  // The apply functions read their attributes from a thing; this one on the stack only carries the
  // words to them.
  thing holder{};
  holder.attr = *attr;
  // Defaults go in before the characters, and the string attributes after them, because they need
  // a range to cover. Both calls leave bullets out, so the bullet's text has no bullet of its own.
  geApplyTextDefAttrs(ge, &holder, text, 0);
  insChars(text, chars, 0, count);
  geApplyTextNoIndentAttrs(ge, &holder, text, 0, count, directPixel);
  geApplyFieldTransform(ge, text, &holder);
  geApplyAlignment(ge, text, &holder);
  int32_t box[4];
  if (char* err = geGetTextBounder(text, 0, -1, box)) {
    freeErrString(err);
    box[0] = box[1] = 0;
  }
  // Shifts the text so that the corner of its bounds, not its origin, lands on the position: x 500
  // with bounds starting at -20 puts the origin at 520.
  setPos(text, {int32_t(int64_t(position.x) - box[0]), int32_t(int64_t(position.y) - box[1])});
  if (char* err = constructForPrint(text)) {
    dkvtext(text);
    return err;
  }
  return nullptr;
}

// Turns the measured x, y, width and height into inclusive corners: x 10 and width 50 give right
// 59. The text is left loaded for the caller to free.
void geSizeString(GE* ge, Point position, const uint16_t* chars, int count, const ThingAttr* attr, Extent* box,
                  Kvtext* text, int directPixel) {
  *box = {0, 0, 0, 0};
  if (char* err = geCreateBullet(ge, position, chars, count, attr, text, directPixel)) postSysErr(ge, err);
  int32_t b[4];
  if (char* err = geGetTextBounder(text, 0, -1, b)) postSysErr(ge, err);
  *box = {b[0], b[1], int32_t(int64_t(b[0]) + b[2] - 1), int32_t(int64_t(b[1]) + b[3] - 1)};
}

int grParaNeedsBullet(GE*, Kvtext* text, int position) {
  if (!text || text->runCount < 1 || text->length < 1 || !text->chars) return 0;
  const int n = text->length;
  position = position < 0 ? 0 : position >= n ? n - 1 : position;
  // A newline belongs to the paragraph it starts, so the walk back stops on it and the search for
  // the end begins one further.
  int start = position;
  while (start > 0 && text->chars[start] != 10) start--;
  int end = start + 1;
  while (end < n && text->chars[end] != 10) end++;
  const int first = text->chars[start] == 10 ? start + 1 : start;
  // Text before the position does not count. In "A", newline, tab, "B" with position 2, the tab is
  // passed over and "B" answers 1; a rest of tabs alone answers 0.
  for (int i = position > first ? position : first; i < end; i++)
    if (text->chars[i] != 9 && text->chars[i] != 10) return 1;
  return 0;
}

int kvtNeedBullet(Kvtext* text, Indent* indent, int position) {
  const Bullet* b = indent ? indent->bullet : nullptr;
  return b && b->owner ? grParaNeedsBullet(static_cast<GE*>(b->owner), text, position) : 0;
}
