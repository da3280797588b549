// The rules behind the menus. The cache keeps what the rules read of the selection
// and the attributes until the host's refresh key changes.
#include "gecmdstatus.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "cvtutl2.h"
#include "gecmds.h"
#include "gedoc.h"
#include "gemenu.h"
#include "gesel.h"
#include "grgfx.h"
#include "grmacro.h"
#include "kvtasks.h"

namespace {

// Works out the status number for a host menu entry, or the text of a placeholder label.
// ge_cmd_status refreshes the single cache, subtracts the module's first macro index from the
// command, and geCommandCodeStatus then picks the sorter, outline or base rules by document kind
// and view. The outline and sorter rules pass some codes on to the base rules. In each rule
// function the first matching test returns, so the order of tests matters. Attributes and object
// kind come from the cache, while marks, modes and views are read live from the GE.
struct Cache {
  int refresh = -1;
  const GE* ge = nullptr;
  int objectKind = 0;
  // These hold -1 while the attribute is not set. The size is in ten-thousandths of a point, so
  // 120000 stands for 12 points.
  int font = -1, size = -1, style[3] = {-1, -1, -1}, layout = -1;
  int start = 0;
};
Cache cache;

bool in(int code, std::initializer_list<int> codes) { return std::find(codes.begin(), codes.end(), code) != codes.end(); }
bool between(int code, int a, int b) { return code >= a && code <= b; }
// An unset attribute gives -1, which no font, size or justification test accepts and which the
// style tests (above 0) read as off.
int attr(const GE* ge, int word) { return taIsSet(ge->curAttr, word) ? ge->curAttr.w[word] : -1; }
int choice(bool chosen) { return chosen ? 5 : 4; }
// On is the lower number here, 2 against 3, whereas in choice the chosen state is the higher one,
// 5 against 4.
int toggle(bool on) { return on ? 2 : 3; }

void refresh(GE* ge, int key) {
  // A key of -1 rereads everything on each call. With any other key, the same graphic and an
  // unchanged key keep the stored values even if the selection has since changed, so the host must
  // change the key to have them reread.
  if (cache.ge == ge && cache.refresh == key && key != -1) return;
  cache.ge = ge;
  cache.refresh = key;
  cache.objectKind = objKind(ge);
  cache.font = attr(ge, TA_FONT);
  cache.size = attr(ge, TA_SIZE);
  cache.style[0] = attr(ge, TA_BOLD), cache.style[1] = attr(ge, TA_ITALICS), cache.style[2] = attr(ge, TA_UNDERLINE);
  cache.layout = attr(ge, TA_HOR_JUST);
  // The index of code 0 is the base that ge_cmd_status subtracts from a host command.
  cache.start = GEKelMacroId(0);
}

bool pixel(const GE* ge) { return ge->modeFlags & kGeModePixels; }
bool pixelTask(const GE* ge) { return ge->docKind == 1; }
bool presentation(const GE* ge) { return ge->docKind == 2; }
// Without pixel state the answer is 0, which equals none of the resolutions compared below, so no
// pixel zoom shows as chosen.
int pixelZoom(GE* ge) { return ge->pxState ? pxGetRez(ge, ge->pxState) : 0; }
int marked(const GE* ge) { return ge->markCount; }

// The zoom choices: codes 26 to 34 for 750, 500, 330, 250 and 100.
int zoomChoice(GE* ge, int code) {
  static const int zooms[5] = {750, 500, 330, 250, 100};
  // The codes step by two: 30 gives (30 - 26) / 2 = 2, hence zoom 330. While the zoom follows the
  // window, no fixed zoom counts as chosen, even if the numbers agree.
  return choice(!ge->zoomToFit && ge->zoomX == zooms[(code - 26) / 2]);
}

// Tests run from top to bottom and a code that none of them names ends as enabled. A new code that
// needs a condition must therefore be listed here.
int baseStatus(GE* ge, int code) {
  const bool px = pixel(ge);
  if (in(code, {10, 14, 18})) {
    if (!px) return 7;
    const int want = code == 10 ? 14000 : code == 14 ? 10000 : 6000;
    return choice(pixelZoom(ge) == want);
  }
  if (code == 12) return px ? choice(pixelZoom(ge) == 12000) : 6;
  // These codes serve both modes with one number: 16 compares 8000 with the pixel resolution while
  // pixel editing, and with the document zoom otherwise.
  if (in(code, {16, 20, 22, 24})) {
    const int want = code == 16 ? 8000 : code == 20 ? 4000 : code == 22 ? 2000 : 1000;
    return choice(px ? pixelZoom(ge) == want : !ge->zoomToFit && ge->zoomX == want);
  }
  if (in(code, {26, 28, 30, 32, 34})) return px ? 6 : zoomChoice(ge, code);
  if (code == 142) return px ? 6 : choice(ge->zoomToFit);
  if (code == 831) return px ? 6 : choice(geInCustomZoom(ge));
  if (in(code, {136, 264, 502, 703, 704, 706, 707, 708, 709, 785, 787, 841, 842, 845, 917})) return 6;
  if (in(code, {42, 43})) return (ge->modeFlags & kGeModePath) && !pixelTask(ge) ? 0 : 1;
  if (in(code, {51, 53, 69, 222, 316, 364, 425, 427})) {
    if (px) return 1;
    switch (code) {
      case 51: return toggle(ge->optionFlags & 0x02);
      case 53: return toggle(ge->displayFlags & kGeDispG);
      case 69: return toggle(ge->viewPrefs & 0x04);
      case 222: return toggle(ge->viewPrefs & 0x02);
      case 316: return toggle(ge->viewPrefs & 0x08);
      case 364: return toggle(ge->viewPrefs & 0x01);
      case 425: return toggle(ge->optionFlags & 0x01);
      default: return toggle(ge->viewPrefs & 0x40);
    }
  }
  if (code == 104) return toggle(ge->viewPrefs & 0x20);
  if (code == 106) return toggle(ge->viewPrefs & 0x10);
  // Mixed or unset styles are not told apart from plain ones: both -1 and 0 show as off.
  if (in(code, {59, 269, 494})) return px ? 1 : toggle(cache.style[code == 59 ? 0 : code == 269 ? 1 : 2] > 0);
  if (in(code, {122, 728, 729})) {
    // Code 729 depends on marked regular polygons, 122 and 728 on marked ellipses; all three also
    // need object kind 9.
    const bool none = code == 729 ? ge->markedRegularPolys == 0 : ge->markedEllipses == 0;
    if (px || cache.objectKind != 9 || none) return 1;
    return toggle(ge->modeFlags & kGeModePath);
  }
  if (code == 130) {
    if (!px && in(cache.objectKind, {4, 5, 7, 8, 9})) return toggle(ge->modeFlags & kGeModePath);
    return 1;
  }
  if (between(code, 227, 232)) {
    // Indexed by the code's distance from 227, so 229 stands for a spacing of 250.
    static const int grids[6] = {394, 500, 250, 125, 100, 63};
    return px ? 1 : choice(ge->cvt.gridSpacing == grids[code - 227]);
  }
  if (between(code, 435, 449) && code % 2) {
    static const int points[8] = {10, 12, 14, 18, 24, 36, 6, 8};
    // Only odd codes count: 437 gives index 1, 12 points. The division drops fractions, so a
    // stored 125000 also matches 12. The last two entries, 6 and 8, belong to 447 and 449.
    return px ? 1 : choice(cache.size >= 0 && cache.size / 10000 == points[(code - 435) / 2]);
  }
  static const int faceCodes[10] = {453, 455, 457, 459, 461, 463, 467, 475, 479, 481};
  // Runs parallel to faceCodes: entry i is the font number that code i selects, so both tables
  // must change together. Font 0 is tested separately below.
  static const int faces[10] = {10, 2, 1, 9, 8, 4, 11, 3, 12, 6};
  for (int i = 0; i < 10; i++)
    if (code == faceCodes[i]) return px ? 1 : choice(cache.font == faces[i]);
  if (code == 477) return px ? 1 : choice(cache.font == 0);
  if (in(code, {656, 658, 660, 662})) return px ? 1 : choice(cache.layout == (code - 656) / 2);
  if (in(code, {670, 672, 674, 676, 682, 684})) {
    static const int views[6] = {1, 2, 3, 4, 7, 8};
    // The codes have a gap between 676 and 682: 676 gives index 3 and view 4, while 682 restarts
    // at index 4 and view 7.
    const int i = code <= 676 ? (code - 670) / 2 : 4 + (code - 682) / 2;
    return !presentation(ge) ? 6 : px ? 1 : choice(ge->presView == views[i]);
  }
  if (in(code, {678, 680})) {
    if (!presentation(ge) || ge->hidePresCommands) return 6;
    // Only 680 can show as chosen here, in view 6; 678 always reads as not chosen, since its own
    // view is answered by the outline rules.
    return px ? 1 : code == 680 && ge->presView == 6 ? 5 : 4;
  }
  if (code == 734) return pixelTask(ge) || px || marked(ge) ? 6 : 3;
  if (in(code, {71, 79, 83, 120, 260, 271, 304, 306, 310, 312, 417, 419, 624, 749, 790, 792, 801, 808, 296, 298}))
    return marked(ge) ? 0 : 1;
  if (in(code, {91, 791})) return ge->chosenTool > 13 ? 0 : 1;
  if (code == 295) return ge->chosenTool >= 1 && ge->chosenTool <= 13 && ge->chosenTool != 12 ? 0 : 1;
  // The order decides: pixel editing reads as on before the object kind is looked at, and kind 2
  // reads as off before the marks can disable the command.
  if (code == 128) return pixelTask(ge) ? 1 : px ? 2 : cache.objectKind == 2 ? 3 : marked(ge) ? 1 : 6;
  if (between(code, 761, 773) || between(code, 775, 784) || code == 812) return 1;
  if (in(code, {265, 281, 756, 788, 789, 810, 816})) {
    const int v = ge->presView;
    // In a presentation this leaves views 0, 1, 5 and 7 enabled; file flag 0x02 or a docKind of 1
    // disables the commands in any view.
    const bool off = (presentation(ge) && (v == 2 || v == 3 || v == 4 || v == 6 || v > 7)) ||
                     (ge->fileRec.flags & 0x02) || pixelTask(ge);
    return off ? 1 : 0;
  }
  if (in(code, {510, 512})) return !marked(ge) || ge->markedEmbedInsets ? 1 : 0;
  if (code == 421) return px || !ge->markedStrokes ? 6 : 0;
  if (code == 423) return ge->udoCount < 2 ? 1 : 0;
  if (code == 498) return ge->markedGroups > ge->markedTemplates ? 0 : 1;
  if (code == 630) {
    // The kinds are added up, so one marked line and one marked rectangle make 2 and enable the
    // command.
    const int paths = ge->markedPolylines + ge->markedCurves + ge->markedStrokes + ge->markedLines + ge->markedRects +
                      ge->markedRoundRects + ge->markedEllipses + ge->markedRegularPolys;
    return paths >= 2 ? 0 : 1;
  }
  if (in(code, {634, 799})) return marked(ge) <= 1 ? 1 : 0;
  if (code == 730) return cache.objectKind == 8 ? 0 : 1;
  if (code == 732) return px || !ge->markedCurves ? 6 : 0;
  if (in(code, {757, 758, 811})) return presentation(ge) ? 0 : 6;
  // Enabled with nothing marked, or when the only marked thing is a text box of either kind.
  if (code == 805) return !marked(ge) || (marked(ge) == 1 && ge->markedTextBoxes + ge->markedBoundTextBoxes == 1) ? 0 : 1;
  if (code == 809) return (ge->fileRec.flags & (0x02 | 0x08 | 0x10 | kGeFileReadOnly)) ? 1 : 0;
  if (code == 832) return !presentation(ge) ? 6 : ge->pageCount > 1 ? 0 : 1;
  if (in(code, {687, 689, 691, 693, 697, 699, 725, 726, 846})) return ge->pageCount > 1 ? 0 : 1;
  if (in(code, {847, 851, 852, 854})) return !presentation(ge) ? 6 : px ? 1 : 0;
  if (in(code, {262, 283, 291, 293, 318, 518, 519, 521, 733, 759, 795, 833, 839, 840, 843, 844}) ||
      between(code, 813, 815) || between(code, 825, 830) || between(code, 859, 868))
    return px ? 1 : 0;
  // This lists the views that enable 848, while the next test lists those that disable 850. A view
  // in neither list, such as 9, disables the first and enables the second.
  if (code == 848) return !presentation(ge) ? 6 : px ? 1 : in(ge->presView, {0, 1, 5, 7}) ? 0 : 1;
  if (code == 850) return !presentation(ge) ? 6 : px ? 1 : in(ge->presView, {2, 4, 6, 8}) ? 1 : 0;
  if (in(code, {853, 858})) return !presentation(ge) ? 6 : px || ge->presView > 1 ? 1 : 0;
  if (code == 872) return marked(ge) == 1 && ge->markedInsets == 1 ? 0 : 1;
  if (code == 869) return marked(ge) == 1 && ge->markedInsetsB == 1 ? 0 : 1;
  if (code == 870) return marked(ge) == 1 && ge->markedInsetsC == 1 ? 0 : 1;
  if (code == 871) return marked(ge) == 1 && ge->markedInsetsA == 1 ? 0 : 1;
  if (code == 496) return geUndoIsActive(ge) ? 0 : 1;
  if (in(code, {144, 146}))
    return marked(ge) == 2 && ge->markedTextBoxes == 1 && ge->markedTemplates == 0 ? 0 : 1;
  // Templates do not count: three marked things of which two are templates leave 1, and the
  // command is disabled.
  if (code == 225) return marked(ge) - ge->markedTemplates <= 1 ? 1 : 0;
  if (in(code, {360, 415, 752})) return !marked(ge) || ge->markedEmbedInsets ? 1 : 0;
  if (code == 632) return ge->markedMultiPath ? 0 : 1;
  if (code == 636) return ge->markedAssociated ? 0 : 1;
  // Polylines win over the other kinds. With only curves or strokes marked the command is not
  // offered, instead of being disabled.
  if (code == 731) return px ? 1 : ge->markedPolylines ? 0 : ge->markedCurves || ge->markedStrokes ? 6 : 1;
  if (in(code, {834, 835})) return !presentation(ge) ? 6 : ge->activeText && ge->markedTemplates ? 0 : 1;
  if (code == 857) return !presentation(ge) ? 6 : px || ge->presView > 1 || ge->markedTemplates != 1 ? 1 : 0;
  if (code == 717) {
    if (!presentation(ge)) return 6;
    if (px || ge->presView > 1) return 1;
    const Page* p = geCurrentPage(ge);
    // Without a current page the toggle reads as off.
    return toggle(p && (p->pageFlags & 0x40));
  }
  return 0;
}

// The outline view's rules; flags 5 and 6 are the outline editor's (5: the outline
// shows its text formatting, 6: the titles only).
int outlineStatus(GE* ge, int code, bool flag5, bool flag6) {
  const bool px = pixel(ge);
  // This test comes first, so codes in it never reach the later ones; 847 and 853, for example,
  // are not offered here although the base rules can enable them.
  if (in(code, {10, 12, 14, 16, 18, 20, 22, 136, 264, 421, 502, 734, 785, 787, 831, 841, 842, 845, 847, 848, 850,
                851, 853, 857, 858, 917}) ||
      between(code, 717, 724))
    return 6;
  static const int zooms[6] = {1000, 750, 500, 330, 250, 100};
  if (between(code, 24, 34) && code % 2 == 0) return choice(ge->zoomX == zooms[(code - 24) / 2]);
  if (in(code, {59, 269, 494}))
    return flag6 || px ? 1 : toggle(cache.style[code == 59 ? 0 : code == 269 ? 1 : 2] > 0);
  if (code == 104) return toggle(ge->viewPrefs & 0x20);
  // These do not depend on the outline, so the base rules answer them unchanged.
  if (in(code, {144, 146, 496, 809})) return baseStatus(ge, code);
  if (in(code, {265, 281, 756, 788, 789, 810, 816})) return (ge->fileRec.flags & 0x02) || pixelTask(ge) ? 1 : 0;
  if (between(code, 435, 449) && code % 2) return flag6 || px ? 1 : baseStatus(ge, code);
  if ((between(code, 453, 463) && code % 2) || in(code, {467, 475, 477, 479, 481})) return px ? 1 : baseStatus(ge, code);
  if (in(code, {670, 672, 674, 676, 680, 682, 684})) return px ? 1 : 4;
  // Code 678 is the outline's own choice, hence chosen here, while the other view codes above read
  // as not chosen.
  if (code == 678) return px ? 1 : 5;
  if (code == 703) return toggle(flag5);
  // The sense is turned round: the toggle is off while flag6 is set.
  if (code == 704) return flag6 ? 3 : 2;
  if (code == 799) return px || marked(ge) <= 1 ? 1 : 0;
  if (code == 805) return flag6 || px ? 1 : baseStatus(ge, code);
  if (in(code, {813, 833})) return flag6 || px ? 1 : 0;
  if (in(code, {834, 835, 839, 840})) return px ? 1 : 0;
  if (in(code, {42, 43, 51, 53, 69, 91, 106, 120, 122, 128, 130, 142, 222, 225, 260, 262, 271, 283, 291, 293, 295,
                296, 298, 304, 306, 310, 312, 316, 360, 364, 415, 417, 419, 423, 425, 427, 498, 510, 512, 518, 624, 626,
                630, 632, 634, 636, 656, 658, 660, 662, 687, 689, 691, 693, 697, 699, 747, 749, 752, 757, 759, 795,
                801, 808, 811, 812, 814, 815, 832, 843, 844}) ||
      between(code, 227, 232) || between(code, 725, 733) || between(code, 735, 745) || between(code, 761, 773) ||
      between(code, 775, 784) || between(code, 790, 792) || between(code, 825, 830) || between(code, 859, 873))
    return 1;
  // As in the base rules, a code not named above is enabled, which is why the list of disabled
  // codes has to be so long.
  return 0;
}

// The default is the reverse of the other two rule functions: a code not named here is disabled,
// so a command meant to work in the sorter has to be added.
int sorterStatus(GE* ge, int code) {
  if (in(code, {10, 12, 14, 16, 18, 20, 22, 128, 136, 264, 502, 703, 704, 706, 707, 708, 709, 731, 732, 785, 787,
                831, 841, 842, 845, 917}))
    return 6;
  static const int zooms[6] = {1000, 750, 500, 330, 250, 100};
  if (between(code, 24, 34) && code % 2 == 0) return choice(ge->zoomX == zooms[(code - 24) / 2]);
  if (in(code, {71, 79, 83, 120, 801})) return marked(ge) ? 0 : 1;
  if (in(code, {265, 281, 756, 788, 789, 810, 816})) return (ge->fileRec.flags & 0x02) || pixelTask(ge) ? 1 : 0;
  if (code == 496) return geUndoIsActive(ge) ? 0 : 1;
  // Code 674 stands for view 3, the view that leads here, so it is chosen without a comparison.
  if (code == 674) return 5;
  if (in(code, {678, 680})) return ge->hidePresCommands ? 6 : 4;
  if (in(code, {670, 672, 676, 682, 684})) return 4;
  if (code == 809) return baseStatus(ge, code);
  return 1;
}

}  // namespace

int geUndoIsActive(GE* ge) { return ge->undoCount > 0 ? 1 : 0; }

// The result is a kind of entry, not a status: 4 for choices, 3 for toggles, 0 for plain commands
// and for -1. It should agree with the rules, which answer 4 or 5 for a choice and 2 or 3 for a
// toggle.
int ge_cmd_type(int code) {
  if (between(code, 10, 34) || code == 142 || code == 831 || between(code, 227, 232) || between(code, 435, 484) ||
      between(code, 656, 662) || between(code, 670, 684) || between(code, 718, 724))
    return 4;
  if (in(code, {51, 53, 59, 69, 104, 106, 122, 130, 222, 269, 316, 364, 425, 427, 494, 703, 704, 717, 728, 729, 734}))
    return 3;
  return 0;
}

int geCommandCodeStatus(GE* ge, int code) {
  if (code < 0) return 0;
  // Answered ahead of the view rules, because the sorter's default would disable it.
  if (code == 920) return 0;
  // The cache is used as it stands; only ge_cmd_status refreshes it.
  if (ge->docKind == 2 && ge->presView == 3) return sorterStatus(ge, code);
  // The outline editor keeps no formatting or titles-only switch of its own yet: both
  // read as off.
  if (ge->docKind == 2 && ge->presView == 5) {
    // The outline view's colour (0x20) and format (0x40) display switches.
    const uint8_t f = ge->tmpl ? ge->tmpl->outlineFlags : 0;
    return outlineStatus(ge, code, f & 0x20, f & 0x40);
  }
  return baseStatus(ge, code);
}

int ge_cmd_status(GE* ge, const char* labelKey, int refreshKey, int* type, int command, char* label, int room) {
  refresh(ge, refreshKey);
  if (command != -1) {
    // With a first index of 3000, command 3024 becomes code 24. A command below the first index
    // gives a negative code and status 0.
    const int code = command - cache.start;
    if (type) *type = ge_cmd_type(code);
    return code < 0 ? 0 : geCommandCodeStatus(ge, code);
  }
  std::string text;
  if (labelKey && std::strcmp(labelKey, "%Zoom%") == 0) {
    text = geZoomLabel(ge);
  } else if (labelKey && std::strcmp(labelKey, "@GR_MENU_COMBO_FONT_FACE@") == 0) {
    // The font number is checked against the table's length and for an empty slot before use;
    // otherwise the label is empty.
    text = cache.font >= 0 && cache.font < ge->fontCount && ge->fonts[cache.font] ? ge->fonts[cache.font] : "";
  } else if (labelKey && std::strcmp(labelKey, "%FontSize%") == 0) {
    text = cache.size >= 0 ? std::to_string(cache.size / 10000) : "";
  } else {
    if (type) *type = ge_cmd_type(-1);
    return 0;
  }
  // A long text is cut to fit the room, terminator included. Without a buffer the status is still
  // 8.
  if (label && room > 0) std::snprintf(label, size_t(room), "%s", text.c_str());
  return 8;
}

extern "C" int GECmdStatus(const char* labelKey, int refreshKey, int* type, int command, char* label, int room) {
  // When the calling task's top process has no graphic, the answer is 0 and neither type nor label
  // is written.
  GE* ge = KvGetGFXfromPID(RuveTopPidFromPid(RuveMyPid()));
  return ge ? ge_cmd_status(ge, labelKey, refreshKey, type, command, label, room) : 0;
}
