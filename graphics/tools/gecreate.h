// The tools that make things: the tool table the shell calls, the choice of the
// current tool, the making and showing of a new thing with the current attributes,
// and the shape, image-capture and library-part tools. A tool is called with a
// mode: 1 press, 2 motion with the button down, 0 release, 3 a typed character.
#pragma once

#include <cstdint>

#include "cvtutl2.h"

struct GE;

using GeToolFn = void (*)(GE* ge, int mode);
// Tools 0 to 13 by number; 14 and above are the library parts (entry 14).
constexpr int kToolLibrary = 14;
extern const GeToolFn doFunc[kToolLibrary + 1];
extern const char* const gr_tool_names[kToolLibrary];
// The function of a tool number: entry min(tool, 14).
GeToolFn geToolFunction(int tool);

// prefFlags: return to the tool chosen last after a creation; images without a line.
constexpr uint8_t kPrefKeepTool = 0x80, kPrefImageNoLine = 0x10;
// modeFlags: rotate or shear mode. stateFlags: deferred drawing, grid on.
constexpr uint8_t kModeRotate = 0x08, kStateDeferred = 0x08, kStateGrid = 0x40;
// textBoxPrefs: new text boxes are filled.
constexpr uint8_t kTextBoxFilled = 0x80;

void markPrim(GE* ge, int tool, int noSetup);
// The editor's new thing of a kind with the current attributes, on no page yet: it
// becomes newThing and lastMade. (The codec's makePrim is the converters'.)
thing* geMakePrim(GE* ge, int kind);
void tRecolor(GE* ge, thing* t);
void showPrim(GE* ge, int erase);
int needToEraseStroke(GE* ge, thing* t);

// The pointer tool and the path tools.
void doPoint(GE* ge, int mode);
void doPoly(GE* ge, int mode);
void doStrok(GE* ge, int mode);
void doCurve(GE* ge, int mode);
// Shows a path of two or more points; a shorter one is dropped and freed.
void endPath(GE* ge, int n, thing* t);

void doLine(GE* ge, int mode);
void doRect(GE* ge, int mode);
void doRRect(GE* ge, int mode);
void doEll(GE* ge, int mode);
void doCircle(GE* ge, int mode);
void doImage(GE* ge, int mode);
void doUDO(GE* ge, int mode);
