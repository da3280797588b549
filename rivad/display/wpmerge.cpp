// Mail merge. The data document's main flow is copied into the glossary "Merge$";
// its first table's first row gives the field names, every further row a record.
// A merge field finds its column once (mergeColumn) and, per record, takes the
// cell's beads as its value; its options move the record it reads (-rowOffset) or
// the run's record (-rowAdvance). Errors become the value "ERROR: <text>".
#include "wpmerge.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "dscache.h"
#include "dsmain.h"
#include "dsprint.h"
#include "errcodes.h"
#include "fmmain.h"
#include "fmrefs.h"
#include "kvtaskmem.h"
#include "wpapp.h"
#include "wpattrs.h"
#include "wpbead.h"
#include "wpcompile.h"
#include "wpexecute.h"
#include "wpgloss.h"
#include "wpmarks.h"
#include "wpmaterial.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wpassert.h"
#include "wppara.h"
#include "wpput.h"
#include "wpread.h"
#include "wptable.h"
#include "wpundo.h"
#include "wpwords.h"
#include "xlt.h"

namespace {

constexpr const char* kGlossary = "Merge$";
constexpr int kMergeField = 15;

void setError(WPX* wp, const std::string& text, const std::string& context) {
  std::snprintf(wp->errorText, sizeof wp->errorText, "%s", text.c_str());
  std::snprintf(wp->errorContext, sizeof wp->errorContext, "%s", context.c_str());
}

bool isMergeField(WPX* wp, int b) {
  return b > 0 && b < wp->numBeads && WpClassOf(wp, b) == ED_FIELD_START &&
         WpBead<EdFieldStartBead>(wp, b)->fieldType == kMergeField;
}

// A cell's content range: its first bead at offset 0 to the end of the bead before
// its last paragraph mark (or up to and including that mark with usePara, and
// always when the mark is the cell's first bead). Empty when it would end before
// it starts.
bool cellRange(WPX* wp, int first, int cellEnd, bool usePara, WpRange* out) {
  int para = cellEnd;
  while (para > first && WpClassOf(wp, para) != ED_PARAGRAPH) --para;
  // A cell without a paragraph mark is treated as if its last bead were one. With beads 10 to 12
  // and the mark at 12, last becomes 11, or 12 with usePara; a cell that holds just the mark at 10
  // gives last 9 without usePara, which is the empty case.
  if (WpClassOf(wp, para) != ED_PARAGRAPH) para = cellEnd;
  int last = para;
  if (!usePara || para == first) last = para - 1;
  if (usePara && para == first) last = para;
  if (last < first) return false;
  *out = WpRange{{first, 0}, {last, edBeadEnd(wp, last)}};
  return true;
}

struct MergeOptions {
  int rowOffset = 0, rowAdvance = 0;
  bool usePara = false;
};

// The options from argument 2 on; false when a numeric option lacks its number.
bool parseOptions(const EdFieldStartBead* f, MergeOptions* o) {
  for (int k = 2; k < f->numArgs; ++k) {
    const char* a = EdFieldArg(f, k);
    if (!a) continue;
    const bool offset = std::strcmp(a, "-rowOffset") == 0, advance = std::strcmp(a, "-rowAdvance") == 0;
    if (offset || advance) {
      // The argument after the option is taken as its number whatever it looks like, so
      // "-rowOffset" "-1" steps back one row; text without digits counts as 0.
      const char* n = k + 1 < f->numArgs ? EdFieldArg(f, k + 1) : nullptr;
      if (!n) return false;
      (offset ? o->rowOffset : o->rowAdvance) = int(std::strtol(n, nullptr, 10));
      ++k;
    } else if (std::strcmp(a, "-usePara") == 0) {
      o->usePara = true;
    }
  }
  return true;
}

// Steps the row by n rows of its table (backwards for a negative n); 0 once it
// runs off the table.
int stepRows(WPX* wp, int row, int n) {
  for (; row && n > 0; --n) row = WpFindNextRowInTable(wp, row);
  for (; row && n < 0; ++n) row = WpFindPrevRowInTable(wp, row);
  return row;
}

EdBead** oneText(WPX* wp, const std::string& text) {
  EdBead* bead = EDBeadAllocMbText(wp, text.c_str());
  return WpValueList(wp, &bead, 1);
}

}  // namespace

int WpInsertWpFileInGlossary(WPX* wp, const char* glossaryName, const char* path) {
  WPX* src = WpAllocGlobalStuct(wp->task, 0);
  EdInitPooledAttrs(src);
  WpReadInfo info;
  const int status = WpReadDocFile(path, src, &info);
  if (info.fileLocked) WpUnlockFile(src, &info);
  // The pooled attributes move to wp before any bead is copied and before src is cleaned, because
  // the copies are beads of wp and outlive src.
  EdTransferPooledAttrsToWP(wp, src);
  if (status == 0) {
    int from = 0, to = 0;
    for (int b = 1; b < src->numBeads; ++b) {
      // Only the first flow counts, and its markers stay out: with the start at bead 4 and the end
      // at 9, beads 5 to 8 are copied.
      if (!from && src->beads[b]->beadClass == ED_FLOW_START) from = b + 1;
      if (from && src->beads[b]->beadClass == ED_FLOW_END) {
        to = b;
        break;
      }
    }
    std::vector<EdBead*> copies;
    for (int b = from; b && b < to; ++b) copies.push_back(edCopyBead(wp, src->beads[b]));
    copies.push_back(nullptr);
    WpCreateGlossary(wp, copies.data(), glossaryName);
  }
  WpCleanDocStruct(src);
  WpUndoClear(src);
  TaskFree(wp->task, src);
  return status;
}

int wpGetMergeHeaderRow(WPX* wp, const char* glossaryName) {
  const int g = EdFindGlossaryByName(wp, glossaryName);
  if (!g) return 0;
  const int end = EdGetMatchingMarker(wp, g);
  if (end <= g) WPAsserter("wpmerge", 1);
  for (int b = g + 1; b < end; ++b)
    if (WpClassOf(wp, b) == ED_ROW_START) return b;
  return 0;
}

void wpSetMergeTagName(WPX*, int n, char* buffer) { std::snprintf(buffer, 32, "$$MergeField-%d$$", n); }

namespace {

int tagRange(WPX* wp, int first, int last, int counter) {
  for (int b = first; b && b <= last && b < wp->numBeads; b = WpNextVisibleBead(wp, b)) {
    if (WpClassOf(wp, b) != ED_FIELD_START) continue;
    if (WpBead<EdFieldStartBead>(wp, b)->numArgs == 0) b = EdCompileField(wp, b);
    if (!isMergeField(wp, b)) continue;
    char name[32];
    wpSetMergeTagName(wp, ++counter, name);
    WpAddNamedMark(wp, name, b, 0);
  }
  return counter;
}

}  // namespace

int WpSetMergeFieldTags(WPX* wp) {
  int n = 0;
  for (int b = 1; b < wp->numBeads; ++b)
    if (WpClassOf(wp, b) == ED_FLOW_START) {
      const int end = EdGetMatchingMarker(wp, b);
      n = tagRange(wp, b + 1, end - 1, n);
      break;
    }
  // Numbering goes on from the main flow: with three merge fields there and one in a header, the
  // header's field is tag 4. WpMergeOneRecord fills the fields in this order, which matters for
  // -rowAdvance.
  for (int kind : {ED_HDRFTR_START, ED_FOOTNOTE_START})
    for (int b = 1; b < wp->numBeads; ++b)
      if (WpClassOf(wp, b) == kind) {
        const int end = EdGetMatchingMarker(wp, b);
        n = tagRange(wp, b + 1, end - 1, n);
        b = std::max(b, end);
      }
  return n;
}

namespace {

// Looked up by name each time, because replacing a field's value can change the bead numbers; 0
// when the mark does not exist.
int taggedBead(WPX* wp, int n) {
  char name[32];
  wpSetMergeTagName(wp, n, name);
  const WpNamedMark* m = WpGetNamedMark(wp, name);
  return m ? m->loc.bead : 0;
}

}  // namespace

int WpMergeInit(WPX* wp, const char* path, int* tagCount, int* firstRow) {
  *tagCount = 0;
  *firstRow = 0;
  if (const int status = WpInsertWpFileInGlossary(wp, kGlossary, path); status != 0) return status;
  const int header = wpGetMergeHeaderRow(wp, kGlossary);
  if (!header) {
    // The glossary is left in place on this way out; WpMergeTerminate deletes it, and WpMergePrint
    // calls that after a failed start too.
    setError(wp, XLT("Does not appear to contain Merge Data table"), path);
    return 1;
  }
  // The header cells' texts, without each cell's last paragraph mark.
  std::vector<std::string> names;
  const int cells = WpNumCellsInRow(wp, header + 1);
  for (int c = 0; c < cells; ++c) {
    int first = 0, last = 0;
    WpFindNthCellBeads(wp, header, c, &first, &last);
    WpRange r;
    // An empty cell still adds an empty name, so that the index in names stays the column number.
    names.push_back(cellRange(wp, first, last, false, &r) ? edGetRawText(wp, r, true, false) : std::string());
  }
  *firstRow = WpFindNextRowInTable(wp, header);
  *tagCount = WpSetMergeFieldTags(wp);
  for (int n = 1; n <= *tagCount; ++n) {
    const int b = taggedBead(wp, n);
    if (!isMergeField(wp, b)) continue;
    const char* name = EdFieldArg(WpBead<EdFieldStartBead>(wp, b), 1);
    // The first equal name wins and the comparison is exact: with the header "Name", "City",
    // "City" a field for "City" gets column 1. Without a match -1 is stored, and
    // WpEvaluateMergeField reports it when it reads a record.
    int column = -1;
    for (size_t i = 0; name && i < names.size() && column < 0; ++i)
      if (names[i] == name) column = int(i);
    auto* copy = static_cast<EdFieldStartBead*>(edCopyBead(wp, wp->beads[b]));
    copy->block[WP_FLD_MERGE_COLUMN] = column;
    edReplaceBead(wp, b, copy);
  }
  return 0;
}

int WpMergeNumRecords(WPX* wp) {
  int n = 0;
  const int header = wpGetMergeHeaderRow(wp, kGlossary);
  for (int r = header ? WpFindNextRowInTable(wp, header) : 0; r; r = WpFindNextRowInTable(wp, r)) ++n;
  return n;
}

int WpEvaluateMergeField(WPX* wp, int f, int* row) {
  if (!isMergeField(wp, f)) return 0;
  WpTextAttrs attrs{};
  uint32_t flags = 0;
  EdBead** value = nullptr;
  std::string error;
  int status = 0;
  if (*row == 0) {
    value = WpValueList(wp, nullptr, 0);
  } else {
    WpGetFieldValueAttrs(wp, f, &attrs, &flags);
    const auto* field = WpBead<EdFieldStartBead>(wp, f);
    MergeOptions o;
    if (!parseOptions(field, &o)) error = XLT("Missing a numeric argument");
    if (error.empty() && WpGetFieldTextStyle(wp, f, &attrs, &flags) != 0)
      error = XLT("Missing a text style name");
    if (error.empty()) {
      // The row read is stepped from the starting row by both options together. From record 3,
      // -rowAdvance 1 with -rowOffset -2 moves the run to record 4 and reads record 2. From the
      // last record, -rowAdvance 1 with -rowOffset -1 ends the run but still reads the last
      // record, which stepping on from a row of 0 could not.
      const int started = *row;
      *row = stepRows(wp, *row, o.rowAdvance);
      const int local = stepRows(wp, started, o.rowAdvance + o.rowOffset);
      const int header = wpGetMergeHeaderRow(wp, kGlossary);
      const int column = field->block[WP_FLD_MERGE_COLUMN];
      // Running off the table by -rowAdvance alone gives an empty value; with an offset the field
      // asked for a certain record, and its lack is an error. The header row holds names, so
      // stepping back onto it counts as not found as well.
      if (!local && o.rowOffset == 0) {
        value = WpValueList(wp, nullptr, 0);
      } else if (!local || local == header) {
        error = XLT("Record not found");
      } else if (column < 0) {
        error = XLT("Specified field name not in data table");
        // Of the errors here, this one and the short row also return status 1, which ends a print
        // run; the others show up in the field's value only.
        setError(wp, XLT("Field name not in Merge Data table"), EdFieldArg(field, 1) ? EdFieldArg(field, 1) : "");
        status = 1;
      } else if (WpNumCellsInRow(wp, local + 1) <= column) {
        error = XLT("Short row in data table");
        char text[200];
        std::snprintf(text, sizeof text, "%s %d %s", XLT("Merge Data table row"), WpRowNumOfBead(wp, local + 1),
                      XLT("is too short"));
        setError(wp, text, "");
        status = 1;
      } else {
        int first = 0, last = 0;
        WpFindNthCellBeads(wp, local, column, &first, &last);
        WpRange r;
        EdBead** beads = cellRange(wp, first, last, o.usePara, &r) ? WpRangeToBeadArray(wp, r) : nullptr;
        // The range is asked for again to tell an empty cell, where no beads are expected, from a
        // range that gave none.
        if (cellRange(wp, first, last, o.usePara, &r) && !beads) WPAsserter("wpmerge", 2);
        const int para = WpFindSafeParaBeadOfPara(wp, f);
        // Paragraph marks from the data are replaced by copies of the mark of the paragraph the
        // field stands in, so that the value takes that paragraph's form instead of the data
        // table's.
        for (int i = 0; beads && beads[i]; ++i)
          if (beads[i]->beadClass == ED_PARAGRAPH) {
            if (!para) WPAsserter("wpmerge", 3);
            EdFreeBead(wp, beads[i]);
            beads[i] = edCopyBead(wp, wp->beads[para]);
          }
        value = beads ? beads : WpValueList(wp, nullptr, 0);
        bool plain = true;
        for (int i = 0; value[i]; ++i) plain &= value[i]->beadClass == ED_TEXT;
        if (!plain)
          if (char* refusal = WpInsertBeadsErrors(wp, value, WpLoc{f, 0})) {
            error = refusal;
            std::free(refusal);
            WpFreeValueList(wp, value, true);
            value = nullptr;
          }
      }
    }
  }
  if (!error.empty()) {
    if (value) WpFreeValueList(wp, value, true);
    value = oneText(wp, std::string(XLT("ERROR: ")) + error);
    flags = 0;
    attrs = WpTextAttrs{};
    WpFieldErrorAttrs(wp, &flags, &attrs);
  }
  WpSetFieldValueAttrs(wp, value, &attrs, flags);
  WpReplaceFieldValue(wp, f, value);
  WpFreeValueList(wp, value, false);
  // The record's value is the field's value now: a field read in out of date would
  // otherwise be evaluated again, outside the merge, before the document is saved or
  // printed, and lose it.
  WpSetFieldFlag(wp, f, ED_FLD_OUTDATED, false);
  return status;
}

int WpMergeOneRecord(WPX* wp, int tagCount, int* row) {
  int status = 0;
  // All tagged fields share one row, so a -rowAdvance in tag 2 moves the record for tags 3 and up.
  // A failing field does not stop the loop; the later ones are still filled.
  for (int n = 1; n <= tagCount; ++n) {
    const int b = taggedBead(wp, n);
    if (!isMergeField(wp, b)) continue;
    if (const int s = WpEvaluateMergeField(wp, b, row); s != 0) status = s;
  }
  // This step comes on top of a field's own: one field with -rowAdvance 1 makes each pass use up
  // two records.
  if (*row) *row = WpFindNextRowInTable(wp, *row);
  return status;
}

bool WpMergeRecordNum(WPX* wp, int tagCount, int n) {
  const int header = wpGetMergeHeaderRow(wp, kGlossary);
  if (n < 1 || !header) return false;
  int row = stepRows(wp, header, n);
  if (!row) return false;
  return WpMergeOneRecord(wp, tagCount, &row) == 0;
}

void WpMergeTerminate(WPX* wp, int tagCount) {
  for (int n = 1; n <= tagCount; ++n) {
    char name[32];
    wpSetMergeTagName(wp, n, name);
    const int b = taggedBead(wp, n);
    if (isMergeField(wp, b)) {
      // Brings back the flag WpEvaluateMergeField cleared, so the last record's values count as
      // out of date once the merge is over. The bead has to be looked up before its mark is
      // deleted.
      WpBead<EdFieldStartBead>(wp, b)->fieldFlags |= ED_FLD_OUTDATED;
      wp->fieldsNeedEvaluation = true;
    }
    WpDeleteNamedMark(wp, name);
  }
  WpDeleteGlossary(wp, kGlossary);
}

int WpMergePrint(WPX* wp, WpPrintRequest* request) {
  if (!request || request->mergeSource.empty()) return 1;
  const char* path = request->mergeSource.c_str();
  const int fd = ::open(path, O_RDONLY);
  if (fd < 0) {
    const int code = ErrnoErr();
    setError(wp, "", path);
    return code;
  }
  ::close(fd);
  wp->mergeNextStep = true;
  WpUndoStart(wp, "merge print");
  DsDisplay* d = DsState(wp);
  const bool codesShown = d->fieldCodes;
  if (codesShown) {
    d->fieldCodes = false;
    FmBeadsChanged(wp, 1, wp->numBeads - 1);
  }
  int tags = 0, row = 0;
  int status = WpMergeInit(wp, path, &tags, &row);
  if (status == 0) {
    WpProcessAllActionItems(wp);
    while (row) {
      // Kept to notice a run that stands still: at record 2 a -rowAdvance -1 goes back to record 1
      // and the step to the next record returns to 2, so the same page would be printed forever.
      const int before = row;
      // The record's values are laid out for the page pass only: nothing is drawn
      // while they go in.
      d->mergeFormatting = true;
      const int filled = WpMergeOneRecord(wp, tags, &row);
      WpPrintPrep(wp);
      FmFormatDoc(wp);
      d->mergeFormatting = false;
      DsTossCache(wp);
      // The page is printed before the fill status is looked at, so a record with a short row
      // comes out with its ERROR text and then ends the run.
      if ((status = WpPrintDoc(wp, request)) != 0) break;
      if ((status = filled) != 0) break;
      if (row == before) {
        setError(wp, XLT("Infinite loop accessing Merge Data records"), "");
        status = 1;
        break;
      }
    }
  }
  // Reached on every way out of the loop and after a failed WpMergeInit, where tags is 0 and just
  // the glossary is left to delete.
  WpMergeTerminate(wp, tags);
  if (codesShown) d->fieldCodes = true;
  FmBeadsChanged(wp, 1, wp->numBeads - 1);
  WpUndoEnd(wp, "merge print");
  wp->mergeNextStep = false;
  return status;
}
