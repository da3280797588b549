// Object blocks of the graphics text document: the kind word with the object's
// position, flags, attributes, layer, the kind's own statements and the clip path.
#include <cstring>
#include <string>
#include <vector>

#include "cvtlzw.h"
#include "cvtstream.h"
#include "gedoc.h"
#include "kgwrite.h"

namespace {

// The byte is an index into the thing's flags and the bit a mask in that byte. Where the bit is
// set, mlOutPart writes the name followed by "ON"; a clear bit leaves no line.
struct FlagStatement {
  int byte;
  uint8_t bit;
  const char* name;
};
// In the order they are written.
const FlagStatement kFlagStatements[] = {
    {0, F0_HIDDEN, "HIDDEN"},         {0, F0_LOCKED, "LOCKED"},       {0, F0_FIXED, "FIXED"},
    {0, F0_RECOLOR, "RECOLOR"},       {1, F1_TEMPLATED, "TEMPLATED"}, {1, F1_TOP_ATTR, "TOP_ATTR"},
    {2, F2_ISA_TITLE, "ISA_TITLE"},   {2, F2_ISA_SUBTITLE, "ISA_SUBTITLE"}, {2, F2_ISA_FOOTER, "ISA_FOOTER"},
    {2, F2_ISA_BODY, "ISA_BODY"},     {2, F2_ISA_LEGEND, "ISA_LEGEND"}, {2, F2_ISA_AXIS, "ISA_AXIS"},
    {3, F3_ISA_AXLAB, "ISA_AXLAB"},   {3, F3_ISA_DATGRP, "ISA_DATGRP"}, {3, F3_ISA_DATLAB, "ISA_DATLAB"},
    {3, F3_ISA_GRID, "ISA_GRID"},
};

void put(GE* ge, CvtState* st, const std::string& text) { cprintf(ge, st, "%s", text.c_str()); }

// A statement on a line of its own.
void ownLine(GE* ge, CvtState* st, const std::string& text) {
  mlOutIndent(ge, st);
  put(ge, st, text + "\n");
  // The text ended the line itself, so the column is set back by hand. Other writers here that put
  // out their own line end do the same.
  st->column = 0;
}

// A statement sharing the attribute line.
void shared(GE* ge, CvtState* st, const std::string& text) {
  cvt_attr_indent(ge, st);
  put(ge, st, text);
  // The column must include this statement before mlOutNewline is called.
  st->column += int(text.size());
  mlOutNewline(ge, st);
}

// Values separated by blanks in angle brackets: 3 and 7 give "<3 7>".
std::string group(const int32_t* values, int n) {
  std::string s = "<";
  for (int i = 0; i < n; i++) {
    if (i) s += ' ';
    s += std::to_string(values[i]);
  }
  return s + ">";
}

std::string point(int32_t x, int32_t y) { return "(" + std::to_string(x) + "," + std::to_string(y) + ")"; }

// The object's point relative to its origin.
std::string objPoint(GE* ge, const CvtState* st, const Point& p) {
  // The state's origin is itself relative to the page, so both are subtracted: with a page origin
  // of 20 and an object origin of 100, x = 150 is written as 30.
  return point(p.x - ge->pageOriginX - st->originX, p.y - ge->pageOriginY - st->originY);
}

void pointList(GE* ge, CvtState* st, const char* keyword, const Point* pts, int n, int continuation) {
  // An empty list writes nothing at all, not even its keyword.
  if (n <= 0 || !pts) return;
  const int indent = mlOutIndent(ge, st);
  std::string line = std::string(keyword) + " ";
  size_t length = size_t(indent) + line.size();
  for (int i = 0; i < n; i++) {
    // Tested before a point is added, so a line may pass the limit by the point that crossed it,
    // but a point is never split. The continuation width is the keyword with its blank, 5 for
    // "PNTS " and 7 for "T_PNTS ", which lines the points up.
    if (length > size_t(kKgLineLimit)) {
      line += "\n" + std::string(size_t(continuation + indent), ' ');
      length = size_t(continuation + indent);
    }
    const std::string p = objPoint(ge, st, pts[i]);
    line += p;
    length += p.size();
  }
  put(ge, st, line + "\n");
  st->column = 0;
}

void pathLists(GE* ge, CvtState* st, const path* p, const char* pnts, const char* ctls, int continuation) {
  // Points come before controls, and a path without controls leaves no second list.
  pointList(ge, st, pnts, p->pts, p->npts, continuation);
  pointList(ge, st, ctls, p->ctl, p->nctl, continuation);
}

void tabStops(GE* ge, CvtState* st, int first, int count, const int32_t* tabs) {
  if (count <= 0) return;
  const int indent = mlOutIndent(ge, st);
  std::string s = "TABSTOPS <" + std::to_string(first) + " " + std::to_string(count);
  for (int i = 0; i < count; i++) {
    // Ten stops to a line. The 9 extra blanks are the width of "TABSTOPS ", so later lines start
    // under the opening bracket. Without an array each stop is written as 0, which keeps the
    // number of values equal to the count.
    if (i > 0 && i % 10 == 0)
      s += "\n" + std::string(size_t(indent + 9), ' ');
    else
      s += ' ';
    s += std::to_string(tabs ? tabs[i] : 0);
  }
  put(ge, st, s + ">\n");
  st->column = 0;
}

void stringLine(GE* ge, CvtState* st, const thing* text) {
  const auto* data = static_cast<const TextData*>(text->data);
  mlOutIndent(ge, st);
  // The line is written even without text data; mlOutString is then given null.
  mlOutString(ge, st, data ? data->chars : nullptr, 0);
  put(ge, st, "\n");
  st->column = 0;
}

// The strings of a text box: each opened by its keyword, its attributes one level
// deeper.
void textStrings(GE* ge, CvtState* st, const TextboxData* box, bool child) {
  for (int i = 0; i < box->childCount; i++) {
    const thing* s = box->children[i];
    // Missing strings are passed over without a placeholder, unlike missing objects, for which
    // mlOutPart writes ".VOID".
    if (!s) continue;
    ownLine(ge, st, child ? "CSTR" : ".STR");
    st->indentLevel++;
    if (child) {
      // A child's strings use the child keywords and have no paths written; those of a text box
      // object get the full attributes and their paths.
      mlOutCAttrs(ge, st, &s->attr, 1);
    } else {
      mlOutAttrs(ge, st, &s->attr, 0);
      mlOutPath(ge, st, s);
    }
    stringLine(ge, st, s);
    st->indentLevel--;
  }
}

// A box with paths is not empty even if it holds no strings, so it is still written.
bool emptyTextBox(const thing* t) {
  const auto* box = static_cast<const TextboxData*>(t->data);
  return t->npaths == 0 && (!box || box->childCount == 0);
}

void childObject(GE* ge, CvtState* st, const thing* c) {
  if (!c) return;
  const bool text = c->kind == TEXTBOX || c->kind == STXTBOX;
  if (text && emptyTextBox(c)) return;
  // The child works in the same state as its parent, so attributes and origin are saved here and
  // put back at the end. Without that, later objects would be compared with the child's values and
  // statements they need could be left out.
  const ThingAttr saved = st->curAttrs;
  const int32_t savedX = st->originX, savedY = st->originY;
  // Set before any path is written, because the child's points are relative to its own corner and
  // not to the parent's.
  st->originX = c->extent.left - ge->pageOriginX;
  st->originY = c->extent.top - ge->pageOriginY;
  ownLine(ge, st, std::string(text ? "CTXT" : "CRECT") + " CAT " + point(st->originX, st->originY));
  st->indentLevel++;
  if (text) {
    const auto* box = static_cast<const TextboxData*>(c->data);
    mlOutCAttrs(ge, st, &c->attr, 1);
    if (box) {
      // These values are not remembered: each is written whenever it is not zero, and its absence
      // means zero.
      if (box->textOffsetX || box->textOffsetY) {
        const int32_t v[2] = {box->textOffsetX, box->textOffsetY};
        shared(ge, st, "CTXTXYOFF " + group(v, 2));
      }
      if (box->fieldWidth) shared(ge, st, "CH_SPACE " + std::to_string(box->fieldWidth));
      if (box->vertPlacement) shared(ge, st, "V_ALIGN <" + std::to_string(box->vertPlacement) + ">");
      if (box->flags & 0x02) shared(ge, st, "SUBTXT <1>");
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
  // Values and memory are compared as blocks of n integers. Without grouping only the first value
  // is written, so such calls pass n = 1.
  if (std::memcmp(values, remembered, sizeof(int32_t) * size_t(n)) == 0) return;
  std::memcpy(remembered, values, sizeof(int32_t) * size_t(n));
  shared(ge, st, std::string(keyword) + " " + (grouped ? group(values, n) : std::to_string(values[0])));
}

void outTextBox(GE* ge, CvtState* st, thing* t) {
  const auto* box = static_cast<const TextboxData*>(t->data);
  // An empty box ends here with only its header and attributes written, and the remembered values
  // stay as they are.
  if (!box || emptyTextBox(t)) return;
  const int32_t offset[2] = {box->textOffsetX, box->textOffsetY};
  sharedIfChanged(ge, st, "TXTXYOFF", offset, st->txtXYOffset, 2, true);
  mlOutPath(ge, st, t);
  pathLists(ge, st, &box->bounder, "T_PNTS", "T_CTLS", 7);
  // The width is compared with the last one written, not with zero, so going back to 0 also gives
  // a line.
  if (box->fieldWidth != st->hSpace) {
    st->hSpace = box->fieldWidth;
    ownLine(ge, st, "H_SPACE " + std::to_string(box->fieldWidth));
  }
  tabStops(ge, st, box->tabSize, box->tabCount, box->tabs);
  textStrings(ge, st, box, false);
}

CvtEncodeFn encoderOf(const CvtState* st) { return st->encoding == 0 ? mailOutHex : mailOutBit6; }

void imageRows(GE* ge, CvtState* st, const char* lead, int rows, int rowBytes, uint8_t* data) {
  put(ge, st, lead);
  // The encoders start counting from the length of the lead, so the first line of data is broken
  // in time.
  const int column = int(std::strlen(lead));
  switch (st->compression) {
    case 1: WriteRAW(ge, st, column, rows, rowBytes, data, encoderOf(st)); break;
    case 2: WriteRUN(ge, st, column, rows, rowBytes, data, encoderOf(st)); break;
    // Any compression other than 1 or 2 ends up here. outImage then writes no COMPRESSION word, so
    // the absence of the word stands for this form.
    default: {
      CvtTextCodec codec;
      codec.encode = encoderOf(st);
      ReadWriteLZW(ge, st, column, rows, rowBytes, data, codec, 0);
    }
  }
}

void outImage(GE* ge, CvtState* st, thing* t) {
  auto* img = static_cast<ImageData*>(t->data);
  // The paths are written even for an image without data.
  mlOutPath(ge, st, t);
  if (!img) return;
  pathLists(ge, st, &img->corners, "T_PNTS", "T_CTLS", 7);
  mlOutEndLine(ge, st);
  if (img->epsText) {
    put(ge, st, " EPS " + std::to_string(img->width) + " " + std::to_string(img->height) + " " +
                    std::to_string(img->epsLength) + "\n ");
    std::string text;
    // Each line end inside the text is followed by a blank, so its lines are all set in by one.
    // The length in the EPS line is the stored one and does not count these added blanks.
    for (const char* c = img->epsText; *c; ++c) {
      text += *c;
      if (*c == '\n') text += ' ';
    }
    put(ge, st, text + "END EPS\n");
  }
  std::string line = " WIDTH " + std::to_string(img->width) + " HEIGHT " + std::to_string(img->height) +
                     " DEPTH " + std::to_string(img->depth);
  // Compression words are numbered from 1 in the state and from 0 in the table, hence the - 1.
  if (st->compression == 1 || st->compression == 2) line += std::string(" COMPRESSION ") + cmp[st->compression - 1];
  if (st->encoding == 0) line += " ENCODING HEX";
  put(ge, st, line);
  imageRows(ge, st, "\n DATA ", img->height, img->rowBytes, img->pixels);
  // A mask is written only beside 8-bit pixels, with its own row length but the picture's height.
  if (img->depth == 8 && img->mask) imageRows(ge, st, "\n MASK ", img->height, img->maskRowBytes, img->mask);
  put(ge, st, "\n");
  st->column = 0;
}

void outRect(GE* ge, CvtState* st, thing* t) {
  auto* r = static_cast<RectData*>(t->data);
  if (r) {
    // The pairs are copied side by side, since sharedIfChanged compares and remembers them as one
    // block.
    const int32_t radius[2] = {r->radiusX, r->radiusY};
    const int32_t position[2] = {r->posX, r->posY};
    sharedIfChanged(ge, st, "XYRAD", radius, st->xyRadius, 2, true);
    sharedIfChanged(ge, st, "SCALE_CORNERS", &r->scaleCorners, &st->scaleCorners, 1, false);
    sharedIfChanged(ge, st, "POSITION", position, st->position, 2, true);
    sharedIfChanged(ge, st, "SSHAPE", r->shape, st->sshape, kShapeBlockWords, true);
  }
  mlOutPath(ge, st, t);
  // The child comes after the rectangle's own path, because it moves the origin while it is
  // written.
  if (r) childObject(ge, st, r->textBox);
}

void outEll(GE* ge, CvtState* st, thing* t) {
  auto* e = static_cast<EllData*>(t->data);
  if (e) {
    sharedIfChanged(ge, st, "START_ANGLE", &e->startAngle, &st->startAngle, 1, false);
    // A shape with sides has no end angle but a number of sides. NSIDES is written for each such
    // shape without comparing it with the remembered number.
    if (e->sides == 0) sharedIfChanged(ge, st, "END_ANGLE", &e->endAngle, &st->endAngle, 1, false);
    if (e->sides >= 1) {
      st->nSides = e->sides;
      shared(ge, st, "NSIDES " + std::to_string(e->sides));
    }
    sharedIfChanged(ge, st, "SSHAPE", e->shape, st->sshape, kShapeBlockWords, true);
  }
  mlOutPath(ge, st, t);
  if (e) childObject(ge, st, e->textBox);
}

void outGroup(GE* ge, CvtState* st, thing* t) {
  auto* g = static_cast<GroupData*>(t->data);
  mlOutEndLine(ge, st);
  if (g)
    for (int i = 0; i < g->count; i++) {
      mlOutObjComment(ge, st, g->members[i]);
      // Members go through mlOutPart again, so groups may be nested to any depth. Each call gives
      // the indent level back as it found it.
      mlOutPart(ge, st, g->members[i], 1);
    }
  // mlOutPart has already gone one level deeper, so the end line steps back to stand under the
  // group's header. The level is then raised again, because mlOutPart lowers it itself.
  st->indentLevel--;
  ownLine(ge, st, "END .GRP");
  st->indentLevel++;
}

}  // namespace

void mlOutPath(GE* ge, CvtState* st, const thing* t) {
  for (int i = 0; i < t->npaths; i++) pathLists(ge, st, &t->paths[i], "PNTS", "CTLS", 5);
}

void mlOutObjComment(GE* ge, CvtState* st, const thing* t) {
  // Written only when the tag bit is set, the index lies inside the document's tag table and that
  // tag has texts. The texts are a list ended by null, and each line gets a "#" in front.
  if (!t || !(t->attr.set[6] & 0x20)) return;
  const int index = t->attr.w[TA_TAG];
  if (index < 0 || index >= ge->tagCount || !ge->tags[index].texts) return;
  for (char** line = ge->tags[index].texts; *line; ++line) ownLine(ge, st, std::string("#") + *line);
}

void mlOutPart(GE* ge, CvtState* st, thing* t, int indent) {
  if (!t) {
    // A missing object still takes its place in the list, so that the objects after it keep their
    // positions.
    ownLine(ge, st, ".VOID");
    return;
  }
  // Kinds outside the range write nothing, and the kind may be used as an index into the word
  // table below.
  if (t->kind < TEXTBOX || t->kind > TEMPLATE) return;
  // Placeholders and insets refer to document tables this writer does not put out.
  if (t->kind == TEMPLATE || t->kind == INSET) return;
  const int32_t x = t->extent.left - ge->pageOriginX, y = t->extent.top - ge->pageOriginY;
  std::string header = pnm2[t->kind];
  // An ellipse with sides is a polygon in all but its kind, so it takes the polygon's word. outEll
  // writes both kinds.
  if (t->kind == ELLIPSE && t->data && static_cast<EllData*>(t->data)->sides > 0) header = pnm2[REGULAR_POLY];
  if (t->kind == GROUP) {
    // The reference counts from 1, with 0 for none: a value of 3 gives "GRP_INFO <1 2>". A group
    // has no position; its members carry their own.
    if (t->chartRef) header += " GRP_INFO <1 " + std::to_string(t->chartRef - 1) + ">";
  } else {
    header += " AT " + point(x, y);
  }
  if (indent) {
    ownLine(ge, st, header);
  } else {
    // Without indent an open line is ended first and the header then starts at the left edge.
    mlOutEndLine(ge, st);
    put(ge, st, header + "\n");
  }
  // Must be set before the kind's own statements, whose points objPoint writes relative to it.
  st->originX = x;
  st->originY = y;
  st->indentLevel++;
  // Counted from 1 in the attributes and from 0 in the text: 4 gives "CBACK 3".
  if (t->attr.w[TA_CBACK] > 0) ownLine(ge, st, "CBACK " + std::to_string(t->attr.w[TA_CBACK] - 1));
  for (const FlagStatement& f : kFlagStatements)
    if (t->flags[f.byte] & f.bit) ownLine(ge, st, std::string(f.name) + " ON");
  if (t->thingClass) ownLine(ge, st, "CLASS " + std::to_string(t->thingClass));
  // Stays 0 for anything but an 8-bit image, and mlOutAttrs then writes no COLORMAP line.
  int cmap = 0;
  if (t->kind == IMAGE && t->data && static_cast<ImageData*>(t->data)->depth == 8)
    cmap = static_cast<ImageData*>(t->data)->cmapNumber;
  mlOutAttrs(ge, st, &t->attr, cmap);
  // The layer is remembered across objects, so a line appears only where it changes.
  if (t->layer != st->curLayer) {
    st->curLayer = t->layer;
    ownLine(ge, st, "LAYERS " + std::to_string(t->layer));
  }
  switch (t->kind) {
    case TEXTBOX: outTextBox(ge, st, t); break;
    case IMAGE: outImage(ge, st, t); break;
    case POLYLINE:
    case STROKE:
    case LINE: mlOutPath(ge, st, t); break;
    case GROUP: outGroup(ge, st, t); break;
    case RECTANGLE: outRect(ge, st, t); break;
    case ELLIPSE:
    case REGULAR_POLY: outEll(ge, st, t); break;
    default: break;
  }
  mlOutEndLine(ge, st);
  // Only the first clip path is used, and of it the first five points; with fewer, no clip is
  // written. They are relative to the page and not to the object, which also keeps them right
  // after a group, whose members have changed the origin.
  if (t->clip && t->clip->npaths > 0 && t->clip->paths[0].npts >= 5) {
    std::string s = "CLIPPATH <";
    for (int i = 0; i < 5; i++) {
      const Point& p = t->clip->paths[0].pts[i];
      s += point(p.x - ge->pageOriginX, p.y - ge->pageOriginY);
    }
    put(ge, st, s + ">\n");
  }
  st->indentLevel--;
  // Back to the page's own origin, so nothing written between objects is shifted.
  st->originX = st->originY = 0;
}

// Packs one row into blocks. A literal block is its length less 1 and then the bytes; a run is 1
// less its length, as a byte, and then the repeated value. The row 1 2 3 3 3 becomes 1 1 2 and 254
// 3, since 1 - 3 = -2 is 254 as a byte. Returns the number of bytes taken from the row, and the
// packed size through packedLength.
int packRUN(const uint8_t* row, int length, uint8_t* out, int* packedLength) {
  int n = 0;
  auto literal = [&](const uint8_t* bytes, int count) {
    out[n++] = uint8_t(count - 1);
    std::memcpy(out + n, bytes, size_t(count));
    n += count;
  };
  auto run = [&](uint8_t byte, int count) {
    out[n++] = uint8_t(1 - count);
    out[n++] = byte;
  };
  if (length <= 0) {
    *packedLength = 0;
    return 0;
  }
  uint8_t buffer[260];
  // runStart is where the equal bytes at the buffer's end begin; 0 means that all bytes held so
  // far are equal.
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
    // The 129th byte forces out a full literal of 128 and starts the next block, so the buffer
    // never holds more than 129 bytes.
    if (used > 128) {
      literal(buffer, 128);
      buffer[0] = b;
      used = 1;
      runStart = 0;
    } else if (b != buffer[used - 2]) {
      runStart = used - 1;
    } else if (runStart == 0) {
      // Equal bytes at the very start of a block become a run from the second one on, as no
      // literal has to be closed first.
      runMode = true;
    } else if (used - runStart >= 3) {
      // Inside a literal a run needs three equal bytes; a pair stays in the literal, as splitting
      // it off would save nothing. The bytes before the run go out and the run moves to the front
      // of the buffer.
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
  for (int i = 0; i < n; i++) {
    // The encoder is told the column and returns by how much to move it.
    column += encode(ge, bytes[i], column, st);
    if (column > kKgLineLimit) {
      cprintf(ge, st, "\n ");
      column = 0;
    }
  }
  // After the last byte the encoder is called once more with -1, a value no byte can have, to mark
  // the end of the row.
  return column + encode(ge, -1, column, st);
}

}  // namespace

int WriteRAW(GE* ge, CvtState* st, int column, int rows, int rowBytes, const uint8_t* data, CvtEncodeFn encode) {
  // The column is carried from row to row, so line breaks follow the text's width and not the rows
  // of the picture.
  for (int r = 0; r < rows; r++)
    column = encodeBytes(ge, st, column, data + size_t(r) * size_t(rowBytes), rowBytes, encode);
  return 0;
}

int WriteRUN(GE* ge, CvtState* st, int column, int rows, int rowBytes, const uint8_t* data, CvtEncodeFn encode) {
  // Twice the row is enough: a block of k bytes takes at most k + 1, which is never more than 2k.
  std::vector<uint8_t> packed(size_t(rowBytes) * 2 + 2);
  int status = 0;
  for (int r = 0; r < rows; r++) {
    int n = 0;
    // Each row is packed by itself, so no run reaches into the next one.
    if (packRUN(data + size_t(r) * size_t(rowBytes), rowBytes, packed.data(), &n) != rowBytes) status = 25619;
    column = encodeBytes(ge, st, column, packed.data(), n, encode);
  }
  return status;
}
