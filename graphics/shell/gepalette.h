// The palette state of a graphics window: what the docked palette shows (the tool,
// patterns, line width, style, ends, join, the parts' names, five colours and the
// colour slot), derived from the current attributes and kept by the document, and
// the macro command texts the palette's choices send the task.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GE;
struct ThingAttr;

struct GePaletteState {
  int32_t first = 0;
  int32_t tool = -1;
  int32_t fillPattern = -1, linePattern = -1;  // fill ids
  int32_t lineWidth = -1;                      // index 0 to 5
  int32_t lineStyle = -1, lineEnd1 = -1, lineEnd2 = -1, lineJoin = -1;
  std::vector<std::string> names;  // the parts' names
  int32_t fillFg = -1, fillBg = -1, lineFg = -1, lineBg = -1, shadow = -1;  // colour-list indexes
  int32_t slot = 0;
  uint8_t flags = 0;
};
// flags: tool locked, pixel palette, shadow switch shown off, colours and everything
// to be redrawn.
constexpr uint8_t kPalLocked = 0x01, kPalPixel = 0x02, kPalShadowOff = 0x04, kPalColours = 0x08, kPalAll = 0x10;

// The document's palette state (a fresh one for a document that has none yet).
GePaletteState& gePaletteState(GE* ge);
void geForgetPalette(GE* ge);
// The fill id nearest a percentage fill (tenths of a percent).
int ge_percent_ix(GE* ge, int percentage);
// The state from an attribute record: each field -1 when the record does not set it.
void createPaletAttr(GE* ge, GePaletteState* state, const ThingAttr* attr);
// The parts' names rebuilt from the document's parts (8-bit, every second byte).
void paletParts(GE* ge);
// The state handed to the window's palette (unless a remote client shows it) and
// always to the remote client.
void gSetPalette(GE* ge, const GePaletteState& state, int names, int tool, int attributes);
int getCurrentTool(GE* ge, int* tool);

// The palette's buttons: the line-width button showing an index (22 to 27).
int gePaletteWidthButton(int index);
// The command texts a choice sends (the window id first); empty when the choice
// sends nothing. A tool press within 250 ms of a press of the same button is a
// double press: with the lock profile on, a single press locks and a double press
// picks, else the other way round.
std::string gePaletteToolPress(GE* ge, int window, int button, uint32_t timeMs, bool lockOnSingle);
std::string gePalettePartChoice(int window, int row);
std::string gePaletteWidthChoice(int window, int button);
// Fill (line false) or line pattern at a palette position 0 to 29.
std::string gePalettePatternChoice(GE* ge, int window, int position, bool line);
// Style (0), left end (1), right end (2) or marker (3).
std::string gePaletteLineChoice(GE* ge, int window, int which, int value);
std::string gePaletteColourChoice(int window, int colour, int slot);
// Runs a command text through the palette launcher macro.
int GEPaletteTask(const char* command);
// The same for a button of the window: a command that cannot run rings the bell and
// says so on the status line, where a press would otherwise do nothing in silence.
void geRunButtonCommand(GE* ge, const std::string& command);
// The bell and "This command is not available: " with the command's name on the
// status line.
void geTellUnavailable(GE* ge, const std::string& name);
