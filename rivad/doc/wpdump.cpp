// Developer dumps of beads, instances, the instance cache and the host's tasks.
// Bead dumps go to standard output when KvDumpStdout or the user preference of
// that name is set, else to "/tmp/wpdump.log" (appended); the others always go to
// standard output. START beads indent what follows by one tab, END beads take it
// back; a row's cells are indented by two tabs, their CELL_END beads by one.
#include "wpdump.h"

#include <climits>
#include <cstring>
#include <string>

#include "kvtasks.h"
#include "ofruntime.h"
#include "wpapp.h"
#include "wpbead.h"

extern "C" {
// Holds the choice of instance between dumps: wpDumpGetWPX fills it and tests its magic again on
// later calls, WpDumpSetWPX replaces it, WpDumpResetWPX clears it so that the next dump chooses
// afresh.
WPX* WPGLOBAL_DUMP = nullptr;
// Read again on each wpDumpFP call, so a change takes effect with the next bead dumped.
int KvDumpStdout = 0;
}

namespace {

FILE* gLog = nullptr;
// Shared by successive bead dumps: WpDumpBeadOne changes it and leaves it changed, and only
// WpDumpStructRange resets it. A bead dumped singly is therefore indented by whatever the dump
// before it left.
std::string gIndent;
constexpr size_t kMaxIndent = 49;

// Indexed by beadClass, so the order must follow the numeric values of the ED_ classes. A null
// entry (0 and 19 here) makes WpDumpBeadOne report the class as unknown. The names omit "ED_",
// which the print formats add.
constexpr const char* kClassNames[ED_LAST_CLASS + 1] = {
    nullptr, "TEXT", "PARAGRAPH", "STYLE", "BITMAP", "OBJECT", "COLUMN_BREAK", "PAGE_BREAK",
    "MARKER", "ERROR", "CELL_END", "ROW_START", "SECTION", "SERIES", "FIELD_SPLIT", "EQUATION",
    "DOCVAR", "COLOR", "GRAPHICS", nullptr, "FIELD_START", "FIELD_END", "STYLE_START",
    "STYLE_END", "GROUP_START", "GROUP_END", "FOOTNOTE_START", "FOOTNOTE_END", "HDRFTR_START",
    "HDRFTR_END", "GLOSSARY_START", "GLOSSARY_END", "FLOW_START", "FLOW_END", "DOCVARS_START",
    "DOCVARS_END", "DOCUMENT_START", "DOCUMENT_END",
};

// Null has to be ruled out before the magic is read.
bool valid(const WPX* wp) { return wp && wp->magic == WPX_MAGIC; }

void indentMore(int tabs) {
  while (tabs-- > 0 && gIndent.size() < kMaxIndent) gIndent.push_back('\t');
}
void indentLess() {
  if (!gIndent.empty()) gIndent.pop_back();
}

// ED_ROW_START and ED_CELL_END are left out of these two lists because WpDumpBeadOne moves the
// indent for them by other amounts. A class added to isStart needs its partner in isEnd, or the
// indent drifts.
bool isStart(int c) {
  return c == ED_FIELD_START || c == ED_STYLE_START || c == ED_GROUP_START ||
         c == ED_FOOTNOTE_START || c == ED_HDRFTR_START || c == ED_GLOSSARY_START ||
         c == ED_FLOW_START || c == ED_DOCVARS_START || c == ED_DOCUMENT_START;
}
bool isEnd(int c) {
  return c == ED_FIELD_END || c == ED_STYLE_END || c == ED_GROUP_END || c == ED_FOOTNOTE_END ||
         c == ED_HDRFTR_END || c == ED_GLOSSARY_END || c == ED_FLOW_END || c == ED_DOCVARS_END ||
         c == ED_DOCUMENT_END;
}

// Levels up to 32 are shown exactly and deeper ones by range: 5 gives "{5}", 33 gives "{32+}", 64
// gives "{64+}" and 200 gives "{128+}". Level 0, outside any field, adds nothing to the line.
std::string levelTag(int level) {
  if (level == 0) return "";
  if (level <= 32) {
    std::string tag(1, '{');
    tag += std::to_string(level);
    tag += '}';
    return tag;
  }
  if (level < 64) return "{32+}";
  if (level < 128) return "{64+}";
  return "{128+}";
}

// The results go to "%s" in printf formats, where a null pointer is undefined behaviour.
const char* nameOrEmpty(const char* s) { return s ? s : ""; }

// The name a class shows between quotation marks, for the classes that show one.
const char* shownName(const EdBead* b) {
  // Null and empty mean different things to the caller: null prints the class alone, while an
  // empty name still prints as ''. The casts rely on beadClass matching the bead's real type.
  switch (b->beadClass) {
    case ED_STYLE:
      return nameOrEmpty(static_cast<const EdStyleBead*>(b)->attrs->styleName);
    case ED_BITMAP:
      return nameOrEmpty(static_cast<const EdBitmapBead*>(b)->name);
    case ED_OBJECT:
      return static_cast<const EdObjectBead*>(b)->name;
    case ED_MARKER:
      return static_cast<const EdMarkerBead*>(b)->name;
    case ED_SERIES:
      return static_cast<const EdSeriesBead*>(b)->name;
    case ED_DOCVAR:
      return nameOrEmpty(static_cast<const EdDocVarBead*>(b)->name);
    case ED_COLOR:
      return nameOrEmpty(static_cast<const EdColorBead*>(b)->def.name);
    case ED_GRAPHICS:
      return static_cast<const EdGraphicsBead*>(b)->name;
    case ED_HDRFTR_START:
      return static_cast<const EdNamedStartBead*>(b)->name;
    case ED_GLOSSARY_START:
      return static_cast<const EdGlossaryStartBead*>(b)->name;
    default:
      return nullptr;
  }
}

// Both ends are inclusive, and the slot number serves as the printed index.
void dumpArraySlots(EdBead* const* array, int first, int last) {
  for (int i = first; i <= last; ++i)
    if (array[i]) WpDumpBeadOne(array[i], i);
}

}  // namespace

// Keeps to one instance across calls: the remembered one while its magic holds, otherwise instance
// 0, which is then remembered. Null means that nothing usable was found and a message has already
// gone to standard output.
WPX* wpDumpGetWPX() {
  if (WPGLOBAL_DUMP) {
    if (valid(WPGLOBAL_DUMP)) return WPGLOBAL_DUMP;
    std::fputs("Current Dumper wpP is stale, being reset\n", stdout);
    WPGLOBAL_DUMP = nullptr;
  }
  if (WpNumWPX() == 0) {
    std::fputs("There are no WPX structures!\n", stdout);
    return nullptr;
  }
  WPX* wp = WpFetchWPX(0);
  if (!valid(wp)) {
    std::fputs("WPX structure 0 seems to be invalid!\n", stdout);
    return nullptr;
  }
  WPGLOBAL_DUMP = wp;
  // Printed only when the choice is made; later calls return the remembered instance before
  // reaching this.
  if (WpNumWPX() > 1) std::printf("Multiple WPX's; using '%s' \n", wp->name ? wp->name : "");
  return wp;
}

// A rejected pointer leaves the earlier choice in force.
void WpDumpSetWPX(WPX* wp) {
  if (valid(wp))
    WPGLOBAL_DUMP = wp;
  else
    std::fputs("Passed wpP does not look like a real wpP; ignored\n", stdout);
}

void WpDumpResetWPX() { WPGLOBAL_DUMP = nullptr; }

FILE* wpDumpFP() {
  // Any non-empty preference text selects standard output, so even "0" does.
  const char* pref = UPbyName("KvDumpStdout");
  if (KvDumpStdout || (pref && *pref)) return stdout;
  // The log is reopened on every call that uses it; append mode keeps the lines written before.
  // After a failed open gLog is null, so the next call simply tries again.
  if (gLog) std::fclose(gLog);
  gLog = std::fopen("/tmp/wpdump.log", "a");
  if (!gLog) {
    std::fputs("wpDumpFP: Could not open output file.  Will use stdout.\n", stdout);
    return stdout;
  }
  return gLog;
}

// Prints the bead's line between two changes of gIndent: closing beads take their tab back before
// printing, opening beads add theirs afterwards, so a START and its END line up. Beads must be
// dumped in document order for the nesting to come out right.
void WpDumpBeadOne(const EdBead* b, int index) {
  FILE* fp = wpDumpFP();
  if (!b) {
    std::fputs("*** NULL bead passed ***\n", fp);
    std::fflush(fp);
    return;
  }
  int c = b->beadClass;
  if (isEnd(c) || c == ED_CELL_END) indentLess();
  std::string tag = EdInTable(b) ? "[T]" : "";
  std::string level = levelTag(EdFieldLevel(b));
  // The range is tested before the table is indexed, so a damaged class number is reported instead
  // of read past the table.
  bool known = c >= 1 && c <= ED_LAST_CLASS && kClassNames[c];
  if (!known) {
    std::fprintf(fp, "%6d %s%s%s *** UNKNOWN (type %d) ***\n", index, gIndent.c_str(),
                 tag.c_str(), level.c_str(), c);
  } else if (c == ED_CELL_END) {
    // This flag also decides below whether the indent returns to the level of the row.
    bool lastCell = static_cast<const EdCellEndBead*>(b)->cellFlags & ED_CELL_LASTINROW;
    std::fprintf(fp, "%6d %s%s%s%sED_CELL_END\n", index, gIndent.c_str(), tag.c_str(),
                 lastCell ? "[L]" : "", level.c_str());
  } else if (c == ED_ROW_START) {
    auto* r = static_cast<const EdRowStartBead*>(b);
    std::fprintf(fp, "%6d %s%s%s%sED_ROW_START (table %u)\n", index, gIndent.c_str(),
                 tag.c_str(), r->heading ? "[H]" : "", level.c_str(), r->tableId);
  } else {
    std::fprintf(fp, "%6d %s%s%s", index, gIndent.c_str(), tag.c_str(), level.c_str());
    if (c == ED_TEXT) {
      std::fprintf(fp, "ED_TEXT \"%s\"\n", EdBeadText(static_cast<const EdTextBead*>(b)));
    } else if (c == ED_PARAGRAPH) {
      const WpParaRec* r = static_cast<const EdParagraphBead*>(b)->attrs;
      static constexpr const char* kFrames[] = {"FrmTypeINHERIT", "FrmTypeNONE", "FrmTypeLOCAL"};
      // Frame types 0 to 2 index kFrames; a larger value prints a blank.
      std::fprintf(fp, "ED_PARAGRAPH '%s' %s\n", nameOrEmpty(r->styleName),
                   r->frame.frameType <= 2 ? kFrames[r->frame.frameType] : " ");
    } else if (c == ED_FIELD_START) {
      bool picture = static_cast<const EdFieldStartBead*>(b)->fieldFlags2 & ED_FLD2_PICTURE;
      // A field start takes two output lines, the second blank unless the picture flag is set.
      std::fprintf(fp, "ED_FIELD_START\n %s\n", picture ? "picture" : "");
    } else if (const char* name = shownName(b)) {
      std::fprintf(fp, "ED_%s '%s'\n", kClassNames[c], name);
    } else {
      std::fprintf(fp, "ED_%s\n", kClassNames[c]);
    }
  }
  if (isStart(c)) indentMore(1);
  // Traced from one tab: ROW_START prints at 1 and leaves 3, so cell contents print at 3. A
  // CELL_END drops to 2, prints, and goes back to 3 for the next cell; the last one prints at 2
  // and drops to 1, where the row began.
  if (c == ED_ROW_START) indentMore(2);
  if (c == ED_CELL_END) {
    if (static_cast<const EdCellEndBead*>(b)->cellFlags & ED_CELL_LASTINROW)
      indentLess();
    else
      indentMore(1);
  }
  std::fflush(fp);
}

void WpDumpStructOne(WPX* wp, int index) {
  if (!valid(wp)) return;
  FILE* fp = wpDumpFP();
  // Index 0 is accepted here, although the range dumps start at 1.
  if (index < 0 || index >= wp->numBeads) {
    std::fputs("*** There are not that many beads in this array ***\n", fp);
  } else if (!wp->beads[index]) {
    std::fprintf(fp, "*** ERROR: Bead %d is NULL! ***\n", index);
  } else {
    WpDumpBeadOne(wp->beads[index], index);
  }
  std::fflush(fp);
}

// Returns 0 after a dump and -1 for a null instance or one without beads. A non-null instance with
// the wrong magic gets past the assertion as far as the heading line, but WpDumpStructOne then
// refuses each of its beads.
int WpDumpStructRange(WPX* wp, int first, int last) {
  if (!valid(wp)) {
    badAssert("pgms/wp/wpdump", 571);
    if (!wp) return -1;
  }
  FILE* fp = wpDumpFP();
  std::fprintf(fp, "wpP = %lx  %ld.  Number beads = %d  Flow Start - End = %d, %d\n",
               static_cast<unsigned long>(reinterpret_cast<uintptr_t>(wp)),
               static_cast<long>(reinterpret_cast<intptr_t>(wp)), wp->numBeads, wp->flowStart,
               wp->flowEnd);
  // Slot 0 is not counted as a bead, so a count of 1 still means an empty document.
  if (wp->numBeads <= 1 || !wp->beads) {
    std::fputs("*** There are no beads in this array ***\n", fp);
    std::fflush(fp);
    return -1;
  }
  // With 10 beads, a request for -5 to 50 becomes 1 to 9. If first ends up beyond last, only the
  // heading is printed and the result is still 0.
  if (first < 1) first = 1;
  if (last > wp->numBeads - 1) last = wp->numBeads - 1;
  // Drops any nesting left over from an earlier dump, notably one that stopped inside an open
  // START.
  gIndent.assign(1, '\t');
  for (int i = first; i <= last; ++i) WpDumpStructOne(wp, i);
  std::fflush(fp);
  return 0;
}

void WpDumpStructAll(WPX* wp) {
  if (!valid(wp)) badAssert("pgms/wp/wpdump", 494);
  if (wp) WpDumpStructRange(wp, 1, wp->numBeads - 1);
}

int WpDumpRange(int first, int last) {
  WPX* wp = wpDumpGetWPX();
  return wp ? WpDumpStructRange(wp, first, last) : -1;
}

void WpDumpAll() {
  if (WPX* wp = wpDumpGetWPX()) WpDumpStructAll(wp);
}

void WpDumpOne(int index) {
  if (WPX* wp = wpDumpGetWPX()) WpDumpStructOne(wp, index);
}

namespace {

// Slots first..last of a separate array, read only up to its terminator, after
// the reports of a none or an empty array.
void dumpArray(EdBead* const* array, int first, int last) {
  // A current instance is required even though the array is passed separately; without one, only
  // the message of wpDumpGetWPX appears.
  if (!wpDumpGetWPX()) return;
  FILE* fp = wpDumpFP();
  if (!array) {
    std::fputs("*** NULL array passed ***\n", fp);
  } else if (!array[0]) {
    std::fputs("*** There are no beads in this array ***\n", fp);
  } else {
    // n becomes the number of leading beads, capped at last + 1. For three beads and last =
    // INT_MAX it is 3, giving slots 0 to 2; for last = 1 it is 2, giving slots 0 and 1.
    int n = 0;
    while (array[n] && n <= last) ++n;
    dumpArraySlots(array, first < 0 ? 0 : first, last < n ? last : n - 1);
  }
  std::fflush(fp);
}

}  // namespace

void WpDumpArrayAll(EdBead* const* array) { dumpArray(array, 0, INT_MAX); }

void WpDumpArrayRange(EdBead* const* array, int first, int last) { dumpArray(array, first, last); }

void WpDumpFieldStartBead(const EdBead* b) {
  FILE* fp = wpDumpFP();
  if (!b || b->beadClass != ED_FIELD_START) {
    // A null bead is reported as class 0.
    std::fprintf(fp, "Passed bead is class %d, not Field Start\n", b ? b->beadClass : 0);
    std::fflush(fp);
    return;
  }
  auto* f = static_cast<const EdFieldStartBead*>(b);
  std::fprintf(fp, "Field Start bead: %d args, buffer is %d bytes\n", f->numArgs, f->bufLen);
  // The argument text lies directly behind the fixed part of the bead, and argOffsets count from
  // there.
  const char* buf = reinterpret_cast<const char*>(f + 1);
  // numArgs is capped at the size limit of the offset table before it is used to index it.
  int nargs = f->numArgs < ED_MAX_FIELD_ARGS ? f->numArgs : ED_MAX_FIELD_ARGS;
  for (int a = 0; a < nargs; ++a) {
    int off = f->argOffsets[a];
    std::fprintf(fp, "   offset[%3d] = ", off);
    // Stops at the terminator or at bufLen, whichever comes first. An offset that is negative or
    // beyond the buffer prints just the closing '\0'; the text "ab" prints as 'a''b''\0'.
    for (int i = off; i >= 0 && i < f->bufLen && buf[i]; ++i) std::fprintf(fp, "'%c'", buf[i]);
    std::fputs("'\\0'\n", fp);
  }
  std::fflush(fp);
}

void WpDumpFieldStart(int index) {
  WPX* wp = wpDumpGetWPX();
  // An index outside 1 to numBeads - 1 prints nothing, whereas a null slot inside it is reported
  // by the callee.
  if (wp && index >= 1 && index < wp->numBeads) WpDumpFieldStartBead(wp->beads[index]);
}

// A null instance ends after the assertion, but one with a wrong magic is still searched. The
// closing summary appears only if no null slot was found.
void WpNullBeads(WPX* wp) {
  if (!valid(wp)) {
    badAssert("pgms/wp/wpdump", 992);
    if (!wp) return;
  }
  FILE* fp = wpDumpFP();
  bool any = false;
  for (int i = 1; i < wp->numBeads; ++i)
    if (!wp->beads[i]) {
      std::fprintf(fp, "*** ERROR: Bead %d is NULL! ***\n", i);
      any = true;
    }
  if (!any) std::fprintf(fp, "Beads %d to %d are not NULL\n", 1, wp->numBeads - 1);
  std::fflush(fp);
}

void WpxDumpOne(WPX* wp) {
  std::printf("0x%lx  uid: %d  pid: %d  %s  '%s'\n",
              static_cast<unsigned long>(reinterpret_cast<uintptr_t>(wp)), wp->uid, wp->pid,
              wp->taskInstance ? "TASK" : "WPX", wp->name ? wp->name : "<no name>");
}

void WpxDumpInfo() {
  if (WpNumWPX() == 0) std::fputs("There are no wpP structures\n", stdout);
  for (int i = 0; i < WpNumWPX(); ++i) WpxDumpOne(WpFetchWPX(i));
  std::fflush(stdout);
}

namespace {

// The short name the dumps show for an application kind.
struct KindName {
  int32_t kind;
  const char* name;
};
// N is deduced from the table, so entries can be added without keeping a count; a kind not listed
// yields other.
template <size_t N>
const char* kindName(const KindName (&table)[N], int32_t kind, const char* other) {
  for (const KindName& k : table)
    if (k.kind == kind) return k.name;
  return other;
}

}  // namespace

void WpDumpInstanceOne(const WpInstanceCacheEntry* e) {
  // An unused slot is recognised by its reference count alone, and its remaining fields are not
  // shown.
  if (e->refCnt == 0) {
    std::printf("cacheId: %d  refCnt: 0  [EMPTY SLOT]\n", e->cacheId);
    std::fflush(stdout);
    return;
  }
  static constexpr KindName kCacheKinds[] = {{WP_CACHE_WP, "WP"},   {WP_CACHE_GE, "GE"},
                                              {WP_CACHE_SS, "SS"},   {WP_CACHE_ME, "ME"},
                                              {WP_CACHE_HTML, "HTML"}};
  const char* kind = kindName(kCacheKinds, e->appKind, "???");
  std::printf("cacheId: %d  '%s'  lastUsed: %d  refCnt: %d  handle_uid: %d  obj:%s  [%s]\n",
              e->cacheId, e->name ? e->name : "NULL", e->lastUsed, e->refCnt, e->handleUid,
              e->isObject ? "yes" : "NO", kind);
  // Only these two kinds have a table to check the handle against. Leaving before the handle is
  // made means there is nothing to free on this path.
  if (e->appKind != WP_CACHE_WP && e->appKind != WP_CACHE_GE) return;
  // The lookups take a Kel value, so the stored uid is wrapped as an integer for them and freed
  // after both tests.
  KelData handle = KvMakeIntData(e->handleUid);
  if (e->appKind == WP_CACHE_WP && !KvWPXFromData(handle))
    std::fputs("   *** The above WPX is NOT in the WPX array!\n", stdout);
  if (e->appKind == WP_CACHE_GE && !KvGFXFromData(handle))
    std::fputs("   *** The above GFX is NOT in the GFX array!\n", stdout);
  KvFreeData(handle);
  std::fflush(stdout);
}

void WpDumpInstanceCache() {
  WPX* wp = wpDumpGetWPX();
  if (!wp) return;
  if (wp->numInstanceCache <= 0 || !wp->instanceCache)
    std::fputs("There is nothing in the instance cache\n", stdout);
  else
    for (int i = 0; i < wp->numInstanceCache; ++i) WpDumpInstanceOne(&wp->instanceCache[i]);
  std::fflush(stdout);
}

void WpDumpTask(int pid) {
  // A negative number is as illegal as one past the table.
  if (pid < 0 || pid >= MAX_PIDS) {
    std::printf("Pid %d: illegal number (MAX_PIDS = %d)\n", pid, MAX_PIDS);
    std::fflush(stdout);
    return;
  }
  const KvTask* t = TaskInfo(pid);
  if (!t) {
    std::printf("Pid %d: not in use\n", pid);
    std::fflush(stdout);
    return;
  }
  static constexpr KindName kTaskKinds[] = {
      {KV_APP_WP, "WP"}, {KV_APP_SS, "SS"}, {KV_APP_GE, "GE"}, {KV_APP_KEL, "KEL"}};
  const char* kind = kindName(kTaskKinds, t->appKind, "");
  // Negative means none; 0 is a valid pid and is printed.
  std::string master = t->master >= 0 ? "master: " + std::to_string(t->master) : "";
  std::string parasite = t->parasite >= 0 ? "parasite-pid: " + std::to_string(t->parasite) : "";
  char owns[64] = "";
  // A dialog is looked for only when the task has no window, so at most one of them is shown. With
  // neither, owns stays empty.
  if (int window = KelbFindWindow(pid))
    std::snprintf(owns, sizeof owns, "window: %d (%d)", window, KvFindLargeWindowId(window));
  else if (int dialog = KelbFindDialog(pid))
    std::snprintf(owns, sizeof owns, "dialog: %d", dialog);
  std::printf("Pid %d%s: %s '%s' uid: %d %s parent-uid %d %s %s %s\n", pid,
              pid == THIMpid() ? " [THIMpid] " : "", kind,
              t->name.empty() ? "NULL" : t->name.c_str(), t->uid, master.c_str(), t->parentUid,
              parasite.c_str(), owns, t->instance ? "Has WPX" : "");
  std::fflush(stdout);
}

void WpDumpTasks() {
  // Free pids are filtered out here, so the "not in use" line appears only when WpDumpTask is
  // called directly.
  for (int pid = 0; pid < MAX_PIDS; ++pid)
    if (TaskInfo(pid)) WpDumpTask(pid);
}
