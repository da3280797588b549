// Text boxes and placeholders: the text under a point, text boxes made by clicking and
// dragging, from a string and as galleys as wide as their widest line, the text a
// placeholder hands over when the user types into it, and the prompt texts of master
// placeholders.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "cvt_text.h"
#include "cvtedit.h"
#include "gecreate.h"
#include "gedevice.h"
#include "gedoc.h"
#include "gedraw.h"
#include "geshapeedit.h"
#include "gehit.h"
#include "gelayers.h"
#include "gemarks.h"
#include "getextedit.h"
#include "kvfont.h"
#include "kvtext.h"
#include "xlt.h"

namespace {

constexpr int32_t kPickMargin = 50;

bool within(Point at, const Extent& e, int32_t margin) {
  return int64_t(at.x) >= int64_t(e.left) - margin && int64_t(at.x) <= int64_t(e.right) + margin &&
         int64_t(at.y) >= int64_t(e.top) - margin && int64_t(at.y) <= int64_t(e.bottom) + margin;
}

bool typedKind(int kind) { return kind == 1 || kind == 2 || kind == 6 || kind == 8 || kind == 9 || kind == 11 || kind == 14; }

TextboxData* boxData(thing* t) { return t && (t->kind == TEXTBOX || t->kind == STXTBOX) ? static_cast<TextboxData*>(t->data) : nullptr; }

// The box and text records of a placeholder kind: title (0), body (1) or notes (2).
int recordFamily(int kind) {
  switch (kind) {
    case 2: case 9: case 14: return 1;
    case 6: case 10: case 11: return 2;
    default: return 0;
  }
}

const ThingAttr* boxRecord(GE* ge, int kind) {
  if (!ge->tmpl) return nullptr;
  switch (recordFamily(kind)) {
    case 1: return &ge->tmpl->slideAttr[0];
    case 2: return &ge->tmpl->notesAttr[0];
    default: return &ge->tmpl->titleAttr[0];
  }
}

const ThingAttr* textRecord(GE* ge, int kind, int level) {
  if (!ge->tmpl) return nullptr;
  switch (recordFamily(kind)) {
    case 1: return &ge->tmpl->slideAttr[1 + std::clamp(level, 0, 4)];
    case 2: return &ge->tmpl->notesAttr[1 + std::clamp(level, 0, 4)];
    default: return &ge->tmpl->titleAttr[1];
  }
}

const char* promptOf(int kind) {
  switch (kind) {
    case 0: return "Double Click to insert Object";
    case 1: return "Double Click to type Text";
    case 2: return "Double Click to type Bulleted List";
    case 3: return "Double Click to insert ClipArt";
    case 4: return "Double Click to insert Chart";
    case 6: return "Double Click to type Speaker Notes";
    case 8: return "Double Click to edit Title Master";
    case 9: case 11: return "Double Click to edit List Master";
    case 13: return "Double Click to insert Table";
    case 14: return "Double Click to type Numbered List";
    default: return nullptr;
  }
}

// 1 centred, 2 right, else left: of the box record, centred for inserted objects.
int alignmentOf(int kind, const ThingAttr* box) {
  if (kind == 0 || kind == 3 || kind == 4 || kind == 13) return 1;
  return box ? box->w[TA_HOR_JUST] : 0;
}

std::vector<uint16_t> wide(const char* s) {
  const int n = int(std::strlen(s));
  std::vector<uint16_t> out(size_t(n) + 1);
  gStrToTXStr(s, out.data(), n);
  out.resize(size_t(n));
  return out;
}

void freeError(char* err) {
  if (err) freeErrString(err);
}

// A text box holding one run of characters in a copy of the attributes.
thing* boxWithText(GE* ge, thing* box, const char* s, const ThingAttr* attr) {
  thing* run = makeThing(ge, TEXT, attr);
  if (!run) return box;
  const std::vector<uint16_t> chars = wide(s);
  auto* td = static_cast<TextData*>(run->data);
  if (td) {
    gfree(ge, td->chars);
    td->chars = static_cast<uint16_t*>(gloc(ge, sizeof(uint16_t) * (chars.size() + 1)));
    if (td->chars) {
      std::copy(chars.begin(), chars.end(), td->chars);
      td->chars[chars.size()] = 0;
      td->length = int32_t(chars.size());
    }
  }
  addStrToTextBox(ge, box, run, 0);
  return box;
}

}  // namespace

thing* rectText(GE*, thing* t) {
  if (!t || !t->data) return nullptr;
  if (t->kind == RECTANGLE) return static_cast<RectData*>(t->data)->textBox;
  if (t->kind == ELLIPSE) return static_cast<EllData*>(t->data)->textBox;
  return nullptr;
}

int tIsBounded(GE*, const thing* t) { return t && t->kind == TEXTBOX && t->npaths > 0 && t->paths ? 1 : 0; }

int tTextAtPos(GE* ge, Point at, thing* t) {
  return t && t->kind == TEXTBOX && !tNotMovable(ge, t) && within(at, t->extent, kPickMargin) ? 1 : 0;
}

int tTempAtPos(GE* ge, Point at, thing* t) {
  return t && t->kind == TEMPLATE && !tNotMovable(ge, t) && within(at, t->extent, kPickMargin) ? 1 : 0;
}

thing* atText(GE* ge, Point at) {
  const GroupData* g = geMembers(ge->paintList);
  if (!g) return nullptr;
  for (int i = g->count - 1; i >= 0; i--) {
    thing* c = g->members[i];
    if (!c) continue;
    thing* saved = ge->activeText;
    thing* t = tGetTemplateText(ge, c, 0);
    ge->activeText = saved;
    if (t && t->kind == TEXTBOX && tTextAtPos(ge, at, t)) {
      const bool bounded = tIsBounded(ge, t);
      if ((ge->tool == 1 && !bounded) || (ge->tool == 13 && bounded) || (ge->tool != 1 && ge->tool != 13)) return t;
    }
    if (t && t->kind == TEMPLATE && tTempAtPos(ge, at, t))
      if (const TemplateData* td = gePlaceholder(t); td && typedKind(td->placeholderKind))
        return tGetTemplateText(ge, t, 1);
  }
  return nullptr;
}

thing* makeTextBox(GE* ge) {
  thing* t = geMakePrim(ge, TEXTBOX);
  if (!t) return nullptr;
  // The current attributes may carry no text attributes (a drawing of shapes only):
  // what they leave out comes from the document's defaults, so the text shows.
  for (int w = 0; w < TA_WORD_COUNT; w++)
    if (!taIsSet(t->attr, w) && taIsSet(ge->defAttr, w)) taSet(t->attr, w, ge->defAttr.w[w]);
  ge->activeText = t;
  ge->newThing = nullptr;
  return t;
}

void createNewTxtbox(GE* ge, int tool, const int32_t* r) {
  ge->fileRec.modFlags |= kGeModified;
  unMarkAll(ge);
  thing* t = nullptr;
  if (tool == 13) {
    const int32_t x0 = std::min(r[0], r[2]), y0 = std::min(r[1], r[3]);
    const int32_t x1 = std::max(r[0], r[2]), y1 = std::max(r[1], r[3]);
    ge->textCursor[0] = x0, ge->textCursor[1] = y0;
    t = makeTextBox(ge);
    if (!t) return;
    t->extent.right = x1, t->extent.bottom = y1;
    auto* p = static_cast<path*>(gloc(ge, sizeof(path)));
    auto* q = static_cast<Point*>(gloc(ge, sizeof(Point) * 5));
    if (p && q) {
      q[0] = {x0, y0}, q[1] = {x1, y0}, q[2] = {x1, y1}, q[3] = {x0, y1}, q[4] = {x0, y0};
      *p = {5, 0, q, nullptr};
      t->paths = p;
      t->npaths = 1;
    } else {
      gfree(ge, p);
      gfree(ge, q);
    }
    if (ge->shell) {
      gsetSysAttrs(ge);
      int32_t d[4] = {x0, y0, x1, y1};
      vectToVp(ge, d);
      // A rectangle's path is its four corners and the first again.
      const Point corners[5] = {{d[0], d[1]}, {d[2], d[1]}, {d[2], d[3]}, {d[0], d[3]}, {d[0], d[1]}};
      gRect(ge, corners, 0, 0);
    }
  } else {
    ge->textCursor[0] = r[2], ge->textCursor[1] = r[3];
    t = makeTextBox(ge);
    if (!t) return;
  }
  if (ge->textBoxPrefs & kTextBoxFilled) {
    taSet(t->attr, TA_FILL_TYPE, 5);
    taSet(t->attr, TA_FILL_PAT, 1000);
    taSet(t->attr, TA_THICKNESS, 0);
  }
}

Kvtext* tCreateTemplateTx(GE* ge, thing* placeholder, const int32_t* r) {
  const TemplateData* td = gePlaceholder(placeholder);
  if (!td) return nullptr;
  const int kind = td->placeholderKind;
  const char* prompt = promptOf(kind);
  if (!prompt || !ge->tmpl) return nullptr;
  const ThingAttr* box = boxRecord(ge, kind);
  ThingAttr first = *textRecord(ge, kind, 0);
  if (kind == 14) {
    taSet(first, TA_PARA0 + 6, first.w[TA_FONT]);
    taSet(first, TA_PARA0 + 7, '1');
  }
  Kvtext* text = geCreateTx(ge, box, {r[0] + ge->shadowShiftX, r[1] + ge->shadowShiftY});
  if (!text) return nullptr;
  std::vector<uint16_t> chars = wide(XLT(prompt));
  insChars(text, chars.data(), 0, int(chars.size()));
  geSetCharAttr(ge, text, 0, int(chars.size()), &first);
  geSetParaAttr(ge, text, 0, int(chars.size()), &first, 0);
  if (kind == 9 || kind == 11) {
    static const char* const kLines[] = {"Line Two", "Line Three", "Line Four", "Line Five"};
    for (int level = 1; level <= 4; level++) {
      std::vector<uint16_t> line(1, 10);
      line.insert(line.end(), size_t(level), 9);
      const std::vector<uint16_t> words = wide(XLT(kLines[level - 1]));
      line.insert(line.end(), words.begin(), words.end());
      const int at = text->length;
      insChars(text, line.data(), at, int(line.size()));
      ThingAttr rec = *textRecord(ge, kind, level);
      geSetCharAttr(ge, text, at, text->length, &rec);
      geSetParaAttr(ge, text, at, text->length, &rec, 0);
    }
  }
  const int32_t zx = ge->zoomX ? ge->zoomX : 1000;
  const int32_t h = int32_t(zx / 1000.0 * placeholder->attr.w[TA_L_SPACE]);
  const int32_t width = int32_t(1000.0 / zx * (r[2] - r[0] + 1));
  kvtSetFieldWidth(text, width);
  Point p{};
  kvtGetPos(text, &p);
  int32_t b[4] = {0, 0, 0, 0};
  if (char* err = geGetTextBounder(text, 0, text->length, b)) {
    freeError(err);
    return text;
  }
  const int align = alignmentOf(kind, box);
  int32_t x = p.x;
  if (align == 1) x = p.x + ((r[0] + r[2] + 1) / 2 - (p.x + b[0] + b[2] / 2));
  else if (align == 2) x = p.x + (r[2] - (p.x + b[0] + b[2]));
  else x = p.x + (r[0] - (p.x + b[0]));
  const int32_t y = std::min(h + r[1] - b[1], r[3]);
  kvtRemoveFieldWidth(text);
  setPos(text, {x, y});
  kvtSetFieldWidth(text, width);
  return text;
}

thing* tGetTemplateText(GE* ge, thing* t, int create) {
  TemplateData* td = gePlaceholder(t);
  if (!td) return t;
  if (td->part) return td->part;
  if (!create) return t;
  gfree(ge, ge->pendingTextAttrs);
  ge->pendingTextAttrs = nullptr;
  const int kind = td->placeholderKind;
  if (!ge->tmpl) return nullptr;
  if (kind == 1 || kind == 2 || kind == 6 || kind == 14) {
    ThingAttr record = *boxRecord(ge, kind);
    if (kind == 14) {
      taSet(record, TA_PARA0 + 6, record.w[TA_FONT]);
      taSet(record, TA_PARA0 + 7, '1');
    }
    Point at{};
    grGetTextPos(ge, &record, t, &at);
    ge->textCursor[0] = at.x, ge->textCursor[1] = at.y;
    const uint8_t press = ge->pressFlags;
    ge->pressFlags |= kPressAdds;
    thing* box = makeTextBox(ge);
    ge->pressFlags = press;
    ge->activeText = nullptr;
    if (!box) return nullptr;
    box->attr = record;
    box->flags[1] |= kThingPromptHolder;
    box->flags[0] |= F0_RECOLOR;
    if (TextboxData* d = boxData(box)) d->fieldWidth = t->extent.right - t->extent.left + 1;
    td->part = box;
    box->layer = t->layer;
    return box;
  }
  if (kind == 8 || kind == 9 || kind == 11 || kind == 10) {
    int32_t r[4] = {t->extent.left, t->extent.top, t->extent.right, t->extent.bottom};
    vectToVp(ge, r);
    Kvtext* prompt = tCreateTemplateTx(ge, t, r);
    thing* box = makeThing(ge, TEXTBOX, textRecord(ge, kind, 0));
    if (!box) {
      if (prompt) dkvtext(prompt), gfree(ge, prompt);
      return nullptr;
    }
    box->flags[1] |= kThingPromptHolder | kThingPrompt;
    box->id = recordFamily(kind) == 1 ? 1 : 0;
    box->extent = t->extent;
    if (prompt) {
      snapshotTextEdit(ge, prompt, box, 0);
      Point p{};
      pointAtIndex(prompt, 0, &p);
      ge->textCursor[0] = geViewToDocX(ge, p.x), ge->textCursor[1] = geViewToDocY(ge, p.y);
      dkvtext(prompt);
      gfree(ge, prompt);
    }
    td->part = box;
    box->layer = t->layer;
    ge->activeText = nullptr;
    return box;
  }
  return nullptr;
}

void grGetTextPos(GE*, const ThingAttr* box, const thing* t, Point* out) {
  out->y = t->extent.top + box->w[TA_L_SPACE];
  const int align = box->w[TA_HOR_JUST];
  out->x = align == 2 ? t->extent.right : align == 1 ? int32_t((int64_t(t->extent.left) + t->extent.right) / 2)
                                                       : t->extent.left;
}

int32_t geGetTextWid(GE*, Kvtext* text, int32_t* lastLine) {
  int32_t widest = 0, line = 0;
  for (int i = 0; i < text->length; i++) {
    if (text->chars[i] == 10) {
      widest = std::max(widest, line);
      line = 0;
      continue;
    }
    if (text->perChars) line += text->perChars[i].advance;
  }
  widest = std::max(widest, line);
  if (lastLine) *lastLine = line;
  return widest;
}

void geSetTextPosition(GE* ge, thing* box, Kvtext* text) {
  TextboxData* d = boxData(box);
  if (!d) return;
  snapshotTextBounder(ge, text, box);
  int w = 0;
  kvtGetFieldWidth(text, &w);
  d->fieldWidth = w;
}

thing* tCreateTextbox(GE* ge, int a, int b, int32_t width, int dd, const char* s, const ThingAttr* attr) {
  if (!s || !*s || !attr) return nullptr;
  thing* box = makeThing(ge, TEXTBOX, attr);
  if (!box) return nullptr;
  boxWithText(ge, box, s, attr);
  const int32_t h = box->attr.w[TA_L_SPACE];
  taSet(box->attr, TA_MARGIN0, h / 2);
  taSet(box->attr, TA_MARGIN0 + 1, h / 2);
  taSet(box->attr, TA_MARGIN0 + 2, h);
  taSet(box->attr, TA_MARGIN0 + 3, h / 4);
  box->extent = {ge->pageOriginX, ge->pageOriginY, ge->pageOriginX, ge->pageOriginY};
  tRemeasureTextbox(ge, a, b, dd, width, box);
  box->flags[3] |= F3_TEXT_LAID_OUT;
  return box;
}

thing* tCreateTextGalley(GE* ge, const char* s, const ThingAttr* attr) {
  if (!s || !*s || !attr) return nullptr;
  thing* box = makeThing(ge, TEXTBOX, attr);
  if (!box) return nullptr;
  box->id = ge->nextThingId++;
  boxWithText(ge, box, s, attr);
  box->extent = {ge->pageOriginX, ge->pageOriginY, ge->pageOriginX, ge->pageOriginY};
  Kvtext text{};
  tInitTextEdit(ge, box, &text, 0, 0);
  if (char* err = constructForPrint(&text)) postSysErr(ge, err);
  // As wide as the widest line, so that it never wraps; a little more for the
  // engine's rounding of the advances.
  const int32_t width = geGetTextWid(ge, &text, nullptr) + 1;
  if (TextboxData* d = boxData(box)) d->fieldWidth = width;
  kvtSetFieldWidth(&text, width);
  if (char* err = constructForPrint(&text)) postSysErr(ge, err);
  snapshotTextEdit(ge, &text, box, 0);
  dkvtext(&text);
  calcExtents(ge, box);
  return box;
}

void textLoc(GE* ge, thing* t) {
  ge->textCursor[0] = t->extent.left / 2 + t->extent.right / 2;
  ge->textCursor[1] = t->extent.top / 2 + t->extent.bottom / 2;
}

void geSetTextMousePos(GE* ge) { ge->dragStart = ge->dragPoint = {ge->textCursor[0], ge->textCursor[1]}; }

void tGetTextRect(GE* ge, const thing* t, int32_t* rect) {
  rect[0] = t->extent.left, rect[1] = t->extent.top;
  auto* box = const_cast<thing*>(t);
  const TextboxData* d = boxData(box);
  Kvtext text{};
  tInitTextEdit(ge, box, &text, 1, 0);
  int w = 0, h = 0;
  if (char* err = constructForPrint(&text))
    freeError(err);
  else
    kvtGetSize(&text, &w, &h);
  dkvtext(&text);
  const int32_t zx = ge->zoomX ? ge->zoomX : 1000, zy = ge->zoomY ? ge->zoomY : 1000;
  rect[2] = rect[0] + int32_t(1000.0 / zx * w) + (d ? d->textOffsetX : 0);
  rect[3] = rect[1] + int32_t(1000.0 / zy * h) + (d ? d->textOffsetY : 0);
}

void tRemeasureTextbox(GE* ge, int, int, int, int32_t widthLimit, thing* box) {
  TextboxData* d = boxData(box);
  if (!d) return;
  d->fieldWidth = widthLimit;
  Kvtext text{};
  tInitTextEdit(ge, box, &text, 1, 0);
  kvtSetFieldWidth(&text, widthLimit);
  snapshotTextEdit(ge, &text, box, 0);
  dkvtext(&text);
  calcExtents(ge, box);
}

int grGetTextEraseColor(GE* ge, const thing*, int* colour) {
  *colour = 0;
  const ColorScheme* scheme = getColorScheme(ge);
  Template* tm = ge->tmpl;
  if (!scheme || !tm) return 0;
  // The page whose background lies behind the text, by the view shown.
  const Page* deciding = nullptr;
  switch (ge->presView) {
    case 1: {
      const Page* page = geCurrentPage(ge);
      if (page && (page->pageFlags & 0x04)) {
        if (page->pageFlags & 0x02) return 0;
        break;
      }
      deciding = tm->extraPage && page && page->layoutId[0] == 0 ? tm->extraPage : &tm->masters[0];
      break;
    }
    case 2: deciding = &tm->masters[0]; break;
    case 4: deciding = &tm->masters[1]; break;
    case 10: deciding = tm->extraPage; break;
    default: return 0;
  }
  if (deciding && (deciding->pageFlags & 0x02)) return 0;
  if (!isFilled(ge, scheme->colors[19], scheme->colors[18] - 1)) return 0;
  *colour = scheme->colors[21];
  return 1;
}

void fit_text_to_path(GE* ge, thing* box, const path* along) {
  if (!box || box->npaths > 0 || !box->data || !along || along->npts < 1 || !along->pts) return;
  const bool wasEditing = ge->activeText == box;
  const int32_t cursor = ge->textCursor[2];
  if (wasEditing) terminateTextEdit(ge);
  ge->stateFlags |= 0x08;
  hidePart(ge, box);
  Kvtext k;
  tInitTextEdit(ge, box, &k, 0, 0);
  TextAttr upright{};
  setTextAttrs(&k, &upright, TA_ANGLE_BIT, 0, k.length);
  if (char* err = constructForPrint(&k)) postSysErr(ge, err);
  // Each character turns to the path's direction at its distance along the path,
  // the distance it stands from the first character when laid out upright.
  std::vector<int32_t> at(size_t(k.length) + 1, 0);
  for (int i = 0; i <= k.length; i++) {
    Point p{};
    pointAtIndex(&k, i, &p);
    at[size_t(i)] = p.x;
  }
  for (int i = 0; i < k.length; i++) {
    double cosine = 1, sine = 0;
    findAngleAtOffset(ge, int32_t(int64_t(at[size_t(i)]) - at[0]), along, &cosine, &sine);
    double a = std::acos(std::clamp(cosine, -1.0, 1.0)) * 180 * 10000 / M_PI;
    if (sine > 0) a = 3600000 - a;
    TextAttr turned{};
    turned.angle = int32_t(std::trunc(a));
    setTextAttrs(&k, &turned, TA_ANGLE_BIT, i, 1);
  }
  if (char* err = constructForPrint(&k)) postSysErr(ge, err);
  snapshotTextEdit(ge, &k, box, 1);
  dkvtext(&k);
  // The text's origin goes onto the path's first point.
  const auto* d = static_cast<const TextboxData*>(box->data);
  const int64_t ox = int64_t(box->extent.left) + d->textOffsetX, oy = int64_t(box->extent.top) + d->textOffsetY;
  shiftThing(ge, box, int(along->pts[0].x - ox), int(along->pts[0].y - oy));
  box->flags[3] &= uint8_t(~F3_TEXT_LAID_OUT);
  calcExtents(ge, box);
  ge->stateFlags &= uint8_t(~0x08);
  doPicture(ge, 1);
  ge->stateFlags |= 0x08;
  drawPart(ge, box, 0);
  doPicture(ge, 0);
  if (wasEditing) textEditThing(ge, box, cursor, cursor, 0);
}
