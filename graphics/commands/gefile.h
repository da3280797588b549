// The document commands of the filing menu and of the graphic built-ins that write
// a graphic. Each returns 0 or a catalogue message number.
#pragma once

struct GE;
struct GeFileRec;

// The name the user knows the document by, as its window's title shows it: the name
// it was opened under (a named fill edited in the pixel editor is its fill's name),
// else its path; never null.
const char* grDocumentName(const GE* ge);
void grUpdateTitle(GE* ge);
// A new path for the document (its read-only and exists bits and access classes from
// the file); the old path stays on an error.
int grRenameGraphic(GE* ge, const char* path, int updateTitle, int wantReadOnly);
// Stamps the "Revisor", "Last Modified" and "Last Modified Version" comments.
void geUpdateComments(GE* ge);
void geUpdateVersion(GE* ge, GeFileRec* rec);
void geCheckPixmapcache(GE* ge);
void grRemoveBackupFile(GE* ge, GeFileRec* rec);
// Writes the document through the codec: to the record's path (toFile) or into its
// text; a backup neither locks nor changes the modified state.
int GEasciiSave(GE* ge, GeFileRec* rec, int toFile, int backup);
int gr_save_doc(GE* ge, GeFileRec* rec, int toFile, int backup);
int exitNoSave(GE* ge);
int exitSave(GE* ge);
int noExitSave(GE* ge, int toFile);
int noExitNoSave(GE* ge);
// Whether the document holds changes not yet saved: its things, or in the pixel
// editor its picture.
bool grDocumentModified(GE* ge);
int deleteDoc(GE* ge);
