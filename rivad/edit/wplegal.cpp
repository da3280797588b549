// The legality walk and its report.
#include "wplegal.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "errcodes.h"
#include "kvsafefile.h"
#include "ofruntime.h"
#include "wpbead.h"
#include "wpnames.h"
#include "xlt.h"

namespace {

// Used when the caller passes a maxErrors of 0 or less. One bead can report several errors, so the
// final count may pass the limit: the loop tests it between beads, not inside a check.
constexpr int kDefaultMaxErrors = 128;

// Appends one finished line to the list and to the report file. The array is regrown for the new
// line plus the closing null, so the list stays null-terminated after each call. The file is
// flushed per line, so a full disk shows up here as an error code; by then the line is already in
// the list.
int addLine(WPX* wp, WpLegalityState* st, const std::string& text) {
  std::string line = text + "\n";
  auto* copy = static_cast<char*>(TaskAlloc(wp->task, line.size() + 1));
  std::memcpy(copy, line.c_str(), line.size() + 1);
  st->lines = static_cast<char**>(TaskRealloc(wp->task, st->lines, size_t(st->numLines + 2) * sizeof(char*)));
  st->lines[st->numLines++] = copy;
  st->lines[st->numLines] = nullptr;
  if (st->report && (std::fputs(line.c_str(), st->report) == EOF || std::fflush(st->report) != 0))
    return ErrnoErr();
  return 0;
}

// The document part the walk has reached.
enum Part { NONE, DOC_STARTED, IN_STYLES, AFTER_STYLES, IN_FLOW, AFTER_FLOW, AFTER_DOC };

// The state machine behind the check. Its fields hold what the beads seen so far permit or still
// owe: textAllowed says whether text may stand here, while needPara and needSection are debts that
// a paragraph or section bead pays off. After an error the state is set as if the bead had been
// legal, so that one break does not make the beads behind it fail as well.
struct Walk {
  WPX* wp;
  WpLegalityState* st;
  bool checkFlags;
  // Once this is nonzero, error() reports nothing more and the bead loop ends.
  int status = 0;  // a report that could not be written
  Part part = NONE;
  bool inGlossary = false, inHdrFtr = false, inFootnote = false;
  bool textAllowed = false, needPara = false, needSection = false;
  bool inRow = false, lastCellSeen = false;
  int fieldDepth = 0, fieldSplits = 0;

  void error(int bead, const char* message) {
    if (status == 0) status = WpCheckDocumentLegalityError(wp, bead, message, true, st);
  }
  void error(int bead, const std::string& message) { error(bead, message.c_str()); }
  int cls(int i) const { return wp->beads[i]->beadClass; }

  // Works out the two flags from the bead in front and compares them with what bead i claims. It
  // reads beads[i - 1], so the caller handles bead 1 by itself and calls this from bead 2 on.
  void checkFlagsOf(int i) {
    const EdBead* b = wp->beads[i];
    const EdBead* prev = wp->beads[i - 1];
    bool in = EdInTable(b), prevIn = EdInTable(prev);
    if (b->beadClass == ED_ROW_START) {
      if (in) error(i, XLT("'inTable' flag claims bead is in table but Row Start beads are not considered to be in tables"));
    } else if (prev->beadClass == ED_ROW_START) {
      if (!in) error(i, XLT("'inTable' flag claims bead isn't in table but it follows a Row Start bead so it must be."));
    } else if (prev->beadClass == ED_CELL_END &&
               (static_cast<const EdCellEndBead*>(prev)->cellFlags & ED_CELL_LASTINROW)) {
      // The end bead of a row's last cell still counts as in the table; the bead behind it is the
      // first one outside.
      if (in) error(i, XLT("'inTable' flag claims bead is in table but it follows the last cell in the row so it can't be."));
    } else if (in != prevIn) {
      error(i, prevIn ? XLT("'inTable' flag claims bead isn't in table but previous bead was so it must be.")
                      : XLT("'inTable' flag claims bead is in table but previous bead wasn't so it can't be."));
    }
    // A field start already carries the raised level, and a field end still carries the inner one,
    // so the drop shows on the bead after it. Behind plain text at level 0, a start is expected at
    // 1, its content and its end at 1, and the next ordinary bead at 1 - 1 = 0.
    int expected = EdFieldLevel(prev) - (prev->beadClass == ED_FIELD_END ? 1 : 0) +
                   (b->beadClass == ED_FIELD_START ? 1 : 0);
    if (EdFieldLevel(b) != expected) {
      char m[200];
      std::snprintf(m, sizeof m, "%s%d%s%d", XLT("Bad 'fldLevel' flag value; expected level "), expected,
                    XLT(" but saw level "), EdFieldLevel(b));
      error(i, m);
    }
  }

  // The checks that every container end shares: open fields, an open row.
  void endOfContainer(int i, const char* inField, const char* inRowMsg) {
    if (fieldDepth > 0) error(i, XLT(inField));
    if (inRow) error(i, XLT(inRowMsg));
  }

  // A footnote or header/footer body, which follows the main flow and ends with a
  // paragraph mark.
  void bodyStart(int i, bool& inside, const char* mustFollow, const char* cannotNest) {
    // Both checks only report. The body then counts as open even when misplaced, so its text and
    // paragraphs are not reported too.
    if (part != AFTER_FLOW) error(i, XLT(mustFollow));
    if (inside) error(i, XLT(cannotNest));
    inside = textAllowed = needPara = true;
  }
  void bodyEnd(int i, bool& inside, const char* missingStart, const char* inField, const char* inRowMsg,
               const char* needsPara) {
    if (!inside) error(i, XLT(missingStart));
    endOfContainer(i, inField, inRowMsg);
    if (needPara) error(i, XLT(needsPara));
    inside = textAllowed = needPara = false;
  }

  // Whether the cell that ends at CELL_END i holds whole fields.
  bool cellFieldsComplete(int i) const {
    // Counts backwards from the cell end to the previous cell end or the row start. Start, split,
    // end gives 1, 1, 1 and passes; a field that opens here and closes in the next cell gives 1,
    // 1, 0 and fails. The numbers alone are compared, not the order, which the field cases of
    // visit() follow.
    int starts = 0, splits = 0, ends = 0;
    for (int k = i - 1; k >= 1 && cls(k) != ED_CELL_END && cls(k) != ED_ROW_START; --k) {
      starts += cls(k) == ED_FIELD_START;
      splits += cls(k) == ED_FIELD_SPLIT;
      ends += cls(k) == ED_FIELD_END;
    }
    return starts == splits && splits == ends;
  }

  // Takes one bead through the grammar: reports what the current state forbids, then moves the
  // state on. Bead classes without a case pass unchecked. The caller stops at the first bead after
  // the document end, so no case has to deal with AFTER_DOC.
  void visit(int i) {
    EdBead* b = wp->beads[i];
    switch (b->beadClass) {
      case ED_STYLE_START:
        if (part == IN_STYLES) error(i, XLT("Already in Style section; extra Styles Start bead"));
        else if (part == AFTER_STYLES) error(i, XLT("Already encountered Style section; only one allowed in document"));
        else if (part == IN_FLOW || part == AFTER_FLOW) error(i, XLT("Style section should come before Main Flow"));
        part = IN_STYLES;
        break;
      case ED_STYLE_END:
        if (part != IN_STYLES) error(i, XLT("Missing Start Styles bead before End Styles"));
        part = AFTER_STYLES;
        break;
      case ED_FLOW_START:
        if (part == DOC_STARTED) error(i, XLT("Missing Styles section before Main Flow"));
        else if (part == IN_STYLES) error(i, XLT("Styles section did not terminate with End Styles bead"));
        else if (part == IN_FLOW) error(i, XLT("Already in Main Flow; extra Flow Start bead"));
        else if (part == AFTER_FLOW) error(i, XLT("Already encountered Main Flow; only one allowed in document"));
        part = IN_FLOW;
        // The flow opens owing both a paragraph and a section, so a flow without content reports
        // both at its end.
        textAllowed = needPara = needSection = true;
        break;
      case ED_FLOW_END:
        if (part != IN_FLOW) error(i, XLT("Missing Start Flow bead before End Flow"));
        endOfContainer(i, "Reached Flow End but still in field", "Reached Flow End but still in row");
        if (needPara) error(i, XLT("Main Flow requires final Paragraph bead"));
        if (needSection) error(i, XLT("Main Flow requires final Section bead"));
        part = AFTER_FLOW;
        textAllowed = needPara = needSection = false;
        break;
      case ED_DOCUMENT_END:
        if (part != AFTER_FLOW) error(i, XLT("Document is missing Main Flow"));
        part = AFTER_DOC;
        break;
      case ED_GLOSSARY_START:
        if (part != IN_STYLES) error(i, XLT("Glossaries must be in the Style section"));
        if (inGlossary) error(i, XLT("Glossaries cannot nest"));
        inGlossary = textAllowed = true;
        break;
      case ED_GLOSSARY_END:
        if (!inGlossary) error(i, XLT("Glossary End needs a matching Start"));
        endOfContainer(i, "Reached Glossary End but still in field", "Reached Glossary End but still in row");
        inGlossary = textAllowed = false;
        break;
      case ED_HDRFTR_START:
        bodyStart(i, inHdrFtr, "Headers/Footers must follow Main Flow", "Headers/Footers cannot nest");
        break;
      case ED_HDRFTR_END:
        bodyEnd(i, inHdrFtr, "Missing Header/Footer Start bead for this End", "Reached Hdr/Ftr End but still in field",
                "Reached Hdr/Ftr End but still in row", "Hdr/Ftr requires final Paragraph bead");
        break;
      case ED_FOOTNOTE_START:
        bodyStart(i, inFootnote, "Footnotes must follow Main Flow", "Footnotes cannot nest");
        break;
      case ED_FOOTNOTE_END:
        bodyEnd(i, inFootnote, "Missing Footnote Start bead for this End", "Reached Footnote End but still in field",
                "Reached Footnote End but still in row", "Footnote requires final Paragraph bead");
        break;
      case ED_TEXT:
        if (!textAllowed) error(i, XLT("Text must be in the Main Flow, a Glossary, a Footnote, or a Header/Footer"));
        if (!EdBeadText(static_cast<EdTextBead*>(b))[0]) error(i, XLT("Empty text beads are not allowed"));
        break;
      case ED_PARAGRAPH: {
        if (!textAllowed) error(i, XLT("Paragraph must be in the Main Flow, a Glossary, a Footnote, or a Header/Footer"));
        auto* p = static_cast<EdParagraphBead*>(b);
        // The attributes may be missing altogether, which counts as having no style name.
        const char* name = p->attrs ? p->attrs->styleName : nullptr;
        if (!name || !*name) {
          error(i, XLT("Paragraph needs a style name"));
        } else if (!EdSeeIfStyleExists(wp, name)) {
          error(i, std::string(XLT("Style does not exist")) + ": " + name);
        }
        needPara = false;
        // Each paragraph in the flow owes a new section bead, so the last section has to come
        // after the last paragraph. Paragraphs of glossaries, footnotes and headers leave this
        // alone because part is not IN_FLOW there.
        if (part == IN_FLOW) needSection = true;
        break;
      }
      case ED_SECTION:
        needSection = false;
        break;
      case ED_ROW_START:
        if (inRow) error(i, XLT("Previous row was not properly terminated"));
        inRow = true;
        lastCellSeen = false;
        // The first cell, like every other, ends with its own paragraph mark: the
        // mark in front of the row is not the cell's.
        needPara = true;
        break;
      case ED_CELL_END: {
        // The flag stays set until the next row start. A further cell end after the last cell
        // therefore reports twice, here and for the missing row start.
        if (lastCellSeen) error(i, XLT("A previous cell in row claimed to be last cell"));
        if (!inRow) error(i, XLT("Missing the Row Start bead for this cell"));
        if (needPara) error(i, XLT("Cell requires final Paragraph bead"));
        if (!cellFieldsComplete(i)) error(i, XLT("Cell must contain complete fields"));
        if (static_cast<EdCellEndBead*>(b)->cellFlags & ED_CELL_LASTINROW) {
          inRow = false;
          lastCellSeen = true;
          // No paragraph is owed once the row is closed; after any other cell the next one owes
          // its own.
          needPara = false;
        } else {
          needPara = true;
        }
        break;
      }
      case ED_FIELD_START:
        ++fieldDepth;
        break;
      case ED_FIELD_SPLIT:
        // There may be at most as many unclosed splits as open fields. At depth 1 the first split
        // gives 1 > 1, which is fine; a second gives 2 > 1 and is reported.
        if (fieldSplits + 1 > fieldDepth) error(i, XLT("No Field Start for this Field Split"));
        ++fieldSplits;
        break;
      case ED_FIELD_END:
        // An end takes away one start and one split, so a well-formed field brings both counters
        // back to where they were. A start and end without a split leave depth 0 and splits -1,
        // which is how the missing split is noticed.
        --fieldSplits;
        --fieldDepth;
        if (fieldDepth < 0) {
          error(i, XLT("No Field Start for this Field End"));
        } else if (fieldDepth == 0) {
          if (fieldSplits > 0) error(i, XLT("Too many Field Split beads in preceding field"));
          else if (fieldSplits < 0) error(i, XLT("Missing Field Split bead(s) in preceding field(s)"));
          // Cleared at the outermost end so that a surplus or shortage is charged to this field
          // and not to the next.
          fieldSplits = 0;
        } else if (fieldSplits > fieldDepth) {
          error(i, XLT("Too many Field Split beads in preceding field"));
        }
        break;
      default:
        break;
    }
  }
};

}  // namespace

// The error is counted once, before wrapping and writing, however many lines its text takes. A
// failed write returns at once and drops the remaining lines of the message.
int WpCheckDocumentLegalityError(WPX* wp, int bead, const char* message, bool isError,
                                 WpLegalityState* st) {
  std::string text = bead ? std::to_string(bead) + ": " + message : std::string(": ") + message;
  if (isError) ++st->errors;
  size_t width = st->wrapWidth > 0 ? size_t(st->wrapWidth) : 0;
  while (width && text.size() > width) {
    // The line ends at the last blank seen once it holds width - 1 characters; a
    // line without a blank by then grows until it meets one.
    size_t cut = 0;
    // The search starts at 1 because a continuation begins with the blank it was cut at; cutting
    // there again would make no progress. With width 10, "12: aaaa bbbb cccc" is cut at index 8
    // into "12: aaaa" and " bbbb cccc", whose 10 characters fit.
    for (size_t i = 1; i < text.size(); ++i) {
      if (text[i] == ' ') cut = i;
      if (i + 1 >= width && cut) break;
    }
    if (!cut) break;
    if (int rc = addLine(wp, st, text.substr(0, cut))) return rc;
    text.erase(0, cut);
  }
  return addLine(wp, st, text);
}

void WpFreeLegalityLines(WPX* wp, char** lines) {
  if (!lines) return;
  for (char** l = lines; *l; ++l) TaskFree(wp->task, *l);
  TaskFree(wp->task, lines);
}

int WpCheckDocumentLegality(WPX* wp, int maxErrors, bool checkFlags, int wrapWidth,
                            const char* reportPath, int* count, char*** lines) {
  WpLegalityState st{0, 0, wrapWidth, nullptr, nullptr};
  if (maxErrors <= 0) maxErrors = kDefaultMaxErrors;
  // The report replaces an older one only once the walk has ended and every line of
  // it is written, so a failed write leaves an older report as it was.
  KvSafeWriter report;
  // A failure to open the report returns before the walk, and count and lines are then left
  // untouched.
  if (reportPath && *reportPath) {
    if (const KvReplaceResult r = KvSafeBegin(reportPath, KvTargetMode(reportPath), &report, false);
        r.stage != KV_REPLACE_OK) {
      // ErrnoErr takes its code from errno, so the error kept in the result is put back first.
      errno = r.err;
      return ErrnoErr();
    }
    st.report = report.stream;
  }
  Walk w{wp, &st, checkFlags};
  int i = 1;
  // Beads are numbered from 1, and 0 in a message means no particular bead. A report that cannot
  // be written ends the walk just as the error limit does.
  for (; i < wp->numBeads && st.errors < maxErrors && w.status == 0; ++i) {
    EdBead* b = wp->beads[i];
    if (!b) {
      w.error(0, std::string(XLT("Bead pointer is NULL but bead was expected; wpP->numBeads = ")) +
                     std::to_string(wp->numBeads));
      if (w.status == 0) w.status = WpCheckDocumentLegalityError(wp, 0, XLT("Halting; cannot continue legality check"), false, &st);
      break;
    }
    if (w.part == AFTER_DOC) {
      w.error(i, XLT("Saw End Document bead; no more beads expected"));
      break;
    }
    // The first bead has no predecessor to derive flags from, so it must be outside tables and
    // fields. Whatever its class, the document then counts as started and the walk goes on.
    if (i == 1) {
      if (b->beadClass != ED_DOCUMENT_START) w.error(i, XLT("Should be Document Start bead"));
      if (checkFlags && EdInTable(b)) w.error(i, XLT("'inTable' flag falsely claims bead is in table"));
      if (checkFlags && EdFieldLevel(b) != 0) w.error(i, XLT("'fldLevel' flag falsely claims bead is in field"));
      w.part = DOC_STARTED;
      continue;
    }
    if (checkFlags) w.checkFlagsOf(i);
    w.visit(i);
  }
  // Uncounted, so count still gives the real number of errors. The note also appears when the
  // limit is reached on the very last bead.
  if (w.status == 0 && st.errors >= maxErrors)
    w.status = WpCheckDocumentLegalityError(wp, 0, XLT("Halting; error limit has been reached"), false, &st);
  if (st.report && w.status == 0) {
    if (const KvReplaceResult r = KvSafeCommit(&report); r.stage != KV_REPLACE_OK) {
      // A failure without an error number is turned into EIO, so that ErrnoErr does not work from
      // a zero errno.
      errno = r.err ? r.err : EIO;
      w.status = ErrnoErr();
    }
  }
  KvSafeAbort(&report);
  if (count) *count = st.errors;
  // The list passes to the caller even when the status is an error; without a taker it is freed
  // here.
  if (lines) *lines = st.lines;
  else WpFreeLegalityLines(wp, st.lines);
  return w.status;
}
