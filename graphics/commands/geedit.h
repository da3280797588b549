// The editing commands the tools call: clearing the selection, the thing of a library
// tool, capturing the screen into an image, clearing a thing's flags, rotate mode
// and the pointer's drag of things.
#pragma once

#include <cstdint>
#include <string>

struct GE;
struct thing;
struct GeCallback;
struct Point;

// Ends text editing, unmarks every thing, resets the mark counters, frees a caller's
// status-line text, sets deferred drawing and flushes the drawing.
void unMarkAll(GE* ge);
// The thing of the library entry of the current tool (tool - 14), or null.
thing* udoThing(GE* ge);
// The screen rectangle from dragStart to dragPoint as a new IMAGE; null when there is
// nothing to capture (a shared x or y, or no window).
thing* captureImage(GE* ge);
// Clears the whole flag word of a thing, its group members and its template content.
void clearFlags(GE* ge, thing* t);
// Enters rotate mode: the pointer tools' band becomes the two-line one.
void subRot(GE* ge);
// The pointer's drag of things in a mode (1 press, 2 motion, 0 release).
void editPart(GE* ge, int mode);
// The edit functions a press on a guide, an arc end, a vertex, a segment, a control
// point or a text chooses, and those of the slide sorter and the outliner.
void shapeHGuide(GE* ge, int mode);
void shapeVGuide(GE* ge, int mode);
void shapeEll(GE* ge, int mode);
void shapeVertex(GE* ge, int mode);
void shapeSeg(GE* ge, int mode);
void shapeCtl(GE* ge, int mode);
void shapeTextData(GE* ge, int mode);
void shapeOTextData(GE* ge, int mode);
void sortSlides(GE* ge, int mode);
// The drop slot of a slide-sorter drag at the pointer, stored as the sorter's drop
// index; the drag transform moves the ghost by whole cells.
int calcSlidePos(GE* ge);
void sortOutline(GE* ge, int mode);
// The document box x0, y0, x1, y1 of a thing that alignments and sticky points use.
void get_sticky_mouse_boundary(GE* ge, const thing* t, int32_t* rect);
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

// The edit-part drag. downFlags: the press was on a marked thing, so the marked set
// moves; there were marks when the drag began; the first ghost is drawn (the last
// also in downFlags2, with the saved read-out switch and the reshape flag a double
// click sets).
constexpr uint8_t kDownMarksShown = 0x02, kDownMarkedSet = 0x08, kDownDragging = 0x10;
constexpr uint8_t kDownReadOutSaved = 0x20, kDownReshape = 0x40;  // downFlags2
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

// An ellipse's arc angles kept in order: a start above 3600 loses a turn, then an
// end below the start gains one and an end more than a turn beyond it loses one.
void ellFix(GE* ge, thing* t);
// The angle of a window offset from an ellipse's centre, 0 up and clockwise, with the
// ellipse's half axes making it a circle.
int32_t geArcAngle(GE* ge, int32_t dx, int32_t dy, int32_t halfW, int32_t halfH);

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
