// The SE stream's text record: a laid-out text as its attribute runs, each split
// into pieces of characters that sit next to each other, with what a printer needs
// to set them (attributes, positions, widths, underline and strike-through lines);
// bullets are drawn after the record through their own draw operation.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fontlayer.h"
#include "imgse.h"
#include "imgtext.h"
#include "kvfont.h"
#include "kvtdisplay.h"
#include "kvtext.h"
#include "setpxval.h"

namespace {

// A bullet to draw once the record is written: where, and a private copy of its run
// whose colours the shadow passes may change (the text's own records stay as they are).
struct SeBullet {
  int32_t rect[4];
  TxAttr run;
  FillPattern fill;
  bool hasFill;
};

bool notDrawn(const PerChar& c) { return c.lineFlags & kOverflow; }
bool hasRulings(const TxAttr* run) { return run->underline != 0 || (run->runFlags & kRunStrikeThrough); }

PackedCMYK packedOf(const NamedColor& c) {
  return PackedCMYK(c.cyan) << 24 | PackedCMYK(c.magenta) << 16 | PackedCMYK(c.yellow) << 8 | c.black;
}

void seRecordBullet(Kvtext* text, TxAttr* run, int index, Point position, std::vector<SeBullet>* list, int pass) {
  if (!run->indent || !run->indent->bullet) return;
  const PerChar* prev = index > 0 && text->perChars ? &text->perChars[index - 1] : nullptr;
  // The screen's test of a bullet: the document's own paragraph rule lives above
  // the text engine, which every program drawing text need not link.
  if (!kvtHasBullet(text, run, prev, index)) return;
  SeBullet b{};
  kvtBulletRect(text, run, position, b.rect);
  if (b.rect[2] == 0 || b.rect[3] == 0) return;
  b.run = *run;
  Point off{0, 0};
  if (run->fill) {
    b.fill = *run->fill;
    b.hasFill = true;
    NamedColor colour{};
    bool recolour = false;
    if (pass == 2 && kvtGetShadowDisplayInfo(text, run, 2) == 0) {
      off = {b.fill.shadowOffsetX, b.fill.shadowOffsetY};
      colour = b.fill.shadowColor;
      recolour = true;
    } else if (pass == 1 && kvtGetShadowDisplayInfo(text, run, 1) == 0 && b.fill.shadowKind >= 3) {
      off = {-b.fill.shadowOffsetX, -b.fill.shadowOffsetY};
      GetWashoutColor(&b.fill.shadowColor, &colour);
      recolour = true;
    }
    if (recolour) {
      colour.name = nullptr;  // the copy owns no names
      b.fill.fill.foreColor = b.fill.fill.backColor = b.fill.line.foreColor = b.fill.line.backColor = colour;
      b.run.textColor = packedOf(colour);
    }
  }
  b.rect[0] += off.x;
  b.rect[1] += off.y;
  list->push_back(b);
}

// The character string of a piece: the count written, then one word a character,
// leaving out line feeds and characters that are not drawn.
void OutTxCharString(const PerChar* cells, int n) {
  int count = 0;
  for (int i = 0; i < n; i++) count += cells[i].ch != 10 && !notDrawn(cells[i]);
  OutInt(count);
  for (int i = 0; i < n; i++)
    if (cells[i].ch != 10 && !notDrawn(cells[i])) OutWord(int(cells[i].ch));
}

void OutTxFieldProps(Kvtext* text) {
  TextAttr field{};
  kvtGetFieldTransform(text, &field);
  int zx = 1000, zy = 1000;
  kvtGetZoom(text, &zx, &zy);
  for (int32_t v : {field.angle, field.scaleX, field.scaleY, field.shear, zx, zy}) OutInt(v);
  OutInt((text->stateFlags >> 3) & 1);
  OutInt((text->stateFlags >> 5) & 1);
  OutInt((text->stateFlags >> 4) & 1);
}

void OutTextAttrs(Kvtext* text, int first, int count, const char* face, int metric1, int metric2, int strike) {
  TextAttr* attrs = nullptr;
  int number = 0;
  TextAttr defaults{};
  const TextAttr* a = &defaults;
  const bool own = getTextAttrs(text, first, count, &attrs, &number) && attrs && number > 0;
  if (own) a = &attrs[0];
  else getHardcodedDefaults(&defaults, nullptr);
  OutUncountedString(a->fontName);
  for (int32_t v : {a->bold, a->italic, a->size, a->underline}) OutInt(v);
  OutInt((a->attrFlags >> 2) & 1);
  for (int32_t v : {a->offsetX, a->offsetY, a->spacingX, a->spacingY}) OutInt(v);
  OutWord(a->codePair[0]);
  OutWord(a->codePair[1]);
  for (uint32_t v : {uint32_t(a->angle), uint32_t(a->scaleX), uint32_t(a->scaleY), uint32_t(a->shear), a->textColor,
                     a->backColor, a->lineColor, a->lineBackColor})
    OutInt(int32_t(v));
  OutInt(a->fill ? 1 : 0);
  if (a->fill) sePathAttrs(a->fill);
  if (attrs) freeTextAttrs(attrs, number);
  if (!own) freeTextAttr(&defaults);
  OutUncountedString(face);
  OutInt(metric1);
  OutInt(metric2);
  OutInt(strike);
}

}  // namespace

int seTextRecords = 0;

int seText(Kvtext* text, const int32_t* clip, int pass) {
  if (!text) return 0;
  std::vector<SeBullet> bullets;
  if (text->length > 0 && text->perChars && text->runs) {
    TxAttr* last = nullptr;
    const int runs = segCount(text, -1, &last);
    OutWord(kSeText);
    seTextRecords++;
    OutInt(pass);
    OutTxFieldProps(text);
    OutRect(clip);
    OutInt(runs);
    const PerChar* pc = text->perChars;
    int32_t ox = text->pos.x, oy = text->pos.y;
    Point prev{0, 0};
    int c = 0;
    for (int r = 0; r < runs && r < text->runCount && c < text->length; r++) {
      TxAttr* run = &text->runs[r];
      const int n = std::min(run->count, text->length - c);
      if (n <= 0) {
        OutInt(0);
        continue;
      }
      int pieces = 1;
      for (int k = c + 1; k < c + n; k++) pieces += kvtHasOffset(&pc[k], pc[k - 1].offset) != 0;
      OutInt(pieces);
      // The font record's own name (the family with its weight and slant): the
      // stream's reader looks the record up by it.
      char* resolved = nullptr;
      if (!run->fontFullName && run->fontName) {
        if (char* err = kvGetFontRecordName(run->fontName, run->bold, run->italic, &resolved)) freeErrString(err);
      }
      const char* face = run->fontFullName ? run->fontFullName : resolved ? resolved : run->fontName;
      OutTextAttrs(text, c, n, face, mToMils(run->underlinePos, run->pointSize),
                   mToMils(run->underlineThickness, run->pointSize), strikeThruOffset(run));
      std::free(resolved);
      const bool rulings = hasRulings(run);
      int pieceFirst = c;
      Point start{kvtHeld(int64_t(ox) + pc[c].offset.x + pc[c].spacing.x + pc[c].penShift.x),
                  kvtHeld(int64_t(oy) + pc[c].offset.y + pc[c].spacing.y + pc[c].penShift.y)};
      int32_t width = 0;
      auto writePiece = [&](int e) {
        OutInt(start.x);
        OutInt(start.y);
        OutInt(width);
        OutTxCharString(pc + pieceFirst, e - pieceFirst);
        if (!rulings) return;
        Point end{ox, oy};
        if (e != c && e != 0) end = {kvtHeld(int64_t(ox) + pc[e - 1].offset.x), kvtHeld(int64_t(oy) + pc[e - 1].offset.y)};
        Point s2 = start, e2 = end;
        kvtAdjustRulingEndpoints(text, pieceFirst, e - pieceFirst, start, end, &s2, &e2);
        for (int32_t v : {s2.x, s2.y, e2.x, e2.y}) OutInt(v);
      };
      for (int k = c; k < c + n; k++) {
        const PerChar& ch = pc[k];
        if (run->indent)
          seRecordBullet(text, run, k,
                         {kvtHeld(int64_t(ox) + ch.spacing.x + ch.penShift.x), kvtHeld(int64_t(oy) + ch.spacing.y + ch.penShift.y)},
                         &bullets, pass);
        if (k == pieceFirst || !kvtHasOffset(&ch, prev)) {
          if (!notDrawn(ch)) width = kvtHeld(int64_t(width) + ch.advance);
        } else {
          writePiece(k);
          pieceFirst = k;
          width = notDrawn(ch) ? 0 : ch.advance;
          start = {kvtHeld(int64_t(ox) + ch.spacing.x + ch.penShift.x + ch.offset.x),
                   kvtHeld(int64_t(oy) + ch.spacing.y + ch.penShift.y + ch.offset.y)};
          if (ch.ch == 9) start.x = kvtHeld(int64_t(start.x) + ch.advanceVector.x);
        }
        prev = ch.offset;
        ox = kvtHeld(int64_t(ox) + ch.spacing.x + ch.advanceVector.x + ch.penShift.x);
        oy = kvtHeld(int64_t(oy) + ch.spacing.y + ch.advanceVector.y + ch.penShift.y);
      }
      writePiece(c + n);
      c += n;
    }
    OutWord(0xFFFF);
  } else if (text->runs && text->runCount > 0 && text->runs[0].indent) {
    seRecordBullet(text, &text->runs[0], 0, text->pos, &bullets, pass);
  }
  for (SeBullet& b : bullets) {
    Bullet* bullet = b.run.indent->bullet;
    bullet->viewContext = text->viewContext;
    if (bullet->draw) bullet->draw(b.run.indent, b.run.size, b.hasFill ? &b.fill : nullptr, b.rect, pass, 0);
  }
  return 1;
}
