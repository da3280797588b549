// The entry of the graphics text document reader and the structure of a document:
// its header or old VERSION line, the "*" lines, the top-level sections and objects,
// the defaults of what a document leaves out, and the finishing steps.
#include "mlread.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "afileinfo.h"
#include "cvtcmap.h"
#include "cvtpage.h"
#include "cvtprim.h"
#include "cvtstream.h"
#include "gedoc.h"
#include "kgchart.h"
#include "mlinattr.h"
#include "mlinobj.h"
#include "mlintok.h"

namespace {

// Both sizes include the terminating zero, so one read brings at most 255 bytes of a "*" line and
// 4089 bytes of an embedded line.
constexpr int kStarLine = 256;
constexpr int kEmbeddedLine = 4090;
constexpr int kOpenError = 10252;

int keyword(const char* name) { return cvtKeyword(name); }

// A line of the input, at most size - 1 bytes; end of input is a read error.
std::string readLine(GE* ge, CvtState* st, int size) {
  std::string line(size_t(size), '\0');
  if (!st->fgetsFn(ge, st, line.data(), size)) throw CvtEndOfInput{};
  // The zero-filled buffer is cut back to the text that was read, so that the callers' back() and
  // size() see the line and not the padding.
  line.resize(std::strlen(line.c_str()));
  return line;
}

// The rest of a "*" line, read to its newline in pieces of the star-line size.
std::string restOfLine(GE* ge, CvtState* st) {
  std::string line;
  // A line longer than 255 bytes takes several reads but counts once in lineNumber. A last line
  // without a newline makes the loop read again, and at the end of the input that read throws
  // CvtEndOfInput.
  do line += readLine(ge, st, kStarLine);
  while (line.empty() || line.back() != '\n');
  st->lineNumber++;
  return line;
}

char* copyText(GE* ge, const std::string& text) {
  auto* out = static_cast<char*>(gloc(ge, text.size() + 1));
  if (out) std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

// Grows a table by one zeroed entry. Table and count change only after regloc has succeeded, so a
// failure leaves the earlier entries reachable. The table may move, so a returned pointer holds
// only until the next append to the same table.
template <typename T>
T* appendEntry(GE* ge, T*& table, int32_t& count) {
  auto* grown = static_cast<T*>(regloc(ge, table, sizeof(T) * size_t(count + 1)));
  if (!grown) throw CvtEndOfInput{};
  table = grown;
  T* entry = &grown[count++];
  *entry = T{};
  return entry;
}

// The text of a line without its first and last characters (the separating space
// and the newline).
std::string inner(const std::string& line) { return line.size() < 2 ? std::string() : line.substr(1, line.size() - 2); }

void readAnnotation(GE* ge, CvtState* st) {
  const int kind = mlInTok(ge, st, 0);
  // The entry is made at once, so that the name stays with the document when the
  // line is cut short.
  GeTextPair* pair = appendEntry(ge, ge->comments, ge->commentCount);
  pair->key = kind == TK_STRING ? cvtTokToStr(ge, st) : nullptr;
  pair->value = copyText(ge, inner(restOfLine(ge, st)));
}

// Takes the first two words of the line as key and value and drops the rest; with fewer than two
// words no entry is made. For " save run\n" the first word spans 1 to 5, the second starts at 6
// and runs to the end as "run\n", and the newline is then taken off.
void readHook(GE* ge, const std::string& line) {
  size_t p = line.find_first_not_of(' ');
  if (p == std::string::npos || line[p] == '\n') return;
  const size_t firstEnd = line.find_first_of(" \n", p);
  if (firstEnd == std::string::npos) return;
  const std::string first = line.substr(p, firstEnd - p);
  p = line.find_first_not_of(' ', firstEnd);
  if (p == std::string::npos || line[p] == '\n') return;
  std::string second = line.substr(p, line.find(' ', p) == std::string::npos ? std::string::npos : line.find(' ', p) - p);
  if (!second.empty() && second.back() == '\n') second.pop_back();
  GeTextPair* pair = appendEntry(ge, ge->hooks, ge->hookCount);
  pair->key = copyText(ge, first);
  pair->value = copyText(ge, second);
}

// Whether NOTES follows. An older document has no trailer line: its input may end
// here, which ends the document.
bool nextIsNotes(GE* ge, CvtState* st) {
  static const int notes = keyword("NOTES");
  try {
    // A token other than NOTES is used up here and not handed back. That does no harm, since the
    // only caller sets kDone straight afterwards.
    return mlInTok(ge, st, 0) == TK_KEYWORD && st->tokIndex == notes;
  } catch (const CvtEndOfInput&) {
    return false;
  }
}

// The reader of a top-level section; false for a keyword that starts none.
bool readSection(GE* ge, CvtState* st, int stop) {
  static const int version = keyword("VERSION"), picture = keyword("PICTURE"), layers = keyword("LAYERS"),
                   notes = keyword("NOTES"), part = keyword("PART"), colormap = keyword("COLORMAP"),
                   font = keyword("FONT"), cback = keyword("CBACK"), hyperlinks = keyword("HYPERLINKS"),
                   session = keyword("SESSION"), chart = keyword("CHART"), slideInfo = keyword("SLIDE_INFO"),
                   audio = keyword("AUDIO1"), slideMaster = keyword("SLIDE_MASTER"),
                   titleMaster = keyword("TITLE_MASTER"), notesMaster = keyword("NOTES_MASTER"),
                   outlineMaster = keyword("OUTLINE_MASTER"), handoutMaster = keyword("HANDOUT_MASTER"),
                   fillNames = keyword("FILLNAMES"), grad = keyword("GRAD"), hdrFtr = keyword("HDRFTR"),
                   hHdrFtr = keyword("HHDRFTR"), nHdrFtr = keyword("NHDRFTR"), oHdrFtr = keyword("OHDRFTR"),
                   pHdrFtr = keyword("PHDRFTR"), docDimensions = keyword("DOCDIMENSIONS");
  // The index is copied because the section readers called below read further tokens into the same
  // state.
  const int k = st->tokIndex;
  if (k == version) {
    mlInVersion(ge, st);
  } else if (k == picture) {
    mlInPict(ge, st);
    // An older document holds one page; its writer puts the page's notes after the
    // picture, and they are read with it.
    if (st->majorVersion < 3 && !stop && nextIsNotes(ge, st)) mlInNotes(ge, st);
    // A version 2 document is finished after its picture. From version 3 on reading continues with
    // the next page, unless stop is set; with stop set, NOTES is not looked for either.
    if (st->majorVersion < 3 || stop) cvtSet(st, kDone);
  } else if (k == layers) {
    mlInLayers(ge, st);
  } else if (k == notes) {
    mlInNotes(ge, st);
  } else if (k == part) {
    mlInUDO(ge, st);
  } else if (k == colormap) {
    mlInColormap(ge, st);
  } else if (k == font) {
    mlInFaces(ge, st);
  } else if (k == cback) {
    mlInCallBacks(ge, st);
  } else if (k == hyperlinks) {
    mlInHyperlinks(ge, st);
  } else if (k == session) {
    mlInSESSION(ge, st);
  } else if (k == chart) {
    st->pushedTok = 1;
    mlInChart(ge, st, 0);
  } else if (k == slideInfo) {
    mlInSlideInfo(ge, st);
  } else if (k == audio) {
    mlInPageAudioInfo(ge, st);
  } else if (k == slideMaster || k == titleMaster || k == notesMaster || k == outlineMaster || k == handoutMaster) {
    mlInMaster(ge, st, k);
  } else if (k == fillNames) {
    mlInNamedFills(ge, st);
  } else if (k == grad) {
    mlInNamedGrads(ge, st);
  } else if (k == hdrFtr || k == hHdrFtr || k == nHdrFtr || k == oHdrFtr || k == pHdrFtr) {
    mlInHeadersAndFooters(ge, st, k);
  } else if (k == docDimensions) {
    TokFuncs[k](ge, st, nullptr, nullptr);
  } else {
    return false;
  }
  return true;
}

}  // namespace

// Collects an embedded document as plain text, from the given header line to the matching *END
// line, both included. Nested headers raise depth: after one inner *BEGIN the first *END only
// brings depth back to 0, and the second ends the loop. If the input runs out first, CvtEndOfInput
// is thrown and no entry is made.
void cvtReadEmbedded(GE* ge, CvtState* st, const char* headerLine) {
  std::string text = headerLine;
  int depth = 0;
  for (;;) {
    std::string line = readLine(ge, st, kEmbeddedLine);
    // A piece without a newline gets one in the stored text but does not count as an input line,
    // so lineNumber keeps to the real line ends.
    if (!line.empty() && line.back() == '\n') st->lineNumber++;
    else line += '\n';
    text += line;
    if (line.compare(0, 6, "*BEGIN") == 0 || line.compare(0, 6, "*START") == 0) {
      depth++;
    } else if (line.compare(0, 4, "*END") == 0) {
      if (depth == 0) break;
      depth--;
    }
  }
  Embed* e = appendEntry(ge, ge->embeds, ge->embedCount);
  // The stored length counts the terminating zero, in step with the size + 1 bytes that copyText
  // asks for.
  e->words[1] = int32_t(text.size() + 1);
  e->link.name = copyText(ge, text);
}

void cvtReadStandard(GE* ge, CvtState* st) {
  st->scratch[0] = '*';
  // The star is put back by hand and the rest of the word goes in from position 1. The word is
  // then copied out, because the tokens read further down overwrite scratch.
  cvtTokToBuf(ge, st, 1);
  const std::string word = st->scratch;
  if (word.size() > 1 && word[1] == '*') {
    readAnnotation(ge, st);
  } else if (word == "*BEGIN" || word == "*START") {
    const std::string line = word + restOfLine(ge, st);
    AFileInfo info{};
    AFileInfoFromHeader(line.c_str(), &info);
    // Only the first graphics header describes this document. A later one, or a header of another
    // type, starts an embedded document whose lines must not reach the tokenizer.
    if (!cvtTest(st, kHeaderSeen) && info.docType == A_DOC_GRAPHICS) {
      st->fileInfo = info;
      st->fileInfo.cText = nullptr;  // the header line's text does not outlive it
      // The header packs the version in one number: 420 gives major 4 and minor 20.
      st->majorVersion = info.version / 100;
      st->minorVersion = info.version % 100;
      cvtSet(st, kHeaderSeen);
    } else {
      cvtReadEmbedded(ge, st, line.c_str());
    }
  } else if (word == "*END") {
    static const int graphics = keyword("GRAPHICS");
    // A trailer that names anything but GRAPHICS fails the read. A good one sets both kDone, which
    // stops the loop in grRead, and TK_END, which the last statement here then leaves alone.
    if (mlInTok(ge, st, 0) != TK_KEYWORD || st->tokIndex != graphics) throw CvtEndOfInput{};
    cvtSet(st, kDone);
    st->tokKind = TK_END;
  } else if (word == "*LINK") {
    Link* link = appendEntry(ge, ge->links, ge->linkCount);
    link->name = copyText(ge, inner(restOfLine(ge, st)));
  } else if (word == "*HOOK") {
    readHook(ge, restOfLine(ge, st));
  } else {
    // The line of an unknown "*" word is still read to its end, or its words would come back as
    // tokens of the document.
    restOfLine(ge, st);
  }
  // The tokenizer goes on to the next token, unless the trailer ended the document.
  if (!cvtTest(st, kDone)) st->tokKind = TK_NONE;
}

int cvtInitInputStream(GE* ge, CvtState* st, const char* buffer) {
  if (st->fileName) {
    // Clearing errno first keeps an older error out of the result when the open fails without
    // setting one. A missing file (ENOENT, 2) gives 10254.
    errno = 0;
    st->file = cvtGetFP(ge, st->fileName, "r");
    if (!st->file) return errno + kOpenError;
    st->getcFn = cgetc;
    st->ungetcFn = cungetc;
    st->fgetsFn = cfgets;
    return 0;
  }
  // The stream reads straight from the caller's buffer, so the buffer has to stay in place until
  // reading is over.
  st->inStart = st->inPos = reinterpret_cast<const uint8_t*>(buffer);
  st->getcFn = bgetc;
  st->ungetcFn = bungetc;
  st->fgetsFn = bfgets;
  return 0;
}

// Looks only at the current token and reads nothing, so a caller can test it and still pass the
// token on.
bool mlInStartsSection(CvtState* st) {
  // DOCDIMENSIONS is a session statement too; VERSION starts nothing inside one.
  static const int sections[] = {
      keyword("PICTURE"), keyword("LAYERS"), keyword("NOTES"), keyword("PART"), keyword("COLORMAP"), keyword("FONT"),
      keyword("CBACK"), keyword("HYPERLINKS"), keyword("SESSION"), keyword("CHART"), keyword("SLIDE_INFO"),
      keyword("AUDIO1"), keyword("SLIDE_MASTER"), keyword("TITLE_MASTER"), keyword("NOTES_MASTER"),
      keyword("OUTLINE_MASTER"), keyword("HANDOUT_MASTER"), keyword("FILLNAMES"), keyword("GRAD"), keyword("HDRFTR"),
      keyword("HHDRFTR"), keyword("NHDRFTR"), keyword("OHDRFTR"), keyword("PHDRFTR")};
  if (st->tokKind != TK_KEYWORD) return false;
  for (int k : sections)
    if (st->tokIndex == k) return true;
  return false;
}

// Expects a number, a product name, GRAPHICS and EDITOR in that order. A mismatch is reported
// through mlInError and the set-up below still runs. Version 1 passes through both blocks at the
// end, so the fixed page values replace what its session statements gave.
void mlInVersion(GE* ge, CvtState* st) {
  if (mlInTok(ge, st, 0) == TK_NUMBER) {
    const double v = cvtTokToFlt(st);
    st->majorVersion = cvtTokToInt(st);
    // The minor version is the first decimal. For 2.3 the fraction is stored just under 0.3 and
    // ten times it just under 3, so without the small addition the cast would give 2. A number
    // that is not finite gives 0, because casting it to an integer is undefined.
    st->minorVersion = std::isfinite(v) ? int32_t((v - std::trunc(v)) * 10.0 + 1e-9) : 0;
  } else {
    mlInError(st, 20);
  }
  mlInTok(ge, st, 0);
  const std::string product = st->scratch;
  if (product.compare(0, 4, "TARN") != 0 && product.compare(0, 5, "PELLU") != 0) mlInError(st, 2);
  if (mlInTok(ge, st, 0) != TK_KEYWORD || st->tokIndex != keyword("GRAPHICS")) {
    mlInError(st, 2);
  } else if (mlInTok(ge, st, 0) != TK_KEYWORD || st->tokIndex != keyword("EDITOR")) {
    mlInError(st, 2);
  }
  if (st->majorVersion == 1) {
    // The session statements follow the line without their keyword.
    mlInSESSION(ge, st, true);
    mlInCheckCMaps(ge, st);
  }
  // Setting kSeenSession makes mlInCheckSession return at once, so its defaults do not replace
  // these figures.
  if (st->majorVersion <= 2) {
    // The old drawing area stands for the session's page set-up.
    cvtSet(st, kSeenSession);
    GePrintInfo& p = ge->printInfo;
    p.pageX = 59750;
    p.pageY = 58000;
    p.pageWidth = 33000;
    p.pageHeight = 35000;
    ge->pageOriginX = ge->scrollPosX = p.margins[0] + 59750;
    ge->pageOriginY = ge->scrollPosY = p.margins[1] + 58000;
    st->curAttrs.w[TA_FONT] = CvtAddFont(ge, nullptr, "Times");
    // Times is in the font list now; without this mark mlInCheckFaces would add it a second time.
    cvtSet(st, kSeenFaces);
  }
}

void mlInCheckCMaps(GE* ge, CvtState* st) {
  // The default map is also loaded when a colour section was marked as seen but left no table.
  // After the first call the mark and the table make further calls do nothing.
  if (!cvtTest(st, kSeenCmaps) || !ge->cmaps) mlKvColormap(ge);
  cvtSet(st, kSeenCmaps);
}

void mlInCheckFaces(GE* ge, CvtState* st) {
  if (!cvtTest(st, kSeenFaces)) CvtAddFont(ge, nullptr, "Times");
  cvtSet(st, kSeenFaces);
}

// The lists of these sections start empty with the document; the checks only mark
// them as given.
void mlInCheckCBacks(GE*, CvtState* st) { cvtSet(st, kSeenCallbacks); }
void mlInCheckFills(GE*, CvtState* st) { cvtSet(st, kSeenFills); }
void mlInCheckStyles(GE*, CvtState* st) { cvtSet(st, kSeenStyles); }
void mlInCheckSession(GE* ge, CvtState* st) {
  if (cvtTest(st, kSeenSession)) return;
  st->docDimensions[0] = ge->scaleFromWidth = 5500;
  st->docDimensions[1] = ge->scaleFromHeight = 5900;
  GePrintInfo& p = ge->printInfo;
  // This has to come before the origins, which are worked out from the margins and page position
  // held in p.
  grInitBasePrint(ge, &p, 0, st->fileInfo.version < 420, 0);
  ge->pageOriginX = ge->scrollPosX = p.margins[0] + p.pageX;
  ge->pageOriginY = ge->scrollPosY = p.margins[1] + p.pageY;
  ge->cvt.slideStyle[0] = 0;
  ge->cvt.slideStyle[1] = 5;
  ge->cvt.slideStyle[2] = 1;
  if (st->fileInfo.version < 420)
    for (ThingAttr* a : {&st->curAttrs, &ge->defAttr}) a->w[TA_SHADOW_X] = a->w[TA_SHADOW_Y] = 150;
  cvtSet(st, kSeenSession);
}

void mlInCheckParts(GE*, CvtState* st) { cvtSet(st, kSeenParts); }
void mlInCheckTags(GE*, CvtState* st) { cvtSet(st, kSeenTags); }

// Fills in whatever the document left out. The checks come first because a page appended here is
// built from defAttr, which mlInCheckSession may change. The page list is complete before the
// current page, paintList and the print range are derived from it.
void mlInFinishUp(GE* ge, CvtState* st) {
  mlInCheckCMaps(ge, st);
  mlInCheckFaces(ge, st);
  mlInCheckCBacks(ge, st);
  mlInCheckFills(ge, st);
  mlInCheckStyles(ge, st);
  mlInCheckSession(ge, st);
  mlInCheckParts(ge, st);
  mlInCheckTags(ge, st);
  for (int i = 0; i < ge->chartCount; i++) CalcNumBars(ge, st, i);
  if (ge->pageCount == 0) {
    if (!cvtAppendPage(ge, st, &ge->defAttr)) throw CvtEndOfInput{};
    mlInCheckPage(ge, st, &ge->pages[ge->curPage]);
  }
  // The page index is limited to the pages there are: 5 with three pages becomes 2, and a negative
  // index becomes 0.
  if (st->curPageIndex > ge->pageCount - 1) st->curPageIndex = ge->pageCount - 1;
  if (st->curPageIndex < 0) st->curPageIndex = 0;
  ge->curPage = st->curPageIndex;
  // paintList points into the page table, so it is set only after the last page has been appended.
  ge->paintList = &ge->pages[ge->curPage].group;
  ge->nextThingId = st->partCounter;
  if (ge->printRange.flags & kPrintAllPages) {
    ge->printRange.first = 0;
    ge->printRange.last = ge->pageCount - 1;
  }
}

// Sets up state and stream, then hands each top-level token to an object or section reader until
// kDone or TK_END. The cleanup after the try block runs for a finished document and for one cut
// short alike.
int grRead(GE* ge, CvtState* st, const char* buffer, int stop) {
  int result = 0;
  try {
    cvtInitAttrs(ge, &st->curAttrs);
    ResetGEstate(ge);
    InitTokens();
    result = cvtInitInputStream(ge, st, buffer);
    // A failed open leaves with its own code before anything has been read.
    if (result) return result;
    st->nesting = 0;
    while (!cvtTest(st, kDone)) {
      const int kind = mlInTok(ge, st, 0);
      if (kind == TK_END) break;
      if (kind == TK_OBJECT) {
        mlInCheckCMaps(ge, st);
        // Documents of version 320 and later need fonts, fills, styles and session in place before
        // an object is read; for older ones only the colour map is made sure of here.
        if (st->fileInfo.version > 319) {
          mlInCheckFaces(ge, st);
          mlInCheckCBacks(ge, st);
          mlInCheckFills(ge, st);
          mlInCheckStyles(ge, st);
          mlInCheckSession(ge, st);
        }
        // An object outside any section belongs to no page.
        disposeThing(ge, mlInPart(ge, st, st->tokIndex), 1);
        continue;
      }
      if (kind == TK_KEYWORD && readSection(ge, st, stop)) continue;
      // An unknown section is skipped whole and reported, and reading goes on behind it.
      mlInTossSegment(ge, st);
      mlInError(st, 7);
    }
    mlInFinishUp(ge, st);
  } catch (const CvtEndOfInput& e) {
    // The exception skips mlInFinishUp, so a document with a non-zero result lacks the defaults
    // and the page clamping.
    result = e.code;
  }
  if (st->fileName && st->file) cvtCloseFile(ge, st);
  cvtClearTokVals(ge, st);
  // Comment lines that no object took.
  for (int i = 0; i < st->commentCount; i++) gfree(ge, st->comments[i]);
  gfree(ge, st->comments);
  st->comments = nullptr;
  st->commentCount = 0;
  // Layers that no page took.
  for (int i = 0; i < st->pendingLayerCount; i++) gfree(ge, st->pendingLayers[i].name);
  gfree(ge, st->pendingLayers);
  st->pendingLayers = nullptr;
  st->pendingLayerCount = 0;
  gfree(ge, st->pendingOutline);
  st->pendingOutline = nullptr;
  st->pendingOutlineLength = 0;
  // What the header and footer record holds is released first, then the record itself.
  if (st->pendingHdrFtr) geFreeHdrFtrPage(ge, st->pendingHdrFtr);
  gfree(ge, st->pendingHdrFtr);
  st->pendingHdrFtr = nullptr;
  st->subPart = nullptr;
  return result;
}
