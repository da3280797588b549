// Named fill patterns read from picture files, defined under a name, and edited in
// the pixel editor and read back into the same entry.
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cmaps.h"
#include "gewindowhooks.h"
#include "cvtutl2.h"
#include "gedraw.h"
#include "gefills.h"
#include "gehooks.h"
#include "geopen.h"
#include "gepxopen.h"
#include "gedoc.h"
#include "kvhostsvc.h"
#include "kvrasterfile.h"

namespace {

// Turns a picture file into rows of a named fill and stores them as a new entry of the document's
// fill table or over an existing one. setFillName appends and editPattern replaces, and both go
// through readFillbitmap, which gets pixels and a colour map from readPatternFile and picks
// one-bit or 8-bit rows. What an entry keeps is allocated in the memory of the graphic that owns
// the table. editPattern writes the entry to a temporary file, waits for the editor and reads the
// file back only when the editor ended well and the file became newer.
constexpr int kFillKindPattern = 1;
constexpr int kUndoFillAppend = 28;
constexpr int kNoticeFillList = 10213, kNoticeFillChanged = 10204;

// When the file was last written, to the nanosecond (0 when it cannot be examined): an
// editor that saves within the second its file was made still makes the file newer.
int64_t writtenAt(const char* path) {
  struct stat st{};
  if (::stat(path, &st) != 0) return 0;
  return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

void tellDialogs(GE* ge, int notice) {
  if (geHooks().gePokeDialogs) geHooks().gePokeDialogs(ge, notice, nullptr);
}

// The image of a native document holding one image thing (the pixel editor's own
// form): its pixels, mask and colour map copied into this graphic's memory.
int imageFromDocument(GE* ge, const char* path, ImageData* image, cmap* map) {
  // The file is opened in a scratch graphic with memory of its own, so whatever is to be kept must
  // be copied into ge before grFreeGraphic below.
  GE* temp = geWindowHooks().grMainInit(ge->pid, ge->pid, 0, 0);
  if (!temp) return kKvRasterUnreadable;
  GeFileRec rec{};
  rec.path = geCopyText(temp, path);
  rec.flags = kGeFileReadOnly;
  int code = rec.path && initGE(temp, 1) == 0 ? GEOpenDoc(temp, &rec, 0) : kKvRasterUnreadable;
  const GroupData* g = code == 0 ? geMembers(temp->paintList) : nullptr;
  const ImageData* found = nullptr;
  // Only direct members of the paint list are looked at, and the first image wins; an image inside
  // a nested group is not found.
  for (int i = 0; g && i < g->count && !found; i++)
    if (g->members[i] && g->members[i]->kind == IMAGE) found = static_cast<const ImageData*>(g->members[i]->data);
  if (code == 0 && (!found || !found->pixels || found->width <= 0 || found->height <= 0)) code = kKvRasterUnreadable;
  if (code == 0) {
    *image = ImageData{};
    image->width = found->width, image->height = found->height, image->depth = found->depth > 1 ? 8 : 1;
    image->rowBytes = found->rowBytes;
    const size_t size = size_t(found->rowBytes) * size_t(found->height);
    image->pixels = static_cast<uint8_t*>(gloc(ge, size));
    if (image->pixels) std::memcpy(image->pixels, found->pixels, size);
    *map = cmap{};
    // A map number outside the document's table leaves the map empty instead of reading past the
    // table.
    if (image->depth == 8 && found->cmapNumber >= 0 && found->cmapNumber < temp->cmapCount)
      copyCmap(ge, &temp->cmaps[found->cmapNumber], map);
    if (!image->pixels) code = kKvRasterUnreadable;
  }
  gfree(temp, rec.path);
  temp->fileRec.path = nullptr;
  grFreeGraphic(temp);
  return code;
}

int readPatternFile(GE* ge, const char* path, ImageData* image, cmap* map) {
  // The first byte decides the reader: '*' means a native document. A file that cannot be opened
  // here goes on to bitmapReader, whose code is returned.
  if (FILE* f = std::fopen(path, "rb")) {
    const int first = std::fgetc(f);
    std::fclose(f);
    if (first == '*') return imageFromDocument(ge, path, image, map);
  }
  GeFileRec rec{};
  rec.path = const_cast<char*>(path);
  rec.flags = kGeFileReadOnly;
  return bitmapReader(ge, image, map, &rec);
}

// Uses f.height as the row count, so it must run before a new height is stored in the entry.
void freeRows(GE* ge, GeNamedFill& f) {
  for (int r = 0; f.rows && r < f.height; r++) gfree(ge, f.rows[r]);
  gfree(ge, f.rows);
  f.rows = nullptr;
}

// Rows of a pattern from a packed buffer of `rowBytes` a row, each row `want` bytes.
uint8_t** makeRows(GE* ge, const uint8_t* src, size_t rowBytes, size_t want, int height) {
  // Copies the smaller of the two row sizes and leaves the rest zero: with rowBytes 3 and want 4,
  // the fourth byte is 0. A row without memory stays null; the result is null only when the row
  // table itself cannot be made.
  auto* rows = static_cast<uint8_t**>(gloc(ge, sizeof(uint8_t*) * size_t(height)));
  if (!rows) return nullptr;
  for (int r = 0; r < height; r++) {
    rows[r] = static_cast<uint8_t*>(gloc(ge, want));
    if (!rows[r]) continue;
    std::memset(rows[r], 0, want);
    std::memcpy(rows[r], src + size_t(r) * rowBytes, std::min(want, rowBytes));
  }
  return rows;
}

}  // namespace

// With replace, *index names the entry to overwrite; without it, *index receives the number of the
// appended entry. The new rows are complete before the old ones are freed, so a picture that
// cannot be read leaves the entry as it was.
int readFillbitmap(GE* ge, const char* path, int* index, int keepColour, int replace) {
  if (!path || !index) return kKvRasterUnreadable;
  if (replace && (*index < 0 || *index >= ge->fillCount)) return kKvRasterUnreadable;
  if (const int code = AFTaskLockFile(path)) return code;
  ImageData image{};
  cmap map{};
  const int code = readPatternFile(ge, path, &image, &map);
  AFTaskUnlockFile(path);
  gfree(ge, image.mask);
  image.mask = nullptr;
  if (code != 0 || pxSizeRefused(image.depth, image.width, image.height)) {
    gfree(ge, image.pixels);
    freeCmap(ge, &map);
    return code != 0 ? code : kKvRasterUnreadable;
  }
  const int w = image.width, h = image.height;
  // A replaced entry takes an 8-bit picture in colour even when keepColour is 0, which is what
  // editPattern passes.
  const bool colour = image.depth == 8 && (keepColour || replace);
  const bool monoSource = image.depth != 8;
  const size_t monoRow = pxRowBytes(1, w), colourRow = pxRowBytes(8, w);
  uint8_t** rows = nullptr;
  int mapNumber = 0;
  if (colour) {
    rows = makeRows(ge, image.pixels, size_t(image.rowBytes), colourRow, h);
  } else if (!monoSource) {
    // An 8-bit picture not kept in colour is dithered down to one bit a pixel.
    std::vector<uint8_t> bits(monoRow * size_t(h), 0);
    ditherToMono(image, map, bits.data(), 16);
    rows = makeRows(ge, bits.data(), monoRow, monoRow, h);
  } else if (keepColour) {
    // A one-bit picture wanted in colour is widened to 8 bits, and the hook supplies the map
    // number stored below.
    std::vector<uint8_t> pixels(colourRow * size_t(h), 0);
    if (geWindowHooks().mono_to_color(ge, image.pixels, pixels.data(), w, h, &mapNumber))
      rows = makeRows(ge, pixels.data(), colourRow, colourRow, h);
  } else {
    rows = makeRows(ge, image.pixels, size_t(image.rowBytes), monoRow, h);
  }
  gfree(ge, image.pixels);
  if (!rows) {
    freeCmap(ge, &map);
    return kKvRasterUnreadable;
  }
  GeNamedFill* f = nullptr;
  if (replace) {
    f = &ge->fills[*index];
    freeRows(ge, *f);
    const bool hadMap = f->depth > 0;
    // An entry going from colour to one bit gives up its map; number 0 is not deleted.
    if (hadMap && !colour && !(monoSource && keepColour)) {
      if (f->cmapNumber > 0) deleteCMap(ge, f->cmapNumber);
      f->cmapNumber = 0;
    }
    if (colour) {
      // A colour entry keeps its map number and has the map's contents replaced, so the number
      // stays valid wherever it is held.
      if (hadMap && f->cmapNumber >= 0 && f->cmapNumber < ge->cmapCount) {
        if (!foundCmap(ge, &ge->cmaps[f->cmapNumber], &map)) copyCmap(ge, &map, &ge->cmaps[f->cmapNumber]);
        freeCmap(ge, &map);
      } else {
        mapNumber = addCmap(ge, &map);
      }
      if (hadMap) mapNumber = f->cmapNumber;
    }
  } else {
    // The table may move when it grows, so pointers into the old one must not be used after this.
    auto* grown = static_cast<GeNamedFill*>(regloc(ge, ge->fills, sizeof(GeNamedFill) * size_t(ge->fillCount + 1)));
    if (!grown) {
      for (int r = 0; r < h; r++) gfree(ge, rows[r]);
      gfree(ge, rows);
      freeCmap(ge, &map);
      return kKvRasterUnreadable;
    }
    ge->fills = grown;
    *index = ge->fillCount++;
    f = &grown[*index];
    *f = GeNamedFill{};
    if (colour) mapNumber = addCmap(ge, &map);
  }
  if (!colour) freeCmap(ge, &map);
  f->width = w, f->height = h;
  f->rows = rows;
  f->depth = colour || (monoSource && keepColour) ? 8 : 0;
  f->cmapNumber = f->depth > 0 ? mapNumber : 0;
  return 0;
}

// Returns 1 only when an entry was added. On 0, *index is the entry that already has the name, or
// 0 when nothing was found or read. The name is `length` bytes and needs no terminator.
int setFillName(GE* ge, int* index, const char* name, int length, const char* path, int keepColour, int option) {
  *index = 0;
  if (!name) return 0;
  if (checkFillName(ge, index, name, length)) return 0;
  if (!path) return 0;
  int made = 0;
  if (readFillbitmap(ge, path, &made, keepColour, 0) != 0) return 0;
  GeNamedFill& f = ge->fills[made];
  f.option = option ? 1 : 0;
  f.name = static_cast<char*>(gloc(ge, size_t(length) + 1));
  if (f.name) {
    std::memcpy(f.name, name, size_t(length));
    f.name[length] = 0;
  }
  setUndo(ge, kUndoFillAppend, 1);
  // Null stands where delete_fill passes the removed entry: an append has no old contents to
  // record.
  addFillInfoToUndoList(ge, made, nullptr);
  tellDialogs(ge, kNoticeFillList);
  *index = made;
  return 1;
}

// Returns 0 also when the editor ended without saving. The entry keeps its index, so references to
// it need no renumbering.
int editPattern(GE* ge, int index) {
  if (index < 0 || index >= ge->fillCount) return 1;
  thing* t = convert_fill_to_thing(ge, index);
  if (!t) return 1;
  std::string path;
  int result = grGetFileToEdit(ge, t, &path, 1);
  disposeThing(ge, t, 1);
  if (result != 0) return result;
  // Taken after the file is written and before the editor starts, so that only the editor's own
  // save counts as newer.
  const int64_t before = writtenAt(path.c_str());
  // The editor runs as a task of its own; the pattern waits for it to end.
  const int pid = geWindowHooks().bitmap_edit(ge, ge->fills[index].name, path.c_str());
  if (pid <= 1) {
    std::remove(path.c_str());
    return kGeEditorNotStarted;
  }
  int status = 0;
  const bool edited = pid > 1 && waitpid(pid_t(pid), &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (edited && writtenAt(path.c_str()) > before) {
    const bool wasColour = ge->fills[index].depth > 0;
    int at = index;
    result = readFillbitmap(ge, path.c_str(), &at, 0, 1);
    if (result == 0) {
      UpdateCustomInfoPages(ge, index, kFillKindPattern);
      setUndo(ge, 0, 1);
      tellDialogs(ge, kNoticeFillChanged);
      // The list notice is added only when the entry changed between colour and one bit.
      if (wasColour != (ge->fills[index].depth > 0)) tellDialogs(ge, kNoticeFillList);
    }
  }
  std::remove(path.c_str());
  return result;
}
