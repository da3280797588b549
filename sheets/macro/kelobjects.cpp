// Placed-object built-ins of the macro entry. Objects are found by name on every
// sheet; names and texts read from macro values are cut at 1024 characters, the
// size of the record's fields.
#include "kelobjects.h"

#include <gdk/gdk.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "chartfix.h"
#include "charts.h"
#include "docpos.h"
#include "entrysvc.h"
#include "kelcall.h"
#include "kelrange.h"
#include "kelwindow.h"
#include "kvbuiltins.h"
#include "kvcallmod.h"
#include "kvfsnotice.h"
#include "kvhostsvc.h"
#include "kvmsgq.h"
#include "kvregistry.h"
#include "kvsched.h"
#include "kvshlib.h"
#include "kvtasks.h"
#include "ssmacro.h"
#include "ssthimble.h"
#include "ssxinit.h"
#include "kvwindow.h"
#include "kvlinks.h"
#include "kvtaskmem.h"
#include "marks.h"
#include "names.h"
#include "objdrag.h"
#include "objdraw.h"
#include "objgeom.h"
#include "objlist.h"
#include "refparse.h"
#include "ssdragmode.h"
#include "ssedline.h"
#include "sshint.h"
#include "uisvc.h"
#include "ssjava.h"
#include "ssjvreport.h"
#include "ssobj.h"
#include "ssprinset.h"
#include "ssscroll.h"
#include "ssunits.h"
#include "undo.h"
#include "xlt.h"
#include "ssmacrohooks.h"

namespace {

// These codes go to SSKelAbort. kNoObject and kBadCell serve the insert and rename calls, for a
// name that finds no object and a cell text that Read1 refuses; the remaining object failures
// mostly use kMacroError.
constexpr int kMacroError = 4135, kNoObject = 20522, kBadCell = 20580;
// One byte less than the name field, so that a text of full length still has room for its closing
// zero.
constexpr int kTextMax = SSOBJ_NAME_MAX - 1;

// A value that is not an array and an index past the end both read as KV_NULL, so callers can take
// short argument arrays and nest calls, as in element(element(loc, 0), 1), without testing sizes.
// The index must not be negative.
KelData element(KelData a, int i) { return KvIsArray(a) && i < KvArraySize(a) ? KvArrayElement(a, i) : KV_NULL; }
bool present(KelData v) { return v != KV_NULL; }
// A value's text cut at the field size; null reads as an empty text.
std::string bounded(KelData v) {
  // The result is a copy, so it stays usable whatever becomes of the macro value. The cut counts
  // bytes, and strnlen stops looking at the limit however long the text is.
  if (KvIsArray(v) || KvIsBinary(v) || KvIsObject(v)) return "";
  const char* t = KvStrPtrFromDataPtr(v);
  return std::string(t, strnlen(t, kTextMax));
}
// Whatever is not a number reads as 0, so where a missing element must differ from a zero the
// caller has to ask present() first.
int intOf(KelData v) { return KvIsNumber(v) ? KvIntFromDataPtr(v) : 0; }

// Nothing is changed between the start and the end of this step. Callers run it after their own
// change is complete, so the step itself holds none of that change.
void emptyUndoStep(SSX* ctx) {
  UndoStart(ctx, 0);
  UndoEnd(ctx);
}
void tellDialogs(SSX* ctx) { ssPokeDialogs(ctx, 10306, ctx->doc->filePath); }
// Without a current window the first sheet, 0, stands in.
int curSheet(SSX* ctx) { return ctx->curWin ? ctx->curWin->openCell.sheet : 0; }

// Control does not come back from here, which is why callers go on to use the object pointer
// without testing it again.
[[noreturn]] void unknown(SSX* ctx, const char* subject) { SSKelAbort(ctx, kMacroError, subject, XLT("Unknown Object")); }

// By name: the value must be a text naming an object.
SSObj* named(SSX* ctx, KelData v) {
  // A number or an array is refused at once, without a subject. Null passes and is looked up as
  // the empty name, which is what callers rely on when they replace a value of the wrong type with
  // KV_NULL.
  if (!KvIsString(v) && present(v)) unknown(ctx, nullptr);
  const std::string name = bounded(v);
  SSObj* obj = GetNamedObj(ctx, name.c_str());
  if (!obj) unknown(ctx, name.c_str());
  return obj;
}
// By name, or the current sheet's first selected object for null.
SSObj* namedOrSelected(SSX* ctx, KelData v, bool nullWhenNone = false) {
  // A name that was given but finds nothing aborts in named(); it does not fall back on the
  // selection.
  if (present(v)) return named(ctx, v);
  SSObj* obj = GetCurSelectedObj(ctx, nullptr);
  // With nullWhenNone the caller gets a null pointer for an empty selection and must test for it.
  // SSKelGetCurObjInfo uses this to answer null instead of aborting.
  if (!obj && !nullWhenNone) SSKelAbort(ctx, kMacroError, nullptr, XLT("No Object Selected"));
  return obj;
}

// Visits the sheets in order and each sheet's objects in list order, passing over empty slots. The
// list pointer and the count are fetched once per sheet, so fn must not add, remove or restack
// objects.
template <class Fn>
void forEachObj(SSX* ctx, Fn fn) {
  for (int s = 0; s < ctx->doc->nPlates; ++s) {
    SSObj** list = ssGetObjList(ctx, s);
    for (int i = 0, n = ssGetNumObjs(ctx, s); i < n; ++i)
      if (list[i]) fn(list[i]);
  }
}

// A property of 0 counts as not set and is written back as 1, so even the calls that just read an
// object's property can change its record.
int storedProperty(SSObj* obj) {
  if (ssObjProperty(obj) == 0) ssObjSetProperty(obj, 1);
  return ssObjProperty(obj);
}
// Zero becomes the default 1 and other values keep their low four bits: 18 gives 2. A value such
// as 16 gives 0, which storedProperty turns into 1 at the next reading.
int propertyFrom(int value) { return value == 0 ? 1 : value & 15; }

void setText(SSX* ctx, char** field, const std::string& text) {
  // The field must hold memory of the ctx->om.heap heap, because it is released there. The new
  // text is a string of its own, so it remains valid even if it was built from the old field.
  TaskFree(ctx->om.heap, *field);
  *field = ssObjStrCopy(ctx, text.c_str());
}

// Draws the object again in every window with what it damaged, or tells the remote
// client of it.
void redisplay(SSX* ctx, SSObj* obj) {
  // ssKelRedisplay is given no object, so the object's redraw bit and the two marks in the context
  // have to be set before it runs.
  obj->flags[3] |= OBJ_F4_REDRAW;
  ctx->redrawAllObjs = 1;
  ctx->objDisplayUpdate |= 1;
  if (ssInJavaMode(ctx)) ssJavaObjStatusNotify(ctx, obj->name);
  ssKelRedisplay(ctx);
}

// The macro form of a cell is [column, row, sheet], while Coord starts with the row: row 4, column
// 2 on sheet 0 becomes [2, 4, 0]. SSKelObjSetLocation reads the parts back in this order. Each add
// returns the array to go on with, so its result must be assigned.
KelData cellLoc(const Coord& c) {
  KelData a = KvMakeArray(3);
  a = KvAddIntToArray(a, 0, c.col);
  a = KvAddIntToArray(a, 1, c.row);
  return KvAddIntToArray(a, 2, c.sheet);
}
// Builds [first cell, last cell, top x, top y, bottom x, bottom y], the same six elements that
// SSKelObjSetLocation takes, so a location that was read can be passed back to it.
KelData location(const Rng& r, double tx, double ty, double bx, double by) {
  KelData a = KvMakeArray(6);
  a = KvAddArrayToArray(a, 0, cellLoc(Coord{r.row1, r.col1, r.sheet1}));
  a = KvAddArrayToArray(a, 1, cellLoc(Coord{r.row2, r.col2, r.sheet2}));
  a = KvAddFloatToArray(a, 2, tx);
  a = KvAddFloatToArray(a, 3, ty);
  a = KvAddFloatToArray(a, 4, bx);
  return KvAddFloatToArray(a, 5, by);
}

// The picture kind of a button's file by its recognised type.
int pictureKind(const char* path) {
  // Kind 0 is a button without a picture. Type 206, the one SSKelInsertButton accepts as a bitmap,
  // gives kind 1 and type 201 gives kind 2; an empty path or another type gives 0.
  if (!path || !*path) return 0;
  const int type = RecognizeFile(path);
  return type == 201 ? 2 : type == 206 ? 1 : 0;
}

// The sheet tested is that of the open cell, where the insert calls put their new object. They
// call this first, before a name is generated or a record is touched.
void checkSheetLock(SSX* ctx) {
  const int sheet = curSheet(ctx);
  if (isSheetLocked(ctx, sheet)) ssKelThrowSheetLockError(ctx, sheet);
}

// A relative path is joined to the working directory of the process, and comes back unchanged if
// that directory cannot be read. The result can be longer than the name fields, so the caller cuts
// it again.
std::string absolutePath(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  char here[4096];
  if (!getcwd(here, sizeof here)) return path;
  char merged[4096];
  KvMergePaths(here, path.c_str(), merged, sizeof merged);
  return merged;
}

}  // namespace

// The element numbers are largely those SSKelSetObjInfo reads. Elements 7, 10, 11 and 12 are
// filled just where they apply: 7 is the file of a linked object that is not a button, 10 a
// button's title, 11 the picture path of a kind 1 button, 12 the filter macro.
KelData ssGetObjInfo(SSX* ctx, SSObj* obj) {
  (void)ctx;
  const bool button = obj->type == SSOBJ_BUTTON;
  KelData a = KvMakeArray(13);
  a = KvAddStrToArray(a, 0, obj->name);
  a = KvAddIntToArray(a, 1, int(obj->type));
  a = KvAddIntToArray(a, 2, storedProperty(obj));
  a = KvAddIntToArray(a, 3, ssObjHidden(obj) ? 1 : 0);
  a = KvAddIntToArray(a, 4, obj->flags[0] & OBJ_F1_LOCKED ? 1 : 0);
  a = KvAddIntToArray(a, 5, ssObjLinked(obj) ? 1 : 0);
  a = KvAddIntToArray(a, 6, obj->flags[1] & OBJ_F2_PRINT ? 1 : 0);
  if (ssObjLinked(obj) && !button) a = KvAddStrToArray(a, 7, obj->path ? obj->path : "");
  a = KvAddStrToArray(a, 8, obj->macro ? obj->macro : "");
  a = KvAddIntToArray(a, 9, obj->flags[2] & OBJ_F3_NO_BORDER ? 1 : 0);
  if (button) a = KvAddStrToArray(a, 10, obj->title ? obj->title : "");
  if (button && ssObjButtonKind(obj) == 1) a = KvAddStrToArray(a, 11, obj->path ? obj->path : "");
  if (obj->filterMacro) a = KvAddStrToArray(a, 12, obj->filterMacro);
  return a;
}

// Counts over the whole document, not just the current sheet, and answers 1 for exactly one match;
// none and two both give 0. The type is a mask of type bits, with 65535 standing for no type test.
int ssExactlyOneObjSelected(SSX* ctx, int type, int skipLocked) {
  int count = 0;
  forEachObj(ctx, [&](SSObj* o) {
    if (ssObjIncomplete(o) || !(o->flags[3] & OBJ_F4_SELECTED)) return;
    if (type != 65535 && !(o->type & uint32_t(type))) return;
    if (skipLocked && (o->flags[0] & OBJ_F1_LOCKED)) return;
    ++count;
  });
  return count == 1 ? 1 : 0;
}

KelData SSKelGetCurObjInfo(SSX* ctx, KelData name) {
  // An empty selection gives null, but a name that finds nothing still aborts.
  SSObj* obj = namedOrSelected(ctx, name, true);
  return obj ? ssGetObjInfo(ctx, obj) : KV_NULL;
}

// Takes the array form of ssGetObjInfo. A null element mostly leaves its attribute alone; a
// button's title is an exception. The aborts written here all come before the first change, so a
// call refused by one of them leaves the object as it was.
KelData SSKelSetObjInfo(SSX* ctx, KelData name, KelData info) {
  SSObj* obj = namedOrSelected(ctx, name);
  // The old link and hidden states are kept because the flags are overwritten below, and the later
  // steps depend on which way they changed.
  const bool wasLinked = ssObjLinked(obj), wasHidden = ssObjHidden(obj);
  const bool button = obj->type == SSOBJ_BUTTON;
  auto el = [&](int i) { return element(info, i); };
  // A linked object needs a file of its own type.
  const bool linking = present(el(5)) ? intOf(el(5)) != 0 : wasLinked;
  const std::string path = bounded(el(7));
  // An object that is linked already and stays so must have its file named again: with element 5
  // null and element 7 null the call aborts.
  if (linking && !button) {
    if (!KvIsString(el(7)) || path.empty()) SSKelAbort(ctx, kMacroError, obj->name, XLT("Linked file not specified"));
    if (RecognizeFile(path.c_str()) != obj->docType)
      SSKelAbort(ctx, kMacroError, path.c_str(), XLT("Document type does not match object type"));
  }
  // An empty text takes the macro away from an ordinary object, but a button must have one, so
  // there it is refused. Null leaves the macro alone.
  if (present(el(8))) {
    const std::string macro = bounded(el(8));
    if (!macro.empty()) setText(ctx, &obj->macro, macro);
    else if (button) SSKelAbort(ctx, kMacroError, nullptr, XLT("illegal macro name"));
    else {
      TaskFree(ctx->om.heap, obj->macro);
      obj->macro = nullptr;
    }
  }
  // The filter macro: an empty or null element removes it, a missing one leaves it.
  if (const std::string filter = bounded(el(12)); !filter.empty()) setText(ctx, &obj->filterMacro, filter);
  else if (KvIsArray(info) && KvArraySize(info) > 12) {
    TaskFree(ctx->om.heap, obj->filterMacro);
    obj->filterMacro = nullptr;
  }
  // Records that the objects have to be laid out again, which a new property or a change of the
  // hidden flag requires. The layout itself waits until the new state is complete.
  bool layout = false;
  if (present(el(2))) {
    const int property = propertyFrom(intOf(el(2)));
    if (property != ssObjProperty(obj)) {
      obj->flags[3] |= OBJ_F4_REDRAW | OBJ_F4_UPDATE;
      layout = true;
    }
    ssObjSetProperty(obj, property);
  }
  // Here and in the flags below just the lowest bit of the number counts, so 1 switches a flag on
  // and 2 switches it off.
  if (present(el(3))) ssObjSetFlag(obj, 0, OBJ_F1_HIDDEN, intOf(el(3)) & 1);
  if (ssObjHidden(obj) != wasHidden) layout = true;
  if (present(el(4))) ssObjSetFlag(obj, 0, OBJ_F1_LOCKED, intOf(el(4)) & 1);
  if (present(el(5))) ssObjSetFlag(obj, 3, OBJ_F4_LINKED, intOf(el(5)) & 1);
  if (present(el(6))) ssObjSetFlag(obj, 1, OBJ_F2_PRINT, intOf(el(6)) & 1);
  bool pathChanged = false;
  // The linked flag was updated a few lines above, so an object that becomes linked in this very
  // call already takes its path here. A button takes one when it has a picture kind.
  if (KvIsString(el(7)) && (ssObjLinked(obj) || (button && ssObjButtonKind(obj) != 0))) {
    if (path != (obj->path ? obj->path : "")) {
      setText(ctx, &obj->path, path);
      // An emptied path is stored, but there is no file to read for it, so it does not set off the
      // reading below.
      pathChanged = !path.empty();
    }
    if (button && ctx->placing && ctx->placing->path) ssObjSetButtonKind(ctx->placing, pictureKind(path.c_str()));
  }
  const bool oldBorder = obj->flags[2] & OBJ_F3_NO_BORDER;
  if (present(el(9))) ssObjSetFlag(obj, 2, OBJ_F3_NO_BORDER, intOf(el(9)) & 1);
  // A null title does not keep the old one: the button is then labelled with its object name.
  if (button) setText(ctx, &obj->title, present(el(10)) ? bounded(el(10)) : std::string(obj->name));
  if (wasLinked && !ssObjLinked(obj)) {
    // The object keeps what its application holds now, no longer its file.
    SSGetNewObjBuffer(ctx, &obj);
    // obj was handed over by address, so it may point to another record from here on. The path is
    // released after the object's content has been fetched, not before.
    TaskFree(ctx->om.heap, obj->path);
    obj->path = nullptr;
  }
  // The file is read before it is measured, since the size comes from the content just loaded.
  if (pathChanged) {
    ssReadInsetObj(ctx, obj, obj->path);
    ssMeasureInsetSize(ctx, obj);
  }
  // The object is taken out of the selection while it is hidden or drawn again, and is selected
  // anew at the end if it is still visible and not locked.
  const bool wasSelected = obj->flags[3] & OBJ_F4_SELECTED;
  obj->flags[3] &= uint8_t(~OBJ_F4_SELECTED);
  const bool borderChanged = present(el(9)) && bool(obj->flags[2] & OBJ_F3_NO_BORDER) != oldBorder;
  // An object that has just been hidden goes through the hide call, whose last argument is 0 here
  // and 1 in SSKelDeleteObj. One that has just appeared, or whose border changed, is laid out and
  // drawn; in the remaining cases the layout runs just when it was asked for.
  if (ssObjHidden(obj) && !wasHidden) {
    ssHandleHideDeleteObj(ctx, obj, 0);
  } else if (!ssObjHidden(obj) && (wasHidden || borderChanged)) {
    SSFormatGrObjs(ctx);
    redisplay(ctx, obj);
  } else {
    if (layout) SSFormatGrObjs(ctx);
    if (!ssObjHidden(obj)) redisplay(ctx, obj);
  }
  if (!ssObjHidden(obj) && !(obj->flags[0] & OBJ_F1_LOCKED) && wasSelected) SSSelectObj(ctx, obj);
  emptyUndoStep(ctx);
  return KV_NULL;
}

// The mask holds type bits, so a mask that is not a number reads as 0 and matches no object. The
// answer is an array even when nothing matches. With changedOnly, objects must carry the update
// mark, which SSKelRedrawChart takes off.
KelData SSKelGetObjs(SSX* ctx, KelData mask, KelData changedOnly) {
  const uint32_t types = uint32_t(intOf(mask));
  const bool changed = intOf(changedOnly) != 0;
  KelData out = KvMakeArray(0);
  int n = 0;
  forEachObj(ctx, [&](SSObj* o) {
    if (!(o->type & types) || ssObjIncomplete(o)) return;
    if (changed && !(o->flags[3] & OBJ_F4_UPDATE)) return;
    out = KvAddArrayToArray(out, n++, ssGetObjInfo(ctx, o));
  });
  return out;
}

KelData SSKelGetSelectedObjects(SSX* ctx, KelData args) {
  // Without an argument array objects of every type match. An array whose first element is missing
  // gives type 0, which shares no bit with any object and so finds nothing.
  const int type = KvIsArray(args) ? intOf(element(args, 0)) : 65535;
  KelData out = KV_NULL;
  int n = 0;
  forEachObj(ctx, [&](SSObj* o) {
    if (ssObjIncomplete(o) || !(o->flags[3] & OBJ_F4_SELECTED)) return;
    if (type != 65535 && !(o->type & uint32_t(type))) return;
    // The array is made at the first match, so an empty selection returns null and not an empty
    // array.
    if (out == KV_NULL) out = KvMakeArray(0);
    out = KvAddStrToArray(out, n++, o->name);
  });
  return out;
}

KelData SSKelObjGetNames(SSX* ctx) {
  KelData out = KvMakeArray(0);
  int n = 0;
  forEachObj(ctx, [&](SSObj* o) {
    if (!ssObjIncomplete(o)) out = KvAddStrToArray(out, n++, o->name);
  });
  return out;
}

// Arguments of the wrong shape are passed over with a null result, while a text that names no
// object aborts. A missing second element reads as 0 and so stores property 1. Nothing is drawn
// again here, unlike in SSKelSetObjInfo.
KelData SSKelObjSetProperty(SSX* ctx, KelData args) {
  if (!KvIsArray(args) || !KvIsString(element(args, 0))) return KV_NULL;
  SSObj* obj = named(ctx, element(args, 0));
  ssObjSetProperty(obj, propertyFrom(intOf(element(args, 1))));
  return KV_NULL;
}

KelData SSKelObjGetProperty(SSX* ctx, KelData args) {
  if (!KvIsArray(args) || !KvIsString(element(args, 0))) return KV_NULL;
  SSObj* obj = named(ctx, element(args, 0));
  return KvAddIntToArray(KvMakeArray(1), 0, storedProperty(obj));
}

// Returns [task, state, uid], where the state is -1 while no task has the object open and 0
// otherwise. An object with openTask 0 and uid 7 gives [0, -1, 7].
KelData SSKelObjGetState(SSX* ctx, KelData name) {
  SSObj* obj = namedOrSelected(ctx, name);
  KelData a = KvMakeArray(2);
  a = KvAddIntToArray(a, 0, obj->openTask);
  a = KvAddIntToArray(a, 1, obj->openTask <= 0 ? -1 : 0);
  // The uid is kept unsigned but tested as a signed number, so zero and values that turn negative
  // count as no uid, and the array then has two elements.
  if (int(obj->uid) > 0) a = KvAddIntToArray(a, 2, int(obj->uid));
  return a;
}

// Reads the name from element 0, the task from element 1 and the uid from element 3; element 2 is
// not looked at. A missing task stores 0, which SSKelObjGetState reports as not open, while a
// missing uid leaves the old one.
KelData SSKelObjSetTaskId(SSX* ctx, KelData args) {
  SSObj* obj = named(ctx, element(args, 0));
  obj->openTask = intOf(element(args, 1));
  if (present(element(args, 3))) obj->uid = uint32_t(intOf(element(args, 3)));
  return KV_NULL;
}

// Answers [0, 0, width, height]. The first two are fixed zeros, not the stored srcX and srcY.
KelData SSKelObjGetExtent(SSX* ctx, KelData name) {
  SSObj* obj = namedOrSelected(ctx, name);
  KelData a = KvMakeArray(4);
  a = KvAddIntToArray(a, 0, 0);
  a = KvAddIntToArray(a, 1, 0);
  a = KvAddIntToArray(a, 2, obj->srcWidth);
  return KvAddIntToArray(a, 3, obj->srcHeight);
}

KelData SSKelSetObjExtent(SSX* ctx, KelData args) {
  if (!KvIsString(element(args, 0))) unknown(ctx, nullptr);
  SSObj* obj = named(ctx, element(args, 0));
  const int x1 = intOf(element(args, 1)), y1 = intOf(element(args, 2));
  // The two corners are inclusive, hence the added 1: x from 0 to 99 is a width of 100.
  const int width = intOf(element(args, 3)) - x1 + 1, height = intOf(element(args, 4)) - y1 + 1;
  // Null tells the caller that the size is what it was and nothing was stored; the -1 at the end
  // tells it that the extent was taken. A width or height of 0 does not count as unchanged.
  if (width == obj->srcWidth && height == obj->srcHeight && width != 0 && height != 0) return KV_NULL;
  obj->srcX = x1;
  obj->srcY = y1;
  obj->srcWidth = width;
  obj->srcHeight = height;
  // Leaving element 5 out means that a redraw is wanted.
  const bool redraw = present(element(args, 5)) ? intOf(element(args, 5)) != 0 : true;
  // The extent is stored whatever happens here. The new layout is made just for the context's hot
  // object when it has a rectangle in the window list: first its cell range from its position,
  // then the view's objects, then the drawing.
  if (redraw && ctx->hotObj == obj && ssGetObjRectFromWinList(ctx, obj)) {
    const uint32_t view = ssCurView(ctx);
    SSVCvtObjPosToRng(ctx, view, obj);
    ssReFormatGrObjs(ctx, view);
    redisplay(ctx, obj);
  }
  return KvMakeIntData(-1);
}

// Needs a name and does not fall back on the selection. The object's width and height are held in
// pixels and are converted to mils for the answer.
KelData SSKelObjGetNewChartSize(SSX* ctx, KelData name) {
  const std::string n = bounded(name);
  SSObj* obj = KvIsString(name) ? GetNamedObj(ctx, n.c_str()) : nullptr;
  if (!obj) unknown(ctx, nullptr);
  KelData a = KvMakeArray(2);
  a = KvAddIntToArray(a, 0, SSxpixtomil(ctx, obj->width));
  return KvAddIntToArray(a, 1, SSypixtomil(ctx, obj->height));
}

// Looks first for an existing object of this name, then at the one being placed, and last at the
// selection, which serves a null name. An unknown name aborts in that last step.
KelData SSKelObjGetLocation(SSX* ctx, KelData name) {
  const std::string n = bounded(name);
  SSObj* obj = present(name) && KvIsString(name) ? GetNamedObj(ctx, n.c_str()) : nullptr;
  SSObj* p = ctx->placing;
  // The placement record may have no name yet, so an empty name must not count as a match with it.
  if (!obj && p && present(name) && n == p->name && *p->name) {
    // The object being placed: its anchor from its rectangle in the current view.
    ssObjPosToRng(ctx, ssCurView(ctx), SSRect{p->x, p->y, p->width, p->height}, &p->rng, &p->topXOff, &p->topYOff,
                  &p->botXOff, &p->botYOff);
    return location(p->rng, p->topXOff, p->topYOff, p->botXOff, p->botYOff);
  }
  if (!obj) obj = namedOrSelected(ctx, name);
  return location(obj->rng, obj->topXOff, obj->topYOff, obj->botXOff, obj->botYOff);
}

KelData SSKelObjSetLocation(SSX* ctx, KelData name, KelData loc) {
  SSObj* obj = named(ctx, name);
  auto cell = [&](int i, int part) { return intOf(element(element(loc, i), part)); };
  // The initialiser runs row, row, column, sheet, column, sheet, while the macro cells are
  // [column, row, sheet]. A location starting [[2, 4, 0], [5, 9, 0]] gives rows 4 to 9 and columns
  // 2 to 5. Values outside the limits are moved to the nearest one.
  Rng r{std::clamp(cell(0, 1), 0, 32766), std::clamp(cell(1, 1), 0, 32766), int16_t(std::clamp(cell(0, 0), 0, 701)),
        int16_t(std::clamp(cell(0, 2), 0, 255)), int16_t(std::clamp(cell(1, 0), 0, 701)),
        int16_t(std::clamp(cell(1, 2), 0, 255))};
  // A sheet the document does not have leaves the object on its present sheet.
  if (r.sheet1 >= ctx->doc->nPlates) r.sheet1 = int16_t(ssObjSheet(obj));
  // An object lies on one sheet, so the sheet given with the second cell is overruled.
  r.sheet2 = r.sheet1;
  auto offset = [&](int i) { return KvFloatFromDataPtr(element(loc, i)); };
  const double tx = offset(2), ty = offset(3), bx = offset(4), by = offset(5);
  // For a move to another sheet the object leaves its old views and its old list before it is
  // added to the new one, and its range is rewritten after that, so the removal still works with
  // the old sheet.
  if (r.sheet1 != ssObjSheet(obj)) {
    ssObjRemoveObjFromAllViews(ctx, obj);
    ssRemoveObjFromList(ctx, obj, ssObjSheet(obj));
    ssDoAddObjToList(ctx, obj, r.sheet1);
    obj->rng = r;
    ssSetObjsReFormatOnSheet(ctx, r.sheet1);
    ssKelRepaintAll(ctx);
  }
  const uint32_t view = ssMainViewOfSheet(ctx, r.sheet1);
  // The row and column positions are brought up to date first, because the rectangle below is
  // worked out from cells and offsets. If the sheet has no view, the old rectangle is kept.
  if (view) ssUpdateRowColDocPosition(ctx, view);
  const SSRect pos = view ? ssGetObjDocPos(ctx, view, &r, tx, ty, bx, by) : SSRect{obj->x, obj->y, obj->width, obj->height};
  // The old size is saved before it is overwritten; it decides at the end whether a chart has to
  // be scaled.
  const int32_t oldWidth = obj->width, oldHeight = obj->height;
  obj->rng = r;
  obj->topXOff = tx, obj->topYOff = ty, obj->botXOff = bx, obj->botYOff = by;
  obj->x = pos.x, obj->y = pos.y, obj->width = pos.width, obj->height = pos.height;
  obj->flags[3] |= OBJ_F4_REDRAW;
  if (view) ssObjAddDocPosToAllViews(ctx, obj, view, pos.x, pos.y, pos.width, pos.height);
  // An object still being placed gets its new position but is neither marked as changed nor
  // painted.
  if (!ssObjIncomplete(obj)) {
    obj->flags[3] |= OBJ_F4_UPDATE;
    ctx->redrawAllObjs = 1;
    ssKelRepaintAll(ctx);
    // A move alone leaves the chart's scale as it is; a change of width or height in pixels
    // rescales it.
    if (obj->type == SSOBJ_CHART && (oldWidth != obj->width || oldHeight != obj->height)) SSScaleObj(ctx, obj);
  }
  return KV_NULL;
}

// Takes [name, cell text, width, height, four offsets]. The name, the cell and the size are
// checked in turn before the object is touched, so a refused call moves nothing.
KelData SSKelInsertGrObjAtCell(SSX* ctx, KelData args) {
  if (!present(element(args, 0))) SSKelAbort(ctx, kNoObject, nullptr, nullptr);
  const std::string name = bounded(element(args, 0));
  if (!GetNamedObj(ctx, name.c_str())) SSKelAbort(ctx, kNoObject, name.c_str(), nullptr);
  if (!present(element(args, 1))) SSKelAbort(ctx, kMacroError, nullptr, XLT("Cell not specified to insert the object"));
  const std::string cell = bounded(element(args, 1));
  Rng r{};
  // Read1 answers 0 when it could read the text as a cell; r is not used after any other answer.
  if (Read1(ctx, 1, cell.c_str(), &r) != 0) SSKelAbort(ctx, kBadCell, cell.c_str(), nullptr);
  if (!present(element(args, 2)) || !present(element(args, 3)))
    SSKelAbort(ctx, kMacroError, name.c_str(), XLT("Width and height of object not specified"));
  auto f = [&](int i) { return KvFloatFromDataPtr(element(args, i)); };
  SSInsertObjectAtCell(ctx, name.c_str(), &r, intOf(element(args, 2)), intOf(element(args, 3)), f(4), f(5), f(6),
                       f(7));
  ssKelRedisplay(ctx);
  emptyUndoStep(ctx);
  return KV_NULL;
}

KelData SSKelInsetObjAtDocPos(SSX* ctx, KelData args) {
  if (!present(element(args, 0))) SSKelAbort(ctx, kNoObject, nullptr, nullptr);
  const std::string name = bounded(element(args, 0));
  SSObj* obj = GetNamedObj(ctx, name.c_str());
  if (!obj) SSKelAbort(ctx, kNoObject, name.c_str(), nullptr);
  if (!present(element(args, 1)) || !present(element(args, 2)))
    SSKelAbort(ctx, kMacroError, name.c_str(), XLT("Position not specified for the object"));
  if (!present(element(args, 3)) || !present(element(args, 4)))
    SSKelAbort(ctx, kMacroError, name.c_str(), XLT("Width and height of object not specified"));
  // The macro gives position and size in mils, while the record holds pixels, so each number is
  // converted for its own axis.
  obj->x = SSxmiltopix(ctx, intOf(element(args, 1)));
  obj->y = SSymiltopix(ctx, intOf(element(args, 2)));
  obj->width = SSxmiltopix(ctx, intOf(element(args, 3)));
  obj->height = SSymiltopix(ctx, intOf(element(args, 4)));
  // A view of 0 means that the sheet has no main view; the record then holds the new rectangle
  // without any view being told.
  if (const uint32_t view = ssMainViewOfSheet(ctx, ssObjSheet(obj)))
    ssObjAddDocPosToAllViews(ctx, obj, view, obj->x, obj->y, obj->width, obj->height);
  redisplay(ctx, obj);
  emptyUndoStep(ctx);
  return KV_NULL;
}

KelData SSKelObjReStack(SSX* ctx, int code, KelData name) {
  SSObj* obj = namedOrSelected(ctx, name);
  int changed = 0;
  switch (code) {
    case 1230: changed = SSMoveObjToBack(ctx, obj); break;
    case 1231: changed = SSMoveObjToFront(ctx, obj); break;
    case 1232: changed = SSMoveObjForward(ctx, obj); break;
    // Each code that is not one of the three above moves the object one step back.
    default: changed = SSMoveObjBackWard(ctx, obj); break;
  }
  // When the stacking order stays the same, nothing is drawn again.
  if (changed) redisplay(ctx, obj);
  return KV_NULL;
}

// A text name is required: null does not stand for the selected object here, so a macro cannot
// delete by selection.
KelData SSKelDeleteObj(SSX* ctx, KelData name) {
  const std::string n = bounded(name);
  SSObj* obj = KvIsString(name) ? GetNamedObj(ctx, n.c_str()) : nullptr;
  if (!obj) SSKelAbort(ctx, kMacroError, nullptr, XLT("Unknow Object"));
  if (obj->flags[0] & OBJ_F1_LOCKED) SSKelAbort(ctx, 1, nullptr, XLT("Locked object cannot be deleted"));
  // The final 1 asks for deletion. obj must not be used after this call.
  ssHandleHideDeleteObj(ctx, obj, 1);
  ssKelRepaintAll(ctx);
  tellDialogs(ctx);
  emptyUndoStep(ctx);
  return KV_NULL;
}

KelData SSKelRenameObject(SSX* ctx, KelData args) {
  if (!KvIsString(element(args, 0))) SSKelAbort(ctx, kNoObject, nullptr, nullptr);
  if (!KvIsString(element(args, 1))) SSKelAbort(ctx, kNoObject, XLT("New name not specfied for object"), nullptr);
  const std::string oldName = bounded(element(args, 0));
  std::string newName = bounded(element(args, 1));
  const size_t first = newName.find_first_not_of(" \t");
  // Spaces and tabs are cut from both ends, so "  Sales 1" followed by a tab becomes "Sales 1". A
  // name of nothing but blanks becomes empty and is refused next.
  newName = first == std::string::npos ? "" : newName.substr(first, newName.find_last_not_of(" \t") - first + 1);
  if (newName.empty()) SSKelAbort(ctx, kNoObject, XLT("Invalid name specified for object"), nullptr);
  // The rule for chart names is applied to objects of every type, not just to charts.
  if (!VfyChartName(ctx, newName.c_str()))
    SSKelAbort(ctx, kMacroError, newName.c_str(), XLT("Invalid name specified for object"));
  SSObj* obj = nullptr;
  // The search compares names exactly, after the cut to the field size, and keeps the first match
  // in sheet order.
  forEachObj(ctx, [&](SSObj* o) {
    if (!obj && oldName == o->name) obj = o;
  });
  if (!obj) SSKelAbort(ctx, kNoObject, oldName.c_str(), nullptr);
  // The views are told of the new name while obj->name still holds the old one; the record itself
  // is overwritten after that.
  ssObjChangeNameInAllViews(ctx, obj, newName.c_str());
  std::snprintf(obj->name, sizeof obj->name, "%s", newName.c_str());
  if (obj->type == SSOBJ_CHART) {
    ChartRename(ctx, oldName.c_str(), newName.c_str());
    // Its graphic's chart goes by the object's name: renamed with it, so that the
    // object shows that chart and no second one made under the new name.
    if (obj->instanceId > 0) ssRenameChartInGraphic(ctx, obj->instanceId, oldName.c_str(), newName.c_str());
  }
  if (ssInJavaMode(ctx)) {
    SSJVReportObjects(ctx);
  } else {
    ssKelRepaintAll(ctx);
    tellDialogs(ctx);
  }
  ctx->doc->modified = 1;
  emptyUndoStep(ctx);
  return KV_NULL;
}

KelData SSKelFindGraphicObject(SSX* ctx, KelData name) {
  SSObj* obj = named(ctx, KvIsArray(name) ? element(name, 0) : name);
  // The view goes to the object's first cell. Any answer but 0 means that it could not be brought
  // into view.
  if (GotoPlace(ctx, obj->rng.col1, obj->rng.row1, obj->rng.sheet1, 1) != 0)
    SSKelAbort(ctx, kMacroError, obj->name, XLT("Object not visible in the view"));
  ssRefreshEditLine(ctx);
  ssKelRedisplay(ctx);
  emptyUndoStep(ctx);
  return KV_NULL;
}

// Accepts an object of any type, by name or as the first element of an array.
KelData SSKelRedrawChart(SSX* ctx, KelData name) {
  SSObj* obj = named(ctx, KvIsArray(name) ? element(name, 0) : name);
  obj->flags[3] |= OBJ_F4_REDRAW;
  SSFormatGrObjs(ctx);
  redisplay(ctx, obj);
  RedisplayAllObjs(ctx);
  // The marks come off after the drawing that needed them. With the update mark gone, SSKelGetObjs
  // no longer lists the object as changed.
  obj->flags[3] &= uint8_t(~(OBJ_F4_REDRAW | OBJ_F4_UPDATE));
  return KV_NULL;
}

KelData SSKelLockObjFromDialog(SSX* ctx, KelData name) {
  SSObj* obj = named(ctx, KvIsString(name) ? name : KV_NULL);
  // This mark is separate from OBJ_F1_LOCKED, so it does not stop SSKelDeleteObj.
  obj->flags[1] |= OBJ_F2_DIALOG_LOCK;
  return KV_NULL;
}

KelData SSKelUnLockObjForDialog(SSX* ctx, KelData name) {
  SSObj* obj = named(ctx, KvIsString(name) ? name : KV_NULL);
  // The mark is taken off before DrawGraphs runs, so the drawing already finds the object
  // released.
  obj->flags[1] &= uint8_t(~OBJ_F2_DIALOG_LOCK);
  DrawGraphs(ctx);
  return KV_NULL;
}

// Returns the name in an array of one element, or null when no name could be made. No object is
// created by asking.
KelData SSKelGenNextObjName(SSX* ctx, KelData kind) {
  char name[SSOBJ_NAME_MAX + 1];
  if (!SSGenObjName(ctx, uint32_t(intOf(kind)), name)) return KV_NULL;
  return KvAddStrToArray(KvMakeArray(1), 0, name);
}

// ---- object creation ----------------------------------------------------------------

KelData SSKelDragInsetObj(SSX* ctx, KelData settings, KelData text, KelData id) {
  // The lock is tested before the placement record is touched, so a refused call leaves an earlier
  // placement as it was.
  checkSheetLock(ctx);
  SSObj* p = ssPlacingRecord(ctx);
  if (!p) return KV_NULL;
  // The record is reused from one placement to the next. Its old texts are released and set to
  // null because the lines below fill them just in some cases, and a stale pointer would otherwise
  // be left behind.
  for (char** t : {&p->path, &p->title, &p->macro}) {
    TaskFree(ctx->om.heap, *t);
    *t = nullptr;
  }
  p->name[0] = 0;
  ssObjSetButtonKind(p, 0);
  auto el = [&](int i) { return element(settings, i); };
  std::snprintf(p->name, sizeof p->name, "%s", bounded(el(0)).c_str());
  p->type = uint32_t(intOf(el(1)));
  // The property comes as a word here and not as a number. A value that is not a text stores 0,
  // the unset state that storedProperty later reads as 1.
  ssObjSetProperty(p, KvIsString(el(2)) ? getObjPropertyFromToken(ctx, bounded(el(2)).c_str()) & 15 : 0);
  ssObjSetFlag(p, 0, OBJ_F1_HIDDEN, intOf(el(3)) & 1);
  ssObjSetFlag(p, 0, OBJ_F1_LOCKED, intOf(el(4)) & 1);
  ssObjSetFlag(p, 3, OBJ_F4_LINKED, intOf(el(5)) & 1);
  ssObjSetFlag(p, 1, OBJ_F2_PRINT, intOf(el(6)) & 1);
  const bool button = p->type == SSOBJ_BUTTON;
  // A path is kept for linked objects and for buttons; for other objects element 7 is ignored.
  if ((ssObjLinked(p) || button) && present(el(7))) p->path = ssObjStrCopy(ctx, bounded(el(7)).c_str());
  if (ssObjLinked(p) && !button) p->docType = uint16_t(RecognizeFile(p->path ? p->path : ""));
  else p->docType = p->type == SSOBJ_GRAPHICS && present(id) ? 201 : 166;
  if (present(el(8))) p->macro = ssObjStrCopy(ctx, bounded(el(8)).c_str());
  // The type has to be set by now because the generated name depends on it, and the name has to be
  // there before the title below, which falls back on it.
  if (!*p->name) SSGenObjName(ctx, p->type, p->name);
  if (button) {
    p->title = ssObjStrCopy(ctx, present(el(10)) ? bounded(el(10)).c_str() : p->name);
    ssObjSetButtonKind(p, pictureKind(p->path));
  }
  // A chart has the separate text argument in its path field, in place of anything stored there
  // from the settings.
  if (p->type == SSOBJ_CHART) {
    TaskFree(ctx->om.heap, p->path);
    p->path = ssObjStrCopy(ctx, bounded(text).c_str());
  }
  // An instance of -1 stands for none.
  p->instanceId = present(id) ? intOf(id) : -1;
  p->x = p->y = -1;
  p->width = p->height = 1;
  // These types are created at once from the record. The others, charts among them, wait for a
  // frame from the user.
  if (p->type == SSOBJ_GRAPHICS || button || p->type == SSOBJ_SHEET || p->type == SSOBJ_DEDIR) {
    ssCreateGraphicObjNow(ctx, p);
    // The record outlives the object just made, so the instance it used is taken out again.
    p->instanceId = -1;
    ssKelRedisplay(ctx);
    return KV_NULL;
  }
  // The user draws the rectangle: drag mode 4 places the object.
  SSDragState& drag = ssDragState(ctx);
  drag.mode = 4;
  drag.frameKind = p->type == SSOBJ_CHART ? 2 : 0;
  // In Java mode the client is asked to select the frame, so the status line and the pointer on
  // this side are left alone.
  if (ssInJavaMode(ctx)) {
    SSJavaNotifyStrokeSelectMode(ctx, p->type);
    return KV_NULL;
  }
  SSStatusMessage(ctx, p->type == SSOBJ_CHART ? XLT("Click and drag to create chart")
                                              : XLT("Click and drag to create object"));
  SSChangePointer(ctx, p->type == SSOBJ_CHART ? 14 : 7, nullptr);
  return KV_NULL;
}

// Leaves the placement a macro started: the object waiting for its frame is dropped
// with the frame mode, and the status line and pointer come back.
KelData SSKelInitStrokeSelectMode(SSX* ctx) {
  SSDragState& drag = ssDragState(ctx);
  // Other drag modes belong to other work and are not disturbed.
  if (drag.mode != 4) return KV_NULL;
  // Only an object still being placed goes: a finished object that happens to carry
  // the placement's name is the user's.
  if (SSObj* p = ssPlacingRecord(ctx); p && *p->name)
    if (SSObj* obj = GetNamedObj(ctx, p->name); obj && ssObjIncomplete(obj)) ssHandleHideDeleteObj(ctx, obj, 1);
  drag.mode = 0;
  SSStatusMessage(ctx, "");
  SSResetPointer(ctx, nullptr);
  // Sends the pointer change to the display now instead of leaving it in the output buffer. It
  // needs an open display, which a run without windows does not have.
  if (KvDisplayIsOpen()) gdk_flush();
  return KV_NULL;
}

// The settings have an order of their own, not that of ssGetObjInfo: type, name, path, then
// position and size in elements 3 to 6, with a button's macro at 9 and its title at 17.
KelData SSKelInsetObj(SSX* ctx, KelData settings) {
  checkSheetLock(ctx);
  auto el = [&](int i) { return element(settings, i); };
  const uint32_t type = uint32_t(intOf(el(0)));
  const bool button = type == SSOBJ_BUTTON;
  char name[SSOBJ_NAME_MAX + 1];
  std::snprintf(name, sizeof name, "%s", bounded(el(1)).c_str());
  if (!*name && !SSGenObjName(ctx, type, name)) return KV_NULL;
  const std::string path = KvIsString(el(2)) ? bounded(el(2)) : "";
  // The placement record lends its linked flag, filter macro and picture kind.
  const SSObj* p = ssPlacingRecord(ctx);
  // Without a placement record the object gets no picture kind, no link and no filter macro. A
  // button with a path of its own takes its kind from that file instead.
  int kind = p ? ssObjButtonKind(p) : 0;
  std::string macro, title;
  if (button) {
    macro = bounded(el(9));
    title = present(el(17)) ? bounded(el(17)) : name;
    if (!path.empty()) kind = pictureKind(path.c_str());
  }
  // A button has document type 206 whatever its picture is. Other objects take the type recognised
  // from their file, or 166 when they have none.
  const int docType = button ? 206 : path.empty() ? 166 : RecognizeFile(path.c_str());
  const Coord cell = ctx->curWin ? ctx->curWin->openCell : Coord{0, 0, 0};
  SSObj* obj = SSCreateObjFull(ctx, name, type, path.empty() ? nullptr : path.c_str(), p && ssObjLinked(p) ? 1 : 0,
                               macro.empty() ? nullptr : macro.c_str(), p ? p->filterMacro : nullptr, intOf(el(3)),
                               intOf(el(4)), intOf(el(5)), intOf(el(6)), button ? title.c_str() : nullptr, kind, -1,
                               cell, KV_NULL, docType, 0);
  if (!obj) return KV_NULL;
  tellDialogs(ctx);
  emptyUndoStep(ctx);
  ssKelRedisplay(ctx);
  return KV_NULL;
}

// Code 1300 makes a linked object from [file, type, macro, filter, datum]. Code 1301 makes an
// unlinked one and has an open flag at element 4, which moves the datum to element 5. The result
// is the new object's uid, or null if none was made.
KelData ssInsertInset(SSX* ctx, int code, KelData args) {
  checkSheetLock(ctx);
  if (!KvIsString(element(args, 0))) SSKelAbort(ctx, kMacroError, nullptr, XLT("Invalid filename"));
  const std::string file = bounded(element(args, 0));
  const int docType = intOf(element(args, 1));
  const std::string macro = KvIsString(element(args, 2)) ? bounded(element(args, 2)) : "";
  const std::string filter = KvIsString(element(args, 3)) ? bounded(element(args, 3)) : "";
  const int open = code == 1301 ? intOf(element(args, 4)) : 0;
  const KelData datum = element(args, code == 1300 ? 4 : 5);
  const uint32_t type = ssObjTypeFromDocType(ctx, docType);
  char name[SSOBJ_NAME_MAX + 1];
  if (!SSGenObjName(ctx, type, name)) return KV_NULL;
  const Coord cell = ctx->curWin ? ctx->curWin->openCell : Coord{0, 0, 0};
  // The object starts at the open cell's position, and its size is passed as 0 by 0.
  const SSRect at = SSCvtCellToDocLoc(ctx, cell);
  SSObj* obj = SSCreateObjFull(ctx, name, type, file.c_str(), code == 1300 ? 1 : 0, macro.empty() ? nullptr : macro.c_str(),
                               filter.empty() ? nullptr : filter.c_str(), at.x, at.y, 0, 0, nullptr, 0, -1, cell,
                               datum, docType, open);
  if (!obj) return KV_NULL;
  const int uid = int(obj->uid);
  if (code == 1301 && open) ssDoOpenInsetObject(ctx, obj, 0);
  if (ssInJavaMode(ctx)) ssJavaObjStatusNotify(ctx, obj->name);
  ssKelRedisplay(ctx);
  return KvMakeIntData(uid);
}

// With reformat at 0 a new button is made at the open cell. Otherwise the button of the given name
// is changed to match the arguments, and the sheet lock is not tested. Both ways return the
// button's uid.
KelData SSKelInsertButton(SSX* ctx, KelData args, KelData reformat) {
  const bool again = intOf(reformat) != 0;
  if (!again) checkSheetLock(ctx);
  char generated[SSOBJ_NAME_MAX + 1] = "";
  std::string name;
  if (KvIsString(element(args, 0))) name = bounded(element(args, 0));
  else if (SSGenObjName(ctx, SSOBJ_BUTTON, generated)) name = generated;
  const std::string title = KvIsString(element(args, 1)) ? bounded(element(args, 1)) : name;
  if (!KvIsString(element(args, 2))) SSKelAbort(ctx, kMacroError, nullptr, XLT("Invalid macro name"));
  const std::string macro = bounded(element(args, 2));
  std::string picture;
  if (KvIsString(element(args, 3))) {
    picture = bounded(element(args, 3));
    if (RecognizeFile(picture.c_str()) != 206) SSKelAbort(ctx, kMacroError, picture.c_str(), XLT("not a bitmap file"));
    // The path is made absolute so that it does not depend on the working directory later. Joining
    // can lengthen it, hence the second cut to the field size.
    picture = absolutePath(picture).substr(0, kTextMax);
  }
  if (!again) {
    const Coord cell = ctx->curWin ? ctx->curWin->openCell : Coord{0, 0, 0};
    const SSRect at = SSCvtCellToDocLoc(ctx, cell);
    SSObj* obj = SSCreateObjFull(ctx, name.c_str(), SSOBJ_BUTTON, picture.empty() ? nullptr : picture.c_str(),
                                 picture.empty() ? 0 : 1, macro.c_str(), nullptr, at.x, at.y, 0, 0, title.c_str(),
                                 picture.empty() ? 0 : 1, -1, cell, KV_NULL, 206, 0);
    if (!obj) return KV_NULL;
    if (ssInJavaMode(ctx)) ssJavaObjStatusNotify(ctx, obj->name);
    ssKelRedisplay(ctx);
    return KvMakeIntData(int(obj->uid));
  }
  SSObj* obj = GetNamedObj(ctx, name.c_str());
  if (!obj) unknown(ctx, name.c_str());
  int changes = 0;
  // Each text is compared before it is replaced, so a call that repeats the present values leaves
  // the count at 0 and the document unmodified.
  if (title != (obj->title ? obj->title : "")) setText(ctx, &obj->title, title), ++changes;
  if (macro != (obj->macro ? obj->macro : "")) setText(ctx, &obj->macro, macro), ++changes;
  if (!picture.empty()) {
    ssObjSetFlag(obj, 3, OBJ_F4_LINKED, true);
    obj->appType = 8;
    // A button that had no picture needs its inset object created before a file can be read into
    // it. One that already shows a bitmap just reads the new file, and does so when the path
    // differs.
    if (ssObjButtonKind(obj) == 0) {
      ssObjSetButtonKind(obj, 1);
      if (!ssCreateInsetObj(ctx, obj, picture.c_str()))
        SSKelAbort(ctx, kMacroError, name.c_str(), XLT("Failed to create bitmap for button"));
      setText(ctx, &obj->path, picture);
      ssReadInsetObj(ctx, obj, obj->path);
      ++changes;
    } else if (ssObjButtonKind(obj) == 1 && picture != (obj->path ? obj->path : "")) {
      setText(ctx, &obj->path, picture);
      ssReadInsetObj(ctx, obj, obj->path);
      ++changes;
    }
  } else {
    // Leaving the picture out of a reformat takes it away: the inset object is destroyed, the path
    // is dropped and the button goes back to kind 0.
    if (ssObjButtonKind(obj) == 1) {
      ssDestroyInsetObj(ctx, obj);
      TaskFree(ctx->om.heap, obj->path);
      obj->path = nullptr;
      ++changes;
    }
    ssObjSetButtonKind(obj, 0);
    ssObjSetFlag(obj, 3, OBJ_F4_LINKED, false);
  }
  if (changes) {
    ctx->doc->modified = 1;
    obj->flags[3] |= OBJ_F4_UPDATE;
    redisplay(ctx, obj);
    if (ctx->curWin) ssSetObjsReFormatOnSheet(ctx, ssObjSheet(obj));
  }
  return KvMakeIntData(int(obj->uid));
}

KelData SSKelSetButtonTitle(SSX* ctx, KelData name, KelData title) {
  SSObj* obj = named(ctx, KvIsString(name) ? name : KV_NULL);
  if (obj->type != SSOBJ_BUTTON) SSKelAbort(ctx, kMacroError, nullptr, XLT("Not a button object"));
  // A null title gives an empty label here, whereas SSKelSetObjInfo puts the object's name in its
  // place.
  setText(ctx, &obj->title, bounded(title));
  redisplay(ctx, obj);
  return KV_NULL;
}

KelData SSKelGetButtonTitle(SSX* ctx, KelData name) {
  SSObj* obj = named(ctx, KvIsString(name) ? name : KV_NULL);
  if (obj->type != SSOBJ_BUTTON) SSKelAbort(ctx, kMacroError, nullptr, XLT("Not a button object"));
  return KvAddStrToArray(KvMakeArray(1), 0, obj->title ? obj->title : "");
}

KelData SSKelOpenInsetObject(SSX* ctx, KelData name) {
  SSObj* obj = named(ctx, name);
  return KvMakeIntData(ssDoOpenInsetObject(ctx, obj, 1));
}

// Returns [datum, info], the pair that SSKelSetInsetInfo takes back. The datum identifies the
// object and its source, and the info describes how it is shown.
KelData SSKelGetInsetInfo(SSX* ctx, KelData name) {
  if (!KvIsString(name)) unknown(ctx, nullptr);
  SSObj* obj = named(ctx, name);
  KelData datum;
  if (obj->type == SSOBJ_CHART) {
    KelData info = ssChartAreaInfo(obj);
    datum = ssMakeKvInsetObjP(ctx, obj, info);
    // The chart's area info belongs to this function and is released once the datum has been built
    // from it.
    KvFreeData(info);
  } else {
    // The stored source info is copied because the datum goes out to the macro while the object
    // keeps its own.
    datum = obj->sourceInfo ? KvCopyData(obj->sourceInfo) : ssMakeKvInsetObjP(ctx, obj, KV_NULL);
  }
  KelData units = KvMakeArray(4);
  units = KvAddIntToArray(units, 0, 1000);
  units = KvAddIntToArray(units, 1, 1);
  units = KvAddIntToArray(units, 2, 0);
  units = KvAddStrToArray(units, 3, "mils");
  KelData dest = KvMakeArray(4);
  dest = KvAddIntToArray(dest, 0, 0);
  dest = KvAddIntToArray(dest, 1, 0);
  dest = KvAddIntToArray(dest, 2, obj->dstWidth);
  dest = KvAddIntToArray(dest, 3, obj->dstHeight);
  // Elements 6 to 10 are the ones SSKelSetInsetInfo reads back: the two scales, the clip mode and
  // the two flags. Elements that are not set below stay empty.
  KelData info = KvMakeArray(17);
  info = KvAddArrayToArray(info, 0, units);
  info = KvAddArrayToArray(info, 1, dest);
  info = KvAddFloatToArray(info, 6, obj->xScale);
  info = KvAddFloatToArray(info, 7, obj->yScale);
  info = KvAddIntToArray(info, 8, ssObjClipMode(obj));
  info = KvAddIntToArray(info, 9, obj->flags[2] & OBJ_F3_PROPORTIONAL ? 1 : 0);
  info = KvAddIntToArray(info, 10, obj->flags[2] & OBJ_F3_CENTERED ? 1 : 0);
  info = KvAddIntToArray(info, 12, 1);
  info = KvAddIntToArray(info, 14, 0);
  KelData out = KvAddArrayToArray(KvMakeArray(2), 0, datum);
  return KvAddArrayToArray(out, 1, info);
}

KelData SSKelSetInsetInfo(SSX* ctx, KelData args) {
  const KelData datum = element(args, 0), info = element(args, 1);
  // The object is found by the datum's application type and uid, not by name, so a renamed object
  // is still reached.
  const int appType = intOf(element(datum, 0)), uid = intOf(element(datum, 1));
  SSObj* obj = GetObjFromUID(ctx, uint32_t(uid), appType);
  if (!obj) {
    char text[160];
    std::snprintf(text, sizeof text, XLT("Object with uid = %d, appid = %d not found"), uid, appType);
    SSKelAbort(ctx, kMacroError, nullptr, text);
  }
  // Without an info array nothing is changed, not even the stored source.
  if (!KvIsArray(info)) return KV_NULL;
  // The count begins at 1 because the source datum is replaced in every case, so the object is
  // marked and drawn even when no other setting differs.
  int changes = 1;
  if (obj->sourceInfo) KvFreeData(obj->sourceInfo);
  obj->sourceInfo = KvCopyData(datum);
  // A datum that describes its source asks for the sheet to be measured again.
  if (present(element(datum, 2))) ssForgetInsetFirstPage(ctx);
  for (int i : {6, 7}) {
    const KelData z = element(info, i);
    if (!KvIsNumber(z)) continue;
    const double v = KvFloatFromDataPtr(z);
    // A scale outside 1 to 499 is passed over and the old one stays: 499 is taken, 500 and 0.5 are
    // not.
    if (v < 1 || v > 499) continue;
    double& scale = i == 6 ? obj->xScale : obj->yScale;
    if (scale != v) scale = v, ++changes;
  }
  const KelData mode = element(info, 8);
  // The value -1 means leave the mode alone, which is also the outcome for a text that is none of
  // the three. A number keeps its low four bits and anything above 2 becomes 0: 17 gives 1, while
  // 19 gives 3 and so 0.
  int clip = -1;
  if (KvIsString(mode)) {
    const std::string m = KvStrPtrFromDataPtr(mode);
    clip = m == "clip to fit" ? 0 : m == "scale to fit" ? 1 : m == "scale if clips" ? 2 : -1;
  } else if (KvIsNumber(mode)) {
    clip = KvIntFromDataPtr(mode) & 15;
    if (clip > 2) clip = 0;
  }
  if (clip >= 0 && clip != ssObjClipMode(obj)) ssObjSetClipMode(obj, clip), ++changes;
  for (auto [i, bit] : {std::pair{9, OBJ_F3_PROPORTIONAL}, std::pair{10, OBJ_F3_CENTERED}}) {
    if (!present(element(info, i))) continue;
    const bool on = intOf(element(info, i)) != 0;
    if (on != bool(obj->flags[2] & bit)) ssObjSetFlag(obj, 2, uint8_t(bit), on), ++changes;
  }
  if (changes) {
    obj->flags[3] |= OBJ_F4_UPDATE;
    redisplay(ctx, obj);
  }
  return KV_NULL;
}

// ---- the placed documents' own tasks ----------------------------------------------

namespace {

// A document opened in a task of its own, as the sheet that asked must hear of it.
struct OpenedDocument {
  // The task number alone is not enough to find the sheet again, because the number may belong to
  // another task by the time the document closes. The uid beside it settles that.
  int sheetTask;
  int32_t sheetUid;
  std::string path;
  struct timespec modified;
};

struct timespec modifiedTime(const std::string& path) {
  // A file that cannot be examined gets the zero time, so a document that first comes into being
  // during the editing also counts as changed.
  struct stat st{};
  if (stat(path.c_str(), &st) != 0) return {};
  return st.st_mtim;
}

// A file notice as the host's tasks send them: the code, then the path.
void tellSheet(const OpenedDocument& d, int32_t code) {
  // The code takes the first four bytes in the machine's own order, then come the path and a
  // closing zero: for "/a/b" that is 4 + 4 + 1 = 9 bytes. A message above the size limit is not
  // sent.
  std::string message(sizeof code, '\0');
  std::memcpy(message.data(), &code, sizeof code);
  message += d.path;
  message.push_back('\0');
  if (message.size() <= KV_MES_MAX) KvSendMes(d.sheetTask, KV_MES_APP, message.data(), message.size());
}

void documentTaskEnded(int, int, void* data) {
  // The record allocated in ssStartInsetObjMacro is owned here from the first line on, so it is
  // released on the early return too.
  std::unique_ptr<OpenedDocument> d(static_cast<OpenedDocument*>(data));
  const KvTask* sheet = TaskInfo(d->sheetTask);
  // If the sheet's task has ended, or its number now belongs to another task, nobody is told.
  if (!sheet || sheet->uid != d->sheetUid) return;
  // What the task saved is read back before the object is unlocked.
  const struct timespec now = modifiedTime(d->path);
  // Any difference in the time counts, an earlier one as well.
  if (now.tv_sec != d->modified.tv_sec || now.tv_nsec != d->modified.tv_nsec) tellSheet(*d, 4);
  tellSheet(*d, 6);
}

struct Editor {
  int32_t appKind;
  const char* main;
  const char* titleOption;
};

}  // namespace

// Takes the start macro at element 0, the document type at 1, the file at 2 and the title at 4,
// and returns the uid of the task it starts. Each check that can refuse the call runs before a
// task is started.
KelData ssStartInsetObjMacro(KelData args) {
  constexpr const char* kMacro = "ss_start_inset_obj$";
  auto element = [&](int i) { return KvIsArray(args) && i < KvArraySize(args) ? KvArrayElement(args, i) : KV_NULL; };
  // Unlike bounded(), this does not cut the text at the field size, and it reads a number as
  // empty.
  auto textAt = [&](int i) { return KvIsString(element(i)) ? std::string(KvStrPtrFromDataPtr(element(i))) : std::string(); };
  const std::string startMacro = textAt(0), file = textAt(2), title = textAt(4);
  if (file.empty()) KelStrAbort(4135, "no document to open", kMacro);
  // The document's macro runs in the started task only while documents' macros may.
  if (!startMacro.empty() && !KvSSDocumentMacros()) KelStrAbort(KEL_MACRO_REFUSED, "macro calls from documents are switched off", kMacro);
  const int docType = KvIsNumber(element(1)) ? KvIntFromDataPtr(element(1)) : 0;
  const KelData docArg = KvMakeIntData(docType);
  uintptr_t app = 0;
  const bool known = KelCallByName("KV_APP_TYPE_FROM_DOC_TYPE@", &app, 1, docArg) == 0;
  // A failed call or a result that is not an immediate value gives type 0. No branch below matches
  // that, so main stays null and the macro ends with the missing function error.
  const int appType = known && KvIsImmediate(app) ? KvImmediateValue(app) : 0;
  KvFreeData(app);
  KvFreeData(docArg);
  // The application types whose editors the host loads: 3 the sheet, 2 and 8 the
  // graphics module, 1 the Dedir module.
  Editor editor{};
  void (*main)(int, char**) = nullptr;
  std::string module;
  if (appType == 3) {
    editor = {KV_APP_SS, "SSthimble", "-T"};
    main = SSthimble;
    module = KvModulePath("libsheet");
  } else if (appType == 1 || appType == 2 || appType == 8) {
    const int number = appType == 1 ? KV_SHLIB_WORDS : KV_SHLIB_GRAPHICS;
    editor = appType == 1 ? Editor{KV_APP_WP, "WPthimble", "-T"} : Editor{KV_APP_GE, "GEthimble", "-N"};
    const KvShlibEntry* table = KvLoadShlib(number, kMacro);
    // The module has to be loaded before its entry can be looked up; if loading fails, main stays
    // null and the check below reports it.
    main = table ? reinterpret_cast<void (*)(int, char**)>(KvModuleEntry(table, editor.main)) : nullptr;
    module = KvModulePath(appType == 1 ? "libwords" : "libgraphics");
  }
  if (!main) KelStrAbort(KEL_NO_SUCH_FUNCTION, "no such function", kMacro);
  // Built like a command line, with the module in the place of the program name. A sheet with the
  // title Q1 and a start macro gives: module, -f, file, -T, Q1, -M, macro.
  std::vector<std::string> words{module, appType == 3 ? "-f" : "-v", file};
  if (!title.empty()) words.insert(words.end(), {editor.titleOption, title});
  // The started application runs it once the document is open.
  if (!startMacro.empty()) words.insert(words.end(), {"-M", startMacro});
  // When there is no current spreadsheet task, the calling task itself is taken as the one that
  // asked.
  const int sheetTask = KvCurSSTask() > 0 ? KvCurSSTask() : RuveMyPid();
  const KvTask* sheet = TaskInfo(sheetTask);
  if (!sheet) KelStrAbort(4135, "no task to open the document for", kMacro);
  KvTask task;
  task.appKind = editor.appKind;
  task.name = editor.main;
  task.parentUid = sheet->uid;
  // The file's time is taken before the editor starts, so a save made in it shows as a difference
  // later. Once the task has started, this record belongs to documentTaskEnded.
  auto* opened = new OpenedDocument{sheetTask, sheet->uid, file, modifiedTime(file)};
  const int pid = KvStartTaskBeside(task, sheetTask, main, words, documentTaskEnded, opened);
  if (pid < 0) {
    // No task was started, so the end callback cannot release the record and it has to be done
    // here.
    delete opened;
    KelStrAbort(4135, "no free task slot", kMacro);
  }
  // The object is locked while its document is edited there.
  tellSheet(*opened, 18);
  // The answer is the task's uid, not its number.
  return KvMakeIntData(TaskInfo(pid)->uid);
}

KelData ssxDestroyMacro(KelData args) {
  // The id may come bare or as the first element of an array.
  const KelData id = KvIsArray(args) && KvArraySize(args) > 0 ? KvArrayElement(args, 0) : args;
  SSX* ctx = nullptr;
  // Only a context made for an object goes: a task's own is freed with its task.
  if (KvIsNumber(id) && SSGetSSXFromUid(KvIntFromDataPtr(id), &ctx) == 0 && ctx && ctx->secondary)
    SSFreeSSXbyUID(KvIntFromDataPtr(id));
  // The answer is 0 whether or not a context was released.
  return KvMakeIntData(0);
}

// A file dropped on the window is inserted as an inset.
[[maybe_unused]] const bool kInsertInsetInstalled = (SSMacroHook.insertInset = ssInsertInset, true);
