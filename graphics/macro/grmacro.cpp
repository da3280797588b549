// The macro dispatcher: the built-in and the window's macro messages end in one
// table from function code to macro function, guarded by the slide sorter's
// restricted set. Also the helpers the macro functions share.
#include "grmacro.h"
#include "grinset.h"
#include "grquery.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cvtutl2.h"
#include "gecmds.h"
#include "gecreate.h"
#include "gedoc.h"
#include "gemouse.h"
#include "grgfx.h"
#include "grpackages.h"
#include "kvalarm.h"
#include "grkeys.h"
#include "kvgrsvc.h"
#include "kvhostsvc.h"
#include "kvmodules.h"
#include "kvmsgcat.h"
#include "sshost.h"

namespace {

// Both bounds are inclusive. Only the two window handlers test them; the built-in passes a code
// outside the range on to the table, where it finds no row and ends in grGraphicNoop.
constexpr unsigned kFirstCode = 7000, kLastCode = 7336;

// One row links a function code to the function that serves it. The flag is read only while the
// slide sorter is showing, so in other views a row with false works like the rest.
struct CodeRow {
  unsigned code;
  GrMacroFn fn;
  bool inSorter;  // also served in the slide sorter
};

// The codes whose functions are built; every other code of the range answers as
// grGraphicNoop does.
template <unsigned Code>
char* clientScroll(GE* ge, KelData args, KelData* result) {
  // GrMacroFn has no parameter for the code, yet grClientScroll needs it to tell its requests
  // apart. Each instantiation fixes one code at compile time, so clientScroll<7318> passes 7318 on
  // and ten table rows can share one implementation.
  return grClientScroll(ge, Code, args, result);
}

// The rows are grouped by subject, not sorted (7336 is followed by 7037), so the lookup must stay
// a linear scan. The first row with a matching code wins, which means a second row for the same
// code would never be reached. A new macro function needs a row here, with a deliberate choice of
// whether it also runs in the slide sorter.
constexpr CodeRow kCodes[] = {
    {7002, grGetModified, true},       {7011, grPaletteEvent, false},     {7016, grEdittingPix, false},
    {7018, grSetRez, true},            {7019, grSetPixColor, false},      {7020, grToggleColorPix, false},
    {7022, grPxFlood, false},          {7023, grPxColorErase, false},     {7024, grPxFill, false},
    {7025, grPxRestart, false},        {7026, grPxSoften, false},         {7027, grPxColorShift, false},
    {7028, grPxSetTool, false},        {7029, grPxSetToolStyle, false},   {7030, grPxInvertImage, false},
    {7031, grPxFloodStyle, false},     {7032, grPxgetpxinfo, false},      {7033, grPxSetcolorfromimage, false},
    {7034, grPxFindedges, false},      {7035, grPxpenDensity, false},     {7036, grPxmodified, false},
    {7043, grArrayDuplicate, true},    {7045, grSetColor, false},         {7046, grSetBitmapFill, false},
    {7047, grSetIndexedFill, false},
    {7048, grGetPos, false},           {7049, grSetLayer, false},         {7050, grGetLayers, false},
    {7051, grGetLayerInfo, false},     {7052, grSetGradient, false},      {7053, grGetColorIndex, true},
    {7054, grGetNinCmap, true},        {7055, grGetColorInfo, true},      {7056, grDeleteColor, true},
    {7057, grEditColor, true},         {7058, grNewColor, true},          {7062, grDoFiling, true},
    {7063, grDoMarking, true},         {7066, grSingleDuplicate, true},   {7067, grDoArranging, false},
    {7083, grReturnKey, false},        {7084, grArrowKey, false},         {7085, grScreenKey, true},
    {7086, grDeleteTextKey, false},    {7087, grGoToTextKey, false},      {7088, grEscapeKey, false},
    {7091, grTabKey, false},           {7092, grRegen, true},             {7096, grDelete, true},
    {7097, grLarger, false},           {7098, grSmaller, false},          {7102, grGetFillName, false},
    {7103, grGetNumFills, false},      {7104, grSetRibbonInfo, false},    {7139, grLoadColormapFile, false},
    {7158, grSetPalLineWidth, false},  {7159, grGetPalLineWidth, false},  {7166, grDestroyFill, false},
    {7167, grRenameFill, false},       {7169, grGetEllInfo, false},       {7170, grSetEllInfo, false},
    {7171, grGetRectInfo, false},      {7172, grSetRectInfo, false},      {7173, grGetImInfo, false},
    {7174, grSetImInfo, false},        {7175, grGetRPolyInfo, false},     {7176, grSetRPolyInfo, false},
    {7177, grSetPercentFill, false},   {7178, grCreateNewImage, false},   {7179, grAttrToDropper, false},
    {7180, grAttrFromDropper, false},  {7181, grSelectCharacters, false}, {7183, grType, false},
    {7184, grPXToggleImage, false},    {7199, grSetColorMap, true},
    {7200, grEditPattern, false},       {7241, grMouseAction, true},
    {7242, grGetFillStyle, false},     {7259, grGetGradient, false},      {7260, grGetNumGradients, false},
    {7261, grDeleteGradient, false},   {7262, grChangeGradient, false},   {7263, grCreateGradient, false},
    {7314, grJvExpose, true},          {7315, grJvResize, true},
    {7316, clientScroll<7316>, true},  {7317, clientScroll<7317>, true},  {7318, clientScroll<7318>, true},
    {7319, clientScroll<7319>, true},  {7320, clientScroll<7320>, true},  {7321, clientScroll<7321>, true},
    {7322, clientScroll<7322>, true},  {7323, clientScroll<7323>, true},  {7324, clientScroll<7324>, true},
    {7325, clientScroll<7325>, true},  {7335, grGetZoom, true},           {7336, grSetImageData, true},
    // The editing functions of the mouse editing, one a line.
    {7037, grGetNewestPart, false},
    {7038, grLerp, false},
    {7039, grEndEdits, false},
    {7044, grShear, false},
    {7060, grGetNinParts, false},
    {7061, grGetPartName, false},
    {7064, grDoTransform, false},
    {7065, grDoDataChanging, false},
    {7068, grDoAligning, false},
    {7069, grDoHiding, false},
    {7070, grLoadParts, false},
    {7071, grCreatePart, false},
    {7072, grChangePart, false},
    {7073, grSortParts, false},
    {7074, grDelPart, false},
    {7075, grCutCopyPaste, true},
    {7076, grRotateExact, false},
    {7077, grScaleExact, false},
    {7078, grMoveExact, false},
    {7079, grSetConstraints, false},
    {7080, grNativePaste, true},
    {7093, grUndo, true},
    {7185, grMergeFile, false},
    {7245, grLoadDataSource, false},
    {7188, grZoomPageToWindow, false},
    {7189, grSetHook, false},
    {7190, grGetHook, false},
    {7195, grGetStructuredComments, false},
    {7196, grGetStructuredComment, false},
    {7197, grSetStructuredComment, false},
    {7201, grSetSelectionHandles, false},
    {7203, grExtrude, false},
    {7206, grGetBounder, false},
    {7243, grSupressDrawing, false},
    {7248, grLastMousePos, false},
    {7249, grFileOperation, true},
    {7250, grLoadFromGfx, true},
    {7327, grSuppressUndo, true},
    // Pages, layouts, the show and outline files.
    {7209, grGetPage, true},
    {7210, grSetPage, true},
    {7211, grAddPage, true},
    {7212, grDeletePage, true},
    {7213, grGetNPages, true},
    {7214, grNextPage, true},
    {7215, grPreviousPage, true},
    {7283, grDuplicatePage, false},
    {7330, grGetEmptyPageIndex, false},
    {7222, grSetEditMode, false},
    {7247, grInChildMode, false},
    {7193, grGetSessionParent, false},
    {7224, grSetSlideLayout, true},
    {7225, grGetSlideLayout, true},
    {7230, grSetDisplaySlideObjs, true},
    {7231, grGetDisplaySlideObjs, true},
    {7232, grSetDisplayTemplateObjs, true},
    {7233, grGetDisplayTemplateObjs, true},
    {7239, grSetSlideTransition, true},
    {7240, grGetSlideTransition, true},
    {7269, grGetSlideShowInfo, true},
    {7270, grSetSlideShowInfo, true},
    {7271, grGetRunMacroInfo, false},
    {7272, grSetRunMacroInfo, false},
    {7252, grInPresentationMode, true},
    {7244, grSetPresentationMode, true},
    {7282, grStripOrvaneInfo, true},
    {7328, grGetNotesInfo, false},
    {7329, grSetNotesInfo, false},
    {7100, grFitTextToPath, false},
    {7138, grFitTextInPath, false},
    {7331, grGetBuildInfo, false},
    {7332, grSetBuildInfo, false},
    {7333, grGetNumOfBuildObjs, false},
    {7334, grGetNumOfBuildLevels, false},
    {7276, grSetPageAudioInfo, false},
    {7277, grGetPageAudioInfo, false},
    {7273, grSaveSlideShow, false},
    {7275, grSlideshowActivateAt, false},
    {7223, grLoadTemplateFile, true},
    {7226, grSetDisplaySlideBg, true},
    {7227, grGetDisplaySlideBg, true},
    {7228, grSetDisplayTemplateBg, true},
    {7229, grGetDisplayTemplateBg, true},
    {7234, grSetSlideCScheme, true},
    {7235, grGetSlideCScheme, true},
    {7236, grSetTemplateCScheme, true},
    {7237, grGetTemplateCScheme, true},
    {7251, grGetColorScheme, true},
    {7207, grGetUniqueColors, true},
    {7287, grAddCustomColorScheme, false},
    {7326, grPaletteToColor, false},
    {7238, grCreateGfxFromPart, true},
    {7291, grOutlineColor, false},
    {7292, grOutlineGetColor, false},
    {7293, grOutlineFormat, false},
    {7294, grOutlineGetFormat, false},
    {7295, grOutlineTitleState, false},
    {7296, grOutlineGetTitleState, false},
    {7297, grOutlineMoveDown, false},
    {7298, grOutlineMoveUp, false},
    {7265, grBulletLevel, false},
    {7268, grLoadOutline, false},
    {7284, grGetTextStrings, false},
    {7285, grGetTextRange, false},
    {7286, grGetTextWordRange, false},
    // The query, handle, attribute, unit, grid, callback, tag and inset functions.
    {7101, grSetTag, false},
    {7144, grQuery, false},
    {7145, grGetAreaByHandle, false},
    {7146, grToggleSelectByHandle, false},
    {7147, grDrawByHandle, false},
    {7148, grGetAtts, false},
    {7149, grSetAtts, false},
    {7150, grClearArea, false},
    {7151, grSetUnits, false},
    {7152, grGetUnits, false},
    {7153, grSetGrid, false},
    {7154, grGetGrid, false},
    {7155, grAddCurvature, false},
    {7156, grDeleteCurvature, false},
    {7157, grListFontFamilies, false},
    {7160, grCreateCallback, false},
    {7161, grDestroyCallback, false},
    {7162, grChangeCallback, false},
    {7163, grGetCallbacks, false},
    {7164, grSetCallback, false},
    {7165, grGetCallback, false},
    {7168, grGetTag, false},
    {7289, grLinkToInset, false},
    {7290, grEmbedInset, false},
    {7299, grGetIns, false},
    {7300, grSetIns, false},
    {7301, grGetInsProps, false},
    {7302, grSetInsProps, false},
    {7303, grEmbedLink, false},
    {7304, grLinkEmbed, false},
    // Charts, and the document, set-up, session and print set-up functions.
    {7105, grChartGetCharts, false},
    {7106, grChartGetGroups, false},
    {7107, grChartGetGroup, false},
    {7108, grChartGetAxes, false},
    {7109, grChartCreate, false},
    {7110, grChartCreateAxis, false},
    {7111, grChartCreateGroup, false},
    {7112, grChartSetLegend, false},
    {7113, grChartDestroy, false},
    {7114, grChartDestroyAxis, false},
    {7115, grChartDestroyGroup, false},
    {7116, grChartGetLegend, false},
    {7117, grChartSetType, false},
    {7118, grChartSetOrientation, false},
    {7119, grChartSetDecorations, false},
    {7120, grChartSetExtent, false},
    {7121, grChartSetMargin, false},
    {7122, grChartSetAxis, false},
    {7123, grChartSetTitle, false},
    {7124, grChartSetDatum, false},
    {7125, grChartGetTypeName, false},
    {7126, grChartGetTypeInfo, false},
    {7127, grChartGetOrientation, false},
    {7128, grChartGetDecorations, false},
    {7129, grChartGetExtent, false},
    {7130, grChartGetMargin, false},
    {7131, grChartGetAxis, false},
    {7132, grChartGetTitle, false},
    {7133, grChartGetDatum, false},
    {7134, grChartSetFormat, false},
    {7135, grChartGetFormat, false},
    {7136, grChartSetGroup, false},
    {7137, grChartDraw, false},
    {7182, grChartGetCurrent, false},
    {7186, grChartRename, false},
    {7191, grChartSetNullFormat, false},
    {7192, grChartGetNullFormat, false},
    {7194, grChartFormatNumber, false},
    {7204, grChartSet3D, false},
    {7205, grChartGet3D, false},
    {7216, grChartSetDataLink, false},
    {7217, grChartGetDataLink, false},
    {7218, grChartSetAxisLine, false},
    {7219, grChartGetAxisLine, false},
    {7220, grChartSetAxisLabels, false},
    {7221, grChartGetAxisLabels, false},
    {7246, grChartNoRanges, false},
    {7253, grChartDoTrend, false},
    {7254, grChartCreateDataSheet, false},
    {7255, grChartDestroyDataSheet, false},
    {7256, grChartGetData, false},
    {7257, grChartSetData, false},
    {7258, grChartSheetUtils, false},
    {7264, grChartHasDataSheet, false},
    {7266, grChartGetRangeStr, false},
    {7267, grChartGetGroupName, false},
    {7278, grChartGetGrpRange, false},
    {7279, grChartSetSheetHeadings, false},
    {7280, grChartGetSheetHeadings, false},
    {7281, grChartSheetDestroyPart, false},
    {7288, grChartChangeType, false},
    {7307, grChartGetCoordinate, false},
    {7000, grGetColorAttrs, false},
    {7001, grGetGuides, false},
    {7003, grRename, true},
    {7004, grGetDocInfo, true},
    {7005, grWriteTheFile, true},
    {7007, grDocStr, true},
    {7008, grHitModify, true},
    {7009, grGetSetUp, true},
    {7010, grPutSetup, true},
    {7012, grIsBg, false},
    {7015, grUdoInfo, false},
    {7040, grWriteLocal, true},
    {7041, grGetToolInfo, false},
    {7042, grNextPasteisImport, false},
    {7059, grToggleControls, true},
    {7081, grOpenSession, false},
    {7082, grCloseSession, false},
    {7099, grPrint, true},
    {7140, grSetPrintInfo, true},
    {7141, grGetPrintInfo, true},
    {7142, grSetHdrFtrInfo, true},
    {7143, grGetHdrFtrInfo, true},
};

// Zero means the start index has not been fetched yet; GEKelMacroId fills it on first use.
int gModuleStart = 0;

// Looks the message up in a local buffer and returns a string of its own, so the result outlives
// the call. The text is limited to what the 1024-byte buffer holds.
std::string catalogue(int number) {
  char text[1024];
  getStr(number, text, sizeof text);
  return text;
}

}  // namespace

// A null return means no error, so an unserved code succeeds with a null result: the built-in
// yields null and the window handlers answer with an empty string.
char* grGraphicNoop(GE*, KelData, KelData* result) {
  *result = KV_NULL;
  // Returning null rather than a text keeps unserved and restricted codes from raising error 4135
  // in the calling macro.
  return nullptr;
}

// Picks the function without calling it. The choice depends on the document's view at this moment,
// so it should not be kept across a view change.
GrMacroFn grMacroFunction(GE* ge, unsigned code) {
  // Both conditions must hold: a document of another kind with presView 3 is not restricted.
  const bool sorter = ge->docKind == 2 && ge->presView == 3;
  // In the sorter 7011 gives grGraphicNoop because its flag is false, while 7002 still gives
  // grGetModified.
  for (const CodeRow& row : kCodes)
    if (row.code == code) return sorter && !row.inSorter ? grGraphicNoop : row.fn;
  // Callers can call the result without a null test, because a code without a row also yields a
  // function.
  return grGraphicNoop;
}

// The single point through which the built-in and both window handlers reach a macro function. A
// returned error text belongs to the caller, which must release it with gfree on the same
// document.
char* grDoKelFunc(GE* ge, unsigned code, KelData args, KelData* result) {
  *result = KV_NULL;
  // The result was preset to null just before, so a macro function that returns early without
  // storing anything still leaves a defined value.
  return grMacroFunction(ge, code)(ge, args, result);
}

// Checks the argument array, resolves the handle to a document, waits until that document is free
// and then dispatches. The result goes straight into KelRetData, and an error text is turned into
// a macro abort.
extern "C" int KelbGraphicFuncs(KelData args) {
  // Clears the value left by an earlier built-in, so that the early return for a closing document
  // yields null.
  KelRetData = KV_NULL;
  // Code, handle and argument must all be present, so an array of two elements is refused and one
  // of three is the shortest accepted. Elements beyond the third are not read.
  if (!KvIsArray(args) || KvArraySize(args) <= 2) KelStrAbort(4135, catalogue(23620).c_str(), nullptr);
  const KelData code = KvArrayElement(args, 0);
  // A null code has to be caught before it is converted to an integer further down.
  if (KvIsNullWord(code)) KelStrAbort(4135, catalogue(23619).c_str(), nullptr);
  GE* ge = nullptr;
  // A non-zero return is itself the catalogue number of the message to raise; zero means that ge
  // has been set.
  if (const int failed = extractGraphicFromDataPtr(KvArrayElement(args, 1), &ge))
    KelStrAbort(4135, catalogue(failed).c_str(), nullptr);
  // A document being read by the codec, or a macro running for it by name, finishes
  // first.
  while (ge->macroFlags & kGeMacroBusy) KvSleepMilliseconds(0);
  // Tested after the wait, not before it, because the document may have begun to close while this
  // call was waiting. The macro then gets null and no error.
  if (ge->macroFlags & kGeMacroClosing) return 0;
  // The code is not checked against the range here. A negative one becomes a very large unsigned
  // number, matches no row and is served by grGraphicNoop.
  char* error = grDoKelFunc(ge, unsigned(KvIntFromDataPtr(code)), KvArrayElement(args, 2), &KelRetData);
  // Runs after failed functions too, since a function may have changed the marking before it
  // reported its error.
  GEnotifyOnNewMark(ge);
  if (!error) return 0;
  // The text lives in the document's memory and is freed on the next line, so it is copied first
  // and the abort uses the copy.
  const std::string text = error;
  gfree(ge, error);
  // A function may have stored a result before it failed. That value is dropped, and KelRetData is
  // set back to null so that it does not keep referring to freed data.
  KvFreeData(KelRetData);
  KelRetData = KV_NULL;
  KelStrAbort(4135, text.c_str(), nullptr);
}

namespace {

// The three replies of both handlers; the argument is freed after.
void answer(GE* ge, unsigned code, KelData argument) {
  // Unlike the built-in, the handlers collect the result in a local variable, because it is sent
  // as a message reply and not left in KelRetData.
  KelData result = KV_NULL;
  char* error = grDoKelFunc(ge, code, argument, &result);
  // The three branches exclude each other, so a message gets exactly one reply. An error takes
  // precedence over a result, and a partly built result is then freed.
  if (error) {
    KelRetStrErr(4135, error, 0);
    // Freed only after the reply has been made from it.
    gfree(ge, error);
    KvFreeData(result);
  } else if (!KvIsNullWord(result)) {
    KelReturnData(result);
  } else {
    // A null result still needs a reply; the sender receives an empty string.
    KelRespond("");
  }
  // This function takes over the argument, so neither handler may touch or free it after calling
  // answer. It is freed last because the macro function reads it.
  KvFreeData(argument);
}

}  // namespace

extern "C" int GETalkToASyncKel(GE* ge, int code, const void* data, int length) {
  // The bounds are cast to int so that the comparison is signed and a negative code is refused as
  // well. Codes 7000 and 7336 themselves are accepted.
  if (code < int(kFirstCode) || code > int(kLastCode)) {
    KvRejectKelMessage(0);
    // The message is marked as absorbed on this path as well as at the end, so a refused code
    // counts as handled.
    KvMessageAbsorbed();
    return 15;
  }
  // After the code's four bytes: the value's big-endian length word and the value. A
  // message whose value does not fit its bytes, or does not decode, is answered with
  // an error rather than read past its end.
  KelData argument = KV_NULL;
  // Missing data or a negative length counts as a message without an argument: the decoder is
  // skipped and the function is called with null. A length of zero with data present does go to
  // the decoder.
  const bool readable = !data || length < 0 || KvAsyncKelMessageData(data, size_t(length), &argument);
  if (readable) answer(ge, unsigned(code), argument);
  else KelRetErr(4135);
  KvMessageAbsorbed();
  return 15;
}

extern "C" int GETalkToSyncKel(GE* ge, int code) {
  // Same range test as for asynchronous messages, but the refusal here is an error reply, 4124,
  // instead of a rejection.
  if (code < int(kFirstCode) || code > int(kLastCode)) {
    KelRetErr(4124);
    return 15;
  }
  // A message without data passes null, which the argument helpers below turn into their defaults.
  answer(ge, unsigned(code), KelHasMsgData() ? KelGetMsgData() : KV_NULL);
  return 15;
}

extern "C" int GEKelInstall() { return KelInstallModule(kGePackageCount, ge_kel_packages); }

// Turns an id relative to this module's symbols into an absolute one by adding the start index of
// "ge_syms". With a start of 500, id 3 becomes 503.
extern "C" int GEKelMacroId(int id) {
  // The index is asked for once and then reused. If the lookup gives 0, the next call asks again.
  if (gModuleStart == 0) gModuleStart = KelGetModuleStartInd("ge_syms");
  return id + gModuleStart;
}

namespace {
// Folds three cases into null: the arguments are no array, the index is negative, or it lies past
// the end. The readers below therefore need only one null test.
KelData element(KelData args, int i) {
  return KvIsArray(args) && i >= 0 && i < KvArraySize(args) ? KvArrayElement(args, i) : KV_NULL;
}
}  // namespace

// The default replaces only a missing or null element. An explicit 0 is returned as 0.
int grIntArg(KelData args, int i, int fallback) {
  const KelData v = element(args, i);
  return KvIsNullWord(v) ? fallback : KvIntFromDataPtr(v);
}

double grNumberArg(KelData args, int i, double fallback) {
  const KelData v = element(args, i);
  return KvIsNullWord(v) ? fallback : KvFloatFromDataPtr(v);
}

// A number in this place gives null; it is not converted to text.
const char* grTextArg(KelData args, int i) {
  const KelData v = element(args, i);
  return !KvIsNullWord(v) && KvIsString(v) ? KvStrPtrFromDataPtr(v) : nullptr;
}

// Builds the text a macro function returns as its error, so the memory must come from gloc,
// because the dispatcher's callers release it with gfree. The result is null when the allocation
// fails.
char* grErrorString(GE* ge, int message, const char* detail) {
  const std::string text = catalogue(message);
  // Covers both texts, the colon and the terminator, with three bytes to spare. A detail of 5
  // characters and a message of 10 give 20 bytes for 17 used.
  const size_t n = std::strlen(detail) + text.size() + 5;
  auto* out = static_cast<char*>(gloc(ge, n));
  if (out) std::snprintf(out, n, "%s:%s", detail, text.c_str());
  return out;
}

std::string grCatalogueText(int message) { return catalogue(message); }

// Same ownership as grErrorString, but without a detail in front.
char* grMessageString(GE* ge, int message) {
  const std::string text = catalogue(message);
  // One byte more than the text, so that the copy below takes the terminator along.
  auto* out = static_cast<char*>(gloc(ge, text.size() + 1));
  if (out) std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

namespace {

// The pixel editor's tools, 20000 on.
constexpr const char* px_tool_names[12] = {
    "paint_tool", "wash_tool", "pen_tool",  "blend_tool",  "erase_tool", "color_erase_tool",
    "line_tool",  "rectangle_tool", "ellipse_tool", "flood_tool", "filter_tool", "selection_tool"};

// The upper bound follows the length of px_tool_names: twelve names cover 20000 to 20011. The two
// must change together.
bool pixelTool(int tool) { return tool >= 20000 && tool <= 20011; }

// The part's name is compared by its stored length and element by element, without relying on a
// terminator. Lengths are compared first, so a name that merely begins with the text does not
// match.
bool partNameIs(const UserObject& u, const std::string& text) {
  if (u.nameLength != int(text.size()) || !u.name) return false;
  // The cast keeps bytes above 127 positive: 0xE9 compares as 233 and not as -23 where char is
  // signed.
  for (size_t i = 0; i < text.size(); i++)
    if (u.name[i] != static_cast<unsigned char>(text[i])) return false;
  return true;
}

}  // namespace

// The reverse of the name lookup in extractToolFromKEL, for the built-in and pixel tools only. The
// numbers from 14 on, which stand for the document's parts, give null.
const char* createToolString(int tool) {
  if (tool >= 0 && tool <= 13) return gr_tool_names[tool];
  if (pixelTool(tool)) return px_tool_names[tool - 20000];
  return nullptr;
}

// Accepts a tool by name or by number and returns 0 when it is usable, 1 when not. In pixel mode
// every value that is not null succeeds, because anything unknown falls back to tool 20000;
// otherwise the number is checked against the document's parts.
int extractToolFromKEL(GE* ge, KelData value, int* tool) {
  // The caller's tool is left unchanged in this case.
  if (KvIsNullWord(value)) return 1;
  const bool pixels = ge->modeFlags & kGeModePixels;
  if (KvIsString(value)) {
    const std::string text = KvStrPtrFromDataPtr(value);
    if (pixels) {
      for (int i = 0; i < 12; i++)
        if (text == px_tool_names[i]) return *tool = 20000 + i, 0;
      // Text that is no tool name may still be a number in digits: "20004" selects erase_tool,
      // while "7" lies outside the pixel tools and gives 20000.
      const long n = std::strtol(text.c_str(), nullptr, 10);
      *tool = pixelTool(int(n)) ? int(n) : 20000;
      return 0;
    }
    // Built-in names are tried before the document's parts, so a part that bears a built-in tool's
    // name cannot be reached by that name.
    for (int i = 0; i < 14; i++)
      if (text == gr_tool_names[i]) return *tool = i, 0;
    // Parts are numbered after the 14 built-in tools, so the part at index 2 is tool 16. The
    // number depends on the present order of the parts.
    for (int i = 0; i < ge->udoCount; i++)
      if (partNameIs(ge->udos[i], text)) return *tool = 14 + i, 0;
    *tool = int(std::strtol(text.c_str(), nullptr, 10));
  } else {
    *tool = KvIntFromDataPtr(value);
    if (pixels) {
      if (!pixelTool(*tool)) *tool = 20000;
      return 0;
    }
  }
  // With three parts, 0 to 16 are valid and 17 is refused. On refusal the tool has already been
  // overwritten, so callers must look at the return value first.
  return *tool >= 0 && *tool < 14 + ge->udoCount ? 0 : 1;
}

// Reads element 0 of the value as a list of points, each [x, y, incoming control, outgoing
// control]. On success the two arrays belong to the document's memory and the caller releases
// them; on failure the path is left empty.
int extractPathFromKEL(GE* ge, KelData value, GrPath* p) {
  *p = GrPath{};
  const KelData points = KvIsArray(value) ? KvArrayElement(value, 0) : KV_NULL;
  if (!KvIsArray(points)) return 1;
  const int n = KvArraySize(points);
  // An empty point list makes an empty path.
  if (n == 0) return 0;
  // A path of n points has n - 1 segments with two controls each: 4 points need 6 slots. The empty
  // list has already returned, so the number cannot be negative, and a single point needs none.
  const int slots = 2 * n - 2;
  p->points = static_cast<Point*>(gloc(ge, sizeof(Point) * size_t(n)));
  p->controls = slots > 0 ? static_cast<Point*>(gloc(ge, sizeof(Point) * size_t(slots))) : nullptr;
  // A single point legitimately has no control array, so a null there counts as a failure only
  // when slots were wanted.
  if (!p->points || (slots > 0 && !p->controls)) {
    // Either allocation may have succeeded alone, so both are released before the pointers are
    // cleared.
    gfree(ge, p->points);
    gfree(ge, p->controls);
    *p = GrPath{};
    return 1;
  }
  p->count = n;
  // Reads one coordinate; a null one takes the given default, which is the page origin for a point
  // and the point's own position for a control.
  const auto coordinate = [](KelData a, int i, int32_t fallback) {
    const KelData v = KvArrayElement(a, i);
    return KvIsNullWord(v) ? fallback : KvIntFromDataPtr(v);
  };
  bool anyControl = false;
  int used = 0;
  const auto control = [&](KelData entry, int which, const Point& at) {
    // Keeps writes inside the array. The two passes below make at most n - 1 calls each, which
    // together just fill the slots.
    if (used >= slots) return;
    const KelData c = KvArrayElement(entry, which);
    if (KvIsArray(c)) {
      // Remembers that at least one real control was given; without one the array is dropped at
      // the end.
      anyControl = true;
      p->controls[used++] = {coordinate(c, 0, at.x), coordinate(c, 1, at.y)};
    } else {
      // A missing control is placed on its own point, so that side of the point has no curve
      // handle.
      p->controls[used++] = at;
    }
  };
  std::vector<bool> full(static_cast<size_t>(n), false);
  for (int i = 0; i < n; i++) {
    const KelData entry = KvArrayElement(points, i);
    // Only an entry of exactly four elements is read. Any other one becomes a point at the page
    // origin and contributes no controls.
    full[size_t(i)] = KvIsArray(entry) && KvArraySize(entry) == 4;
    p->points[i] = full[size_t(i)] ? Point{coordinate(entry, 0, ge->pageOriginX), coordinate(entry, 1, ge->pageOriginY)}
                                   : Point{ge->pageOriginX, ge->pageOriginY};
  }
  // Incoming controls of every point after the first, then outgoing ones of every
  // point before the last.
  for (int i = 1; i < n; i++)
    if (full[size_t(i)]) control(KvArrayElement(points, i), 2, p->points[i]);
  // With three complete points the slots hold the incoming controls of points 1 and 2, then the
  // outgoing controls of points 0 and 1. Readers of the array must expect this grouping, not pairs
  // by segment.
  for (int i = 0; i < n - 1; i++)
    if (full[size_t(i)]) control(KvArrayElement(points, i), 3, p->points[i]);
  if (anyControl) {
    // Slots left over after incomplete entries are set to the first point, so no uninitialised
    // memory remains within controlCount.
    for (int i = used; i < slots; i++) p->controls[i] = p->points[0];
    p->controlCount = slots;
  } else {
    // No entry carried a control, so the path consists of straight segments. That is shown by a
    // null array and a controlCount of 0.
    gfree(ge, p->controls);
    p->controls = nullptr;
  }
  return 0;
}

// Answers 1 when the file's access or path has changed since the earlier record, or when the
// earlier record was writable but its lock was not held. An unchanged read-only file gives 0, as
// no lock is asked of it.
int needs_registration(GE*, const GeFileRec* current, const GeFileRec* earlier) {
  if ((current->flags & kGeFileReadOnly) != (earlier->flags & kGeFileReadOnly)) return 1;
  // A null path is treated as an empty one, so two records without a path count as equal.
  const char* a = current->path ? current->path : "";
  const char* b = earlier->path ? earlier->path : "";
  if (std::strcmp(a, b) != 0) return 1;
  return !(earlier->flags & kGeFileReadOnly) && !(earlier->modFlags & kGeLockHeld) ? 1 : 0;
}

// The assignment copies every field as it stands, and only the text is then duplicated. Any other
// pointer in the record is shared by source and destination afterwards.
void gCopyFileData(GE* ge, const GeFileRec* source, GeFileRec* destination) {
  *destination = *source;
  // Cleared at once so that the destination never keeps the source's text pointer, which would
  // leave two records owning the same block.
  destination->text = nullptr;
  if (source->text && source->textLen > 0) {
    auto* copy = static_cast<char*>(gloc(ge, size_t(source->textLen) + 1));
    if (copy) {
      std::memcpy(copy, source->text, size_t(source->textLen));
      // The terminator takes the extra byte of the allocation and is not counted in textLen.
      copy[source->textLen] = 0;
      destination->text = copy;
    }
  }
  // Keeps pointer and length in step: after an empty source or a failed allocation the destination
  // has null text and length 0. The failure is not reported in any other way.
  if (!destination->text) destination->textLen = 0;
}

void grDestroyInsetData(GE*, void* insetData) {
  if (!insetData) return;
  // The pointer is a KEL value in disguise, not the address of a structure, so it is only cast
  // back and never dereferenced here.
  const auto data = reinterpret_cast<KelData>(insetData);
  uintptr_t result = 0;
  // Must come before the data is freed, because the called macro receives it as its one argument.
  KelCallByName("gr_kill_ins$", &result, 1, data);
  // The macro's return value is not used, but it still has to be released.
  KvFreeData(result);
  KvFreeData(data);
}
