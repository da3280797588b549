// The editing commands of the window (with those of the tools, which need none):
// rotate mode, the pointer's drag of things, the slide sorter and the outliner, insets
// opened by a double click, thing callbacks and merging documents.
#pragma once

#include <cstdint>
#include <string>

#include "geshapeedit.h"

struct GE;
struct thing;
struct GeCallback;
struct Point;

// Enters rotate mode: the pointer tools' band becomes the two-line one.
void subRot(GE* ge);
// The pointer's drag of things in a mode (1 press, 2 motion, 0 release).
void editPart(GE* ge, int mode);
// The edit functions of an outline text, the slide sorter and the outliner (those of
// a guide, an arc end, a vertex, a segment, a control point or a text are the tools').
void shapeOTextData(GE* ge, int mode);
void sortSlides(GE* ge, int mode);
// The drop slot of a slide-sorter drag at the pointer, stored as the sorter's drop
// index; the drag transform moves the ghost by whole cells.
int calcSlidePos(GE* ge);
void sortOutline(GE* ge, int mode);
// Opens an inset in its owner application, or goes to the page a sorter slide or an
// outline page marker stands for.
void doInsetDoubleClick(GE* ge, thing* inset);
// The macro (in *macro) and the text a double click opens a linked or embedded inset
// with (an embedded one's data is first written to its temporary file); empty when
// the inset opens nothing.
std::string geOpenInsetText(GE* ge, const thing* inset, std::string* macro);
// A new empty owner-only temporary file for an inset of a document type: its path
// (the document's memory), or null.
char* gMakeInsetTempFile(GE* ge, int type);
// Embed entry `index` written to a new temporary file the entry keeps: 1 with the
// file and the entry's name, 0 when it could not be written.
int geOpenEmbedForEditing(GE* ge, int index, std::string* file, std::string* name);
// A clip-art placeholder's drawing becomes a clip-art entry, opened in its owner.
void doClipartDoubleClick(GE* ge, thing* placeholder);
// A placeholder's drawing becomes an embedded inset it holds, opened in its owner: 1,
// or 0 when a step failed (nothing changed).
int doConvertToInset(GE* ge, thing* placeholder);

// Snaps one coordinate of the press point to a thing's low or high edge when within
// half a grid step, else (auto-gridding) to a whole number of grid steps from the
// nearer edge.
void fixEntry(GE* ge, int32_t* c, int32_t low, int32_t high);
thing* get_group_first_object(GE* ge, thing* group);
void setMouseDownState(GE* ge);
void changeGhost(GE* ge);
void doDrag(GE* ge);
int amTranslatingObject(GE* ge, int handles);
// The transform of a drag kept for a repeat: nothing keeps it in this editor.
void saveXform(GE* ge, int kind, int handles);
void reXform(GE* ge);

// Thing callbacks (events 0 drag, 1 single click, 2 double click). The callback text
// is the macro name, the event's name, the thing's identifier, the down and current
// points in user units and the arguments, blanks encoded as backslash underscore and
// backslashes doubled; it goes to the macro "gr_do_callback$" as a new task.
char* encodeCallbackString(GE* ge, const char* text);
// The inverse, for the macros that receive such texts; a new text of the document.
char* decodeCallbackString(GE* ge, const char* text);
// The text geRunCallback sends, in the document's memory.
char* geCallbackText(GE* ge, const GeCallback* callback, Point current, Point down, int32_t thingId, int event);
int geRunCallback(GE* ge, GeCallback* callback, Point current, Point down, int32_t thingId, int event);
// 0 when the thing has no callback for the event, else geRunCallback's result.
int doCallback(GE* ge, thing* t, int event);
// Starts a macro the document names as a new task with one argument text: found in
// the registry by its name only, and refused (KEL_NO_SUCH_FUNCTION) when it is one of
// the host's built-ins that start programs or shell commands. 0 when it ran.
int geStartNamedMacro(GE* ge, const char* name, const char* text);
// Whether a name is one of the host's program-starting built-ins.
int geIsProgramStarter(const char* name);

// The source's colour map 0 over the target's (an undo step keeps the old one), the
// target's colours kept within it. 0.
int grLoadCmap(GE* source, GE* target);
// The source's pages appended to a presentation's, each with its layout and things,
// in one undo step; documents without a template are left alone. 0.
int grMergeFiles(GE* source, GE* target);
