// The font manager's function table: what the host offers to macros under the
// class "FontManager". Every function takes the call's arguments as one array and
// returns one value; objects are addressed by their positions in the lists of
// services, catalogues, families and font files. No function raises a macro
// error: failures come back as 0, false, "" or an empty array.
#include "fontmgr.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fmgconfig.h"
#include "fmgutil.h"
#include "fontcat.h"
#include "localfont.h"
#include "fontinstall.h"
#include "fontpath.h"
#include "fontsvc.h"

namespace {

// Calls without an argument array yield KV_NULL, which the type tests in Text and Index turn into
// an empty text or -1.
KelData Arg(KelData args, int i) { return KvIsArray(args) ? KvArrayElement(args, i) : KV_NULL; }

std::string Text(KelData args, int i) {
  KelData d = Arg(args, i);
  return KvIsString(d) ? KvStrPtrFromDataPtr(d) : "";
}

// An index argument; -1 when it is no number.
int Index(KelData args, int i) {
  KelData d = Arg(args, i);
  return KvIsNumber(d) ? KvIntFromDataPtr(d) : -1;
}

// Macro truth values are -1 and 0. Some functions below answer with this integer and others with a
// boolean, so keep each one's kind of result when changing it.
KelData Flag(bool ok) { return KvMakeIntData(ok ? -1 : 0); }

template <typename T>
T* Nth(T* first, int n) {
  // This is where the -1 from Index ends up: a missing or wrong argument becomes a null object.
  // Otherwise n counts down, so 2 gives the third element, and an n past the end gives null.
  if (n < 0) return nullptr;
  for (T* p = first; p; p = p->next)
    if (n-- == 0) return p;
  return nullptr;
}

FmgCatalogue* Catalogue(KelData args, int i) { return Nth(cat_first(), Index(args, i)); }

// Uses two arguments, the catalogue at i and the family at i + 1. FontFile adds the file at i + 2,
// which is why the operation code sits at 2 in modifyFamily and at 3 in modifyFontFile.
FmgFamily* Family(KelData args, int i) {
  FmgCatalogue* cat = Catalogue(args, i);
  return cat ? Nth(cat->families, Index(args, i + 1)) : nullptr;
}

FmgFontFile* FontFile(KelData args, int i) {
  FmgFamily* family = Family(args, i);
  return family ? Nth(family->files, Index(args, i + 2)) : nullptr;
}

// Counts in the order of service_find, the same order in which getServiceList makes its rows, so a
// row's position there is the index to pass here.
FmgService* ServiceAt(int n) {
  if (n < 0) return nullptr;
  FmgService* s = service_find(nullptr, nullptr, 0);
  while (s && n-- > 0) s = service_find(s, nullptr, 0);
  return s;
}

// The order of the tests is the precedence: a read-only element hides the flags, and a deleted
// object shows as deleted even if it is still marked active.
const char* StateText(const FmgElement* fpe, unsigned flags) {
  if (fpe && (fpe->flags & kFpeReadOnly)) return "Readonly";
  if (flags & kFmgDeleted) return "Deleted";
  return flags & kFmgActive ? "Active" : "Inactive";
}

KelData Row(std::initializer_list<KelData> items) {
  KelData row = KvMakeArray(0);
  int i = 0;
  // KvAddDataToArray returns the array to go on with, so its result has to be stored each time.
  for (KelData item : items) row = KvAddDataToArray(row, i++, item);
  return row;
}

KelData Str(const std::string& s) { return KvMakeStrData(-1, s.c_str()); }

std::string Owners(const FmgElement* fpe) {
  char out[2000] = "";
  // The result becomes a string before the local buffer goes out of scope.
  return fpe ? fmg_service_name(fpe->owner_count, fpe->owners, out, sizeof out) : "";
}

KelData getServiceList(KelData) {
  KelData list = KvMakeArray(0);
  int n = 0;
  for (FmgService* s = service_find(nullptr, nullptr, 0); s; s = service_find(s, nullptr, 0)) {
    const bool local = s->flags & kServiceLocal;
    list = KvAddDataToArray(list, n++,
                            Row({Str(s->label), KvMakeIntData(s->type), KvMakeBoolData(local), KvMakeBoolData(local),
                                 KvMakeBoolData(local), KvMakeBoolData(local), KvMakeBoolData(local)}));
  }
  return list;
}

KelData getCatalogueList(KelData) {
  KelData list = KvMakeArray(0);
  int n = 0;
  for (FmgCatalogue* c = cat_first(); c; c = c->next)
    list = KvAddDataToArray(list, n++,
                            Row({Str(c->name), Str(StateText(c->element, c->flags)), Str(Owners(c->element)),
                                 Str(c->element ? c->element->path : "")}));
  return list;
}

KelData getFamilyList(KelData args) {
  KelData list = KvMakeArray(0);
  FmgCatalogue* cat = Catalogue(args, 0);
  int n = 0;
  // An index without a catalogue skips the loop and gives an empty array. cat is therefore not
  // null wherever the loop body uses it.
  for (FmgFamily* f = cat ? cat->families : nullptr; f; f = f->next)
    list = KvAddDataToArray(list, n++, Row({Str(f->name), Str(StateText(cat->element, f->flags)), Str(cat->name)}));
  return list;
}

// Whether an XLFD's pixel-size field is 0: a scalable name.
bool Scalable(const std::string& xlfd) {
  char pixel[100] = "";
  // Only field 6 gets a buffer, since the other fields are not needed. A name that does not parse
  // counts as not scalable.
  char* fields[14] = {};
  fields[6] = pixel;
  return fmu_xlfd_parse(xlfd.c_str(), fields, sizeof pixel) && !std::strcmp(pixel, "0");
}

// Lists the files of all families in one run, so a row's position is not the file index that
// FontFile expects. With two files in family 0 and three in family 1, row 3 is file 1 of family 1.
KelData getFontFileList(KelData args) {
  KelData list = KvMakeArray(0);
  FmgCatalogue* cat = Catalogue(args, 0);
  int n = 0;
  for (FmgFamily* f = cat ? cat->families : nullptr; f; f = f->next)
    for (FmgFontFile* ff = f->files; ff; ff = ff->next) {
      char name[1000] = "";
      fmg_font_name(ff->xlfd.c_str(), name, sizeof name);
      list = KvAddDataToArray(list, n++,
                              Row({Str(name), Str(StateText(cat->element, ff->flags)), Str(cat->name), Str(ff->file),
                                   Str(ff->xlfd), Str(f->name), KvMakeBoolData(Scalable(ff->xlfd))}));
    }
  return list;
}

KelData getWritableFPEList(KelData args) {
  KelData list = KvMakeArray(0);
  FmgService* service = ServiceAt(Index(args, 0));
  int n = 0;
  for (FmgElement* e = service ? fpe_find(nullptr, nullptr, service) : nullptr; e; e = fpe_find(e, nullptr, service))
    if (!(e->flags & kFpeReadOnly)) list = KvAddStrToArray(list, n++, e->path.c_str());
  return list;
}

KelData getScalableXLFD(KelData args) {
  const std::string xlfd = Text(args, 0);
  char size[32];
  // The appended 0 multiplies by ten, because field 7, the point size, counts in tenths of a
  // point: 12 becomes "120".
  std::snprintf(size, sizeof size, "%d0", Index(args, 1));
  const char* fields[14] = {};
  fields[7] = size;
  char out[1000] = "";
  return Str(fmu_xlfd_format(out, sizeof out, xlfd.c_str(), fields) ? out : "");
}

KelData modifyCatalogue(KelData args) { return KvMakeBoolData(cat_modify(Catalogue(args, 0), Index(args, 1))); }

KelData modifyFamily(KelData args) { return Flag(family_modify(Family(args, 0), Index(args, 2))); }

KelData modifyFontFile(KelData args) {
  FmgFontFile* ff = FontFile(args, 0);
  const int op = Index(args, 3);
  FmgFamily* family = ff ? ff->family : nullptr;
  // Worked out before the modify call, so that the answer does not depend on what that call does
  // to the list. It is true when the file is both the first and the last of its family.
  const bool only = family && family->files == ff && !ff->next;
  if (!fontfile_modify(ff, op)) return Flag(false);
  // A family whose last font file was deleted is deleted with it.
  if (op == kFmgDelete && only) family_modify(family, kFmgDelete);
  return Flag(true);
}

KelData createCatalogue(KelData args) {
  const std::string path = Text(args, 0), name = Text(args, 1);
  // The path must belong to an element that fpe_find already knows; otherwise no catalogue is made
  // and the result is an empty text. The name returned is the one the new catalogue holds.
  FmgElement* fpe = fpe_find(nullptr, path.c_str(), nullptr);
  FmgCatalogue* cat = fpe ? cat_create(fpe, name.c_str(), true) : nullptr;
  return Str(cat ? cat->name : "");
}

KelData renameCatalogue(KelData args) {
  return KvMakeBoolData(cat_rename(Catalogue(args, 0), Text(args, 1).c_str()));
}

KelData renameFamily(KelData args) { return Flag(family_rename(Family(args, 0), Text(args, 2).c_str())); }

KelData renameFontFile(KelData args) { return Flag(fontfile_rename(FontFile(args, 0), Text(args, 3).c_str())); }

// Three kinds of result: 0 when there is no such catalogue, -1 on success, and otherwise an array
// holding the error text. The array also comes back when the font was installed and only an
// accompanying file could not be copied.
KelData copyFontFile(KelData args) {
  FmgCatalogue* cat = Catalogue(args, 3);
  if (!cat) return KvMakeIntData(0);
  bool installed = false;
  const char* error =
      fmg_copy_font(Text(args, 0).c_str(), Text(args, 1).c_str(), Text(args, 2).c_str(), cat, &installed);
  if (!error) return Flag(true);
  KelData list = KvMakeArray(0);
  return KvAddStrToArray(list, 0, error);
}

KelData fmgInit(KelData args) {
  const std::string path = Text(args, 0);
  // The services are set up only after the configuration has been opened.
  if (!config_open(path.c_str())) return Flag(false);
  service_init();
  return Flag(true);
}

KelData fmgUpdate(KelData) {
  const bool ok = fmg_update(true);
  // The font information is set up again only after a successful update.
  if (ok) InitFontInfo();
  return KvMakeBoolData(ok);
}

// The FONT property of a bitmap font file.
std::string PcfFontName(const std::string& path) {
  // The comparison is case-sensitive, so a name ending in .PCF is not read.
  if (path.size() < 4 || path.compare(path.size() - 4, 4, ".pcf") != 0) return "";
  std::vector<unsigned char> data;
  if (!fmg_read_file(path.c_str(), &data)) return "";
  return pcf_font_name(data.data(), data.size());
}

KelData getXLFD(KelData args) {
  const std::string path = Text(args, 0);
  int type = 0;
  char xlfd[1000] = "";
  // A nonzero result means that no XLFD was formed; the bitmap font's own property is then tried,
  // which gives an empty text for other files.
  if (fmg_get_xlfd(path.c_str(), &type, xlfd, sizeof xlfd)) return Str(PcfFontName(path));
  std::string name = xlfd;
  // The X server knows these character maps by the Latin-1 name.
  for (const char* kit : {"mcintosh-roman", "iso10646-microsoftugl"})
    if (size_t at = name.find(kit); at != std::string::npos) {
      // Everything from the match on is replaced, so a name ending in -p-0-mcintosh-roman then
      // ends in -p-0-iso8859-1.
      name = name.substr(0, at) + "iso8859-1";
      break;
    }
  return Str(name);
}

// The table's fields are plain char pointers, hence the cast. They point to string literals, which
// must not be written to.
char* Name(const char* text) { return const_cast<char*>(text); }

#define FMG_ENTRY(fn) {Name("FontManager"), fn, Name(#fn), Name(#fn "()"), 0}

// The entry of null pointers marks the end of the table and must stay last; new functions go
// before it.
SSAddinFuncEntry funcTable[] = {
    FMG_ENTRY(getServiceList),  FMG_ENTRY(getCatalogueList), FMG_ENTRY(getFamilyList),   FMG_ENTRY(getFontFileList),
    FMG_ENTRY(getWritableFPEList), FMG_ENTRY(getScalableXLFD), FMG_ENTRY(modifyCatalogue), FMG_ENTRY(modifyFamily),
    FMG_ENTRY(modifyFontFile),  FMG_ENTRY(createCatalogue),  FMG_ENTRY(renameCatalogue), FMG_ENTRY(renameFamily),
    FMG_ENTRY(renameFontFile),  FMG_ENTRY(copyFontFile),     FMG_ENTRY(fmgInit),         FMG_ENTRY(fmgUpdate),
    FMG_ENTRY(getXLFD),         {nullptr, nullptr, nullptr, nullptr, 0},
};

#undef FMG_ENTRY

}  // namespace

extern "C" SSAddinFuncEntry* KvGetCallInfo() { return funcTable; }

// Exported by itself and not listed in funcTable, unlike fmgInit.
extern "C" KelData fmgExit() {
  fmg_exit();
  return KvMakeIntData(-1);
}
