// Opening an embedded inset or a clip-art drawing in the application that owns it:
// the data is written to a temporary file of the owner's (owner-only), which the
// entry keeps so that the owner's saves and closes of it reach the document, and
// the owner's open macro is started on it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cvtutl2.h"
#include "gecmds.h"
#include "gedoc.h"
#include "gedoclinks.h"
#include "geedit.h"
#include "gefills.h"
#include "grinset.h"
#include "kvselection.h"

namespace {

bool writeAll(int fd, const char* bytes, size_t length) {
  size_t done = 0;
  while (done < length) {
    const ssize_t n = write(fd, bytes + done, length - done);
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

// The entry's data written to a new temporary file, whose path replaces the one the
// entry kept; false (no file left behind) when it cannot be written.
bool writeEntryFile(GE* ge, Embed& e) {
  const int type = e.link.word;
  char* path = gMakeInsetTempFile(ge, type);
  if (!path) return false;
  const size_t length = e.words[1] > 0 ? size_t(e.words[1] - 1) : (e.link.name ? std::strlen(e.link.name) : 0);
  const int fd = open(path, O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
  const bool ok = fd >= 0 && writeAll(fd, e.link.name ? e.link.name : "", length);
  if (fd >= 0 && close(fd) != 0) {
    unlink(path);
    gfree(ge, path);
    return false;
  }
  if (!ok) {
    unlink(path);
    gfree(ge, path);
    return false;
  }
  gfree(ge, e.tempFile);
  e.tempFile = path;
  return true;
}

// Blanks and backslashes encoded as callback arguments are, so that a path with
// blanks stays one argument of the macro.
std::string encoded(const std::string& s) {
  std::string out;
  for (char c : s) out += c == ' ' ? std::string("\\_") : c == '\\' ? std::string("\\\\") : std::string(1, c);
  return out;
}

void openByType(GE* ge, int type, const char* file, const char* name) {
  const std::string text = std::to_string(type) + " " + encoded(file) + " " + encoded(name) + " " + encoded(name) + " 0";
  geStartNamedMacro(ge, "gr_default_open_inset$", text.c_str());
}

// The placeholder's drawing read as an inset by its owner: the file's bytes (a
// zero-terminated copy of the document's memory), its type and the owner's data.
// False, with the temporary file gone, when any step fails.
bool loadHeldDrawing(GE* ge, thing* placeholder, char** data, int32_t* length, int* type, KelData* owner) {
  const TemplateData* td = gePlaceholder(placeholder);
  if (!td || !td->part) return false;
  std::string path;
  if (grGetFileToEdit(ge, td->part, &path, 0) != 0 || path.empty()) return false;
  KvFileObj bytes;
  if (FSReadFileIntoFileObj(path.c_str(), &bytes) != 0 || bytes.data.size() >= 0x7ffffffe) {
    unlink(path.c_str());
    return false;
  }
  int icon = 0;
  *type = 0;
  *owner = KV_NULL;
  char* error = gLoadInset(ge, path.c_str(), "", &icon, type, owner, 1);
  unlink(path.c_str());
  if (error) {
    gfree(ge, error);
    return false;
  }
  *data = static_cast<char*>(gloc(ge, bytes.data.size() + 1));
  if (!*data) {
    KvFreeData(*owner);
    return false;
  }
  std::memcpy(*data, bytes.data.data(), bytes.data.size());
  (*data)[bytes.data.size()] = 0;
  *length = int32_t(bytes.data.size() + 1);
  return true;
}

Embed* addEntry(GE* ge, Embed*& table, int32_t& count, char* data, int32_t length, int type, KelData owner) {
  Embed* e = geGrowTable(ge, table, count);
  if (!e) {
    gfree(ge, data);
    KvFreeData(owner);
    return nullptr;
  }
  e->link.name = data;
  e->words[1] = length;
  e->link.word = type;
  e->link.insetData = KvIsNullWord(owner) ? nullptr : reinterpret_cast<void*>(owner);
  return e;
}

}  // namespace

char* gMakeInsetTempFile(GE* ge, int type) {
  const char* dir = std::getenv("TMPDIR");
  std::string name = std::string(dir && *dir ? dir : "/tmp") + "/kvins" + std::to_string(type) + "XXXXXX";
  const int fd = mkstemp(name.data());
  if (fd < 0) return nullptr;
  fchmod(fd, S_IRUSR | S_IWUSR);
  close(fd);
  const size_t n = name.size() + 1;
  auto* path = static_cast<char*>(gloc(ge, n));
  if (!path) {
    unlink(name.c_str());
    return nullptr;
  }
  std::memcpy(path, name.c_str(), n);
  return path;
}

int geOpenEmbedForEditing(GE* ge, int index, std::string* file, std::string* name) {
  if (index < 0 || index >= ge->embedCount || !ge->embeds) return 0;
  Embed& e = ge->embeds[index];
  if (!writeEntryFile(ge, e)) return 0;
  char entryName[64];
  g_create_embed_name(ge, index + 1, entryName, sizeof entryName);
  *file = e.tempFile;
  *name = entryName;
  return 1;
}

void doClipartDoubleClick(GE* ge, thing* placeholder) {
  TemplateData* td = gePlaceholder(placeholder);
  char* data = nullptr;
  int32_t length = 0;
  int type = 0;
  KelData owner = KV_NULL;
  if (!td || !loadHeldDrawing(ge, placeholder, &data, &length, &type, &owner)) return;
  Embed* e = addEntry(ge, ge->carts, ge->cartCount, data, length, type, owner);
  if (!e) return;
  const int index = ge->cartCount - 1;
  td->clipArtIndex = index;
  if (!writeEntryFile(ge, ge->carts[index])) return;
  char name[64];
  g_create_cart_name(ge, index + 1, name, sizeof name);
  openByType(ge, type, ge->carts[index].tempFile, name);
}

int doConvertToInset(GE* ge, thing* placeholder) {
  TemplateData* td = gePlaceholder(placeholder);
  char* data = nullptr;
  int32_t length = 0;
  int type = 0;
  KelData owner = KV_NULL;
  if (!td || !loadHeldDrawing(ge, placeholder, &data, &length, &type, &owner)) return 0;
  if (!addEntry(ge, ge->embeds, ge->embedCount, data, length, type, owner)) return 0;
  const int index = ge->embedCount - 1;
  thing* inset = makeThing(ge, INSET, &placeholder->attr);
  if (!inset) return 0;
  auto* in = static_cast<InsetData*>(inset->data);
  in->flags = 2 << 6;
  in->index = index;
  in->spare[0] = in->spare[1] = 1000;
  const Extent& was = td->part->extent;
  in->area = {was.left, was.top, was.left, was.top};
  grGetAreaFromInset(ge, inset);
  inset->paths = static_cast<path*>(gloc(ge, sizeof(path)));
  auto* pts = static_cast<Point*>(gloc(ge, sizeof(Point) * 5));
  if (!inset->paths || !pts) {
    gfree(ge, pts);
    disposeThing(ge, inset, 1);
    return 0;
  }
  const Extent& a = in->area;
  const Point corners[5] = {{a.left, a.top}, {a.right, a.top}, {a.right, a.bottom}, {a.left, a.bottom}, {a.left, a.top}};
  std::memcpy(pts, corners, sizeof corners);
  inset->paths[0] = {5, 0, pts, nullptr};
  inset->npaths = 1;
  inset->id = ge->nextThingId++;
  calcExtents(ge, inset);
  disposeThing(ge, td->part, 1);
  td->part = inset;
  calcExtents(ge, placeholder);
  std::string file, name;
  if (geOpenEmbedForEditing(ge, index, &file, &name)) openByType(ge, type, file.c_str(), name.c_str());
  return 1;
}
