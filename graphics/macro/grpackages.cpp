// The interface package's native macros. Each GR_ macro addresses the graphic of
// the window whose macro runs (a null handle); its GFX_ twin takes a handle first.
// Most call the graphics built-in with one function code, either with a fixed
// argument array or with the macro's own arguments; the handle built-ins keep their
// own argument arrays.
#include "grpackages.h"

#include <gtk/gtk.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "cmaps.h"
#include "cvt_text.h"
#include "gedoc.h"
#include "gedraw.h"
#include "gefile.h"
#include "grattrkel.h"
#include "grdialogs.h"
#include "grfiltlib.h"
#include "grgfx.h"
#include "grmacro.h"
#include "grpkgnames.h"
#include "gexfer.h"
#include "geview.h"
#include "kvhostsvc.h"
#include "kvmessagebox.h"
#include "kvprompts.h"
#include "kvregistry.h"
#include "kvtasks.h"
#include "kvmsgcat.h"
#include "xlt.h"

namespace {

// A call of the graphics built-in: the code, and either fixed integer arguments
// (count >= 0), the macro's own arguments passed on (count -1), or the macro's first
// argument followed by the one fixed value (count -2).
struct GrCall {
  int code;
  int count;
  double values[2];
};

// [code, handle, argument] to the built-in; the argument array is built or borrowed.
int callGraphics(KelData handle, const GrCall& c, KelData own) {
  KelData argument = KV_NULL;
  if (c.count >= 0) {
    argument = KvMakeArray(c.count);
    for (int i = 0; i < c.count; i++) KvAddFloatToArray(argument, i, c.values[i]);
  } else if (c.count == -2) {
    argument = KvMakeArray(2);
    const bool given = KvIsArray(own) && KvArraySize(own) > 0;
    KvAddDataToArray(argument, 0, given ? KvCopyData(KvArrayElement(own, 0)) : KV_NULL);
    KvAddFloatToArray(argument, 1, c.values[0]);
  } else {
    argument = KvCopyData(own);
  }
  KelData call = KvMakeArray(3);
  KvAddIntToArray(call, 0, c.code);
  if (!KvIsNullWord(handle)) KvAddDataToArray(call, 1, KvCopyData(handle));
  KvAddDataToArray(call, 2, argument);
  struct Freed {
    KelData v;
    ~Freed() { KvFreeData(v); }
  } freed{call};
  return KelbGraphicFuncs(call);
}

// The macro's own arguments after the handle of a GFX_ form, as a new array.
KelData afterHandle(KelData args) {
  const int n = KvIsArray(args) ? KvArraySize(args) : 0;
  KelData rest = KvMakeArray(n > 1 ? n - 1 : 0);
  for (int i = 1; i < n; i++) KvAddDataToArray(rest, i - 1, KvCopyData(KvArrayElement(args, i)));
  return rest;
}

int grForm(KelData args, const void* context) {
  return callGraphics(KV_NULL, *static_cast<const GrCall*>(context), args);
}

int gfxForm(KelData args, const void* context) {
  const KelData handle = KvIsArray(args) && KvArraySize(args) > 0 ? KvArrayElement(args, 0) : KV_NULL;
  KelData rest = afterHandle(args);
  struct Freed {
    KelData v;
    ~Freed() { KvFreeData(v); }
  } freed{rest};
  // A GFX_ macro names its graphic: a missing handle is no graphic at all.
  if (KvIsNullWord(handle)) KelStrAbort(4135, KvGetStr(23623), nullptr);
  return callGraphics(handle, *static_cast<const GrCall*>(context), rest);
}

// A handle built-in under its macro name: the argument array passed as it is, or
// with a fixed second argument (the raster readers' source).
using Builtin = int (*)(KelData);
struct BuiltinCall {
  Builtin fn;
  int (*withSource)(KelData, KelData);
  int source;
};

int builtinForm(KelData args, const void* context) {
  const auto* b = static_cast<const BuiltinCall*>(context);
  return b->fn ? b->fn(args) : b->withSource(args, KvMakeIntData(b->source));
}

// GE_DO_...$ and GFX_DO_...$: the sub-command as the macro's argument.
struct Operation {
  const char* name;  // without the GR_ or GFX_ in front
  GrCall call;
};

constexpr double kDpiPercent[] = {1400, 1200, 1000, 800, 600, 400, 200, 100, 75, 50, 33, 25, 10};

const Operation kOperations[] = {
    // Zoom levels named after the resolution on a screen of 75 dots per inch.
    {"1050DPI@", {7018, 2, {kDpiPercent[0], kDpiPercent[0]}}},
    {"900DPI@", {7018, 2, {kDpiPercent[1], kDpiPercent[1]}}},
    {"750DPI@", {7018, 2, {kDpiPercent[2], kDpiPercent[2]}}},
    {"600DPI@", {7018, 2, {kDpiPercent[3], kDpiPercent[3]}}},
    {"450DPI@", {7018, 2, {kDpiPercent[4], kDpiPercent[4]}}},
    {"300DPI@", {7018, 2, {kDpiPercent[5], kDpiPercent[5]}}},
    {"150DPI@", {7018, 2, {kDpiPercent[6], kDpiPercent[6]}}},
    {"75DPI@", {7018, 2, {kDpiPercent[7], kDpiPercent[7]}}},
    {"56DPI@", {7018, 2, {kDpiPercent[8], kDpiPercent[8]}}},
    {"37DPI@", {7018, 2, {kDpiPercent[9], kDpiPercent[9]}}},
    {"25DPI@", {7018, 2, {kDpiPercent[10], kDpiPercent[10]}}},
    {"19DPI@", {7018, 2, {kDpiPercent[11], kDpiPercent[11]}}},
    {"7DPI@", {7018, 2, {kDpiPercent[12], kDpiPercent[12]}}},
    {"GET_ZOOM@", {7335, -1, {}}},
    {"MODIFIED@", {7002, -1, {}}},
    {"HAMMER_MOD_FLAG$", {7008, -1, {}}},
    // The clipboard: copy, cut and paste; a transfer paste is the clipboard's paste.
    {"COPY@", {7075, 1, {0}}},
    {"CUT@", {7075, 1, {1}}},
    {"PASTE@", {7075, 1, {2}}},
    {"XFER_PASTE$", {7075, 1, {2}}},
    // Filing.
    {"SAVE@", {7062, 1, {0}}},
    {"ABANDON@", {7062, 1, {1}}},
    {"DELETE_DOC@", {7062, 1, {2}}},
    {"REVERT@", {7062, 1, {3}}},
    {"EXIT@", {7062, 1, {4}}},
    // The Select menu.
    {"SELECT_ALL@", {7063, 1, {0}}},
    {"SELECT_CLEAR@", {7063, 1, {1}}},
    {"SELECT_LAST@", {7063, 1, {2}}},
    {"SELECT_REVERSE@", {7063, 1, {3}}},
    {"SELECT_NEXT@", {7063, 1, {5}}},
    {"SELECT_PREVIOUS@", {7063, 1, {6}}},
    // The Edit and Arrange menus.
    {"UNDO@", {7093, 0, {}}},
    {"DUPLICATE_SELECTED@", {7066, 0, {}}},
    {"ARRAY_DUP@", {7043, -1, {}}},
    {"DELETE@", {7096, 0, {}}},
    {"GROUP@", {7067, 1, {0}}},
    {"UNGROUP@", {7067, 1, {1}}},
    {"MOVE_BACK@", {7067, 1, {2}}},
    {"MOVE_FRONT@", {7067, 1, {3}}},
    {"MOVE_BACKWARD@", {7067, 1, {4}}},
    {"MOVE_FOREWARD@", {7067, 1, {5}}},
    {"COMBINE@", {7067, 1, {6}}},
    {"UNCOMBINE@", {7067, 1, {7}}},
    {"ASSOCIATE@", {7067, 1, {8}}},
    {"UNASSOCIATE@", {7067, 1, {9}}},
    // Typing and the editing keys.
    {"TYPE@", {7183, -1, {}}},
    {"RETURN_KEY@", {7083, 0, {}}},
    {"RETURN_KEY$", {7083, -1, {}}},
    {"BACK_RETURN_KEY@", {7083, 1, {1}}},
    {"TAB_KEY@", {7091, 1, {1}}},
    {"BACK_TAB_KEY@", {7091, 1, {0}}},
    {"BULLET_DEMOTE@", {7091, 1, {1}}},
    {"BULLET_PROMOTE@", {7091, 1, {0}}},
    {"ESCAPE_KEY@", {7088, 0, {}}},
    {"ARROW_KEY$", {7084, -1, {}}},
    {"DOWN_ARROW_KEY@", {7084, 1, {0}}},
    {"LEFT_ARROW_KEY@", {7084, 1, {1}}},
    {"UP_ARROW_KEY@", {7084, 1, {2}}},
    {"RIGHT_ARROW_KEY@", {7084, 1, {3}}},
    {"DELETE_TEXT_KEY$", {7086, -1, {}}},
    {"DELETE_TO_EOL@", {7086, 1, {0}}},
    {"DELETE_LINE@", {7086, 1, {1}}},
    {"DELETE_CHAR_KEY@", {7086, 1, {2}}},
    {"DELETE_WORD@", {7086, 1, {3}}},
    {"BACKSPACE_KEY@", {7086, 1, {4}}},
    {"DELETE_PREV_CHAR_KEY@", {7086, 1, {4}}},
    {"GOTO_TEXT_KEY$", {7087, -1, {}}},
    {"GOTO_BEGIN_LINE@", {7087, 1, {0}}},
    {"GOTO_END_LINE@", {7087, 1, {2}}},
    {"WORD_BACK_KEY@", {7087, 1, {3}}},
    {"WORD_FORWARD_KEY@", {7087, 1, {4}}},
    {"SCREEN_KEY$", {7085, -1, {}}},
    {"LARGER@", {7097, 0, {}}},
    {"SMALLER@", {7098, 0, {}}},
    {"REPAINT_WINDOW@", {7092, 0, {}}},
};

// The text menu's entries: bold and italic flipped, a point size or a face set on
// the selection, the text being edited or the document's current attributes.
struct TextEntry {
  const char* name;  // without the GR_ or GFX_ in front
  int kind;          // 0 flip bold, 1 flip italic, 2 point size, 3 face
  int size;
  const char* face;
};

const TextEntry kTextEntries[] = {
    {"BOLD@", 0, 0, nullptr},           {"ITALICS@", 1, 0, nullptr},
    {"TEXT_6_POINT@", 2, 6, nullptr},   {"TEXT_8_POINT@", 2, 8, nullptr},
    {"TEXT_10_POINT@", 2, 10, nullptr}, {"TEXT_12_POINT@", 2, 12, nullptr},
    {"TEXT_14_POINT@", 2, 14, nullptr}, {"TEXT_18_POINT@", 2, 18, nullptr},
    {"TEXT_24_POINT@", 2, 24, nullptr}, {"TEXT_36_POINT@", 2, 36, nullptr},
    {"TEXT_TIMES@", 3, 0, "Times"},     {"TEXT_SERIF@", 3, 0, "Times"},
    {"TEXT_BOOKMAN@", 3, 0, "Bookman"}, {"TEXT_SCHOOLBOOK@", 3, 0, "New Century Schoolbook"},
    {"TEXT_CHANCERY@", 3, 0, "Zapf Chancery"}, {"TEXT_PALATINO@", 3, 0, "Palatino"},
    {"TEXT_COURIER@", 3, 0, "Courier"}, {"TEXT_MONOSPACE@", 3, 0, "Courier"},
    {"TEXT_HELVETICA@", 3, 0, "Helvetica"}, {"TEXT_SANS_SERIF@", 3, 0, "Helvetica"},
    {"TEXT_HELV_NARROW@", 3, 0, "Helvetica Narrow"}, {"TEXT_AVANT_GARDE@", 3, 0, "Avant Garde"},
    {"TEXT_SYMBOL@", 3, 0, "Symbol"},   {"TEXT_DINGBATS@", 3, 0, "Zapf Dingbats"},
    {"TEXT_SPECIAL@", 3, 0, "Zapf Dingbats"},
};

int textEntry(GE* ge, const TextEntry& e) {
  if (e.kind < 2) {
    flipTextAttribute(ge, e.kind == 0 ? 4 : 5);
  } else {
    ThingAttr r{};
    if (e.kind == 2) taSet(r, TA_SIZE, e.size * 10000);
    else taSet(r, TA_FONT, GetFontIndex(ge, e.face));
    SetAttrsForKel(ge, &r);
  }
  KelRetData = KV_NULL;
  return 0;
}

int grTextForm(KelData, const void* context) {
  GE* ge = nullptr;
  if (const int failed = extractGraphicFromDataPtr(KV_NULL, &ge)) KelStrAbort(4135, KvGetStr(failed), nullptr);
  return textEntry(ge, *static_cast<const TextEntry*>(context));
}

int gfxTextForm(KelData args, const void* context) {
  const KelData handle = KvIsArray(args) && KvArraySize(args) > 0 ? KvArrayElement(args, 0) : KV_NULL;
  if (KvIsNullWord(handle)) KelStrAbort(4135, KvGetStr(23623), nullptr);
  GE* ge = nullptr;
  if (const int failed = extractGraphicFromDataPtr(handle, &ge)) KelStrAbort(4135, KvGetStr(failed), nullptr);
  return textEntry(ge, *static_cast<const TextEntry*>(context));
}

// A solid fill: a percentage fill (type 5) at 100 % (1000 tenths).
constexpr int32_t kSolidFillType = 5, kSolidFillPercent = 1000;

// Marked things, and each a shape that can hold a fill and has none.
bool allMarkedHollow(GE* ge) {
  const GroupData* g = geMembers(ge->paintList);
  bool any = false;
  for (int i = 0; g && i < g->count; i++) {
    const thing* t = g->members[i];
    if (!t || !(t->flags[0] & F0_SELECTED)) continue;
    const bool closed = t->kind == RECTANGLE || t->kind == ELLIPSE || t->kind == REGULAR_POLY;
    if (!closed || (taIsSet(t->attr, TA_FILL_TYPE) && t->attr.w[TA_FILL_TYPE] != 0)) return false;
    any = true;
  }
  return any;
}

// The palette's colour choice: a colour-map entry (element 0) for one colour slot
// (element 1: 0 fill foreground, 1 fill background, 2 line foreground, 3 line
// background, 4 shadow) of the marked things, else of the things drawn next.
int colourByIndex(KelData args, const void*) {
  GE* ge = nullptr;
  if (const int failed = extractGraphicFromDataPtr(KV_NULL, &ge)) KelStrAbort(4135, KvGetStr(failed), nullptr);
  static constexpr int kSlotWords[5] = {TA_FILL_FG, TA_FILL_BG, TA_LINE_FG, TA_LINE_BG, TA_SHADOW_COLOR};
  const int n = KvIsArray(args) ? KvArraySize(args) : 0;
  const int index = n > 0 ? KvIntFromDataPtr(KvArrayElement(args, 0)) : -1;
  const int slot = n > 1 ? KvIntFromDataPtr(KvArrayElement(args, 1)) : 0;
  const int colours = ge->cmapCount > 0 && ge->cmaps ? ge->cmaps[0].count : 0;
  KelRetData = KV_NULL;
  if (index < 0 || index >= colours || slot < 0 || slot > 4) return 0;
  ThingAttr r{};
  taSet(r, kSlotWords[slot], index);
  // A fill colour given to marked shapes that are all hollow fills them solid with
  // it, as it colours a filled one: with no fill its colour would show nowhere.
  if (slot == 0 && allMarkedHollow(ge)) taSet(r, TA_FILL_TYPE, kSolidFillType), taSet(r, TA_FILL_PAT, kSolidFillPercent);
  SetAttrsForKel(ge, &r);
  // The palette and the ribbon show the colour now chosen.
  if (ge->shell) setPalette(ge, 0);
  return 0;
}

// A command of the window that failed is told to the user in an alert (the message
// box without a display); false when nothing failed. A print's message is told with
// the file it wrote to; the document commands' messages name the document already.
bool toldFailure(GE* ge, char* error, const std::string& file = "") {
  if (!error) return false;
  KvShowFailure(file, error);
  gfree(ge, error);
  return true;
}

// The window's print command: every page of the document printed as PostScript to
// the file beside it (the document's name with ".ps"), which the status line names;
// a failure is told with the file's name.
int printDocument(KelData, const void*) {
  GE* ge = nullptr;
  if (const int failed = extractGraphicFromDataPtr(KV_NULL, &ge)) KelStrAbort(4135, KvGetStr(failed), nullptr);
  KelRetData = KV_NULL;
  const std::string out = std::string(ge->fileRec.path && *ge->fileRec.path ? ge->fileRec.path : "untitled") + ".ps";
  // (target, printer, finish, class and type, colour, finish, every page, page words,
  // finish array, pages themselves)
  KelData job = KvMakeArray(11);
  job = KvAddStrToArray(job, 0, out.c_str());
  job = KvAddStrToArray(job, 1, "ps");
  job = KvAddStrToArray(job, 3, "PostScript");
  job = KvAddIntToArray(job, 4, 1);
  job = KvAddIntToArray(job, 6, 1);
  job = KvAddDataToArray(job, 9, KvMakeArray(0));
  for (int i : {2, 5, 7, 8, 10}) job = KvAddIntToArray(job, i, 0);
  KelData ignored = KV_NULL;
  char* error = grPrint(ge, job, &ignored);
  KvFreeData(job);
  if (!toldFailure(ge, error, out)) textMsg(ge, (std::string(XLT("Printed to")) + " " + out).c_str());
  return 0;
}

// File > Save: the document written to its file; a failure is told. Either names the
// document as the title does (a named fill's editor works on a file the user never
// named).
int saveDocument(KelData, const void*) {
  GE* ge = nullptr;
  if (const int failed = extractGraphicFromDataPtr(KV_NULL, &ge)) KelStrAbort(4135, KvGetStr(failed), nullptr);
  KelRetData = KV_NULL;
  KelData args = KvAddIntToArray(KvMakeArray(1), 0, 0), result = KV_NULL;
  if (!toldFailure(ge, grDoFiling(ge, args, &result)))
    textMsg(ge, (std::string(XLT("Saved")) + " " + grDocumentName(ge)).c_str());
  KvFreeData(args);
  return 0;
}

// File > Save As: the name asked in the host's dialog (a name without a folder goes
// beside the document, a file already there replaced only when the user says so),
// the document renamed and saved under it, its window titled by it. A save that fails
// gives the document its old name back.
int saveDocumentAs(KelData, const void*) {
  GE* ge = nullptr;
  if (const int failed = extractGraphicFromDataPtr(KV_NULL, &ge)) KelStrAbort(4135, KvGetStr(failed), nullptr);
  KelRetData = KV_NULL;
  const std::string old = ge->fileRec.path ? ge->fileRec.path : "";
  std::string name;
  if (!KvAskForSaveAsPath(old, &name)) return 0;
  auto rename = [&](const std::string& to) {
    KelData args = KvAddStrToArray(KvMakeArray(1), 0, to.c_str()), result = KV_NULL;
    char* error = grRename(ge, args, &result);
    KvFreeData(args);
    return error;
  };
  if (toldFailure(ge, rename(name))) return 0;
  KelData args = KvAddIntToArray(KvMakeArray(1), 0, 0), result = KV_NULL;
  const bool failed = toldFailure(ge, grDoFiling(ge, args, &result));
  KvFreeData(args);
  if (failed) {
    if (char* error = rename(old)) gfree(ge, error);
  } else {
    textMsg(ge, (std::string(XLT("Saved")) + " " + name).c_str());
  }
  return 0;
}

// File > Close: the window's close request, as its close button makes it, so that
// unsaved changes are asked about.
int closeDocument(KelData, const void*) {
  GE* ge = nullptr;
  if (const int failed = extractGraphicFromDataPtr(KV_NULL, &ge)) KelStrAbort(4135, KvGetStr(failed), nullptr);
  KelRetData = KV_NULL;
  auto* shell = static_cast<GtkWidget*>(ge->shell);
  if (!shell || !shell->window) return 0;
  GdkEvent* ev = gdk_event_new(GDK_DELETE);
  ev->any.window = GDK_WINDOW(g_object_ref(shell->window));
  ev->any.send_event = TRUE;
  gtk_main_do_event(ev);
  gdk_event_free(ev);
  return 0;
}

// Names of one form only: the select-by-tool entries and the sub-command families.
const Operation kGrOnly[] = {
    {"GR_SELECT_TYPE@", {7063, 1, {4}}},
    // The clipboard's paste keeping the things' places (an import).
    {"GR_XFER_IMPORT@", {7075, 1, {3}}},
    // The palette's tools, chosen once or kept after use, and the page bar's buttons.
    {"GR_TOOL_PICK@", {7011, -2, {0}}},
    {"GR_TOOL_LOCK@", {7011, -2, {1}}},
    {"GR_FIRST_PAGE@", {7210, 1, {1}}},
    {"GR_PREVIOUS_PAGE@", {7215, 0, {}}},
    {"GR_NEXT_PAGE_DLG@", {7214, 0, {}}},
    // The view buttons: slides, sorter, outline and speaker notes.
    {"GR_EDIT_SLIDE@", {7244, 1, {1}}},
    {"GR_SORT_SLIDES@", {7244, 1, {3}}},
    {"GR_EDIT_OUTLINE@", {7244, 1, {5}}},
    {"GR_EDIT_SPEAKER_NOTES@", {7244, 1, {7}}},
};
const Operation kGfxOnly[] = {
    {"GFX_MARK_TYPE_", {7063, 1, {4}}},
    {"GFX_DO_FILING$", {7062, -1, {}}},
    {"GFX_DO_MARKING$", {7063, -1, {}}},
    {"GFX_DO_ARRANGING$", {7067, -1, {}}},
    {"GFX_CUT_COPY_PASTE$", {7075, -1, {}}},
};
const Operation kOtherNames[] = {
    {"GE_CUT_COPY_PASTE$", {7075, -1, {}}},
    // The document takes another name; it came from a foreign format.
    {"GE_SHIFT_NAME$", {7003, -1, {}}},
    {"GE_SET_IMPORT_FLAG$", {7042, -1, {}}},
    {"GE_DO_FILING$", {7062, -1, {}}},
    {"GE_DO_MARKING$", {7063, -1, {}}},
    {"GE_DO_ARRANGING$", {7067, -1, {}}},
};

const BuiltinCall kCreate{KelbCreateGraphic, nullptr, 0}, kDestroy{KelbDestroyGraphic, nullptr, 0},
    kGet{KelbGetGraphic, nullptr, 0}, kLoad{KelbLoadGraphic, nullptr, 0}, kAssign{KelbAssignGraphic, nullptr, 0},
    kReadFile{KelbReadGraphicFile, nullptr, 0}, kReadBuffer{KelbReadGraphicBuffer, nullptr, 0},
    kRasterFile{nullptr, KelbReadRasterInfo, 0}, kRasterBuffer{nullptr, KelbReadRasterInfo, 1},
    kWriteFile{KelbWriteGraphicFile, nullptr, 0}, kWriteBuffer{KelbWriteGraphicBuffer, nullptr, 0};

// A graphics document file loaded into a graphic: the calling window's (GR_ and
// GE_ forms) or a handle's (GFX_, context set). The graphic is read for editing and
// keeps its own name.
int loadFile(KelData args, const void* context) {
  const bool withHandle = context != nullptr;
  const KelData handle = withHandle && grpkg::given(args, 0) ? KvArrayElement(args, 0) : KV_NULL;
  if (withHandle && KvIsNullWord(handle)) KelStrAbort(4135, KvGetStr(23623), nullptr);
  const int at = withHandle ? 1 : 0;
  KelData read = KvMakeArray(3);
  KvAddDataToArray(read, 0, KvCopyData(handle));
  KvAddDataToArray(read, 1, grpkg::given(args, at) ? KvCopyData(KvArrayElement(args, at)) : KV_NULL);
  KvAddIntToArray(read, 2, 0);
  struct Freed {
    KelData v;
    ~Freed() { KvFreeData(v); }
  } freed{read};
  const int status = KelbReadGraphicFile(read);
  // A window shows what it holds now.
  GE* ge = nullptr;
  if (extractGraphicFromDataPtr(handle, &ge) == 0 && ge && ge->shell) drawScreen(ge);
  return status;
}
const int kWithHandle = 1;

// The last page of the calling window's graphic.
GrSlideShowRunner& slideShowRunner() {
  static GrSlideShowRunner runner = nullptr;
  return runner;
}

// The slide show of the calling window's presentation, started at once.
int slideShow(KelData, const void* context) {
  GE* ge = nullptr;
  if (const int failed = extractGraphicFromDataPtr(KV_NULL, &ge)) KelStrAbort(4135, KvGetStr(failed), nullptr);
  KelRetData = KV_NULL;
  if (!slideShowRunner()) {
    const std::string text = std::string(XLT("This command is not available: ")) + static_cast<const char*>(context);
    KelStrAbort(4135, text.c_str(), nullptr);
  }
  if (const char* why = slideShowRunner()(ge)) KelStrAbort(4135, why, nullptr);
  return 0;
}

int lastPage(KelData args, const void*) {
  GE* ge = nullptr;
  if (const int failed = extractGraphicFromDataPtr(KV_NULL, &ge)) KelStrAbort(4135, KvGetStr(failed), nullptr);
  return callGraphics(KV_NULL, GrCall{7210, 1, {double(ge->pageCount)}}, args);
}

// A command text of the palette or a bar of the window: "window macro arguments...",
// words apart by blanks, a whole number an integer and any other word a text. The
// macro runs in the calling task, whose graphic the window shows; its status is the
// launcher's.
int paletteLauncher(KelData args, const void*) {
  KelRetData = KV_NULL;
  const KelData text = grpkg::given(args, 0) ? KvArrayElement(args, 0) : KV_NULL;
  if (!KvIsString(text)) return 1;
  std::vector<std::string> words;
  for (const char* p = KvStrPtrFromDataPtr(text); *p;) {
    while (*p == ' ' || *p == '\t') p++;
    const char* start = p;
    while (*p && *p != ' ' && *p != '\t') p++;
    if (p > start) words.emplace_back(start, p);
  }
  auto integer = [](const std::string& w, long* value) {
    char* end = nullptr;
    errno = 0;
    *value = std::strtol(w.c_str(), &end, 10);
    return !w.empty() && *end == 0 && errno == 0 && *value >= INT32_MIN && *value <= INT32_MAX;
  };
  long value = 0;
  // The window's number comes first.
  if (words.size() < 2 || !integer(words[0], &value)) return 1;
  KelData macroArgs = KvMakeArray(int(words.size() - 2));
  for (size_t i = 2; i < words.size(); i++) {
    if (integer(words[i], &value))
      KvAddIntToArray(macroArgs, int(i - 2), int(value));
    else
      KvAddStrToArray(macroArgs, int(i - 2), words[i].c_str());
  }
  uintptr_t result = 0;
  const int status = KelCallByNameKelArgArray(words[1].c_str(), &result, macroArgs);
  KvFreeData(result);
  KvFreeData(macroArgs);
  // A command that cannot run is the launcher's error, so that the button that sent
  // it can say so.
  if (status) KelStrAbort(status, KvGetStr(status), words[1].c_str());
  return 0;
}

// A graphics document file becomes the calling window's clipboard, as a copy of its
// own things would: true, or false for a graphic without a window (it has no
// clipboard) or when the transfer file cannot be written.
int documentToClipboard(KelData args, const void*) {
  GE* ge = nullptr;
  if (const int failed = extractGraphicFromDataPtr(KV_NULL, &ge)) KelStrAbort(4135, KvGetStr(failed), nullptr);
  const std::string file = grpkg::text(args, 0);
  KvFileObj bytes;
  if (file.empty() || FSReadFileIntoFileObj(file.c_str(), &bytes) != 0)
    KelStrAbort(4135, KvGetStr(23577), file.c_str());
  KelRetData = KvMakeIntData(0);
  if (!ge->shell || KvSelectionInit() != 1 || KvXferDirectory().empty()) return 0;
  char name[1024];
  if (KvWriteXferFile(ge_name(name, sizeof name, KvXA_CLIPBOARD), bytes.data.data(), bytes.data.size()) != 0) return 0;
  XferDoc.pageIndex = ge->curPage;
  XferDoc.viewMode = ge->presView;
  KvFreeData(KelRetData);
  KelRetData = KvMakeIntData(registerGEselection(ge, 1) ? -1 : 0);
  return 0;
}

// The word processor's graphics export of a copy: the pictures it wrote as files of
// their own ([path, x, y] entries of the second argument) merged into the export
// (the first) where they stand on its page.
int mergeFiles(KelData args, const void*) {
  const std::string target = grpkg::text(args, 0);
  if (target.empty()) KelStrAbort(4135, KvGetStr(23577), nullptr);
  std::string failed;
  const KelData list = KvIsArray(args) && KvArraySize(args) > 1 ? KvArrayElement(args, 1) : KV_NULL;
  if (const int code = grMergeFilesAt(THIMpid(), target.c_str(), list, &failed))
    KelStrAbort(4135, KvGetStr(code), failed.c_str());
  KelRetData = KvMakeIntData(0);
  return 0;
}

struct NamedBuiltin {
  const char* name;
  const BuiltinCall* call;
};
const NamedBuiltin kHandleBuiltins[] = {
    {"CREATE_GRAPHIC@", &kCreate},          {"DESTROY_GRAPHIC@", &kDestroy},
    {"GET_GRAPHIC@", &kGet},                {"LOAD_GRAPHIC@", &kLoad},
    {"ASSIGN_GRAPHIC@", &kAssign},          {"READ_GRAPHIC_FILE@", &kReadFile},
    {"READ_GRAPHIC_BUFFER@", &kReadBuffer}, {"READ_RASTER_FILE@", &kRasterFile},
    {"READ_RASTER_BUFFER@", &kRasterBuffer}, {"WRITE_GRAPHIC_FILE@", &kWriteFile},
    {"WRITE_GRAPHIC_BUFFER@", &kWriteBuffer}, {"GFX_CREATE_INSTANCE@", &kCreate},
    {"GFX_DESTROY_INSTANCE@", &kDestroy},   {"GFX_GET@", &kGet},
    {"GFX_LOAD@", &kLoad},                  {"GFX_ASSIGN@", &kAssign},
    {"GFX_READ_FILE@", &kReadFile},         {"GFX_READ_BUFFER@", &kReadBuffer},
    {"GFX_READ_RASTER_FILE@", &kRasterFile}, {"GFX_READ_RASTER_BUFFER@", &kRasterBuffer},
    {"GFX_WRITE_FILE@", &kWriteFile},       {"GFX_WRITE_BUFFER@", &kWriteBuffer},
};

struct Gelib {
  std::vector<std::string> names;
  std::vector<const char*> namePointers;
  std::vector<KelPackageMacro> natives;
};

const Gelib& gelib() {
  static const Gelib* built = [] {
    auto* g = new Gelib;
    std::vector<std::pair<std::string, KelPackageMacro>> rows;
    for (const Operation& op : kOperations) {
      rows.push_back({std::string("GR_") + op.name, {nullptr, grForm, &op.call}});
      rows.push_back({std::string("GFX_") + op.name, {nullptr, gfxForm, &op.call}});
    }
    for (const TextEntry& e : kTextEntries) {
      rows.push_back({std::string("GR_") + e.name, {nullptr, grTextForm, &e}});
      rows.push_back({std::string("GFX_") + e.name, {nullptr, gfxTextForm, &e}});
    }
    for (const Operation& op : kGrOnly) rows.push_back({op.name, {nullptr, grForm, &op.call}});
    for (const Operation& op : kOtherNames) rows.push_back({op.name, {nullptr, grForm, &op.call}});
    for (const Operation& op : kGfxOnly) rows.push_back({op.name, {nullptr, gfxForm, &op.call}});
    for (const NamedBuiltin& b : kHandleBuiltins) rows.push_back({b.name, {nullptr, builtinForm, b.call}});
    rows.push_back({"GR_LOAD_FILE@", {nullptr, loadFile, nullptr}});
    rows.push_back({"GE_LOAD_FILE$", {nullptr, loadFile, nullptr}});
    rows.push_back({"GFX_LOAD_FILE@", {nullptr, loadFile, &kWithHandle}});
    rows.push_back({"GR_XFER_GE_TO_CLIPBOARD$", {nullptr, documentToClipboard, nullptr}});
    rows.push_back({"GE_MERGE_FILES$", {nullptr, mergeFiles, nullptr}});
    rows.push_back({"GR_PALETTE_LAUNCHER$", {nullptr, paletteLauncher, nullptr}});
    rows.push_back({"GR_LAST_PAGE@", {nullptr, lastPage, nullptr}});
    rows.push_back({"GR_SET_COLOR_BY_CMAP_INDEX@", {nullptr, colourByIndex, nullptr}});
    rows.push_back({"GE_PRINT", {nullptr, printDocument, nullptr}});
    rows.push_back({"GE_SAVE", {nullptr, saveDocument, nullptr}});
    rows.push_back({"GE_SAVE_AS", {nullptr, saveDocumentAs, nullptr}});
    rows.push_back({"GE_CLOSE", {nullptr, closeDocument, nullptr}});
    rows.push_back({"GR_SLIDESHOW_DLG@", {nullptr, slideShow, "gr_slideshow_dlg@"}});
    rows.push_back({"GR_SLIDESHOW_MAIN@", {nullptr, slideShow, "gr_slideshow_main@"}});
    g->names.reserve(rows.size());
    for (auto& [name, macro] : rows) g->names.push_back(name);
    for (size_t i = 0; i < rows.size(); i++) {
      g->namePointers.push_back(g->names[i].c_str());
      rows[i].second.name = g->names[i].c_str();
      g->natives.push_back(rows[i].second);
    }
    return g;
  }();
  return *built;
}

// The record layouts of the values the built-ins here take and give.
constexpr const char* kMouseFields[] = {"WINDOW_RELATIVE", "BUTTON1", "BUTTON2", "BUTTON3", "BUTTON4",
                                        "BUTTON5", "SHIFTED", "CONTROLED", "ALTED"};
constexpr const char* kPointFields[] = {"X", "Y"};
constexpr const char* kAreaFields[] = {"X", "Y", "WIDTH", "HEIGHT"};
constexpr const char* kUnitsFields[] = {"DPI", "DPU", "PRECISION", "NAME"};
const KelPackageFormat kGelibFormats[] = {
    {"GR_MOUSE@", kMouseFields, 9},   {"GR_POINT@", kPointFields, 2}, {"GR_AREA@", kAreaFields, 4},
    {"KV_AREA@", kAreaFields, 4},     {"GR_UNITS@", kUnitsFields, 4}, {"KV_UNITS@", kUnitsFields, 4},
};

std::string upper(const char* name) {
  std::string s = name;
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Every native macro of the eight packages, by name (case ignored).
const std::map<std::string, KelPackageMacro>& nativePool() {
  static const auto* pool = [] {
    auto* m = new std::map<std::string, KelPackageMacro>;
    for (const KelPackageMacro& n : gelib().natives) m->emplace(upper(n.name), n);
    for (const auto& rows : {grFiltlibNatives(), grDialogNatives(), grChartNatives()})
      for (const grpkg::NativeRow& r : rows) m->emplace(upper(r.name), KelPackageMacro{r.name, r.fn, r.context});
    return m;
  }();
  return *pool;
}

// A package with every name it defines: its native macro, or the unknown-function
// answer for the names that have none (the dialog boxes among them).
KelModulePackage makePackage(int index) {
  const GrPackageNames& list = kGrPackageNames[index];
  // The packages live as long as the process: their rows are kept in one table that
  // is never freed.
  static auto* tables = new std::vector<KelPackageMacro>[kGePackageCount];
  std::vector<KelPackageMacro>* natives = &tables[index];
  natives->reserve(size_t(list.count));
  for (int i = 0; i < list.count; i++) {
    auto it = nativePool().find(upper(list.names[i]));
    natives->push_back(it != nativePool().end() ? KelPackageMacro{list.names[i], it->second.fn, it->second.context}
                                                : KelPackageMacro{list.names[i], grpkg::unknownMacro, list.names[i]});
  }
  KelModulePackage p{list.package, list.names, list.count};
  p.natives = natives->data();
  p.nativeCount = int(natives->size());
  if (index == 0) {
    p.formats = kGelibFormats;
    p.formatCount = int(std::size(kGelibFormats));
  }
  return p;
}

}  // namespace

void grSetSlideShowRunner(GrSlideShowRunner runner) { slideShowRunner() = runner; }

extern "C" {
const KelModulePackage KEL_BIN_gelib = makePackage(0);
const KelModulePackage KEL_BIN_gelib2 = makePackage(1);
const KelModulePackage KEL_BIN_gelib3 = makePackage(2);
const KelModulePackage KEL_BIN_gechart = makePackage(3);
const KelModulePackage KEL_BIN_gechart2 = makePackage(4);
const KelModulePackage KEL_BIN_dialogs = makePackage(5);
const KelModulePackage KEL_BIN_filtlib = makePackage(6);
const KelModulePackage KEL_BIN_prchart = makePackage(7);
}

const KelModulePackage ge_kel_packages[kGePackageCount] = {KEL_BIN_gelib,    KEL_BIN_gelib2,  KEL_BIN_gelib3,
                                                           KEL_BIN_gechart,  KEL_BIN_gechart2, KEL_BIN_dialogs,
                                                           KEL_BIN_filtlib,  KEL_BIN_prchart};
