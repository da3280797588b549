// The dialog and presentation packages without their boxes: vocabularies, the
// import-type table, the colour box's conversions, menu labels, titles, handle
// lists and the acceptance of the object, text, bullet, page,
// table and find dialogs.
#include "grdialogs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cvtutl2.h"
#include "gedoc.h"
#include "grattrkel.h"
#include "grgfx.h"
#include "grmacro.h"
#include "kvhostsvc.h"
#include "kvmsgcat.h"

using namespace grpkg;

namespace {

// Answers the dialog package's macros and checks what its dialogs read back. grDialogNatives pairs
// macro names with handlers and an optional context pointer, so one handler such as vocabulary,
// pageLabel or setBuild can serve several names; a handler leaves its answer in KelRetData.
// Acceptances are looked up by dialog name through grFindAcceptance, check an array of values,
// apply them through graphicsCall or SetAttrsForKel where there is something to apply, and return
// a copy of the values. graphicsCall empties KelRetData, so an answer has to be stored after it,
// not before.
KelData textArray(const std::vector<const char*>& items) {
  KelData a = KvMakeArray(int(items.size()));
  for (size_t i = 0; i < items.size(); i++) KvAddStrToArray(a, int(i), items[i]);
  return a;
}

// The names, icons and symbols of the fills are parallel lists of 30: one index means the same
// fill in all three. Index 2 is "12.5% foreground", "gp_ff13" and "percentage 012.5%". An entry
// added, dropped or moved in one list has to be changed at the same index in the other two.
const std::vector<const char*> kFillNames = {
    "None", "0% foreground", "12.5% foreground", "25% foreground", "37.5% foreground", "50% foreground",
    "62.5% foreground", "75% foreground", "87.5% foreground", "100% foreground", "Vertical Hatch",
    "Horizontal Hatch", "Horizontal-Vertical Crosshatch", "Diagonal Hatch", "Back Diagonal Hatch",
    "Diagonal Crosshatch", "Mixed Crosshatch", "Diamonds", "Squares", "Waves", "ZigZag", "Scales", "Weave",
    "Bricks", "Dots", "Diagonal Bricks", "Linear Gradient", "Radial Gradient", "Rectangular Gradient",
    "Custom Bitmap"};
// The number inside an icon name is not its index: index 3, "25% foreground", is drawn with
// "gp_ff02". The order follows kFillNames, so sorting this list would break the pairing.
const std::vector<const char*> kFillIcons = {
    "gp_ff00", "gp_ff01", "gp_ff13", "gp_ff02", "gp_ff11", "gp_ff03", "gp_ff19", "gp_ff04", "gp_ff14", "gp_ff05",
    "gp_ff06", "gp_ff07", "gp_ff08", "gp_ff09", "gp_ff10", "gp_ff20", "gp_ff12", "gp_ff21", "gp_ff22", "gp_ff23",
    "gp_ff24", "gp_ff15", "gp_ff16", "gp_ff18", "gp_ff17", "gp_ff25", "gp_ff26", "gp_ff27", "gp_ff28", "gp_ff29"};
// Here too the built-in number differs from the index: index 15, "Diagonal Crosshatch", is
// "built-in 21". The percentages are padded to a fixed width, as in "percentage 025.0%".
const std::vector<const char*> kFillSymbols = {
    "built-in 0", "percentage 000.0%", "percentage 012.5%", "percentage 025.0%", "percentage 037.5%",
    "percentage 050.0%", "percentage 062.5%", "percentage 075.0%", "percentage 087.5%", "percentage 100.0%",
    "built-in 6", "built-in 7", "built-in 8", "built-in 9", "built-in 10", "built-in 21", "built-in 12",
    "built-in 19", "built-in 20", "built-in 23", "built-in 24", "built-in 15", "built-in 16", "built-in 18",
    "built-in 17", "built-in 25", "linear gradient", "radial gradient", "rectangular gradient", "custom"};
// Filled once, when the program's statics are initialised. The vector holds bare pointers, so the
// strings behind them must live as long as the program uses the list.
const std::vector<const char*> kBuildEffects = grTransitionNames();

// The import types the open, import and paste dialogs offer (GR_IMPORT_TYPES$:
// FUNC_ID, IMP_FUNC, PASTE_FUNC, FLTER_FUNC); "" where a type has none.
struct ImportType {
  const char *label, *import, *paste, *filter;
};
// A row's position here is its index in the answer of importTypes, so a row put in the middle
// shifts those after it. "Corvex Slideshow" has a label and no functions at all.
constexpr ImportType kImportTypes[] = {
    {"Corvex Bitmap", "GR_IMPORT_IM@", "GE_PASTE_IM@", "FILTER_IM_TO_GR@"},
    {"Corvex Graphics", "GR_LOAD_FILE@", "GR_PASTE_GR@", ""},
    {"Corvex Slideshow", "", "", ""},
    {"CGM", "GR_IMPORT_CGM@", "GE_PASTE_CGM@", "filter_cgm_to_gr@"},
    {"DXF", "GR_IMPORT_DXF@", "GE_PASTE_DXF@", "filter_dxf_to_gr@"},
    {"EMF", "GR_IMPORT_EMF@", "GR_PASTE_EMF@", "filter_emf_to_gr@"},
    {"EPSI", "GR_IMPORT_EPS@", "GR_PASTE_EPS@", "filter_epsi_to_gr@"},
    {"FAX (Group3)", "GR_IMPORT_FAX@", "GR_PASTE_FAX@", "filter_fax_to_gr@"},
    {"FAX (Group 4 CALS)", "GR_IMPORT_GP4@", "GE_PASTE_GP4@", "filter_gp4_to_gr@"},
    {"GEM", "GR_IMPORT_GEM@", "GE_PASTE_GEM@", "filter_gem_to_gr@"},
    {"GIF", "GR_IMPORT_GIF@", "GE_PASTE_GIF@", "filter_gif_to_gr@"},
    {"HPGL", "GR_IMPORT_HPGL@", "GE_PASTE_HPGL@", "filter_hpgl_to_gr@"},
    {"ILBM", "GR_IMPORT_ILBM@", "GE_PASTE_ILBM@", "filter_ilbm_to_gr@"},
    {"JPEG", "GR_IMPORT_JPEG@", "GE_PASTE_JPEG@", "filter_jpeg_to_gr@"},
    {"MacPaint", "GR_IMPORT_MACPAINT@", "GE_PASTE_MACPAINT@", "filter_mpnt_to_gr@"},
    {"MSWindows Bitmap", "GR_IMPORT_MSWINBM@", "GE_PASTE_MSWINBM@", "filter_mswb_to_gr@"},
    {"PBM", "GR_IMPORT_PBM@", "GE_PASTE_PBM@", "filter_pbm_to_gr@"},
    {"PGM", "GR_IMPORT_PGM@", "GE_PASTE_PGM@", "filter_pgm_to_gr@"},
    {"PPM", "GR_IMPORT_PPM@", "GE_PASTE_PPM@", "filter_ppm_to_gr@"},
    {"PCX", "GR_IMPORT_PCX@", "GE_PASTE_PCX@", "filter_pcx_to_gr@"},
    {"PICT", "GR_IMPORT_PICT@", "GE_PASTE_PICT@", "filter_pict_to_gr@"},
    {"PICT2", "GR_IMPORT_PICT2@", "GE_PASTE_PICT2@", "filter_pict2_to_gr@"},
    {"PNG", "GR_IMPORT_PNG@", "GE_PASTE_PNG@", "filter_png_to_gr@"},
    {"MS PowerPoint 97/2000", "GR_IMPORT_PPT@", "GE_PASTE_PPT@", "filter_ppt_to_gr@"},
    {"RAW Bitmap", "GR_IMPORT_RAW@", "GE_PASTE_RAW@", "filter_raw_to_gr@"},
    {"SGI", "GR_IMPORT_IRIS@", "GE_PASTE_IRIS@", "filter_iris_to_gr@"},
    {"Sun raster", "GR_IMPORT_SUN@", "GE_PASTE_SUN@", "filter_rs_to_gr@"},
    {"TGA", "GR_IMPORT_TGA@", "GE_PASTE_TGA@", "filter_tga_to_gr@"},
    {"TIFF", "GR_IMPORT_TIF@", "GE_PASTE_TIF@", "filter_tiff_to_gr@"},
    {"WMF", "GR_IMPORT_WMF@", "GE_PASTE_WMF@", "filter_wmf_to_gr@"},
    {"WPG", "GR_IMPORT_WPG@", "GE_PASTE_WPG@", "filter_wpg_to_gr@"},
    {"XBitmap", "GR_IMPORT_XBM@", "GE_PASTE_XBM@", "filter_xbm_to_gr@"},
    {"XPM", "GR_IMPORT_XPM@", "GE_PASTE_XPM@", "filter_xpm_to_gr@"},
    {"XWD", "GR_IMPORT_XWD@", "GR_PASTE_XWD@", "filter_xwd_to_gr@"},
};

// Builds a new array of [label, import, paste, filter] rows on each call and ignores its
// arguments; two macro names share it. Element 3, for example, is the CGM row, with
// "GR_IMPORT_CGM@" as its second text.
int importTypes(KelData, const void*) {
  KelRetData = KvMakeArray(int(std::size(kImportTypes)));
  for (size_t i = 0; i < std::size(kImportTypes); i++) {
    const ImportType& t = kImportTypes[i];
    KvAddDataToArray(KelRetData, int(i), makeArray({makeText(t.label), makeText(t.import), makeText(t.paste), makeText(t.filter)}));
  }
  return 0;
}

// The colour box's conversions: red, green and blue of 0 to 255 to hue (degrees),
// saturation and value (0 to 1), and back.
int rgbToHsv(KelData args, const void*) {
  // Out-of-range components are clamped first, so 300 counts as 255, and the scaling to 0..1 lets
  // the same numbers serve for saturation and value below.
  const double r = std::clamp(number(args, 0, 0), 0.0, 255.0) / 255, g = std::clamp(number(args, 1, 0), 0.0, 255.0) / 255,
               b = std::clamp(number(args, 2, 0), 0.0, 255.0) / 255;
  const double hi = std::max({r, g, b}), lo = std::min({r, g, b}), d = hi - lo;
  // A grey has no strongest component; its hue stays 0, and the test on d keeps the divisions
  // below from dividing by zero.
  double h = 0;
  if (d > 0) {
    // With red strongest, (g - b) / d runs from -1 to 1; adding 6 before the remainder keeps the
    // hue from going negative. Magenta (255, 0, 255) gives -1, then 5, then 300 degrees. On a tie
    // the earlier branch wins, which is why magenta is handled here and not under blue.
    if (hi == r) h = 60 * std::fmod((g - b) / d + 6, 6.0);
    else if (hi == g) h = 60 * ((b - r) / d + 2);
    else h = 60 * ((r - g) / d + 4);
  }
  // Black has hi = 0, so its saturation is set to 0 instead of being divided out.
  KelRetData = makeArray({KvMakeFloatData(h), KvMakeFloatData(hi > 0 ? d / hi : 0), KvMakeFloatData(hi)});
  return 0;
}

int hsvToRgb(KelData args, const void*) {
  // The hue is an angle and wraps instead of being clamped: fmod keeps the sign, so -30 stays -30
  // and the next line turns it into 330, while 360 becomes 0.
  double h = std::fmod(number(args, 0, 0), 360.0);
  if (h < 0) h += 360;
  const double s = std::clamp(number(args, 1, 0), 0.0, 1.0), v = std::clamp(number(args, 2, 0), 0.0, 1.0);
  // c is the spread between the strongest and weakest component, x the middle one and m the amount
  // added to all three. Hue 210, saturation 0.5, value 0.8 gives c = 0.4, x = 0.2, m = 0.4; sector
  // 3 picks {0, x, c}, and the answer is 102, 153, 204.
  const double c = v * s, x = c * (1 - std::fabs(std::fmod(h / 60, 2.0) - 1)), m = v - c;
  double rgb[3] = {0, 0, 0};
  // The remainder matters for a tiny negative hue: adding 360 to it can round to exactly 360,
  // which gives sector 6, one past the table; % 6 brings it back to 0.
  const int sector = int(h / 60) % 6;
  const double table[6][3] = {{c, x, 0}, {x, c, 0}, {0, c, x}, {0, x, c}, {x, 0, c}, {c, 0, x}};
  for (int i = 0; i < 3; i++) rgb[i] = table[sector][i];
  KelRetData = makeArray({KvMakeIntData(int(std::lround((rgb[0] + m) * 255))), KvMakeIntData(int(std::lround((rgb[1] + m) * 255))),
                          KvMakeIntData(int(std::lround((rgb[2] + m) * 255)))});
  return 0;
}

// The context must point to a std::vector<const char*>, as the rows in grDialogNatives do; the
// cast has no way of noticing another type.
int vocabulary(KelData, const void* context) {
  KelRetData = textArray(*static_cast<const std::vector<const char*>*>(context));
  return 0;
}

// The graphic an entry works on: a handle given first, else the calling window's.
GE* graphicOf(KelData args, int i) {
  GE* ge = nullptr;
  // A string at this position is not taken for a handle, so a macro whose first argument is a text
  // still works on the calling window. titleFromGE passes -1 to ask for that window outright.
  const KelData handle = given(args, i) && !KvIsString(KvArrayElement(args, i)) ? KvArrayElement(args, i) : KV_NULL;
  // A nonzero result is a message number, and KvGetStr turns it into the text of the abort.
  // KelStrAbort does not return; processHandleList and badMacro also count on that, having no
  // return after it.
  if (const int failed = extractGraphicFromDataPtr(handle, &ge)) KelStrAbort(4135, KvGetStr(failed), nullptr);
  return ge;
}

// A null graphic counts as a drawing, so labels fall back to "Page" and titles stay without a
// prefix.
bool presentation(const GE* ge) { return ge && ge->docKind == 2; }

// The context is the macro's own name, which grPageMenuLabel uses to choose the label.
int pageLabel(KelData args, const void* context) {
  KelRetData = makeText(grPageMenuLabel(graphicOf(args, 0), static_cast<const char*>(context)));
  return 0;
}

int titleFromGE(KelData args, const void*) {
  // (title) for the calling window, or (handle, title).
  const bool withHandle = KvIsArray(args) && KvArraySize(args) > 1;
  GE* ge = graphicOf(args, withHandle ? 0 : -1);
  KelRetData = makeText(grTitleFromGE(ge, text(args, withHandle ? 1 : 0)));
  return 0;
}

// Answers the list itself when it is usable and aborts otherwise. The text "ALL" must match
// exactly, and an array must hold nothing but numbers; an empty array passes, since no element
// fails the test. A single number outside an array is refused.
int processHandleList(KelData args, const void*) {
  const KelData list = given(args, 0) ? KvArrayElement(args, 0) : KV_NULL;
  if (KvIsString(list) && std::strcmp(KvStrPtrFromDataPtr(list), "ALL") == 0) {
    KelRetData = makeText("ALL");
    return 0;
  }
  if (KvIsArray(list)) {
    bool handles = true;
    for (int i = 0; i < KvArraySize(list) && handles; i++) handles = KvIsNumber(KvArrayElement(list, i));
    if (handles) {
      KelRetData = KvCopyData(list);
      return 0;
    }
  }
  KelStrAbort(4135, "Invalid list of handles.", nullptr);
}

int badMacro(KelData, const void*) { KelStrAbort(4142, "!Macro not supported.", nullptr); }

// The chart part names a part title is made of, each with what follows it.
constexpr const char* kPartNames[] = {
    "trailing chart title", "minor horizontal grid", "minor x grid", "major horizontal grid", "major x grid",
    "minor vertical grid", "minor y grid", "major vertical grid", "major y grid", "minor z grid", "major z grid",
    "label, data", "subtitle", "footer", "legend box", "legend title", "legend labels", "line, axis ",
    "tik, axis ", "label, axis ", "tik label, axis ", "title", "label, "};

// Splits a part title into [part, rest]. Names ending in a space match as prefixes: "tik, axis X"
// gives ["tik, axis ", "X"]. The others must match whole: "subtitle" gives ["subtitle", ""]. The
// first match wins, so in kPartNames "label, data" and "label, axis " must stand before "label, ",
// which would otherwise swallow both.
int makeRestOfTitle(KelData args, const void*) {
  const std::string name = text(args, 0);
  for (const char* part : kPartNames) {
    const size_t n = std::strlen(part);
    const bool prefix = part[n - 1] == ' ' || std::strcmp(part, "label, ") == 0;
    if (prefix ? name.compare(0, n, part) == 0 : name == part) {
      KelRetData = makeArray({makeText(part), makeText(prefix ? name.substr(n) : "")});
      return 0;
    }
  }
  // An unknown name is answered by a plain text rather than a pair, so a caller has to look at the
  // type before it indexes the answer.
  KelRetData = makeText("Error in title");
  return 0;
}

// Calls the graphics built-in on the graphic with the code and argument array (taken).
void graphicsCall(GE* ge, int code, KelData argument) {
  KelData call = makeArray({KvMakeIntData(code), KvMakeGFXData(ge), argument});
  // The guard frees the call array, and with it the argument, whichever way the scope is left, an
  // exception thrown by the built-in included.
  struct Freed {
    KelData v;
    ~Freed() { KvFreeData(v); }
  } freed{call};
  KelbGraphicFuncs(call);
  // The built-in's own answer is dropped and the variable cleared, so that no freed value is left
  // for the macro layer to pick up.
  KvFreeData(KelRetData);
  KelRetData = KV_NULL;
}

// The values are copied because a GrAcceptance's array is its receiver's to free, while the one
// passed in stays with the caller.
GrAcceptance refuse(const char* message, KelData values) {
  GrAcceptance a;
  a.accepted = false;
  a.message = message;
  a.values = KvCopyData(values);
  return a;
}

GrAcceptance take(KelData values) {
  GrAcceptance a;
  a.values = KvCopyData(values);
  return a;
}

GrAcceptance acceptNewImage(GE* ge, KelData values) {
  const double w = number(values, 0, 0), h = number(values, 1, 0);
  const bool colour = truth(values, 2);
  // Compared in floating point: a product past an int is refused, never wrapped.
  const double size = colour ? w * h : h * (w + 1) / 8;
  // The monochrome limit is what 1024 x 1024 comes to by the formula above: 1024 * 1025 / 8 =
  // 131200. The limit is on the product and not on each side, so a colour image of 2048 x 512 is
  // taken as well.
  const double limit = colour ? 1048576 : 131200;
  // Writing the test as !(size > 0) refuses a NaN too. The separate tests on w and h are needed
  // because two negative sides have a positive product: -10 x -10 would pass as 100.
  if (!(size > 0) || size > limit || w < 1 || h < 1)
    return refuse("Invalid image dimensions specified max (1024x1024)", values);
  graphicsCall(ge, 7178, makeArray({KvMakeIntData(int(w)), KvMakeIntData(int(h)), KvMakeIntData(colour ? 1 : 0)}));
  return take(values);
}

// The pixel editor's palette and brush box: [spray level 0 to 3, fill across
// diagonals, paint in toggle mode, brush (its number, or a brush file's name)].
GrAcceptance acceptPixedPalette(GE* ge, KelData values) {
  const double level = number(values, 0, 0);
  // The level is checked before the first built-in is called, so a refusal leaves the editor as it
  // was. Settings left out of the array are not sent at all and keep their present state.
  if (given(values, 0) && !(level >= 0 && level <= 3)) return refuse("Spray level must be from 0 to 3.", values);
  if (given(values, 0)) graphicsCall(ge, 7035, makeArray({KvMakeIntData(int(level))}));
  if (given(values, 1)) graphicsCall(ge, 7031, makeArray({KvMakeIntData(truth(values, 1) ? 1 : 0)}));
  if (given(values, 2)) graphicsCall(ge, 7029, makeArray({KvMakeIntData(truth(values, 2) ? 1 : 0)}));
  if (given(values, 3)) {
    const KelData b = KvArrayElement(values, 3);
    // The built-in receives a string either way: brush number 5 is sent as "5", a brush file by
    // its name.
    const std::string brush = KvIsString(b) ? KvStrPtrFromDataPtr(b) : std::to_string(int(number(values, 3, 0)));
    graphicsCall(ge, 7028, makeArray({KvMakeStrData(int(brush.size()), brush.c_str())}));
  }
  return take(values);
}

// The colour filter box: the red, green and blue shifts, each from -255 to 255.
GrAcceptance acceptPixedFilter(GE* ge, KelData values) {
  // The three shifts are checked before the call, so one bad value applies none of them. A missing
  // shift counts as 0.
  int shift[3] = {};
  for (int i = 0; i < 3; i++) {
    const double v = number(values, i, 0);
    if (!(v >= -255 && v <= 255)) return refuse("Color shifts must be from -255 to 255.", values);
    shift[i] = int(v);
  }
  // The test is on the truncated shifts: [0.9, 0, 0] becomes all zero and is accepted without
  // touching the picture.
  if (shift[0] || shift[1] || shift[2])
    graphicsCall(ge, 7027, makeArray({KvMakeIntData(shift[0]), KvMakeIntData(shift[1]), KvMakeIntData(shift[2])}));
  return take(values);
}

GrAcceptance acceptCharacters(GE* ge, KelData values) {
  // A value that was left out passes, so a dialog can change some attributes and leave others
  // alone. Horizontal scale is refused at zero alone; a negative one is accepted.
  if (given(values, 1) && !(number(values, 1, 0) > 0)) return refuse("Point size must be greater than zero.", values);
  if (given(values, 6) && number(values, 6, 1) == 0) return refuse("Horizontal scale cannot be zero.", values);
  ThingAttr r{};
  // The extractor fills the zeroed record from the array and SetAttrsForKel then applies it; the
  // refusals come first so that a bad value reaches neither.
  extractTextCharAttrFromKELArray(ge, &r, values);
  SetAttrsForKel(ge, &r);
  return take(values);
}

// Works as acceptCharacters does, with the horizontal scale at position 3 and the vertical at 4;
// negative scales pass here as well.
GrAcceptance acceptFieldAttrs(GE* ge, KelData values) {
  if (given(values, 3) && number(values, 3, 1) == 0) return refuse("Horizontal scale cannot be zero.", values);
  if (given(values, 4) && number(values, 4, 1) == 0) return refuse("Vertical scale cannot zero.", values);
  ThingAttr r{};
  extractTextFieldAttrFromKELArray(ge, &r, values);
  SetAttrsForKel(ge, &r);
  return take(values);
}

GrAcceptance acceptBullet(GE* ge, KelData values) {
  // A missing size counts as 100 percent, and a missing character code as 183 below, so both pass
  // the checks and are written to the record.
  const double size = number(values, 3, 100);
  if (!(size >= 25 && size <= 400)) return refuse("Bullet size must be from 25% to 400%.", values);
  // Codes from 128 to 159 and fractions are refused: 160 is taken, 150 and 65.5 are not.
  const double code = number(values, 4, 183);
  if (!(code >= 32 && code <= 255) || (code >= 128 && code <= 159) || code != std::floor(code))
    return refuse("Not a valid bullet character.", values);
  // The paragraph record: BULLET, BULLET_SCALE (percent), BULLET_COLOR, BULLET_FACE
  // and BULLET_CHARACTER_CODE; the indents and spacing stay.
  KelData para = KvMakeArray(8);
  // The dialog's order differs from the record's: [use, face, colour, size, code] goes to slots 3,
  // 6, 5, 4 and 7. Slots 0 to 2 are left unset.
  KvAddIntToArray(para, 3, truth(values, 0) ? 1 : 0);
  KvAddFloatToArray(para, 4, size);
  // Colour and face are copied because para is freed below while the values still belong to the
  // caller.
  if (given(values, 2)) KvAddDataToArray(para, 5, KvCopyData(KvArrayElement(values, 2)));
  if (given(values, 1) && KvIsString(KvArrayElement(values, 1)))
    KvAddDataToArray(para, 6, KvCopyData(KvArrayElement(values, 1)));
  KvAddIntToArray(para, 7, int(code));
  ThingAttr r{};
  extractTextParaAttrFromKELArray(ge, &r, para);
  KvFreeData(para);
  SetAttrsForKel(ge, &r);
  return take(values);
}

bool pageEmpty(GE* ge) {
  const GroupData* page = geMembers(ge->paintList);
  return !page || page->count == 0;
}

GrAcceptance acceptDeletePage(GE* ge, KelData values) {
  const bool slides = presentation(ge);
  // This test comes before the question about content, so confirming cannot delete the last page.
  // ge must not be null here, although presentation would accept that.
  if (ge->pageCount <= 1)
    return refuse(slides ? "Cannot delete only slide in document!" : "Cannot delete only page in document!", values);
  // The refusal doubles as the question: the dialog shows it, stays open, and a second acceptance
  // with the confirmed flag set goes through.
  if (!pageEmpty(ge) && !truth(values, 0))
    return refuse(slides ? "Slide not empty! Do you want to delete it anyway?"
                         : "Page not empty! Do you want to delete it anyway?",
                  values);
  // The page goes out one higher than curPage holds it, so curPage 2 is sent as 3; setBuild does
  // the same.
  graphicsCall(ge, 7212, makeArray({KvMakeIntData(ge->curPage + 1), KvMakeIntData(1)}));
  return take(values);
}

// Only checks the sizes and applies nothing; making the table is left to whoever takes the values.
// 0.5 rows are refused, while 1.5 pass unrounded.
GrAcceptance acceptTable(GE*, KelData values) {
  if (!(number(values, 0, 0) >= 1) || !(number(values, 1, 0) >= 1)) return refuse("Must be greater than zero", values);
  return take(values);
}

GrAcceptance acceptFind(GE*, KelData values) {
  // Only the find text is required; an empty replacement is accepted. The two variables are
  // written after this check, so a refused dialog leaves the previous search in place.
  if (text(values, 0).empty()) return refuse("Specify a Find string", values);
  KelSetSysVar("gr_last_srch_str_$", text(values, 0).c_str());
  KelSetSysVar("gr_last_repl_str_$", text(values, 1).c_str());
  return take(values);
}

}  // namespace

// The chart acceptances live with the chart package.
GrAcceptance grAcceptChartGroups(GE* ge, KelData values);
GrAcceptance grAcceptChartLines(GE* ge, KelData values);
GrAcceptance grAcceptChartAxis(GE* ge, KelData values);
GrAcceptance grAcceptCustomTicks(GE* ge, KelData values);

// The table is built on the first call and lives until the program ends, so the reference may be
// kept. Both pixel-editor palettes share one acceptance.
const std::vector<GrDialogAcceptance>& grDialogAcceptances() {
  static const std::vector<GrDialogAcceptance> table = {
      {"GR_CREATE_IMAGE_DLG@", acceptNewImage},     {"GR_CHARACTERS_DLG@", acceptCharacters},
      {"GR_FIELD_ATTRS_DLG@", acceptFieldAttrs},    {"GR_BULLET_DLG@", acceptBullet},
      {"GR_DELETE_PAGE_DLG@", acceptDeletePage},    {"GR_INIT_TABLE@", acceptTable},
      {"GR_FIND_DLG@", acceptFind},                 {"CHART_GROUPS_DLG@", grAcceptChartGroups},
      {"CHART_LINE_AND_FILL_DLG@", grAcceptChartLines}, {"CHART_AXIS_DLG@", grAcceptChartAxis},
      {"CHART_AXIS_CUSTOM_TIKS_DLG@", grAcceptCustomTicks},
      {"GR_PIXED_COLOR@", acceptPixedPalette},      {"GR_PIXED_MONO@", acceptPixedPalette},
      {"GR_PIXED_CFILTER@", acceptPixedFilter},
  };
  return table;
}

// The name must match exactly and must not be null. An unknown dialog gives a null pointer, which
// the caller has to test before calling through it.
GrAcceptFn grFindAcceptance(const char* dialog) {
  for (const GrDialogAcceptance& a : grDialogAcceptances())
    if (std::strcmp(a.dialog, dialog) == 0) return a.accept;
  return nullptr;
}

// Each name registered with pageLabel needs a branch here, else its label comes out empty.
std::string grPageMenuLabel(const GE* ge, const char* entry) {
  const std::string word = presentation(ge) ? "Slide" : "Page";
  const std::string e = entry;
  // A document that another document holds (a chart of a sheet, a linked inset) is
  // updated there; one started as a template is saved as a template.
  const uint8_t start = ge ? ge->fileRec.flags : 0;
  // With no graphic the flags are 0, so the test stops before ge->chartCount is read.
  const bool held = ((start & 0x04) && ge->chartCount > 0) || (start & 0x02);
  if (e == "GRUPDATE@") return held ? "Update" : "Save";
  // Being held outranks being a template: flags 0x12 give "Save As...", 0x10 alone "Save
  // Template...".
  if (e == "GRSAVE_AS@") return !held && (start & 0x10) ? "Save Template..." : "Save As...";
  if (e == "GRDELETEPAGE@") return "Delete " + word;
  if (e == "GRDUPLICATEPAGE@") return "Duplicate " + word;
  if (e == "GRINSERTPAGE@") return word;
  if (e == "GRGOTOPAGE@") return word + "...";
  if (e == "GRFIRSTPAGE@") return "First " + word;
  if (e == "GRPREVPAGE@") return "Previous " + word;
  if (e == "GRNEXTPAGE@") return "Next " + word;
  if (e == "GRFINALPAGE@") return "Final " + word;
  return "";
}

// In a presentation, view 5 turns "Budget" into "Outline Budget"; views without a case keep the
// plain title, and so does any drawing, whatever its presView.
std::string grTitleFromGE(const GE* ge, const std::string& title) {
  if (!presentation(ge)) return title;
  switch (ge->presView) {
    case 4: return "Handouts " + title;
    case 5: return "Outline " + title;
    case 7: return "Speaker Notes " + title;
    default: return title;
  }
}

namespace {

// The build menu's entries: the transition of the marked placeholder's build, or of
// the current slide's when none is marked alone; "no build" takes the build away.
struct BuildEntry {
  const char* name;
  const char* transition;  // null: no build
};
// The transition "none" still writes a build, whereas a null one takes the build away.
// grDialogNatives hands out the addresses of these rows as contexts, so the table must stay in
// static storage.
const BuildEntry kBuildEntries[] = {
    {"GR_SET_BUILD_SLIDE_LEFT@", "slide left"}, {"GR_SET_BUILD_SLIDE_UP@", "slide up"},
    {"GR_SET_BUILD_WIPE_RIGHT@", "wipe right"}, {"GR_SET_BUILD_FADE@", "fade"},
    {"GR_SET_BUILD_SPLIT_VERTICAL@", "split vertical out"}, {"GR_SET_BUILD_NO_TRANSISTION@", "none"},
    {"GR_SET_BUILD_NONE@", nullptr},
};

// A mark count of 1 does not say what is marked, so the page's members are searched for a
// placeholder that is selected. The search does not go down into groups.
bool onePlaceholderMarked(GE* ge) {
  const Page* page = ge->markCount == 1 ? geCurrentPage(ge) : nullptr;
  const GroupData* g = page ? geMembers(&page->group) : nullptr;
  for (int i = 0; g && i < g->count; i++)
    if (gePlaceholder(g->members[i]) && (g->members[i]->flags[0] & F0_SELECTED)) return true;
  return false;
}

int setBuild(KelData args, const void* context) {
  const auto* entry = static_cast<const BuildEntry*>(context);
  GE* ge = graphicOf(args, 0);
  KelRetData = KV_NULL;
  if (!ge || !geCurrentPage(ge)) return 0;
  const bool placeholder = onePlaceholderMarked(ge);
  KelData build = KV_NULL;
  if (entry->transition) {
    KelData got = KV_NULL;
    // A null argument asks for the marked placeholder's build, [1] for the slide's.
    const KelData pageWide = placeholder ? KV_NULL : makeArray({KvMakeIntData(1)});
    grGetBuildInfo(ge, pageWide, &got);
    KvFreeData(pageWide);
    // The present build is copied before the answer holding it is freed. Only its element 0 is
    // then overwritten, so the build's other settings survive a change of transition; without a
    // build an array of 12 is started.
    build = KvIsArray(got) && KvArraySize(got) > 0 ? KvCopyData(KvArrayElement(got, 0)) : KV_NULL;
    KvFreeData(got);
    if (!KvIsArray(build)) build = KvMakeArray(12);
    build = KvWriteArray(build, 0, makeText(entry->transition));
  }
  const KelData page = KvMakeIntData(ge->curPage + 1);
  // The placeholder form sends [build] alone, the slide form adds 1 and the page number. A null
  // build in either form removes it.
  graphicsCall(ge, 7332, placeholder ? makeArray({build}) : makeArray({build, KvMakeIntData(1), page}));
  return 0;
}

}  // namespace

std::vector<NativeRow> grDialogNatives() {
  // The rows are built on the first call and kept for the life of the program.
  static NativeRows* built = [] {
    auto* r = new NativeRows;
    r->add("GE_GET_FILL_STRS$", vocabulary, &kFillNames);
    r->add("GE_GET_FILL_MAPS$", vocabulary, &kFillIcons);
    r->add("GE_GET_FILL_SYMS$", vocabulary, &kFillSymbols);
    r->add("BUILD_FUNC$", vocabulary, &kBuildEffects);
    // These names are string literals with static storage, so the same pointer can serve as
    // context long after the loop has ended.
    for (const char* entry : {"GRDELETEPAGE@", "GRDUPLICATEPAGE@", "GRINSERTPAGE@", "GRGOTOPAGE@", "GRFIRSTPAGE@",
                              "GRPREVPAGE@", "GRNEXTPAGE@", "GRFINALPAGE@", "GRSAVE_AS@", "GRUPDATE@"})
      r->add(entry, pageLabel, entry);
    r->add("GET_TITLE_FROM_GE$", titleFromGE, nullptr);
    r->add("GE_BUILD_FILTER_LIST$", importTypes, nullptr);
    r->add("GE_LIST_IMPORT_TYPES$", importTypes, nullptr);
    r->add("RGB_TO_HSV$", rgbToHsv, nullptr);
    r->add("HSV_TO_RGB$", hsvToRgb, nullptr);
    r->add("GE_PROCESS_HANDLE_LIST$", processHandleList, nullptr);
    r->add("GE_BAD_MACRO$", badMacro, nullptr);
    r->add("MAKE_REST_OF_TITLE$", makeRestOfTitle, nullptr);
    // The loop has to run by reference: &e is then the address of the table row and not of a loop
    // variable that is gone afterwards.
    for (const BuildEntry& e : kBuildEntries) r->add(e.name, setBuild, &e);
    return r;
  }();
  return built->rows();
}
