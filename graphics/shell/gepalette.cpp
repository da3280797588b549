// The palette state and the palette's command texts. The state lives beside the
// document (one per graphic), so the renderer's record of the document stays as the
// codec reads it.
#include "gepalette.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "cvtutl2.h"
#include "gedoc.h"
#include "geframe.h"
#include "gejava.h"
#include "geribbon.h"
#include "grattrkel.h"
#include "xlt.h"
#include "grmacro.h"
#include "kvregistry.h"

// Keeps two palette states for each document, the current one and the one last shown, and turns
// palette presses into command texts. setPalette fills the current state from the document's
// attributes, and gSetPalette compares it with the shown one, brings the frame, ribbon and Java
// side up to date and records it as shown. The choice functions build a text that starts with the
// window number, or an empty one when there is nothing to do; geRunButtonCommand hands it to the
// launcher macro and reports a failure. geForgetPalette has to run when a document goes away,
// since both maps are keyed by its address.
extern int TmAmSE;

namespace {

// References to the map's elements stay valid when it grows, so callers may hold a state across
// calls that add other documents; erasing the entry ends that.
std::unordered_map<const GE*, GePaletteState>& states() {
  static std::unordered_map<const GE*, GePaletteState> map;
  return map;
}

// The fill id of a palette position, and the percentages of positions 1 to 9.
constexpr int kFillIds[30] = {0,  1,  13, 2,  11, 3,  22, 4,  14, 5,  6,  7,  8,  9,  10,
                              21, 12, 19, 20, 23, 24, 15, 16, 18, 17, 25, 26, 27, 28, 29};
// In tenths of a percent. The values must agree with kFillIds and ge_percent_ix: position 3 stands
// for 250, which ge_percent_ix turns into id 2, the id at position 3.
constexpr int kPercents[10] = {0, 0, 125, 250, 375, 500, 625, 750, 875, 1000};

// -1 stands for a word that is not set, throughout the palette state.
int set(const ThingAttr* a, int word) { return taIsSet(*a, word) ? a->w[word] : -1; }

int patternId(GE* ge, const ThingAttr* a, int kindWord, int patternWord) {
  // Both words must be set, even for the kinds whose result does not use the pattern.
  if (!taIsSet(*a, kindWord) || !taIsSet(*a, patternWord)) return -1;
  switch (a->w[kindWord]) {
    case 0: return a->w[patternWord];
    case 2: return 26;
    case 3: return 27;
    case 4: return 28;
    case 5: return ge_percent_ix(ge, a->w[patternWord]);
    case 1:
    case 6: return 29;
    default: return -1;
  }
}

int colourIndex(GE* ge, const ThingAttr* a, int word) {
  if (!taIsSet(*a, word)) return -1;
  return getIndexFromColorIndex(ge, getColorScheme(ge), a->w[word]);
}

// The command text of a window: the id, then the words.
std::string command(int window, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Window 3 with "GR_SET_FILL@ %d " and 7 gives "3 GR_SET_FILL@ 7 ". The part after the window
// number is cut at 255 characters.
std::string command(int window, const char* format, ...) {
  char words[256];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(words, sizeof words, format, ap);
  va_end(ap);
  return std::to_string(window) + " " + words;
}

// The state last handed to the window's palette, one per graphic.
std::unordered_map<const GE*, GePaletteState>& shown() {
  static std::unordered_map<const GE*, GePaletteState> map;
  return map;
}
GePaletteState& shownPalette(GE* ge) { return shown()[ge]; }

}  // namespace

GePaletteState& gePaletteState(GE* ge) { return states()[ge]; }

// Both maps must drop the entry, or a later document at the same address would start with this
// one's state.
void geForgetPalette(GE* ge) {
  states().erase(ge);
  shown().erase(ge);
}

int ge_percent_ix(GE*, int percentage) {
  // Tenths of a percent, compared in twentieths so that the half steps stay exact.
  const int p = percentage * 2;
  // The limits lie halfway between neighbouring steps of 12.5 percent. 62 doubles to 124 and gives
  // id 1, while 63 doubles to 126 and gives id 13.
  if (p < 125) return 1;
  if (p < 375) return 13;
  if (p < 625) return 2;
  if (p < 875) return 11;
  if (p < 1125) return 3;
  if (p < 1375) return 22;
  if (p < 1625) return 4;
  if (p < 1875) return 14;
  return 5;
}

void createPaletAttr(GE* ge, GePaletteState* s, const ThingAttr* a) {
  if (!s || !a) return;
  const int width = set(a, TA_THICKNESS);
  // Widths 28, 42 and 56 become indexes 2, 3 and 4, and any other set width above 1 becomes 5.
  // gePaletteWidthButton maps index 4 to button 26, and both 5 and -1 to button 27.
  s->lineWidth = width < 0 ? -1 : width == 0 ? 0 : width == 1 ? 1 : width == 28 ? 2 : width == 42 ? 3 : width == 56 ? 4 : 5;
  s->lineStyle = set(a, TA_STYLE);
  s->lineEnd1 = set(a, TA_L_ARROW);
  s->lineEnd2 = set(a, TA_R_ARROW);
  s->lineJoin = set(a, TA_MARKER);
  s->fillPattern = patternId(ge, a, TA_FILL_TYPE, TA_FILL_PAT);
  s->linePattern = patternId(ge, a, TA_LINE_TYPE, TA_LINE_PAT);
  s->fillFg = colourIndex(ge, a, TA_FILL_FG);
  s->fillBg = colourIndex(ge, a, TA_FILL_BG);
  s->lineFg = colourIndex(ge, a, TA_LINE_FG);
  s->lineBg = colourIndex(ge, a, TA_LINE_BG);
  s->shadow = colourIndex(ge, a, TA_SHADOW_COLOR);
}

void paletParts(GE* ge) {
  GePaletteState& s = gePaletteState(ge);
  s.names.clear();
  // An object without a name still adds an empty entry, so positions in names match those in udos.
  for (int i = 0; ge->udos && i < ge->udoCount; i++) {
    const UserObject& u = ge->udos[i];
    std::string name;
    for (int k = 0; u.name && k < u.nameLength && u.name[k]; k++) name += char(u.name[k] & 0xFF);
    s.names.push_back(name);
  }
}

void gSetPalette(GE* ge, const GePaletteState& state, int, int, int) {
  GePaletteState& kept = gePaletteState(ge);
  // The ribbon follows a change of a colour or of the colour slot (the state kept by
  // the window is the one shown, and is what the new one is measured against).
  const bool coloursChanged = (state.flags & (kPalColours | kPalAll)) || state.slot != shownPalette(ge).slot ||
                              state.fillFg != shownPalette(ge).fillFg || state.fillBg != shownPalette(ge).fillBg ||
                              state.lineFg != shownPalette(ge).lineFg || state.lineBg != shownPalette(ge).lineBg ||
                              state.shadow != shownPalette(ge).shadow;
  if (&state != &kept) kept = state;
  shownPalette(ge) = kept;
  if (!geIsRemote(ge) && state.tool >= 0) geFramePaletteTool(ge, state.tool);
  if (coloursChanged) geShowSlotColor(ge);
  gJavaSetPalette(ge);
  // These flags force one refresh and are dropped once it is done.
  gePaletteState(ge).flags &= uint8_t(~(kPalColours | kPalAll));
}

void setPalette(GE* ge, int mode) {
  if (!ge->shell) return;
  GePaletteState& s = gePaletteState(ge);
  // Mode 0 reads the attributes, mode 1 the part names, and mode 2 does both and forces a full
  // refresh.
  if (mode != 0) paletParts(ge);
  if (mode != 1 && !(ge->modeFlags & kGeModePixels)) {
    // The current attributes: the marked things', else the edited text's, else the
    // document's.
    ThingAttr current{};
    GetAttrsForKel(ge, &current);
    createPaletAttr(ge, &s, &current);
  }
  s.tool = ge->tool;
  if (ge->modeFlags & kGeModePixels) s.flags |= kPalPixel;
  else s.flags &= uint8_t(~kPalPixel);
  if (mode == 2) s.flags |= kPalAll;
  gSetPalette(ge, s, mode != 0, 1, 1);
}

void setPaletteTool(GE* ge, int tool) {
  GePaletteState& s = gePaletteState(ge);
  s.tool = tool;
  ge->chosenTool = tool;
  gSetPalette(ge, s, 0, 1, 0);
}

int getCurrentTool(GE* ge, int* tool) {
  // Looked up with find, so that asking does not create a state; a document without one answers
  // -1.
  const auto it = states().find(ge);
  *tool = it == states().end() ? -1 : it->second.tool;
  return *tool;
}

int gePaletteWidthButton(int index) { return index >= 5 || index < 0 ? 27 : 22 + index; }

std::string gePaletteToolPress(GE* ge, int window, int button, uint32_t timeMs, bool lockOnSingle) {
  static int lastButton = -1;
  static uint32_t lastTime = 0;
  if (TmAmSE) return {};
  // The unsigned difference stays right when the millisecond clock wraps. The last press is shared
  // by all windows, and a quick third press counts as a double one again.
  const bool twice = button == lastButton && timeMs - lastTime < 250;
  lastButton = button, lastTime = timeMs;
  // A quick second press reverses the locking that a single press gives.
  const bool lock = twice ? !lockOnSingle : lockOnSingle;
  // Buttons 36 to 47 become tools 20000 to 20011; other numbers are the tool itself.
  const int tool = button >= 36 && button <= 47 ? 19964 + button : button;
  GePaletteState& s = gePaletteState(ge);
  s.tool = tool;
  if (lock) s.flags |= kPalLocked;
  else s.flags &= uint8_t(~kPalLocked);
  const char* verb = lock ? "GR_TOOL_LOCK@" : "GR_TOOL_PICK@";
  if (const char* name = createToolString(tool)) return command(window, "%s %s", verb, name);
  return command(window, "%s %d", verb, tool);
}

std::string gePalettePartChoice(int window, int row) { return command(window, "GR_TOOL_PICK@ %d", 14 + row); }

std::string gePaletteWidthChoice(int window, int button) {
  if (button >= 22 && button <= 26) return command(window, "GE_PAL_SET_LINE_WIDTH$ %d ", button - 22);
  if (button == 27) return command(window, "GR_LINE_WIDTH_DLG@");
  return {};
}

std::string gePalettePatternChoice(GE* ge, int window, int position, bool line) {
  if (TmAmSE || position < 0 || position >= 30) return {};
  GePaletteState& s = gePaletteState(ge);
  int32_t& current = line ? s.linePattern : s.fillPattern;
  const int id = kFillIds[position];
  // The dialog position returns before the state is changed, so it can be chosen repeatedly.
  if (position == 29) return command(window, line ? "GR_BITLINE_DLG@" : "GR_BITFILL_DLG@");
  if (id == current) return {};
  // Recorded at once, so that choosing the same pattern again yields no command.
  current = id;
  if (position >= 1 && position <= 9)
    return command(window, line ? "GR_SET_PERCENT_LINE_FILL@ %d " : "GR_SET_PERCENT_FILL@ %d ", kPercents[position]);
  // Positions 26, 27 and 28 send gradient numbers 0, 1 and 2; patternId gives back the same three
  // ids.
  if (position >= 26)
    return command(window, line ? "GE_PROCESS_LINE_GRAD_FOR_PAL %d" : "GE_PROCESS_FILL_GRAD_FOR_PAL %d", position - 26);
  return command(window, line ? "GR_SET_LINE_FILL@ %d " : "GR_SET_FILL@ %d ", id);
}

std::string gePaletteLineChoice(GE* ge, int window, int which, int value) {
  if (TmAmSE || which < 0 || which > 3) return {};
  GePaletteState& s = gePaletteState(ge);
  // The order must match verbs below, as the same index selects the field and its command.
  int32_t* fields[4] = {&s.lineStyle, &s.lineEnd1, &s.lineEnd2, &s.lineJoin};
  if (*fields[which] == value) return {};
  *fields[which] = value;
  static const char* const verbs[4] = {"GE_PAL_SET_LINE_STYLE$", "GE_PAL_SET_LINE_END1$", "GE_PAL_SET_LINE_END2$",
                                       "GE_PAL_SET_LINE_JOIN$"};
  return command(window, "%s %d ", verbs[which], value);
}

std::string gePaletteColourChoice(int window, int colour, int slot) {
  return command(window, "GR_SET_COLOR_BY_CMAP_INDEX@ %d %d", colour, slot);
}

void geRunButtonCommand(GE* ge, const std::string& command) {
  // An empty text means nothing to do and is not reported; a status other than 0 from the launcher
  // is.
  if (command.empty() || GEPaletteTask(command.c_str()) == 0) return;
  // The command's name follows the window's number.
  const size_t space = command.find(' ');
  geTellUnavailable(ge, space == std::string::npos ? command : command.substr(space + 1));
}

void geTellUnavailable(GE* ge, const std::string& name) {
  doBeep(ge);
  const std::string text = std::string(XLT("This command is not available: ")) + name;
  textMsg(ge, text.c_str());
}

int GEPaletteTask(const char* text) {
  if (!text || !*text) return 0;
  KelData args = KvAddStrToArray(KvMakeArray(0), 0, text);
  uintptr_t result = 0;
  const int status = KelCallByNameKelArgArray("GR_PALETTE_LAUNCHER$", &result, args);
  // Both the result and the argument array are released here, whatever the status.
  KvFreeData(result);
  KvFreeData(args);
  return status;
}
