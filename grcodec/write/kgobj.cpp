// Object blocks of the graphics text document: the kind word with the object's
// position, flags, attributes, layer, the kind's own statements and the clip path.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cvtlzw.h"
#include "cvtstream.h"
#include "gedoc.h"
#include "kgwrite.h"

namespace {

// Turns one drawing object at a time into text, with mlOutPart as the way in. It writes the kind
// word, moves the origin that the object's points are measured from, then writes flags, class,
// attributes and layer, and hands the rest to the writer for that kind. Groups and templates call
// mlOutPart again for what they hold, so objects nest. The state carries the indentation, the
// origin, the current attributes and layer and the last shape values from object to object; the
// text therefore depends on the order of writing. Image rows pass through a compressor and then a
// character encoder.
struct FlagStatement {
  int byte;
  uint8_t bit;
  const char* name;
  bool in400 = false;  // the revision-4.00 form has it
};
// In the order they are written.
const FlagStatement kFlagStatements[] = {
    {0, F0_HIDDEN, "HIDDEN", true},   {0, F0_LOCKED, "LOCKED", true}, {0, F0_FIXED, "FIXED", true},
    {0, F0_RECOLOR, "RECOLOR"},       {1, F1_TEMPLATED, "TEMPLATED"}, {1, F1_TOP_ATTR, "TOP_ATTR", true},
    {2, F2_ISA_TITLE, "ISA_TITLE"},   {2, F2_ISA_SUBTITLE, "ISA_SUBTITLE"}, {2, F2_ISA_FOOTER, "ISA_FOOTER"},
    {2, F2_ISA_BODY, "ISA_BODY"},     {2, F2_ISA_LEGEND, "ISA_LEGEND"}, {2, F2_ISA_AXIS, "ISA_AXIS"},
    {3, F3_ISA_AXLAB, "ISA_AXLAB"},   {3, F3_ISA_DATGRP, "ISA_DATGRP"}, {3, F3_ISA_DATLAB, "ISA_DATLAB"},
    {3, F3_ISA_GRID, "ISA_GRID"},
};

// The object's point relative to its origin.
std::string objPoint(GE* ge, const CvtState* st, const Point& p) {
  // The state's origin is itself counted from the page origin, so both are taken off. With the
  // page origin at 1000 and the object at 200 from it, x 1250 is written as 50. The widening to 64
  // bits comes before the subtraction, so coordinates far apart cannot overflow.
  return kgPoint(int64_t(p.x) - ge->pageOriginX - st->originX, int64_t(p.y) - ge->pageOriginY - st->originY);
}

void pointList(GE* ge, CvtState* st, const char* keyword, const Point* pts, int n, int continuation) {
  mlOutPointList(ge, st, keyword, pts, n, continuation);
}

// A path gives up to two statements, its points and its control points. mlOutPointList skips an
// empty list, so a path without control points has no second line.
void pathLists(GE* ge, CvtState* st, const path* p, const char* pnts, const char* ctls, int continuation) {
  pointList(ge, st, pnts, p->pts, p->npts, continuation);
  pointList(ge, st, ctls, p->ctl, p->nctl, continuation);
}

// A count of zero or less writes nothing and leaves an open line as it is.
void tabStops(GE* ge, CvtState* st, int first, int count, const int32_t* tabs) {
  if (count <= 0) return;
  const int indent = mlOutIndent(ge, st);
  std::string s = "TABSTOPS <" + std::to_string(first) + " " + std::to_string(count);
  for (int i = 0; i < count; i++) {
    // Ten values go on a line. The keyword and its blank are 9 characters wide, so continued lines
    // start below the opening bracket. With 12 tabs the first line has ten and the second has two.
    if (i > 0 && i % 10 == 0) {
      s += '\n';
      s.append(size_t(indent + 9), ' ');
    } else {
      s += ' ';
    }
    // Without an array zeros stand in, so the number of values still agrees with the count already
    // written.
    s += std::to_string(tabs ? tabs[i] : 0);
  }
  kgPut(ge, st, s + ">\n");
  st->column = 0;
}

// A string object without data or characters still gives an empty pair of quotes on its line.
void stringLine(GE* ge, CvtState* st, const thing* text) {
  const auto* data = static_cast<const TextData*>(text->data);
  mlOutIndent(ge, st);
  mlOutString(ge, st, data ? data->chars : nullptr, 0);
  kgPut(ge, st, "\n");
  st->column = 0;
}

// The strings of a text box: each opened by its keyword, its attributes one level
// deeper.
void textStrings(GE* ge, CvtState* st, const TextboxData* box, bool child) {
  // Missing entries are skipped without a placeholder. Strings of a nested box (child set) use the
  // CSTR keyword and the child attribute writer and have no path; those of a main text box may
  // have one.
  for (int i = 0; i < box->childCount; i++) {
    const thing* s = box->children[i];
    if (!s) continue;
    kgOwnLine(ge, st, child ? "CSTR" : ".STR");
    st->indentLevel++;
    if (child) {
      mlOutCAttrs(ge, st, &s->attr, 1);
    } else {
      mlOutAttrs(ge, st, &s->attr, 0);
      mlOutPath(ge, st, s);
    }
    const auto* data = static_cast<const TextData*>(s->data);
    // The revision-4.00 form leaves an empty string out.
    if (!kgForm400(st) || (data && data->chars && data->chars[0])) stringLine(ge, st, s);
    st->indentLevel--;
  }
}

// A box that has a path is not empty, even without strings or data. Callers that read the data
// must therefore test it for null themselves.
bool emptyTextBox(const thing* t) {
  const auto* box = static_cast<const TextboxData*>(t->data);
  return t->npaths == 0 && (!box || box->childCount == 0);
}

// Writes the rectangle or text box held inside another object. Any kind other than the two text
// kinds is treated as a rectangle. The parent's attributes and origin are saved first and put back
// at the end, because what follows the child is again written against the parent's values.
void childObject(GE* ge, CvtState* st, const thing* c) {
  if (!c) return;
  const bool text = c->kind == TEXTBOX || c->kind == STXTBOX;
  if (text && emptyTextBox(c)) return;
  const ThingAttr saved = st->curAttrs;
  const int64_t savedX = st->originX, savedY = st->originY;
  // The origin is the child's own top left corner counted from the page, not from the parent. The
  // point after CAT is the same pair.
  st->originX = int64_t(c->extent.left) - ge->pageOriginX;
  st->originY = int64_t(c->extent.top) - ge->pageOriginY;
  kgOwnLine(ge, st, std::string(text ? "CTXT" : "CRECT") + " CAT " + kgPoint(st->originX, st->originY));
  st->indentLevel++;
  if (text) {
    const auto* box = static_cast<const TextboxData*>(c->data);
    mlOutCAttrs(ge, st, &c->attr, 1);
    if (box) {
      // The values of a nested box are written when they are not zero and are not remembered in
      // the state, unlike those in outTextBox.
      if (box->textOffsetX || box->textOffsetY) {
        const int32_t v[2] = {box->textOffsetX, box->textOffsetY};
        kgShared(ge, st, "CTXTXYOFF " + kgGroup(v, 2));
      }
      if (box->fieldWidth) kgShared(ge, st, "CH_SPACE " + std::to_string(box->fieldWidth));
      if (box->vertPlacement) kgShared(ge, st, "V_ALIGN <" + std::to_string(box->vertPlacement) + ">");
      if (box->flags & 0x02) kgShared(ge, st, "SUBTXT <1>");
      mlOutEndLine(ge, st);
      tabStops(ge, st, box->tabSize, box->tabCount, box->tabs);
      textStrings(ge, st, box, true);
    }
  } else {
    mlOutCAttrs(ge, st, &c->attr, 0);
    mlOutPath(ge, st, c);
  }
  mlOutEndLine(ge, st);
  st->indentLevel--;
  st->curAttrs = saved;
  st->originX = savedX;
  st->originY = savedY;
}

// "SSHAPE" and the other remembered shape values: written when they differ.
void sharedIfChanged(GE* ge, CvtState* st, const char* keyword, const int32_t* values, int32_t* remembered, int n,
                     bool grouped) {
  // The words are compared as one block, so one changed word rewrites the whole group. After a
  // radius of 100 100, another 100 100 writes nothing and 100 200 writes XYRAD <100 200>. Without
  // grouping just the first value is written, so n has to be 1 there. The remembered array needs
  // room for n words.
  if (std::memcmp(values, remembered, sizeof(int32_t) * size_t(n)) == 0) return;
  std::memcpy(remembered, values, sizeof(int32_t) * size_t(n));
  kgShared(ge, st, std::string(keyword) + " " + (grouped ? kgGroup(values, n) : std::to_string(values[0])));
}

void outTextBox(GE* ge, CvtState* st, thing* t) {
  const auto* box = static_cast<const TextboxData*>(t->data);
  if (!box || emptyTextBox(t)) return;
  const int32_t offset[2] = {box->textOffsetX, box->textOffsetY};
  sharedIfChanged(ge, st, "TXTXYOFF", offset, st->txtXYOffset, 2, true);
  mlOutPath(ge, st, t);
  pathLists(ge, st, &box->bounder, "T_PNTS", "T_CTLS", 7);
  // The width is compared with the last one written, so equal neighbours share one statement. The
  // revision-4.00 form takes a group of four numbers, the last three zero.
  if (box->fieldWidth != st->hSpace) {
    st->hSpace = box->fieldWidth;
    kgOwnLine(ge, st, "H_SPACE " + (kgForm400(st) ? "<" + std::to_string(box->fieldWidth) + " 0 0 0>"
                                                   : std::to_string(box->fieldWidth)));
  }
  // The reader keeps the placement for every text box that follows, so a change
  // back to the top is written as well.
  if (box->vertPlacement != st->vAlign) {
    st->vAlign = box->vertPlacement;
    kgOwnLine(ge, st, "V_ALIGN <" + std::to_string(box->vertPlacement) + ">");
  }
  if (!kgForm400(st)) tabStops(ge, st, box->tabSize, box->tabCount, box->tabs);
  textStrings(ge, st, box, false);
}

// Encoding 0 selects hexadecimal digits; every other value selects the 6-bit encoder.
CvtEncodeFn encoderOf(const CvtState* st) { return st->encoding == 0 ? mailOutHex : mailOutBit6; }

}  // namespace

void mlOutImageRows(GE* ge, CvtState* st, const char* lead, int rows, int rowBytes, uint8_t* data) {
  kgPut(ge, st, lead);
  // The encoded bytes continue on the line of the keyword, so counting starts at the length of the
  // lead. For the DATA lead that is 7, its newline included.
  const int column = int(std::strlen(lead));
  switch (st->compression) {
    case 1: WriteRAW(ge, st, column, rows, rowBytes, data, encoderOf(st)); break;
    case 2: WriteRUN(ge, st, column, rows, rowBytes, data, encoderOf(st)); break;
    // Any compression other than 1 or 2 means LZW, which gets its encoder through a codec
    // structure instead of an argument.
    default: {
      CvtTextCodec codec;
      codec.encode = encoderOf(st);
      ReadWriteLZW(ge, st, column, rows, rowBytes, data, codec, 0);
    }
  }
}

namespace {

void outImage(GE* ge, CvtState* st, thing* t) {
  auto* img = static_cast<ImageData*>(t->data);
  mlOutPath(ge, st, t);
  // An image without data ends after its path; everything below reads the data.
  if (!img) return;
  pathLists(ge, st, &img->corners, "T_PNTS", "T_CTLS", 7);
  mlOutEndLine(ge, st);
  mlOutEps(ge, st, img);
  std::string line = " WIDTH " + std::to_string(img->width) + " HEIGHT " + std::to_string(img->height) +
                     " DEPTH " + std::to_string(img->depth);
  // Just the two values with a name in cmp are stated. LZW is the unnamed case, so a reader has to
  // take a missing COMPRESSION as LZW.
  if (st->compression == 1 || st->compression == 2) line += std::string(" COMPRESSION ") + cmp[st->compression - 1];
  // The revision-4.00 form names BIT6 too for a version-1.1 reader.
  if (st->encoding == 0 || (kgForm400(st) && cvtTest(st, kRev21Form)))
    line += std::string(" ENCODING ") + enc[st->encoding == 0 ? 0 : 1];
  kgPut(ge, st, line);
  mlOutImageRows(ge, st, "\n DATA ", img->height, img->rowBytes, img->pixels);
  // The mask follows the pixels with its own row length but the same height, compression and
  // encoding. It is written for 8-bit images that have one.
  if (img->depth == 8 && img->mask) mlOutImageRows(ge, st, "\n MASK ", img->height, img->maskRowBytes, img->mask);
  kgPut(ge, st, "\n");
  st->column = 0;
}

// The shape values come before the path, and each is left out when it equals that of the last
// object that wrote it. A rectangle without data has just its path. The SSHAPE memory is shared
// with ellipses, so an ellipse can spare the next rectangle the statement.
void outRect(GE* ge, CvtState* st, thing* t) {
  auto* r = static_cast<RectData*>(t->data);
  if (r) {
    const int32_t radius[2] = {r->radiusX, r->radiusY};
    const int32_t position[2] = {r->posX, r->posY};
    sharedIfChanged(ge, st, "XYRAD", radius, st->xyRadius, 2, true);
    sharedIfChanged(ge, st, "SCALE_CORNERS", &r->scaleCorners, &st->scaleCorners, 1, false);
    sharedIfChanged(ge, st, "POSITION", position, st->position, 2, true);
    if (!kgForm400(st)) sharedIfChanged(ge, st, "SSHAPE", r->shape, st->sshape, kShapeBlockWords, true);
  }
  mlOutPath(ge, st, t);
  if (r && !kgForm400(st)) childObject(ge, st, r->textBox);
}

// Handles ellipses and regular polygons alike; a side count of 1 or more means a polygon. The
// older form, the revision-4.00 form and the current form each leave out different statements, so
// a change here has to be checked against all three.
void outEll(GE* ge, CvtState* st, thing* t) {
  auto* e = static_cast<EllData*>(t->data);
  if (kgForm21(st)) {
    // The older form keeps only an axis-parallel ellipse as one; any other is points.
    if (!e || e->sides >= 1 || !mlEllIsRect21(ge, t)) {
      mlOutEll21(ge, st, t);
      return;
    }
    // No path is written on this branch, because the ORIGIN and CORNER in the header already give
    // an axis-parallel ellipse.
    sharedIfChanged(ge, st, "START_ANGLE", &e->startAngle, &st->startAngle, 1, false);
    sharedIfChanged(ge, st, "END_ANGLE", &e->endAngle, &st->endAngle, 1, false);
    sharedIfChanged(ge, st, "SSHAPE", e->shape, st->sshape, kShapeBlockWords, true);
    childObject(ge, st, e->textBox);
    return;
  }
  const bool v400 = kgForm400(st);
  if (v400) mlOutEndLine(ge, st);
  if (e) {
    sharedIfChanged(ge, st, "START_ANGLE", &e->startAngle, &st->startAngle, 1, false);
    if (e->sides == 0) sharedIfChanged(ge, st, "END_ANGLE", &e->endAngle, &st->endAngle, 1, false);
    if (e->sides >= 1) {
      // The side count is written for every polygon, even when it equals the remembered one.
      st->nSides = e->sides;
      kgShared(ge, st, "NSIDES " + std::to_string(e->sides));
      // A version-1.1 reader makes the polygon's points itself.
      if (v400 && cvtTest(st, kRev21Form)) return;
    }
    if (!v400) sharedIfChanged(ge, st, "SSHAPE", e->shape, st->sshape, kShapeBlockWords, true);
  }
  mlOutPath(ge, st, t);
  if (e && !v400) childObject(ge, st, e->textBox);
}

// Inset strings are widened through a buffer of this many units; a longer one is cut.
constexpr size_t kInsetStringUnits = 1026;

void insetString(GE* ge, CvtState* st, const char* text) {
  std::u16string wide;
  // Each byte is widened as unsigned, so 0xE9 becomes 0x00E9 and not 0xFFE9. The loop stops at
  // 1025 characters, which leaves the last unit of the limit for the terminating zero. Null text
  // counts as empty and still writes its quotes, so the field keeps its place.
  for (const char* c = text ? text : ""; *c && wide.size() + 1 < kInsetStringUnits; ++c)
    wide.push_back(char16_t(static_cast<unsigned char>(*c)));
  kgPut(ge, st, " ");
  mlOutString(ge, st, reinterpret_cast<const uint16_t*>(wide.c_str()), 0);
}

void outInset(GE* ge, CvtState* st, thing* t) {
  auto* in = static_cast<InsetData*>(t->data);
  if (!in) return;
  kgOwnLine(ge, st, "INS_AREA " + kgPageBox(ge, in->area));
  // Bits 6 to 8 of the flags tell which table the index belongs to: 1 is the links, 2 the embeds.
  // Flags of 0x5D give 1 here, and 1 for each of bits 4, 3 and 2 and for the low pair written
  // below.
  const int kind = (in->flags >> 6) & 7;
  const Link* link = nullptr;
  // An index outside its table leaves the link null. The statement is then still complete, with
  // zeros and empty strings where the link's values would stand.
  if (kind == 1 && in->index >= 0 && in->index < ge->linkCount) link = &ge->links[in->index];
  if (kind == 2 && in->index >= 0 && in->index < ge->embedCount) link = &ge->embeds[in->index].link;
  mlOutIndent(ge, st);
  kgPut(ge, st, "INS_REF <" + std::to_string(kind) + " " + std::to_string(in->index));
  if (kind == 1 || kind == 2) {
    std::string values = " ";
    values += std::to_string((in->flags >> 4) & 1) + " " + std::to_string(link ? link->word : 0) + " " +
              std::to_string(link ? link->flags & 1 : 0);
    kgPut(ge, st, values);
    insetString(ge, st, link ? link->texts[0] : nullptr);
    insetString(ge, st, link ? link->texts[1] : nullptr);
  } else {
    // Other kinds have no three numbers before the strings, but the two strings are still written,
    // empty.
    insetString(ge, st, nullptr);
    insetString(ge, st, nullptr);
  }
  std::string flags = " ";
  flags += std::to_string(in->flags & 3) + " " + std::to_string((in->flags >> 2) & 1) + " " +
           std::to_string((in->flags >> 3) & 1) + " " + std::to_string(in->spare[0]) + " " +
           std::to_string(in->spare[1]);
  kgPut(ge, st, flags);
  insetString(ge, st, nullptr);
  kgPut(ge, st, ">\n");
  st->column = 0;
}

// Members are written through mlOutPart, one level deeper than the group's header. A null member
// becomes .VOID in the newer forms, so the members after it keep their position.
void outGroup(GE* ge, CvtState* st, thing* t) {
  auto* g = static_cast<GroupData*>(t->data);
  mlOutEndLine(ge, st);
  if (g)
    for (int i = 0; i < g->count; i++) {
      mlOutObjComment(ge, st, g->members[i]);
      mlOutPart(ge, st, g->members[i], 1);
    }
  // mlOutPart has already raised the level for the contents. It is lowered for this one line so
  // that END .GRP stands under the header, and raised again because mlOutPart lowers it itself.
  st->indentLevel--;
  kgOwnLine(ge, st, "END .GRP");
  st->indentLevel++;
}

// A placeholder of a master: its kind and position, how it is built, its frame
// and what it holds.
void outTemp(GE* ge, CvtState* st, thing* t) {
  auto* d = static_cast<TemplateData*>(t->data);
  if (!d) return;
  const int32_t flags[4] = {d->placeholderKind, d->value, d->flags & 1, d->clipArtIndex};
  // The flags and the area are stored in the state but not compared with it, so both statements
  // are written for every placeholder.
  std::memcpy(st->templateFlags, flags, sizeof flags);
  kgOwnLine(ge, st, "TEMPLATE_FLAGS " + kgGroup(flags, 4));
  const int64_t area[4] = {int64_t(d->area.left) - ge->pageOriginX, int64_t(d->area.top) - ge->pageOriginY,
                           int64_t(d->area.right) - ge->pageOriginX, int64_t(d->area.bottom) - ge->pageOriginY};
  for (int i = 0; i < 4; i++) st->area[i] = int32_t(area[i]);
  kgOwnLine(ge, st, "T_POS " + kgGroup(area, 4));
  if (d->build) mlOutBuildInfo(ge, st, d->build, (d->flags >> 2) & 1);
  childObject(ge, st, d->rect);
  mlOutEndLine(ge, st);
  // The part comes last because mlOutPart leaves the origin at zero. A null part is written as
  // .VOID in the newer forms.
  mlOutPart(ge, st, d->part, 1);
}

// The older form's kind word and corners: a text box is a string, a regular
// polygon or a turned ellipse a polyline.
std::string header21(GE* ge, CvtState* st, const thing* t) {
  std::string kind = pnm2[t->kind];
  if (t->kind == TEXTBOX) kind = pnm2[TEXT];
  const auto* e = t->kind == ELLIPSE ? static_cast<const EllData*>(t->data) : nullptr;
  if (e && (e->sides >= 1 || !mlEllIsRect21(ge, t))) kind = pnm2[POLYLINE];
  Point a{t->extent.left, t->extent.top}, b{t->extent.right, t->extent.bottom};
  // A line takes its ends from its path, since the extent cannot tell which diagonal it follows. A
  // line from 0,100 to 100,0 would otherwise come out as 0,0 to 100,100.
  if (t->kind == LINE && t->npaths > 0 && t->paths && t->paths[0].npts >= 2) {
    a = t->paths[0].pts[0];
    b = t->paths[0].pts[1];
  }
  // The lower bound matters as well: a negative count turned into size_t would ask for a huge
  // string.
  const int blanks = std::clamp(st->indentLevel + 1, 0, kKgMaxIndent);
  return kind + std::string(size_t(blanks), ' ') + "ORIGIN " + kgPagePoint(ge, a) + " CORNER " + kgPagePoint(ge, b);
}

}  // namespace

void mlOutPointList(GE* ge, CvtState* st, const char* keyword, const Point* pts, int n, int continuation) {
  // Returning before mlOutIndent means an empty list does not even break an open line.
  if (n <= 0 || !pts) return;
  const int indent = mlOutIndent(ge, st);
  std::string line = keyword ? std::string(keyword) + " " : std::string();
  size_t length = size_t(indent) + line.size();
  for (int i = 0; i < n; i++) {
    // The length is tested before a point is added, so a line may pass the limit by the point that
    // crossed it. A point is never split.
    if (length > size_t(kKgLineLimit)) {
      line += '\n';
      // Callers pass the width of the keyword and its blank, 5 for PNTS and 7 for T_PNTS, so
      // continued points start below the first one.
      line.append(size_t(continuation + indent), ' ');
      length = size_t(continuation + indent);
    }
    const std::string p = objPoint(ge, st, pts[i]);
    line += p;
    length += p.size();
  }
  kgPut(ge, st, line + "\n");
  st->column = 0;
}

void mlOutEps(GE* ge, CvtState* st, const ImageData* img) {
  if (!img->epsText) return;
  kgPut(ge, st, " EPS " + std::to_string(img->width) + " " + std::to_string(img->height) + " " +
                    std::to_string(img->epsLength) + "\n ");
  std::string text;
  for (const char* c = img->epsText; *c; ++c) {
    text += *c;
    // Each newline is followed by a blank, so no later line of the picture's text begins in the
    // first column. The length written above is the stored one and does not count these blanks.
    if (*c == '\n') text += ' ';
  }
  kgPut(ge, st, text + "END EPS\n");
}

void mlOutPath(GE* ge, CvtState* st, const thing* t) {
  for (int i = 0; i < t->npaths; i++) pathLists(ge, st, &t->paths[i], "PNTS", "CTLS", 5);
}

void mlOutObjComment(GE* ge, CvtState* st, const thing* t) {
  // The tag index counts only when bit 0x20 of this byte marks it as set. An index out of range or
  // a tag without text writes nothing.
  if (!t || !(t->attr.set[6] & 0x20)) return;
  const int index = t->attr.w[TA_TAG];
  if (index < 0 || index >= ge->tagCount || !ge->tags[index].texts) return;
  // The list of lines ends with a null pointer.
  for (char** line = ge->tags[index].texts; *line; ++line) kgOwnLine(ge, st, std::string("#") + *line);
}

void mlOutPart(GE* ge, CvtState* st, thing* t, int indent) {
  const bool old = kgForm21(st);
  // A missing object keeps its place as .VOID, except in the older form, where nothing is written.
  if (!t) {
    if (!old) kgOwnLine(ge, st, ".VOID");
    return;
  }
  // The test relies on the numeric order of the kinds, TEXTBOX lowest and TEMPLATE highest; the
  // revision-4.00 form stops at ELLIPSE. It returns before the level and the origin are touched,
  // so a skipped object leaves the state balanced.
  if (t->kind < TEXTBOX || t->kind > (kgForm400(st) ? ELLIPSE : TEMPLATE)) return;
  const int64_t x = int64_t(t->extent.left) - ge->pageOriginX, y = int64_t(t->extent.top) - ge->pageOriginY;
  std::string header = pnm2[t->kind];
  if (t->kind == ELLIPSE && t->data && static_cast<EllData*>(t->data)->sides > 0) header = pnm2[REGULAR_POLY];
  if (old) {
    header = header21(ge, st, t);
  } else if (t->kind == GROUP) {
    // The chart reference is stored one higher than its index, with 0 for none: a stored 3 is
    // written as 2. A group has no position in its header.
    if (t->chartRef) header += " GRP_INFO <1 " + std::to_string(t->chartRef - 1) + ">";
  } else {
    header += " AT " + kgPoint(x, y);
  }
  // With indent 0 the header has no blanks in front, for mlOutPalet, which has already written
  // PART and the name.
  if (indent) {
    kgOwnLine(ge, st, header);
  } else {
    mlOutEndLine(ge, st);
    kgPut(ge, st, header + "\n");
  }
  // The older form counts every point from the page zero point.
  st->originX = old ? 0 : x;
  st->originY = old ? 0 : y;
  st->indentLevel++;
  // Stored one higher than the number written, so a stored 1 gives CBACK 0 and zero writes
  // nothing.
  if (t->attr.w[TA_CBACK] > 0) kgOwnLine(ge, st, "CBACK " + std::to_string(t->attr.w[TA_CBACK] - 1));
  for (const FlagStatement& f : kFlagStatements)
    if ((t->flags[f.byte] & f.bit) && (!kgForm400(st) || f.in400)) kgOwnLine(ge, st, std::string(f.name) + " ON");
  if (t->thingClass) kgOwnLine(ge, st, "CLASS " + std::to_string(t->thingClass));
  // The colour map number is passed on for 8-bit images; all else passes 0.
  int cmap = 0;
  if (t->kind == IMAGE && t->data && static_cast<ImageData*>(t->data)->depth == 8)
    cmap = static_cast<ImageData*>(t->data)->cmapNumber;
  if (t->kind != TEMPLATE) mlOutAttrs(ge, st, &t->attr, cmap);
  mlOutLayer(ge, st, t->layer);
  switch (t->kind) {
    case TEXTBOX: old ? mlOutText21(ge, st, t) : outTextBox(ge, st, t); break;
    case IMAGE: old ? mlOutImage21(ge, st, t) : outImage(ge, st, t); break;
    case POLYLINE:
    case STROKE: old ? mlOutPoly21(ge, st, t) : mlOutPath(ge, st, t); break;
    // In the older form lines and rectangles have no body, since the corners in the header
    // describe them in full.
    case LINE:
      if (!old) mlOutPath(ge, st, t);
      break;
    case GROUP: outGroup(ge, st, t); break;
    case RECTANGLE:
      if (!old) outRect(ge, st, t);
      break;
    case ELLIPSE:
    case REGULAR_POLY: outEll(ge, st, t); break;
    case INSET: outInset(ge, st, t); break;
    case TEMPLATE: outTemp(ge, st, t); break;
    default: break;
  }
  mlOutEndLine(ge, st);
  // Takes the first five points of the first clip path, so a shorter path is left out. They are
  // counted from the page origin and not from the object's, unlike the points in the body.
  if (!old && !kgForm400(st) && t->clip && t->clip->npaths > 0 && t->clip->paths[0].npts >= 5) {
    std::string s = "CLIPPATH <";
    for (int i = 0; i < 5; i++) {
      const Point& p = t->clip->paths[0].pts[i];
      s += kgPagePoint(ge, p);
    }
    kgPut(ge, st, s + ">\n");
  }
  st->indentLevel--;
  // The origin goes back to zero, not to what it was on entry. A caller that writes
  // object-relative points after a nested part has to set it again.
  st->originX = st->originY = 0;
}

// Packs one row into blocks that each start with a control byte. The row 5 5 5 7 becomes FE 05 00
// 07, a run of three and a literal of one; 1 2 2 2 becomes 00 01 FE 02. The packed size goes out
// through packedLength, while the return value is the number of bytes taken in.
int packRUN(const uint8_t* row, int length, uint8_t* out, int* packedLength) {
  int n = 0;
  auto literal = [&](const uint8_t* bytes, int count) {
    // A literal of 1 to 128 bytes is marked 0 to 127.
    out[n++] = uint8_t(count - 1);
    std::memcpy(out + n, bytes, size_t(count));
    n += count;
  };
  auto run = [&](uint8_t byte, int count) {
    // A run of 2 to 128 is marked 0xFF down to 0x81, the negative of the count less one. Runs and
    // literals thus cannot share a control byte, and 0x80 does not occur.
    out[n++] = uint8_t(1 - count);
    out[n++] = byte;
  };
  if (length <= 0) {
    *packedLength = 0;
    return 0;
  }
  uint8_t buffer[260];
  int used = 1, runStart = 0;
  bool runMode = false;
  buffer[0] = row[0];
  for (int i = 1; i < length; i++) {
    const uint8_t b = row[i];
    if (runMode) {
      // The run holds buffer[runStart..used).
      if (b != buffer[used - 1] || used - runStart >= 128) {
        run(buffer[used - 1], used - runStart);
        buffer[0] = b;
        used = 1;
        runStart = 0;
        runMode = false;
      } else {
        buffer[used++] = b;
      }
      continue;
    }
    buffer[used++] = b;
    // The buffer now holds 129 bytes, one more than a literal can describe. The first 128 go out
    // and the newest starts afresh.
    if (used > 128) {
      literal(buffer, 128);
      buffer[0] = b;
      used = 1;
      runStart = 0;
    } else if (b != buffer[used - 2]) {
      // Marks where the newest byte begins a possible run inside the literal.
      runStart = used - 1;
    } else if (runStart == 0) {
      // The two bytes at the start of the buffer are equal and no literal stands before them, so a
      // pair is enough to start a run here.
      runMode = true;
    } else if (used - runStart >= 3) {
      // After a literal a run has to reach three bytes before the literal is cut. A pair stays in
      // it, so 1 2 2 becomes 02 01 02 02.
      literal(buffer, runStart);
      std::memmove(buffer, buffer + runStart, size_t(used - runStart));
      used -= runStart;
      runStart = 0;
      runMode = true;
    }
  }
  if (runMode)
    run(buffer[used - 1], used - runStart);
  else
    literal(buffer, used);
  *packedLength = n;
  return length;
}

namespace {

// Bytes through the encoder, a line break once the column runs past the limit.
int encodeBytes(GE* ge, CvtState* st, int column, const uint8_t* bytes, int n, CvtEncodeFn encode) {
  // The encoder returns how many columns it used. A break starts the next line with a blank, and
  // the count begins again at 0.
  for (int i = 0; i < n; i++) {
    column += encode(ge, bytes[i], column, st);
    if (column > kKgLineLimit) {
      cprintf(ge, st, "\n ");
      column = 0;
    }
  }
  // The extra call with -1 in place of a byte closes each row, and its width counts too, so the
  // next row continues on the same line at the right column.
  return column + encode(ge, -1, column, st);
}

}  // namespace

// Multiplying as size_t keeps the row offset of a large image from overflowing an int.
int WriteRAW(GE* ge, CvtState* st, int column, int rows, int rowBytes, const uint8_t* data, CvtEncodeFn encode) {
  for (int r = 0; r < rows; r++)
    column = encodeBytes(ge, st, column, data + size_t(r) * size_t(rowBytes), rowBytes, encode);
  return 0;
}

int WriteRUN(GE* ge, CvtState* st, int column, int rows, int rowBytes, const uint8_t* data, CvtEncodeFn encode) {
  // Twice the row is enough for any content: a literal of n bytes takes n + 1, and a run of two or
  // more takes 2.
  std::vector<uint8_t> packed(size_t(rowBytes) * 2 + 2);
  int status = 0;
  for (int r = 0; r < rows; r++) {
    int n = 0;
    // Rows are packed one by one, so no run crosses a row end. A mismatch sets the status, but the
    // remaining rows are still written.
    if (packRUN(data + size_t(r) * size_t(rowBytes), rowBytes, packed.data(), &n) != rowBytes) status = 25619;
    column = encodeBytes(ge, st, column, packed.data(), n, encode);
  }
  return status;
}
