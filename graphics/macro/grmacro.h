// How macros drive the graphics module: the built-in that carries a function code
// (7000 to 7336), a graphic handle and an argument array; the window task's macro
// messages; the installation of the module's macro packages; and the helpers the
// macro functions share.
#pragma once

#include <string>
#include <vector>

#include <cstdint>
#include <cstdio>

#include "kvvalue.h"

struct GE;
struct BuildInfo;
struct GeFileRec;
struct Point;

// Every macro function: the document, its argument (an array or null) and a result
// slot preset to null; null, or an error text of the document's memory (gloc) that
// the receiver raises as error 4135 and frees.
using GrMacroFn = char* (*)(GE* ge, KelData args, KelData* result);

extern "C" {
// [code, handle, argument]; 0, or 1 after raising a macro error.
int KelbGraphicFuncs(KelData args);
// The handlers of the window's asynchronous (the code in the data's first four
// bytes) and synchronous macro messages; both answer 15.
int GETalkToASyncKel(GE* ge, int code, const void* data, int length);
int GETalkToSyncKel(GE* ge, int code);
int GEKelInstall();
int GEKelMacroId(int id);
}

char* grDoKelFunc(GE* ge, unsigned code, KelData args, KelData* result);
// The function of a code in the present state of the document (the slide sorter
// serves only its restricted set); grGraphicNoop for a code that no row names.
GrMacroFn grMacroFunction(GE* ge, unsigned code);
char* grGraphicNoop(GE* ge, KelData args, KelData* result);

// Element i of a macro's argument array; a missing or null one gives the default.
int grIntArg(KelData args, int i, int fallback);
double grNumberArg(KelData args, int i, double fallback);
// A text element, or null when it is missing or no text.
const char* grTextArg(KelData args, int i);

// "detail:text" of a catalogue message, in the document's memory.
char* grErrorString(GE* ge, int message, const char* detail);
// The catalogue text of a message, in the document's memory, and as a string.
char* grMessageString(GE* ge, int message);
std::string grCatalogueText(int message);
const char* createToolString(int tool);
int extractToolFromKEL(GE* ge, KelData value, int* tool);
struct GrPath {
  int32_t count, controlCount;
  Point* points;
  Point* controls;
};
int extractPathFromKEL(GE* ge, KelData value, GrPath* path);
int needs_registration(GE* ge, const GeFileRec* current, const GeFileRec* earlier);
void gCopyFileData(GE* ge, const GeFileRec* source, GeFileRec* destination);

// Lets the owner release an inset's data ("gr_kill_ins$"), then frees the data, a
// KEL value held as a pointer. Nothing for null.
void grDestroyInsetData(GE* ge, void* insetData);

// The editing and view functions served so far.
char* grGetModified(GE* ge, KelData args, KelData* result);
// The pixel editor's functions (codes 7016 to 7036 and 7184).
char* grEdittingPix(GE* ge, KelData args, KelData* result);
char* grSetPixColor(GE* ge, KelData args, KelData* result);
char* grToggleColorPix(GE* ge, KelData args, KelData* result);
char* grPxRestart(GE* ge, KelData args, KelData* result);
char* grPxFill(GE* ge, KelData args, KelData* result);
char* grPxFlood(GE* ge, KelData args, KelData* result);
char* grPxColorErase(GE* ge, KelData args, KelData* result);
char* grPxColorShift(GE* ge, KelData args, KelData* result);
char* grPxSoften(GE* ge, KelData args, KelData* result);
char* grPxInvertImage(GE* ge, KelData args, KelData* result);
char* grPxFindedges(GE* ge, KelData args, KelData* result);
char* grPxSetTool(GE* ge, KelData args, KelData* result);
char* grPxSetToolStyle(GE* ge, KelData args, KelData* result);
char* grPxFloodStyle(GE* ge, KelData args, KelData* result);
char* grPxSetcolorfromimage(GE* ge, KelData args, KelData* result);
char* grPxpenDensity(GE* ge, KelData args, KelData* result);
char* grPxgetpxinfo(GE* ge, KelData args, KelData* result);
char* grPxmodified(GE* ge, KelData args, KelData* result);
char* grPXToggleImage(GE* ge, KelData args, KelData* result);
int PXCmdStatus(void*, void*, void*, void*, int id);
// The colour, fill, layer, colour-map, gradient, shape and image functions.
char* grSetColor(GE* ge, KelData args, KelData* result);
char* grGetPos(GE* ge, KelData args, KelData* result);
char* grSetIndexedFill(GE* ge, KelData args, KelData* result);
char* grSetBitmapFill(GE* ge, KelData args, KelData* result);
char* grEditPattern(GE* ge, KelData args, KelData* result);
char* grClearArea(GE* ge, KelData args, KelData* result);
char* grAddCurvature(GE* ge, KelData args, KelData* result);
char* grDeleteCurvature(GE* ge, KelData args, KelData* result);
char* grListFontFamilies(GE* ge, KelData args, KelData* result);
char* grGetTextWordRange(GE* ge, KelData args, KelData* result);
char* grZoomPageToWindow(GE* ge, KelData args, KelData* result);
char* grStripOrvaneInfo(GE* ge, KelData args, KelData* result);
char* grSetInsProps(GE* ge, KelData args, KelData* result);
char* grSetLayer(GE* ge, KelData args, KelData* result);
char* grGetLayers(GE* ge, KelData args, KelData* result);
char* grGetLayerInfo(GE* ge, KelData args, KelData* result);
char* grSetGradient(GE* ge, KelData args, KelData* result);
char* grGetColorIndex(GE* ge, KelData args, KelData* result);
char* grGetNinCmap(GE* ge, KelData args, KelData* result);
char* grGetColorInfo(GE* ge, KelData args, KelData* result);
char* grDeleteColor(GE* ge, KelData args, KelData* result);
char* grEditColor(GE* ge, KelData args, KelData* result);
char* grNewColor(GE* ge, KelData args, KelData* result);
char* grGetFillName(GE* ge, KelData args, KelData* result);
char* grGetNumFills(GE* ge, KelData args, KelData* result);
char* grSetRibbonInfo(GE* ge, KelData args, KelData* result);
char* grLoadColormapFile(GE* ge, KelData args, KelData* result);
char* grSetPalLineWidth(GE* ge, KelData args, KelData* result);
char* grGetPalLineWidth(GE* ge, KelData args, KelData* result);
char* grDestroyFill(GE* ge, KelData args, KelData* result);
char* grRenameFill(GE* ge, KelData args, KelData* result);
char* grGetEllInfo(GE* ge, KelData args, KelData* result);
char* grSetEllInfo(GE* ge, KelData args, KelData* result);
char* grGetRectInfo(GE* ge, KelData args, KelData* result);
char* grSetRectInfo(GE* ge, KelData args, KelData* result);
char* grGetImInfo(GE* ge, KelData args, KelData* result);
char* grSetImInfo(GE* ge, KelData args, KelData* result);
char* grGetRPolyInfo(GE* ge, KelData args, KelData* result);
char* grSetRPolyInfo(GE* ge, KelData args, KelData* result);
char* grSetPercentFill(GE* ge, KelData args, KelData* result);
char* grCreateNewImage(GE* ge, KelData args, KelData* result);
char* grAttrToDropper(GE* ge, KelData args, KelData* result);
char* grAttrFromDropper(GE* ge, KelData args, KelData* result);
char* grSelectCharacters(GE* ge, KelData args, KelData* result);
char* grSetColorMap(GE* ge, KelData args, KelData* result);
char* grGetFillStyle(GE* ge, KelData args, KelData* result);
char* grGetGradient(GE* ge, KelData args, KelData* result);
char* grGetNumGradients(GE* ge, KelData args, KelData* result);
char* grDeleteGradient(GE* ge, KelData args, KelData* result);
char* grChangeGradient(GE* ge, KelData args, KelData* result);
char* grCreateGradient(GE* ge, KelData args, KelData* result);
char* grSetImageData(GE* ge, KelData args, KelData* result);
char* grSetRez(GE* ge, KelData args, KelData* result);
char* grGetZoom(GE* ge, KelData args, KelData* result);
char* grDoFiling(GE* ge, KelData args, KelData* result);
char* grDoMarking(GE* ge, KelData args, KelData* result);
char* grSingleDuplicate(GE* ge, KelData args, KelData* result);
char* grArrayDuplicate(GE* ge, KelData args, KelData* result);
char* grDoArranging(GE* ge, KelData args, KelData* result);
char* grDelete(GE* ge, KelData args, KelData* result);
// The editing functions of the transform, reshape, alignment, hiding, part, exact
// transform, constraint, blend, shear, end-of-edit and undo codes.
char* grDoTransform(GE* ge, KelData args, KelData* result);
char* grDoDataChanging(GE* ge, KelData args, KelData* result);
char* grDoAligning(GE* ge, KelData args, KelData* result);
char* grDoHiding(GE* ge, KelData args, KelData* result);
char* grLoadParts(GE* ge, KelData args, KelData* result);
char* grCreatePart(GE* ge, KelData args, KelData* result);
char* grChangePart(GE* ge, KelData args, KelData* result);
char* grSortParts(GE* ge, KelData args, KelData* result);
char* grDelPart(GE* ge, KelData args, KelData* result);
char* grGetNinParts(GE* ge, KelData args, KelData* result);
char* grGetPartName(GE* ge, KelData args, KelData* result);
char* grGetNewestPart(GE* ge, KelData args, KelData* result);
char* grCutCopyPaste(GE* ge, KelData args, KelData* result);
char* grRotateExact(GE* ge, KelData args, KelData* result);
char* grScaleExact(GE* ge, KelData args, KelData* result);
char* grMoveExact(GE* ge, KelData args, KelData* result);
char* grSetConstraints(GE* ge, KelData args, KelData* result);
char* grNativePaste(GE* ge, KelData args, KelData* result);
char* grLerp(GE* ge, KelData args, KelData* result);
char* grShear(GE* ge, KelData args, KelData* result);
char* grEndEdits(GE* ge, KelData args, KelData* result);
char* grUndo(GE* ge, KelData args, KelData* result);
// Hooks, structured comments, the last mouse point, drawing and undo suppression,
// selection handles, extrusion, page extents, file options, loading from another
// graphic and merging a file.
char* grSetHook(GE* ge, KelData args, KelData* result);
char* grGetHook(GE* ge, KelData args, KelData* result);
char* grGetStructuredComments(GE* ge, KelData args, KelData* result);
char* grGetStructuredComment(GE* ge, KelData args, KelData* result);
char* grSetStructuredComment(GE* ge, KelData args, KelData* result);
char* grLastMousePos(GE* ge, KelData args, KelData* result);
char* grSupressDrawing(GE* ge, KelData args, KelData* result);
char* grSuppressUndo(GE* ge, KelData args, KelData* result);
char* grSetSelectionHandles(GE* ge, KelData args, KelData* result);
char* grExtrude(GE* ge, KelData args, KelData* result);
char* grGetBounder(GE* ge, KelData args, KelData* result);
char* grFileOperation(GE* ge, KelData args, KelData* result);
char* grLoadFromGfx(GE* ge, KelData args, KelData* result);
char* grMergeFile(GE* ge, KelData args, KelData* result);
// Each graphics file of the list ([path, x, y] entries, x and y in dots of the
// target's page) merged into the target graphics file, which is written again: 0, or
// the code of the first file that cannot be read or written (its path in *failed).
int grMergeFilesAt(int pid, const char* target, KelData list, std::string* failed);
// The unique id of the spreadsheet task that holds the named chart's data, or null.
char* grLoadDataSource(GE* ge, KelData args, KelData* result);
// A scale factor as the ratio of 16-bit integers the series of grArrayDuplicate uses:
// beyond 1 in size, 32767 over 32767 / factor; else 32767 x factor over 32767.
void grScaleRatio(double factor, int32_t* numerator, int32_t* denominator);

// Pages, slide layouts, the show's settings and outline files.
char* grOwnText(GE* ge, const char* text);  // a text of the module, translated, in the document's memory
char* grGetPage(GE* ge, KelData args, KelData* result);
char* grSetPage(GE* ge, KelData args, KelData* result);
char* grAddPage(GE* ge, KelData args, KelData* result);
char* grDeletePage(GE* ge, KelData args, KelData* result);
char* grGetNPages(GE* ge, KelData args, KelData* result);
char* grNextPage(GE* ge, KelData args, KelData* result);
char* grPreviousPage(GE* ge, KelData args, KelData* result);
char* grDuplicatePage(GE* ge, KelData args, KelData* result);
char* grGetEmptyPageIndex(GE* ge, KelData args, KelData* result);
char* grSetEditMode(GE* ge, KelData args, KelData* result);
char* grInChildMode(GE* ge, KelData args, KelData* result);
char* grGetSessionParent(GE* ge, KelData args, KelData* result);
int extractLayoutStrFromKEL(KelData value);
int extractTemplateStrFromKEL(KelData value);
void addTemplateStr(KelData array, int slot, int kind);
char* grSetSlideLayout(GE* ge, KelData args, KelData* result);
char* grGetSlideLayout(GE* ge, KelData args, KelData* result);
char* grSetDisplaySlideObjs(GE* ge, KelData args, KelData* result);
char* grGetDisplaySlideObjs(GE* ge, KelData args, KelData* result);
char* grSetDisplayTemplateObjs(GE* ge, KelData args, KelData* result);
char* grGetDisplayTemplateObjs(GE* ge, KelData args, KelData* result);
// Transitions by name or code (0 and the code for a known one); end actions "wait",
// "restart" and "exit".
int extractTransFromKEL(KelData value, int* code);
KelData createTransForKEL(int code);
int extractEndOptionFromKEL(KelData value, int* code);
KelData createEndOptionForKEL(int code);
// The transition and build effects in the order the show's dialogs list them.
std::vector<const char*> grTransitionNames();
char* grSetSlideTransition(GE* ge, KelData args, KelData* result);
char* grGetSlideTransition(GE* ge, KelData args, KelData* result);
char* grSetSlideShowInfo(GE* ge, KelData args, KelData* result);
char* grGetSlideShowInfo(GE* ge, KelData args, KelData* result);
char* grSetRunMacroInfo(GE* ge, KelData args, KelData* result);
char* grGetRunMacroInfo(GE* ge, KelData args, KelData* result);
char* grInPresentationMode(GE* ge, KelData args, KelData* result);
// The notes page's two placeholders, read and made (in the notes view only).
char* grGetNotesInfo(GE* ge, KelData args, KelData* result);
char* grSetNotesInfo(GE* ge, KelData args, KelData* result);
// Makes the document a presentation (with a template when it has none) and shows a view.
char* grSetPresentationMode(GE* ge, KelData args, KelData* result);
// Slide builds and sounds: build records as GR_BUILD_INFO@ arrays (page-wide or the
// selected placeholder's), the build list's entries and levels, the page's sound.
int grExtractBuildInfo(GE* ge, KelData value, BuildInfo* build);
KelData grCreateBuildForKeL(GE* ge, const BuildInfo* build, int withRule);
// A sound's file entered in the link table (a linked sound's entry renamed instead);
// the sound's table reference follows.
struct MediaRef;
void geAddAudioPathAsLink(GE* ge, int32_t* audioFlags, int32_t* link, MediaRef* media, const char* path);
char* grGetBuildInfo(GE* ge, KelData args, KelData* result);
char* grSetBuildInfo(GE* ge, KelData args, KelData* result);
char* grGetNumOfBuildObjs(GE* ge, KelData args, KelData* result);
char* grGetNumOfBuildLevels(GE* ge, KelData args, KelData* result);
char* grSetPageAudioInfo(GE* ge, KelData args, KelData* result);
char* grGetPageAudioInfo(GE* ge, KelData args, KelData* result);
// Backgrounds and colour schemes of the slide and of the master; scheme palette colours.
char* grSetDisplaySlideBg(GE* ge, KelData args, KelData* result);
char* grGetDisplaySlideBg(GE* ge, KelData args, KelData* result);
char* grSetDisplayTemplateBg(GE* ge, KelData args, KelData* result);
char* grGetDisplayTemplateBg(GE* ge, KelData args, KelData* result);
char* grSetSlideCScheme(GE* ge, KelData args, KelData* result);
char* grGetSlideCScheme(GE* ge, KelData args, KelData* result);
char* grSetTemplateCScheme(GE* ge, KelData args, KelData* result);
char* grGetTemplateCScheme(GE* ge, KelData args, KelData* result);
char* grGetColorScheme(GE* ge, KelData args, KelData* result);
char* grGetUniqueColors(GE* ge, KelData args, KelData* result);
char* grAddCustomColorScheme(GE* ge, KelData args, KelData* result);
char* grPaletteToColor(GE* ge, KelData args, KelData* result);
// [C, M, Y, K, transparent, the entry's 31-bit number, name] of a colour-map entry.
struct NamedColor;
KelData grColourArray(const NamedColor& entry, const char* name);
// Text along a marked path, and text set into a marked shape (or framed text box).
char* grFitTextToPath(GE* ge, KelData args, KelData* result);
char* grFitTextInPath(GE* ge, KelData args, KelData* result);
// Templates, a graphic of a user-defined object, the show saved as a copy, show
// buttons, and the outline view's switches.
char* grLoadTemplateFile(GE* ge, KelData args, KelData* result);
char* grCreateGfxFromPart(GE* ge, KelData args, KelData* result);
char* grSaveSlideShow(GE* ge, KelData args, KelData* result);
char* grSlideshowActivateAt(GE* ge, KelData args, KelData* result);
char* grOutlineColor(GE* ge, KelData args, KelData* result);
char* grOutlineGetColor(GE* ge, KelData args, KelData* result);
char* grOutlineFormat(GE* ge, KelData args, KelData* result);
char* grOutlineGetFormat(GE* ge, KelData args, KelData* result);
char* grOutlineTitleState(GE* ge, KelData args, KelData* result);
char* grOutlineGetTitleState(GE* ge, KelData args, KelData* result);
// The list holding the outline's cursor moves into the next or the previous slide.
char* grOutlineMoveDown(GE* ge, KelData args, KelData* result);
char* grOutlineMoveUp(GE* ge, KelData args, KelData* result);
// Fills the slides after the current page from an outline text file (and the current
// page's title and subtitle from texts); the paragraphs and selected range of the text
// being edited.
char* grLoadOutline(GE* ge, KelData args, KelData* result);
// The reader of an open outline text, line by line to its end.
void grReadOutlineText(GE* ge, FILE* f);
char* grGetTextStrings(GE* ge, KelData args, KelData* result);
char* grGetTextRange(GE* ge, KelData args, KelData* result);

// Charts: the chart list, series, axes, legends and data sheets, and each chart's
// kind, orientation, decorations, frame, titles, points, formats, 3-D view and trends.
char* grChartGetCharts(GE* ge, KelData args, KelData* result);
char* grChartGetGroups(GE* ge, KelData args, KelData* result);
char* grChartGetGroup(GE* ge, KelData args, KelData* result);
char* grChartGetAxes(GE* ge, KelData args, KelData* result);
char* grChartCreate(GE* ge, KelData args, KelData* result);
char* grChartCreateAxis(GE* ge, KelData args, KelData* result);
char* grChartCreateGroup(GE* ge, KelData args, KelData* result);
char* grChartSetLegend(GE* ge, KelData args, KelData* result);
char* grChartDestroy(GE* ge, KelData args, KelData* result);
char* grChartDestroyAxis(GE* ge, KelData args, KelData* result);
char* grChartDestroyGroup(GE* ge, KelData args, KelData* result);
char* grChartGetLegend(GE* ge, KelData args, KelData* result);
char* grChartSetGroup(GE* ge, KelData args, KelData* result);
char* grChartDraw(GE* ge, KelData args, KelData* result);
char* grChartGetCurrent(GE* ge, KelData args, KelData* result);
char* grChartRename(GE* ge, KelData args, KelData* result);
char* grChartSetDataLink(GE* ge, KelData args, KelData* result);
char* grChartGetDataLink(GE* ge, KelData args, KelData* result);
char* grChartNoRanges(GE* ge, KelData args, KelData* result);
char* grChartCreateDataSheet(GE* ge, KelData args, KelData* result);
char* grChartDestroyDataSheet(GE* ge, KelData args, KelData* result);
char* grChartGetData(GE* ge, KelData args, KelData* result);
char* grChartSetData(GE* ge, KelData args, KelData* result);
char* grChartSheetUtils(GE* ge, KelData args, KelData* result);
char* grChartHasDataSheet(GE* ge, KelData args, KelData* result);
char* grChartGetRangeStr(GE* ge, KelData args, KelData* result);
char* grChartGetGroupName(GE* ge, KelData args, KelData* result);
char* grChartGetGrpRange(GE* ge, KelData args, KelData* result);
char* grChartSetSheetHeadings(GE* ge, KelData args, KelData* result);
char* grChartGetSheetHeadings(GE* ge, KelData args, KelData* result);
char* grChartSheetDestroyPart(GE* ge, KelData args, KelData* result);
char* grChartGetCoordinate(GE* ge, KelData args, KelData* result);
char* grChartSetType(GE* ge, KelData args, KelData* result);
char* grChartGetTypeName(GE* ge, KelData args, KelData* result);
char* grChartGetTypeInfo(GE* ge, KelData args, KelData* result);
char* grChartSetOrientation(GE* ge, KelData args, KelData* result);
char* grChartGetOrientation(GE* ge, KelData args, KelData* result);
char* grChartSetDecorations(GE* ge, KelData args, KelData* result);
char* grChartGetDecorations(GE* ge, KelData args, KelData* result);
char* grChartSetExtent(GE* ge, KelData args, KelData* result);
char* grChartGetExtent(GE* ge, KelData args, KelData* result);
char* grChartSetMargin(GE* ge, KelData args, KelData* result);
char* grChartGetMargin(GE* ge, KelData args, KelData* result);
char* grChartSetAxis(GE* ge, KelData args, KelData* result);
char* grChartGetAxis(GE* ge, KelData args, KelData* result);
char* grChartSetAxisLine(GE* ge, KelData args, KelData* result);
char* grChartGetAxisLine(GE* ge, KelData args, KelData* result);
char* grChartSetAxisLabels(GE* ge, KelData args, KelData* result);
char* grChartGetAxisLabels(GE* ge, KelData args, KelData* result);
char* grChartSetTitle(GE* ge, KelData args, KelData* result);
char* grChartGetTitle(GE* ge, KelData args, KelData* result);
char* grChartSetDatum(GE* ge, KelData args, KelData* result);
char* grChartGetDatum(GE* ge, KelData args, KelData* result);
char* grChartSetFormat(GE* ge, KelData args, KelData* result);
char* grChartGetFormat(GE* ge, KelData args, KelData* result);
char* grChartSetNullFormat(GE* ge, KelData args, KelData* result);
char* grChartGetNullFormat(GE* ge, KelData args, KelData* result);
char* grChartFormatNumber(GE* ge, KelData args, KelData* result);
char* grChartSet3D(GE* ge, KelData args, KelData* result);
char* grChartGet3D(GE* ge, KelData args, KelData* result);
char* grChartDoTrend(GE* ge, KelData args, KelData* result);
char* grChartChangeType(GE* ge, KelData args, KelData* result);
// The document as a file and a window: name, access, writing, printing, paper,
// view options, current colours and tool, sessions; print set-ups and headers.
char* grGetColorAttrs(GE* ge, KelData args, KelData* result);
char* grGetGuides(GE* ge, KelData args, KelData* result);
char* grToggleControls(GE* ge, KelData args, KelData* result);
char* grHitModify(GE* ge, KelData args, KelData* result);
char* grRename(GE* ge, KelData args, KelData* result);
char* grGetDocInfo(GE* ge, KelData args, KelData* result);
char* grDocStr(GE* ge, KelData args, KelData* result);
char* grWriteTheFile(GE* ge, KelData args, KelData* result);
char* grWriteLocal(GE* ge, KelData args, KelData* result);
char* grNextPasteisImport(GE* ge, KelData args, KelData* result);
char* grGetSetUp(GE* ge, KelData args, KelData* result);
char* grPutSetup(GE* ge, KelData args, KelData* result);
char* grPrint(GE* ge, KelData args, KelData* result);
char* grGetToolInfo(GE* ge, KelData args, KelData* result);
char* grUdoInfo(GE* ge, KelData args, KelData* result);
char* grIsBg(GE* ge, KelData args, KelData* result);
char* grOpenSession(GE* ge, KelData args, KelData* result);
char* grCloseSession(GE* ge, KelData args, KelData* result);
char* grSetPrintInfo(GE* ge, KelData args, KelData* result);
char* grGetPrintInfo(GE* ge, KelData args, KelData* result);
char* grSetHdrFtrInfo(GE* ge, KelData args, KelData* result);
char* grGetHdrFtrInfo(GE* ge, KelData args, KelData* result);
// The print set-up of a print mode as its macro array.
void grFillPrintInfo(GE* ge, KelData* result, const struct GePrintInfo* record);
