#include "fontcat.h"

#include <cctype>
#include <cstring>
#include <string>

#include "fmgutil.h"
#include "fontpath.h"

namespace {

FmgCatalogue* catalogues = nullptr;

bool Same(const std::string& a, const char* b) { return fmu_strcasecmp(a.c_str(), b) == 0; }

// Lower case with the first letter raised.
std::string FamilyName(const char* name) {
  std::string s = name;
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  return s;
}

bool IsCat(const FmgCatalogue* c) { return c && c->kind == kFmgCatalogueKind; }
bool IsFamily(const FmgFamily* f) { return f && f->kind == kFmgFamilyKind; }
bool IsFontFile(const FmgFontFile* f) { return f && f->kind == kFmgFontFileKind; }

FmgElement* ElementOf(const FmgFamily* f) { return f->catalogue ? f->catalogue->element : nullptr; }
FmgElement* ElementOf(const FmgFontFile* f) { return f->family ? ElementOf(f->family) : nullptr; }

void SetBit(unsigned* flags, unsigned bit, bool on) {
  if (on)
    *flags |= bit;
  else
    *flags &= ~bit;
}

std::string XlfdFamily(const char* xlfd) {
  char family[256] = "";
  char* fields[14] = {nullptr, family};
  if (!fmu_xlfd_parse(xlfd, fields, sizeof family)) return "";
  return family;
}

template <typename T>
void Unlink(T** head, T* item) {
  for (T** p = head; *p; p = &(*p)->next)
    if (*p == item) {
      *p = item->next;
      return;
    }
}

template <typename T>
void Append(T** head, T* item) {
  T** p = head;
  while (*p) p = &(*p)->next;
  *p = item;
}

}  // namespace

FmgCatalogue* cat_first() { return catalogues; }

FmgCatalogue* cat_create(FmgElement* element, const char* name, bool active) {
  if (!element || !name || !*name) return nullptr;
  if (!fpe_modify(element)) return nullptr;
  std::string wanted = name;
  for (bool first = true; cat_find(nullptr, wanted.c_str(), nullptr); first = false) {
    if (first)
      wanted += "A";
    else
      ++wanted.back();
  }
  auto* cat = new FmgCatalogue;
  cat->name = wanted;
  cat->element = element;
  cat->flags = active ? kFmgActive : 0;
  Append(&catalogues, cat);
  return cat;
}

FmgCatalogue* cat_find(FmgCatalogue* after, const char* name, FmgElement* element) {
  for (FmgCatalogue* c = IsCat(after) ? after->next : catalogues; c; c = c->next)
    if ((!name || Same(c->name, name)) && (!element || c->element == element)) return c;
  return nullptr;
}

bool cat_data(FmgCatalogue* cat, unsigned* flags, char* name, size_t size, FmgElement** element) {
  if (!IsCat(cat) || (name && size < 1)) return false;
  if (flags) *flags = cat->flags;
  if (name) fmu_strlcpy(name, cat->name.c_str(), size);
  if (element) *element = cat->element;
  return true;
}

bool cat_modify(FmgCatalogue* cat, int op) {
  if (!IsCat(cat) || op < 0 || op > 4 || !fpe_modify(cat->element)) return false;
  switch (op) {
    case kFmgActivate:
    case kFmgDeactivate:
      SetBit(&cat->flags, kFmgActive, op == kFmgActivate);
      break;
    case kFmgDelete:
    case kFmgUndelete:
      for (FmgFamily* f = cat->families; f; f = f->next) family_modify(f, op);
      SetBit(&cat->flags, kFmgDeleted, op == kFmgDelete);
      break;
    case kFmgDestroy:
      while (cat->families) family_modify(cat->families, kFmgDestroy);
      Unlink(&catalogues, cat);
      cat->kind = 0;
      delete cat;
      break;
  }
  return true;
}

bool cat_rename(FmgCatalogue* cat, const char* name) {
  if (!IsCat(cat) || !name || !*name || !fpe_modify(cat->element)) return false;
  cat->name = name;
  return true;
}

void cat_clean(FmgElement* element, bool installed_pass) {
  for (FmgCatalogue *c = catalogues, *next; c; c = next) {
    next = c->next;
    if (c->element != element) continue;
    if (c->flags & kFmgDeleted) {
      cat_modify(c, kFmgDestroy);
      continue;
    }
    for (FmgFamily *f = c->families, *fnext; f; f = fnext) {
      fnext = f->next;
      if (f->flags & kFmgDeleted) {
        family_modify(f, kFmgDestroy);
        continue;
      }
      for (FmgFontFile *ff = f->files, *ffnext; ff; ff = ffnext) {
        ffnext = ff->next;
        if (ff->flags & kFmgDeleted)
          fontfile_modify(ff, kFmgDestroy);
        else if (installed_pass)
          SetBit(&ff->flags, kFmgInstalled, (c->flags & f->flags & ff->flags & kFmgActive) != 0);
      }
    }
  }
}

FmgFamily* family_create(FmgCatalogue* cat, const char* name, bool active) {
  if (!IsCat(cat) || !name || !*name) return nullptr;
  if (FmgFamily* existing = family_find(cat, nullptr, name)) return existing;
  if (!fpe_modify(cat->element)) return nullptr;
  auto* f = new FmgFamily;
  f->name = FamilyName(name);
  f->catalogue = cat;
  f->flags = active ? kFmgActive : 0;
  Append(&cat->families, f);
  return f;
}

FmgFamily* family_find(FmgCatalogue* cat, FmgFamily* after, const char* name) {
  if (!IsCat(cat)) return nullptr;
  FmgFamily* f = IsFamily(after) && after->catalogue == cat ? after->next : cat->families;
  for (; f; f = f->next)
    if (!name || Same(f->name, name)) return f;
  return nullptr;
}

bool family_data(FmgFamily* family, unsigned* flags, char* name, size_t size, FmgCatalogue** cat) {
  if (!IsFamily(family) || (name && size < 1)) return false;
  if (flags) *flags = family->flags;
  if (name) fmu_strlcpy(name, family->name.c_str(), size);
  if (cat) *cat = family->catalogue;
  return true;
}

bool family_modify(FmgFamily* family, int op) {
  if (!IsFamily(family) || op < 0 || op > 4 || !fpe_modify(ElementOf(family))) return false;
  if (op == kFmgDestroy) {
    while (family->files) fontfile_modify(family->files, kFmgDestroy);
    Unlink(&family->catalogue->families, family);
    family->kind = 0;
    delete family;
    return true;
  }
  for (FmgFontFile* ff = family->files; ff; ff = ff->next) fontfile_modify(ff, op);
  if (op == kFmgActivate || op == kFmgDeactivate)
    SetBit(&family->flags, kFmgActive, op == kFmgActivate);
  else
    SetBit(&family->flags, kFmgDeleted, op == kFmgDelete);
  return true;
}

bool family_rename(FmgFamily* family, const char* name) {
  if (!IsFamily(family) || !name || !*name || std::strchr(name, '-') || !fpe_modify(ElementOf(family)))
    return false;
  family->name = FamilyName(name);
  bool ok = true;
  // Renaming a file to the new family keeps it here (the names now agree).
  for (FmgFontFile* ff = family->files; ff; ff = ff->next) {
    const char* fields[14] = {nullptr, name};
    char xlfd[512];
    ok = fmu_xlfd_format(xlfd, sizeof xlfd, ff->xlfd.c_str(), fields) && fontfile_rename(ff, xlfd) && ok;
  }
  return ok;
}

FmgFontFile* fontfile_create(FmgCatalogue* cat, const char* file, const char* xlfd, bool active, bool installed) {
  if (!IsCat(cat) || !xlfd || !*xlfd) return nullptr;
  const std::string family_name = XlfdFamily(xlfd);
  if (family_name.empty()) return nullptr;
  FmgFamily* family = family_create(cat, family_name.c_str(), active);
  if (!family) return nullptr;
  // One name per family: the same name under another file is refused.
  if (FmgFontFile* same = fontfile_find(family, nullptr, nullptr, xlfd))
    return file ? fontfile_find(family, nullptr, file, xlfd) : same;
  if (!fpe_modify(cat->element)) return nullptr;
  auto* ff = new FmgFontFile;
  ff->xlfd = xlfd;
  ff->file = file ? file : "";
  ff->family = family;
  ff->flags = (active ? kFmgActive : 0) | (installed ? kFmgInstalled : 0) | (ff->file.empty() ? kFmgNoFile : 0);
  Append(&family->files, ff);
  return ff;
}

FmgFontFile* fontfile_find(FmgFamily* family, FmgFontFile* after, const char* file, const char* xlfd) {
  if (!IsFamily(family)) return nullptr;
  FmgFontFile* ff = IsFontFile(after) && after->family == family ? after->next : family->files;
  for (; ff; ff = ff->next)
    if ((!file || ff->file == file) && (!xlfd || Same(ff->xlfd, xlfd))) return ff;
  return nullptr;
}

bool fontfile_data(FmgFontFile* ff, unsigned* flags, char* file, size_t file_size, char* xlfd, size_t xlfd_size,
                   FmgFamily** family) {
  if (!IsFontFile(ff) || (file && file_size < 1) || (xlfd && xlfd_size < 1)) return false;
  if (flags) *flags = ff->flags;
  if (file) fmu_strlcpy(file, ff->file.c_str(), file_size);
  if (xlfd) fmu_strlcpy(xlfd, ff->xlfd.c_str(), xlfd_size);
  if (family) *family = ff->family;
  return true;
}

bool fontfile_equal(const FmgFontFile* a, const FmgFontFile* b) {
  return IsFontFile(a) && IsFontFile(b) && a->file == b->file && Same(a->xlfd, b->xlfd.c_str());
}

bool fontfile_modify(FmgFontFile* ff, int op) {
  if (!IsFontFile(ff) || op < 0 || op > 4) return false;
  FmgElement* fpe = ElementOf(ff);
  if (!fpe_modify(fpe)) return false;
  switch (op) {
    case kFmgActivate:
    case kFmgDeactivate:
      SetBit(&ff->flags, kFmgActive, op == kFmgActivate);
      break;
    case kFmgDelete:
      ff->flags |= kFmgDeleted;
      fpe_remove_file(fpe, ff->file.c_str(), ff->xlfd.c_str(), true);
      break;
    case kFmgUndelete:
      ff->flags &= ~kFmgDeleted;
      fpe_remove_file(fpe, ff->file.c_str(), nullptr, false);
      break;
    case kFmgDestroy:
      Unlink(&ff->family->files, ff);
      ff->kind = 0;
      delete ff;
      break;
  }
  return true;
}

bool fontfile_rename(FmgFontFile* ff, const char* xlfd) {
  if (!IsFontFile(ff) || !xlfd || !*xlfd || !fpe_modify(ElementOf(ff))) return false;
  const std::string family_name = XlfdFamily(xlfd);
  if (family_name.empty()) return false;
  ff->xlfd = xlfd;
  ff->flags &= ~kFmgInstalled;
  if (!Same(ff->family->name, family_name.c_str())) {
    FmgFamily* to = family_create(ff->family->catalogue, family_name.c_str(), (ff->flags & kFmgActive) != 0);
    if (!to) return false;
    Unlink(&ff->family->files, ff);
    ff->next = to->files;
    to->files = ff;
    ff->family = to;
  }
  return true;
}

FmgFontFile* fontfile_exists(const char* xlfd, const FmgFontFile* ignore) {
  if (!xlfd) return nullptr;
  for (FmgCatalogue* c = catalogues; c; c = c->next)
    for (FmgFamily* f = c->families; f; f = f->next)
      for (FmgFontFile* ff = f->files; ff; ff = ff->next)
        if (ff != ignore && Same(ff->xlfd, xlfd)) return ff;
  return nullptr;
}
