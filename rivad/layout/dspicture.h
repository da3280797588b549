// Pictures of a document: instances of other editors (graphics, charts, images,
// embedded documents) that bitmap beads show, kept in a reference-counted cache of
// the document and sized for the space the layout gives them through the editors'
// macro functions called by name; the display paints them (dspicdraw.h).
#pragma once

#include <vector>

#include "fmtypes.h"
#include "kvvalue.h"
#include "wpdoc.h"

// A cache item; a cache id of 0 marks a free one.
struct DsPictureItem {
  int32_t cacheId;
  int32_t serial;    // renewed whenever a bead starts to use the item
  int32_t refCnt;    // beads using it
  int32_t handle;    // the editor's instance
  int32_t type;      // application id: 1 Dedir, 2 graphics, 3 chart, ...
  const char* name;  // interned: items are found by pointer
  KelData object;    // the inset object, or none
};

// Sizing state of a bead's picture, in mils.
struct DsPictureSize {
  int32_t mode = 0;           // stored sizing mode
  int32_t effectiveMode = 0;  // the mode the last sizing used
  bool keepAspect = false;
  bool fixedX = false, fixedY = false, fixedWidth = false, fixedHeight = false;
  FmRectangle natural{}, used{};
  double xScale = 1, yScale = 1;
  int32_t width = 0, height = 0;  // the size shown
  bool sizeValid = false;
  bool naturalKnown = false;  // the natural area was measured
  bool asIcon = false;        // shown as its type's icon
};

// An editor's macro called by name with the arguments (freed here): its status (0
// is success); a failure leaves the editor's two texts in the instance's error
// buffers, a success its answer in result when given (the caller frees it).
int DsCallPictureEditor(WPX* wp, const char* name, std::vector<KelData> args, KelData* result);
// The bitmap bead at the index; null for another bead or none.
EdBitmapBead* DsBitmapBeadOf(WPX* wp, int bead);
// The resolution a raster picture's pixels have at 100 %.
constexpr int kDsRasterPerInch = 96;

// Where the display is linked, it keeps a state for each document from the moment
// its pictures are first cached (it installs this; none: nothing), so that the
// pages the layout updates from then on are kept as the display's copies.
extern void (*DsPictureCacheMadeHook)(WPX* wp);

// The cache.
int DsAddPictureHandleToCache(WPX* wp, int handle, int type, const char* name);
DsPictureItem* DsPictureFromCache(WPX* wp, int id);
int DsPictureHandleFromCache(WPX* wp, int id);
int DsPictureTypeFromCache(WPX* wp, int id);
KelData DsPictureObjectFromCache(WPX* wp, int id);
// The item in use with the name, its reference taken for one more bead; 0 for none.
int DsFindCacheItemForName(WPX* wp, const char* name);
// A reference count changed by delta; at 0 the item goes with its instance.
int DsChangePictureReferenceCount(WPX* wp, int id, int delta);
void DsUnreferencePictureCacheItem(WPX* wp, int id);
void DsDestroyAllPictureHandles(WPX* wp);

// The editors' macro calls (statuses; 0 is success).
int DsCreateNewPictureHandle(WPX* wp, int type, int* handle);
int DsReadAnyPictureFileViaHandle(WPX* wp, int handle, int type, int application, const char* path);
void DsDestroyPictureHandle(WPX* wp, int handle, int type);

// A bead's picture: the cache id for the bead, made from the picture's file the
// first time; 0 when it cannot be loaded (the editors' message texts then stand in
// the instance's error buffers).
int WpSetBeadGraphicsHandle(WPX* wp, int bead);
int DsCacheIdForBead(WPX* wp, int bead);
// The bead forgets its picture (deleted), which loses the bead's reference.
void DsRemovePictureHandleFromBead(WPX* wp, int bead);

// Area of an instance in its units (per inch, multiplier, decimals) to mils.
void DsConvertInstanceAreaToMils(KelData units, int area[4]);
// A chart picture of a document before revision 430 kept no area in its source:
// the chart's own bounds fill the elements missing, in the source's units.
void DsSizeBitmapChart(WPX* wp, int bead);
// The revision of the file the document was read from (the application installs
// it; none: the current one).
extern int (*DsDocumentRevisionHook)(WPX* wp);

// Sizes a picture for the available space (mils); fit asks for scaling to it.
void DsSetSizeOfPicture(WPX* wp, DsPictureSize* size, int availWidth, int availHeight, bool fit);
// One column of a width, never narrower than 50 mils.
int DsColumnWidthForPicture(int width, int columns, int gap);

// The sizing state of a bead (made on first use from the bead's mode, aspect and
// scales).
DsPictureSize* DsPictureSizeOfBead(WPX* wp, int bead);
// Sizes a bitmap bead's picture for the space: its natural size measured by its
// editor the first time (its type's icon when it cannot be measured), then sized
// unless the size is still valid. A failure's status, else 0.
int WpSizeBitmapBead(WPX* wp, int bead, int availWidth, int availHeight, bool fit);
// Sizes a bitmap bead that stands before a paragraph mark for the room its page
// gives: its section's page less the margins, one column of the main flow, or the
// room of its frame (whose fixed size it takes unfitted, or which adjusts the fitted
// size by its height mode).
void DsGetBitmap(WPX* wp, int bead);
// Whether the display holds a picture for the bitmap bead: an editor's instance in
// the cache, or a raster picture it reads itself.
bool DsBeadHasPicture(WPX* wp, int bead);
// The bead is sized again at its next use (its format changed): its picture's
// reference and its sizing state go.
void DsForgetPictureSizeOfBead(WPX* wp, int bead);

// The host's image reader, which the display installs where a host is linked (the
// converters that lay documents out have none, and read no pictures).
struct KvRaster;
extern int (*DsReadRasterHook)(const char* path, KvRaster* out);
// The raster picture the display reads itself for a bitmap bead (kept with the
// document's pictures); null when it has none.
const KvRaster* DsRasterOfBead(WPX* wp, int bead);

// Sizes the bead's picture for the space (mils) and stores the size in the bead for
// the layout: null when it was loaded, else the error's text (the caller's value).
// A raster picture that no editor shows is read by the host's image reader and
// has the size of its pixels at 96 per inch, scaled by the bead.
KelData WpLoadPictureDataToBead(WPX* wp, int bead, int maxWidth, int maxHeight, bool keep);
