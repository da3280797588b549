// The object, inset, link and picture built-ins. The editing layer's object and
// inset operations answer 0 or a message number and leave their texts in the
// instance's pending error texts; a non-zero answer becomes the macro's error with
// those texts.
#include "wpkelobj.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "kvhostsvc.h"
#include "kvmsgcat.h"
#include "wpbead.h"
#include "wpcall.h"
#include "wpexecute.h"
#include "wpfldstruct.h"
#include "wpformats.h"
#include "wpinset.h"
#include "wpinsetopen.h"
#include "wplink.h"
#include "wpnames.h"
#include "wpobject.h"
#include "wpput.h"
#include "wpselect.h"
#include "wpundo.h"
#include "xlt.h"

using namespace wpformat;

namespace {

// Serves a family of macro built-ins by numeric code: WpKelObjectHandler looks the code up in
// kRows and gives back a handler, which unpacks its KelData arguments, calls the editing layer and
// answers a macro value or null. Operations that report a status pass it through check, which
// raises the macro error, so a value is answered only after success. The picture format pair works
// on the selected bead itself, and its setter edits a copy inside one undo step. The links record
// becomes nested arrays through a recursive conversion. Null and non-string arguments read as an
// empty text.
std::string text(KelData v) {
  const char* s = KvIsString(v) ? KvStrPtrFromDataPtr(v) : nullptr;
  return s ? s : "";
}
// A null argument counts as 0, which openInset then rejects because bead indexes start at 1 there.
int integer(KelData v) { return KvIsNullWord(v) ? 0 : KvIntFromDataPtr(v); }
bool boolean(KelData v) { return !KvIsNullWord(v) && KvBoolFromDataPtr(v); }
// Macro truth as an integer: true is -1, not 1.
KelData truth(bool v) { return KvMakeIntData(v ? -1 : 0); }
// Turns an empty text into null, so WpKelAbort is given either a text with content or none at all.
const char* orNull(const char* s) { return s && *s ? s : nullptr; }

void clearEol(WPX* wp) { wp->eolRequest = wp->eolShown = 0; }

// The operation's status as the macro's error, with the pending texts it left.
void check(WPX* wp, int status) {
  // Callers rely on a non-zero status not coming back from here: the statements after check run
  // only on success.
  if (status != 0) WpKelAbort(status, orNull(wp->errorContext), orNull(wp->errorText));
}

// ---- objects ---------------------------------------------------------------------------------------

KelData objectsList(WPX* wp, int, const KelData*) { return WpKelGetObjectsList(wp); }

KelData objectIsReferenced(WPX* wp, int, const KelData* a) {
  // Handed to the macro just as the call set it, without the -1 that truth gives.
  int referenced = 0;
  check(wp, WpKelObjectIsReferenced(wp, text(a[0]).c_str(), &referenced));
  return KvMakeIntData(referenced);
}

KelData newObjectName(WPX* wp, int, const KelData*) {
  char name[64];
  WpGenerateNewObjectName(wp, name, sizeof name);
  return KvMakeStrData(-1, name);
}

KelData addObject(WPX* wp, int, const KelData* a) {
  check(wp, WpKelAddObject(wp, text(a[0]).c_str(), text(a[1]).c_str()));
  return KV_NULL;
}

KelData deleteObject(WPX* wp, int, const KelData* a) {
  check(wp, WpDeleteObject(wp, text(a[0]).c_str(), false));
  return KV_NULL;
}

// An object that holds no document of its own is written as the graphic it is.
KelData saveObject(WPX* wp, int, const KelData* a) {
  // Both arguments are copied once because the fallback below needs them a second time.
  const std::string name = text(a[0]), path = text(a[1]);
  int status = WpSaveObject(wp, name.c_str(), path.c_str());
  if (status == WP_INSET_ERR_NO_OBJECT) {
    // Drops the texts of the first attempt, so that a failure of the second is not reported with
    // them. Any other status skips this branch and keeps its own texts.
    WpClearError(wp);
    status = WpSaveGraphics(wp, name.c_str(), path.c_str());
  }
  check(wp, status);
  return KV_NULL;
}

KelData convertObject(WPX* wp, int, const KelData* a) {
  check(wp, WpConvertObject(wp, text(a[0]).c_str()));
  return KV_NULL;
}

KelData objectName(WPX* wp, int, const KelData* a) {
  check(wp, WpKelObjectName(wp, text(a[0]).c_str(), text(a[1]).c_str()));
  return KV_NULL;
}

KelData objectFilterMacro(WPX* wp, int, const KelData* a) {
  check(wp, WpKelObjectFilterMacro(wp, text(a[0]).c_str(), text(a[1]).c_str()));
  return KV_NULL;
}

KelData objectLaunchMacro(WPX* wp, int, const KelData* a) {
  check(wp, WpKelObjectLaunchMacro(wp, text(a[0]).c_str(), text(a[1]).c_str()));
  return KV_NULL;
}

KelData objectAllowUnreferenced(WPX* wp, int, const KelData* a) {
  check(wp, WpKelObjectAllowUnreferenced(wp, text(a[0]).c_str(), boolean(a[1])));
  return KV_NULL;
}

KelData objectTempFile(WPX* wp, int, const KelData* a) {
  check(wp, WpSetObjectTempFile(wp, text(a[0]).c_str(), text(a[1]).c_str()));
  return KV_NULL;
}

// ---- insets ---------------------------------------------------------------------------------------

KelData openInset(WPX* wp, int, const KelData* a) {
  // Valid indexes run from 1 to numBeads - 1. With numBeads 10, bead 9 is opened, while 0, 10 and
  // a null argument end in WP_INSET_ERR_NO_INSET without a call to WpOpenInset.
  const int bead = integer(a[0]);
  int task = -1;
  // A bead index from a macro is checked before the editing layer reads the bead.
  check(wp, bead < 1 || bead >= wp->numBeads ? int(WP_INSET_ERR_NO_INSET) : WpOpenInset(wp, bead, &task));
  return KvMakeIntData(task);
}

KelData openNamedObject(WPX* wp, int, const KelData* a) {
  int task = -1;
  check(wp, WpOpenNamedLocalObject(wp, text(a[0]).c_str(), &task));
  return KvMakeIntData(task);
}

// The inserting function is a template argument, so one body serves codes 2431, 2432 and 2471, and
// each instance still has the plain handler signature that kRows stores.
template <int (*Insert)(WPX*, const char*, int*)>
KelData insertLocal(WPX* wp, int, const KelData* a) {
  clearEol(wp);
  int task = -1;
  check(wp, Insert(wp, text(a[0]).c_str(), &task));
  return KvMakeIntData(task);
}

// The macro always sees the built-in's name and a message.
KelData insertGraphics(WPX* wp, int, const KelData* a) {
  clearEol(wp);
  const int status = WpInsertLocalGraphicsFromGrPtr(wp, a[0], text(a[1]).c_str(), boolean(a[2]));
  if (status != 0) {
    // Only empty texts are filled in, so a more exact one left by the operation wins. This has to
    // come before check, which reads both texts.
    if (!*wp->errorContext) WpSetErrorBuffer(wp->errorContext, "WP_INSERT_GR_FROM_GFX@");
    if (!*wp->errorText) WpSetErrorBuffer(wp->errorText, KvGetStr(status));
  }
  check(wp, status);
  return KV_NULL;
}

// ---- links ------------------------------------------------------------------------------------------

KelData linkFileList(WPX* wp, int, const KelData*) { return WpKelGetLinkFileList(wp); }

KelData setLinkFileList(WPX* wp, int, const KelData* a) {
  check(wp, WpKelSetLinkFileList(wp, a[0]));
  return KV_NULL;
}

KelData changeLinkInfo(WPX* wp, int, const KelData* a) {
  check(wp, WpKelChangeLinkInfo(wp, integer(a[0]), a[1]));
  return KV_NULL;
}

KelData localizeInset(WPX* wp, int, const KelData* a) {
  check(wp, WpKelLocalizeInset(wp, integer(a[0]), boolean(a[1]), text(a[2]).c_str()));
  return KV_NULL;
}

KelData localizeAllInsets(WPX* wp, int, const KelData* a) {
  check(wp, WpKelLocalizeAllInsets(wp, boolean(a[0]), text(a[1]).c_str()));
  return KV_NULL;
}

KelData docLinksInfo(WPX* wp, int, const KelData*) {
  // The record is owned here. It is converted while it still exists and freed before check,
  // because check does not return on a failure and the record would then be lost.
  WpDocLinksInfo* info = WpNewDocLinksInfo();
  const int status = WpGetDocLinksInfo(wp, info);
  KelData v = status == 0 ? WpDocLinksInfoToKel(info) : KV_NULL;
  WpFreeDocLinksInfo(info);
  check(wp, status);
  return v;
}

// ---- the document as a child -----------------------------------------------------------------------

KelData isChild(WPX* wp, int, const KelData*) { return truth(wp->childObject || wp->childLink); }
KelData isChildObject(WPX* wp, int, const KelData*) { return truth(wp->childObject); }
KelData isChildLink(WPX* wp, int, const KelData*) { return truth(wp->childLink); }
KelData parentDocName(WPX* wp, int, const KelData*) {
  // The temporary that c_str points into lives until the end of the full expression, long enough
  // for the value to be made from it.
  return KvMakeStrData(-1, WpGetParentDocNameForChild(wp).c_str());
}

// ---- pictures ------------------------------------------------------------------------------------------

KelData bitmapFormat(WPX* wp, int, const KelData*) { return WpKelGetBitmapFormat(wp); }
KelData setBitmapFormat(WPX* wp, int, const KelData* a) {
  clearEol(wp);
  WpKelSetBitmapFormat(wp, a[0]);
  return KV_NULL;
}

struct Row {
  int code;
  WpKelHandler fn;
};
// Must stay in ascending order of code, since WpKelObjectHandler searches it by halves. A row
// added out of order can be missed, or can hide others.
const Row kRows[] = {
    {2265, setBitmapFormat},
    {2266, bitmapFormat},
    {2392, openInset},
    {2393, linkFileList},
    {2394, setLinkFileList},
    {2397, changeLinkInfo},
    {2398, localizeInset},
    {2399, localizeAllInsets},
    {2408, docLinksInfo},
    {2428, parentDocName},
    {2431, insertLocal<WpInsertLocalMacro>},
    {2432, insertLocal<WpInsertLocalEquation>},
    {2433, objectIsReferenced},
    {2434, objectsList},
    {2435, addObject},
    {2436, deleteObject},
    {2437, saveObject},
    {2438, convertObject},
    {2439, objectName},
    {2440, objectFilterMacro},
    {2441, objectLaunchMacro},
    {2442, objectAllowUnreferenced},
    {2443, objectTempFile},
    {2444, isChild},
    {2445, isChildObject},
    {2446, isChildLink},
    {2447, newObjectName},
    {2450, openNamedObject},
    {2471, insertLocal<WpInsertLocalQuery>},
    {2498, insertGraphics},
};

// The picture bead of the selection, 0 when none.
int selectedBitmap(WPX* wp) {
  // The class of the bead is not looked at, so both callers test for ED_BITMAP themselves. Bead 0
  // is free to mean "none" because an index must be above 0 to pass.
  const int b = WpHaveGraphicSelected(wp);
  return b > 0 && b < wp->numBeads ? b : 0;
}

bool bit(uint8_t byte, int n) { return (byte >> n) & 1; }
// Sets or clears bit n and leaves the other seven alone: 0x05 with bit 1 on gives 0x07, and 0x07
// with bit 0 off gives 0x06. The cast narrows the int result back to a byte.
uint8_t withBit(uint8_t byte, int n, bool on) { return uint8_t(on ? byte | (1u << n) : byte & ~(1u << n)); }

}  // namespace

KelData WpKelGetBitmapFormat(WPX* wp) {
  const int b = selectedBitmap(wp);
  if (!b || WpClassOf(wp, b) != ED_BITMAP) return KV_NULL;
  const auto* p = WpBead<EdBitmapBead>(wp, b);
  // Elements 0 to 11 are the attributes that WpKelSetBitmapFormat takes back; 12 to 15 are the
  // picture's own area and are only reported.
  KelData v = KvMakeArray(16);
  // The clip mode is a three-bit field inside bitmapFlags, so it is shifted down before the mask.
  v = KvWriteArray(v, GA_CLIPMODE, KvMakeIntData((p->bitmapFlags >> ED_BM_CLIP_SHIFT) & 7));
  v = KvWriteArray(v, GA_PROPORTIONALSCALING, KvMakeBoolData((p->bitmapFlags2 & ED_BM2_PROPORTIONAL) != 0));
  v = KvWriteArray(v, GA_XSCALE, KvMakeFloatData(p->xScale));
  v = KvWriteArray(v, GA_YSCALE, KvMakeFloatData(p->yScale));
  v = KvWriteArray(v, GA_USESRCXOFFSET, KvMakeBoolData(bit(p->bitmapFlags, 7)));
  // The four source flags are split over two bytes: the x offset flag is bit 7 of bitmapFlags, the
  // other three are bits 0 to 2 of bitmapFlags2. The loop needs their GA_ indexes to be
  // consecutive and in bit order.
  for (int i = 0; i < 3; ++i) v = KvWriteArray(v, GA_USESRCYOFFSET + i, KvMakeBoolData(bit(p->bitmapFlags2, i)));
  const int32_t after[4] = {p->originX, p->originY, int32_t(p->picOrigWidthKnown), int32_t(p->picOrigHeightKnown)};
  for (int i = 0; i < 4; ++i) v = KvWriteArray(v, GA_XOFFSET + i, KvMakeIntData(after[i]));
  const int32_t orig[4] = {p->picOrigXoffset, p->picOrigYoffset, p->picOrigWidth, p->picOrigHeight};
  // After the graphic attributes, the picture's own area.
  for (int i = 0; i < 4; ++i) v = KvWriteArray(v, GA_COUNT + i, KvMakeIntData(orig[i]));
  return v;
}

// An array from WpKelGetBitmapFormat can be passed back whole: the size test asks for at least
// GA_COUNT elements and those beyond are not read.
void WpKelSetBitmapFormat(WPX* wp, KelData format) {
  const int b = selectedBitmap(wp);
  if (!b) WpKelAbort(4135, nullptr, XLT("No graphic selected"));
  // A selected graphic of another class is no error: the call returns with no change and no undo
  // step.
  if (WpClassOf(wp, b) != ED_BITMAP) return;
  if (!KvIsArray(format) || KvArraySize(format) < GA_COUNT)
    WpKelAbort(4135, nullptr, XLT("The picture format needs 12 elements"));
  // Read every element before the document changes, so a wrong kind leaves it as it was.
  const int clip = KvIntFromArray(format, GA_CLIPMODE) & 7;
  // Indexed by element number less one: element 1, proportional scaling, goes to flags[0], element
  // 4 to flags[3], and 5 to 7 to flags[4] to flags[6]. Slots 1 and 2 would belong to the two
  // scales, which are not booleans, so they stay unset and are not read.
  bool flags[7];
  for (int i : {GA_PROPORTIONALSCALING, GA_USESRCXOFFSET, GA_USESRCYOFFSET, GA_USESRCWIDTH, GA_USESRCHEIGHT})
    flags[i - 1] = KvBoolFromDataPtr(KvArrayElement(format, i));
  const double xs = KvFloatFromArray(format, GA_XSCALE), ys = KvFloatFromArray(format, GA_YSCALE);
  int32_t after[4];
  for (int i = 0; i < 4; ++i) after[i] = KvIntFromArray(format, GA_XOFFSET + i);
  // Argument checks and reads must stay above this line; an abort after it would leave the step
  // open.
  WpUndoStart(wp, XLT("Format Graphic"));
  // A picture inside a field is freed first, keeping the user's edits of its value.
  if (EdFieldLevel(wp->beads[b]) != 0) {
    if (const int field = WpInsetOfBead(wp, b)) WpProtectField(wp, field, false);
  }
  // Copied only after the field has been dealt with. The changes below go to the copy, and the
  // document keeps its old bead until edReplaceBead.
  auto* p = static_cast<EdBitmapBead*>(edCopyBead(wp, wp->beads[b]));
  // Clears the three clip bits and puts in the new ones. The value was masked with 7 when read, so
  // it cannot spill into bit 7 or other flags; a macro's 9 is stored as 1.
  p->bitmapFlags = uint8_t((p->bitmapFlags & ~(7u << ED_BM_CLIP_SHIFT)) | (clip << ED_BM_CLIP_SHIFT));
  p->bitmapFlags2 = uint8_t((p->bitmapFlags2 & ~ED_BM2_PROPORTIONAL) | (flags[0] ? ED_BM2_PROPORTIONAL : 0));
  p->xScale = xs;
  p->yScale = ys;
  // Done after the clip bits because both live in bitmapFlags, and each write keeps the other's
  // bits.
  p->bitmapFlags = withBit(p->bitmapFlags, 7, flags[3]);
  for (int i = 0; i < 3; ++i) p->bitmapFlags2 = withBit(p->bitmapFlags2, i, flags[4 + i]);
  p->originX = after[0];
  p->originY = after[1];
  p->picOrigWidthKnown = uint32_t(after[2]);
  p->picOrigHeightKnown = uint32_t(after[3]);
  edReplaceBead(wp, b, p);
  WpUndoEnd(wp, XLT("Format Graphic"));
}

namespace {

// Declared ahead because linksToKel and nestedOrNull call each other.
KelData linksToKel(const WpDocLinksInfo* info);

// Ends the recursion: an entry without a nested record gets null in its last element.
KelData nestedOrNull(const WpDocLinksInfo* nested) { return nested ? linksToKel(nested) : KV_NULL; }

// Goes as deep as the records are nested, with each level giving its own [links, objects] pair. A
// count of 0 gives an empty array, not null.
KelData linksToKel(const WpDocLinksInfo* info) {
  KelData links = KvMakeArray(info->linkCount);
  for (int i = 0; i < info->linkCount; ++i) {
    const WpDocLinkEntry& e = info->links[i];
    // One element more than the named ones: index WLI_COUNT, the seventh element, holds the nested
    // record.
    KelData l = KvMakeArray(WLI_COUNT + 1);
    l = KvWriteArray(l, WLI_NAME, KvMakeStrData(-1, e.name));
    l = KvWriteArray(l, WLI_DOCTYPE, KvMakeIntData(e.docType));
    l = KvWriteArray(l, WLI_APPTYPE, KvMakeIntData(e.appType));
    l = KvWriteArray(l, WLI_FILTERMACRO, KvMakeStrData(-1, e.cvt));
    l = KvWriteArray(l, WLI_LAUNCHMACRO, KvMakeStrData(-1, e.app));
    l = KvWriteArray(l, WLI_VIEWNAME, KvMakeStrData(-1, e.view));
    l = KvWriteArray(l, WLI_COUNT, nestedOrNull(e.nested));
    links = KvWriteArray(links, i, l);
  }
  KelData objects = KvMakeArray(info->objectCount);
  for (int i = 0; i < info->objectCount; ++i) {
    const WpDocObjectEntry& e = info->objects[i];
    // Same scheme as for links, with the nested record at index OI_COUNT.
    KelData o = KvMakeArray(OI_COUNT + 1);
    o = KvWriteArray(o, OI_NAME, KvMakeStrData(-1, e.name));
    o = KvWriteArray(o, OI_DOCTYPE, KvMakeIntData(e.docType));
    o = KvWriteArray(o, OI_APPTYPE, KvMakeIntData(e.appType));
    o = KvWriteArray(o, OI_FILTERMACRO, KvMakeStrData(-1, e.cvt));
    o = KvWriteArray(o, OI_LAUNCHMACRO, KvMakeStrData(-1, e.app));
    o = KvWriteArray(o, OI_ALLOWUNREFERENCED, KvMakeBoolData(e.allowUnreferenced != 0));
    o = KvWriteArray(o, OI_COUNT, nestedOrNull(e.nested));
    objects = KvWriteArray(objects, i, o);
  }
  KelData v = KvMakeArray(2);
  v = KvWriteArray(v, 0, links);
  return KvWriteArray(v, 1, objects);
}

}  // namespace

KelData WpDocLinksInfoToKel(const WpDocLinksInfo* info) { return info ? linksToKel(info) : KV_NULL; }

WpKelHandler WpKelObjectHandler(int code) {
  // Finds the first row whose code is not below the one asked for. For 2395 that is the row of
  // 2397, so the equality test is what turns a gap into null; a code above 2498 gives the end,
  // which must be ruled out before the row is read.
  const Row* r = std::lower_bound(std::begin(kRows), std::end(kRows), code,
                                  [](const Row& row, int c) { return row.code < c; });
  return r != std::end(kRows) && r->code == code ? r->fn : nullptr;
}
