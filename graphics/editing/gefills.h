// The document's named fill patterns (fill kind 1 of an attribute) and named
// gradients (fill kind 6): look-ups by name, renaming, deleting with the references
// fixed, making gradients, and entries taken from another graphic.
#pragma once

#include <string>

#include "gedoc.h"

// 1 and the index of the first entry with exactly that name, else 0 and index 0.
int checkFillName(GE* ge, int* index, const char* name, int length);
int checkGradientName(GE* ge, int* index, const char* name, int length);
// The fill's name into a cleared buffer, cut to fit; nothing for list kinds other
// than 1 or an index out of range. A gradient's name, empty when out of range.
void getNameFromFillList(GE* ge, char* buffer, int size, int listKind, int index);
std::string getNameFromGradList(GE* ge, int index);

// After entry d of the fill kind's table went: references to d become no fill, later
// ones move down, in every page's things and background, the library, the Template's
// main and title masters, and the current and default attributes.
void checkFillInfo(GE* ge, int d, int fillKind);
// After an entry came back at d: references from d on move up one.
void raiseFillInfo(GE* ge, int d, int fillKind);
// Deleting an entry (a fill's deletion is recorded for undo, with its colour map).
void delete_fill(GE* ge, int index);
void delete_gradient(GE* ge, int index);
// Renaming: a name another fill has leaves the fill as it is; a gradient is renamed
// only to a name no gradient and no fill has (1 when renamed).
void rename_fill(GE* ge, int index, const char* name);
int rename_gradient(GE* ge, int index, const char* name);
// A new gradient (an empty name makes one from the gradient count: "grad" and three
// digits); a name a gradient has already makes nothing. Always 1.
int setGradientInfo(GE* ge, const char* name, int type, int first, int second, int third);
// Changes gradient *index: its name (empty: made anew), and each value not -1.
int modifyGradientInfo(GE* ge, const char* name, int type, int first, int second, int third, int* index);

// The index of another graphic's fill (with its colour map) or gradient in this one:
// a matching entry, else a copy appended, named free of both tables (the new index's
// three digits appended to a taken name, then "+" while still taken).
int getUDFill(GE* ge, const GeNamedFill* from, const cmap* map);
int getUDGrad(GE* ge, const GeGradient* from);
int appendFillCopy(GE* ge, const GeNamedFill* from, const cmap* map, bool clashes);
int appendGradientCopy(GE* ge, const GeGradient* from, bool clashes);
// Every fill and gradient of one graphic appended to another, unmatched.
int grLoadFills(GE* from, GE* to);
// An IMAGE thing framed for w by h pixels at 75 to the inch from the page origin,
// holding the pixels given.
void fill_image_thing(GE* ge, thing* t, int width, int height, uint8_t* pixels);
// A copy of the thing written alone to a new temporary document of its own (an image
// document when asked), its path given back: 0, the error of locking or writing (the
// file then removed), or 1 when no temporary file could be made.
int grGetFileToEdit(GE* ge, thing* t, std::string* path, int asImage);
// The users of fill or gradient entry `index` (kind 1 fills, 6 gradients) drawn
// again: a thing (1 when it uses the entry itself or through its parts), a page's
// things and background group, and every page and master, the view repainted when
// the background behind it uses the entry.
int updateObjectCustomInfo(GE* ge, thing* t, int index, int kind);
int updatePageCustomInfo(GE* ge, Page* page, int index, int kind);
void UpdateCustomInfoPages(GE* ge, int index, int kind);


// A pattern read from a picture file (or a document holding one image) into a new
// entry (its index given back) or, replacing, into entry *index: kept in colour when
// asked, else an 8-bit picture is dithered to one bit. 0 or the error of locking or
// reading the file.
int readFillbitmap(GE* ge, const char* path, int* index, int keepColour, int replace);
// A new named fill read from the file: 1 when made; 0 with the entry's index when a
// fill has the name already; 0 without a file or when it cannot be read.
int setFillName(GE* ge, int* index, const char* name, int length, const char* path, int keepColour, int option);
// What editPattern answers when the pixel editor cannot be started.
constexpr int kGeEditorNotStarted = -2;
// The fill edited as an image in the pixel editor, which the call waits for, and read
// back when the file changed, its users drawn again. 0 or an error.
int editPattern(GE* ge, int index);
