// Catalogues, families and font files: the user's grouping of the fonts of each
// font directory, and their activation, deletion, renaming and moves.
#pragma once

#include <cstddef>

#include "fmgobjects.h"

// The list of all catalogues, in creation order.
FmgCatalogue* cat_first();

FmgCatalogue* cat_create(FmgElement* element, const char* name, bool active);
FmgCatalogue* cat_find(FmgCatalogue* after, const char* name, FmgElement* element);
bool cat_data(FmgCatalogue* cat, unsigned* flags, char* name, size_t size, FmgElement** element);
bool cat_modify(FmgCatalogue* cat, int op);
bool cat_rename(FmgCatalogue* cat, const char* name);
void cat_clean(FmgElement* element, bool installed_pass);

FmgFamily* family_create(FmgCatalogue* cat, const char* name, bool active);
FmgFamily* family_find(FmgCatalogue* cat, FmgFamily* after, const char* name);
bool family_data(FmgFamily* family, unsigned* flags, char* name, size_t size, FmgCatalogue** cat);
bool family_modify(FmgFamily* family, int op);
bool family_rename(FmgFamily* family, const char* name);

FmgFontFile* fontfile_create(FmgCatalogue* cat, const char* file, const char* xlfd, bool active, bool installed);
FmgFontFile* fontfile_find(FmgFamily* family, FmgFontFile* after, const char* file, const char* xlfd);
bool fontfile_data(FmgFontFile* ff, unsigned* flags, char* file, size_t file_size, char* xlfd, size_t xlfd_size,
                   FmgFamily** family);
bool fontfile_equal(const FmgFontFile* a, const FmgFontFile* b);
bool fontfile_modify(FmgFontFile* ff, int op);
bool fontfile_rename(FmgFontFile* ff, const char* xlfd);
FmgFontFile* fontfile_exists(const char* xlfd, const FmgFontFile* ignore);

// Operation codes of the modify operations.
enum FmgOperation { kFmgActivate = 0, kFmgDeactivate = 1, kFmgDelete = 2, kFmgUndelete = 3, kFmgDestroy = 4 };
