// Pictures: the cache of the editors' instances and their sizing.
#include "dspicture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "kvrasterfile.h"
#include "kvtasks.h"
#include "kvtext.h"
#include "ofruntime.h"
#include "wpbead.h"
#include "wptable.h"
#include "wpborder.h"
#include "wpfind.h"
#include "wpinsettypes.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wpobjfile.h"
#include "wppara.h"
#include "wpput.h"
#include "wpread.h"
#include "xlt.h"

namespace {

// One document's pictures, hung off wp->pictures. An item is shared by the beads that show the
// same name, and each beadIds entry stands for one counted reference on its item. Sizes are kept
// per bead, because two beads can show one picture at different scales. A bead may have a size but
// no id when no editor could load its picture.
struct PictureCache {
  // Slots are reused: a deleted item is reset to cacheId 0 and filled again by the next picture
  // added.
  std::vector<DsPictureItem> items;
  // Ids start at 1, so 0 can mean "no picture" throughout, and they go on counting when a slot is
  // reused, so an old id does not match the slot's new picture.
  int32_t nextId = 1;
  std::map<int, int> beadIds;               // bead index -> cache id
  std::map<int, DsPictureSize> beadSizes;  // bead index -> its sizing
  // Raster pictures that no editor shows, which the display reads and prints
  // itself, by interned name; a null entry marks a name the host cannot read.
  std::map<const char*, std::shared_ptr<KvRaster>> rasters;
};

}  // namespace

// While this is null no raster is read, and nothing is remembered about the names asked for, so a
// reader set later still gets its chance.
int (*DsReadRasterHook)(const char* path, KvRaster* out) = nullptr;
int (*DsDocumentRevisionHook)(WPX* wp) = nullptr;
// Called just before a document's cache is created, while wp->pictures is still null.
void (*DsPictureCacheMadeHook)(WPX* wp) = nullptr;

// Takes ownership of the args: they are freed whether or not the macro succeeds, so a caller that
// wants to keep a value passes a copy. The result is written on status 0 alone and then belongs to
// the caller; after a failure *result is left as it was.
int DsCallPictureEditor(WPX* wp, const char* name, std::vector<KelData> args, KelData* result) {
  KelData r = KV_NULL;
  const int status = WpCallMacroByName(wp, name, args.data(), int(args.size()), &r);
  for (KelData a : args) KvFreeData(a);
  // A failing editor may answer with an array of context and message. Both are copied into the
  // document's error fields before r is freed below.
  if (status != 0 && KvIsArray(r) && KvArraySize(r) >= 2) {
    WpCopyBounded(wp->errorContext, sizeof wp->errorContext, KvStrFromArray(r, 0));
    WpCopyBounded(wp->errorText, sizeof wp->errorText, KvStrFromArray(r, 1));
  }
  if (result && status == 0)
    *result = r;
  else
    KvFreeData(r);
  return status;
}

// The bead as a bitmap bead, or null for index 0, an index out of range or another class. Callers
// use it as their range check too.
EdBitmapBead* DsBitmapBeadOf(WPX* wp, int bead) {
  if (bead <= 0 || bead >= wp->numBeads || wp->beads[bead]->beadClass != ED_BITMAP) return nullptr;
  return static_cast<EdBitmapBead*>(wp->beads[bead]);
}

namespace {

// Shared by all documents and raised whenever an item is added or found by name, so a higher
// serial means a more recent use.
int gSerial = 0;

// Creates the cache on first use and registers the function that frees it with the document. Code
// that must not create one tests wp->pictures first, as DsPictureFromCache does.
PictureCache& cacheOf(WPX* wp) {
  if (!wp->pictures) {
    if (DsPictureCacheMadeHook) DsPictureCacheMadeHook(wp);
    wp->pictures = new PictureCache;
    wp->freePictures = DsDestroyAllPictureHandles;
  }
  return *static_cast<PictureCache*>(wp->pictures);
}

// Rounds halves up for the non-negative sizes used here: 2.5 gives 3. The cast cuts toward zero,
// so negative values would round differently.
int roundHalf(double v) { return int(v + 0.5); }

void destroyObject(DsPictureItem& item) {
  KvFreeData(item.object);
  item.object = KV_NULL;
}

// Asks the editor for the displayable object of an instance. On failure the item stays in the
// cache with a null object, which WpSizeBitmapBead later takes as a reason to try a raster or an
// icon.
int createObject(WPX* wp, DsPictureItem& item) {
  destroyObject(item);
  KelData object = KV_NULL;
  const int status = DsCallPictureEditor(
      wp, "WP_CREATE_INSET_OBJECT$",
      {KvMakeIntData(item.type), KvMakeIntData(item.handle), KvMakeIntData(0), WpMakeUnitsStruct()}, &object);
  if (status == 0) item.object = object;
  return status;
}

// The editor needs the handle and type to destroy the instance, so the reset comes last. It also
// sets cacheId to 0, which frees the slot.
void deleteItem(WPX* wp, DsPictureItem& item) {
  destroyObject(item);
  DsDestroyPictureHandle(wp, item.handle, item.type);
  item = {};
}

}  // namespace

// Puts a loaded instance into the cache, which from then on destroys it. The new item starts with
// one reference, owned by the caller. The status of createObject is dropped: an instance without
// an object is still cached.
int DsAddPictureHandleToCache(WPX* wp, int handle, int type, const char* name) {
  PictureCache& c = cacheOf(wp);
  auto free = std::find_if(c.items.begin(), c.items.end(), [](const DsPictureItem& i) { return i.cacheId == 0; });
  if (free == c.items.end()) free = c.items.insert(c.items.end(), DsPictureItem{});
  *free = {c.nextId++, ++gSerial, 1, handle, type, name, KV_NULL};
  createObject(wp, *free);
  return free->cacheId;
}

// The pointer leads into a vector, so adding a picture may move the item. Look it up again by id
// rather than keeping the pointer.
DsPictureItem* DsPictureFromCache(WPX* wp, int id) {
  if (id < 1 || !wp->pictures) return nullptr;
  for (DsPictureItem& i : cacheOf(wp).items)
    if (i.cacheId == id) return &i;
  return nullptr;
}

int DsPictureHandleFromCache(WPX* wp, int id) {
  const DsPictureItem* i = DsPictureFromCache(wp, id);
  return i ? i->handle : 0;
}

int DsPictureTypeFromCache(WPX* wp, int id) {
  const DsPictureItem* i = DsPictureFromCache(wp, id);
  return i ? i->type : 0;
}

KelData DsPictureObjectFromCache(WPX* wp, int id) {
  const DsPictureItem* i = DsPictureFromCache(wp, id);
  return i ? i->object : KV_NULL;
}

// A hit counts as a new reference, which the caller must give back through
// DsUnreferencePictureCacheItem. This is therefore no plain query: asking twice raises the count
// by two.
int DsFindCacheItemForName(WPX* wp, const char* name) {
  if (!name) return 0;
  for (DsPictureItem& i : cacheOf(wp).items)
    if (i.cacheId && i.name == name) {
      i.serial = ++gSerial;
      ++i.refCnt;
      return i.cacheId;
    }
  return 0;
}

int DsChangePictureReferenceCount(WPX* wp, int id, int delta) {
  DsPictureItem* i = DsPictureFromCache(wp, id);
  if (!i) return 0;
  i->refCnt += delta;
  // Read before deleteItem, which resets the item and its count. A count of 0 or less deletes the
  // picture; an unknown id also returns 0.
  const int count = i->refCnt;
  if (count <= 0) deleteItem(wp, *i);
  return count;
}

void DsUnreferencePictureCacheItem(WPX* wp, int id) { DsChangePictureReferenceCount(wp, id, -1); }

// Ignores the reference counts: every item goes, along with the bead ids, sizes and rasters. Ids
// and raster pointers handed out earlier are dead afterwards, and the next cacheOf starts a new
// cache with ids from 1.
void DsDestroyAllPictureHandles(WPX* wp) {
  if (!wp->pictures) return;
  auto* c = static_cast<PictureCache*>(wp->pictures);
  for (DsPictureItem& i : c->items)
    if (i.cacheId) deleteItem(wp, i);
  delete c;
  wp->pictures = nullptr;
}

int DsCreateNewPictureHandle(WPX* wp, int type, int* handle) {
  KelData r = KV_NULL;
  // The editor makes the instance for the task named by its unique id: the
  // document's own task, whose memory lasts as long as the document. A picture first
  // shown while a key's command task runs would otherwise live in that task's memory
  // and be freed under the cache when the command ends.
  const KvTask* owner = TaskInfo(wp->task);
  // Falls back to the task number itself when the task has no info record.
  const int uid = owner ? owner->uid : wp->task;
  const int status = DsCallPictureEditor(wp, "WP_CREATE_INSTANCE$", {KvMakeIntData(uid), KvMakeIntData(type)}, &r);
  *handle = status == 0 ? KvIntFromDataPtr(r) : 0;
  KvFreeData(r);
  return status;
}

int DsReadAnyPictureFileViaHandle(WPX* wp, int handle, int type, int application, const char* path) {
  return DsCallPictureEditor(wp, "WP_READ_INSTANCE_FILE$",
                             {KvMakeIntData(handle), KvMakeIntData(type), KvMakeIntData(application), KV_NULL,
                              KvMakeStrData(int(std::strlen(path)), path)},
                             nullptr);
}

// Handles start at 1; a smaller one stands for an instance that was not made, and the editor is
// not called.
void DsDestroyPictureHandle(WPX* wp, int handle, int type) {
  if (handle < 1) return;
  DsCallPictureEditor(wp, "WP_DESTROY_INSTANCE$", {KvMakeIntData(handle), KvMakeIntData(type)}, nullptr);
}

namespace {

// The raster picture of a bitmap bead, read by the host's image reader: an object
// of the bead's name (its data through an owner-only temporary copy, else its
// working file), else the file the name gives. Null when neither is a picture the
// host reads.
const KvRaster* rasterOf(WPX* wp, int bead);
}  // namespace
const KvRaster* DsRasterOfBead(WPX* wp, int bead) { return rasterOf(wp, bead); }
namespace {
// Reads a name once and keeps the outcome, failures included, so a picture that cannot be read is
// not opened again at each display. The map compares name pointers, not characters, and so relies
// on equal names being the same pointer. The cache owns the raster returned.
const KvRaster* rasterOf(WPX* wp, int bead) {
  const EdBitmapBead* b = DsBitmapBeadOf(wp, bead);
  if (!b || !b->name || !*b->name || !DsReadRasterHook) return nullptr;
  PictureCache& c = cacheOf(wp);
  if (auto it = c.rasters.find(b->name); it != c.rasters.end()) return it->second.get();
  auto raster = std::make_shared<KvRaster>();
  // Stays a failure when the object has neither data nor a working file, so the raster is dropped
  // below.
  int status = kKvRasterNoFile;
  if (const int o = WpObjectNamed(wp, b->name)) {
    const auto* object = WpBead<EdObjectBead>(wp, o);
    std::string copy;
    if (object->dataLen > 0 && WpNewTempFile("wp", "", &copy) == 0) {
      if (WpWriteObjectBeadToFile(wp, object, copy.c_str()) == 0) status = DsReadRasterHook(copy.c_str(), raster.get());
      // Runs whether or not the writing and reading worked, so no copy of the document's data
      // stays on disk.
      unlink(copy.c_str());
    } else if (object->workingFile[0]) {
      status = DsReadRasterHook(object->workingFile, raster.get());
    }
  } else {
    status = DsReadRasterHook(b->name, raster.get());
  }
  // A reader that reports success but gives an empty picture counts as a failure too; a null is
  // then stored for the name.
  if (status != 0 || raster->width < 1 || raster->height < 1) raster.reset();
  return (c.rasters[b->name] = raster).get();
}

}  // namespace

// Looks up without loading: 0 also means that the picture has not been asked for yet.
// WpSetBeadGraphicsHandle is the call that loads.
int DsCacheIdForBead(WPX* wp, int bead) {
  // A picture bead's, or the picture a cell's shading shows.
  if (!DsBitmapBeadOf(wp, bead) && (bead <= 0 || bead >= wp->numBeads || WpClassOf(wp, bead) != ED_CELL_END)) return 0;
  const PictureCache& c = cacheOf(wp);
  auto it = c.beadIds.find(bead);
  return it == c.beadIds.end() ? 0 : it->second;
}

namespace {

// The picture a cell's shading shows: the fill name of a shading of style 22; null
// for none.
const char* cellShadingPicture(WPX* wp, int cellEnd) {
  // Checked here because a cell's end bead is not a bitmap bead, so DsBitmapBeadOf cannot do the
  // range check.
  if (cellEnd <= 0 || cellEnd >= wp->numBeads || WpClassOf(wp, cellEnd) != ED_CELL_END) return nullptr;
  WpBorderAttrs a{};
  uint32_t mask = 0;
  if (!WpResolveBorderAttrs(wp, &a, &mask, cellEnd) || a.shadingStyle != 22 || !a.fillName || !*a.fillName)
    return nullptr;
  return a.fillName;
}

// A picture of the name in the cache, made by its editor from the graphics or object
// bead of the name, else from the file; 0 when it cannot be loaded.
int cachePictureNamed(WPX* wp, int bead, const char* name, int type, int application) {
  PictureCache& c = cacheOf(wp);
  // Another bead may already show this name. Its instance is then shared, and the reference the
  // search took belongs to this bead's beadIds entry until DsRemovePictureHandleFromBead gives it
  // back.
  if (const int id = DsFindCacheItemForName(wp, name)) return c.beadIds[bead] = id;
  // The document's own data of the name, when it holds some: a graphics bead's, else
  // an object bead's, which also gives the picture's kind.
  const char* readAs = nullptr;
  KelData data = KV_NULL;
  if (const int g = WpGraphicsBeadFromMbName(wp, name)) {
    auto* graphics = WpBead<EdGraphicsBead>(wp, g);
    // A graphics bead without data ends the attempt; the file of that name is not tried. An object
    // bead without data does fall through to the file.
    if (graphics->dataLen == 0) return 0;
    readAs = "WP_GFX_READ_GR_BUFFER$", type = 2;
    data = KvMakeStrData(int(graphics->dataLen), reinterpret_cast<const char*>(EdBeadData(graphics)));
  } else if (const int o = WpObjectBeadFromMbName(wp, name)) {
    auto* object = WpBead<EdObjectBead>(wp, o);
    if (object->dataLen > 0) {
      readAs = "WP_READ_INSTANCE_BUFFER$", type = WpAppTypeToAppId(object->appType), application = object->docType;
      data = KvMakeBinaryData(int(object->dataLen), EdBeadData(object));
    }
  }
  int handle = 0;
  if (DsCreateNewPictureHandle(wp, type, &handle) != 0) {
    // No editor call has taken the data over yet, so it is freed here. After this point
    // DsCallPictureEditor frees it with its other args.
    KvFreeData(data);
    return 0;
  }
  int status = 0;
  // Three ways to fill the instance: from the file, from a graphics buffer with just handle and
  // data, or from an object's buffer, which also needs type and application.
  if (!readAs)
    status = DsReadAnyPictureFileViaHandle(wp, handle, type, application, name);
  else if (data == KV_NULL || std::strcmp(readAs, "WP_GFX_READ_GR_BUFFER$") == 0)
    status = DsCallPictureEditor(wp, readAs, {KvMakeIntData(handle), data}, nullptr);
  else
    status = DsCallPictureEditor(
        wp, readAs, {KvMakeIntData(handle), KvMakeIntData(type), KvMakeIntData(application), KV_NULL, data}, nullptr);
  if (status != 0) {
    // The instance is not in the cache yet, so nothing else would destroy it. A failed load leaves
    // no beadIds entry, and the next request tries again.
    DsDestroyPictureHandle(wp, handle, type);
    return 0;
  }
  return c.beadIds[bead] = DsAddPictureHandleToCache(wp, handle, type, name);
}

}  // namespace

// The loading entry point: returns the bead's cache id, making the picture on the first call. A
// cell's end bead takes its name from the shading, a bitmap bead from itself. Returns 0 when there
// is no name or loading fails.
int WpSetBeadGraphicsHandle(WPX* wp, int bead) {
  if (bead > 0 && bead < wp->numBeads && WpClassOf(wp, bead) == ED_CELL_END) {
    if (const int id = DsCacheIdForBead(wp, bead)) return id;
    const char* name = cellShadingPicture(wp, bead);
    return name ? cachePictureNamed(wp, bead, name, 2, 201) : 0;
  }
  EdBitmapBead* b = DsBitmapBeadOf(wp, bead);
  if (!b) return 0;
  if (const int id = DsCacheIdForBead(wp, bead)) return id;
  if (!b->name || !*b->name) return 0;
  // The defaults differ in their limits: a docType of 0 is replaced by 2, while an appId of 0 is
  // kept and just a negative one becomes 201.
  return cachePictureNamed(wp, bead, b->name, b->docType > 0 ? b->docType : 2, b->appId >= 0 ? b->appId : 201);
}

void DsRemovePictureHandleFromBead(WPX* wp, int bead) {
  PictureCache& c = cacheOf(wp);
  auto it = c.beadIds.find(bead);
  // Without an id this returns before the size is erased, so a size made for a picture that failed
  // to load stays. DsForgetPictureSizeOfBead erases it in that case.
  if (it == c.beadIds.end()) return;
  // Copied out first, as erasing the entry makes the iterator invalid.
  const int id = it->second;
  c.beadIds.erase(it);
  c.beadSizes.erase(bead);
  DsUnreferencePictureCacheItem(wp, id);
}

// Makes the entry on first request from the bead's flags and scales. Later changes to the bead are
// not seen until the entry is erased. The pointer stays good while other beads are added, since a
// map does not move its entries, but ends with DsForgetPictureSizeOfBead.
DsPictureSize* DsPictureSizeOfBead(WPX* wp, int bead) {
  PictureCache& c = cacheOf(wp);
  auto it = c.beadSizes.find(bead);
  if (it != c.beadSizes.end()) return &it->second;
  DsPictureSize& s = c.beadSizes[bead];
  if (const EdBitmapBead* b = DsBitmapBeadOf(wp, bead)) {
    s.mode = (b->bitmapFlags >> ED_BM_CLIP_SHIFT) & 7;
    s.keepAspect = b->bitmapFlags2 & ED_BM2_PROPORTIONAL;
    // A scale of 0 or less counts as unset and becomes 1, the natural size.
    s.xScale = b->xScale > 0 ? b->xScale : 1;
    s.yScale = b->yScale > 0 ? b->yScale : 1;
  }
  return &s;
}

namespace {

// A picture source: [area [x, y, width, height], …, units]; an element is missing
// when the array is too short for it or holds none there.
constexpr int kSourceArea = 0, kSourceUnits = 2;

bool present(KelData array, int i) {
  return KvIsArray(array) && i < KvArraySize(array) && KvIsInt(KvArrayElement(array, i));
}

bool sourceArea(WPX* wp, int bead, int area[4]) {
  const EdBitmapBead* b = DsBitmapBeadOf(wp, bead);
  if (!b || !KvIsArray(b->source) || KvArraySize(b->source) <= kSourceArea) return false;
  const KelData a = KvArrayElement(b->source, kSourceArea);
  for (int i = 0; i < 4; ++i) area[i] = present(a, i) ? KvIntFromArray(a, i) : 0;
  // An area without a positive width and height says nothing about the size, so the caller
  // measures the picture instead.
  if (area[2] <= 0 || area[3] <= 0) return false;
  DsConvertInstanceAreaToMils(KvArraySize(b->source) > kSourceUnits ? KvArrayElement(b->source, kSourceUnits) : KV_NULL,
                              area);
  return true;
}

// Mils in a units record's units (the inverse of DsConvertInstanceAreaToMils).
int milsToUnits(KelData units, int mils) {
  int perInch = 1000, multiplier = 1;
  if (KvIsArray(units) && KvArraySize(units) >= 3) {
    perInch = KvIntFromArray(units, 0);
    multiplier = KvIntFromArray(units, 1);
  }
  if (perInch <= 0) perInch = 1000;
  if (multiplier <= 0) multiplier = 1;
  return int(std::lround(double(mils) / ((1000 / perInch) ? (1000 / perInch) : 1) / multiplier));
}

}  // namespace

// Completes the area in a chart's source with the bounds its editor reports. Elements already
// present are kept: of [10, missing, 300, 200] just the second is filled in. Needs the picture in
// the cache with an object, else nothing changes.
void DsSizeBitmapChart(WPX* wp, int bead) {
  EdBitmapBead* b = DsBitmapBeadOf(wp, bead);
  KelData object = b ? DsPictureObjectFromCache(wp, DsCacheIdForBead(wp, bead)) : KV_NULL;
  if (!object) return;
  KelData bounds = KV_NULL, units = KV_NULL;
  // A copy is passed because the call frees its args, while the cache still owns the object.
  if (DsCallPictureEditor(wp, "GFX_GET_BOUNDER@", {KvCopyData(object)}, &bounds) != 0) return;
  if (DsCallPictureEditor(wp, "GFX_GET_UNITS$", {KvCopyData(object)}, &units) != 0) {
    KvFreeData(bounds);
    return;
  }
  int area[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) area[i] = present(bounds, i) ? KvIntFromArray(bounds, i) : 0;
  DsConvertInstanceAreaToMils(units, area);
  KvFreeData(bounds);
  KvFreeData(units);
  // Works on a copy, or on a new array of three when the bead has no source. The old units and
  // area are read from it before the new area replaces the old one, and the bead's own source is
  // freed last.
  KelData source = KvIsArray(b->source) ? KvTaskCopyData(wp->task, b->source) : KvTaskMakeArray(wp->task, 3);
  const KelData sourceUnits = KvArraySize(source) > kSourceUnits ? KvArrayElement(source, kSourceUnits) : KV_NULL;
  const KelData old = KvArraySize(source) > kSourceArea ? KvArrayElement(source, kSourceArea) : KV_NULL;
  KelData box = KvTaskMakeArray(wp->task, 4);
  for (int i = 0; i < 4; ++i)
    box = KvTaskAddIntToArray(wp->task, box, i, present(old, i) ? KvIntFromArray(old, i) : milsToUnits(sourceUnits, area[i]));
  source = KvTaskAddArrayToArray(wp->task, source, kSourceArea, box);
  KvTaskFreeData(wp->task, b->source);
  b->source = source;
}

// Works in two stages: the natural size is measured once per bead, then the shown size is computed
// from it. Both are kept, so a second call with another width or height changes nothing while
// sizeValid holds; call DsForgetPictureSizeOfBead first to size anew. Returns nonzero when even
// the icon cannot be measured.
int WpSizeBitmapBead(WPX* wp, int bead, int availWidth, int availHeight, bool fit) {
  const int id = WpSetBeadGraphicsHandle(wp, bead);
  DsPictureSize* s = DsPictureSizeOfBead(wp, bead);
  if (!s->naturalKnown) {
    KelData object = DsPictureObjectFromCache(wp, id), measured = KV_NULL;
    // Starts as a failure, so a picture with neither a source area nor an object goes on to the
    // raster or icon.
    int status = 1;
    int area[4] = {0, 0, 0, 0};
    const int type = DsPictureTypeFromCache(wp, id);
    if (type == 3 && DsDocumentRevisionHook && DsDocumentRevisionHook(wp) < 430) DsSizeBitmapChart(wp, bead);
    if (type == 1 && sourceArea(wp, bead, area)) {
      // A Dedir picture whose source names its area is that area.
      status = 0;
    } else if (object) {
      status = DsCallPictureEditor(wp, "WP_MEASURE_INSET_OBJECT$", {KvCopyData(object)}, &measured);
    }
    // The editor answers [units, area] here. After a source area was used, measured is still null
    // and the area, already in mils, is left alone.
    if (status == 0 && KvIsArray(measured) && KvArraySize(measured) >= 2) {
      const KelData a = KvArrayElement(measured, 1);
      for (int i = 0; i < 4 && KvIsArray(a) && i < KvArraySize(a); ++i) area[i] = KvIntFromArray(a, i);
      DsConvertInstanceAreaToMils(KvArrayElement(measured, 0), area);
    }
    KvFreeData(measured);
    s->asIcon = !(status == 0 && area[2] > 0 && area[3] > 0);
    if (s->asIcon && !object) {
      // No editor shows it: a raster picture the host reads has the size of its pixels.
      if (const KvRaster* r = rasterOf(wp, bead)) {
        area[0] = area[1] = 0;
        // Multiplied in 64 bits, since a wide picture's pixels times 1000 can exceed an int.
        area[2] = int(int64_t(r->width) * 1000 / kDsRasterPerInch);
        area[3] = int(int64_t(r->height) * 1000 / kDsRasterPerInch);
        s->asIcon = false;
      }
    }
    if (s->asIcon) {
      // Shown as its type's icon, sized by the editor.
      const EdBitmapBead* b = DsBitmapBeadOf(wp, bead);
      KelData icon = KV_NULL;
      status = DsCallPictureEditor(wp, "WP_MEASURE_BUILTIN_OBJECT$", {KvMakeIntData(b ? b->docType : 0)}, &icon);
      // Leaves naturalKnown unset, so the next call measures again. Nothing has to be freed, as a
      // failed call leaves icon null.
      if (status != 0) return status;
      if (KvIsArray(icon) && KvArraySize(icon) >= 2) {
        // The order is reversed from the measurement above: the area comes first and the units
        // second.
        const KelData a = KvArrayElement(icon, 0);
        for (int i = 0; i < 4 && KvIsArray(a) && i < KvArraySize(a); ++i) area[i] = KvIntFromArray(a, i);
        DsConvertInstanceAreaToMils(KvArrayElement(icon, 1), area);
      }
      KvFreeData(icon);
    }
    s->natural = {area[0], area[1], area[2], area[3]};
    s->naturalKnown = true;
    s->sizeValid = false;
  }
  if (!s->sizeValid) DsSetSizeOfPicture(wp, s, availWidth, availHeight, fit);
  return 0;
}

// Does not start an editor: it counts a picture already in the cache, else tries the raster, which
// may read a file on the first call.
bool DsBeadHasPicture(WPX* wp, int bead) {
  return DsBitmapBeadOf(wp, bead) && (DsCacheIdForBead(wp, bead) || rasterOf(wp, bead));
}

// Also gives up the bead's reference, so a picture no other bead shows is destroyed and must be
// loaded again. Pointers from DsPictureSizeOfBead for this bead are invalid afterwards.
void DsForgetPictureSizeOfBead(WPX* wp, int bead) {
  DsRemovePictureHandleFromBead(wp, bead);
  cacheOf(wp).beadSizes.erase(bead);
}

// Returns null on success and otherwise a message for the user, which the caller owns. The size is
// copied into the bead on success alone.
KelData WpLoadPictureDataToBead(WPX* wp, int bead, int maxWidth, int maxHeight, bool) {
  EdBitmapBead* b = DsBitmapBeadOf(wp, bead);
  if (!b) return KV_NULL;
  if (WpSizeBitmapBead(wp, bead, std::max(maxWidth, 1), std::max(maxHeight, 1), false) != 0) {
    const char* text = wp->errorText[0] ? wp->errorText : XLT("Picture cannot be shown");
    return KvMakeStrData(-1, text);
  }
  const DsPictureSize* s = DsPictureSizeOfBead(wp, bead);
  b->width = s->width;
  b->height = s->height;
  return KV_NULL;
}

// Converts in place; units that are no array of three count as mils. With 100 per inch, a
// multiplier of 2 and 0 decimals, 50 becomes 50 * 2 * 10 = 1000.
void DsConvertInstanceAreaToMils(KelData units, int area[4]) {
  int perInch = 1000, multiplier = 1, decimals = 0;
  if (KvIsArray(units) && KvArraySize(units) >= 3) {
    perInch = KvIntFromArray(units, 0);
    multiplier = KvIntFromArray(units, 1);
    decimals = KvIntFromArray(units, 2);
  }
  if (perInch <= 0) perInch = 1000;
  const double scale = std::pow(10.0, decimals);
  for (int i = 0; i < 4; ++i)
    area[i] = int(std::floor(area[i] * scale + 0.5) * multiplier * (1000 / perInch) / scale);
}

void DsSetSizeOfPicture(WPX*, DsPictureSize* s, int W, int H, bool fit) {
  int m = s->mode;
  bool forced = false;
  // When fitting, mode 0 is replaced according to the preference: unset or 0 scales to the width
  // alone, any other number uses mode 1. The choice goes to effectiveMode, and mode keeps the
  // bead's own setting for the next call.
  if (fit && m == 0) {
    const char* pref = UPbyName("wpNoInsetScaleToFit");
    if (!pref || std::atoi(pref) == 0)
      forced = true;
    else
      m = 1;
  }
  s->effectiveMode = m;
  // A fixed element keeps the value already in used; the others follow the natural size.
  if (!s->fixedX) s->used.x = s->natural.x;
  if (!s->fixedY) s->used.y = s->natural.y;
  if (!s->fixedWidth) s->used.width = s->natural.width;
  if (!s->fixedHeight) s->used.height = s->natural.height;
  const double uw = s->used.width, uh = s->used.height;
  // Scales, then cuts each side to the room separately: 2000 by 1000 at scale 1 in 1500 by 800
  // gives 1500 by 800.
  if (m == 1) {
    s->width = std::min(W, roundHalf(s->xScale * uw));
    s->height = std::min(H, roundHalf(s->yScale * uh));
  } else if (m == 0) {
    // Fills the room, enlarging if needed. For 2000 by 1000 in 1000 by 800 the factors are 0.5 and
    // 0.8, giving 1000 by 800, or 1000 by 500 with the aspect kept. When forced, the height
    // follows the width's factor and may exceed H. An empty side gets factor 1.
    double fx = uw > 0 ? W / uw : 1, fy = uh > 0 ? H / uh : 1;
    if (forced)
      fy = fx;
    else if (s->keepAspect)
      fx = fy = std::min(fx, fy);
    s->width = roundHalf(fx * uw);
    s->height = roundHalf(fy * uh);
  } else {
    const int w = roundHalf(s->xScale * uw), h = roundHalf(s->yScale * uh);
    // Applies the scales first and then shrinks what is too large, without enlarging. With the
    // aspect kept, the smaller factor serves both sides: 2000 by 1000 in 1500 by 1000 becomes 1500
    // by 750.
    double fx = w > W ? double(W) / w : 1, fy = h > H ? double(H) / h : 1;
    if (s->keepAspect) fx = fy = std::min(fx, fy);
    s->width = roundHalf(fx * w);
    s->height = roundHalf(fy * h);
  }
  s->sizeValid = true;
}

// Three columns in 6500 with gaps of 250 give (6500 - 500) / 3 = 2000. The result is at least 50,
// even when the gaps use up the width.
int DsColumnWidthForPicture(int width, int columns, int gap) {
  if (columns < 1) columns = 1;
  return std::max((width - (columns - 1) * gap) / columns, 50);
}

namespace {

// The section whose page holds a bead: the next section bead in the main flow; for a
// header or footer its section, for a footnote the section after its reference (the
// document's last section for a note gathered at its end).
int sectionOfBead(WPX* wp, int bead) {
  for (int b = bead + 1; b < wp->numBeads; ++b) {
    const int c = WpClassOf(wp, b);
    if (c == ED_SECTION) return b;
    // Leaving the flow means the bead is not in one that holds its own section, so the search goes
    // on from the flow's start.
    if (c == ED_FLOW_END) break;
  }
  const int flow = WpStartOfFlow(wp, bead);
  if (flow <= 0) return 0;
  if (WpClassOf(wp, flow) == ED_HDRFTR_START) return WpFindHdrFtrSection(wp, flow);
  if (WpClassOf(wp, flow) != ED_FOOTNOTE_START) return 0;
  const int ref = WpFindFootnoteRef(wp, flow);
  if (ref <= 0) return 0;
  if (WpBead<EdFieldStartBead>(wp, ref)->footnoteKind == 1) {
    // A note gathered at the end of the document is shown on its last pages.
    for (int b = wp->numBeads - 1; b > 0; --b)
      if (WpClassOf(wp, b) == ED_SECTION) return b;
    return 0;
  }
  for (int b = ref; b < wp->numBeads; ++b)
    if (WpClassOf(wp, b) == ED_SECTION) return b;
  return 0;
}

}  // namespace

namespace {
// A save has every picture it writes loaded and sized first.
const bool kFetchHooked = (WpFetchPictureHook = DsGetBitmap, true);
}  // namespace

void DsGetBitmap(WPX* wp, int bead) {
  // Sizes just a picture directly followed by its paragraph bead; others are left untouched.
  if (!DsBitmapBeadOf(wp, bead) || bead + 1 >= wp->numBeads || WpClassOf(wp, bead + 1) != ED_PARAGRAPH) return;
  const int section = sectionOfBead(wp, bead);
  if (section <= 0) return;
  const auto* sb = WpBead<EdSectionBead>(wp, section);
  int pw = sb->pageWidth, ph = sb->pageHeight;
  if (sb->orientation == 1) std::swap(pw, ph);
  int width = pw - sb->leftMargin - sb->rightMargin - sb->bindingMargin;
  const int height = ph - sb->topMargin - sb->bottomMargin;
  WpFrameAttrs frame{};
  const bool inFrame = WpResolveFrameAttrs(wp, &frame, bead) != 0;
  const bool fixedWidth = inFrame && (frame.frameBits & (1u << 11));
  const int heightMode = inFrame ? int((frame.frameBits >> 12) & 3) : 0;
  if (fixedWidth && heightMode != 0 && heightMode != 2) {
    // A frame of fixed size: its room, not fitted.
    WpSizeBitmapBead(wp, bead, std::max(frame.width, 1), std::max(frame.height, 1), false);
    return;
  }
  // Columns narrow the room in the main flow alone; a picture in a header, footer or note gets the
  // full width between the margins.
  if (!inFrame && bead > wp->flowStart && bead < wp->flowEnd)
    width = DsColumnWidthForPicture(width, std::max(sb->columns, 1), sb->gutterWidth);
  // Outside a frame the fitted size is final, and so it is when sizing failed.
  if (WpSizeBitmapBead(wp, bead, std::max(width, 1), std::max(height, 1), true) != 0 || !inFrame) return;
  // The frame adjusts what fitting gave.
  const DsPictureSize* s = DsPictureSizeOfBead(wp, bead);
  int w = 0, h = 0;
  if (fixedWidth) {
    w = frame.width;
    h = heightMode == 2 ? std::max(s->height, frame.height) : s->height;
  } else if (heightMode != 0) {
    w = s->width;
    h = heightMode == 2 ? std::min(frame.height, height) : std::max(s->height, frame.height);
  } else {
    return;
  }
  // Without this the size just computed would still be valid and the second sizing would do
  // nothing. It ends s, which is why w and h were taken from it beforehand.
  DsForgetPictureSizeOfBead(wp, bead);
  WpSizeBitmapBead(wp, bead, std::max(w, 1), std::max(h, 1), false);
}
