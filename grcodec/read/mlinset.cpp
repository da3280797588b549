// Statements that set fields of the object being read (its position, corner, flags
// and class), the shape values applied with the next object of their kind, the
// attributes of a shape's text (the "C" statements), tab stops, fonts, layers and
// colour map numbers, document settings and the image statements.
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>

#include "cmaps.h"
#include "cvtprim.h"
#include "cvtstream.h"
#include "gedoc.h"
#include "kgchart.h"
#include "mlinattr.h"
#include "mlinobj.h"
#include "mlinpath.h"
#include "mlintok.h"

namespace {

// The index that cvtKeyword gives for a name, used as the slot in TokFuncs. Callers treat a
// negative result as an unknown name.
int keyword(const char* name) { return cvtKeyword(name); }
// Reads one token and returns its kind. The rest of the token stays in st (tokKind, tokIndex,
// tokValCount, scratch) and is replaced by the next read, so a handler must take what it needs
// before it reads again.
int next(GE* ge, CvtState* st) { return mlInTok(ge, st, 0); }
int32_t number(GE* ge, CvtState* st) {
  next(ge, st);
  return cvtTokToInt(st);
}

int32_t value(const CvtState* st, int i) { return mlInValue(st, i); }
void values(GE* ge, CvtState* st, int32_t* out, int n) { mlInValues(ge, st, out, n); }

int32_t add(int32_t a, int32_t b) { return mlInOffset(a, b); }

// The faces of the value words of older documents.
const char* const kFaces[13] = {"Times", "Helvetica", "Courier", "Symbol", "Bookman", "", "Zapf Dingbats",
                                "", "Avant Garde", "Helvetica Narrow", "New Century Schoolbook", "Palatino",
                                "Zapf Chancery"};

// --- Fields of the object being read ----------------------------------------------

void ReadAT(GE* ge, CvtState* st, thing* t, uint8_t*) {
  // The origin is cleared before the coordinate is read, so that a new position is not taken
  // relative to the previous object's. If no coordinate can be read, the saved origin comes back
  // and the extent stays as it was.
  int32_t x, y;
  const int64_t ox = st->originX, oy = st->originY;
  st->originX = st->originY = 0;
  if (!mlInCoord(ge, st, &x, &y, kCoordNumbers)) {
    st->originX = ox, st->originY = oy;
    return;
  }
  // The origin is kept as the distance from the page origin: with a page origin of 59750, an x of
  // 60000 gives an originX of 250. The 64-bit subtraction cannot overflow for two 32-bit operands.
  st->originX = int64_t(x) - ge->pageOriginX;
  st->originY = int64_t(y) - ge->pageOriginY;
  // The extent collapses to a point here. A CORNER that follows moves right and bottom away from
  // it, and falls back on left and top for an axis it leaves unchanged.
  if (t) t->extent = {x, y, x, y};
}

// Sets the extent as AT does, then drops the origin that AT has just set, so what follows is not
// shifted by this position.
void ReadORIGIN(GE* ge, CvtState* st, thing* t, uint8_t* flags) {
  ReadAT(ge, st, t, flags);
  st->originX = st->originY = 0;
}

// Needs the extent's left and top to be in place already, since an unchanged axis copies them:
// with left 60000 and x unchanged, right becomes 60000 and the width is 0. The coordinate is read
// before t is tested, so it is consumed even without an object.
void ReadCORNER(GE* ge, CvtState* st, thing* t, uint8_t* flags) {
  int32_t x, y;
  if (!mlInCoord(ge, st, &x, &y, kCoordSame) || !t) return;
  t->extent.right = x == kCoordUnchanged ? t->extent.left : x;
  t->extent.bottom = y == kCoordUnchanged ? t->extent.top : y;
  if (flags) flags[0] |= kObjCorner | kObjCornerCopy;
}

// The meaning depends on the kind of object: for a rectangle two numbers go to st->position and
// the extent is left alone, for a text or text box the coordinate becomes its extent. Another
// kind, or no object, reports error 13 without reading a value.
void ReadPOSITION(GE* ge, CvtState* st, thing* t, uint8_t*) {
  if (t && t->kind == RECTANGLE) {
    values(ge, st, st->position, 2);
    return;
  }
  if (t && (t->kind == TEXT || t->kind == TEXTBOX)) {
    int32_t x, y;
    if (mlInCoord(ge, st, &x, &y, kCoordNumbers)) t->extent = {x, y, x, y};
    return;
  }
  mlInError(st, 13);
}

// HIDDEN, LOCKED and FIXED: a switch from version 320 (another token counts as on),
// before it no value.
void presenceFlag(GE* ge, CvtState* st, thing* t, uint8_t bit) {
  // The presence of the keyword alone means on. From version 320 a token is read as well, and a
  // switch with index 0 is what turns the bit off. The token is taken before t is tested, to keep
  // the input in step when there is no object.
  bool on = true;
  if (st->fileInfo.version >= 320 && next(ge, st) == TK_SWITCH) on = st->tokIndex != 0;
  if (!t) return;
  t->flags[0] = uint8_t(on ? t->flags[0] | bit : t->flags[0] & ~bit);
}
void ReadHIDDEN(GE* ge, CvtState* st, thing* t, uint8_t*) { presenceFlag(ge, st, t, F0_HIDDEN); }
void ReadLOCKED(GE* ge, CvtState* st, thing* t, uint8_t*) { presenceFlag(ge, st, t, F0_LOCKED); }
void ReadFIXED(GE* ge, CvtState* st, thing* t, uint8_t*) { presenceFlag(ge, st, t, F0_FIXED); }

// A switch; another token sets (otherOn) or clears the flag.
void switchFlag(GE* ge, CvtState* st, thing* t, int byte, uint8_t bit, bool otherOn) {
  // Differs from presenceFlag in that a token is read at each version, and the result for a token
  // that is not a switch comes from the caller.
  const bool on = next(ge, st) == TK_SWITCH ? st->tokIndex != 0 : otherOn;
  if (!t) return;
  t->flags[byte] = uint8_t(on ? t->flags[byte] | bit : t->flags[byte] & ~bit);
}

// One row per flag keyword: which byte of thing::flags holds the bit, the bit itself, and the
// result when the token after the keyword is not a switch. For example, RECOLOR then sets its bit,
// while TOP_ATTR clears it.
struct FlagKeyword {
  const char* name;
  int byte;
  uint8_t bit;
  bool otherOn;
};
// The position of a row is the template argument of its handler. A new row needs one more
// ReadFlagKeyword entry in kFlagHandlers, with the next number.
constexpr FlagKeyword kFlagKeywords[] = {
    {"RECOLOR", 0, F0_RECOLOR, true},        {"TEMPLATED", 1, F1_TEMPLATED, true},
    {"TOP_ATTR", 1, F1_TOP_ATTR, false},     {"ISA_TITLE", 2, F2_ISA_TITLE, false},
    {"ISA_SUBTITLE", 2, F2_ISA_SUBTITLE, false}, {"ISA_BODY", 2, F2_ISA_BODY, false},
    {"ISA_FOOTER", 2, F2_ISA_FOOTER, false}, {"ISA_LEGEND", 2, F2_ISA_LEGEND, false},
    {"ISA_AXIS", 2, F2_ISA_AXIS, false},     {"ISA_AXLAB", 3, F3_ISA_AXLAB, false},
    {"ISA_DATGRP", 3, F3_ISA_DATGRP, false}, {"ISA_DATLAB", 3, F3_ISA_DATLAB, false},
    {"ISA_GRID", 3, F3_ISA_GRID, false},
};
// TokFunc has no room for an extra argument, so the row is chosen at compile time and each
// instance becomes a plain function that can stand in TokFuncs.
template <int I>
void ReadFlagKeyword(GE* ge, CvtState* st, thing* t, uint8_t*) {
  const FlagKeyword& f = kFlagKeywords[I];
  switchFlag(ge, st, t, f.byte, f.bit, f.otherOn);
}
constexpr TokFunc kFlagHandlers[] = {ReadFlagKeyword<0>,  ReadFlagKeyword<1>,  ReadFlagKeyword<2>,
                                     ReadFlagKeyword<3>,  ReadFlagKeyword<4>,  ReadFlagKeyword<5>,
                                     ReadFlagKeyword<6>,  ReadFlagKeyword<7>,  ReadFlagKeyword<8>,
                                     ReadFlagKeyword<9>,  ReadFlagKeyword<10>, ReadFlagKeyword<11>,
                                     ReadFlagKeyword<12>};
// mlInSetObjectHandlers walks both arrays with one index, so a length mismatch must stop the
// build. The check covers the count, not the order.
static_assert(sizeof kFlagHandlers / sizeof kFlagHandlers[0] == sizeof kFlagKeywords / sizeof kFlagKeywords[0]);

void ReadCLASS(GE* ge, CvtState* st, thing* t, uint8_t*) {
  next(ge, st);
  if (t) t->thingClass = value(st, 0);
}

// Values other than a leading 1 are passed over. The second value counts charts from 0 and
// chartRef from 1, so 0 is stored as 1. The chart data is set just for a number from 1 to
// chartCount, and kGrpInfoSeen is set even when there is no object.
void ReadGRP_INFO(GE* ge, CvtState* st, thing* t, uint8_t*) {
  next(ge, st);
  if (value(st, 0) != 1) return;
  cvtSet(st, kGrpInfoSeen);
  if (!t) return;
  t->chartRef = add(value(st, 1), 1);
  if (t->chartRef >= 1 && t->chartRef <= ge->chartCount) setChartData(ge, st, t, 0);
}

// The name is read to move past it; its result is not used here.
void ReadISA(GE* ge, CvtState* st, thing*, uint8_t*) { mlInName(ge, st); }

void ReadCLIPPATH(GE* ge, CvtState* st, thing* t, uint8_t*);

// Marks the object as ended for the caller's loop. A group takes up the word that follows END and
// perhaps a clip path. For other kinds, or without an object, the token is handed back through
// pushedTok to be read again.
void ReadEND(GE* ge, CvtState* st, thing* t, uint8_t* flags) {
  static const int chart = keyword("CHART"), clipPath = keyword("CLIPPATH");
  if (flags) flags[0] |= kObjEnd;
  if (t && t->kind == GROUP) {
    const int kind = next(ge, st);
    // END must be followed by the object word GROUP or the keyword CHART. Another token reports
    // error 6 and is not handed back; reading goes on with the one after it.
    if (!(kind == TK_OBJECT && st->tokIndex == GROUP) && !(kind == TK_KEYWORD && st->tokIndex == chart))
      mlInError(st, 6);
    // A group's clip stands after its END, as the writer puts it: it belongs to the
    // group, not to the group or page around it. An input that ends here ends where
    // the reader around the group meets its end again.
    int after = TK_NONE;
    try {
      after = next(ge, st);
    } catch (const CvtEndOfInput&) {
      return;
    }
    // The CLIPPATH keyword is already consumed at this point, so its handler is called directly
    // and goes on with the value. A different token belongs to what follows the group and is
    // handed back.
    if (after == TK_KEYWORD && st->tokIndex == clipPath) ReadCLIPPATH(ge, st, t, nullptr);
    else st->pushedTok = 1;
    return;
  }
  st->pushedTok = 1;
}

// PART, PICTURE and HYPERLINKS end the object and belong to the enclosing section.
void ReadSectionEnd(GE*, CvtState* st, thing*, uint8_t* flags) {
  if (flags) flags[0] |= kObjEnd;
  st->pushedTok = 1;
}

// --- Shape values of the next object of their kind ----------------------------------

void ReadSTART_ANGLE(GE* ge, CvtState* st, thing*, uint8_t*) { st->startAngle = number(ge, st); }
void ReadEND_ANGLE(GE* ge, CvtState* st, thing*, uint8_t*) { st->endAngle = number(ge, st); }
void ReadNSIDES(GE* ge, CvtState* st, thing*, uint8_t*) { st->nSides = number(ge, st); }
void ReadTXTXYOFF(GE* ge, CvtState* st, thing*, uint8_t*) { values(ge, st, st->txtXYOffset, 2); }
// Both values are read whatever the object is, so that the next token is the right one, but they
// are kept just for a rectangle.
void ReadXYRAD(GE* ge, CvtState* st, thing* t, uint8_t*) {
  int32_t v[2];
  values(ge, st, v, 2);
  if (t && t->kind == RECTANGLE) std::memcpy(st->xyRadius, v, sizeof v);
}
void ReadSCALE_CORNERS(GE* ge, CvtState* st, thing* t, uint8_t*) {
  // Read before the kind is tested, for the same reason as in ReadXYRAD.
  const int32_t v = number(ge, st);
  if (t && t->kind == RECTANGLE) st->scaleCorners = v;
}
void ReadSSHAPE(GE* ge, CvtState* st, thing*, uint8_t*) {
  next(ge, st);
  // The first eleven values are always taken. The last two are optional: they are taken when
  // tokValCount is at least 12 and set to 0 otherwise, so nothing is left over from an earlier
  // shape.
  for (int i = 0; i < 13; i++) st->sshape[i] = i < 11 || st->tokValCount >= 12 ? value(st, i) : 0;
}
void ReadLSHAPE(GE* ge, CvtState* st, thing*, uint8_t*) {
  next(ge, st);
  for (int i = 0; i < 11; i++) st->lshape[i] = value(st, i);
}
void ReadTEMPLATE_FLAGS(GE* ge, CvtState* st, thing*, uint8_t*) {
  next(ge, st);
  for (int i = 0; i < 4; i++) st->templateFlags[i] = value(st, i);
}
void ReadAREA(GE* ge, CvtState* st, thing*, uint8_t*) {
  next(ge, st);
  for (int i = 0; i < 4; i++) st->area[i] = value(st, i);
}
// Fills the same st->area as AREA, so the later of the two statements wins, but its values are
// relative to the page origin. Even indexes are x and odd ones y: with an origin of (59750,
// 58000), the values 100 and 200 become 59850 and 58200.
void ReadT_POS(GE* ge, CvtState* st, thing*, uint8_t*) {
  next(ge, st);
  for (int i = 0; i < 4; i++) st->area[i] = add(value(st, i), i % 2 ? ge->pageOriginY : ge->pageOriginX);
}
void ReadH_SPACE(GE* ge, CvtState* st, thing*, uint8_t*) {
  next(ge, st);
  st->hSpace = value(st, 0);
}

// The text box of a rectangle or an ellipse, or null.
thing* shapeBox(thing* t) {
  // The kind must be tested before data is cast, because each kind has its own data type. A
  // regular polygon shares EllData with the ellipse. The result can still be null when the shape
  // has no text box yet, and callers must allow for that.
  if (!t || !t->data) return nullptr;
  if (t->kind == RECTANGLE) return static_cast<RectData*>(t->data)->textBox;
  if (t->kind == ELLIPSE || t->kind == REGULAR_POLY) return static_cast<EllData*>(t->data)->textBox;
  return nullptr;
}

// If the shape already has its text box, the value goes straight into it. Otherwise it waits in
// st->vAlign. SUBTXT makes the same choice.
void ReadV_ALIGN(GE* ge, CvtState* st, thing* t, uint8_t*) {
  next(ge, st);
  if (thing* box = shapeBox(t)) static_cast<TextboxData*>(box->data)->vertPlacement = value(st, 0);
  else st->vAlign = value(st, 0);
}
void ReadSUBTXT(GE* ge, CvtState* st, thing* t, uint8_t*) {
  next(ge, st);
  if (thing* box = shapeBox(t)) {
    auto* d = static_cast<TextboxData*>(box->data);
    // The lowest bit of the value becomes bit 1 of the box flags, and the other bits stay: flags
    // 0x05 with value 1 give 0x07, with value 0 they stay 0x05.
    d->flags = (d->flags & ~0x02) | ((value(st, 0) & 1) << 1);
  } else {
    st->subTxt = value(st, 0);
  }
}

// --- Fonts, tab stops, layers, colour maps and document settings ---------------------

void ReadFONT(GE* ge, CvtState* st, thing*, uint8_t*) {
  // A number is an index into the document's font table. A value word picks a face from kFaces,
  // which CvtAddFont turns into such an index. Another token falls back to Times and reports error
  // 18.
  const int kind = next(ge, st);
  int32_t font;
  if (kind == TK_NUMBER) {
    font = cvtTokToInt(st);
  } else if (kind == TK_VALUE && st->tokIndex >= 0 && st->tokIndex < 13) {
    font = CvtAddFont(ge, nullptr, kFaces[st->tokIndex]);
  } else {
    font = CvtAddFont(ge, nullptr, "Times");
    mlInError(st, 18);
  }
  // Tested after CvtAddFont, so that fontCount includes a font added just now. An index outside
  // the table becomes font 0: with three fonts, 3 and -1 both give 0.
  if (font < 0 || font >= ge->fontCount) font = 0;
  st->curAttrs.w[TA_FONT] = font;
}

void ReadTABSTOPS(GE* ge, CvtState* st, thing* t, uint8_t*) {
  next(ge, st);
  // A text box being read takes the stops itself; otherwise they go to the current text in
  // st->subPart. The kind and data are tested before the cast to TextboxData.
  thing* target = t && t->kind == TEXTBOX ? t : st->subPart;
  if (!target || (target->kind != TEXTBOX && target->kind != STXTBOX) || !target->data) return;
  auto* d = static_cast<TextboxData*>(target->data);
  // The values are the tab size, the number of stops, then the stops: 500, 2, 1000, 2000 gives a
  // tab size of 500 and stops at 1000 and 2000. The size is set even when the count is then
  // refused.
  d->tabSize = value(st, 0);
  const int32_t count = value(st, 1);
  // The old stops go first, and tabs and tabCount are cleared together, so an early return or a
  // failed allocation leaves a box without stops and not a pointer to freed memory.
  gfree(ge, d->tabs);
  d->tabs = nullptr;
  d->tabCount = 0;
  // The stops given, and no more than a group can hold.
  if (count <= 0 || count > st->tokValCount + 1024) return;
  d->tabs = static_cast<int32_t*>(gloc(ge, sizeof(int32_t) * size_t(count)));
  // A failed allocation leaves the reader by the same exception as the end of the input. The image
  // and clip statements below do this too.
  if (!d->tabs) throw CvtEndOfInput{};
  for (int i = 0; i < count; i++) d->tabs[i] = value(st, i + 2);
  // Set last, so that tabCount never covers stops that are not filled in.
  d->tabCount = count;
}

// An object's layer number; after a library part, the page's layer section that
// the writer puts next (its entries are groups, not a number), which also ends the part.
void ReadLAYERS(GE* ge, CvtState* st, thing*, uint8_t* flags) {
  // The token is taken as a layer number as well when there are no object flags to mark or the
  // input ends here. In the remaining case it is the start of the layer section.
  if (next(ge, st) == TK_NUMBER || !flags || st->tokKind == TK_END) {
    st->curLayer = cvtTokToInt(st);
    return;
  }
  // mlInLayers reads the section from its first token, so the token just read has to be handed
  // back before the call.
  st->pushedTok = 1;
  mlInLayers(ge, st);
  flags[0] |= kObjEnd;
}
void ReadCOLORMAP(GE* ge, CvtState* st, thing*, uint8_t*) {
  // A token that is not a number is consumed and leaves the current colour map as it is.
  if (next(ge, st) == TK_NUMBER) st->curCmap = cvtTokToInt(st);
}
void ReadTRANSPARENT(GE* ge, CvtState* st, thing*, uint8_t*) {
  next(ge, st);
  // Compares the token's text and not its kind, unlike WORDSONLY: exactly "ON" sets the flag and
  // other text clears it.
  if (std::strcmp(st->scratch, "ON") == 0) cvtSet(st, kTransparentBacks);
  else cvtClear(st, kTransparentBacks);
}
void ReadWIDECHARS(GE*, CvtState* st, thing*, uint8_t*) { cvtSet(st, kWideChars); }
void ReadWORDSONLY(GE* ge, CvtState* st, thing*, uint8_t*) {
  if (next(ge, st) == TK_SWITCH && st->tokIndex) cvtSet(st, kRivadOnly);
  else cvtClear(st, kRivadOnly);
}
void ReadL_WIDTHS(GE* ge, CvtState* st, thing*, uint8_t*) {
  next(ge, st);
  for (int i = 0; i < 3; i++) ge->cvt.palLineWidths[i] = value(st, i);
}
// The size is kept in three places that must agree: the reader's state, the scaling base of the
// document and the session window. Both size statements therefore go through here.
void documentSize(GE* ge, CvtState* st, int32_t w, int32_t h) {
  st->docDimensions[0] = w;
  st->docDimensions[1] = h;
  ge->scaleFromWidth = w;
  ge->scaleFromHeight = h;
  // The writer puts the session's window out as WIN_SIZE: the frame is that window.
  ge->session.window = {0, 0, w, h};
}
void ReadDOCDIMENSIONS(GE* ge, CvtState* st, thing*, uint8_t*) {
  // The width needs its own statement: C++ does not fix the order in which arguments are
  // evaluated, so two reads in one call could swap width and height.
  const int32_t w = number(ge, st);
  documentSize(ge, st, w, number(ge, st));
}
void ReadWIN_SIZE(GE* ge, CvtState* st, thing*, uint8_t*) {
  next(ge, st);
  documentSize(ge, st, value(st, 0), value(st, 1));
}
// The largest resolution or zoom factor, per mille.
constexpr int64_t kMaxZoomFactor = 100000;
// ZOOM comes in per cent and REZ per mille, so factor is 10 or 1 and both end up per mille: ZOOM
// 150 gives 1500, as does REZ 1500. The values are the flag, the two factors and, when present,
// the scroll position.
void zoom(GE* ge, CvtState* st, int32_t factor) {
  next(ge, st);
  // The fields the writer puts out as REZ: the zoom flag is bit 5 of the flags, the
  // factors are the resolution's, which the view's zoom takes as well.
  ge->cvt.rezFlag = (ge->cvt.rezFlag & ~0x20) | (value(st, 0) & 1) << 5;
  // A factor that is not positive (a document saved without a resolution of its own
  // writes 0) keeps the one to one default: a zoom of 0 would show nothing. One
  // beyond a hundred times is refused: the text of a drawing measured at such a
  // zoom leaves the 32-bit range its positions are kept in.
  const auto factorOf = [&](int i) {
    // Multiplied in 64 bits so that the limit is tested on the true product. A ZOOM of 10000 gives
    // 100000 and passes, while 10001 gives 100010 and is reported.
    const int64_t v = int64_t(value(st, i)) * factor;
    if (v > kMaxZoomFactor) mlInOutOfRange(st, "gives a resolution factor beyond 100000");
    return v > 0 ? int32_t(v) : 1000;
  };
  ge->zoomX = ge->cvt.rezX = factorOf(1);
  ge->zoomY = ge->cvt.rezY = factorOf(2);
  // The scroll position is optional and relative to the page origin. Without it the present one
  // stays.
  if (st->tokValCount >= 4) {
    ge->scrollPosX = add(ge->pageOriginX, value(st, 3));
    ge->scrollPosY = add(ge->pageOriginY, value(st, 4));
  }
}
void ReadZOOM(GE* ge, CvtState* st, thing*, uint8_t*) { zoom(ge, st, 10); }
void ReadREZ(GE* ge, CvtState* st, thing*, uint8_t*) { zoom(ge, st, 1); }
void ReadOneToken(GE* ge, CvtState* st, thing*, uint8_t*) { next(ge, st); }
void ReadSLIDE_SHOW(GE* ge, CvtState* st, thing*, uint8_t*) {
  next(ge, st);
  // The first two values become bits 0 and 1 and the other flag bits are kept: 0 and 1 give 2, 1
  // and 1 give 3. The next three values are stored as they are.
  ge->cvt.slideShowFlags = (ge->cvt.slideShowFlags & ~3u) | uint32_t((value(st, 0) & 1) | (value(st, 1) & 1) << 1);
  for (int i = 0; i < 3; i++) ge->cvt.slideShowValues[i] = value(st, i + 2);
}

// From version 320 the zero point is a group relative to (59750, 58000), from 420
// to (59750, 58500); before, two numbers that are the point itself.
void ReadPAGEZEROS(GE* ge, CvtState* st, thing*, uint8_t*) {
  int32_t v[2];
  values(ge, st, v, 2);
  // Handlers such as AT, T_POS and CLIPPATH work from the page origin, so it has to be set before
  // the objects that use it. Example: a second value of 500 gives a y of 58500 in version 400 and
  // 59000 in version 420.
  const bool absolute = st->fileInfo.version < 320;
  ge->pageOriginX = ge->scrollPosX = absolute ? v[0] : add(v[0], 59750);
  ge->pageOriginY = ge->scrollPosY = absolute ? v[1] : add(v[1], st->fileInfo.version < 420 ? 58000 : 58500);
}

// --- Page and print settings ---------------------------------------------------------

// The print record of a keyword's prefix: none the base record, O, H and N the
// outline, handout and notes records (made first when the document has none).
GePrintInfo* printRecord(GE* ge, CvtState* st, char prefix) {
  // The base record is part of GE itself and is always there. The others are held through handles,
  // so both the handle and what it points to are tested, and the result can be null.
  if (prefix == 0) return &ge->printInfo;
  mlInCheckPrint(ge, st);
  GePrintInfo** const* handle = prefix == 'O' ? &ge->outlinePrint : prefix == 'H' ? &ge->handoutPrint : &ge->notesPrint;
  return *handle && **handle ? **handle : nullptr;
}

// Names the field that an instance of ReadPrint reads and stores. Together with the prefix it
// selects the whole behaviour at compile time.
enum class PrintField { PageXY, PageWid, PageHyt, PrintWid, PrintHyt, Bleed, Marg, Marks, Land, Guides };

// Works in two passes: the first reads the values into v, the second stores them in the record.
// The values are thus consumed even when there is no record to take them.
template <char Prefix, PrintField F>
void ReadPrint(GE* ge, CvtState* st, thing*, uint8_t*) {
  // Statements with a prefix use grouped values in each version, the base ones from version 320.
  // Older base statements have separate values.
  const bool groups = Prefix != 0 || st->fileInfo.version >= 320;
  int32_t v[4] = {};
  switch (F) {
    case PrintField::PageXY: mlInValues(ge, st, v, 2, groups); break;
    case PrintField::Marg: mlInValues(ge, st, v, 4, groups); break;
    case PrintField::Guides: mlInValues(ge, st, v, 2, true); break;
    case PrintField::Marks:
      if (groups) {
        mlInValues(ge, st, v, 3, true);
      } else {
        // In the older form each mark is a token of its own, either a switch or a number. The
        // comma expression reads the token first, then counts a nonzero index or a nonzero number
        // as on.
        for (int i = 0; i < 3; i++) v[i] = (mlInTok(ge, st, 0), st->tokIndex != 0 || cvtTokToInt(st) != 0);
      }
      break;
    case PrintField::Land:
      // Landscape has three forms: with a prefix, the low bit of the token's index; without one, a
      // switch from version 320; before that, the keyword alone, which reads no token and means
      // landscape.
      if (Prefix != 0) {
        mlInTok(ge, st, 0);
        v[0] = st->tokIndex & 1;
      } else if (st->fileInfo.version >= 320) {
        v[0] = mlInTok(ge, st, 0) == TK_SWITCH && st->tokIndex != 0;
      } else {
        v[0] = 1;
      }
      break;
    default: v[0] = number(ge, st); break;
  }
  // Guides make sure of the print records even for the base record, for which printRecord returns
  // without that call.
  if (F == PrintField::Guides) mlInCheckPrint(ge, st);
  GePrintInfo* p = printRecord(ge, st, Prefix);
  if (!p) return;
  switch (F) {
    case PrintField::PageXY:
      // Grouped positions are relative to (59750, 58000), the older ones are the position itself.
      // The group (250, 100) gives a page position of (60000, 58100).
      p->pageX = groups ? add(v[0], 59750) : v[0];
      p->pageY = groups ? add(v[1], 58000) : v[1];
      break;
    case PrintField::PageWid: p->pageWidth = v[0]; break;
    case PrintField::PageHyt: p->pageHeight = v[0]; break;
    case PrintField::PrintWid: p->paperWidth = v[0]; break;
    case PrintField::PrintHyt: p->paperHeight = v[0]; break;
    case PrintField::Bleed: p->bleed = v[0]; break;
    case PrintField::Marg: std::memcpy(p->margins, v, sizeof p->margins); break;
    // Marks own bits 0 to 2 of flags and landscape owns bit 4. Each replaces just its own bits, so
    // the two statements can come in either order. Marks of 1, 0, 1 give 5.
    case PrintField::Marks: p->flags = (p->flags & ~7u) | uint32_t((v[0] & 1) | (v[1] & 1) << 1 | (v[2] & 1) << 2); break;
    case PrintField::Land: p->flags = v[0] ? p->flags | 0x10u : p->flags & ~0x10u; break;
    case PrintField::Guides:
      p->guideX = v[0];
      p->guideY = v[1];
      break;
  }
}

void ReadPRINTSCALE(GE* ge, CvtState* st, thing*, uint8_t*) {
  ge->printInfo.scale[0] = number(ge, st);
  ge->printInfo.scale[1] = number(ge, st);
}

// The base record again, and the coordinate and view origins from its margins.
void ReadDEF_PAGE(GE* ge, CvtState* st, thing*, uint8_t*) {
  mlInTok(ge, st, 0);
  GePrintInfo& p = ge->printInfo;
  // The record has to be set up before the two lines below, which take the margins and page
  // position from it. A value of 2 is passed on as true, others as false.
  grInitBasePrint(ge, &p, value(st, 0) == 2, 0, 0);
  ge->pageOriginX = ge->scrollPosX = add(p.margins[0], p.pageX);
  ge->pageOriginY = ge->scrollPosY = add(p.margins[1], p.pageY);
}

struct PrintKeyword {
  const char* name;
  TokFunc fn;
};
// One table for each prefix. The names stand without it, and setPrint puts it in front when the
// handlers are registered.
template <char P>
constexpr PrintKeyword kPrintSet[] = {
    {"PAGEXY", ReadPrint<P, PrintField::PageXY>},     {"PAGEWID", ReadPrint<P, PrintField::PageWid>},
    {"PAGEHYT", ReadPrint<P, PrintField::PageHyt>},   {"PRINTWID", ReadPrint<P, PrintField::PrintWid>},
    {"PRINTHYT", ReadPrint<P, PrintField::PrintHyt>}, {"PRINTBLEED", ReadPrint<P, PrintField::Bleed>},
    {"PRINTMARG", ReadPrint<P, PrintField::Marg>},    {"PRINTMARKS", ReadPrint<P, PrintField::Marks>},
    {"PRINTLAND", ReadPrint<P, PrintField::Land>},    {"PRINTGUIDES", ReadPrint<P, PrintField::Guides>},
};

// --- The text of a rectangle or an ellipse ("C" statements) --------------------------

struct ChildStatement {
  // Describes a "C" statement by the plain statement it borrows: words lists the attribute words
  // that one sets, and count says how many of the eight places are in use. A word missing from the
  // list would change curAttrs but not reach the shape's text. CUNDERLINE, for instance, copies
  // both TA_UNDERLINE and TA_THRU.
  const char* name;
  const char* plain;
  int words[8];
  int count;
};
constexpr ChildStatement kChildStatements[] = {
    {"CANGLE", "ANGLE", {TA_ANGLE}, 1},
    {"CBACKFILL", "BACKFILL", {TA_FILL_FG, TA_FILL_BG, TA_FILL_TYPE, TA_FILL_PAT}, 4},
    {"CBOLD", "BOLD", {TA_BOLD}, 1},
    {"CFLD_XYSCALE", "FLD_XYSCALE", {TA_FLD_XSCALE, TA_FLD_YSCALE}, 2},
    {"CFONT", "FONT", {TA_FONT}, 1},
    {"CITALICS", "ITALICS", {TA_ITALICS}, 1},
    {"CLINEFILL", "LINEFILL", {TA_LINE_FG, TA_LINE_BG, TA_LINE_TYPE, TA_LINE_PAT}, 4},
    {"CL_SPACE", "L_SPACE", {TA_L_SPACE}, 1},
    {"CMARGINS", "MARGINS", {TA_MARGIN0, TA_MARGIN0 + 1, TA_MARGIN0 + 2, TA_MARGIN0 + 3}, 4},
    {"CPARA", "PARA", {TA_PARA0, TA_PARA0 + 1, TA_PARA0 + 2, TA_PARA0 + 3, TA_PARA0 + 4, TA_PARA0 + 5, TA_PARA0 + 6, TA_PARA0 + 7}, 8},
    {"CSHADOW", "SHADOW", {TA_SHADOW_COLOR, TA_SHADOW_TYPE, TA_SHADOW_X, TA_SHADOW_Y}, 4},
    {"CSHEAR", "SHEAR", {TA_SHEAR}, 1},
    {"CSHR_ANG", "SHR_ANG", {TA_SHR_ANG0, TA_SHR_ANG1}, 2},
    {"CSIZE", "SIZE", {TA_SIZE}, 1},
    {"CSTYLE", "STYLE", {TA_STYLE}, 1},
    {"CSUBSUP", "SUBSUP", {TA_SUBSUP}, 1},
    {"CTHICKNESS", "THICKNESS", {TA_THICKNESS}, 1},
    {"CTHRU", "THRU", {TA_THRU}, 1},
    {"CUNDERLINE", "UNDERLINE", {TA_UNDERLINE, TA_THRU}, 2},
    {"CV_SPACE", "V_SPACE", {TA_VSPACE0, TA_VSPACE1, TA_VSPACE2}, 3},
    {"CXYOFFS", "XYOFFS", {TA_XYOFFS}, 1},
    {"CSCALE", "SCALE", {TA_SCALE}, 1},
    {"CHOR_JUST", "HOR_JUST", {TA_HOR_JUST}, 1},
    {"CVER_JUST", "VER_JUST", {TA_VER_JUST}, 1},
};

// The plain statement sets curAttrs; its words then go to the current text too.
// Without a current text only curAttrs changes.
template <int I>
void ReadChild(GE* ge, CvtState* st, thing* t, uint8_t* flags) {
  const ChildStatement& c = kChildStatements[I];
  // Each template instance has its own static, so the keyword is looked up once per statement. The
  // handler itself is fetched from TokFuncs at each call, which leaves the order of registration
  // free.
  static const int plain = keyword(c.plain);
  // Without a plain handler the statement does nothing and its value is not read.
  if (plain < 0 || !TokFuncs[plain]) return;
  // Must run before the copying below: it reads the value and leaves the result in curAttrs, from
  // where the listed words are taken.
  TokFuncs[plain](ge, st, t, flags);
  if (st->subPart)
    for (int i = 0; i < c.count; i++) st->subPart->attr.w[c.words[i]] = st->curAttrs.w[c.words[i]];
  thing* box = shapeBox(t);
  if (!box) return;
  // A scale of 0 in the shape's text box becomes 1 once a CSCALE has been read; other values stay.
  // Justification is copied to the box as well as to the current text.
  if (c.words[0] == TA_SCALE && box->attr.w[TA_SCALE] == 0) box->attr.w[TA_SCALE] = 1;
  if (c.words[0] == TA_HOR_JUST || c.words[0] == TA_VER_JUST) box->attr.w[c.words[0]] = st->curAttrs.w[c.words[0]];
}
constexpr TokFunc kChildHandlers[] = {
    ReadChild<0>,  ReadChild<1>,  ReadChild<2>,  ReadChild<3>,  ReadChild<4>,  ReadChild<5>,
    ReadChild<6>,  ReadChild<7>,  ReadChild<8>,  ReadChild<9>,  ReadChild<10>, ReadChild<11>,
    ReadChild<12>, ReadChild<13>, ReadChild<14>, ReadChild<15>, ReadChild<16>, ReadChild<17>,
    ReadChild<18>, ReadChild<19>, ReadChild<20>, ReadChild<21>, ReadChild<22>, ReadChild<23>,
};
static_assert(sizeof kChildHandlers / sizeof kChildHandlers[0] ==
              sizeof kChildStatements / sizeof kChildStatements[0]);

// The counterpart of AT for a shape's text: the origin moves to the text's position, and the
// extent of the current text, if there is one, becomes that point. When no coordinate can be read,
// nothing changes.
void ReadCAT(GE* ge, CvtState* st, thing*, uint8_t*) {
  int32_t x, y;
  if (!mlInCoord(ge, st, &x, &y, kCoordNumbers)) return;
  st->originX = int64_t(x) - ge->pageOriginX;
  st->originY = int64_t(y) - ge->pageOriginY;
  if (st->subPart) st->subPart->extent = {x, y, x, y};
}
void ReadCTXTXYOFF(GE* ge, CvtState* st, thing*, uint8_t*) {
  next(ge, st);
  thing* s = st->subPart;
  // The kind has to be one of the two text box kinds, because data is cast to TextboxData next.
  // The token is already consumed by then, so a text of another kind does not upset the reading.
  if (!s || (s->kind != TEXTBOX && s->kind != STXTBOX)) return;
  auto* d = static_cast<TextboxData*>(s->data);
  d->textOffsetX = value(st, 0);
  d->textOffsetY = value(st, 1);
}
void ReadCH_SPACE(GE* ge, CvtState* st, thing*, uint8_t*) {
  next(ge, st);
  thing* s = st->subPart;
  // The value goes to fieldWidth of the current text box, while the plain H_SPACE leaves its value
  // in st->hSpace.
  if (s && (s->kind == TEXTBOX || s->kind == STXTBOX)) static_cast<TextboxData*>(s->data)->fieldWidth = value(st, 0);
}

// --- Image statements ----------------------------------------------------------------

void ReadWIDTH(GE* ge, CvtState* st, thing*, uint8_t*) { st->imgWidth = number(ge, st); }
void ReadHEIGHT(GE* ge, CvtState* st, thing*, uint8_t*) { st->imgHeight = number(ge, st); }
void ReadDEPTH(GE* ge, CvtState* st, thing*, uint8_t*) { st->imgDepth = number(ge, st); }
// The index of the word in table, or -1 when the token is no such value word.
int wordOf(const KgWordTable& table, const CvtState* st) {
  return st->tokKind == TK_VALUE ? kgWordIndex(table, st->scratch) : -1;
}
// Compression is stored counting from 1 and encoding from 0: the first word of each table gives
// compression 1 but encoding 0. An unknown word reports error 27 and keeps the earlier value.
void ReadCOMPRESSION(GE* ge, CvtState* st, thing*, uint8_t*) {
  next(ge, st);
  const int i = wordOf(KgWordTable{cmp, 3}, st);
  if (i < 0) mlInError(st, 27);
  else st->compression = i + 1;
}
void ReadENCODING(GE* ge, CvtState* st, thing*, uint8_t*) {
  next(ge, st);
  const int i = wordOf(KgWordTable{enc, 2}, st);
  if (i < 0) mlInError(st, 27);
  else st->encoding = i;
}
void ReadXYRES(GE* ge, CvtState* st, thing*, uint8_t* flags) {
  st->xRes = number(ge, st);
  st->yRes = number(ge, st);
  // Set in the second flag byte, so that the caller can tell a resolution that was given from one
  // that was not.
  if (flags) flags[1] |= kObjXyRes;
}
// For an object that is not an image nothing is read. Once kObjDataRead is set, a further DATA
// reports error 25 and leaves the data already read alone.
void ReadDATA(GE* ge, CvtState* st, thing* t, uint8_t* flags) {
  if (!t || t->kind != IMAGE) return;
  if (flags && (flags[0] & kObjDataRead)) {
    mlInError(st, 25);
    return;
  }
  mlInImgData(ge, st, t, flags);
}
void ReadMASK(GE* ge, CvtState* st, thing* t, uint8_t*) {
  if (t && t->kind == IMAGE) mlInImgMask(ge, t, st);
}

// Returns an empty clip that already belongs to t. An existing one is used again after its paths
// are released, so a second clip statement replaces the first. Since t owns the clip before it is
// filled, an exception in the caller does not lose it.
ClipPath* newClip(GE* ge, thing* t) {
  if (t->clip) {
    disposePaths(ge, t->clip->npaths, t->clip->paths);
    t->clip->paths = nullptr;
    t->clip->npaths = 0;
    return t->clip;
  }
  t->clip = static_cast<ClipPath*>(gloc(ge, sizeof(ClipPath)));
  if (!t->clip) throw CvtEndOfInput{};
  *t->clip = ClipPath{};
  return t->clip;
}
void ReadCLIPPATH(GE* ge, CvtState* st, thing* t, uint8_t*) {
  next(ge, st);
  if (!t) return;
  ClipPath* c = newClip(ge, t);
  c->paths = static_cast<path*>(gloc(ge, sizeof(path)));
  auto* pts = static_cast<Point*>(gloc(ge, 5 * sizeof(Point)));
  if (!c->paths || !pts) {
    // The points have no owner yet and must be released here. The path array already hangs on the
    // clip.
    gfree(ge, pts);
    throw CvtEndOfInput{};
  }
  // Ten values make five points, x before y, relative to the page origin: point 1 takes values 2
  // and 3.
  for (int i = 0; i < 5; i++) pts[i] = {add(value(st, 2 * i), ge->pageOriginX), add(value(st, 2 * i + 1), ge->pageOriginY)};
  c->paths[0] = path{5, 0, pts, nullptr};
  // Raised last, so that the clip does not count a path whose points are not in place.
  c->npaths = 1;
}
void ReadCLIPMASK(GE* ge, CvtState* st, thing* t, uint8_t*) {
  if (!t) return;
  ClipPath* c = newClip(ge, t);
  mlInPath(ge, st, &c->paths, &c->npaths, 1);
  next(ge, st);
}

// EPS text: its size, then lines up to " END EPS", kept without their leading space.
void ReadEPS(GE* ge, CvtState* st, thing* t, uint8_t*) {
  // The size is read to get past it. Separate declarators are evaluated from left to right, so the
  // two reads keep their order.
  const int32_t width = number(ge, st), height = number(ge, st);
  (void)width, (void)height;
  // Reads raw text past the tokenizer and so has to keep lineNumber itself. A line longer than the
  // buffer arrives in pieces, and just the piece with the line break is counted.
  auto line = [&](char* buf, int size) {
    if (!st->fgetsFn(ge, st, buf, size)) throw CvtEndOfInput{};
    if (std::strchr(buf, '\n')) st->lineNumber++;
  };
  char buf[1026];
  // May be null when the object is not an image. The text is still read up to its end mark, so
  // that the statements after it are found, and then dropped.
  ImageData* img = t && t->kind == IMAGE ? static_cast<ImageData*>(t->data) : nullptr;
  // Before major version 3 there is no length: three lines are skipped, the end mark has no
  // leading space, and the length is that of the collected text.
  if (st->majorVersion < 3) {
    line(buf, sizeof buf);
    line(buf, sizeof buf);
    line(buf, sizeof buf);
    std::string text;
    for (;;) {
      line(buf, 1025);
      if (std::strncmp(buf, "END EPS", 7) == 0) break;
      text += buf;
      if (text.empty() || text.back() != '\n') text += '\n';
    }
    if (!img || text.empty()) return;
    gfree(ge, img->epsText);
    img->epsText = static_cast<char*>(gloc(ge, text.size() + 1));
    if (!img->epsText) throw CvtEndOfInput{};
    // The extra byte is the closing zero, which epsLength does not count.
    std::memcpy(img->epsText, text.c_str(), text.size() + 1);
    img->epsLength = int32_t(text.size());
    return;
  }
  int32_t length = number(ge, st);
  if (length < 0) length = 0;
  line(buf, sizeof buf);  // the rest of the line
  std::string text;
  for (;;) {
    line(buf, 1025);
    if (std::strncmp(buf, " END EPS", 8) == 0) break;
    // One leading space is removed from what was read: " showpage" becomes "showpage".
    text += buf[0] == ' ' ? buf + 1 : buf;
  }
  // The stated length decides. Longer text is cut to it; shorter text is followed by zeros from
  // the memset below: with a length of 100 and 80 bytes read, 20 zero bytes follow, then the
  // closing one.
  if (text.size() > size_t(length)) text.resize(size_t(length));
  if (!img) return;
  gfree(ge, img->epsText);
  img->epsText = static_cast<char*>(gloc(ge, size_t(length) + 1));
  if (!img->epsText) throw CvtEndOfInput{};
  std::memset(img->epsText, 0, size_t(length) + 1);
  std::memcpy(img->epsText, text.data(), text.size());
  img->epsLength = length;
}

struct Handler {
  const char* keyword;
  TokFunc fn;
};

// Maps each keyword to its handler. Several keywords can share one: ReadOneToken passes over a
// value that is not kept, and ReadSectionEnd hands the keyword back to the enclosing section.
constexpr Handler kHandlers[] = {
    {"AT", ReadAT},
    {"ORIGIN", ReadORIGIN},
    {"CORNER", ReadCORNER},
    {"POSITION", ReadPOSITION},
    {"HIDDEN", ReadHIDDEN},
    {"LOCKED", ReadLOCKED},
    {"FIXED", ReadFIXED},
    {"CLASS", ReadCLASS},
    {"GRP_INFO", ReadGRP_INFO},
    {"ISA", ReadISA},
    {"END", ReadEND},
    {"PART", ReadSectionEnd},
    {"PICTURE", ReadSectionEnd},
    {"HYPERLINKS", ReadSectionEnd},
    // The sections of a page that the writer puts after the library parts.
    {"PHDRFTR", ReadSectionEnd},
    {"SLIDE_INFO", ReadSectionEnd},
    {"AUDIO1", ReadSectionEnd},
    {"START_ANGLE", ReadSTART_ANGLE},
    {"END_ANGLE", ReadEND_ANGLE},
    {"NSIDES", ReadNSIDES},
    {"TXTXYOFF", ReadTXTXYOFF},
    {"XYRAD", ReadXYRAD},
    {"SCALE_CORNERS", ReadSCALE_CORNERS},
    {"SSHAPE", ReadSSHAPE},
    {"LSHAPE", ReadLSHAPE},
    {"TEMPLATE_FLAGS", ReadTEMPLATE_FLAGS},
    {"AREA", ReadAREA},
    {"T_POS", ReadT_POS},
    {"H_SPACE", ReadH_SPACE},
    {"V_ALIGN", ReadV_ALIGN},
    {"SUBTXT", ReadSUBTXT},
    {"FONT", ReadFONT},
    {"TABSTOPS", ReadTABSTOPS},
    {"LAYERS", ReadLAYERS},
    {"COLORMAP", ReadCOLORMAP},
    {"TRANSPARENT", ReadTRANSPARENT},
    {"WIDECHARS", ReadWIDECHARS},
    {"WORDSONLY", ReadWORDSONLY},
    {"L_WIDTHS", ReadL_WIDTHS},
    {"DOCDIMENSIONS", ReadDOCDIMENSIONS},
    {"WIN_SIZE", ReadWIN_SIZE},
    {"ZOOM", ReadZOOM},
    {"REZ", ReadREZ},
    {"PAGEZEROS", ReadPAGEZEROS},
    {"SLIDE_SHOW", ReadSLIDE_SHOW},
    {"HLINK", ReadOneToken},
    {"LINE_COLOR", ReadOneToken},
    {"REVERSE", ReadOneToken},
    {"FORMAT", ReadOneToken},
    {"TYPE", ReadOneToken},
    {"CAT", ReadCAT},
    {"CTXTXYOFF", ReadCTXTXYOFF},
    {"CH_SPACE", ReadCH_SPACE},
    {"WIDTH", ReadWIDTH},
    {"HEIGHT", ReadHEIGHT},
    {"DEPTH", ReadDEPTH},
    {"COMPRESSION", ReadCOMPRESSION},
    {"ENCODING", ReadENCODING},
    {"XYRES", ReadXYRES},
    {"DATA", ReadDATA},
    {"MASK", ReadMASK},
    {"CLIPPATH", ReadCLIPPATH},
    {"CLIPMASK", ReadCLIPMASK},
    {"EPS", ReadEPS},
};

// A name that the keyword table does not know is left out without a message. A later call for the
// same name replaces the earlier handler.
void set(const char* name, TokFunc fn) {
  const int i = keyword(name);
  if (i >= 0) TokFuncs[i] = fn;
}

template <char P>
void setPrint() {
  // Puts the prefix in front of each name, so 'O' and "PAGEXY" give "OPAGEXY", and prefix 0 leaves
  // it as it is. The temporary string lives until set returns, so its pointer must not be kept
  // beyond the call.
  for (const PrintKeyword& k : kPrintSet<P>) set(P ? (std::string(1, P) + k.name).c_str() : k.name, k.fn);
}

}  // namespace

// Fills the TokFuncs slots for the statements above and has to run before a document with them is
// read. The flag and "C" tables are paired with their handler arrays by index, which the two
// static_asserts guard.
void mlInSetObjectHandlers() {
  for (const Handler& h : kHandlers) set(h.keyword, h.fn);
  for (size_t i = 0; i < sizeof kFlagKeywords / sizeof kFlagKeywords[0]; i++)
    set(kFlagKeywords[i].name, kFlagHandlers[i]);
  for (size_t i = 0; i < sizeof kChildStatements / sizeof kChildStatements[0]; i++)
    set(kChildStatements[i].name, kChildHandlers[i]);
  setPrint<0>();
  setPrint<'O'>();
  setPrint<'H'>();
  setPrint<'N'>();
  set("PRINTSCALE", ReadPRINTSCALE);
  set("DEF_PAGE", ReadDEF_PAGE);
}
