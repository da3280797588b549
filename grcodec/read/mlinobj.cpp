// Objects of graphics text documents: one object is made and numbered, given the
// pending comment lines, read by the reader of its kind (whose loop hands keywords
// to the statement handlers), given the collected attributes, and repaired where
// older documents left it incomplete.
#include "mlinobj.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "cmaps.h"
#include "cvt_text.h"
#include "cvtpage.h"
#include "cvtprim.h"
#include "cvtstream.h"
#include "gedoc.h"
#include "kvtext.h"
#include "mlinattr.h"
#include "mlinpath.h"
#include "mlintok.h"

namespace {

int keyword(const char* name) { return cvtKeyword(name); }

// The kind is tested with the index because tokIndex is also used for objects, where it holds an
// object kind; the number alone could match a keyword by chance.
bool isKeyword(const CvtState* st, int index) { return st->tokKind == TK_KEYWORD && st->tokIndex == index; }

// The depth of nested objects: past the limit the document is refused.
struct Nesting {
  explicit Nesting(CvtState* s) : st(s) {
    if (++st->nesting > kMaxObjectNesting) {
      mlInError(st, 29);
      throw CvtEndOfInput{};
    }
  }
  // Runs on a normal return and on an exception alike, so the count drops back to the enclosing
  // object's level however the reading of the object ends.
  ~Nesting() { st->nesting--; }
  CvtState* st;
};

// The reader loop common to every kind: special sees each token first and tells
// whether it took it.
template <typename F>
void readBody(GE* ge, CvtState* st, thing* t, uint8_t* flags, int keepDuplicates, F&& special) {
  // The numbers are looked up on the first call and then kept. Each reader passes its own type of
  // special, so each has its own copy of these.
  static const int outline = keyword("OUTLINE"), pnts = keyword("PNTS"), chart = keyword("CHART");
  while (!(flags[0] & kObjEnd) && !cvtTest(st, kDone)) {
    const int kind = mlInTok(ge, st, 1);
    // A taken token skips the switch below, so a reader can override the common meaning of a
    // keyword, string, number or nested object.
    if (special(kind)) continue;
    switch (kind) {
      case TK_KEYWORD:
        if (st->tokIndex == outline) {
          mlInPath(ge, st, &t->paths, &t->npaths, keepDuplicates);
        } else if (st->tokIndex == pnts) {
          // PNTS is handed back so that mlInPath meets it as its own first token; OUTLINE is
          // consumed here.
          st->pushedTok = 1;
          mlInPath(ge, st, &t->paths, &t->npaths, keepDuplicates);
        } else if (st->tokIndex == chart) {
          // CHART ends the object but belongs to the caller, so it is pushed back before the end
          // flag stops the loop.
          st->pushedTok = 1;
          flags[0] |= kObjEnd;
        } else if (TokFuncs[st->tokIndex]) {
          TokFuncs[st->tokIndex](ge, st, t, flags);
        }
        break;
      case TK_STRING: mlInError(st, 15); break;
      case TK_NUMBER: mlInError(st, 10); break;
      case TK_OBJECT:
        // An object that special did not take is not a part of this one: it ends this body and
        // stays in the stream for the enclosing reader.
        st->pushedTok = 1;
        flags[0] |= kObjEnd;
        break;
      case TK_END: flags[0] |= kObjEnd; break;
      default: break;
    }
  }
}

auto noSpecial = [](int) { return false; };

// Readers call this last, once paths and attributes are in place, because the extents are computed
// from the thing as it then stands and primFix runs after them.
void finish(GE* ge, thing* t) {
  calcExtents(ge, t);
  primFix(ge, t, t->kind);
}

// The closed rectangle of the object's bounds as its only path.
void boundsPath(GE* ge, thing* t, bool closed) {
  const Extent& e = t->extent;
  const Point rect[5] = {{e.left, e.top}, {e.right, e.top}, {e.right, e.bottom}, {e.left, e.bottom}, {e.left, e.top}};
  const Point line[2] = {{e.left, e.top}, {e.right, e.bottom}};
  // For bounds from (0,0) to (10,5) the closed form is (0,0), (10,0), (10,5), (0,5), (0,0), with
  // the first point repeated; the open form is the diagonal (0,0), (10,5).
  const int n = closed ? 5 : 2;
  auto* p = static_cast<path*>(gloc(ge, sizeof(path)));
  auto* pts = static_cast<Point*>(gloc(ge, sizeof(Point) * size_t(n)));
  if (!p || !pts) {
    gfree(ge, p);
    gfree(ge, pts);
    throw CvtEndOfInput{};
  }
  std::memcpy(pts, closed ? rect : line, sizeof(Point) * size_t(n));
  *p = path{n, 0, pts, nullptr};
  // The old pointer is overwritten and not freed, so callers come here only when npaths is 0.
  t->paths = p;
  t->npaths = 1;
}

// A TEXT thing's characters from the first value of the current string token.
void takeString(GE* ge, CvtState* st, thing* text) {
  auto* d = static_cast<TextData*>(text->data);
  // A token without a leading string value leaves the text as it was.
  if (!d || st->tokValCount < 1 || st->tokVals[0].type != TV_STRING) return;
  // A later string replaces an earlier one. The characters are moved, not copied, so the list
  // entry is cleared below to leave them a single owner.
  gfree(ge, d->chars);
  d->chars = st->tokVals[0].text;
  d->length = st->tokVals[0].len;
  st->tokVals[0].text = nullptr;  // taken from the list
}

// Gives a text that got no string a terminated, zero-length one, so that chars is not null
// afterwards. Existing characters are left alone.
void emptyChars(GE* ge, thing* text) {
  auto* d = static_cast<TextData*>(text->data);
  if (!d || d->chars) return;
  d->chars = static_cast<uint16_t*>(gloc(ge, sizeof(uint16_t)));
  if (!d->chars) throw CvtEndOfInput{};
  d->chars[0] = 0;
  d->length = 0;
}

// Makes a thing or throws, so callers need not test the result. A thing whose data could not be
// made is disposed of first; only kind 0 may come without data.
thing* newThing(GE* ge, int kind, const ThingAttr* attr) {
  thing* t = makeThing(ge, kind, attr);
  if (!t || (kind != 0 && !t->data)) {
    if (t) disposeThing(ge, t, 1);
    throw CvtEndOfInput{};
  }
  return t;
}

// Takes over the member in both outcomes: it is either stored in the group or disposed of before
// the throw. The count rises only after the array has grown.
void appendMember(GE* ge, thing* group, thing* member) {
  auto* g = static_cast<GroupData*>(group->data);
  auto* grown = static_cast<thing**>(regloc(ge, g->members, sizeof(thing*) * size_t(g->count + 1)));
  if (!grown) {
    disposeThing(ge, member, 1);
    throw CvtEndOfInput{};
  }
  g->members = grown;
  grown[g->count++] = member;
}

// The text of an ellipse or rectangle: CTXT makes its box, CSTR each of its texts and
// a string fills the current text. Returns whether the token was taken.
struct ShapeText {
  // The box is also stored in the shape's slot, so this pointer does not own it; null means that
  // no CTXT has been seen. The saved attributes below mean something only when it is set.
  thing* box = nullptr;
  ThingAttr saved{};
  bool take(GE* ge, CvtState* st, thing* t, int kind, thing** slot, bool tabs) {
    static const int ctxt = keyword("CTXT"), cstr = keyword("CSTR");
    if (isKeyword(st, ctxt)) {
      if (box) return true;  // one text box a shape
      // The shape must get its attributes now, as the statements that follow CTXT change curAttrs
      // for the text. The copy is saved after this call, so it no longer holds the shape's
      // callback.
      mlInSetAttrs(ge, st, t);
      saved = st->curAttrs;
      box = newThing(ge, TEXTBOX, &t->attr);
      *slot = box;
      if (tabs) static_cast<TextboxData*>(box->data)->tabSize = ge->cvt.defTabSize;
      // From here on subPart tells where strings go: first the box, then the latest CSTR text.
      st->subPart = box;
      st->originX = st->originY = 0;
      return true;
    }
    if (isKeyword(st, cstr)) {
      // A CSTR before any CTXT has no box to go into and is swallowed.
      if (!box) return true;
      thing* text = newThing(ge, TEXT, &st->curAttrs);
      // Until this succeeds the text belongs to this function, hence the disposal on failure.
      if (!addStrToTextBox(ge, box, text, -1)) {
        disposeThing(ge, text, 1);
        throw CvtEndOfInput{};
      }
      st->subPart = text;
      return true;
    }
    if (kind == TK_STRING) {
      if (!box) {
        mlInError(st, 15);
        return true;
      }
      // Between CTXT and the first CSTR, subPart is still the box, and a string there is dropped.
      // The attributes are copied at the string, so statements between CSTR and its string count
      // for that text.
      if (st->subPart && st->subPart->kind == TEXT) {
        st->subPart->attr = st->curAttrs;
        takeString(ge, st, st->subPart);
      }
      return true;
    }
    return false;
  }
  // At the end: the attributes in force before the text, or the shape's own.
  void end(GE* ge, CvtState* st, thing* t) {
    if (box) {
      auto* d = static_cast<TextboxData*>(box->data);
      for (int i = 0; i < d->childCount; i++) emptyChars(ge, d->children[i]);
      st->curAttrs = saved;
    } else {
      mlInSetAttrs(ge, st, t);
    }
    st->subPart = nullptr;
  }
};

// Only the first colour map counts; without one the result is 0, which makes mlInSetAttrs turn any
// non-negative colour index into 0.
int colourCount(GE* ge) { return ge->cmapCount > 0 && ge->cmaps ? ge->cmaps[0].count : 0; }

bool transparentEntry(GE* ge, int index) {
  return ge->cmapCount > 0 && ge->cmaps && index >= 0 && index < ge->cmaps[0].count &&
         (ge->cmaps[0].entries[index].key & kColorTransparent) != 0;
}

void textFill(thing* t) {
  t->attr.w[TA_FILL_PAT] = 1000;
  t->attr.w[TA_FILL_TYPE] = 5;
}

}  // namespace

// Copies the collected state onto a finished thing: the common attributes, then the fields of its
// kind. Readers call it before nested objects or texts can change curAttrs, otherwise at the end.
// It also changes curAttrs itself, so the order of calls matters.
void mlInSetAttrs(GE* ge, CvtState* st, thing* t) {
  ThingAttr& a = st->curAttrs;
  if (st->majorVersion == 1) {
    // Changes the running attributes, not just this object's, so the line colours stay equal to
    // the fill colours for later objects too.
    a.w[TA_LINE_FG] = a.w[TA_FILL_FG];
    a.w[TA_LINE_BG] = a.w[TA_FILL_BG];
  }
  t->attr = a;
  t->layer = st->curLayer;
  // Done after the copy, so this object keeps the mark and the next one starts without it. In the
  // set array, byte n/8 and bit n%8 belong to word n, so 0x20 in byte 6 is word 53.
  a.set[6] = uint8_t(a.set[6] & ~0x20);
  if (cvtTest(st, kTransparentBacks)) {
    static const int back = keyword("BACK_COLOR"), lineBack = keyword("LINE_BACK_COLOR");
    SetToTransparent(ge, st, &t->attr, back);
    SetToTransparent(ge, st, &t->attr, lineBack);
  }
  switch (t->kind) {
    case ELLIPSE:
    case REGULAR_POLY: {
      // Both kinds share EllData. mlInRPoly has already turned its thing into an ELLIPSE when it
      // gets here.
      auto* d = static_cast<EllData*>(t->data);
      d->sides = st->nSides;
      d->startAngle = st->startAngle;
      d->endAngle = st->endAngle;
      // The shape kind as well, so that every word written comes back.
      std::memcpy(d->shape, st->sshape, sizeof d->shape);
      break;
    }
    case TEXTBOX: {
      auto* d = static_cast<TextboxData*>(t->data);
      d->textOffsetX = st->txtXYOffset[0];
      d->textOffsetY = st->txtXYOffset[1];
      d->fieldWidth = st->hSpace;
      d->vertPlacement = st->vAlign;
      // Bit 0 of subTxt becomes bit 1 of the flags: a value of 3 gives 3 & 1 = 1, stored as 2. The
      // other flag bits are kept.
      d->flags = (d->flags & ~0x02) | ((st->subTxt & 1) << 1);
      if (st->majorVersion == 1) {
        textFill(t);
        for (int i = 0; i < d->childCount; i++)
          if (d->children[i]) textFill(d->children[i]);
      }
      break;
    }
    case RECTANGLE: {
      auto* d = static_cast<RectData*>(t->data);
      d->radiusX = st->xyRadius[0];
      d->radiusY = st->xyRadius[1];
      d->scaleCorners = st->scaleCorners;
      d->posX = st->position[0];
      d->posY = st->position[1];
      std::memcpy(d->shape, st->sshape, sizeof d->shape);
      break;
    }
    // The line's data is filled as one block of the size of lshape, so the two layouts must stay
    // in step.
    case LINE: std::memcpy(t->data, st->lshape, sizeof st->lshape); break;
    case IMAGE:
      // The fill words stay as the document gave them, to be written back; what
      // draws an image paints no fill whatever they say.
      static_cast<ImageData*>(t->data)->cmapNumber = st->curCmap;
      break;
    case TEMPLATE: {
      auto* d = static_cast<TemplateData*>(t->data);
      d->placeholderKind = st->templateFlags[0];
      d->value = st->templateFlags[1];
      d->flags = (d->flags & ~1) | (st->templateFlags[2] & 1);
      d->clipArtIndex = st->templateFlags[3];
      d->area = {st->area[0], st->area[1], st->area[2], st->area[3]};
      // Keeps the area at least one unit wide and high: left 10 with right 10 or 4 becomes right
      // 11.
      if (d->area.right <= d->area.left) d->area.right = d->area.left + 1;
      if (d->area.bottom <= d->area.top) d->area.bottom = d->area.top + 1;
      break;
    }
    default: break;
  }
  // A callback belongs to this object only.
  a.w[TA_CBACK] = 0;
  a.set[TA_CBACK / 8] = uint8_t(a.set[TA_CBACK / 8] & ~(1u << (TA_CBACK % 8)));
  const int colours = colourCount(ge);
  // Indexes past the colour map become 0 on the object only; curAttrs keeps the document's
  // numbers. This comes before the transparency tests, which therefore look at the corrected line
  // colours.
  for (int w : {int(TA_FILL_FG), int(TA_FILL_BG), int(TA_LINE_FG), int(TA_LINE_BG), int(TA_SHADOW_COLOR), TA_PARA0 + 5})
    if (t->attr.w[w] >= colours) t->attr.w[w] = 0;
  const bool fg = transparentEntry(ge, t->attr.w[TA_LINE_FG]), bg = transparentEntry(ge, t->attr.w[TA_LINE_BG]);
  // The value records which line colours are transparent: both give 5, only the foreground 7, only
  // the background 13, neither 3. It replaces whatever join word was copied above.
  t->attr.w[TA_LINE_JOIN] = fg && bg ? 5 : fg ? 7 : bg ? 13 : 3;
  // For documents before 320, a layer with either of its two low flag bits set makes its objects
  // visible. The layer number comes from the document and is checked against the page first.
  if (st->fileInfo.version < 320 && ge->pageCount > 0) {
    const Page& page = ge->pages[ge->curPage];
    if (t->layer >= 0 && t->layer < page.layerCount && (page.layers[t->layer].flags & 3)) t->flags[0] &= ~F0_HIDDEN;
  }
}

// Reads one object of the given kind and hands it to the caller, who then owns it. Null means an
// unknown kind or an object its reader discarded; failures are thrown. Groups and templates call
// it again for their contents.
thing* mlInPart(GE* ge, CvtState* st, int kind) {
  // An object can come before any page in these documents. A page is made first because
  // mlInSetAttrs and the readers look at the current page.
  if (ge->pageCount == 0 && st->fileInfo.version < 320) {
    cvtSet(st, kPagesImplied);
    if (!cvtAppendPage(ge, st, &ge->defAttr)) throw CvtEndOfInput{};
    mlInCheckPage(ge, st, &ge->pages[ge->curPage]);
  }
  if (kind <= 0 || kind > TEMPLATE) return nullptr;
  Nesting nesting(st);
  thing* t = CvtPartGenesis2(ge, st, kind, &st->curAttrs);
  // Only POLYLINE and STROKE may come without data; the other readers use the data pointer
  // unchecked.
  if (!t || (!t->data && kind != POLYLINE && kind != STROKE)) {
    if (t) disposeThing(ge, t, 1);
    throw CvtEndOfInput{};
  }
  st->originX = st->originY = 0;
  uint8_t flags[2] = {0, 0};
  // A reader that returns nonzero has already disposed of the thing, so t must not be touched
  // after that.
  int discarded = 0;
  try {
    mlCopyTags(ge, st);
    switch (kind) {
      case TEXTBOX: discarded = mlInBoxText(ge, t, st, flags); break;
      case IMAGE: discarded = mlInImg(ge, t, st, flags); break;
      case TEXT: discarded = mlInText(ge, t, st, flags); break;
      case POLYLINE:
      case STROKE: discarded = mlInPoly(ge, t, st, flags); break;
      case GROUP: discarded = mlInGroup(ge, t, st, flags); break;
      case LINE: discarded = mlInLine(ge, t, st, flags); break;
      case RECTANGLE: discarded = mlInRect(ge, t, st, flags); break;
      case ELLIPSE: discarded = mlInEll(ge, t, st, flags); break;
      case REGULAR_POLY: discarded = mlInRPoly(ge, t, st, flags); break;
      case INSET: discarded = mlInInset(ge, t, st, flags); break;
      case TEMPLATE: discarded = mlInTemp(ge, t, st, flags); break;
      default: break;
    }
  } catch (...) {
    // subPart may point at a part of the thing about to be disposed of, so it is cleared first.
    st->subPart = nullptr;
    disposeThing(ge, t, 1);
    throw;
  }
  if (discarded) return nullptr;
  if (cvtTest(st, kGrpInfoSeen))
    t->flags[2] |= F2_CHART_PART;
  else
    t->flags[2] &= uint8_t(~F2_CHART_PART);
  if (cvtTest(st, kGrpInfoSeen) && cvtTest(st, kPathRepair)) {
    // The request holds for one object, so it is cleared before the repair.
    cvtClear(st, kPathRepair);
    cvtRepairPath(ge, st, t);
  }
  return t;
}

int mlInGroup(GE* ge, thing* t, CvtState* st, uint8_t* flags) {
  bool members = false;
  readBody(ge, st, t, flags, 1, [&](int kind) {
    if (kind == TK_OBJECT) {
      // The group's attributes are those in force before its first member, since reading a member
      // changes curAttrs. A group without members gets them after the loop.
      if (!members) mlInSetAttrs(ge, st, t);
      members = true;
      thing* m = mlInPart(ge, st, st->tokIndex);
      appendMember(ge, t, m);
      return true;
    }
    if (kind == TK_KEYWORD && TokFuncs[st->tokIndex]) {
      // CHART, OUTLINE and PNTS are ordinary statements here.
      TokFuncs[st->tokIndex](ge, st, t, flags);
      return true;
    }
    return false;
  });
  if (!members) mlInSetAttrs(ge, st, t);
  finish(ge, t);
  return 0;
}

namespace {

// The body of a shape that may carry a child text in `slot`.
void readShapeBody(GE* ge, thing* t, CvtState* st, uint8_t* flags, thing** slot, bool tabs) {
  ShapeText text;
  readBody(ge, st, t, flags, 1, [&](int kind) { return text.take(ge, st, t, kind, slot, tabs); });
  // A shape without an outline gets the rectangle of its bounds.
  if (t->npaths == 0) boundsPath(ge, t, true);
  text.end(ge, st, t);
}

}  // namespace

int mlInEll(GE* ge, thing* t, CvtState* st, uint8_t* flags) {
  auto* d = static_cast<EllData*>(t->data);
  readShapeBody(ge, t, st, flags, &d->textBox, false);
  // Must follow the reading of the body, where mlInSetAttrs fills sides from the state; earlier
  // the zero would be overwritten. mlInRPoly leaves this step out and so keeps its sides.
  if (st->fileInfo.version >= 312) d->sides = 0;
  finish(ge, t);
  return 0;
}

int mlInRect(GE* ge, thing* t, CvtState* st, uint8_t* flags) {
  auto* d = static_cast<RectData*>(t->data);
  readShapeBody(ge, t, st, flags, &d->textBox, true);
  finish(ge, t);
  // The child's extents are computed again after finish has dealt with the rectangle that holds
  // it.
  if (d->textBox) calcExtents(ge, d->textBox);
  return 0;
}

// A regular polygon is kept as an ellipse with sides, and carries a child text as an
// ellipse does; only its side count stays.
int mlInRPoly(GE* ge, thing* t, CvtState* st, uint8_t* flags) {
  // The kind changes before the body is read, so mlInSetAttrs and primFix treat the thing as an
  // ellipse from the start.
  t->kind = ELLIPSE;
  readShapeBody(ge, t, st, flags, &static_cast<EllData*>(t->data)->textBox, false);
  finish(ge, t);
  return 0;
}

int mlInLine(GE* ge, thing* t, CvtState* st, uint8_t* flags) {
  readBody(ge, st, t, flags, 0, noSpecial);
  if (t->npaths == 0) boundsPath(ge, t, false);
  path& p = t->paths[0];
  // A line whose first two points coincide is made one unit long: (5,5), (5,5) becomes (5,5),
  // (6,5). paths[0] exists here because boundsPath has filled an empty line.
  if (p.npts >= 2 && p.pts[0].x == p.pts[1].x && p.pts[0].y == p.pts[1].y) p.pts[1].x = mlInOffset(p.pts[1].x, 1);
  mlInSetAttrs(ge, st, t);
  finish(ge, t);
  return 0;
}

int mlInPoly(GE* ge, thing* t, CvtState* st, uint8_t* flags) {
  readBody(ge, st, t, flags, 0, [&](int kind) {
    if (kind != TK_NUMBER) return false;
    // A bare point list: the points of the first path, which it makes when there is none.
    st->pushedTok = 1;
    if (t->npaths == 0) {
      t->paths = static_cast<path*>(gloc(ge, sizeof(path)));
      if (!t->paths) throw CvtEndOfInput{};
      t->paths[0] = path{};
      t->npaths = 1;
    } else {
      // A second bare list replaces the points of the first path instead of adding to them.
      path& p = t->paths[0];
      gfree(ge, p.pts);
      p.pts = nullptr;
      p.npts = 0;
    }
    mlInPnts(ge, st, &t->paths[0], 0);
    return true;
  });
  // A bare list too short for a path is dropped as mlInPath drops one.
  if (t->npaths == 1 && t->paths[0].npts < 2) {
    disposePaths(ge, t->npaths, t->paths);
    t->paths = nullptr;
    t->npaths = 0;
  }
  mlInSetAttrs(ge, st, t);
  finish(ge, t);
  return 0;
}

namespace {

int32_t groupValue(const CvtState* st, int i) { return mlInValue(st, i); }

// An empty string comes back as null, so a link's text is either null or has characters. The
// caller owns the result.
char* groupText(GE* ge, CvtState* st, int i) {
  char* text = cvtGetStrFromTokVal(ge, st, i);
  if (text && !*text) {
    gfree(ge, text);
    return nullptr;
  }
  return text;
}

void setBit(int32_t& word, int bit, bool on) { word = on ? word | (1 << bit) : word & ~(1 << bit); }
void setBit(uint32_t& word, int bit, bool on) { word = on ? word | (1u << bit) : word & ~(1u << bit); }

// Takes over the new text and frees the old one; null simply clears the slot.
void replaceText(GE* ge, char*& slot, char* text) {
  gfree(ge, slot);
  slot = text;
}

void readInsetRef(GE* ge, CvtState* st, InsetData* in) {
  mlInTok(ge, st, 0);
  int kind = groupValue(st, 0) & 7, index = groupValue(st, 1);
  // A negative index means no reference, so the kind is cleared along with it.
  if (index < 0) kind = index = 0;
  const int n = st->tokValCount;
  Link* link = nullptr;
  if (n >= 3) {
    setBit(in->flags, 4, groupValue(st, 2) & 1);
    if (kind == 1 && index < ge->linkCount) link = &ge->links[index];
    if (kind == 2 && index < ge->embedCount) link = &ge->embeds[index].link;
    // A kind of 1 or 2 whose index is past its table is stored as kind 0, index 0, so the inset
    // does not point outside the links or embeds.
    if ((kind == 1 || kind == 2) && !link) kind = index = 0;
  }
  // The kind takes bits 6 to 8: kind 2 adds 2 << 6 = 128, and the other flags stay.
  in->flags = (in->flags & ~(7 << 6)) | (kind << 6);
  in->index = index;
  if (link) {
    link->word = groupValue(st, 3);
    setBit(link->flags, 0, groupValue(st, 4) & 1);
    replaceText(ge, link->texts[0], groupText(ge, st, 5));
    replaceText(ge, link->texts[1], groupText(ge, st, 6));
  }
  // Neither a link nor an embedded document: the writer puts two names in place of
  // the reference's three numbers and two names, so the flags come three earlier.
  const int at = kind == 1 || kind == 2 || n < 10 ? 7 : 4;
  // For kinds 1 and 2, or fewer than ten values, the flags are values 7 to 9 and the spare words
  // 10 and 11; otherwise they are 4 to 6, and 7 and 8. A reference too short to reach them leaves
  // the old flags.
  if (n >= at + 1) {
    in->flags = (in->flags & ~3) | (groupValue(st, at) & 3);
    setBit(in->flags, 2, groupValue(st, at + 1) & 1);
    setBit(in->flags, 3, groupValue(st, at + 2) & 1);
    in->spare[0] = groupValue(st, at + 3);
    in->spare[1] = groupValue(st, at + 4);
  }
}

}  // namespace

int mlInInset(GE* ge, thing* t, CvtState* st, uint8_t* flags) {
  static const int area = keyword("INS_AREA"), ref = keyword("INS_REF");
  auto* in = static_cast<InsetData*>(t->data);
  // The token kind is not needed here, as isKeyword checks it itself.
  readBody(ge, st, t, flags, 1, [&](int) {
    if (isKeyword(st, area)) {
      mlInTok(ge, st, 0);
      // The document's area is relative to the page origin, which is added to each edge.
      in->area = {mlInOffset(groupValue(st, 0), ge->pageOriginX), mlInOffset(groupValue(st, 1), ge->pageOriginY),
                  mlInOffset(groupValue(st, 2), ge->pageOriginX), mlInOffset(groupValue(st, 3), ge->pageOriginY)};
      return true;
    }
    if (isKeyword(st, ref)) {
      readInsetRef(ge, st, in);
      return true;
    }
    return false;
  });
  mlInSetAttrs(ge, st, t);
  finish(ge, t);
  return 0;
}

// Fills the record from the values of the current token, which the caller must have read. Value 0
// is not stored in the record but returned, as it belongs in the template's own flags.
int32_t mlInBuildInfo(CvtState* st, BuildInfo* record) {
  auto v = [&](int i) { return mlInValue(st, i); };
  // Value 1 gives bit 0 and value 6 bits 1 and 2: values 1 and 2 make 1 | 4 = 5.
  record->flags = uint32_t(v(1) & 1) | uint32_t(v(6) & 3) << 1;
  for (int i = 0; i < 4; i++) record->words[1 + i] = v(2 + i);
  for (int i = 0; i < 3; i++) record->words[5 + i] = v(7 + i);
  // Packed the same way from values 10 and 11: 1 and 3 make 1 | 6 = 7.
  record->words[8] = (v(10) & 1) | (v(11) & 3) << 1;
  record->words[9] = v(12);
  record->words[10] = v(13);
  return v(0);
}

int mlInTemp(GE* ge, thing* t, CvtState* st, uint8_t* flags) {
  static const int crect = keyword("CRECT"), outline = keyword("OUTLINE"), pnts = keyword("PNTS"),
                   tpnts = keyword("T_PNTS"), buildInfo = keyword("BUILD_INFO");
  auto* d = static_cast<TemplateData*>(t->data);
  t->attr = ge->defAttr;
  // The attributes at entry. They are put back at CRECT and before the content, so what is
  // collected for the template or its rectangle does not leak into the next part.
  const ThingAttr saved = st->curAttrs;
  bool applied = false;
  readBody(ge, st, t, flags, 1, [&](int kind) {
    if (isKeyword(st, crect)) {
      // One rectangle per template; a repeated CRECT is ignored.
      if (d->rect) return true;
      mlInSetAttrs(ge, st, t);
      applied = true;
      st->curAttrs = saved;
      d->rect = newThing(ge, RECTANGLE, &t->attr);
      st->subPart = d->rect;
      st->originX = st->originY = 0;
      return true;
    }
    if (isKeyword(st, outline) || isKeyword(st, pnts)) {
      if (isKeyword(st, pnts)) st->pushedTok = 1;
      // Outlines before CRECT belong to the template, later ones to its rectangle.
      thing* target = st->subPart ? st->subPart : t;
      mlInPath(ge, st, &target->paths, &target->npaths, 1);
      return true;
    }
    if (isKeyword(st, tpnts)) {
      st->pushedTok = 1;
      mlFillPolyType(ge, st, &d->ownPath, 1);
      return true;
    }
    if (isKeyword(st, buildInfo)) {
      // A repeated BUILD_INFO writes into the record already there.
      if (!d->build) {
        d->build = static_cast<BuildInfo*>(gloc(ge, sizeof(BuildInfo)));
        if (!d->build) throw CvtEndOfInput{};
        cvtInitBuildInfo(d->build);
      }
      mlInTok(ge, st, 1);
      const int32_t first = mlInBuildInfo(st, d->build);
      d->flags = (d->flags & ~4) | (first & 1) << 2;
      return true;
    }
    if (kind == TK_STRING || kind == TK_NUMBER) {
      mlInError(st, 15);
      return true;
    }
    if (kind == TK_OBJECT) {
      if (d->rect) calcExtents(ge, d->rect);
      st->curAttrs = saved;
      st->subPart = nullptr;
      thing* content = mlInPart(ge, st, st->tokIndex);
      // Any part the template already holds is released only after the new content has been read.
      // The content may be null if its reader discarded it.
      if (d->part) disposeThing(ge, d->part, 1);
      d->part = content;
      // The template ends with its content; no further tokens are read for it.
      flags[0] |= kObjEnd;
      return true;
    }
    return false;
  });
  st->subPart = nullptr;
  if (!applied) mlInSetAttrs(ge, st, t);
  finish(ge, t);
  return 0;
}

// Serves both a text inside a text box, where box is that box, and a free text, where box starts
// as a TEXT thing. Either way a new TEXT thing takes the characters and ends as a child of the
// box.
int mlInText(GE* ge, thing* box, CvtState* st, uint8_t* flags) {
  static const int outline = keyword("OUTLINE"), pnts = keyword("PNTS"), chart = keyword("CHART");
  thing* text = newThing(ge, TEXT, &st->curAttrs);
  const int32_t spaceAtStart = st->curAttrs.w[TA_L_SPACE];
  const bool member = box->kind == TEXTBOX;
  if (!member) {
    // A free text: the thing made for it becomes its box.
    gfree(ge, box->data);
    box->kind = TEXTBOX;
    makeData(ge, box, TEXTBOX);
    if (!box->data) {
      disposeThing(ge, text, 1);
      throw CvtEndOfInput{};
    }
    static_cast<TextboxData*>(box->data)->tabSize = ge->cvt.defTabSize;
  }
  auto* boxData = static_cast<TextboxData*>(box->data);
  try {
    // A loop of its own instead of readBody, because the tokens go to two things: outlines and
    // strings to the text, statements and frame points to the box.
    while (!(flags[0] & kObjEnd) && !cvtTest(st, kDone)) {
      const int kind = mlInTok(ge, st, 1);
      if (kind == TK_KEYWORD && (st->tokIndex == outline || st->tokIndex == pnts)) {
        if (st->tokIndex == pnts) st->pushedTok = 1;
        mlInPath(ge, st, &text->paths, &text->npaths, 1);
      } else if (kind == TK_KEYWORD && st->tokIndex == chart) {
        st->pushedTok = 1;
        break;
      } else if (kind == TK_KEYWORD) {
        if (TokFuncs[st->tokIndex]) TokFuncs[st->tokIndex](ge, st, box, flags);
      } else if (kind == TK_STRING) {
        takeString(ge, st, text);
        flags[0] |= kObjBoxApplied;
      } else if (kind == TK_NUMBER) {
        if (flags[0] & kObjCorner) flags[0] |= kObjCornerCopy;
        st->pushedTok = 1;
        mlInPnts(ge, st, &boxData->bounder, 1);
      } else if (kind == TK_OBJECT) {
        st->pushedTok = 1;
        break;
      } else if (kind == TK_END) {
        break;
      }
    }
    emptyChars(ge, text);
    if (st->fileInfo.version < 420) {
      // Before 420 the text takes the line spacing in force at its start, and the final spacing
      // applies only to what follows. With 120 at entry and 200 at the end, the text gets 120 and
      // curAttrs goes on with 200.
      const int32_t spaceAtEnd = st->curAttrs.w[TA_L_SPACE];
      st->curAttrs.w[TA_L_SPACE] = st->curAttrs.w[TA_VSPACE2] = spaceAtStart;
      st->curAttrs.w[TA_VSPACE0] = st->curAttrs.w[TA_VSPACE1] = 0;
      mlInSetAttrs(ge, st, text);
      st->curAttrs.w[TA_L_SPACE] = st->curAttrs.w[TA_VSPACE2] = spaceAtEnd;
    } else {
      mlInSetAttrs(ge, st, text);
    }
  } catch (...) {
    // The text is not yet in the box, so the caller's cleanup of the box would not reach it.
    disposeThing(ge, text, 1);
    throw;
  }
  if (!addStrToTextBox(ge, box, text, -1)) {
    disposeThing(ge, text, 1);
    throw CvtEndOfInput{};
  }
  cvtRepairText(ge, st, box, text, flags);
  return 0;
}

int mlInBoxText(GE* ge, thing* t, CvtState* st, uint8_t* flags) {
  static const int trans = keyword("TRANS"), tpnts = keyword("T_PNTS");
  auto* d = static_cast<TextboxData*>(t->data);
  d->tabSize = ge->cvt.defTabSize;
  readBody(ge, st, t, flags, 1, [&](int kind) {
    // Both keywords fill the frame; only T_PNTS is pushed back to be read again as part of the
    // list.
    if (isKeyword(st, trans) || isKeyword(st, tpnts)) {
      if (isKeyword(st, tpnts)) st->pushedTok = 1;
      mlFillPolyType(ge, st, &d->bounder, 1);
      return true;
    }
    if (kind == TK_STRING || kind == TK_NUMBER) {
      mlInError(st, 15);
      return true;
    }
    // Only TEXT objects are children. Another object falls through to readBody, which ends the box
    // and leaves that object in the stream.
    if (kind == TK_OBJECT && st->tokIndex == TEXT) {
      // The box takes its attributes before its first text changes them; the flag keeps later
      // texts from applying them again.
      if (!(flags[0] & kObjBoxApplied)) mlInSetAttrs(ge, st, t);
      flags[0] |= kObjBoxApplied;
      mlInText(ge, t, st, flags);
      // The end flag may have been set for the text alone, so it is cleared and the box goes on
      // reading.
      flags[0] = uint8_t((flags[0] & ~kObjEnd) | kObjBoxApplied);
      return true;
    }
    return false;
  });
  // A frame takes precedence over an outline, which is dropped. This comes before the test for an
  // empty box, so a box with a frame but no texts is discarded too.
  if (t->npaths > 0 && d->bounder.npts > 0) {
    disposePaths(ge, t->npaths, t->paths);
    t->paths = nullptr;
    t->npaths = 0;
  }
  if (t->npaths == 0 && d->childCount == 0) {
    disposeThing(ge, t, 1);
    // Tells mlInPart that the thing is already gone.
    return 1;
  }
  if (!(flags[0] & kObjBoxApplied)) mlInSetAttrs(ge, st, t);
  finish(ge, t);
  cvtRepairTextbox(ge, st, t);
  return 0;
}

void cvtRepairTextbox(GE* ge, CvtState* st, thing* box) {
  // Version 420 itself passes this test but neither of the two copying steps below; only the width
  // handling applies to it.
  if (st->fileInfo.version > 420) return;
  auto* d = static_cast<TextboxData*>(box->data);
  for (int i = 0; i < d->childCount; i++) {
    thing* c = d->children[i];
    if (!c) continue;
    if (st->fileInfo.version < 401)
      for (int w : {int(TA_L_SPACE), int(TA_VSPACE0), int(TA_VSPACE1), int(TA_VSPACE2)}) c->attr.w[w] = box->attr.w[w];
    if (st->fileInfo.version < 420)
      for (int w : {int(TA_SHADOW_TYPE), int(TA_SHADOW_COLOR), int(TA_SHADOW_X), int(TA_SHADOW_Y)})
        c->attr.w[w] = box->attr.w[w];
  }
  // A box of a chart without a width of its own takes the chart's.
  if (d->fieldWidth == 0 && st->chartWidth > 0) {
    // The old outline was made for another width, so it is dropped before the extents are computed
    // with the chart's.
    disposePaths(ge, box->npaths, box->paths);
    box->paths = nullptr;
    box->npaths = 0;
    d->fieldWidth = st->chartWidth;
    box->flags[3] = uint8_t(box->flags[3] & ~0x10);
    calcExtents(ge, box);
  } else if (d->fieldWidth != 0) {
    // A box of its own width: laid out once, so that its frame follows its text.
    Kvtext k{};
    gInstantiateTxt(ge, box, &k, 1, 0, 1);
    dkvtext(&k);
  }
}

void cvtRepairText(GE* ge, CvtState* st, thing* box, thing*, uint8_t*) {
  auto* d = static_cast<TextboxData*>(box->data);
  // A five-point frame is kept as given; the box only needs its attributes and extents.
  if (d->bounder.npts == 5) {
    mlInSetAttrs(ge, st, box);
    finish(ge, box);
    return;
  }
  // A seven-point frame or an outline is complete. Any other count, including none, leads to a
  // frame built anew from the text's size.
  if (d->bounder.npts == 7 || box->npaths > 0) return;
  gfree(ge, d->bounder.pts);
  gfree(ge, d->bounder.ctl);
  d->bounder = path{};
  // Must come before mlInSetAttrs: it writes the text offsets, angle, shear and field scales into
  // the state, from where they are copied to the box.
  mlMakeTrans7(ge, st, box);
  mlInSetAttrs(ge, st, box);
  // The new frame has already been shifted for the justification, so leaving these words set would
  // apply it twice. Only the box and its texts are cleared; curAttrs keeps its values for later
  // objects.
  box->attr.w[TA_HOR_JUST] = box->attr.w[TA_VER_JUST] = 0;
  for (int i = 0; i < d->childCount; i++)
    if (d->children[i]) d->children[i]->attr.w[TA_HOR_JUST] = d->children[i]->attr.w[TA_VER_JUST] = 0;
  finish(ge, box);
}

namespace {

// Rounded results of outside frames wrap as the words they are stored in.
int32_t wrapTrunc(double v) { return int32_t(uint32_t(int64_t(v))); }

// Turns the frame, still at the origin, by the rotation of the SHR_ANG words (the
// second in ten-thousandths of a degree, used to a tenth), then measures the angle and
// shear back from the frame into those words.
void rotateFrame(GE* ge, int32_t* attr, Point (&frame)[7]) {
  constexpr double kPi = 3.14159265358979323846;
  int32_t* shrAng = attr + TA_SHR_ANG0;
  if (shrAng[1] != 0) {
    // The division drops everything below a tenth of a degree: 450000 becomes 450, and 450 * pi /
    // 1800 is 45 degrees in radians.
    shrAng[1] /= 1000;
    const double theta = shrAng[1] * kPi / 1800;
    const double c = std::cos(theta), s = std::sin(theta);
    for (Point& p : frame) {
      const double x = p.x, y = p.y;
      // At 90 degrees the point (0,100) becomes (100,0). Both results are computed from the saved
      // x and y, as p is overwritten.
      p = {wrapTrunc(x * c + y * s + 0.5), wrapTrunc(y * c - x * s + 0.5)};
    }
  }
  int width, height;
  double sine, cosine, shear;
  // Points 1 to 4 are the corners of the frame; the other three lie on the line at the text offset
  // and are not needed for measuring.
  extractSizeAndAngle(ge, frame[1], frame[2], frame[3], frame[4], &width, &height, &sine, &cosine, &shear);
  double angle = std::acos(cosine) * 180 * 10000 / kPi;
  // acos covers only 0 to 180 degrees, so the sign of the sine picks the half. Cosine 0 with sine
  // -1 gives 900000 first, then 3600000 - 900000 = 2700000, which is 270 degrees.
  if (std::asin(sine) < 0) angle = 3600000 - angle;
  shrAng[1] = wrapTrunc(angle);
  shrAng[0] = wrapTrunc(10000 * shear);
}

}  // namespace

void mlMakeTrans7(GE* ge, CvtState* st, thing* box) {
  auto* d = static_cast<TextboxData*>(box->data);
  box->extent.right = box->extent.bottom = 0;
  Point end{}, offset{};
  getTextInfo(ge, box, &end, &offset);
  Point start{box->extent.left, box->extent.top};
  const int32_t hor = st->curAttrs.w[TA_HOR_JUST], ver = st->curAttrs.w[TA_VER_JUST];
  // Frames of outside coordinates wrap as the words they are stored in.
  auto sub = [](int32_t a, int32_t b) { return mlInOffset(a, int32_t(0u - uint32_t(b))); };
  // The subtraction negates b in unsigned arithmetic, as negating the lowest 32-bit value directly
  // would overflow.
  const int32_t dx = sub(end.x, start.x), dy = sub(end.y, start.y);
  // Centred text moves left by half its width, right-justified text by all of it: from 100 to 140
  // becomes 80 to 120, or 60 to 100. Other values leave the start in place.
  if (hor == 1 || hor == 2) {
    const int32_t shift = hor == 1 ? dx / 2 : dx;
    start.x = sub(start.x, shift);
    end.x = sub(end.x, shift);
  }
  if (ver == 1 || ver == 2) {
    // Vertically, 1 moves the text up by its offset and 2 by its full height.
    const int32_t shift = ver == 1 ? offset.y : dy;
    start.y = sub(start.y, shift);
    end.y = sub(end.y, shift);
  }
  const int32_t w = sub(end.x, start.x), h = sub(end.y, start.y);
  box->extent = {start.x, start.y, mlInOffset(start.x, w), mlInOffset(start.y, h)};
  // Stored in the state as well, because the mlInSetAttrs call that follows copies the state's
  // offsets over those of the box.
  d->textOffsetX = st->txtXYOffset[0] = offset.x;
  d->textOffsetY = st->txtXYOffset[1] = offset.y;
  auto* pts = static_cast<Point*>(gloc(ge, 7 * sizeof(Point)));
  if (!pts) throw CvtEndOfInput{};
  // The frame is laid out at the origin so that rotateFrame turns it about the text's start; the
  // start is added afterwards.
  Point frame[7] = {{0, offset.y}, {0, 0}, {w, 0}, {w, h}, {0, h}, {0, offset.y}, {w, offset.y}};
  rotateFrame(ge, st->curAttrs.w, frame);
  for (int i = 0; i < 7; i++) pts[i] = {mlInOffset(frame[i].x, start.x), mlInOffset(frame[i].y, start.y)};
  // The old frame is overwritten, so the caller must have freed its points, as cvtRepairText does.
  d->bounder = path{7, 0, pts, nullptr};
  st->curAttrs.w[TA_FLD_XSCALE] = st->curAttrs.w[TA_FLD_YSCALE] = 10000;
}
