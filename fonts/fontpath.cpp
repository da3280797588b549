#include "fontpath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fmgconfig.h"
#include "fmgutil.h"
#include "fontcat.h"
#include "kvsafefile.h"

namespace {

FmgElement* fontpaths = nullptr;

bool IsFpe(const FmgElement* e) { return e && e->kind == kFmgElementKind; }

std::string InDir(const FmgElement* fpe, const std::string& name) { return fpe->path + "/" + name; }

// The longest line the element's files hold, without its newline.
constexpr size_t kMaxLine = 499;

// A line of one of the element's files, read to its newline whatever its length (its
// first 499 characters kept), and why it is to be passed over, if it is.
struct Line {
  std::string text;
  const char* fault = nullptr;
};

// The next line, numbered from 1; false at the end of the file.
bool ReadLine(FILE* f, Line* line, int* number) {
  line->text.clear();
  line->fault = nullptr;
  int c = std::getc(f);
  if (c == EOF) return false;
  ++*number;
  size_t length = 0;
  for (; c != EOF && c != '\n'; c = std::getc(f), ++length) {
    if (length < kMaxLine) line->text += char(c);
    if (c == 0) line->fault = "it holds a zero octet";
  }
  if (length > kMaxLine) line->fault = "it is longer than 499 characters";
  return true;
}

// One bad line costs only itself: it is named, and the rest of the file is read.
void PassOver(const std::string& file, int number, const char* why) {
  fmg_problem("%s: line %d is passed over: %s.\n", file.c_str(), number, why);
}

size_t SkipBlanks(const std::string& s, size_t at) {
  while (at < s.size() && (s[at] == ' ' || s[at] == '\t')) ++at;
  return at;
}

// The first word from at and the rest after the blanks that follow it.
void FileAndXlfd(const std::string& line, size_t at, std::string* file, std::string* xlfd) {
  at = SkipBlanks(line, std::min(at, line.size()));
  size_t end = at;
  while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
  *file = line.substr(at, end - at);
  *xlfd = line.substr(SkipBlanks(line, end));
}

// Creates a file of a fresh temporary name in the directory, exclusively; its
// stream and path, or null.
FILE* CreateTemporary(const FmgElement* fpe, std::string* path) {
  for (int tries = 0; tries < 10; ++tries) {
    char buf[4096];
    fmu_strlcpy(buf, fpe->path.c_str(), sizeof buf);
    if (!fmu_temp_name(buf, sizeof buf)) return nullptr;
    const int fd = open(buf, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return nullptr;
    }
    *path = buf;
    FILE* f = fdopen(fd, "w");
    if (!f) {
      close(fd);
      unlink(buf);
    }
    return f;
  }
  return nullptr;
}

std::string Cut(const std::string& s, size_t max) { return s.size() > max ? s.substr(0, max) : s; }

}  // namespace

FmgElement* fpe_first() { return fontpaths; }

FmgElement* fpe_create(const char* path, FmgService* service, bool load) {
  if (!path || !*path || !service) return nullptr;
  std::string p = path;
  const std::string unscaled = ":unscaled";
  if (p.size() >= unscaled.size() && p.compare(p.size() - unscaled.size(), unscaled.size(), unscaled) == 0)
    p.resize(p.size() - unscaled.size());
  if (!p.empty() && p.back() == '/') p.pop_back();
  for (FmgElement* e = fontpaths; e; e = e->next) {
    if (e->path != p) continue;
    for (int i = 0; i < e->owner_count; ++i)
      if (e->owners[i] == service) return e;
    if (e->owner_count < kFpeMaxOwners)
      e->owners[e->owner_count++] = service;
    else
      fmg_problem("Too many services owning font path '%s'.", p.c_str());
    return e;
  }
  auto* e = new FmgElement;
  e->path = p;
  e->owners[0] = service;
  e->owner_count = 1;
  e->installed.reserve(300);
  if (load && !fpe_load(e)) {
    // The catalogues it made go with it.
    for (FmgCatalogue *c = cat_first(), *next; c; c = next) {
      next = c->next;
      if (c->element == e) {
        e->flags |= kFpeLoading;
        cat_modify(c, kFmgDestroy);
      }
    }
    e->kind = 0;
    delete e;
    return nullptr;
  }
  FmgElement** tail = &fontpaths;
  while (*tail) tail = &(*tail)->next;
  *tail = e;
  return e;
}

FmgElement* fpe_find(FmgElement* after, const char* path, FmgService* service) {
  for (FmgElement* e = IsFpe(after) ? after->next : fontpaths; e; e = e->next) {
    if (path && e->path != path) continue;
    if (!service) return e;
    for (int i = 0; i < e->owner_count; ++i)
      if (e->owners[i] == service) return e;
  }
  return nullptr;
}

bool fpe_data(FmgElement* fpe, unsigned* flags, char* path, size_t size, int* owner_count, FmgService** owners) {
  if (!IsFpe(fpe) || (path && size < 1)) return false;
  if (flags) *flags = fpe->flags;
  if (path) fmu_strlcpy(path, fpe->path.c_str(), size);
  if (owner_count) *owner_count = fpe->owner_count;
  if (owners)
    for (int i = 0; i < kFpeMaxOwners; ++i) owners[i] = i < fpe->owner_count ? fpe->owners[i] : nullptr;
  return true;
}

bool fpe_modify(FmgElement* fpe) {
  if (!IsFpe(fpe) || (fpe->flags & kFpeReadOnly)) return false;
  if (fpe->flags & kFpeLoading) return true;
  fpe->flags |= kFpeChanged | kFpeNeedsUpdate;
  for (int i = 0; i < fpe->owner_count; ++i) service_modify(fpe->owners[i]);
  return true;
}

void fpe_readonly(FmgElement* fpe) {
  if (IsFpe(fpe)) fpe->flags |= kFpeReadOnly;
}

bool fpe_load(FmgElement* fpe) {
  if (!IsFpe(fpe)) return false;
  fpe->flags |= kFpeLoading;
  bool ok = true;
  const std::string catalogueFile = InDir(fpe, kFpeCatalogueFile);
  if (FILE* f = std::fopen(catalogueFile.c_str(), "r")) {
    FmgCatalogue* current = nullptr;
    bool current_active = false;
    // The fonts of a catalogue whose own line was passed over go with it, rather
    // than into the catalogue before it.
    bool current_passed_over = false;
    Line read;
    for (int number = 0; ReadLine(f, &read, &number);) {
      const std::string& line = read.text;
      if (line.empty()) continue;
      const char kind = line[0];
      if (read.fault) {
        PassOver(catalogueFile, number, read.fault);
        if (kind == 'C') {
          current = nullptr;
          current_passed_over = true;
        }
        continue;
      }
      const bool active = line.size() > 1 && line[1] == '*';
      if (kind == 'C') {
        const std::string name = line.size() > 3 ? line.substr(SkipBlanks(line, 3)) : "";
        current = cat_create(fpe, name.c_str(), active);
        current_active = active;
        current_passed_over = false;
      } else if (kind == 'D' || kind == 'N') {
        std::string file, xlfd;
        FileAndXlfd(line, 3, &file, &xlfd);
        if (kind == 'N') {
          fpe->uncatalogued.push_back({kFmgEntryKind, file, xlfd});
          continue;
        }
        if (current_passed_over) PassOver(catalogueFile, number, "its catalogue's line was passed over");
        if (!current) continue;
        if (file == "NoFile") file.clear();
        const bool installed = current_active && active && !file.empty() && access(InDir(fpe, file).c_str(), F_OK) == 0;
        fontfile_create(current, file.c_str(), xlfd.c_str(), active, installed);
      } else if (kind != '#' && kind != 'F') {
        PassOver(catalogueFile, number, "its kind is unknown");
      }
    }
    std::fclose(f);
  } else {
    ok = fpe_read_fonts_dir(fpe);
  }
  std::string probe;
  if (FILE* f = CreateTemporary(fpe, &probe)) {
    std::fclose(f);
    std::remove(probe.c_str());
  } else {
    fpe->flags |= kFpeReadOnly;
  }
  fpe->flags &= ~kFpeLoading;
  return ok;
}

bool fpe_read_fonts_dir(FmgElement* fpe) {
  if (!IsFpe(fpe)) return false;
  const std::string listFile = InDir(fpe, kFpeFontsDir);
  FILE* f = std::fopen(listFile.c_str(), "r");
  if (!f) return false;
  const size_t slash = fpe->path.rfind('/');
  const std::string base = slash == std::string::npos ? fpe->path : fpe->path.substr(slash + 1);
  FmgCatalogue* cat = cat_create(fpe, base.empty() ? "Fonts" : base.c_str(), true);
  Line read;
  int number = 0;
  const long count = ReadLine(f, &read, &number) ? std::strtol(read.text.c_str(), nullptr, 10) : 0;
  for (long i = 0; i < count && ReadLine(f, &read, &number); ++i) {
    if (read.fault) {
      PassOver(listFile, number, read.fault);
      continue;
    }
    std::string file, xlfd;
    FileAndXlfd(read.text, 0, &file, &xlfd);
    if (fmu_xlfd_check(xlfd.c_str(), 1))
      fpe->uncatalogued.push_back({kFmgEntryKind, file, xlfd});
    else
      fontfile_create(cat, file.c_str(), xlfd.c_str(), true, true);
  }
  std::fclose(f);
  return true;
}

void fpe_add_fonts_dir(FmgElement* fpe, FmgFontFile* ff) {
  if (!IsFpe(fpe) || !ff) return;
  for (FmgFontFile* have : fpe->installed)
    if (fontfile_equal(have, ff)) return;
  if (fpe->installed.size() == fpe->installed.capacity()) fpe->installed.reserve(fpe->installed.capacity() + 100);
  fpe->installed.push_back(ff);
}

bool fpe_save(FmgElement* fpe) {
  if (!IsFpe(fpe)) return false;
  if (!(fpe->flags & kFpeChanged)) return true;
  if (fpe->flags & kFpeReadOnly) return false;
  // The catalogue file replaces the older one only once it is whole.
  const std::string catalogue = InDir(fpe, kFpeCatalogueFile);
  KvSafeWriter saved;
  if (KvSafeBegin(catalogue, KvTargetMode(catalogue), &saved).stage != KV_REPLACE_OK) return false;
  FILE* f = saved.stream;
  fpe->installed.clear();
  auto state = [](unsigned flags) { return flags & kFmgActive ? '*' : ' '; };
  for (FmgCatalogue* c = cat_find(nullptr, nullptr, fpe); c; c = cat_find(c, nullptr, fpe)) {
    if (c->flags & kFmgDeleted) continue;
    std::fprintf(f, "%c%c %s\n", 'C', state(c->flags), Cut(c->name, 99).c_str());
    for (FmgFamily* fam = c->families; fam; fam = fam->next) {
      if (fam->flags & kFmgDeleted) continue;
      for (FmgFontFile* ff = fam->files; ff; ff = ff->next) {
        if (ff->flags & kFmgDeleted) continue;
        std::fprintf(f, "%c%c %s %s\n", 'D', state(ff->flags), Cut(ff->file.empty() ? "NoFile" : ff->file, 99).c_str(),
                     Cut(ff->xlfd, 199).c_str());
        if (c->flags & ff->flags & kFmgActive) {
          fpe_add_fonts_dir(fpe, ff);
          fpe_remove_file(fpe, ff->file.c_str(), nullptr, false);
        }
      }
    }
  }
  for (const FmgEntry& e : fpe->uncatalogued) {
    std::fprintf(f, "%c%c %s %s\n", 'N', '*', Cut(e.file, 99).c_str(), Cut(e.xlfd, 199).c_str());
    fpe_remove_file(fpe, e.file.c_str(), nullptr, false);
  }
  if (KvSafeCommit(&saved).stage != KV_REPLACE_OK) return false;
  cat_clean(fpe, false);
  fpe->flags &= ~kFpeChanged;
  return true;
}

bool fpe_write_fonts_dir(FmgElement* fpe) {
  if (!IsFpe(fpe)) return false;
  std::string tmp;
  FILE* f = CreateTemporary(fpe, &tmp);
  if (!f) return false;
  std::fprintf(f, "%d\n", static_cast<int>(fpe->installed.size() + fpe->uncatalogued.size()));
  for (const FmgFontFile* ff : fpe->installed)
    std::fprintf(f, "%s %s\n", Cut(ff->file.empty() ? "NoFile" : ff->file, 99).c_str(), Cut(ff->xlfd, 299).c_str());
  for (const FmgEntry& e : fpe->uncatalogued)
    std::fprintf(f, "%s %s\n", Cut(e.file, 99).c_str(), Cut(e.xlfd, 299).c_str());
  if (std::fclose(f) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  // The new list takes the old one's place in one step.
  if (std::rename(tmp.c_str(), InDir(fpe, kFpeFontsDir).c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

bool fpe_update(FmgElement* fpe) {
  if (!IsFpe(fpe)) return false;
  if (!(fpe->flags & kFpeNeedsUpdate) || (fpe->flags & kFpeReadOnly)) return true;
  if (!fpe_save(fpe) || !fpe_write_fonts_dir(fpe)) return false;
  // Deleted fonts' files stay in the directory; their pending entries go.
  fpe->pending_removals.clear();
  cat_clean(fpe, true);
  fpe->flags &= ~kFpeNeedsUpdate;
  return true;
}

void fpe_remove_file(FmgElement* fpe, const char* file, const char* xlfd, bool add) {
  if (!IsFpe(fpe) || !file || !*file || (add && !xlfd)) return;
  auto& list = fpe->pending_removals;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->file != file) continue;
    if (!add) list.erase(it);
    return;
  }
  if (add) list.insert(list.begin(), {kFmgEntryKind, file, xlfd});
}

void fpe_release_all() {
  while (FmgCatalogue* c = cat_first()) {
    if (IsFpe(c->element)) c->element->flags &= ~kFpeReadOnly;
    c->element->flags |= kFpeLoading;
    cat_modify(c, kFmgDestroy);
  }
  while (FmgElement* e = fontpaths) {
    fontpaths = e->next;
    e->kind = 0;
    delete e;
  }
}
