// Opening a graphics document: access, the file lock, the three stored forms (the
// current text form, an older form the host converts first, and the compound
// document whose graphic is a member), the compound document's print-format member,
// and the scratch documents of library and template files.
#pragma once

#include <cstdint>
#include <cstdio>

#include "gedoc.h"

// Error codes of opening.
constexpr int kGeOpenMissingReadOnly = 10254;  // no file, and read-only opening asked
constexpr int kGeOpenSystemBase = 10252;       // plus errno, or the codec's code
constexpr int kGeOpenExistsForNew = 10269;     // a new document asked, the file exists
constexpr int kGeOpenNoGraphicMember = 23575;  // a compound document without its graphic
constexpr int kGeOpenEmptyOrMember = 23576;    // empty first line, or a member cannot be opened
constexpr int kGeOpenWrongKind = 23577;        // another kind, a bad header, or no conversion

// fileRec.flags bits the opening reads and sets.
constexpr uint8_t kGeFileExists = 0x01, kGeFileNoLock = 0x40, kGeFileNew = 0x80;

// The host's compound document store, as the opening uses it. A member is read as a
// stream. The stand-in host has no store: open answers null. Tests install a double.
struct GeCompoundStore {
  // The document opened (mode 1 read-write, 2 read-only) and its name, or null.
  void* (*open)(const char* path, int mode, char* name, int nameSize);
  int (*hasMember)(void* doc, const char* member);
  FILE* (*openMember)(void* doc, const char* member);
  void (*closeMember)(void* doc, FILE* member);
  void (*close)(void* doc);
};
// Installs a store (null: the host's); returns the one in place before.
const GeCompoundStore* geSetCompoundStore(const GeCompoundStore* store);

// Reads the task's document: a pixel image through PXOpenDoc, any other through
// GEOpenDoc. 0 or an error code.
int geInit(GE* ge, int passThrough);
int GEOpenDoc(GE* ge, GeFileRec* rec, int passThrough);
// Opens the record's file: "r" when read-only, else "r+", falling back to "r" (and
// read-only). *error is 0, or 10252 plus errno.
FILE* geOpenFilename(GE* ge, GeFileRec* rec, int* error);
// Non-zero when the host converted an older-revision file into out (a path buffer of
// at least 1025 bytes), which the caller deletes.
int geFilterDocToCurRev(GE* ge, const char* path, char* out);
// The compound document's print-format member into the header/footer record: 0 after
// a complete read or without the member, 1 when it is malformed.
int GEOpenRev2HdrFtr(GE* ge, void* doc, const char* name);

// One section of the print-format member while it is read.
struct GeHdrFtrSection {
  int16_t pageType, margins[4], headerDistance, footerDistance, revBars;
  int32_t dAtt, mControl;
  int16_t headerLines, footerLines;
  int16_t offsets[2][10][3];  // into the 800-byte text buffer; -1 no text
  int32_t attrs[2][10][3];
};
constexpr int kGeHdrFtrTextSize = 800;
void updateGeHdrFtrInfo(GE* ge, const GeHdrFtrSection* section, const char* text);
void setHdrFtrTextAttrs(GE* ge, HdrFtrSlot* slot, uint32_t word);

// The access of group and others to an existing file, from its mode bits.
int GEGetAccess(GE* ge, const char* path);

// The library entries of a library file (opened read-only into a scratch document)
// appended to the document's, their things merged into it. 0 or the opening's error.
int xLibrary(GE* ge, const char* path);
// The Template of a document file loaded into this one, or merged into its own when
// asked and both have one; a null path makes the default Template. 0 or the error of
// opening the file.
int xTemplate(GE* ge, const char* path, int merge);
