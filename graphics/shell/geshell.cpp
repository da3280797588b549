// The shell's services. The ribbon belongs to the window, so a document without
// one (a test's) has nothing to refill.
#include "geshell.h"

#include <algorithm>
#include <cctype>
#include <numeric>
#include <string>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "chartmerge.h"
#include "cmaps.h"
#include "cvtedit.h"
#include "cvtutl2.h"
#include "gecmds.h"
#include "gedevice.h"
#include "gedoc.h"
#include "gewindow.h"
#include "gewindowhooks.h"
#include "geedit.h"
#include "gejava.h"
#include "gerulers.h"
#include "geview.h"
#include "geviewport.h"
#include "pxstate.h"
#include "gehooks.h"
#include "getextedit.h"
#include "grattr.h"
#include "grgfx.h"
#include "grinset.h"
#include "grmacro.h"
#include "charthooks.h"
#include "kvgrsvc.h"
#include "kvgrhost.h"
#include "kvfontsetup.h"
#include "kvhostsvc.h"
#include "kvprofwatch.h"
#include "kvtaskmem.h"
#include "kvtasks.h"
#include "ofruntime.h"
#include "gecreate.h"
#include "gedraw.h"
#include "xlt.h"

// Passes the colour straight to loadCmapEntry; geInstallEditorHooks hands this function to the
// editor as its way to add one.
int geAddColorToCmap(GE* ge, cmap* map, const char* name, int transparent, uint32_t value, int c, int m, int y,
                     int k) {
  return loadCmapEntry(ge, map, name, transparent, value, c, m, y, k);
}

namespace {

// The window's part in the editing and the tools, installed while the program starts
// (the shell's library asks the linker for it), so that every edit shows in the window.
bool installWindowHooks() {
  geInstallWindowHooks({.setPalette = setPalette,
                        .setPaletteTool = setPaletteTool,
                        .loadColormapIntoRibbon = loadColormapIntoRibbon,
                        .geSetRulerIndentInfo = geSetRulerIndentInfo,
                        .geReSetRulerIndentInfo = geReSetRulerIndentInfo,
                        .update_page_info = update_page_info,
                        .newScrollBars = newScrollBars,
                        .vpCtl = vpCtl,
                        .geModifyWin = geModifyWin,
                        .grZoomToFit = grZoomToFit,
                        .geIsRemote = geIsRemote,
                        .geJavaInsetCanvas = geJavaInsetCanvas,
                        .geJavaSendCanvas = geJavaSendCanvas,
                        .gJavaClearForText = gJavaClearForText,
                        .gePackagePageInfoForJava = gePackagePageInfoForJava,
                        .grMainInit = grMainInit,
                        .GEFetchUserName = GEFetchUserName,
                        .subRot = subRot,
                        .grUnitsToDots = grUnitsToDots,
                        .bitmap_edit = bitmap_edit,
                        .mono_to_color = mono_to_color});
  // The object library's look-ups that depend on the window are the editor's from the
  // start: the window draws at the document's zoom and finds a placeholder's text in its
  // page, as the tools expect before the module's hooks are bound.
  GeEditorHooks lookups{};
  // Just these two look-ups are filled in here; geInstallEditorHooks passes the same two functions
  // at the end of its full table.
  lookups.tGetTextTemplate = geTemplateInPaintList;
  lookups.rez_line = geZoomedLineWidth;
  geInstallHooks(lookups);
  return true;
}

}  // namespace

// A const at namespace scope is local to its file unless declared extern first, and the linker
// could then not be asked for it by name. Hidden visibility keeps the name inside its library.
[[gnu::visibility("hidden")]] extern const bool geWindowHooksInstalled;
// The initialiser is what runs the installation, before main in a program that links it directly.
// Code reached from it must not rely on other files' dynamically initialised objects, whose order
// is not fixed.
const bool geWindowHooksInstalled = installWindowHooks();

// The table is filled by position, so its entries must keep the order of the fields in
// GeEditorHooks; two functions of the same type swapped here would still compile.
void geInstallEditorHooks() {
  geInstallHooks({loadColormapIntoRibbon, geAddColorToCmap, gePokeDialogs, grSwitchPresentationMode,
                  grDestroyInsetData, pxGetRez, pxGetColinfo, grFlashArea, gr_set_doc_modify_flag, geDrawText,
                  mergeChart, geXferInDivertText, grValidateInset, geTemplateInPaintList, geZoomedLineWidth});
  geInstallChartHooks();
}

namespace {

// A chart part's record is read and written whole, every flagged field with it.
void copyWholeRecord(GE*, const ThingAttr* from, ThingAttr* to) {
  if (from && to) taMergeSet(*from, *to);
}

void redrawChart(GE* ge, thing* drawing) {
  drawPart(ge, drawing, 0);
  doPicture(ge, 0);
}

}  // namespace

void geInstallChartHooks() {
  chartInstallHooks({copyWholeRecord, setCurrentAttribute, compareAttributes, KvGetGFXfromUID, grUnitsToDots,
                     grDotsToUnits, vectToWin, tRemeasureTextbox, redrawChart});
}

namespace {

// A profile value by its catalogue number; null when unset or empty.
const char* setting(int key) {
  char name[16];
  std::snprintf(name, sizeof name, "%d", key);
  const char* v = UPbyName(name);
  return v && *v ? v : nullptr;
}

char* copyText(GE* ge, const char* text) { return geCopyText(ge, text); }

}  // namespace

namespace {

// Start-up reads a switch as on when its value is -1; a change message as off when
// it begins with "0".
bool on(const char* v) { return v && std::atoi(v) == -1 && std::strtol(v, nullptr, 10) == -1; }
// Looser than the start-up test: any text not beginning with "0" is on, so "1" counts here but not
// there, while "-1" is on in both. Null is off.
bool changedOn(const char* v) { return v && *v != '0'; }

void setBit(uint8_t& bits, uint8_t bit, bool value) { bits = value ? uint8_t(bits | bit) : uint8_t(bits & ~bit); }

// An unset value keeps the aperture as it is. Otherwise the number is doubled and held between 3
// and 199: 45 gives 90, 1 or less (or text that is no number) gives 3, and 100 or more gives 199.
void readPickTolerance(GE* ge, const char* v) {
  if (!v) return;
  const int n = std::atoi(v);
  ge->pickAperture = n <= 1 ? 3 : n >= 100 ? 199 : 2 * n;
}

// At least 1, so 0 or a negative setting still leaves a limit; an unset one keeps the earlier
// value.
void readDragLimit(GE* ge, const char* v) {
  if (v) ge->dragDetailLimit = std::max(1, std::atoi(v));
}

void setToolLock(GE* ge, bool value) {
  ge->toolLock = value;
  setBit(ge->prefFlags, kPrefKeepTool, value);
}

}  // namespace

// The document must already hold its defaults, because an unset number leaves its field alone.
// Switches are written either way: those tested with a leading "unset or" default to on, the plain
// ones to off.
void grReadProfile(GE* ge, int mainGraphic) {
  readPickTolerance(ge, setting(5262));
  readDragLimit(ge, setting(5263));
  ge->toolLock = on(setting(5265));
  setBit(ge->displayFlags, kGeDispP, on(setting(5319)));
  setBit(ge->displayFlags, kGeDispQ, on(setting(5318)));
  const char* tools = setting(5360);
  // This bit works the other way round: it is set when the setting is missing or below 1, and
  // cleared by 1 or more.
  setBit(ge->viewPrefs, 0x10, !tools || std::atoi(tools) < 1);
  const char* colours = setting(5361);
  setBit(ge->viewPrefs, 0x20, !colours || on(colours));
  const char* r = setting(5264);
  setBit(ge->displayFlags, kGeDispR, !r || on(r));
  const char* v7 = setting(5266);
  setBit(ge->viewPrefs, 0x80, !v7 || on(v7));
  const char* v6 = setting(5234);
  setBit(ge->viewPrefs, 0x40, !v6 || on(v6));
  (void)setting(5359);
  setBit(ge->displayFlags, kGeDispG, on(setting(5239)));
  setBit(ge->viewPrefs, 0x01, on(setting(5362)));
  setBit(ge->viewPrefs, 0x08, on(setting(5364)));
  setBit(ge->optionFlags, 0x01, on(setting(5231)));
  setBit(ge->viewPrefs, 0x04, on(setting(5365)));
  setBit(ge->optionFlags, 0x02, on(setting(5232)));
  setBit(ge->viewPrefs, 0x02, on(setting(5363)));
  // Fills the same printInfo from which grMainInit afterwards takes the page origin.
  readPrintSetup(ge, &ge->printInfo);
  ge->hidePresCommands = on(setting(5238));
  ge->zoomToFit = on(setting(5242));
  // The setting is stored times 60, so 5 becomes 300. Negative values become 0, for which
  // grMainInit leaves kGeAutosaveSet off.
  if (const char* v = setting(5196)) ge->autosaveInterval = std::max(0, std::atoi(v)) * 60;
  if (mainGraphic) KvProfileInterest(kGeProfileWatched);
}

// Applies one changed setting to an open document. The key must be exactly the decimal text of one
// of the seven numbers; any other key does nothing. The value is read afresh through setting, so a
// removed setting arrives as null, which turns a switch off and leaves a number as it was.
void GEFetchProfile(GE* ge, const char* key) {
  if (!key) return;
  for (int code : {5262, 5264, 5265, 5319, 5318, 5266, 5263}) {
    if (std::to_string(code) != key) continue;
    const char* v = setting(code);
    switch (code) {
      case 5262: readPickTolerance(ge, v); break;
      case 5263: readDragLimit(ge, v); break;
      case 5264:
        // Compared with the present state first, so that a message repeating the same value causes
        // no redraw.
        if (changedOn(v) != bool(ge->displayFlags & kGeDispR)) {
          setBit(ge->displayFlags, kGeDispR, changedOn(v));
          if (ge->viewPrefs & 0x02) drawScreen(ge);
        }
        break;
      case 5265:
        if (changedOn(v) != bool(ge->toolLock)) {
          if (!changedOn(v)) {
            // Cleared before markPrim, which therefore runs with the lock already off.
            ge->toolLock = 0;
            markPrim(ge, 0, 0);
          } else {
            setToolLock(ge, true);
          }
        }
        break;
      case 5319: setBit(ge->displayFlags, kGeDispP, changedOn(v)); break;
      case 5318: setBit(ge->displayFlags, kGeDispQ, changedOn(v)); break;
      case 5266: setBit(ge->viewPrefs, 0x80, changedOn(v)); break;
      default: break;
    }
    return;
  }
}

// Setting 5205 goes before the system's user name, and null is returned when neither gives a text.
// The result is a copy in the document's memory, released with gfree like the other copied texts.
char* GEFetchUserName(GE* ge) {
  const char* name = setting(5205);
  if (!name) name = Agetuser();
  return name && *name ? copyText(ge, name) : nullptr;
}

void grKelAbortHandler(int code) { KelRetErr(code); }

// The static's initialiser runs the font set-up on the first call; later calls return that first
// result, whatever it was, without trying again.
int grFontsReady() {
  static const int fonts = KvHostFontSetup();
  return fonts;
}

// Makes the document's record in the memory of memoryTask, or returns null when that fails. The
// record starts zeroed, so just the defaults that are not zero are written. The order matters:
// defaults and base print set-up first, then the profile over them, then the view, which is worked
// out from the resulting margins.
GE* grMainInit(int memoryTask, int task, int mainGraphic, int gfxId) {
  auto* ge = static_cast<GE*>(TaskCalloc(memoryTask, 1, sizeof(GE)));
  if (!ge) return nullptr;
  ge->pid = task;
  ge->gfxId = gfxId;
  if (mainGraphic) {
    ge->taskFlags |= kGeMainGraphic;
    // Macros of the task reach the graphic by a null handle; the task's end frees it.
    KvSetTaskData(task, gfxId, KvFreeGFXbyPID, KvGetPIDfromGFX);
    KvMakeMeTopLevelTask(1);
    KvSetKelAbortHandler(grKelAbortHandler);
  }
  ge->zoomX = ge->zoomY = 1000;
  ge->fileRec.docClass = 11;
  const int metric = KvMetric();
  GeCodecFields& c = ge->cvt;
  // Lengths are thousandths of an inch, so 394 is a centimetre (1000 / 2.54, rounded). The grid
  // starts at a centimetre in metric units, else at a quarter inch.
  c.dotsPerInch = 1000;
  c.gridSpacing = metric ? 394 : 250;
  c.unitDigits = metric ? 2 : 3;
  c.unitSize = metric ? 394 : 1000;
  c.unitName = copyText(ge, metric ? XLT("cm") : XLT2("Measurement unit", "in."));
  ge->aidFlags = uint8_t(0x08 | (metric ? kGeMetric : 0));
  grInitBasePrint(ge, &ge->printInfo, metric, 0, 0);
  ge->viewFlags = 0x08;
  ge->eventWord = 0xFF;
  ge->lastPointer = {32767, 32767};
  ge->strokeFollows = 1;
  // The aperture that a pick tolerance of 45 would give; it stands when the profile sets none.
  ge->pickAperture = 90;
  ge->dragDetailLimit = 5;
  ge->smoothPasses = 1;
  ge->menuBar = 2;
  // 40 units to 3 pixels, which is 75 pixels to the inch, until grDeviceInit replaces the ratio
  // with the device's own.
  ge->deviceRatio[0] = ge->deviceRatio[1] = 40;
  ge->deviceRatio[2] = ge->deviceRatio[3] = 3;
  ge->defTransition[1] = -1;
  ge->defTransition[2] = 1;
  ge->defPageExtras[4] = -1;
  ge->defPageExtras[7] = 1;
  ge->defPageExtras[10] = 50;
  c.slideShowFlags = 0x03;
  c.slideShowValues[1] = -1;  // the last slide of no page
  ge->pointBuffer = static_cast<GePathEntry*>(gloc(ge, sizeof(GePathEntry)));
  // If the allocation fails, pointBufferSlots keeps its 0 from the zeroed record.
  if (ge->pointBuffer) {
    ge->pointBufferSlots = 1;
    ge->pointBuffer[0] = {256, 256, 0, 0, static_cast<Point*>(gloc(ge, 256 * sizeof(Point))),
                          static_cast<Point*>(gloc(ge, 256 * sizeof(Point)))};
  }
  grReadProfile(ge, mainGraphic);
  if (ge->autosaveInterval > 0) ge->textFlags |= kGeAutosaveSet;
  const GePrintInfo& p = ge->printInfo;
  // The origin is the page's offset plus its left and top margins, and the view and the scroll
  // position both start there. This has to follow grReadProfile, which may change the margins.
  ge->pageOriginX = p.margins[0] + p.pageX;
  ge->pageOriginY = p.margins[1] + p.pageY;
  ge->viewX = ge->scrollPosX = ge->pageOriginX;
  ge->viewY = ge->scrollPosY = ge->pageOriginY;
  ge->winRect[2] = 5500;
  ge->winRect[3] = 5200;
  // The middle of the 5500 by 5200 window set above: at zoom 1000 the factor is 1, giving 2750 and
  // 2600 from the view's corner. The text cursor starts at the same point.
  ge->dragStart = {1000 / ge->zoomX * 2750 + ge->viewX, 1000 / ge->zoomY * 2600 + ge->viewY};
  ge->textCursor[0] = ge->dragStart.x;
  ge->textCursor[1] = ge->dragStart.y;
  return ge;
}

// Stores the units per pixel of each axis as a reduced fraction, units in entries 0 and 1 and
// pixels in 2 and 3. A device of 1000 units to 75 pixels has the common divisor 25 and becomes 40
// over 3.
void grDeviceInit(GE* ge) {
  int dots[2] = {40, 40}, pixels[2] = {3, 3};
  TmDchar(&dots[0], &dots[1], &pixels[0], &pixels[1]);
  for (int axis = 0; axis < 2; axis++) {
    // Raising both to at least 1 keeps the divisor and the stored pixel counts from being 0, since
    // the code below divides by them.
    const int d = std::max(1, dots[axis]), p = std::max(1, pixels[axis]);
    const int g = std::gcd(d, p);
    ge->deviceRatio[axis] = d / g;
    ge->deviceRatio[axis + 2] = p / g;
  }
  // The shortest whole number of units that spans a multiple of 4 pixels, so steps of it do not
  // drift against the pixels. A ratio of 40 to 3 gives 160 units, exactly 12 pixels.
  ge->cellStepX = 4 * ge->deviceRatio[0] / std::gcd(4, ge->deviceRatio[2]);
  ge->cellStepY = 4 * ge->deviceRatio[1] / std::gcd(4, ge->deviceRatio[3]);
  // The division drops the fraction, and the added 1 makes the size larger than a real pixel: 40 /
  // 3 gives 13, stored as 14, and the handle becomes 70.
  ge->pixelSizeX = ge->deviceRatio[0] / ge->deviceRatio[2] + 1;
  ge->pixelSizeY = ge->deviceRatio[1] / ge->deviceRatio[3] + 1;
  ge->handleSizeX = 5 * ge->pixelSizeX;
  ge->handleSizeY = 5 * ge->pixelSizeY;
}

namespace {

// Replaces an owned text of the document.
void setText(GE* ge, char*& slot, const char* text) {
  // The old text is freed before the new one is copied, so the text passed in must not point into
  // the slot's own.
  gfree(ge, slot);
  slot = copyText(ge, text);
}

}  // namespace

// Reads the start options into the document, skipping the program's name and any word that is not
// a dash and a letter; a value such as "-5" is therefore not mistaken for an option.
void grParseArgs(GE* ge, int argc, char** argv) {
  GeFileRec& f = ge->fileRec;
  bool pasteSource = false;
  for (int i = 1; i < argc; i++) {
    const char* word = argv[i];
    if (!word || word[0] != '-' || !std::isalpha(static_cast<unsigned char>(word[1]))) continue;
    const char option = word[1];
    // The value is the rest of the word, else the next word, which is then looked
    // at as an option too.
    const char* value = word + 2;
    // With no word left the value stays empty, which atoi reads as 0.
    if (!*value && i + 1 < argc && argv[i + 1]) value = argv[i + 1];
    switch (option) {
      case 'D': f.flags |= 0x08; break;
      // Stored one higher, so that 0 can mean the option was not given: "-E0" stores 1. Option P
      // keeps its number the same way.
      case 'E': f.optE = std::atoi(value) + 1; break;
      case 'I': {
        ge->docKind = 1;
        ge->helpContext = 9;
        int32_t* sizes[3] = {&ge->newImageRows, &ge->newImageColumns, &ge->newImageDeep};
        const char* names[3] = {"-Ih", "-Iw", "-Id"};
        // The sizes must follow directly, in the order -Ih, -Iw, -Id, each with its number in the
        // next word. The loop ends at the first that does not match and moves i past what it read:
        // "-I -Ih 64 -Iw 32" sets 64 rows and 32 columns and leaves the depth alone.
        for (int k = 0; k < 3 && i + 2 < argc && argv[i + 1] && std::strcmp(argv[i + 1], names[k]) == 0; k++, i += 2)
          *sizes[k] = std::atoi(argv[i + 2]);
        break;
      }
      case 'L': f.flags |= 0x02; break;
      case 'M': break;  // the start macro: grStartMacroArg
      case 'N':
        setText(ge, f.displayName, value);
        f.modFlags |= kGeKnownByName;
        break;
      case 'P':
        ge->viewRectGiven = std::atoi(value) + 1;
        pasteSource = true;
        // P wins over n in either order: it clears the flag an earlier n set, and pasteSource
        // stops a later one from setting it.
        ge->startFlags &= uint8_t(~kGeStartNoWindow);
        break;
      case 'Q':
        f.flags |= 0x20 | 0x40;
        setText(ge, f.path, value);
        break;
      case 'R':
        ge->docKind = 1;
        ge->helpContext = 9;
        break;
      case 'S':
        ge->helpContext = 33;
        f.flags |= 0x04;
        break;
      case 'T': f.flags |= 0x10; break;
      case 'W': {
        const int bar = std::atoi(value);
        ge->menuBar = bar < 1 ? 2 : bar;
        break;
      }
      case 'X': ge->startFlags |= kGeStartOptionX; break;
      case 'a': ge->docKind = 2; break;
      case 'c':
        ge->startFlags |= kGeStartFitDrawing;
        // Options c, v and Q share this path, so the last one given replaces the others.
        setText(ge, f.path, value);
        break;
      case 'm': ge->smoothPasses = std::atoi(value); break;
      case 'n':
        if (!pasteSource) ge->startFlags |= kGeStartNoWindow;
        break;
      case 'q': f.flags |= 0x20 | 0x40; break;
      case 'v': setText(ge, f.path, value); break;
      case 'z':
        f.flags |= 0x40;
        // Undoes the 0x20 that q or Q may have set, so the last of these options decides that bit.
        f.flags &= uint8_t(~0x20);
        break;
      default: break;  // 'r' and any other letter: accepted, not used
    }
  }
  if (ge->docKind == 1) {
    // A size not above 1 gives 10; depth 8 asks for an 8-bit colour image.
    if (ge->newImageRows <= 1) ge->newImageRows = 10;
    if (ge->newImageColumns <= 1) ge->newImageColumns = 10;
    // Turns the depth into a flag in the same field: 8 becomes 1, anything else 0. Running it
    // again without a new -Id would turn that 1 into 0.
    ge->newImageDeep = ge->newImageDeep == 8 ? 1 : 0;
  }
}

// The last -M decides, even when it has no value and so gives null after an earlier one named a
// macro. The result points into argv and is not a copy, so it lasts only as long as those words
// do.
const char* grStartMacroArg(int argc, char** argv) {
  const char* macro = nullptr;
  for (int i = 1; i < argc; i++) {
    const char* word = argv[i];
    if (!word || word[0] != '-' || word[1] != 'M') continue;
    macro = word[2] ? word + 2 : i + 1 < argc ? argv[i + 1] : nullptr;
  }
  return macro;
}
