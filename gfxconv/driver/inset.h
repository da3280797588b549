// Foreign pictures inside drawings: an INSET thing whose content is embedded in the
// document as a HEX document or linked as a file is read with the converter's own
// readers, fitted to the inset's rectangle and drawn into the raster being built.
// Beside it, the check of native document types and the access check of a file.
#pragma once

struct GE;
struct thing;
struct CvtState;
struct GfxState;

// The scan converter's drawing of an INSET thing, in the background pass (1) its
// shadow, in the foreground pass (0) its shadow, its picture and its frame.
int digitizeInset(GE* ge, thing* inset, CvtState* raster, int pass);
// The inset's picture drawn into the raster, when it has one that can be read; 0.
int renderInsetPicture(GE* ge, thing* inset, CvtState* raster);
// The picture of the file (of the document type) read, fitted to the inset and drawn;
// the reader's status, or 1.
int placeInsetPicture(GE* ge, CvtState* raster, thing* inset, const char* path, int docType);
// The file read into the fresh document tmp through tmpState (set up from the
// raster state's directories); the reader's status, 1 for a type without reader.
int readInsetPicture(GE* tmp, GfxState* tmpState, CvtState* raster, const char* path, int docType);
// The converter's format code that reads pictures of the document type, or -1.
int insetFormatOfDocType(int docType);
// Installs digitizeInset as the scan converter's drawing of insets.
void gfxInstallInsetDrawing();

// Whether the document type is one of the suite's own formats.
int KvDocTypeIsNative(int type);

// The access of a file. *exists: whether it can be stat'ed. *group and *other: 2
// when the group (others) may write, 1 when they may read, else 0, from the file's
// mode or, for a missing file, the bits the creation mask allows. *mode is asked
// and answered: unless given as 1 it becomes 0 for a missing file and else 1 when
// this process may not write the file, 0 when it may. With *mode 1 the file must be
// readable: 0, or the suite's code for the system error.
int AFGetAccessInfo(const char* path, int* mode, int* group, int* other, int* exists);
