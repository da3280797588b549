// The graphics text document as a whole: header and its extra lines, colour maps,
// fonts, callbacks, pages and the ender, to memory or to a file.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "afileinfo.h"
#include "cmaps.h"
#include "cvtcmap.h"
#include "cvtstream.h"
#include "gedoc.h"
#include "kgchart.h"
#include "kgwrite.h"
#include "kvsafefile.h"
#include "xlt.h"

namespace {

// Writes the whole document in a fixed order of sections and sends it to memory, standard output
// or a file. grWrite hands the section writer to kgWriteOut, which sets up the target, runs it and
// turns the outcome into a return code. The header goes first because it stores the file
// information in the CvtState and returns the position where its first line ends. The ender needs
// both, to write its line and to pad an encrypted document.
std::string quotedAsStored(const char* text) { return std::string("\"") + (text ? text : "") + "\""; }

// Bytes written so far.
long written(const CvtState* st) {
  // Memory output is measured from the buffer pointers, file output by the stream position. With
  // neither there is nothing to measure and the result is 0.
  if (cvtTest(st, kToMemory)) return long(st->outPos - st->outStart);
  return st->file ? std::ftell(st->file) : 0;
}

bool isDefaultMap(GE* ge, const cmap* map) {
  // A fresh document's map, made aside and compared entry by entry.
  GE fresh{};
  fresh.pid = ge->pid;
  colormapInit(&fresh);
  // Equal counts are checked before the loop, so one index is valid in both maps.
  bool same = fresh.cmapCount == 1 && fresh.cmaps[0].count == map->count;
  for (int i = 0; same && i < map->count; i++) {
    const NamedColor& a = map->entries[i];
    const NamedColor& b = fresh.cmaps[0].entries[i];
    // A missing name equals an empty one. The order of entries counts: the same colours in another
    // order are not the default map.
    same = a.key == b.key && a.cyan == b.cyan && a.magenta == b.magenta && a.yellow == b.yellow &&
           a.black == b.black && std::strcmp(a.name ? a.name : "", b.name ? b.name : "") == 0;
  }
  mlFreeCMap(&fresh);
  return same;
}

void writeBody(GE* ge, CvtState* st) {
  InitTokens();
  const long headerEnd = mlOutHeader(ge, st);
  mlOutColormap(ge, st);
  mlOutFaces(ge, st);
  mlOutCallbacks(ge, st);
  mlOutNamedFills(ge, st);
  mlOutNamedGrads(ge, st);
  mlOutHdrsFtrs(ge, st);
  mlOutSessionInfo(ge, st);
  mlOutTemplateInfo(ge, st);
  mlOutChart(ge, st);
  mlOutPalet(ge, st);
  mlOutPages(ge, st);
  mlOutEnder(ge, st, headerEnd);
}

}  // namespace

// Writes the first line and the extra lines below it, and returns the position just after the
// first line. The extra lines therefore count towards the length that mlOutEnder pads.
int mlOutHeader(GE* ge, CvtState* st) {
  if (kgForm21(st)) {
    kgPut(ge, st, "VERSION 1.1 PELLUM GRAPHICS EDITOR\n\n");
    return int(written(st));
  }
  AFileInfo info;
  AGetDefaultFileInfo(&info);
  info.docType = A_DOC_GRAPHICS;
  info.minVersion = 420;
  if (kgForm400(st)) {
    // "VERSION=400/320/420": read by revision 3.20 on, written as by 4.20.
    info.version = 400;
    info.minVersion = 320;
    info.writerVersion = 420;
  }
  // The encrypted switch has to be taken over before st->fileInfo is replaced below, or the ender
  // would lose it.
  info.encrypted = st->fileInfo.encrypted;
  info.encoding = 1;
  st->fileInfo = info;
  char line[A_HEADER_LINE_SIZE];
  AFileHeaderFromInfo(&info, line);
  kgPut(ge, st, std::string(line) + "\n");
  const int headerEnd = int(written(st));
  for (int i = 0; i < ge->commentCount; i++)
    if (ge->comments[i].key)
      kgPut(ge, st, "** " + quotedAsStored(ge->comments[i].key) + " " + (ge->comments[i].value ? ge->comments[i].value : "") + "\n");
  for (int i = 0; i < ge->hookCount; i++)
    kgPut(ge, st, std::string("*HOOK ") + (ge->hooks[i].key ? ge->hooks[i].key : "") + " " +
                    (ge->hooks[i].value ? ge->hooks[i].value : "") + "\n");
  for (int i = 0; i < ge->linkCount; i++)
    kgPut(ge, st, std::string("*LINK ") + (ge->links[i].name ? ge->links[i].name : "") + "\n");
  for (int i = 0; i < ge->embedCount; i++) {
    const char* text = ge->embeds[i].link.name;
    const size_t n = text ? std::strlen(text) : 0;
    // The last byte of the text gives way to a line feed, so "abc" and a line feed comes out
    // unchanged. The test for n > 0 also keeps n - 1 from wrapping round on an empty text.
    if (n > 0) kgPut(ge, st, std::string(text, n - 1) + "\n");
  }
  kgPut(ge, st, "\n");
  return headerEnd;
}

void mlOutColormap(GE* ge, CvtState* st) {
  if (ge->cmapCount == 0 || !ge->cmaps) {
    // A document without colours gets the default map as a side effect, and nothing is written for
    // it.
    colormapInit(ge);
    return;
  }
  if (kgForm21(st)) return;
  if (ge->cmapCount == 1 && isDefaultMap(ge, &ge->cmaps[0])) return;
  for (int m = 0; m < ge->cmapCount; m++) {
    kgPut(ge, st, "COLORMAP\n");
    // Only the end of the list is shortened, only in maps after the first, and at least one entry
    // stays. Of 256 entries whose last six are fillers, 250 are written.
    int count = ge->cmaps[m].count;
    // The entries the reader added to an image's map come back when it is read.
    while (m > 0 && count > 1 && isImageMapFiller(ge->cmaps[m].entries[count - 1], count - 1)) count--;
    for (int i = 0; i < count; i++) {
      const NamedColor& e = ge->cmaps[m].entries[i];
      kgPut(ge, st, "<");
      mlOutString8(ge, st, e.name);
      std::string values = " ";
      // The key is split: its low 31 bits come first and its top bit ends the line. Key 0x80000005
      // gives 5 at the start and 1 at the end.
      values += std::to_string(e.key & 0x7FFFFFFFu) + " " + std::to_string(e.cyan) + " " +
                std::to_string(e.magenta) + " " + std::to_string(e.yellow) + " " + std::to_string(e.black) + " " +
                std::to_string(e.key >> 31) + ">\n";
      kgPut(ge, st, values);
    }
    kgPut(ge, st, "END COLORMAP\n\n");
  }
}

void mlOutFaces(GE* ge, CvtState* st) {
  // A font list of just Times is not written, nor is an empty one.
  if (kgForm21(st) || ge->fontCount == 0 || (ge->fontCount == 1 && std::strcmp(ge->fonts[0], "Times") == 0)) return;
  kgPut(ge, st, "FONT\n");
  for (int i = 0; i < ge->fontCount; i++) {
    mlOutString8(ge, st, ge->fonts[i]);
    kgPut(ge, st, "\n");
  }
  kgPut(ge, st, "END FONT\n\n");
}

void mlOutCallbacks(GE* ge, CvtState* st) {
  if (ge->callbackCount == 0) return;
  kgPut(ge, st, "CBACK\n");
  for (int i = 0; i < ge->callbackCount; i++) {
    const GeCallback& c = ge->callbacks[i];
    kgPut(ge, st, " MACRO <");
    mlOutString8(ge, st, c.name);
    std::string flags = " ";
    // The bits go out in the order 0, 2, 1, so flags of 5 give "1 1 0" and flags of 2 give "0 0
    // 1".
    flags += std::to_string(c.flags & 1) + " " + std::to_string((c.flags >> 2) & 1) + " " +
             std::to_string((c.flags >> 1) & 1) + ">\n";
    kgPut(ge, st, flags);
    if (c.texts)
      for (char** t = c.texts; *t; ++t) {
        kgPut(ge, st, " ");
        mlOutString8(ge, st, *t);
        kgPut(ge, st, "\n");
      }
  }
  kgPut(ge, st, "END CBACK\n\n");
}

void mlOutPages(GE* ge, CvtState* st) {
  for (int p = 0; p < ge->pageCount; p++) {
    Page& page = ge->pages[p];
    mlOutPageHdrFtrInfo(ge, st, &page);
    mlOutSlideInfo(ge, st, page);
    mlOutLayers(ge, st, &page);
    mlOutAudioInfo(ge, st, &page);
    kgPut(ge, st, "PICTURE\n");
    thing* g = &page.group;
    auto* data = g->kind == GROUP ? static_cast<GroupData*>(g->data) : nullptr;
    // A page with no thing or an empty group still gets its PICTURE and END PICTURE lines, with
    // nothing between them.
    if (g->kind != 0 && !(g->kind == GROUP && (!data || data->count == 0))) {
      // The older form names the font and size of the page's first text again.
      if (kgForm21(st)) st->curAttrs.w[TA_FONT] = st->curAttrs.w[TA_SIZE] = -1;
      // The page's outermost group is not written as a part; its members are, each after its own
      // comment. A page holding a single thing of another kind writes that thing directly.
      if (data) {
        for (int i = 0; i < data->count; i++) {
          mlOutObjComment(ge, st, data->members[i]);
          mlOutPart(ge, st, data->members[i], 1);
        }
      } else {
        mlOutPart(ge, st, g, 1);
      }
    }
    mlOutEndLine(ge, st);
    kgPut(ge, st, "END PICTURE\n");
    if (page.notes) {
      kgPut(ge, st, "NOTES\n");
      st->indentLevel++;
      mlOutPart(ge, st, page.notes, 1);
      mlOutEndLine(ge, st);
      st->indentLevel--;
      kgPut(ge, st, "END NOTES\n");
    }
    kgPut(ge, st, "\n");
  }
}

void mlOutEnder(GE* ge, CvtState* st, long headerEnd) {
  if (kgForm21(st)) return;
  char line[A_HEADER_LINE_SIZE];
  AFileEnderFromInfo(&st->fileInfo, line);
  kgPut(ge, st, std::string(line) + "\n");
  if (!st->fileInfo.encrypted) return;
  // The ender line is already written and so belongs to the count.
  const long count = written(st) - headerEnd;
  if (count % 64 == 0) return;
  // Fills the text up to a multiple of 64 bytes. For a count of 100 the pad is 28: 27 blanks and a
  // line feed, giving 128. The pad is at least 1, so the line feed has room.
  const long pad = 64 - count % 64;
  kgPut(ge, st, std::string(size_t(pad - 1), ' ') + "\n");
}

int grWrite(GE* ge, CvtState* st, uint8_t** buffer, int* length) {
  return kgWriteOut(ge, st, buffer, length, [](GE* g, CvtState* s, void*) { writeBody(g, s); }, nullptr);
}

int kgWriteOut(GE* ge, CvtState* st, uint8_t** buffer, int* length, void (*body)(GE*, CvtState*, void*), void* context) {
  auto writeBody = [&](GE* g, CvtState* s) { body(g, s, context); };
  // The caller receives the stream's own buffer through the two pointers, and they are set only
  // when the stream could be opened.
  if (buffer) {
    if (cvtInitOutputStream(ge, st, 1)) return kGrWriteFailed;
    writeBody(ge, st);
    *buffer = st->outStart;
    *length = int(st->outPos - st->outStart);
    return 0;
  }
  // With the flag cleared, written() measures st->file, so the file must be set before the body
  // runs.
  cvtClear(st, kToMemory);
  const char* name = st->fileName ? st->fileName : "";
  if (std::strcmp(name, "stdout") == 0) {
    st->file = stdout;
    writeBody(ge, st);
    // The flush brings out errors of text still held back, and ferror reports those of earlier
    // writes. Standard output stays open.
    const bool failed = std::fflush(stdout) != 0 || std::ferror(stdout);
    st->file = nullptr;
    return failed ? kGrWriteFailed : 0;
  }
  // The body runs inside the callback, and st->file is valid only for that time. A nonzero result
  // reports a failed write to KvSafeReplaceFile.
  const KvReplaceResult r = KvSafeReplaceFile(name, KvTargetMode(name), [&](FILE* f) {
    st->file = f;
    writeBody(ge, st);
    st->file = nullptr;
    return std::ferror(f) ? 1 : 0;
  });
  st->file = nullptr;
  if (r.stage == KV_REPLACE_OK) return 0;
  errno = r.err;  // the reason, for the caller's message
  // Failure while writing has its own code; failure at any other stage is reported as
  // kGrWriteNoFile.
  return r.stage == KV_REPLACE_WRITE ? kGrWriteFailed : kGrWriteNoFile;
}
