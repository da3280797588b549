// The graphics text document as a whole: header and its extra lines, colour maps,
// fonts, callbacks, pages and the ender, to memory or to a file.
#include <cstdio>
#include <cstring>
#include <string>

#include "afileinfo.h"
#include "cmaps.h"
#include "cvtstream.h"
#include "gedoc.h"
#include "kgchart.h"
#include "kgwrite.h"
#include "kvsafefile.h"
#include "xlt.h"

namespace {

// The text is passed as an argument and not as the format, so a percent sign in a name or comment
// comes out unchanged.
void put(GE* ge, CvtState* st, const std::string& text) { cprintf(ge, st, "%.*s", int(text.size()), text.data()); }

// Puts quotes around the text without escaping anything in it; null becomes an empty pair of
// quotes.
std::string quotedAsStored(const char* text) { return std::string("\"") + (text ? text : "") + "\""; }

// Bytes written so far.
long written(const CvtState* st) {
  // In memory this is the distance from the start of the block, in a file the current position.
  // mlOutHeader and mlOutEnder use the difference of two such values.
  if (cvtTest(st, kToMemory)) return long(st->outPos - st->outStart);
  return st->file ? std::ftell(st->file) : 0;
}

// A string value from 8-bit text, each byte widened.
void string8(GE* ge, CvtState* st, const char* text) {
  std::u16string wide;
  // The cast keeps bytes above 127 positive: E9 becomes 00E9, where a signed char would give FFE9.
  for (const char* c = text ? text : ""; *c; ++c) wide.push_back(char16_t(static_cast<unsigned char>(*c)));
  mlOutString(ge, st, reinterpret_cast<const uint16_t*>(wide.c_str()), 0);
}

bool isDefaultMap(GE* ge, const cmap* map) {
  // A fresh document's map, made aside and compared entry by entry.
  GE fresh{};
  // The map is built in a document of its own, so the real one is not touched. There is one way
  // out, after mlFreeCMap, so the map made here is released whatever the comparison finds.
  fresh.pid = ge->pid;
  colormapInit(&fresh);
  bool same = fresh.cmapCount == 1 && fresh.cmaps[0].count == map->count;
  for (int i = 0; same && i < map->count; i++) {
    const NamedColor& a = map->entries[i];
    const NamedColor& b = fresh.cmaps[0].entries[i];
    same = a.key == b.key && a.cyan == b.cyan && a.magenta == b.magenta && a.yellow == b.yellow &&
           a.black == b.black && std::strcmp(a.name ? a.name : "", b.name ? b.name : "") == 0;
  }
  mlFreeCMap(&fresh);
  return same;
}

// Layers that need no LAYERS block: none, or one with the translated default name whose low three
// flag bits are 4. Flags of 5 would already force the block.
bool defaultLayers(const Page& page) {
  if (page.layerCount == 0) return true;
  if (page.layerCount != 1) return false;
  const GeLayer& l = page.layers[0];
  return l.name && std::strcmp(l.name, XLT("Default")) == 0 && (l.flags & 7) == 4;
}

void writeBody(GE* ge, CvtState* st) {
  // The token tables are set up before anything is written. The header's end position is carried
  // to the ender, which needs it to work out the padding.
  InitTokens();
  const long headerEnd = mlOutHeader(ge, st);
  mlOutColormap(ge, st);
  mlOutFaces(ge, st);
  mlOutCallbacks(ge, st);
  mlOutChart(ge, st);
  mlOutPages(ge, st);
  mlOutEnder(ge, st, headerEnd);
}

}  // namespace

int mlOutHeader(GE* ge, CvtState* st) {
  AFileInfo info;
  AGetDefaultFileInfo(&info);
  info.docType = A_DOC_GRAPHICS;
  info.minVersion = 420;
  // Taken over before the state's file information is replaced, because mlOutEnder later reads the
  // setting from there.
  info.encrypted = st->fileInfo.encrypted;
  info.encoding = 1;
  st->fileInfo = info;
  char line[A_HEADER_LINE_SIZE];
  AFileHeaderFromInfo(&info, line);
  put(ge, st, std::string(line) + "\n");
  // Measured right after the header line, so the extra lines below count towards the padded
  // length.
  const int headerEnd = int(written(st));
  for (int i = 0; i < ge->commentCount; i++)
    if (ge->comments[i].key)
      put(ge, st, "** " + quotedAsStored(ge->comments[i].key) + " " + (ge->comments[i].value ? ge->comments[i].value : "") + "\n");
  for (int i = 0; i < ge->hookCount; i++)
    put(ge, st, std::string("*HOOK ") + (ge->hooks[i].key ? ge->hooks[i].key : "") + " " +
                    (ge->hooks[i].value ? ge->hooks[i].value : "") + "\n");
  for (int i = 0; i < ge->linkCount; i++)
    put(ge, st, std::string("*LINK ") + (ge->links[i].name ? ge->links[i].name : "") + "\n");
  for (int i = 0; i < ge->embedCount; i++) {
    const char* text = ge->embeds[i].link.name;
    const size_t n = text ? std::strlen(text) : 0;
    // The last byte of the name is left out and a line end put in its place. The test for n > 0
    // keeps n - 1 from wrapping round on an empty name.
    if (n > 0) put(ge, st, std::string(text, n - 1) + "\n");
  }
  put(ge, st, "\n");
  return headerEnd;
}

void mlOutColormap(GE* ge, CvtState* st) {
  if (ge->cmapCount == 0 || !ge->cmaps) {
    // A document without maps is given the default one here and nothing is written, so saving can
    // change the document.
    colormapInit(ge);
    return;
  }
  // Only a single default map is left out. With two or more maps all are written, so that their
  // places in the text agree with their numbers.
  if (ge->cmapCount == 1 && isDefaultMap(ge, &ge->cmaps[0])) return;
  for (int m = 0; m < ge->cmapCount; m++) {
    put(ge, st, "COLORMAP\n");
    for (int i = 0; i < ge->cmaps[m].count; i++) {
      const NamedColor& e = ge->cmaps[m].entries[i];
      put(ge, st, "<");
      string8(ge, st, e.name);
      // The key is split in two: its low 31 bits come first and its top bit last. A key of
      // 80000005 hexadecimal gives 5 after the name and 1 at the end.
      put(ge, st, " " + std::to_string(e.key & 0x7FFFFFFFu) + " " + std::to_string(e.cyan) + " " +
                      std::to_string(e.magenta) + " " + std::to_string(e.yellow) + " " + std::to_string(e.black) +
                      " " + std::to_string(e.key >> 31) + ">\n");
    }
    put(ge, st, "END COLORMAP\n\n");
  }
}

void mlOutFaces(GE* ge, CvtState* st) {
  // A list holding just "Times" is treated like an empty one and leaves no block.
  if (ge->fontCount == 0 || (ge->fontCount == 1 && std::strcmp(ge->fonts[0], "Times") == 0)) return;
  put(ge, st, "FONT\n");
  for (int i = 0; i < ge->fontCount; i++) {
    string8(ge, st, ge->fonts[i]);
    put(ge, st, "\n");
  }
  put(ge, st, "END FONT\n\n");
}

void mlOutCallbacks(GE* ge, CvtState* st) {
  if (ge->callbackCount == 0) return;
  put(ge, st, "CBACK\n");
  for (int i = 0; i < ge->callbackCount; i++) {
    const GeCallback& c = ge->callbacks[i];
    put(ge, st, " MACRO <");
    string8(ge, st, c.name);
    put(ge, st, " 0 0 0>\n");
    // The texts are a list ended by a null pointer, and the list itself may be absent.
    if (c.texts)
      for (char** t = c.texts; *t; ++t) {
        put(ge, st, " ");
        string8(ge, st, *t);
        put(ge, st, "\n");
      }
  }
  put(ge, st, "END CBACK\n\n");
}

void mlOutPages(GE* ge, CvtState* st) {
  for (int p = 0; p < ge->pageCount; p++) {
    Page& page = ge->pages[p];
    if (!defaultLayers(page)) {
      put(ge, st, "LAYERS\n");
      for (int i = 0; i < page.layerCount; i++) {
        const GeLayer& l = page.layers[i];
        put(ge, st, "<");
        string8(ge, st, l.name);
        // The flag bits are written in the order 1, 0, 2, 3, so flags of 4 give "0 0 1 0".
        put(ge, st, " " + std::to_string((l.flags >> 1) & 1) + " " + std::to_string(l.flags & 1) + " " +
                        std::to_string((l.flags >> 2) & 1) + " " + std::to_string((l.flags >> 3) & 1) + ">\n");
      }
      put(ge, st, "END LAYERS\n");
    }
    put(ge, st, "PICTURE\n");
    thing* g = &page.paintList;
    // The page's own group is not written as an object; its members stand directly inside PICTURE.
    // A page with nothing on it still gets an empty PICTURE block.
    if (g->kind == GROUP) {
      auto* data = static_cast<GroupData*>(g->data);
      if (data)
        for (int i = 0; i < data->count; i++) {
          mlOutObjComment(ge, st, data->members[i]);
          mlOutPart(ge, st, data->members[i], 1);
        }
    } else if (g->kind != 0) {
      mlOutPart(ge, st, g, 1);
    }
    mlOutEndLine(ge, st);
    put(ge, st, "END PICTURE\n");
    if (page.notes) {
      put(ge, st, "NOTES\n");
      st->indentLevel++;
      mlOutPart(ge, st, page.notes, 1);
      st->indentLevel--;
      put(ge, st, "END NOTES\n");
    }
    put(ge, st, "\n");
  }
}

void mlOutEnder(GE* ge, CvtState* st, long headerEnd) {
  char line[A_HEADER_LINE_SIZE];
  AFileEnderFromInfo(&st->fileInfo, line);
  put(ge, st, std::string(line) + "\n");
  if (!st->fileInfo.encrypted) return;
  // An encrypted document is filled up so that what follows the header line is a multiple of 64
  // bytes. With 100 bytes written, 28 are missing: 27 blanks and a line end bring it to 128.
  const long count = written(st) - headerEnd;
  if (count % 64 == 0) return;
  const long pad = 64 - count % 64;
  put(ge, st, std::string(size_t(pad - 1), ' ') + "\n");
}

int grWrite(GE* ge, CvtState* st, uint8_t** buffer, int* length) {
  // The state still points at the block after this return. A caller that keeps the block has to
  // clear those pointers before cleaning up the state, as GESaveRecord does.
  if (buffer) {
    if (cvtInitOutputStream(ge, st, 1)) return kGrWriteFailed;
    writeBody(ge, st);
    *buffer = st->outStart;
    *length = int(st->outPos - st->outStart);
    return 0;
  }
  // written() chooses between pointer and file by this flag, so it must be off before the body is
  // written to a file.
  cvtClear(st, kToMemory);
  const char* name = st->fileName ? st->fileName : "";
  if (std::strcmp(name, "stdout") == 0) {
    st->file = stdout;
    writeBody(ge, st);
    // Flushed first, so that a failure of text still in the buffer is seen. Standard output stays
    // open.
    const bool failed = std::fflush(stdout) != 0 || std::ferror(stdout);
    st->file = nullptr;
    return failed ? kGrWriteFailed : 0;
  }
  const KvReplaceResult r = KvSafeReplaceFile(name, KvNewFileMode(), [&](FILE* f) {
    // The file is lent for the length of the callback, so the state drops it before returning. A
    // stream error is reported as 1.
    st->file = f;
    writeBody(ge, st);
    st->file = nullptr;
    return std::ferror(f) ? 1 : 0;
  });
  st->file = nullptr;
  if (r.stage == KV_REPLACE_OK) return 0;
  // A failure while writing is told apart from the other stages, which are reported as a file that
  // could not be had.
  return r.stage == KV_REPLACE_WRITE ? kGrWriteFailed : kGrWriteNoFile;
}
