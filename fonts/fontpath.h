// Font path elements: the font directories of the services, with the catalogue
// file the font manager keeps in each and the fonts.dir it writes from it.
#pragma once

#include <cstddef>

#include "fmgobjects.h"

inline constexpr const char* kFpeCatalogueFile = "RuziZizeve.fm";
inline constexpr const char* kFpeFontsDir = "fonts.dir";

FmgElement* fpe_first();
FmgElement* fpe_create(const char* path, FmgService* service, bool load);
FmgElement* fpe_find(FmgElement* after, const char* path, FmgService* service);
bool fpe_data(FmgElement* fpe, unsigned* flags, char* path, size_t size, int* owner_count, FmgService** owners);
bool fpe_modify(FmgElement* fpe);
void fpe_readonly(FmgElement* fpe);
bool fpe_load(FmgElement* fpe);
bool fpe_read_fonts_dir(FmgElement* fpe);
bool fpe_save(FmgElement* fpe);
void fpe_add_fonts_dir(FmgElement* fpe, FmgFontFile* ff);
bool fpe_write_fonts_dir(FmgElement* fpe);
bool fpe_update(FmgElement* fpe);
void fpe_remove_file(FmgElement* fpe, const char* file, const char* xlfd, bool add);
// Frees every element with its catalogues.
void fpe_release_all();
