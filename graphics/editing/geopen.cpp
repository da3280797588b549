// Opening a graphics document into its GE: the access check and the file lock, the
// current and older text forms, the compound document's graphic member and its
// print-format member.
#include "geopen.h"
#include "gewindowhooks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "afileinfo.h"
#include "chart.h"
#include "cmaps.h"
#include "cvt_text.h"
#include "cvtutl2.h"
#include "gemerge.h"
#include "gepxopen.h"
#include "grlockfile.h"
#include "gecodec.h"
#include "getemplate.h"
#include "kvhostsvc.h"
#include "xlt.h"

namespace {

// The store used until another is set finds no document, so readCompound gives up right after the
// open call and does not reach the null entries beside it.
void* noStore(const char*, int, char*, int) { return nullptr; }
const GeCompoundStore kHostStore{noStore, nullptr, nullptr, nullptr, nullptr};
const GeCompoundStore* store = &kHostStore;

void unlock(GE* ge, const GeFileRec* rec) { grUnlockFile(ge, rec->path, rec->flags & kGeFileReadOnly); }

void setReadOnly(GeFileRec* rec, int readOnly) {
  rec->flags = uint8_t(readOnly ? rec->flags | kGeFileReadOnly : rec->flags & ~kGeFileReadOnly);
}

// The first line of the file (without its line end), or empty.
std::string firstLine(FILE* f) {
  // Up to 4090 characters are taken; a longer line is cut there.
  std::vector<char> line(4091);
  if (!std::fgets(line.data(), int(line.size()), f)) return {};
  std::string s(line.data());
  if (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

// A picture of a suite bitmap is opened when the pixel editor can edit it.
bool editable(int64_t width, int64_t height, int depth) {
  // The sizes arrive as 64-bit numbers. The limit is tested first, so that large ones are turned
  // away before the casts to int could cut them.
  return width <= 0xFFFFFF && height <= 0xFFFFFF && !pxSizeRefused(depth, int(width), int(height));
}

// A current-form graphics document, or a suite bitmap (a pixel-image document), from
// the open file (closed here).
int readCurrent(GE* ge, GeFileRec* rec, FILE* f, const AFileInfo& info, int passThrough) {
  // The file is closed here whatever the result, so callers must not close it again. The revision
  // is recorded on success alone.
  const int result = info.docType == A_DOC_GRAPHICS  ? GEOpenFile(ge, rec, f, passThrough)
                     : info.docType == A_DOC_RASTER ? GEOpenRaster(ge, rec, f, info, editable)
                                                    : kGeOpenWrongKind;
  std::fclose(f);
  if (result == 0) rec->revision = info.version;
  return result;
}

// An older revision: converted into a temporary copy by the host, read from there.
int readOlder(GE* ge, GeFileRec* rec, int passThrough) {
  // Receives the path of the converted file. Once the conversion has succeeded, each way out of
  // this function removes that file.
  char converted[1025] = "";
  if (!geFilterDocToCurRev(ge, rec->path, converted)) return kGeOpenWrongKind;
  FILE* f = std::fopen(converted, "r");
  if (!f) {
    // errno is taken before the removal, which may change it.
    const int code = kGeOpenSystemBase + errno;
    std::remove(converted);
    return code;
  }
  AFileInfo info{};
  int result = AFileInfoFromHeader(firstLine(f).c_str(), &info);
  if (result == 0) {
    // readCurrent records the revision of the converted copy, so the one GEOpenDoc noted is kept
    // aside and put back.
    const int saved = rec->revision;
    result = readCurrent(ge, rec, f, info, passThrough);
    rec->revision = saved;  // the revision the file was saved in
  } else {
    // readCurrent was not reached, so the file is still open here.
    std::fclose(f);
  }
  std::remove(converted);
  return result;
}

// The compound document's graphic member, framed as a revision-2.10 text.
int readCompound(GE* ge, GeFileRec* rec) {
  char name[1025] = "";
  // Mode 2 asks for reading only, 1 for writing too. The store fills in the name from which the
  // member names are built.
  void* doc = store->open(rec->path, (rec->flags & kGeFileReadOnly) ? 2 : 1, name, int(sizeof name));
  if (!doc) return kGeOpenEmptyOrMember;
  std::string member = std::string(name) + "/1.gc";
  int result = 0;
  // The member 1.gc is preferred; 1.bc is the fallback, and without either the document has no
  // graphic.
  if (!store->hasMember(doc, member.c_str())) {
    member = std::string(name) + "/1.bc";
    if (!store->hasMember(doc, member.c_str())) result = kGeOpenNoGraphicMember;
  }
  FILE* m = result ? nullptr : store->openMember(doc, member.c_str());
  if (!result && !m) result = kGeOpenEmptyOrMember;
  if (m) {
    static const char head[] = "*START GRAPHICS VERSION=210\n", tail[] = "\n*END GRAPHICS\n";
    std::fseek(m, 0, SEEK_END);
    // A failed ftell gives -1, which is treated as an empty member.
    const long length = std::max(0L, std::ftell(m));
    std::fseek(m, 0, SEEK_SET);
    std::string text(head);
    text.resize(text.size() + size_t(length));
    // The member is read straight in behind the head line. sizeof counts the end zero of the
    // literal, hence the -1.
    const size_t got = std::fread(text.data() + sizeof head - 1, 1, size_t(length), m);
    // Cut to what was really read, so that the end line follows the last byte of the member.
    text.resize(sizeof head - 1 + got);
    text += tail;
    store->closeMember(doc, m);
    // The record borrows the string's buffer for the call. Both fields are cleared right after it,
    // because the buffer dies with the string.
    rec->text = text.data();
    rec->textLen = int(text.size());
    const int code = GCthimble(ge, rec, 0, 0, 0);
    rec->text = nullptr;
    rec->textLen = 0;
    if (code) {
      result = kGeOpenSystemBase + code;
    } else {
      rec->revision = 210;
      // The result is not looked at: a malformed print-format member does not make the opening
      // fail.
      GEOpenRev2HdrFtr(ge, doc, name);
    }
  }
  store->close(doc);
  return result;
}

// One line of the print-format member: at most 2000 characters, its line end dropped
// (a last line without one loses its last character all the same).
bool readLine(FILE* f, std::string& line) {
  char buffer[2001];
  if (!std::fgets(buffer, int(sizeof buffer), f)) return false;
  line = buffer;
  if (!line.empty()) line.pop_back();
  return true;
}

// The line must be the keyword, one space and a decimal number: with keyword lMargin, "lMargin
// 720" gives 720. Text after the number is ignored, and on failure the value stays untouched.
bool readField(FILE* f, const char* keyword, int32_t* value) {
  std::string line;
  if (!readLine(f, line)) return false;
  const size_t n = std::strlen(keyword);
  if (line.compare(0, n, keyword) != 0 || line.size() <= n || line[n] != ' ') return false;
  char* end = nullptr;
  const long v = std::strtol(line.c_str() + n + 1, &end, 10);
  if (end == line.c_str() + n + 1) return false;
  *value = int32_t(v);
  return true;
}

// -1 marks a slot without text. Zero would not do, because it is the offset of the first text in
// the buffer.
void clearSlots(GeHdrFtrSection* s) {
  for (auto& part : s->offsets)
    for (auto& line : part)
      for (int16_t& o : line) o = -1;
  std::memset(s->attrs, 0, sizeof s->attrs);
}

// The twelve fixed lines of a section; false when one is missing or another.
bool readSectionHead(FILE* f, GeHdrFtrSection* s, const std::string* firstLineRead) {
  static const char* const kKeys[12] = {"pageType", "lMargin",  "rMargin", "tMargin",   "bMargin",    "hDistance",
                                        "fDistance", "revBars", "dAtt",    "mControl", "HlineCount", "FlineCount"};
  int32_t v[12] = {};
  for (int i = 0; i < 12; i++) {
    // The caller finds the end of a section by reading one line too far. That line is the pageType
    // line of the next section, so it is handed in and not read from the file again.
    if (i == 0 && firstLineRead) {
      char* end = nullptr;
      const std::string& line = *firstLineRead;
      if (line.compare(0, 9, "pageType ") != 0) return false;
      v[0] = int32_t(std::strtol(line.c_str() + 9, &end, 10));
      if (end == line.c_str() + 9) return false;
      continue;
    }
    if (!readField(f, kKeys[i], &v[i])) return false;
  }
  // The numbers come in the order of kKeys: entries 1 to 4 are the left, right, top and bottom
  // margins, 10 and 11 the line counts of header and footer.
  s->pageType = int16_t(v[0]);
  for (int i = 0; i < 4; i++) s->margins[i] = int16_t(v[1 + i]);
  s->headerDistance = int16_t(v[5]);
  s->footerDistance = int16_t(v[6]);
  s->revBars = int16_t(v[7]);
  s->dAtt = v[8];
  s->mControl = v[9];
  s->headerLines = int16_t(v[10]);
  s->footerLines = int16_t(v[11]);
  return true;
}

// A tag line: its part (0 header, 1 footer), slot and line number and attribute word.
bool parseTag(const std::string& line, int* part, int* slot, int* number, uint32_t* word) {
  // The order matters, as part and slot are worked out from the position: FcentText is entry 4,
  // which gives part 1 and slot 1.
  static const char* const kTags[6] = {"HleftText", "HcentText", "HrightText", "FleftText", "FcentText", "FrightText"};
  for (int i = 0; i < 6; i++) {
    const size_t n = std::strlen(kTags[i]);
    if (line.compare(0, n, kTags[i]) != 0 || line.size() <= n || line[n] != ' ') continue;
    int num = 0;
    unsigned int w = 0;
    if (std::sscanf(line.c_str() + n, "%d %X", &num, &w) != 2) return false;
    *part = i / 3;
    *slot = i % 3;
    *number = num;
    *word = w;
    return true;
  }
  return false;
}

void fillEntries(GE* ge, int count, HdrFtrEntry** entries, const int16_t (*offsets)[3], const int32_t (*attrs)[3],
                 const char* text) {
  // The caller clears the page first, so with no lines the pointer stays null.
  if (count <= 0) return;
  *entries = static_cast<HdrFtrEntry*>(gloc(ge, sizeof(HdrFtrEntry) * size_t(count)));
  if (!*entries) return;
  // The zeros are needed: setHdrFtrTextAttrs keeps the upper bits of a[3] as it finds them, and
  // slots without text stay null.
  std::memset(*entries, 0, sizeof(HdrFtrEntry) * size_t(count));
  // The offsets cover ten lines. A larger count still gets its entries, with the ones past the
  // tenth left empty.
  for (int line = 0; line < count && line < 10; line++)
    for (int slot = 0; slot < 3; slot++) {
      HdrFtrSlot& s = (*entries)[line].slots[slot];
      const int offset = offsets[line][slot];
      if (offset < 0) continue;
      // The text is copied because the caller clears and reuses its buffer for the next section.
      const size_t n = std::strlen(text + offset) + 1;
      s.text = static_cast<char*>(gloc(ge, n));
      if (s.text) std::memcpy(s.text, text + offset, n);
      setHdrFtrTextAttrs(ge, &s, uint32_t(attrs[line][slot]));
    }
}

}  // namespace

// Null goes back to the built-in store. The pointer itself is kept, so the given store must
// outlive its use; the earlier one is returned so that the caller can set it again.
const GeCompoundStore* geSetCompoundStore(const GeCompoundStore* next) {
  const GeCompoundStore* before = store;
  store = next ? next : &kHostStore;
  return before;
}

FILE* geOpenFilename(GE*, GeFileRec* rec, int* error) {
  FILE* f = nullptr;
  if (rec->flags & kGeFileReadOnly) {
    f = AFTaskfopen(rec->path, "r");
  } else {
    f = AFTaskfopen(rec->path, "r+");
    // When the file cannot be opened for writing, it is tried for reading, and the record is
    // marked read-only to match.
    if (!f) {
      setReadOnly(rec, 1);
      f = AFTaskfopen(rec->path, "r");
    }
  }
  *error = f ? 0 : kGeOpenSystemBase + errno;
  return f;
}

// An existing file is locked, opened and told apart by its first line; a missing one starts an
// empty document. On failure during reading the lock is released before the code is returned.
int GEOpenDoc(GE* ge, GeFileRec* rec, int passThrough) {
  AFAccessInfo access{};
  AFGetAccessInfo(rec->path, &access);
  // A missing file can become a new document, but not when it may just be read.
  if (!access.exists && (rec->flags & kGeFileReadOnly)) return kGeOpenMissingReadOnly;
  if (access.readOnly) setReadOnly(rec, 1);
  GEGetAccess(ge, rec->path);
  rec->flags = uint8_t(access.exists ? rec->flags | kGeFileExists : rec->flags & ~kGeFileExists);

  int result = 0;
  if (access.exists && !(rec->flags & kGeFileNew)) {
    printsetupInit(ge);
    int readOnly = rec->flags & kGeFileReadOnly ? 1 : 0;
    // readOnly goes in as the wish and comes back as what the lock allows. On failure no lock is
    // held, so the function returns directly.
    if (const int code = grLockFile(ge, rec->path, !(rec->flags & kGeFileNoLock), &readOnly)) return code;
    setReadOnly(rec, readOnly);
    FILE* f = geOpenFilename(ge, rec, &result);
    if (!f) {
      unlock(ge, rec);
      return result;
    }
    const std::string line = firstLine(f);
    if (line.empty()) {
      std::fclose(f);
      unlock(ge, rec);
      return kGeOpenEmptyOrMember;
    }
    // The text forms start with an asterisk. Another first character sends the file to the
    // compound reader.
    if (line[0] == '*') {
      AFileInfo info{};
      const int header = AFileInfoFromHeader(line.c_str(), &info);
      if (header == 0) {
        result = readCurrent(ge, rec, f, info, passThrough);
      } else {
        // Closed first, because the conversion starts again from the path.
        std::fclose(f);
        if (header == A_HDR_NEWER) {
          // Must be set before readOlder, which saves this value and puts it back after reading
          // the converted copy.
          rec->revision = info.version;
          result = readOlder(ge, rec, passThrough);
        } else {
          result = kGeOpenWrongKind;
        }
      }
    } else {
      // The store opens the document by its path, so this handle is no longer needed.
      std::fclose(f);
      result = readCompound(ge, rec);
    }
    if (result) {
      unlock(ge, rec);
      return result;
    }
    // The codec reads the document's attributes into defAttr: new things take them.
    ge->curAttr = ge->devAttr = ge->defAttr;
    gRedrawCharts(ge);
    return 0;
  }
  // A new document was asked for but the file exists: that is an error, and the file is left
  // unread.
  result = access.exists ? kGeOpenExistsForNew : reInitGe(ge);
  // The mark is dropped whether or not the start succeeded.
  rec->flags &= uint8_t(~kGeFileNew);
  if (result) unlock(ge, rec);
  return result;
}

int geInit(GE* ge, int passThrough) {
  textMsg(ge, XLT("?tReading Header..."));
  gSetHourglass(ge);
  // Has to come before the open, which sets the current attributes from those of the document; run
  // later, it would overwrite them.
  initAttrFlags(ge, &ge->curAttr);
  initSysAttr(ge);
  const int result = GEOpenDoc(ge, &ge->fileRec, passThrough);
  textMsg(ge, XLT("?tDone!"));
  textMsg(ge, nullptr);
  return result;
}

// The member is a revision line followed by sections: twelve fixed lines, then pairs of a tag line
// and a text line. A line that is no tag closes the section and opens the next. Returns 1 for a
// malformed member and 0 otherwise, also when there is none; sections stored before the fault
// stay.
int GEOpenRev2HdrFtr(GE* ge, void* doc, const char* name) {
  const std::string member = std::string(name) + "/1.pfa";
  if (!store->hasMember || !store->hasMember(doc, member.c_str())) return 0;
  FILE* f = store->openMember(doc, member.c_str());
  if (!f) return 0;
  GeHdrFtrSection section{};
  char text[kGeHdrFtrTextSize] = {};
  int used = 0;
  std::string line;
  int32_t revision = 0;
  bool malformed = !readField(f, "printFormatRev", &revision);
  const std::string* pending = nullptr;
  std::string next;
  while (!malformed) {
    // A fresh section has offsets of 0, which would all point at the first text, so the slots are
    // set to -1 before any tag is read.
    clearSlots(&section);
    if (!readSectionHead(f, &section, pending)) {
      malformed = true;
      break;
    }
    pending = nullptr;
    if (!readLine(f, line)) break;  // ends right after the fixed lines: not stored
    for (;;) {
      int part = 0, slot = 0, number = 0;
      uint32_t word = 0;
      if (!parseTag(line, &part, &slot, &number, &word)) {
        updateGeHdrFtrInfo(ge, &section, text);
        section = GeHdrFtrSection{};
        std::memset(text, 0, sizeof text);
        used = 0;
        next = line;
        pending = &next;
        break;
      }
      std::string body;
      // A tag needs its text line. Without it the section being read is not stored.
      if (!readLine(f, body)) {
        malformed = true;
        break;
      }
      // A text with a line number outside 0 to 9, or one that no longer fits, is dropped and
      // reading goes on with the next tag.
      if (number >= 0 && number <= 9 && used + int(body.size()) + 1 <= kGeHdrFtrTextSize) {
        section.offsets[part][number][slot] = int16_t(used);
        section.attrs[part][number][slot] = int32_t(word);
        std::memcpy(text + used, body.c_str(), body.size() + 1);
        // Texts lie one after another with their end zeros: a first text of four characters sits
        // at offset 0 and the next one at 5.
        used += int(body.size()) + 1;
      }
      // The file normally ends after a text line, so the last section is stored here.
      if (!readLine(f, line)) {
        updateGeHdrFtrInfo(ge, &section, text);
        store->closeMember(doc, f);
        return 0;
      }
    }
    if (!pending) break;
  }
  // A malformed member is only closed: it is part of the user's document.
  store->closeMember(doc, f);
  return malformed ? 1 : 0;
}

// Page types 0, 4 and 6 go to pages 3, 1 and 0 and set a flag; type 2 also goes to page 0 but sets
// none. A section of another type is ignored.
void updateGeHdrFtrInfo(GE* ge, const GeHdrFtrSection* s, const char* text) {
  HdrFtr& set = ge->printInfo.hdrFtr;
  HdrFtrPage* page = nullptr;
  switch (s->pageType) {
    case 0: page = &set.pages[3]; set.flags |= 0x02; break;
    case 4: page = &set.pages[1]; set.flags |= 0x01; break;
    case 6: page = &set.pages[0]; set.flags |= 0x01; break;
    case 2: page = &set.pages[0]; break;
    default: return;
  }
  // The page's earlier entries are released before it is cleared, or their pointers would be lost.
  geFreeHdrFtrPage(ge, page);
  *page = HdrFtrPage{};
  page->headerHeight = s->headerDistance;
  page->headerCount = s->headerLines;
  fillEntries(ge, s->headerLines, &page->headers, s->offsets[0], s->attrs[0], text);
  page->footerHeight = s->footerDistance;
  page->footerCount = s->footerLines;
  fillEntries(ge, s->footerLines, &page->footers, s->offsets[1], s->attrs[1], text);
}

// The word is taken apart by bit fields. For 0x05000045, bits 0 and 6 set the two lowest bits of
// a[3], the field at bit 2 is 1 and adds 8, giving 0x0B, and the font field is 5, Courier. The
// size and colour fields are 0, so a[1] stays 120000 and a[2] stays 1.
void setHdrFtrTextAttrs(GE* ge, HdrFtrSlot* slot, uint32_t word) {
  int32_t* a = slot->attr;
  a[0] = 0;
  a[1] = 120000;
  a[2] = 1;
  // The low six bits are rebuilt below; the rest of a[3] is kept.
  a[3] &= ~0x3F;
  if (word & 0x03) a[3] |= 0x01;
  if (word & 0xC0) a[3] |= 0x02;
  switch ((word >> 2) & 0x0F) {
    case 1: a[3] |= 1 << 3; break;
    case 4: a[3] |= 1 << 2; break;
    case 5: case 13: a[3] |= 3 << 2; break;
    case 6: case 14: a[3] |= 5 << 2; break;
    case 8: a[3] |= 2 << 3; break;
    case 9: a[3] |= 5 << 3; break;
    case 10: a[3] |= 6 << 3; break;
    default: break;
  }
  switch ((word >> 19) & 0x1F) {
    case 1: a[1] = 100000; break;
    case 5: a[1] = 140000; break;
    case 6: a[1] = 180000; break;
    case 7: a[1] = 60000; break;
    case 8: a[1] = 80000; break;
    case 9: a[1] = 240000; break;
    case 10: a[1] = 360000; break;
    default: break;
  }
  // Field 0 leaves font index 0. Another value picks a name, which is turned into an index of this
  // document's own font table.
  if (const uint32_t font = (word >> 24) & 0x0F) {
    static const char* const kFonts[16] = {
        "Times", "Times",    "Times",  "Times",  "Helvetica", "Courier",          "Symbol",
        "Bookman", "Helvetica", "Zapf Dingbats", "Times",    "Avant Garde", "Helvetica Narrow",
        "New Century Schoolbook", "Palatino", "Zapf Chancery"};
    a[0] = GetFontIndex(ge, kFonts[font]);
  }
  // The top four bits pick a colour by name: 4 is Red. When the document has no map or no entry of
  // that name, a[2] stays 1.
  if (const uint32_t colour = word >> 28) {
    static const char* const kColours[16] = {"",      "Black",  "Black",     "Black",     "Red",   "Blue 75",
                                             "Green", "Purple", "Blue",      "Yellow",    "Dark Gray", "Olive",
                                             "Light Gray", "Red 75", "Orange", "Blue 75"};
    if (ge->cmapCount > 0) {
      const int index = getColormapEntryByName(ge, &ge->cmaps[0], kColours[colour]);
      if (index >= 0) a[2] = index;
    }
  }
}

int GEGetAccess(GE* ge, const char* path) {
  struct stat st{};
  if (!path || stat(path, &st) != 0) {
    ge->fileRec.groupAccess = ge->fileRec.otherAccess = 0;
    return 0;
  }
  // 2 stands for write access, 1 for reading alone and 0 for neither. A file of mode 0664 gives
  // the group 2 and others 1. Write permission is tested first, so it counts even without read
  // permission.
  auto access = [&st](mode_t write, mode_t read) { return (st.st_mode & write) ? 2 : (st.st_mode & read) ? 1 : 0; };
  ge->fileRec.groupAccess = access(S_IWGRP, S_IRGRP);
  ge->fileRec.otherAccess = access(S_IWOTH, S_IROTH);
  return 0;
}

// Opens the library in a scratch document and moves its parts over to this one. A null path does
// nothing and succeeds.
int xLibrary(GE* ge, const char* path) {
  if (!path) return 0;
  GE* scratch = geWindowHooks().grMainInit(0, 0, 0, 0);
  if (!scratch) return kGeOpenSystemBase + ENOMEM;
  const size_t n = std::strlen(path) + 1;
  scratch->fileRec.path = static_cast<char*>(gloc(scratch, n));
  if (scratch->fileRec.path) std::memcpy(scratch->fileRec.path, path, n);
  // Read-only also means that a missing library is reported as an error, where a writable record
  // would start an empty document.
  scratch->fileRec.flags = kGeFileReadOnly;
  int result = GEOpenDoc(scratch, &scratch->fileRec, 0);
  if (result == 0 && scratch->udoCount > 0) {
    // Grown once for the whole library. If that fails, the parts still belong to the scratch
    // document and are freed with it.
    auto* grown =
        static_cast<UserObject*>(regloc(ge, ge->udos, sizeof(UserObject) * size_t(ge->udoCount + scratch->udoCount)));
    if (!grown) {
      result = kGeOpenSystemBase + ENOMEM;
    } else {
      ge->udos = grown;
      for (int i = 0; i < scratch->udoCount; i++) {
        UserObject& entry = scratch->udos[i];
        // The references must be rewritten while the scratch document and its tables still exist.
        // The thing itself is not copied.
        mergeThing(scratch, ge, entry.obj);
        grown[ge->udoCount++] = entry;  // the entry moves: the scratch document lets go of it
        // Without clearing the entry, grFreeGraphic would release what this document now owns.
        entry = UserObject{};
      }
    }
  }
  grFreeGraphic(scratch);
  return result;
}

int xTemplate(GE* ge, const char* path, int merge) {
  // With no path a template is created in the document itself.
  if (!path) {
    grCreateTemplate(ge);
    return 0;
  }
  GE* scratch = geWindowHooks().grMainInit(0, 0, 0, 0);
  if (!scratch) return kGeOpenSystemBase + ENOMEM;
  const size_t n = std::strlen(path) + 1;
  scratch->fileRec.path = static_cast<char*>(gloc(scratch, n));
  if (scratch->fileRec.path) std::memcpy(scratch->fileRec.path, path, n);
  scratch->fileRec.flags = kGeFileReadOnly;
  const int result = GEOpenDoc(scratch, &scratch->fileRec, 0);
  if (result == 0) {
    // The view is raised to at least 1 before the template is handed over.
    scratch->presView = std::max(scratch->presView, 1);
    // Merging needs a template on both sides. If either is missing, the scratch document's is
    // loaded, even when a merge was asked for.
    if (merge && ge->tmpl && scratch->tmpl)
      grMergeTemplate(scratch, ge);
    else
      grLoadTemplate(scratch, ge);
  }
  grFreeGraphic(scratch);
  return result;
}
