// The font-server client's connected side: the connection and its handlers, the
// catalogue's fonts entered as font records, fonts opened on the server (metrics in
// thousandths of an em for target fonts), their extension records and the letters
// built from the server's glyph bitmaps.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/fonts/FSlib.h>
#include <gdk/gdk.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <cstring>

#include "fontlayer.h"
#include "fsfonts.h"
#include "kvfont.h"
#include "kvtext.h"
#include "xfntwrap.h"

// The library's handler setters, which its header does not declare.
extern "C" {
using FsvErrorHandler = int (*)(FSServer*, void*);
using FsvIOErrorHandler = int (*)(FSServer*);
FsvErrorHandler FSSetErrorHandler(FsvErrorHandler handler);
FsvIOErrorHandler FSSetIOErrorHandler(FsvIOErrorHandler handler);
}

#if defined(__SANITIZE_ADDRESS__)
// The library keeps part of every connection after closing it, and all of one that
// broke or failed during set-up (left from inside the library): not leaks of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libFS.so\n"; }
#endif

namespace {

// Null means there is no server, and the operations below then fail quietly. Only kvfsvInitClient
// sets it; lostServer and kvfsvCleanup clear it.
FSServer* KvFsvServer = nullptr;
// A font the server already had open comes back under its first ID: each ID is
// closed once, when its last user lets it go.
std::map<unsigned long, int> serverFontUsers;
// Both are laid out as displayFormat builds them. The 3 means most significant byte and bit first
// with rows padded to 8 bits; the screen's format is worked out in kvfsvInitClient.
unsigned long targetFormat = 3, screenFormat = 0;
// Owns the maps, and a null is stored for a pair that has none. Font extensions only borrow them.
std::map<std::string, EncodingMap*> encodingMaps;  // by character set "," encoding
// Where fsIOErrorHandler jumps to: the innermost exchange in progress, or null outside one.
sigjmp_buf* ioJump = nullptr;

// A refused request does not stop the program; callers go by the status, ID or pointer the call
// leaves them.
int fsErrorHandler(FSServer*, void*) { return 1; }

// The library ends the process when its I/O error handler returns, so the handler
// goes back to the call that met the error; the connection is then given up.
int fsIOErrorHandler(FSServer*) {
  if (ioJump) siglongjmp(*ioJump, 1);
  return 1;
}

// Runs one exchange with the server; false when the connection broke during it.
// The call must hold nothing that needs destroying: a broken connection leaves it
// from inside the library.
bool exchange(const std::function<void()>& call) {
  sigjmp_buf jump;
  // Saving the outer target lets exchanges nest. This variable is not changed after sigsetjmp, so
  // its value is still defined when the jump comes back.
  sigjmp_buf* outer = ioJump;
  ioJump = &jump;
  if (sigsetjmp(jump, 0) == 0) {
    call();
    ioJump = outer;
    return true;
  }
  ioJump = outer;
  return false;
}

// A connection that broke is dropped, not closed (closing would talk to the server
// again), and the fonts go on without the server.
void lostServer() {
  if (!KvFsvServer) return;
  std::fprintf(stderr, "Lost the connection to the font server %s\n", kvFsvGetServerName());
  KvFsvServer = nullptr;
  // With the counts gone, a later closeServerFont finds no entry and sends nothing for IDs that
  // died with the connection.
  serverFontUsers.clear();
}

// The library's calls, each given up with the connection when it breaks.
bool serverCall(const std::function<void()>& call) {
  if (!KvFsvServer) return false;
  if (exchange(call)) return true;
  lostServer();
  return false;
}

Font openServerFont(const char* name) {
  Font fid = 0, other = 0;
  if (!serverCall([&] { fid = FSOpenBitmapFont(KvFsvServer, 0, 0, name, &other); })) return 0;
  // The ID of the earlier opening takes the place of the new one, so both users are counted under
  // it. Two opens make a count of 2, and only the second close reaches the server.
  if (other) fid = other;
  if (fid) serverFontUsers[fid]++;
  return fid;
}

void closeServerFont(unsigned long fid) {
  auto it = serverFontUsers.find(fid);
  if (it == serverFontUsers.end() || --it->second > 0) return;
  // Erased before the call, because a connection that breaks during it clears the whole table and
  // would leave the iterator dangling.
  serverFontUsers.erase(it);
  serverCall([&] { FSCloseFont(KvFsvServer, Font(fid)); });
}

// The inverse of 8 << code; 8 bits and sizes not listed give 0.
int formatCode(int bits) { return bits == 16 ? 1 : bits == 32 ? 2 : bits == 64 ? 3 : 0; }

// Bit 0 is the byte order, bit 1 the bit order, bits 8-9 the row padding and bits 12-13 the unit.
// A display with most significant first for both and 32-bit pad and unit gives 0x2203.
unsigned long displayFormat(Display* d) {
  if (!d) return 0;
  unsigned long f = 0;
  if (ImageByteOrder(d) == MSBFirst) f |= 1;
  if (BitmapBitOrder(d) == MSBFirst) f |= 2;
  f |= unsigned(formatCode(BitmapPad(d))) << 8;
  f |= unsigned(formatCode(BitmapUnit(d))) << 12;
  return f;
}

// A heap list of one name for a font record, which needs a count of 1 set beside it.
char** oneName(const std::string& s) {
  auto** list = static_cast<char**>(std::calloc(1, sizeof(char*)));
  list[0] = kvStrdup(s.c_str());
  return list;
}

// Every named catalogue entry becomes a font record of the font layer.
void loadCatalogueRecords(FsvCatalogue* cat) {
  for (auto& [key, e] : cat->entries) {
    if (e.faceName.empty()) continue;
    FontRecord* r = newFontRecord();
    r->flags = kFlagFontServer;
    r->name = kvStrdup(e.faceName.c_str());
    r->family = kvStrdup(e.familyName.c_str());
    r->weight = e.bold ? 1 : 0;
    r->slant = e.italic ? 1 : 0;
    r->screenNames = oneName(e.xlfd);
    r->screenNameCount = 1;
    char target[kXlfdBufferSize];
    // The target name is formed at the same size and resolution that kvfsvGetMilliemFactor divides
    // by. Changing only one of them would put the target metrics off the thousandths of an em.
    kvtFormScalableName(e.xlfd.c_str(), KvFSVTargetPointSize, kFsvDisplayResolution, nullptr, target);
    r->metricsFiles = oneName(target);
    r->metricsFileCount = 1;
    // The mask tells which fields of the record are set, so a field filled in here needs its bit
    // here too.
    r->specifiedMask = maskOf(fmFontServer) | maskOf(fmName) | maskOf(fmFamily) | maskOf(fmWeight) |
                       maskOf(fmSlant) | maskOf(fmScreenNameCount) | maskOf(fmScreenNames) |
                       maskOf(fmMetricsFileCount) | maskOf(fmMetricsFiles);
    if (!e.encoding.empty()) {
      r->encodingFile = kvStrdup(e.encoding.c_str());
      r->specifiedMask |= maskOf(fmEncodingFile);
      if (e.encoding == "unspecified") {
        // With "unspecified" on both sides encodingMapFor gives no map, and character codes go to
        // the server unchanged.
        r->internalEncoding = kvStrdup("unspecified");
        r->specifiedMask |= maskOf(fmInternalEncoding);
      }
    }
    loadFontRecord(r);
    FontRecord* loaded = nullptr;
    char* err = kvGetFontRecord(r->name, &loaded);
    // The record built here is freed below, so the entry keeps the one the font layer returns, and
    // only if it carries exactly this face name. Otherwise the entry has no record.
    e.record = !err && loaded && loaded->name && e.faceName == loaded->name ? loaded : nullptr;
    freeErrString(err);
    void* v = r;
    freeFontRecord(&v);
  }
}

const EncodingMap* encodingMapFor(const FontRecord* r) {
  // A null result means that codes need no translation. That holds for a font without an encoding
  // file, for "unspecified" on either side and for equal names.
  if (!r || !r->encodingFile || std::strcmp(r->encodingFile, "unspecified") == 0) return nullptr;
  const char* charset = r->internalEncoding ? r->internalEncoding : "latin1.enc";
  if (std::strcmp(charset, r->encodingFile) == 0 || std::strcmp(charset, "unspecified") == 0) return nullptr;
  const std::string key = std::string(charset) + "," + r->encodingFile;
  auto it = encodingMaps.find(key);
  if (it != encodingMaps.end()) return it->second;
  EncodingMap* map = nullptr;
  kvGetEncodingMap(charset, r->encodingFile, &map);
  // A failed lookup is stored as null as well, so it is not tried again for each font.
  encodingMaps[key] = map;
  return map;
}

// A code through the font's encoding map; negative: the font has no such character.
int mappedCode(const FsvFontExtension* ext, int code) {
  if (!ext->map) return code;
  // The map's table starts at its first code, so with first 32 the code 65 is read from index 33.
  if (code < ext->map->first || code > ext->map->last) return -1;
  return ext->map->codes[code - ext->map->first];
}

// Columns times rows, or 0 for an inverted range. Columns 32 to 255 in a single row make 224
// cells; 33 to 126 in both directions make 8836.
int cellCount(const XFontStruct* xf) {
  if (xf->max_char_or_byte2 < xf->min_char_or_byte2 || xf->max_byte1 < xf->min_byte1) return 0;
  return int(xf->max_char_or_byte2 - xf->min_char_or_byte2 + 1) * int(xf->max_byte1 - xf->min_byte1 + 1);
}

// Scales the five measures from pixels to thousandths of an em. Call it once for a box, since a
// second call would scale the scaled values.
void scaleBox(XCharStruct* c) {
  c->lbearing = short(kvfsvScaleMetric(c->lbearing));
  c->rbearing = short(kvfsvScaleMetric(c->rbearing));
  c->width = short(kvfsvScaleMetric(c->width));
  c->ascent = short(kvfsvScaleMetric(c->ascent));
  c->descent = short(kvfsvScaleMetric(c->descent));
}

// The box a character without usable metrics gets.
void defaultBox(const XFontStruct* xf, XCharStruct* c) {
  // At least 4 wide, so a font with a zero minimum width still gets a box that takes up space. The
  // values come from the font as it stands, so a target font whose bounds are already scaled needs
  // no more scaling.
  const int w = std::max<int>(xf->min_bounds.width, 4);
  c->lbearing = 0;
  c->rbearing = c->width = short(w);
  c->ascent = short(xf->ascent);
  c->descent = 0;
  c->attributes = 0;
}

// The character's extents from the server; false when it has none.
bool serverExtents(unsigned long fid, int code, XCharStruct* out) {
  if (!KvFsvServer || code < 0) return false;
  // The server takes two bytes, high byte first: 0x3042 goes out as 0x30, 0x42.
  FSChar2b ch{static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code)};
  FSXCharInfo* info = nullptr;
  int status = 0;
  serverCall([&] { status = FSQueryXExtents16(KvFsvServer, Font(fid), False, &ch, 1, &info); });
  // Both tests are needed: a broken exchange never fills info, and the fields below are read
  // through it.
  const bool ok = status == FSSuccess && info;
  if (ok) {
    out->lbearing = info->left;
    out->rbearing = info->right;
    out->width = info->width;
    out->ascent = info->ascent;
    out->descent = info->descent;
    out->attributes = info->attributes;
  }
  if (info) FSFree(reinterpret_cast<char*>(info));
  return ok;
}

int freeExtensionData(XExtData* e) {
  kvfsvFreeExtension(static_cast<FsvFontExtension*>(static_cast<void*>(e->private_data)));
  // Cleared because the extension is already deleted; the list node itself is left to whoever
  // walks the list.
  e->private_data = nullptr;
  return 0;
}

GC xgcOf(void* gdkGc) { return gdkGc ? GDK_GC_XGC(static_cast<GdkGC*>(gdkGc)) : nullptr; }

// Tells whether the catalogue has the font at any size. The entry handed back is the address of
// its record pointer, which may itself hold null, and it stays good while the catalogue entry
// exists.
int clientIsXlfd(const char* name, FontRecord*** entry) {
  if (entry) *entry = nullptr;
  if (!KvFsvServer || !name) return 0;
  auto& entries = kvfsvCatalogue()->entries;
  auto it = entries.find(kvfsvCatalogueKey(name));
  if (it == entries.end()) return 0;
  if (entry) *entry = &it->second.record;
  return 1;
}

int clientResolution(Display*) { return kFsvDisplayResolution; }

}  // namespace

int kvfsvInitClient() {
  const std::string dir = kvFsvGetFerriteDir();
  setenv("KVFSVDIR", dir.c_str(), 1);
  if (const char* name = kvFsvGetServerName()) {
    FsvCatalogue* cat = kvfsvCatalogue();
    const std::string error = kvfsvReadFonts(kvFsvGetConfigPath(), cat);
    if (!error.empty()) {
      // An unreadable configuration also ends a connection made by an earlier call.
      kvfsvCleanup();
    } else if (KvFsvServer) {
      // A repeated call keeps the open connection.
      serverCall([] { FSFlush(KvFsvServer); });
    } else {
      // The handlers go in before the connection is opened, so an error during set-up already
      // returns to exchange.
      FSSetErrorHandler(fsErrorHandler);
      FSSetIOErrorHandler(fsIOErrorHandler);
      FSServer* opened = nullptr;
      exchange([&] { opened = FSOpenServer(name); });
      // When the opening breaks off, the local is still null, and the client is left without a
      // server.
      KvFsvServer = opened;
      if (!KvFsvServer) std::fprintf(stderr, "Cannot connect to the font server %s\n", name);
    }
    if (KvFsvServer) {
      screenFormat = displayFormat(Dpy);
      // The catalogue's fonts are offered only while a server answers for them.
      loadCatalogueRecords(cat);
    }
  }
  // The result is 0 with or without a connection; haveFSVClientServer tells which it is.
  return 0;
}

void kvfsvCleanup() {
  // Uses exchange directly: a break while closing needs no message, as the connection is given up
  // either way.
  if (KvFsvServer) exchange([] { FSCloseServer(KvFsvServer); });
  KvFsvServer = nullptr;
  serverFontUsers.clear();
  for (auto& [key, map] : encodingMaps) kvFreeEncodingMap(map);
  encodingMaps.clear();
}

int haveFSVClientServer() { return KvFsvServer ? 1 : 0; }
unsigned long kvfsvTargetFormat() { return targetFormat; }
unsigned long kvfsvScreenFormat() { return screenFormat; }

void* kvfsvOpenFontClient(const char* name, int resolution, int pointSize, FontRecord* record) {
  if (!KvFsvServer || !name || !Dpy) return nullptr;
  char opened[kXlfdBufferSize];
  // A target font's name already carries its size, put in by loadCatalogueRecords, and is used as
  // it is. Other names get the point size and resolution filled in here.
  if (resolution != TargetRes) {
    kvtFormScalableName(name, pointSize, resolution, nullptr, opened);
  } else {
    std::strncpy(opened, name, sizeof opened - 1);
    opened[sizeof opened - 1] = '\0';
  }
  const Font fid = openServerFont(opened);
  // A round trip tells a server that answered with garbage: the font is then not
  // taken from it.
  if (!fid || !serverCall([] { FSSync(KvFsvServer, False); })) return nullptr;
  // The display must offer the same font, since its structure supplies the bounds and the
  // character range. If it does not, the server's font is given back too.
  void* gf = KVLoadQueryFontTrapped(Dpy, opened);
  const XFontStruct* xs = kvScreenXFont(gf);
  if (!xs) {
    closeServerFont(fid);
    KVFreeFont(Dpy, gf);
    return nullptr;
  }
  KvFont* f = create_kvfont(nullptr);
  XFontStruct* xf = f->xfont;
  *xf = *xs;
  // The copied pointers belong to the display's structure, so the copy must drop them or they
  // would be freed twice. The character table is a new, zeroed one with at least one entry.
  xf->properties = nullptr;
  xf->n_properties = 0;
  xf->ext_data = nullptr;
  xf->per_char = static_cast<XCharStruct*>(std::calloc(std::max(1, cellCount(xf)), sizeof(XCharStruct)));
  if (resolution == TargetRes) {
    // Only the font-wide values are scaled here; single characters follow in
    // kvfsvInitCharStructClient.
    scaleBox(&xf->min_bounds);
    scaleBox(&xf->max_bounds);
    xf->ascent = kvfsvScaleMetric(xf->ascent);
    xf->descent = kvfsvScaleMetric(xf->descent);
  }
  f->ascent = xf->ascent;
  f->descent = xf->descent;
  kvfsvAddFontExtension(f, xf, opened, fid, resolution, pointSize, record);
  // The display's font stays open as long as this one and is released by kvfsvFreeExtension. The
  // extension has taken over the server's ID as well.
  kvfsvFontExtension(xf)->xfont = gf;
  return f;
}

// Searches the structure's list of extension data by number, as others may have added entries.
// Null means the font did not come from the font server.
FsvFontExtension* kvfsvFontExtension(XFontStruct* font) {
  for (XExtData* e = font ? font->ext_data : nullptr; e; e = e->next)
    if (e->number == kFontServerExtension) return static_cast<FsvFontExtension*>(static_cast<void*>(e->private_data));
  return nullptr;
}

void kvfsvAddFontExtension(void* handle, XFontStruct* font, const char* name, unsigned long fid, int resolution,
                           int pointSize, FontRecord* record) {
  auto* ext = new FsvFontExtension;
  ext->handle = handle;
  ext->resolution = resolution;
  ext->name = name ? name : "";
  ext->fid = fid;
  ext->map = encodingMapFor(record);
  // Only screen fonts get the cell table, with one empty slot for each character in the range.
  if (resolution == ScreenRes) {
    ext->pointSize = pointSize;
    ext->cellCount = cellCount(font);
    ext->cells.assign(size_t(ext->cellCount), nullptr);
  }
  // The node comes from calloc because Xlib releases such nodes with its own free; the extension
  // inside is made with new and must go through freeExtensionData.
  auto* e = static_cast<XExtData*>(std::calloc(1, sizeof(XExtData)));
  e->number = kFontServerExtension;
  e->private_data = static_cast<XPointer>(static_cast<void*>(ext));
  e->free_private = freeExtensionData;
  XAddToExtensionList(&font->ext_data, e);
}

void kvfsvFreeExtension(FsvFontExtension* ext) {
  if (!ext) return;
  closeServerFont(ext->fid);
  // The table of sizes may list the font's own ID, which was given back just above and must not be
  // counted down again.
  for (auto& [key, fid] : ext->sizes)
    if (fid != ext->fid) closeServerFont(fid);
  for (auto& [code, letter] : ext->letters) kvfsvFreePLetter(letter);
  // Cells are released with free, so what is put in them must come from malloc or its relatives.
  for (void* cell : ext->cells) std::free(cell);
  if (ext->xfont) KVFreeFont(Dpy, ext->xfont);
  delete ext;
}

void kvfsvFreeFontStructClient(void* font) { freeKvFont(static_cast<KvFont*>(font)); }

void kvfsvInitCharStructClient(XFontStruct* xf, unsigned short code, void*, XCharStruct* entry) {
  FsvFontExtension* ext = kvfsvFontExtension(xf);
  if (!ext || !entry) return;
  XCharStruct c{};
  // Equal bearings with zero width are how X marks a character that does not exist. A space with
  // equal bearings but a width of 5 passes and keeps its own box.
  if (serverExtents(ext->fid, mappedCode(ext, code), &c) && !(c.lbearing == c.rbearing && c.width == 0)) {
    if (ext->resolution == TargetRes) scaleBox(&c);
    *entry = c;
    return;
  }
  defaultBox(xf, entry);
}

// Every ID other than 0 counts as one more use of that font, which closeServerFont has to take
// back.
unsigned long kvfsvIntGetFid(const char* name, int pointSize, int resolution, const double* matrix) {
  if (!KvFsvServer || !name) return 0;
  char opened[kXlfdBufferSize];
  kvtFormScalableName(name, pointSize, resolution, matrix, opened);
  return openServerFont(opened);
}

FsvLetter* kvfsvNewPLetter() { return new FsvLetter; }

void kvfsvFreePLetter(FsvLetter* letter) {
  if (!letter) return;
  if (letter->pixmap && Dpy) XFreePixmap(Dpy, letter->pixmap);
  delete letter;
}

void kvfsvFreeAllPLettersClient(void* extension) {
  auto* ext = static_cast<FsvFontExtension*>(extension);
  if (!ext) return;
  for (auto& [code, letter] : ext->letters) kvfsvFreePLetter(letter);
  // Emptied so that a later lookup, or kvfsvFreeExtension, does not meet the freed letters again.
  ext->letters.clear();
}

// The pixmap flag chooses between a one-bit pixmap in the screen's format and raw rows in the
// target format. Null comes back without an extension or server, or for a bitmap without extents;
// a missing character still gives a letter with the default box.
FsvLetter* kvfsvIntGetLetter(int code, XFontStruct* font, int* box, unsigned long fid, bool pixmap, bool wantBox) {
  FsvFontExtension* ext = kvfsvFontExtension(font);
  if (!ext || !KvFsvServer) return nullptr;
  const int c = mappedCode(ext, code);
  FSOffset* offsets = nullptr;
  unsigned char* glyphs = nullptr;
  bool haveBitmap = false;
  XCharStruct m{};
  bool haveExtents = false;
  if (c >= 0) {
    FSChar2b ch{static_cast<unsigned char>(c >> 8), static_cast<unsigned char>(c)};
    int status = 0;
    serverCall([&] {
      status = FSQueryXBitmaps16(KvFsvServer, Font(fid), pixmap ? screenFormat : targetFormat, False, &ch, 1,
                                 &offsets, &glyphs);
    });
    haveBitmap = status == FSSuccess && offsets && glyphs;
    haveExtents = serverExtents(fid, c, &m);
    // Without extents the size of the bitmap is unknown, so both blocks are given back and no
    // letter is made.
    if (haveBitmap && !haveExtents) {
      FSFree(reinterpret_cast<char*>(offsets));
      FSFree(reinterpret_cast<char*>(glyphs));
      return nullptr;
    }
  }
  int width = m.rbearing - m.lbearing, height = m.ascent + m.descent;
  // Keeps an absent character apart from a blank one: a space has no ink but has a width, so it is
  // not missing.
  const bool missing = c < 0 || !haveBitmap || (m.lbearing == m.rbearing && m.width == 0);
  XCharStruct d{};
  defaultBox(font, &d);
  const bool usable = haveBitmap && width > 0 && height > 0;
  if (!usable) {
    // The letter takes the default box when there is no bitmap or its box is empty.
    width = d.rbearing - d.lbearing;
    height = d.ascent + d.descent;
  }
  // The glyph's rows as the format lays them out; a bitmap that does not start the
  // data or is shorter than its box is not used.
  const unsigned long format = pixmap ? screenFormat : targetFormat;
  // Undoes formatCode: code 0 is 8 bits, code 2 is 32.
  const int padBits = 8 << ((format >> 8) & 3);
  // Rows are rounded up to the padding. A glyph 13 wide takes 2 bytes a row at 8 bits and 4 bytes
  // at 32.
  const size_t line = size_t((width + padBits - 1) / padBits * (padBits / 8));
  // The offsets are read only when a bitmap came back, so usable has to stand first. At 13 by 10
  // with 8-bit padding the data must hold at least 20 bytes.
  const bool fits = usable && offsets[0].position == 0 && size_t(offsets[0].length) >= line * size_t(height);
  FsvLetter* letter = kvfsvNewPLetter();
  if (pixmap && Dpy && width > 0 && height > 0) {
    GC set = xgcOf(PixGC), clear = xgcOf(PixClearGC);
    letter->pixmap = XCreatePixmap(Dpy, DefaultRootWindow(Dpy), unsigned(width), unsigned(height), 1);
    // A new pixmap's contents are undefined, so it is cleared before anything is drawn.
    if (clear) XFillRectangle(Dpy, letter->pixmap, clear, 0, 0, unsigned(width), unsigned(height));
    if (fits && set) {
      XImage* image = XCreateImage(Dpy, DefaultVisual(Dpy, DefaultScreen(Dpy)), 1, XYBitmap, 0,
                                   reinterpret_cast<char*>(glyphs), unsigned(width), unsigned(height), padBits,
                                   int(line));
      if (image) {
        // The image starts with the display's orders, so the orders the glyph was asked for in are
        // set before it is put.
        image->byte_order = (format & 1) ? MSBFirst : LSBFirst;
        image->bitmap_bit_order = (format & 2) ? MSBFirst : LSBFirst;
        XPutImage(Dpy, letter->pixmap, set, image, 0, 0, 0, 0, unsigned(width), unsigned(height));
        image->data = nullptr;  // the server's memory, freed below
        XDestroyImage(image);
      }
    } else if (set && fid == font->fid && missing && width > 2 && height > 2) {
      // The frame stays one pixel inside the pixmap: at width 10 it runs from column 1 to column
      // 8, as X draws one pixel more than the width given.
      XDrawRectangle(Dpy, letter->pixmap, set, 1, 1, unsigned(width - 3), unsigned(height - 3));
    }
  } else if (!pixmap && fits) {
    // Copied, since the server's block is freed at the end.
    letter->bits.assign(glyphs, glyphs + line * size_t(height));
  }
  if (wantBox) {
    const XCharStruct& b = usable ? m : d;
    // Left edge, top as minus the ascent, width and height: a left bearing of 1, ascent 9, descent
    // 3 and width 8 give 1, -9, 8, 12.
    const int own[4] = {b.lbearing, -b.ascent, width, height};
    letter->hasBox = true;
    std::copy(own, own + 4, letter->box);
    if (box) std::copy(own, own + 4, box);
  }
  if (offsets) FSFree(reinterpret_cast<char*>(offsets));
  if (glyphs) FSFree(reinterpret_cast<char*>(glyphs));
  return letter;
}

int kvfsvGetQLetterIndex(int code, const XFontStruct* font) {
  const unsigned col = unsigned(code) & 255, row = (unsigned(code) >> 8) & 255;
  const unsigned first = font->min_char_or_byte2, last = font->max_char_or_byte2;
  // A font with a single row ignores the high byte: with first 32, code 65 has index 33. A code
  // out of range gets 0, the same index as the first character.
  if (font->max_byte1 == 0) return col >= first && col <= last ? int(col - first) : 0;
  if (col < first || col > last || row < font->min_byte1 || row > font->max_byte1 || !font->per_char) return 0;
  // With rows from 33 and columns 33 to 126, row 34 column 40 gives 40 + 1 x 94 - 33 = 101.
  return int(col + (row - font->min_byte1) * (last - first + 1) - first);
}

bool isFSVOutlineSupported() {
  int major = 0, event = 0, error = 0, present = 0;
  // Without a server the call is not made and the answer stays no.
  serverCall([&] { present = FSQueryExtension(KvFsvServer, "GLYPH_OUTLINES", &major, &event, &error); });
  return present != 0;
}

void kvfsvInstallClient() {
  // Static, because the font layer is handed its address; the entries must keep the order of the
  // fields of KvFsvTable.
  static const KvFsvTable table{kvfsvInitClient,          clientIsXlfd,
                                haveFSVClientServer,      clientResolution,
                                kvfsvOpenFontClient,      kvfsvInitCharStructClient,
                                kvfsvFreeFontStructClient, kvfsvFreeAllPLettersClient};
  kvfsvInstall(&table);
}
