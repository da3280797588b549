/*
 * Turns the objects on a document's sheets into text lines and builds them again from such lines.
 * On reading, one function-static state holds the object under construction: a start line creates
 * it, blockLine fills it in line by line, and finish hands it to its sheet and clears the state.
 * The one-line form goes through oneLine, and its object waits in the same state when an embedded
 * document has still to follow. The state outlives a load, so a load begins with ssObjLoadStart
 * and closes with ssObjLoadEnd. DumpAllGrObjs writes its lines in an order that blockLine relies
 * on.
 */
#include "dumpobj.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "docpos.h"
#include "dumpread.h"
#include "dumpwrite.h"
#include "kvtaskmem.h"
#include "objlist.h"
#include "refparse.h"
#include "refstr.h"
#include "sheetstore.h"
#include "shared.h"
#include "ssobj.h"
#include "ssunits.h"
#include "startup.h"

namespace {

struct ObjRead {
  SSObj* current = nullptr;
  // Set by a title line even when its text is empty, so that finish does not put the name in place
  // of a title the file gave.
  bool titleRead = false;
  bool listed = false;   // already in its sheet's list (the one-line form of older files)
  int sheet = 0;
};
ObjRead& rd() {
  static ObjRead r;
  return r;
}

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Sizes and places of an object line are read in 64 bits and held within ten
// thousand inches, which every unit conversion can take.
constexpr long long kMilsMax = 10000000;

// A number of an object line, read in 64 bits and held to the range a record keeps.
bool number(const std::string& line, const char* prefix, int32_t* out) {
  if (!startsWith(line, prefix)) return false;
  long long v = 0;
  // True means that the prefix matched, not that a number was found. Without a readable number
  // *out keeps its value, so a caller's preset 0 or the record's earlier size stands.
  if (std::sscanf(line.c_str() + std::strlen(prefix), "%lld", &v) != 1) return true;
  *out = int32_t(std::clamp<long long>(v, -kMilsMax, kMilsMax));
  return true;
}

// The scan accepts "nan" and "inf", and clamping would let a NaN through, so values that are not
// finite become 0 first.
double fraction(double v) { return std::isfinite(v) ? std::clamp(v, -1000.0, 1000.0) : 0; }

// The text between the first two tildes after the prefix.
bool tilded(const std::string& line, const char* prefix, std::string* out) {
  if (!startsWith(line, prefix)) return false;
  // With "Object Title: ~Go~" the prefix is 14 characters long, a is 14 and b is 17, which gives
  // the two characters "Go". Without a first tilde the line still counts as matched and *out is
  // left alone; without a second one the text runs to the end of the line.
  const size_t a = line.find('~', std::strlen(prefix));
  if (a == std::string::npos) return true;
  const size_t b = line.find('~', a + 1);
  *out = line.substr(a + 1, (b == std::string::npos ? line.size() : b) - a - 1);
  if (out->size() > SSOBJ_NAME_MAX - 1) out->resize(SSOBJ_NAME_MAX - 1);
  return true;
}

char* copyText(SSX* ctx, const std::string& s) {
  return ssObjStrCopy(ctx, s.substr(0, SSOBJ_NAME_MAX - 1).c_str());
}

// The old text is released first, so when a block repeats a line the last one stands.
void replaceText(SSX* ctx, char** slot, const std::string& s) {
  TaskFree(ctx->om.heap, *slot);
  *slot = copyText(ctx, s);
}

int clampRow(long v) { return int(std::clamp<long>(v, 0, SS_LAST_ROW)); }
int clampCol(long v) { return int(std::clamp<long>(v, 0, SS_LAST_COL)); }

// A new object on the sheet being read, not yet in a list.
SSObj* newObject(SSX* ctx, const std::string& name) {
  auto* o = static_cast<SSObj*>(TaskAlloc(ctx->om.heap, sizeof(SSObj)));
  if (!o) return nullptr;
  // The zeroed record gives null texts, sheet 0 and no flags; the lines below set the defaults
  // that are not zero and that hold when a block leaves out the matching line.
  std::memset(o, 0, sizeof *o);
  o->instanceId = -1;
  o->xScale = o->yScale = 100;
  o->sizeLevel = SIZE_LEVEL_BLOCK;
  ssObjSetClipMode(o, 15);
  ssObjSetProperty(o, 1);
  std::snprintf(o->name, sizeof o->name, "%.1024s", name.c_str());
  return o;
}

// An object that has not reached its sheet belongs to this state alone and is freed here. A new
// start line comes through here too, so a block whose end line is missing is lost when another
// block follows it.
void dropCurrent(SSX* ctx) {
  ObjRead& r = rd();
  if (r.current && !r.listed) ssFreeObj(ctx, r.current);
  r = ObjRead{};
}

// The object joins its sheet; a button without a title takes its name.
void finish(SSX* ctx) {
  ObjRead& r = rd();
  SSObj* o = r.current;
  if (!o) return;
  if (o->type == SSOBJ_BUTTON && !o->title && !r.titleRead) o->title = ssObjStrCopy(ctx, o->name);
  // An object lies on a single sheet: the number is held to the valid range and written to both
  // ends of the range.
  const int sheet = std::clamp<int>(o->rng.sheet1, 0, SS_LAST_SHEET);
  o->rng.sheet1 = o->rng.sheet2 = int16_t(sheet);
  if (!r.listed) {
    // The sheet may not exist yet while the file is being read, so it is made here; if that fails,
    // the object is freed instead of listed.
    if (!mkplate(ctx, sheet) || sheet >= ctx->doc->nPlates) {
      dropCurrent(ctx);
      return;
    }
    if (!ssMainViewOfSheet(ctx, sheet)) {
      if (const uint32_t id = ssfmkview(ctx, "", sheet)) ssInitView(ctx, id, sheet);
    }
    ssDoAddObjToList(ctx, o, sheet);
    o->flags[0] |= OBJ_F1_RELAYOUT;
  }
  // The list holds the object from here on, so the state is cleared without freeing it.
  r = ObjRead{};
}

bool cornerLine(SSX* ctx, SSObj* o, const std::string& line, bool top) {
  char cell[64];
  double xo = 0, yo = 0;
  // Both prefixes, "Top Corner " and "Bot Corner ", are 11 characters long. The record changes
  // only after the text and the cell have both been read, so a bad line leaves the anchor as it
  // was.
  if (std::sscanf(line.c_str() + 11, "%63s xoff = %lf yoff = %lf", cell, &xo, &yo) != 3) return false;
  Rng at{};
  if (!ssPrsCell(ctx, cell, &at, o->rng.sheet1)) return false;
  if (top) {
    // Only the row and column are taken from the cell; the object's sheet comes from its plane
    // line.
    o->rng.row1 = clampRow(at.row1);
    o->rng.col1 = int16_t(clampCol(at.col1));
    o->topXOff = fraction(xo);
    o->topYOff = fraction(yo);
  } else {
    o->rng.row2 = clampRow(at.row1);
    o->rng.col2 = int16_t(clampCol(at.col1));
    o->botXOff = fraction(xo);
    o->botYOff = fraction(yo);
  }
  return true;
}

// Applies one line to the object. False means that the line was recognised but malformed, and
// ssObjLoadLine then notes it as an error; the object itself is kept.
bool blockLine(SSX* ctx, SSObj* o, const std::string& line) {
  ObjRead& r = rd();
  std::string t;
  int32_t n = 0;
  char word[64];
  if (startsWith(line, "Object Type: ")) {
    o->type = uint32_t(getObjTypeFromToken(ctx, line.c_str() + 13));
    // Replaces the default of 15 for graphics. The clip mode line must come after the type line,
    // as the writer places it, or its value would be overwritten here.
    if (o->type == SSOBJ_GRAPHICS) ssObjSetClipMode(o, 1);
    return true;
  }
  if (startsWith(line, "Object Plane: ")) {
    Rng at{};
    // "A1" completes the plane to a cell reference for the cell parser, so "B:" becomes "B:A1". If
    // that cannot be read, the sheet stays as it was.
    const std::string plane = line.substr(14) + "A1";
    if (ssPrsCell(ctx, plane.c_str(), &at, 0)) o->rng.sheet1 = o->rng.sheet2 = at.sheet1;
    return true;
  }
  if (tilded(line, "Object Property: ", &t)) {
    ssObjSetProperty(o, getObjPropertyFromToken(ctx, t.c_str()));
    return true;
  }
  if (startsWith(line, "Object Attrs: ")) {
    int h, l, p, k, b;
    if (std::sscanf(line.c_str(), "Object Attrs: Hidden:%d, Locked:%d, Print:%d, Link:%d, NoBorder:%d", &h, &l, &p,
                    &k, &b) != 5)
      return false;
    // The index of a flag byte is one less than the number in the constant's name: OBJ_F4_LINKED
    // belongs to flags[3].
    ssObjSetFlag(o, 0, OBJ_F1_HIDDEN, h);
    ssObjSetFlag(o, 0, OBJ_F1_LOCKED, l);
    ssObjSetFlag(o, 1, OBJ_F2_PRINT, p);
    ssObjSetFlag(o, 3, OBJ_F4_LINKED, k);
    ssObjSetFlag(o, 2, OBJ_F3_NO_BORDER, b);
    return true;
  }
  if (startsWith(line, "Object Path: ")) return replaceText(ctx, &o->path, line.substr(13)), true;
  if (startsWith(line, "Object KelMacro: ")) return replaceText(ctx, &o->macro, line.substr(17)), true;
  if (startsWith(line, "Object Filter Macro: ")) return replaceText(ctx, &o->filterMacro, line.substr(21)), true;
  if (tilded(line, "Object Title: ", &t)) {
    replaceText(ctx, &o->title, t);
    r.titleRead = true;
    return true;
  }
  if (number(line, "Object Button Type : ", &n)) return ssObjSetButtonKind(o, std::clamp(n, 0, 3)), true;
  if (tilded(line, "Object Hyperlink Address: ", &t)) return o->hyperlink = int16_t(mkshared(ctx, t.c_str())), true;
  if (number(line, "Object X Loc: ", &n)) return o->x = SSxmiltopix(ctx, n), o->placed = 1, true;
  if (number(line, "Object Y Loc: ", &n)) return o->y = SSymiltopix(ctx, n), o->placed = 1, true;
  if (number(line, "Object Width : ", &o->width) || number(line, "Object Height : ", &o->height)) return true;
  if (number(line, "Object Source Width : ", &o->srcWidth) || number(line, "Object Source Height : ", &o->srcHeight)) {
    if (o->srcWidth < 1 || o->srcHeight < 1) o->sizeLevel = SIZE_LEVEL_NO_SRC;
    return true;
  }
  if (number(line, "Object Destination Width : ", &o->dstWidth) ||
      number(line, "Object Destination Height : ", &o->dstHeight)) {
    // Both sizes are tested after either line. For 1500 by 1000, the width line still finds a
    // height of 0 and sets SIZE_LEVEL_NO_SRC; the height line then finds both and sets
    // SIZE_LEVEL_DST.
    o->sizeLevel = (o->dstWidth < 1 || o->dstHeight < 1) ? SIZE_LEVEL_NO_SRC : SIZE_LEVEL_DST;
    return true;
  }
  if (startsWith(line, "Object X Scale: ") || startsWith(line, "Object Y Scale: ")) {
    double v = 100;
    // The axis letter is line[7], right after "Object ". An unreadable or non-finite number leaves
    // the scale unchanged.
    if (std::sscanf(line.c_str() + 16, "%lf", &v) == 1 && std::isfinite(v))
      (line[7] == 'X' ? o->xScale : o->yScale) = std::clamp(v, 0.0, 100000.0);
    o->sizeLevel = SIZE_LEVEL_NO_SRC;
    return true;
  }
  if (number(line, "Object ClipMode: ", &n)) return ssObjSetClipMode(o, std::clamp(n, 0, 15)), true;
  if (number(line, "Object Proportional: ", &n)) return ssObjSetFlag(o, 2, OBJ_F3_PROPORTIONAL, n), true;
  if (number(line, "Object Centered: ", &n)) return ssObjSetFlag(o, 2, OBJ_F3_CENTERED, n), true;
  if (number(line, "Object AppType: ", &n)) return o->appType = uint16_t(n), true;
  if (number(line, "Object DocType: ", &n)) return o->docType = uint16_t(n), true;
  if (startsWith(line, "Object_Source_Info: ")) {
    const size_t a = line.find('"');
    // The last quote closes the text, so quotes inside it survive: "a"b" yields a"b. The writer
    // adds no escapes, which is why getEscapedStr is not used here.
    const size_t b = line.rfind('"');
    if (a == std::string::npos || b <= a) return false;
    const std::string inner = line.substr(a + 1, b - a - 1);
    KvFreeData(o->sourceInfo);
    o->sourceInfo = KvMakeStrData(int(inner.size()), inner.c_str());
    return true;
  }
  if (startsWith(line, "Top Corner ")) return cornerLine(ctx, o, line, true);
  if (startsWith(line, "Bot Corner ")) return cornerLine(ctx, o, line, false);
  (void)word;
  return startsWith(line, "Object");   // an object line of another revision: passed over
}

// "Graphic Object:.Type. Name:~n~ Path:~p~ Origin:(x y) Size:(w h) Property:~a~ Macro:~m~ Range:r (f,f)"
bool oneLine(SSX* ctx, std::string line) {
  // Each array is one byte longer than its field width in the form below, for the terminator;
  // change the two together.
  char type[16] = "", name[65] = "", path[1025] = "", props[17] = "", macro[33] = "", range[64] = "";
  long long ox = 0, oy = 0, w = 0, h = 0;
  double fx = 0, fy = 0;
  const char* form =
      "Graphic Object:.%15[^.]. Name:~%64[^~]~ Path:~%1024[^~]~ Origin:(%lld %lld) Size:(%lld %lld) "
      "Property:~%16[^~]~ Macro:~%32[^~]~ Range:%63s (%lf,%lf)";
  int got = std::sscanf(line.c_str(), form, type, name, path, &ox, &oy, &w, &h, props, macro, range, &fx, &fy);
  const bool button = std::strcmp(type, "Button") == 0;
  // A %[ conversion needs at least one character, so an empty macro would stop the scan before the
  // range and offsets. A filler is put between the two tildes, the line is scanned again and the
  // filler is dropped.
  if (const size_t empty = line.find("Macro:~~"); !button && empty != std::string::npos) {
    line.insert(empty + 7, 1, 'x');
    got = std::sscanf(line.c_str(), form, type, name, path, &ox, &oy, &w, &h, props, macro, range, &fx, &fy);
    macro[0] = 0;
  }
  // The count follows the order of the fields: 6 means that the width was read, 8 the property, 9
  // the macro, 10 the range and 12 both offsets. The tests below use it to take only what was
  // read.
  if (got < 6) {
    NoteError(ctx, "Trouble with object", line);
    return true;
  }
  dropCurrent(ctx);
  SSObj* o = newObject(ctx, name);
  if (!o) return true;
  o->type = uint32_t(getObjTypeFromToken(ctx, type));
  o->sizeLevel = SIZE_LEVEL_LINE;
  const bool embedded = std::strcmp(path, "Embedded") == 0 || !*path;
  if (!embedded) {
    o->path = ssObjStrCopy(ctx, path);
    o->flags[3] |= OBJ_F4_LINKED;
  }
  o->x = SSxmiltopix(ctx, int(std::clamp<long long>(ox, -kMilsMax, kMilsMax)));
  o->y = SSymiltopix(ctx, int(std::clamp<long long>(oy, -kMilsMax, kMilsMax)));
  o->width = int32_t(std::clamp<long long>(w, 0, kMilsMax));
  o->height = int32_t(std::clamp<long long>(h, 0, kMilsMax));
  if (got >= 8) setObjAttrs(ctx, o, props);
  // Reduces the property to one of two values after setObjAttrs has run: 3 has bit 2 set and
  // becomes 2, while 0 becomes 1.
  ssObjSetProperty(o, (ssObjProperty(o) & 2) ? 2 : 1);
  if (button && got >= 9 && *macro) o->macro = ssObjStrCopy(ctx, macro);
  if (got >= 10) {
    Rng at{};
    // The anchor may be a range or a single cell. The first sheet is used for both ends, so the
    // object cannot span sheets.
    if (ssPrsRng(ctx, range, &at, 0) || ssPrsCell(ctx, range, &at, 0)) {
      o->rng = Rng{clampRow(at.row1), clampRow(at.row2), int16_t(clampCol(at.col1)), at.sheet1,
                   int16_t(clampCol(at.col2)), at.sheet1};
    }
  }
  if (got >= 12) {
    o->topXOff = fraction(fx);
    o->topYOff = fraction(fy);
  }
  ObjRead& r = rd();
  r.current = o;
  if (button && !GetNamedObj(ctx, o->name)) o->title = ssObjStrCopy(ctx, o->name);
  // Other embedded objects stay current, so that the document after this line can be attached to
  // them.
  if (!embedded || button) {
    finish(ctx);
  }
  return true;
}

std::string cellText(SSX* ctx, int row, int col, int sheet) {
  char buf[48];
  const Coord c{row, int16_t(col), int16_t(sheet)};
  getfullstrcord(ctx, buf, &c);
  return buf;
}

}  // namespace

void ssObjLoadStart(SSX* ctx) { dropCurrent(ctx); }

void ssObjLoadEnd(SSX* ctx) {
  if (rd().current) finish(ctx);
}

// getSSLine asks this when it meets a document header: with a current object, a document of a kept
// type is stored, otherwise it is skipped. The pointer holds only until the object is finished or
// dropped.
SSObj* ssObjLoadCurrent() { return rd().current; }

void ssObjLoadTakeEmbedded(SSX* ctx, const std::string& text) {
  SSObj* o = rd().current;
  if (!o) return;
  ssSetObjBuffer(ctx, o, text.data(), text.size());
  // The one-line form has no end line, so its embedded document completes the object. A block goes
  // on to its "Graphic Obj End: " line.
  if (rd().listed || o->sizeLevel == SIZE_LEVEL_LINE) finish(ctx);
}

bool ssObjLoadLine(SSX* ctx, const std::string& line) {
  ObjRead& r = rd();
  std::string name;
  if (tilded(line, "Graphic Obj Start: ", &name)) {
    dropCurrent(ctx);
    r.current = newObject(ctx, name);
    return true;
  }
  // The name on the end line is not compared with the one at the start; without a current object
  // the line does nothing.
  if (startsWith(line, "Graphic Obj End: ")) {
    finish(ctx);
    return true;
  }
  if (startsWith(line, "Graphic Object:")) return oneLine(ctx, line);
  const bool mine = startsWith(line, "Object") || startsWith(line, "Top Corner ") || startsWith(line, "Bot Corner ");
  if (!mine) return false;
  // Object lines outside a block are consumed without a note, so that they are not taken for cells
  // or keywords.
  if (r.current && !blockLine(ctx, r.current, line)) NoteError(ctx, "Trouble with object", line);
  return true;
}

void DumpAllGrObjs(SSX* ctx) {
  for (int s = 0; s < ctx->doc->nPlates; ++s) {
    for (int i = 0; i < ssGetNumObjs(ctx, s); ++i) {
      SSObj* o = ssGetObjList(ctx, s)[i];
      if (!o || ssObjIncomplete(o) || (o->flags[3] & OBJ_F4_NEW_DOC)) continue;
      const bool linked = ssObjLinked(o);
      fdump(ctx, "Graphic Obj Start: ~%s~\n", o->name);
      fdump(ctx, "Object Type: %s\n", getObjTokenStrFromType(ctx, int(o->type)));
      char plane[8];
      getplatestr(ctx, plane, s, 1);
      fdump(ctx, "Object Plane: %s\n", plane);
      fdump(ctx, "Object AppType: %d\n", o->appType);
      fdump(ctx, "Object DocType: %d\n", o->docType);
      // While the object is open in a task, the lock written is the one kept in OBJ_F2_SAVED_LOCK,
      // not the current flag.
      const bool locked = o->openTask ? (o->flags[1] & OBJ_F2_SAVED_LOCK) : (o->flags[0] & OBJ_F1_LOCKED);
      fdump(ctx, "Object Attrs: Hidden:%d, Locked:%d, Print:%d, Link:%d, NoBorder:%d\n", ssObjHidden(o) ? 1 : 0,
            locked ? 1 : 0, (o->flags[1] & OBJ_F2_PRINT) ? 1 : 0, linked ? 1 : 0,
            (o->flags[2] & OBJ_F3_NO_BORDER) ? 1 : 0);
      fdump(ctx, "Object Property: ~%s~\n", getObjPropTokenFromType(ctx, ssObjProperty(o)));
      if ((linked || (o->type == SSOBJ_BUTTON && ssObjButtonKind(o) != 0)) && o->path)
        fdump(ctx, "Object Path: %s\n", o->path);
      if (o->macro && *o->macro) fdump(ctx, "Object KelMacro: %s\n", o->macro);
      if (o->filterMacro && *o->filterMacro) fdump(ctx, "Object Filter Macro: %s\n", o->filterMacro);
      if (o->type == SSOBJ_BUTTON) {
        // Only kind 0 gets a title line. On reading, finish gives the other kinds their name as
        // title.
        if (ssObjButtonKind(o) >= 1) fdump(ctx, "Object Button Type : %d\n", ssObjButtonKind(o));
        else fdump(ctx, "Object Title: ~%s~\n", o->title ? o->title : "");
      }
      if (o->hyperlink) {
        // The index is kept in a signed 16-bit field, so it goes through uint16_t first: 40000 is
        // held as -25536 and comes back as 40000 instead of a huge number.
        const char* address = StrText(ctx, uint32_t(uint16_t(o->hyperlink)));
        fdump(ctx, "Object Hyperlink Address: ~%s~\n", address ? address : "");
      }
      fdump(ctx, "Top Corner %s xoff = %lf yoff = %lf\n", cellText(ctx, o->rng.row1, o->rng.col1, s).c_str(),
            o->topXOff, o->topYOff);
      fdump(ctx, "Bot Corner %s xoff = %lf yoff = %lf\n", cellText(ctx, o->rng.row2, o->rng.col2, s).c_str(),
            o->botXOff, o->botYOff);
      const uint32_t view = ssCurView(ctx);
      // The place is written only when there is one, because reading either of these lines marks
      // the object as placed.
      if (o->placed || (view && ssObjGetViewDocPosEntry(ctx, view, o, 0))) {
        fdump(ctx, "Object X Loc: %d\n", SSxpixtomil(ctx, o->x));
        fdump(ctx, "Object Y Loc: %d\n", SSypixtomil(ctx, o->y));
      }
      fdump(ctx, "Object Width : %d\n", SSxpixtomil(ctx, o->width));
      fdump(ctx, "Object Height : %d\n", SSypixtomil(ctx, o->height));
      fdump(ctx, "Object Source Width : %d\n", o->srcWidth);
      fdump(ctx, "Object Source Height : %d\n", o->srcHeight);
      fdump(ctx, "Object Destination Width : %d\n", o->dstWidth);
      fdump(ctx, "Object Destination Height : %d\n", o->dstHeight);
      fdump(ctx, "Object ClipMode: %d\n", ssObjClipMode(o));
      fdump(ctx, "Object Proportional: %d\n", (o->flags[2] & OBJ_F3_PROPORTIONAL) ? 1 : 0);
      fdump(ctx, "Object Centered: %d\n", (o->flags[2] & OBJ_F3_CENTERED) ? 1 : 0);
      if (o->sourceInfo && KvIsString(o->sourceInfo))
        fdump(ctx, "%s\"%s\"\n", "Object_Source_Info: ", KvStrPtrFromDataPtr(o->sourceInfo));
      // The call receives the address of o and may change it, so the code after it must keep using
      // o and not an earlier copy.
      if (o->type != SSOBJ_AUDIO && o->type != SSOBJ_CHART && !linked) SSGetNewObjBuffer(ctx, &o);
      if (o->buf && o->bufLen > 0 && !linked) {
        ssDumpRawBytes(ctx, reinterpret_cast<const char*>(o->buf), size_t(o->bufLen));
        // The end line must start on a line of its own. Joined to the document's last line, it
        // would be read as part of the embedded text and would not close the block.
        if (o->buf[o->bufLen - 1] != '\n') ssDumpRawBytes(ctx, "\n", 1);
      }
      fdump(ctx, "Graphic Obj End: ~%s~\n", o->name);
    }
  }
}
