// fromwp6: the file check, the copy out of a compound file, the stream head,
// and the walk of the document area with the dispatch of every function code.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <vector>

#include "fromwp6.h"
#include "vdio.h"
#include "vdkit.h"
#include "vdreader.h"
#include "vif.h"

namespace {

// Depth of Iwp6ReadInput calls. Only the outermost call sets up and cleans up; nested calls read
// text on the same state.
int gNesting = 0;
// Set once cleanUp has begun, so that the outermost call does not run it a second time.
bool gCleanUp = false;
// Length of the file being read. After a document has been taken out of a compound file this is
// the length of the copy, and offsets are checked against it.
long gFileSize = 0;
const char* gSourceName = nullptr;  // the source as the command line names it
// The copy of a document taken out of a compound file, and the source it replaced.
FILE* gOleFile = nullptr;
char gOleName[kVdPathMax] = "";
FILE* gSourceFile = nullptr;

// The function being dispatched (a nested dispatch overwrites it).
uint8_t gFn[65536];
// Sizes are 16-bit, at most 65535, so a whole function fits gFn.
int gFnSize = 0;
// The extra slot takes a zero after the last kept ID.
uint16_t gIds[wp6::kMaxPrefixIds + 1];
int gIdCount = 0;  // the full count of the function's prefix IDs

bool inStyleDef() { return pgData.modeFlags & WP6M_STYLEDEF; }
// Must run before text or inline records are written, since a paragraph's settings are held back
// until its first content.
void startPara() {
  if (pgData.paraPending) Iwp6sInitParagraph();
}

// The fields of the function being dispatched. A function leaves out the
// trailing fields it does not need; such a field reads as 0, its default.
KvByteReader fnFields() { return KvByteReader(gFn, size_t(gFnSize)); }
uint8_t fb(int at) { return at < 0 ? 0 : fnFields().u8AtOr(size_t(at), 0); }
int fw(int at) { return at < 0 ? 0 : fnFields().le16AtOr(size_t(at), 0); }
// The same word read as signed: 0xFFF6 gives -10, as a margin adjustment to the left needs.
int fsw(int at) { return int16_t(uint16_t(fw(at))); }
uint32_t fl(int at) { return at < 0 ? 0 : fnFields().le32AtOr(size_t(at), 0); }
int32_t tw(int32_t v) { return wp6::ToTwips(v); }
int id1() { return gIdCount > 0 ? gIds[0] : 0; }
int id2() { return gIdCount > 1 ? gIds[1] : 0; }
bool hasIds() { return fb(wp6::kFnFlags) & wp6::kFnHasIds; }
// Without prefix IDs the data starts at 7; with two of them it starts at 6 + 4 + 2 = 12.
int dataAt() { return wp6::FnDataOffset(hasIds(), hasIds() ? fb(wp6::kFnIdCount) : 0); }

// The text goes to the message file under the source's own name, even while a temporary copy is
// being read. An error already set is kept, so the first one decides the result.
void errorMessage(unsigned code, const char* text) {
  CreateErrMsgFile(code, text, gSourceName ? gSourceName : InFileName);
  if (!ErrType) ReportError(int(code));
}

int peek() { return Iwp6Peek(); }

// ---- Walks by framing ----
// From `from`, walks item by item to the first that matches (code; subgroup
// unless 0; the byte after it unless 0). Returns the match's start and leaves
// the read position after it; -1 (and the position back at `from`) when none.
long walkTo(int code, int sub, int sub2, long from, int depth = 0) {
  // Nothing is left to walk here. Unlike the other failures this one sets Done and does not seek.
  if (from >= gFileSize) {
    Done = 1;
    return -1;
  }
  Done = 0;
  Iseek(from);
  while (!Done && !ErrType) {
    long at = Itell();
    if (at >= gFileSize) break;
    int c = GetIn();
    if (c < wp6::kFirstVarCode) {
      // A byte below 0xD0 has no subgroup, so it can match only when none is asked for.
      if (sub == 0 && sub2 == 0 && c == code) return at;
      continue;
    }
    if (at + 5 > gFileSize) break;
    int s = GetIn(), lo = GetIn(), hi = GetIn(), next = GetIn();
    if (c < wp6::kFirstFixCode) {
      long size = lo | hi << 8;
      // A function of size 0 would never move the walk forward, so it ends the search.
      if (size == 0) break;
      if (c == code && (sub == 0 || (s == sub && (sub2 == 0 || next == sub2)))) {
        Iseek(at + size);
        return at;
      }
      Iseek(at + size);
      continue;
    }
    long len = wp6::FixedLength(uint8_t(c));
    // In a fixed-length code the two bytes after the code take the places of subgroup and second
    // byte.
    if (c == code && (sub == 0 || (s == sub && (sub2 == 0 || lo == sub2)))) {
      Iseek(at + len);
      return at;
    }
    Iseek(at + len);
    // 0xF1 with 0 opens a stretch that 0xF1 with 1 closes, and matches inside it must not count.
    // The nested walk leaves the position after the close; if there is no close, the search fails.
    // Nesting is followed four deep, beyond which the codes are passed as plain items.
    if (c == 0xF1 && s == 0 && depth < 4 && walkTo(0xF1, 1, 0, at + len, depth + 1) < 0) break;
  }
  Done = 0;
  Iseek(from);
  return -1;
}

// ---- Stops ----
bool stopAt(const Wp6Stop& slot) { return slot.position && slot.position == pgData.stopPos; }

void clearStop(Wp6Stop& slot) { slot = Wp6Stop{0, 0, 0}; }

// Makes this stop the active one at once, ahead of the enclosing stops. Iwp6ReArmStop brings those
// back when it has been reached.
void armDirect(Wp6Stop& slot, int code, long position) {
  slot.code = code;
  slot.position = position;
  pgData.stopCode = code;
  pgData.stopPos = position;
}

// Steps over the variable-length function at the read position by its size.
void skipFunction() {
  long here = Itell();
  // If the function cannot be framed, one byte is skipped instead, so reading still moves forward.
  long end = Iwp6FunctionEnd(here);
  Done = 0;
  Iseek(end > here ? end : here + 1);
}

// Called when reading has reached the active stop. Returns true if the text belonged to a nested
// read whose loop must now end, and false if the same loop goes on.
bool processStop() {
  Wp6State& s = pgData;
  bool ends = false;
  if (stopAt(s.subDoc)) {
    clearStop(s.subDoc);
    ends = true;
  } else if (stopAt(s.paraNumText)) {
    clearStop(s.paraNumText);
    // The number's text ends here: the level's suffix is written, the number is closed and the
    // closing function is stepped over, since this stop had already done its work.
    const char* suffix = s.levelSuffix[s.paraNumLevel & 7];
    for (const char* p = suffix; *p; ++p) PutOut(uint8_t(*p));
    Iwp6sPutBControl(ANUMVAL, 0);
    skipFunction();
  } else if (stopAt(s.hdrFtr)) {
    if (s.modeFlags & (WP6M_HEADER | WP6M_FOOTER)) Iwp6sEndHdrFtr();
    clearStop(s.hdrFtr);
  } else if (stopAt(s.boxNumText)) {
    clearStop(s.boxNumText);
    Iwp6sPutBControl(ANUMVAL, 0);
    skipFunction();
  } else if (stopAt(s.graphicsText)) {
    clearStop(s.graphicsText);
    Iwp6gEndTextContent();
    ends = true;
  } else if (stopAt(s.note)) {
    if (s.modeFlags & WP6M_NOTE) Iwp6sEndFootnote();
    clearStop(s.note);
  } else {
    // A stop whose slot has gone: disarm it, so that the walk goes on.
    s.stopCode = 0;
    s.stopPos = 0;
    return false;
  }
  // The reached slot was cleared before this, so an enclosing stop is picked up and not the same
  // one again.
  Iwp6ReArmStop();
  return ends;
}

// ---- Set-up ----
bool readHeader(uint8_t* h) {
  Done = 0;
  Iseek(0);
  // A short file fills just part of the header. The caller's buffer starts zeroed, so the
  // remaining fields read as 0.
  long n = std::min<long>(wp6::kHdrSize, gFileSize);
  for (long i = 0; i < n; i++) h[i] = uint8_t(GetIn());
  bool ok = gFileSize >= wp6::kHdrEncryption + 4;  // up to the index offset
  // Reading the last byte of a very short file sets Done, which would block what follows.
  Done = 0;
  Iseek(0);
  return ok;
}

bool isWp6(const uint8_t* h) {
  return h[0] == 0xFF && h[1] == 'W' && h[2] == 'P' && h[3] == 'C' && h[wp6::kHdrProduct] == wp6::kProduct &&
         h[wp6::kHdrFileType] == wp6::kFileTypeDoc && h[wp6::kHdrMajor] == wp6::kMajorVersion;
}

long sizeOf(FILE* f) {
  struct stat st;
  return f && fstat(fileno(f), &st) == 0 ? long(st.st_size) : 0;
}

bool isOleWp6() {
  uint8_t h[6];
  if (fseek(InFile, 0, SEEK_SET) != 0 || fread(h, 1, 6, InFile) != 6) return false;
  if (memcmp(h, wp6::kOleSignature, 6) != 0) return false;
  uint8_t mark[14];
  if (fseek(InFile, wp6::kOleNameMark, SEEK_SET) != 0 || fread(mark, 1, 14, InFile) != 14) return false;
  const char* word = "Perfect";
  // The name is stored in two-byte characters: each letter must be followed by a zero byte.
  for (int i = 0; i < 7; i++)
    if (mark[2 * i] != uint8_t(word[i]) || mark[2 * i + 1] != 0) return false;
  return true;
}

// A short read counts as failure, so callers never work on a partly filled buffer.
bool readAt(FILE* f, long offset, void* dst, size_t n) {
  return offset >= 0 && fseek(f, offset, SEEK_SET) == 0 && fread(dst, 1, n, f) == n;
}

// Copies the WordPerfect stream out of a compound file laid out as the reader
// expects (512-byte sectors, the first allocation sector at 512). Every sector
// number, offset and table index is checked; a chain that loops or leaves the
// file is refused, never copied in part.
int stripOle() {
  FILE* src = InFile;
  long fileSize = sizeOf(src);
  uint8_t hdr[64];
  // The word is a power of two: 9 means sectors of 512 bytes, the one size handled here.
  if (!readAt(src, 0, hdr, sizeof hdr) || KvByteReader(hdr, sizeof hdr).le16At(wp6::kOleSectorShift) != 9)
    return ReportError(VD_ERR_TYPE);
  uint8_t* work = static_cast<uint8_t*>(malloc(wp6::kOleWorkBuffer));
  if (!work) return ReportError(VD_ERR_MEMORY);
  struct Freer {
    uint8_t* p;
    ~Freer() { free(p); }
  } freer{work};
  uint8_t sizeBytes[4];
  if (!readAt(src, wp6::kOleStreamSize, sizeBytes, 4)) return ReportError(VD_ERR_TYPE);
  uint32_t expected = KvByteReader(sizeBytes, sizeof sizeBytes).le32At(0);
  // The embedded prefix: 0xFF "WPC" whose file-size word equals the stream size.
  long found = -1;
  for (long block = wp6::kOleSearchFrom; found < 0 && block < fileSize; block += wp6::kOleSector) {
    // Reads 24 bytes beyond the sector, so a prefix near its end can still be compared in full.
    // One that starts at byte 500 has its size word at 520.
    size_t n = size_t(std::min<long>(wp6::kOleSector + 24, fileSize - block));
    if (!readAt(src, block, work, n)) break;
    KvByteReader blockBytes(work, n);
    for (size_t k = 0; k < wp6::kOleSector && k + 24 <= n; k++)
      if (work[k] == 0xFF && work[k + 1] == 'W' && work[k + 2] == 'P' && work[k + 3] == 'C' &&
          blockBytes.le32At(k + 20) == expected) {
        found = block + long(k);
        break;
      }
  }
  if (found < 0) return ReportError(VD_ERR_TYPE);
  // The allocation table: the first sector at 512; an entry -3 names a further
  // table sector, appended (at most 16384 bytes in all).
  int32_t table[wp6::kOleMaxTable / 4];
  int entries = 0;
  // One sector of the allocation table appended to the table.
  auto appendSector = [&] {
    KvByteReader sectorBytes(work, wp6::kOleSector);
    for (int i = 0; i < 128; i++) table[entries++] = int32_t(sectorBytes.le32At(size_t(4 * i)));
  };
  if (!readAt(src, wp6::kOleFirstFat, work, wp6::kOleSector)) return ReportError(VD_ERR_TYPE);
  appendSector();
  // Entry 0 stands for the sector at 512, which is already loaded. The bound grows while the loop
  // runs, so table sectors named in later parts are found too.
  for (int e = 1; e < entries; e++) {
    if (table[e] != wp6::kOleFatSector) continue;
    // Sector numbers count from after the 512-byte header: sector 128 starts at 129 * 512 = 66048.
    long at = long(e + 1) * wp6::kOleSector;
    // The table holds 4096 entries, that is 32 sectors of 128; a sector that no longer fits ends
    // the loading.
    if (entries + 128 > wp6::kOleMaxTable / 4 || at + wp6::kOleSector > fileSize) break;
    if (!readAt(src, at, work, wp6::kOleSector)) return ReportError(VD_ERR_TYPE);
    appendSector();
  }
  // The chain from the sector that holds the prefix.
  long sector = found / wp6::kOleSector - 1;
  long r = found % wp6::kOleSector;
  if (sector < 0 || sector >= entries) return ReportError(VD_ERR_TYPE);
  gOleFile = CreateTempFile(gOleName);
  if (!gOleFile) {
    gOleName[0] = 0;
    return ReportError(VD_ERR_OPEN_DST);
  }
  // One flag for each table entry: meeting a sector twice means the chain loops.
  std::vector<bool> seen(size_t(entries), false);
  uint64_t copied = 0;
  bool ended = false;
  while (!ended) {
    if (sector < 0 || sector >= entries || seen[size_t(sector)]) break;  // leaves the table or loops
    seen[size_t(sector)] = true;
    long at = (sector + 1) * wp6::kOleSector + r;
    size_t n = size_t(std::min<long>(wp6::kOleSector, fileSize - at));
    if (at >= fileSize || !readAt(src, at, work, n)) break;
    int32_t next = table[sector];
    if (fwrite(work, 1, n, gOleFile) != n) break;
    copied += n;
    if (next == wp6::kOleEndOfChain) ended = true;
    else if (next >= 0) sector = next;
    else break;
  }
  // The copy counts only if the chain reached its end mark and gave at least the bytes the
  // directory promised. Otherwise the temporary file is deleted and its name cleared, so cleanUp
  // finds nothing to undo.
  if (!ended || copied < expected) {
    DeleteTempFile(gOleFile, gOleName);
    gOleFile = nullptr;
    gOleName[0] = 0;
    return ReportError(VD_ERR_TYPE);
  }
  fflush(gOleFile);
  rewind(gOleFile);
  // From here on the reader works on the copy. The source handle is kept, because cleanUp must put
  // it back.
  gSourceFile = InFile;
  InFile = gOleFile;
  InFileName = gOleName;
  // The input buffer still describes the old file. Its counters are reset before the buffer is set
  // up again, or bytes of the container would be read as the document.
  IDone = 0;
  ILast = -1;
  ILimit = 0;
  IWrap = 256;
  InitInBuf(3072);
  return 0;
}

bool initializeWp6() {
  Wp6State& s = pgData;
  Progname = 36;
  InitInBuf(3072);
  InitOutBuf(4096);
  // Taken before stripOle replaces InFileName, so that messages name the file the user gave.
  gSourceName = InFileName;
  gFileSize = sizeOf(InFile);
  uint8_t h[wp6::kHdrSize] = {};
  bool got = readHeader(h);
  // A plain document is tried first, then a compound file. What comes out of the container must
  // pass the same header test again.
  if (!got || !isWp6(h)) {
    if (!isOleWp6()) {
      ReportError(VD_ERR_TYPE);
      return false;
    }
    if (stripOle() != 0) return false;
    gFileSize = sizeOf(InFile);
    if (!readHeader(h) || !isWp6(h)) {
      ReportError(VD_ERR_TYPE);
      return false;
    }
  }
  s.minorVersion = h[wp6::kHdrMinor];
  KvByteReader head(h, sizeof h);
  long documentPtr = long(head.le32At(wp6::kHdrDocumentPtr));
  if (head.le16At(wp6::kHdrEncryption) != 0) {
    errorMessage(4, "Password protected WP6 file unreadable.\n\tRemove password protection and try again.\n ");
    return false;
  }
  long index = head.le16At(wp6::kHdrIndexPtr);
  // Offsets below 16 would point into the header itself, so they mean 16.
  if (index < wp6::kMinIndexPtr) index = wp6::kMinIndexPtr;
  Done = 0;
  // Looks for the pair 02 00 that opens the index, starting one byte early. The second byte is
  // only peeked at, so in 02 02 00 the second 02 is still tried as a start.
  Iseek(index - 1);
  for (;;) {
    if (Done) break;
    int c = GetIn();
    if (c != 2 || Done) continue;
    if (peek() == 0) {
      GetIn();
      break;
    }
  }
  if (Done) {
    ReportError(VD_ERR_TYPE);  // no index: not a document this reader can walk
    return false;
  }
  // These four reads take 12 bytes. With the two marker bytes that makes the 14-byte index header,
  // which leaves the position at the first entry.
  int n = Iwp6sReadDosUInt();
  long declared = long(Iwp6sReadDosULong());  // the file's size (0: not given)
  Iwp6sReadDosULong();
  Iwp6sReadDosUInt();
  Iwp6_ProcessIndices(n);
  Done = 0;
  // A file shorter than the size its header gives (0: not given) is cut: what
  // it holds is read, and the run says it is cut.
  if (declared > gFileSize && documentPtr < gFileSize)
    ReportCutSource("before the length its header gives");
  if (documentPtr >= gFileSize) {
    // The file ends before the text its header points to: cut short.
    if (!ErrType) ReportCutSource("before its text begins");
    return false;
  }
  Iseek(documentPtr);
  if (ErrType) return false;
  // Output starts only after the checks above have passed. The records that follow give the
  // starting state of page, font, tabs and alignment before the first text.
  InitControl();
  Iwp6sInitPgDescriptors();
  for (int v : {2, 6, 3, 0}) Iwp6sPutExtBControl(SUPPORT, v);
  Iwp6sPutSControl(MVERSION, kVdVersion);
  Iwp6sPutIControl(COLSUNIT, unsigned(s.charWidthTwips));
  Iwp6sPutBControl(PAGEPROP, 23);
  Iwp6sPutBControl(PAGEPROP, 26);
  Iwp6sPutBControl(FIRSTPG, 1);
  s.smallCaps = s.sizeBoost = 0;
  Iwp6sPutIControl(FONTSIZE, unsigned(s.fontSize));
  Iwp6sWriteLineSpacing();
  Iwp6_WriteInitialFont();
  Iwp6sSetDefaultTabs(720, 720);
  s.defaultTabs = 0;
  Iwp6sWriteTabSettings();
  s.alignChar = '.';
  s.alignment = s.alignmentReq = 0;
  Iwp6sPutBControl(ALIGNTYP, 0);
  return true;
}

void cleanUp() {
  Wp6State& s = pgData;
  // Also runs after a failed set-up. The state was zeroed first, so pointers that were never
  // filled are null here.
  gCleanUp = true;
  // After an error nothing more is written, but the memory is still released.
  if (!ErrType) {
    if (!s.paraPending) Iwp6sWriteHardCR();
    Iwp6sEndColumnLayout();
  }
  free(s.colBuf);
  s.colBuf = nullptr;
  Iwp6_FreePackets(s.packets);
  s.packets = nullptr;
  Iwp6_FreeFonts();
  Iwp6_FreeStyles();
  Iwp6tFreeTable();
  s.modeFlags &= ~uint32_t(WP6M_TABLE);
  delete s.objBorderRecord;
  s.objBorderRecord = nullptr;
  // Puts the source file back in place of the copy. The end flags are set because the buffer still
  // belongs to the deleted copy and must not be read on.
  if (gOleFile) {
    DeleteTempFile(gOleFile, gOleName);
    gOleFile = nullptr;
    gOleName[0] = 0;
    InFile = gSourceFile;
    InFileName = gSourceName;
    IDone = 1;
    Done = 1;
  }
}

// ---- Text ----
void processText() {
  Wp6State& s = pgData;
  // While a style is being defined its text is not output; each call drops one byte.
  if (inStyleDef()) {
    GetIn();
    return;
  }
  // The contents of an open cross-reference start before the paragraph and its characters do.
  Iwp6XRefContents();
  startPara();
  bool multiA = s.fontNamePtr && strncmp(s.fontNamePtr, "WP MultinationalA", 17) == 0;
  bool multiB = s.fontNamePtr && strncmp(s.fontNamePtr, "WP MultinationalB", 17) == 0;
  while (!Done) {
    long at = Itell();
    int c = GetIn();
    // A byte that is not text, or the active stop, ends the run. The byte is put back so that the
    // main loop can dispatch it.
    if (c < 0x01 || c > 0x7E || (s.stopPos && at >= s.stopPos)) {
      Iwp6Unget(at);
      break;
    }
    // Codes up to 0x20 are characters of set 13. In the two multinational fonts the codes from
    // 0x21 stand for set 1: in the first, 0x41 is number 32; in the second, 0x21 to 0x34 are 222
    // to 241. Otherwise small caps are written as capitals.
    if (c <= 0x20) Iwp6aWriteExtChar(c, 13);
    else if (multiA) Iwp6aWriteExtChar(c - 0x21, 1);
    else if (c <= 0x34 && multiB) Iwp6aWriteExtChar(c + 0xBD, 1);
    else Iwp6sWriteNormalChar(s.smallCaps && c >= 'a' && c <= 'z' ? c - 32 : c);
  }
}

// ---- Single-byte codes ----
void columnOr(int n) {
  // Breaks mean the next column while columns are on. Elsewhere they just end the indents and
  // temporary alignment of the paragraph.
  if (pgData.modeFlags & WP6M_COLUMNS) Iwp6sGetNextColumn(n);
  else Iwp6aRestorePermAlign();
}

bool dropsText() { return pgData.inOnStyle && pgData.curStyle && pgData.curStyle->dropText; }

// ---- Variable-length codes ----
void styleCode(int sub, long& end) {
  // `end` is where reading goes on after this code. A style's content is read twice: first as its
  // definition, then again from resumePos as part of the document.
  Wp6State& s = pgData;
  if (sub == 0x00 || sub == 0x04 || sub == 0x0A) {
    if (!s.defaultStyleName) Iwp6_WriteDefaultStyle();
    Wp6Style* st = Iwp6_RetrieveStyleByPID(id1());
    // An unknown style leaves curStyle null; the closing codes test for that and then do nothing.
    s.curStyle = st;
    if (!st) return;
    if (sub == 0x00) {
      if (st->defWritten) {
        s.inOnStyle = s.inOffStyle = false;
      } else if (!inStyleDef()) {
        // Font and attributes are saved first, because codes inside the definition change them.
        Iwp6_SaveFont();
        Iwp6sSaveFont2();
        Iwp6sSaveAttributes();
        // The place just after the opening code, to which the closing code sends the reader back.
        st->resumePos = end;
        st->dropText = 0;
        s.modeFlags |= WP6M_STYLEDEF;
        s.modeFlags &= ~uint32_t(WP6M_STYLEFORMDEF);
        s.inOnStyle = s.inOffStyle = false;
      }
      return;
    }
    if (!st->defWritten) {
      if (!inStyleDef()) Iwp6sPutSControl(FORMDEF, st->onName);
      s.inOnStyle = true;
      // The style with this name also records the font, spacing, tabs and alignment in force.
      if (strcmp(st->onName, "Initial") == 0) {
        Iwp6sPutIControl(FONTSIZE, unsigned(s.fontSize));
        Iwp6sWriteLineSpacing();
        if (s.fontNamePtr) Iwp6sPutSControl(FONTNAME, s.fontNamePtr);
        else Iwp6_WriteInitialFont();
        Iwp6sWriteTabSettings();
        Iwp6sPutBControl(ALIGNTYP, s.initAlignment);
      }
      st->resumePos = end;
      st->dropText = 0;
      s.modeFlags |= WP6M_STYLEDEF | WP6M_STYLEFORMDEF;
    } else {
      // The definition is already in the output, so a call by name is enough.
      Iwp6sPutSControl(FORMCALL, st->onName);
      s.inOnStyle = true;
      st->defWritten = 1;
      st->applied = 1;
    }
    return;
  }
  Wp6Style* st = s.curStyle;
  switch (sub) {
    case 0x01:
      if (!st) break;
      if (inStyleDef()) {
        Iwp6_CloseStyleDefinition();
        // Goes back to the start of the content, which is now read as ordinary text.
        end = st->resumePos;
      }
      st->defWritten = 1;
      st->applied = 1;
      s.inOnStyle = s.inOffStyle = false;
      break;
    case 0x02:
    case 0x08: s.inOnStyle = s.inOffStyle = false; break;
    case 0x07:
    case 0x0B:
      if (!st) break;
      // On the first arrival the definition is closed, the style is called and reading jumps back.
      // Both marks are then set, so the second arrival takes the other branch and just ends the
      // style.
      if (!(st->applied && st->defWritten)) {
        if (inStyleDef()) {
          Iwp6_CloseStyleDefinition();
          end = st->resumePos;
        }
        Iwp6sPutSControl(FORMCALL, st->onName);
        st->defWritten = 1;
        st->applied = 1;
      } else {
        s.inOnStyle = s.inOffStyle = false;
      }
      break;
    case 0x09:
      if (!st) break;
      if (!(st->applied && st->defWritten)) st->applied = 1;
      else s.inOnStyle = s.inOffStyle = false;
      break;
    default: break;
  }
}

void markDropText() {
  // Notes that the style brings numbers or similar content of its own. While such a style is on,
  // dropsText makes the main loop discard plain text.
  if (inStyleDef() && pgData.curStyle) pgData.curStyle->dropText = 1;
}

// Moves to just after the next function with this code and subgroup from the
// current position; the new end, or `fallback` when there is none.
// Where the input goes on after the next code and subgroup given, which the
// walk looks for from the end of the current function (`fallback`) on, never
// inside its own data; the fallback when there is none.
long afterNext(int code, int sub, long fallback) {
  // walkTo returns the match's start, but its side effect is what counts: the read position is
  // then just behind the match.
  if (walkTo(code, sub, 0, std::max(fallback, Iwp6Tell())) < 0) return fallback;
  return Itell();
}

void codeD0(int sub) {
  Wp6State& s = pgData;
  if (inStyleDef() && !(sub >= 0x0A && sub <= 0x13)) return;
  bool cols = s.modeFlags & WP6M_COLUMNS;
  switch (sub) {
    case 0x01: Iwp6sWriteSoftCR(1); break;
    case 0x02: Iwp6sWriteSoftCR(1); if (cols) Iwp6sGetNextColumn(1); break;
    case 0x03:
    case 0x16:
      Iwp6sWriteSoftCR(1);
      // In columns the break leads to the next column, and elsewhere to a new page.
      if (cols) Iwp6sGetNextColumn(1);
      else Iwp6sWriteSoftPage();
      break;
    case 0x04: case 0x06: case 0x17: case 0x19: case 0x1C:
      Iwp6sWriteHardCR();
      Iwp6aRestorePermAlign();
      break;
    case 0x05: case 0x07: case 0x18: case 0x1A:
      Iwp6sWriteHardCR();
      columnOr(2);
      break;
    case 0x08:
    case 0x1B:
      Iwp6sWriteHardCR();
      if (cols) {
        Iwp6sGetNextColumn(2);
      } else {
        Iwp6sWriteHardPage();
        Iwp6aRestorePermAlign();
      }
      break;
    case 0x09:
      Iwp6sWriteHardPage();
      Iwp6aRestorePermAlign();
      break;
    case 0x14: Iwp6sWriteSoftCR(0); break;
    default: break;
  }
}

void codeD1(int sub) {
  Wp6State& s = pgData;
  bool pass = inStyleDef();
  switch (sub) {
    case 0x00:
      s.topMargin = tw(fw(7));
      Iwp6sWriteMargin(TMARGIN, s.topMargin);
      break;
    case 0x01:
      // Stored as a position from the top of the page, not as a distance from its foot: a height
      // of 15840 and a margin of 1200 units, 1440 twips, give 14400.
      s.bottomMargin = s.pageHeight - tw(fw(7));
      Iwp6sWriteMargin(BMARGIN, s.bottomMargin);
      break;
    case 0x06:
      Iwp6sPutBControl(WIDOWLIM, fb(7) & 1);
      Iwp6sPutBControl(ORPHNLIM, fb(7) & 1);
      break;
    case 0x0B: if (!pass) Iwp6sPutBControl(FTNNUMB, fb(7) & 1 ? 0 : 2); break;
    case 0x0D: if (!pass) Iwp6sPutBControl(FTNPOSIT, fb(7) & 1 ? 2 : 0); break;
    case 0x10: if (hasIds()) Iwp6bObjBorder(0xD1, gIdCount, gIds); break;
    case 0x11:
      s.pageHeight = tw(fw(10));
      s.pageWidth = tw(fw(12));
      Iwp6sPutIControl(PAGEHIGH, unsigned(s.pageHeight));
      Iwp6sPutIControl(PAGEWIDE, unsigned(s.pageWidth));
      Iwp6sPutBControl(ALIGNTYP, fb(15) == 0 ? 12 : 13);
      break;
    case 0x18:
      if (hasIds()) {
        Wp6Packet* p = Iwp6_RetrievePacketByID(id1(), s.packets);
        if (p && p->offset < uint32_t(gFileSize)) {
          long here = Itell();
          Iseek(long(p->offset));
          char text[17];
          Iwp6sReadWordString(text, sizeof text, 34);
          Done = 0;
          // Reading the packet moved the position, so it is put back before the record is written.
          Iseek(here);
          Iwp6sWritePageNumMode(5, text);
        }
      }
      break;
    default: break;
  }
}

void codeD2(int sub) {
  Wp6State& s = pgData;
  switch (sub) {
    case 0x00:
      s.leftMargin = tw(fw(7));
      s.cpLeftMargin = s.cpLeft = s.leftMargin / std::max(1, s.charWidthWpu);
      Iwp6sWriteMargin(LMARGIN, s.leftMargin);
      break;
    case 0x01:
      // Like the bottom margin this is a position, counted from the left edge: a width of 12240
      // with a margin of 1440 gives 10800.
      s.rightMargin = s.pageWidth - tw(fw(7));
      s.cpRightMargin = s.cpRight = s.rightMargin / std::max(1, s.charWidthWpu) - 1;
      Iwp6sWriteMargin(RMARGIN, s.rightMargin);
      break;
    case 0x02:
      if (inStyleDef()) break;
      // Fewer than two columns means that the column layout ends.
      if (fb(12) > 1) {
        Iwp6sDefineColumns(gFn, gFnSize);
        Iwp6sBeginColumnLayout();
      } else {
        Iwp6sEndColumnLayout();
      }
      break;
    case 0x03: if (hasIds()) Iwp6bObjBorder(0xD2, gIdCount, gIds); break;
    default: break;
  }
}

void codeD3(int sub) {
  Wp6State& s = pgData;
  bool pass = inStyleDef();
  switch (sub) {
    case 0x00: {
      int32_t v = tw(fw(7));
      // Height 0 means automatic: a fifth of the font size, so 1200 gives 240 twips. The flag
      // makes Iwp6aAdjustSizes keep the height in step with later font changes.
      if (v == 0) {
        s.lineHeight = s.fontSize / 5;
        s.autoLineHeight = 1;
      } else {
        s.lineHeight = v;
        s.autoLineHeight = 0;
      }
      // Inside a style definition the record is written at once, as part of the style. Elsewhere
      // this code changes only the state.
      if (pass) Iwp6sWriteLineSpacing();
      break;
    }
    case 0x01:
      s.lineSpacing = int32_t(fl(7));
      if (pass) Iwp6sWriteLineSpacing();
      break;
    case 0x04: Iwp6aSetTabs(gFn, gFnSize); break;
    case 0x05: {
      static const int kAlign[6] = {0, 3, 2, 1, 3, 1};
      int b = fb(7);
      // Maps the source's alignment to the output's: 2 stays 2 and 3 becomes 1. Values above 5
      // keep the current alignment, which is then written again.
      if (b < 6) s.alignmentReq = s.alignment = uint8_t(kAlign[b]);
      Iwp6sPutBControl(ALIGNTYP, s.alignment);
      break;
    }
    case 0x06:
      s.hyphenate = fb(7) & 1;
      if (pass) Iwp6sPutBControl(HYPHMODE, s.hyphenate);
      break;
    case 0x07:
      s.leadingAdjust = tw(fsw(7));
      if (pass) Iwp6sWriteLineSpacing();
      break;
    case 0x0A:
      s.paraSpacing = (s.modeFlags & (WP6M_HEADER | WP6M_FOOTER)) ? 0 : int32_t(fl(7));
      if (pass) {
        // Spacing is a fixed-point factor with 65536 as one. A height of 240 and a factor of
        // 98304, one and a half, give 360 before the leading is taken off. Results below 0 or
        // above 2000 are written as 0.
        int64_t v = int64_t(s.lineHeight) * s.paraSpacing / 65536 - s.normalLeading - s.leadingAdjust;
        Iwp6sPutIControl(ENDBLSPC, unsigned(v > 2000 || v < 0 ? 0 : v));
      }
      break;
    case 0x0B:
      s.firstIndent = tw(fsw(7));
      if (pass) Iwp6sPutIControl(PARAIND, unsigned(s.leftMargin + s.leftAdjust + s.firstIndent));
      break;
    case 0x0C:
      s.leftAdjust = tw(fsw(7));
      if (pass) Iwp6sWriteMargin(LMARGIN, s.leftMargin);
      break;
    case 0x0D:
      s.rightAdjust = tw(fsw(7));
      if (pass) Iwp6sWriteMargin(RMARGIN, s.rightMargin);
      break;
    case 0x0E: {
      if (pass || !hasIds()) break;
      Wp6Packet* p = Iwp6_RetrievePacketByID(id1(), s.packets);
      if (!p || p->offset >= uint32_t(gFileSize)) break;
      long here = Itell();
      Iseek(long(p->offset));
      uint16_t ids[wp6::kMaxPrefixIds + 1];
      // IDs and method bytes are copied before the outline is read, because a nested dispatch
      // would overwrite gIds and gFn.
      memcpy(ids, gIds, sizeof ids);
      int count = std::min(gIdCount, wp6::kMaxPrefixIds);
      uint8_t methods[8];
      for (int i = 0; i < 8; i++) methods[i] = fb(28 + i);
      int go = Iwp6sDefineParaOutline(ids, count);
      Done = 0;
      Iseek(here);
      if (!go) break;
      for (int i = 0; i < 8; i++) {
        int m = methods[i];
        // Method 5 or 0x45 ends the list: its level gets 0 and the levels after it keep their
        // methods.
        if (m == 5 || m == 0x45) {
          s.levelMethod[i] = 0;
          break;
        }
        s.levelMethod[i] = uint8_t(Iwp6sMethodCode(m));
      }
      Iwp6sWriteAutoNumDef();
      break;
    }
    case 0x0F: if (hasIds()) Iwp6bObjBorder(0xD3, gIdCount, gIds); break;
    default: break;
  }
}

void codeD4(int sub, long& end) {
  Wp6State& s = pgData;
  bool pass = inStyleDef();
  switch (sub) {
    case 0x2A: Iwp6tInitializeTable(gIdCount, gIds); return;
    case 0x2C: if (wp6Table) Iwp6tDefineColumn(); return;
    case 0x00:
      s.alignChar = fb(7);
      Iwp6sPutBControl(TABCHAR, s.alignChar);
      break;
    case 0x02: Iwp6sPutBControl(PAGEPROP, fb(7) & 1 ? 23 : 24); break;
    case 0x03: Iwp6sPutBControl(PAGEPROP, fb(7) & 1 ? 25 : 26); break;
    case 0x05:
      if (!pass && !(fb(7) & 1)) Iwp6sPutSIControl(IMMEDSPC, tw(fsw(8)));
      break;
    case 0x06: {
      if (pass) break;
      startPara();
      Wp6Packet* p = Iwp6_RetrievePacketByID(id1(), s.packets);
      if (!hasIds() || !p || p->offset >= uint32_t(gFileSize)) break;
      long here = Itell();
      Iseek(long(p->offset));
      char w[3][40];
      for (auto& x : w) Iwp6sReadWordString(x, 40, 80);
      Done = 0;
      Iseek(here);
      Iwp6sPutBSControl(INDEXTOK, 1, w[0]);
      Iwp6sPutBSControl(INDEXTOK, 5, w[1]);
      // The third string is optional; the first two are written even when empty.
      if (w[2][0]) Iwp6sPutBSControl(INDEXTOK, 1, w[2]);
      Iwp6sPutBControl(INDEXTOK, 0);
      break;
    }
    case 0x08:
      if (pass) break;
      startPara();
      if (hasIds()) Iwp6ProcXRefTag(id1());
      break;
    case 0x0A:
      if (pass) break;
      startPara();
      Iwp6sStartTableOfCont(gFn, gFnSize, fb(7));
      break;
    case 0x0B: if (!pass) Iwp6sEndTableOfCont(); break;
    case 0x10:
      if (!pass && (fb(7) == 0xFE || fb(7) == 0xFF)) {
        Iwp6sPutBControl(HIDE_BLK, 2);
        s.inHiddenText = true;
      }
      break;
    case 0x11:
      // The end is written only if this reader opened hidden text, so a stray end code has no
      // effect.
      if (!pass && s.inHiddenText) {
        Iwp6sPutBControl(HIDE_BLK, 0);
        s.inHiddenText = false;
        Iwp6sUpdateFont();
      }
      break;
    case 0x17: Iwp6sPutBControl(BLOCKDEF, fb(7) & 1); break;
    case 0x18:
      // Three colour bytes, the first one lowest: 0x10, 0x20, 0x30 give 0x302010. The top byte of
      // the old value is kept.
      s.colour = (s.colour & 0xFF000000u) | fb(7) | uint32_t(fb(8)) << 8 | uint32_t(fb(9)) << 16;
      s.colourPattern = uint8_t(Iwp6sGetMonochrome(fb(7), fb(8), fb(9), 0));
      break;
    case 0x1A: {
      if (!_LListGetCount(s.fonts)) break;
      Wp6Font* f = Iwp6_RetrieveFontByPID(uint32_t(id1()));
      // Without a matching font the first one in the list is used.
      if (!f || !hasIds()) f = static_cast<Wp6Font*>(_LListGetFirst(s.fonts));
      if (f) Iwp6_WriteFontName(&f->desc);
      break;
    }
    case 0x1B: {
      // Doubling turns 600 into the 1200 that the size code works with, from which an automatic
      // line height of 240 twips follows.
      s.fontSizeReq = fw(10) * 2;
      int i = fb(14);
      int count = _LListGetCount(s.fonts);
      if (!(s.fontNamePool == 0 && i > count)) {
        if (i >= count) i = 0;
        // A size of 0 means the font's own size, taken from the list entry named by byte 14, or
        // from the first entry if that index is too high.
        if (s.fontSizeReq == 0) {
          auto* f = static_cast<Wp6Font*>(_LListGetSpecific(s.fonts, i));
          if (!f) f = static_cast<Wp6Font*>(_LListGetFirst(s.fonts));
          if (f) s.fontSizeReq = int32_t(f->size);
        }
      }
      Iwp6aAdjustSizes();
      break;
    }
    case 0x1E: s.leaderChar = fb(7); break;
    case 0x1F: if (!pass) Iwp6sWriteSoftPage(); break;
    case 0x20:
      if (!pass) startPara();
      Iwp6aWriteDateCode();
      // The date's text as stored in the source is skipped up to and including the closing code,
      // since the date record replaces it.
      end = afterNext(0xD4, 0x21, end);
      break;
    case 0x22: {
      int n = fw(6);
      char lang[3] = {char(fb(7)), char(fb(8)), 0};
      Iwp6aSetDateDefault(lang);
      if (n > 2) {
        Iseek(end - gFnSize + 9);
        Iwp6aProcessDateFmt();
      }
      break;
    }
    case 0x25:
      if (pass) break;
      startPara();
      if (hasIds()) Iwp6ProcBookmark(id1());
      break;
    case 0x26: Iwp6sPutBControl(BLOCKDEF, 1); break;
    case 0x27: Iwp6sPutBControl(BLOCKDEF, 0); break;
    case 0x29: {
      startPara();
      Iwp6sFontAttribOn(13, 1);
      for (int at = 7; at + 1 < gFnSize; at += 2) {
        int c = fw(at);
        if (!c) break;
        // The high byte is the character set and the low byte the number: 0x0423 is character 0x23
        // of set 4. A zero word ends the text.
        if (c > 0xFF) Iwp6aWriteExtChar(c & 0xFF, c >> 8);
        else if (c >= 0x20 && c <= 0x7E) Iwp6sWriteNormalChar(c);
        else Iwp6aWriteExtChar(c, 0);
      }
      Iwp6sFontAttribOff(13, 1);
      break;
    }
    case 0x32: {
      if (pass) {
        markDropText();
        break;
      }
      int level = fb(9);
      if (!s.curStyle || level >= kWp6Levels) break;  // a level past 7 names no level
      Iwp6XRefContents();
      startPara();
      Iwp6sWriteAutoNumber(level);
      Iwp6sPutBControl(ANUMVAL, 1);
      Done = 0;
      Iseek(end);
      Iwp6sWriteAutoNumberVal(0xD4, 0x33);
      Iwp6sPutBControl(ANUMVAL, 0);
      // Zero tells processVarLenCode not to seek: reading goes on where the number's value ended.
      end = 0;
      break;
    }
    case 0x34:
      if (pass) break;
      startPara();
      if (hasIds()) Iwp6ProcHyperText(0x34, id1(), id2());
      break;
    case 0x35:
    case 0x36:
    case 0x37:
      if (pass) break;
      startPara();
      Iwp6ProcHyperText(sub, 0, 0);
      break;
    case 0x40:
      startPara();
      Iwp6XRefContents();
      Iwp6sPutBControl(MERGTYPE, 0);
      // As with dates, the text up to the closing code is stepped over.
      end = afterNext(0xD4, 0x41, end);
      break;
    default: break;
  }
}

void codeDA(int sub, long& end) {
  Wp6State& s = pgData;
  bool pass = inStyleDef();
  markDropText();
  int data = dataAt();
  switch (sub) {
    case 0x02:
      if (pass) break;
      Iwp6XRefContents();
      startPara();
      Iwp6gWriteBoxNumber(Iwp6gBoxNumKind());
      Iwp6sPutBControl(ANUMVAL, 1);
      // The number's text is read by the main loop as usual. A stop at the closing code lets
      // processStop end the number there.
      if (long at = walkTo(0xDA, 0x03, 0, end); at >= 0) armDirect(s.boxNumText, 0xDA, at);
      Done = 0;
      Iseek(end);
      break;
    case 0x04:
      startPara();
      Iwp6XRefContents();
      Iwp6sPutBControl(MERGTYPE, 0);
      end = afterNext(0xDA, 0x05, end);
      break;
    case 0x0C: {
      int level = fb(data);
      if (pass || level >= kWp6Levels) break;  // a level past 7 names no level
      Iwp6XRefContents();
      startPara();
      Iwp6sWriteAutoNumber(level);
      Iwp6sPutBControl(ANUMVAL, 1);
      for (const char* p = s.levelPrefix[level]; *p; ++p) PutOut(uint8_t(*p));
      long closeAt = walkTo(0xDA, 0x0D, 0, end);
      // Must be taken before the next seek, since walkTo has just left the position behind the
      // closing code.
      long closeEnd = Itell();
      Done = 0;
      // With no closing code there is nothing to stop at, so the number is closed at once and
      // reading goes on behind the opening code.
      if (closeAt < 0) {
        Iwp6sPutBControl(ANUMVAL, 0);
        Iseek(end);
        break;
      }
      // With method 5 the mark comes from the level's prefix, or is a blank if that is empty. Two
      // blanks follow it, and the text in the source is skipped.
      if (s.levelMethod[level] == 5) {
        Iwp6sWriteNormalChar(uint8_t(s.levelPrefix[level][0]) ? uint8_t(s.levelPrefix[level][0]) : ' ');
        Iwp6sWriteNormalChar(' ');
        Iwp6sWriteNormalChar(' ');
        Iwp6sPutBControl(ANUMVAL, 0);
        end = closeEnd;
        break;
      }
      // The text up to the closing code becomes the number; processStop adds the level's suffix
      // there.
      armDirect(s.paraNumText, 0xDA, closeAt);
      Iseek(end);
      break;
    }
    case 0x0E:
    case 0x10:
      if (!pass) {
        startPara();
        Iwp6XRefContents();
        Iwp6sPutBControl(FTNNUMB, 2);
      }
      // The closing subgroup is one above the opening one: 0x0E ends at 0x0F and 0x10 at 0x11.
      end = afterNext(0xDA, sub + 1, end);
      break;
    default: break;
  }
}

// Handlers that take `end` by reference can move the place where reading resumes, or set it to 0
// if they have already left the read position where it belongs.
void dispatchVar(int code, int sub, long start, long& end) {
  Wp6State& s = pgData;
  bool pass = inStyleDef();
  switch (code) {
    case 0xD0:
      // Cell, row and table-end codes count just while a table is open. Otherwise they fall
      // through to the line and page breaks.
      if (wp6Table && sub == 0x0A) end = Iwp6tDefineCell(end, 0xD0);
      else if (wp6Table && sub >= 0x0B && sub <= 0x10) end = Iwp6tDefineRow(end, 0xD0);
      else if (wp6Table && sub >= 0x11 && sub <= 0x13) Iwp6tEndTable();
      else codeD0(sub);
      break;
    case 0xD1: codeD1(sub); break;
    case 0xD2: codeD2(sub); break;
    case 0xD3: codeD3(sub); break;
    case 0xD4: codeD4(sub, end); break;
    case 0xD5: if (sub <= 0x11) Iwp6ProcXRef(sub, gFn, gFnSize); break;
    case 0xD6:
      if (pass || sub > 3) break;
      // Headers and footers are not opened inside a note or another header.
      if (s.modeFlags & (WP6M_HEADER | WP6M_FOOTER | WP6M_NOTE)) break;
      if (Iwp6sStartHdrFtr(sub, gFn, gFnSize, end)) {
        end = Itell();
      } else if (!ErrType) {
        // The header could not be opened: the document's settings and font come back, and reading
        // goes on after the code.
        Iwp6sRestoreDocDescriptors();
        Iwp6_RestoreFont();
        Done = 0;
        Iseek(end);
      }
      break;
    case 0xD7:
      if (sub != 0 && sub != 2) break;
      if (pass || (s.modeFlags & (WP6M_HEADER | WP6M_FOOTER | WP6M_NOTE))) break;
      startPara();
      Iwp6sStartFootnote(sub, gFn, gFnSize, end);
      end = Itell();
      break;
    case 0xD8: {
      int data = dataAt();
      if (sub == 0x02) s.pageNumber = fw(data + 2);
      else if (sub == 0x06) Iwp6sSetAutoNumberValues(gFn + std::min(data, gFnSize), std::max(0, gFnSize - data));
      else if (sub == 0x07 || sub == 0x08) s.noteNumber = fw(data + 2) + 1;
      break;
    }
    case 0xD9: {
      if (sub != 0x02 && sub != 0x06) break;
      bool ids = hasIds();
      // The fields lie at different offsets depending on whether the function has prefix IDs.
      int c = ids ? fb(10) : fb(7), b = ids ? fb(11) : fb(8), L = ids ? fb(9) : fb(4);
      int at = ids ? 12 : 9;
      char text[80] = "";
      if (b == 5 || b == 0x45) {
        int count = L - 2;
        if (count < 0 || count > 79) count = 79;
        // Methods 5 and 0x45 carry their own text, one character in the low byte of each word. A
        // length byte of 12 leaves 10 bytes, which is five characters.
        int i = 0;
        for (int k = 0; k + 1 < count && i < 79 && at + 1 < gFnSize; k += 2, at += 2) {
          if (!gFn[at]) break;
          text[i++] = char(gFn[at]);
        }
        text[i] = 0;
      }
      if (sub == 0x02) Iwp6sWritePageNumMode(b, text);
      else Iwp6sInitAutoNumDef(b, c & 0xFF);
      break;
    }
    case 0xDA: codeDA(sub, end); break;
    case 0xDB:
    case 0xDC: {
      if (pass) break;
      // The first code counts up, the second down.
      int d = code == 0xDB ? 1 : -1;
      if (sub == 0x02) s.pageNumber += d;
      else if (sub == 0x07 || sub == 0x08) s.noteNumber += d;
      break;
    }
    case 0xDD: styleCode(sub, end); break;
    case 0xDE:
      if (sub == 0x05) {
        startPara();
        Iwp6sPutBControl(MERGTYPE, 1);
      } else if (sub == 0x12) {
        startPara();
        Iwp6XRefContents();
        Iwp6sPutBControl(MERGTYPE, 0);
      } else if (sub == 0x48 || sub == 0x4E) {
        // The name between the next 0xDE and the next end byte after it.
        Iseek(start + 1);
        long open = -1;
        for (long p = start + 1; p < gFileSize && !Done; p++) {
          if (GetIn() == 0xDE) {
            open = p + 1;
            break;
          }
        }
        if (open < 0 || open >= gFileSize) {
          Done = 0;
          break;
        }
        int close = sub == 0x48 ? 0x49 : 0x4F;
        uint8_t name[256];
        int n = 0;
        for (long p = open; p < gFileSize && !Done; p++) {
          int c = GetIn();
          if (c == close) break;
          // A longer name is cut to 255 bytes, but the loop still runs to the end byte so that
          // reading resumes behind it.
          if (n < 255) name[n++] = uint8_t(c);
        }
        Done = 0;
        if (!pass && n > 0) {
          Iwp6sPutControl(sub == 0x48 ? FILENAME : DATABASE, n - 1, name);
          s.cpCurrent += n - 1;
          Iwp6aAdvanceCP(name[0]);
        }
        end = Itell();
      }
      break;
    case 0xDF:
      if (pass || sub > 2) break;
      startPara();
      // Steps over the subgroup byte, so that the box reader starts at the size word. It then
      // moves the position itself, hence the 0 in `end`.
      GetIn();
      Iwp6bProcessBox(sub, gIdCount, gIds);
      end = 0;
      break;
    // The subgroup holds the tab's kind in its upper five bits and the fill flags in its lower
    // three.
    case 0xE0: Iwp6aWriteTab(sub & 0xF8, sub & 0x07); break;
    case 0xE2:
      if (sub == 0x04) {
        Iwp6sPutIControl(INT_CTRL, 100);
        s.sizeBoost = 0;
        Iwp6aSetChWidth();
        Iwp6sUpdateFont();
      } else if (sub == 0x05) {
        s.sizeBoost = 1;
        // If no paragraph has begun yet, only the flag is set here.
        if (!s.paraPending) {
          Iwp6sPutIControl(INT_CTRL, 101);
          Iwp6aSetChWidth();
          Iwp6sUpdateFont();
          Iwp6sPutIControl(INT_CTRL, 0);
        }
      }
      break;
    default: break;  // borders, tables and boxes come with their own readers
  }
}

void processVarLenCode() {
  long start = Itell();
  if (start + 4 > gFileSize) {  // the function's header runs past the end of the file
    ReportCutSource("inside a code");
    Done = 1;
    return;
  }
  int c = GetIn(), sub = GetIn(), lo = GetIn(), hi = GetIn();
  int size = lo | hi << 8;
  // A size of 0 gives no way to find the end. The code byte alone is skipped and the damage is
  // reported.
  if (size == 0) {
    Iseek(start + 1);
    Iwp6CorruptCode(c);
    return;
  }
  long end = start + size;
  if (end > gFileSize) {  // the function ends past the end of the file
    ReportCutSource("inside a code");
    Done = 1;
    return;
  }
  gFn[0] = uint8_t(c);
  gFn[1] = uint8_t(sub);
  gFn[2] = uint8_t(lo);
  gFn[3] = uint8_t(hi);
  for (int i = 4; i < size; i++) gFn[i] = uint8_t(GetIn());
  gFnSize = size;
  gIdCount = 0;
  if (size > wp6::kFnIdCount && (gFn[wp6::kFnFlags] & wp6::kFnHasIds)) {
    gIdCount = gFn[wp6::kFnIdCount];
    // The list keeps at most 40 IDs, while gIdCount stays the full number; code that walks gIds
    // has to respect that limit.
    int kept = std::min(gIdCount, wp6::kMaxPrefixIds);
    for (int i = 0; i < kept; i++) gIds[i] = uint16_t(fw(wp6::kFnIds + 2 * i));
    gIds[kept] = 0;
  }
  // A function that ends at the file's last byte leaves the end flag set; its
  // handler still reads it from its start (a box that could not would find its
  // size one byte off and come back to itself without end).
  Done = 0;
  Iseek(start + 1);
  dispatchVar(c, sub, start, end);
  // `end` was set to the function's own end before the dispatch, so a handler that leaves it alone
  // resumes right after the function.
  if (end > 0 && !ErrType) {
    Done = 0;
    Iseek(end);
  }
}

}  // namespace

void Iwp6ProcessVarLenCode() { processVarLenCode(); }
void Iwp6ProcessText() { processText(); }

long Iwp6FileSize() { return gFileSize; }

// At the end the framework's position stays on the last byte, so the file size is given instead;
// otherwise that byte would seem unread.
long Iwp6Tell() { return Done ? gFileSize : Itell(); }

// The framework hands out the file's last byte with Done set and keeps the
// read position on it: a byte is put back by clearing Done then.
void Iwp6Unget(long at) {
  // Takes back the single byte just read from `at`. In a file of 100 bytes, reading byte 99 leaves
  // the position at 99, so clearing Done is enough. After reading byte 50 the position is 51 and
  // the read pointer steps back.
  if (Itell() == at) Done = 0;
  else IRead--;
}

int Iwp6Peek() {
  long at = Itell();
  // -1 cannot be mistaken for a byte, so callers can tell the end from a zero byte.
  if (Done || at >= gFileSize) return -1;
  int c = GetIn();
  Iwp6Unget(at);
  return c;
}

void Iwp6CorruptCode(int code) {
  char text[64];
  snprintf(text, sizeof text, "Corrupted Variable-Length Code: %d!.\n ", code);
  Iwp6ReportDamage(text);
}

void Iwp6ReportDamage(const char* text) { errorMessage(4, text); }
void Iwp6ReportLoss(const char* text) { ReportLoss(text, gSourceName ? gSourceName : InFileName); }

long Iwp6FunctionEnd(long start) {
  // Gives the offset behind a variable-length function, or 0 if it has no size or runs past the
  // file. It moves the read position, so callers must seek afterwards.
  Done = 0;
  if (start + 4 > gFileSize) return 0;
  Iseek(start);
  GetIn();
  GetIn();
  int lo = GetIn(), hi = GetIn();
  Done = 0;
  long size = lo | hi << 8;
  if (size == 0 || start + size > gFileSize) return 0;
  return start + size;
}

long Iwp6FindFunctionEnd(int code, int sub, long from) {
  // 0 can mean "not found", since a function never ends at offset 0.
  if (walkTo(code, sub, 0, from) < 0) return 0;
  return Itell();
}

void Iwp6sSkipAhead(int code, int sub, int sub2, long start) {
  // With a start given, the walk goes by framing and ends behind the match. With 0 it looks at raw
  // bytes from the current position, compares the code alone, and ends in front of it.
  if (start) {
    walkTo(code, sub, sub2, start);
    return;
  }
  long here = Itell();
  while (!Done) {
    long at = Itell();
    int c = GetIn();
    if (c == code) {
      Iwp6Unget(at);
      return;
    }
  }
  Done = 0;
  Iseek(here);
}

void Iwp6ReArmStop() {
  Wp6State& s = pgData;
  // The first filled slot in this order becomes the active stop. The slots for number texts are
  // not in the list: armDirect activates them and they end before the enclosing text goes on.
  for (const Wp6Stop* slot : {&s.subDoc, &s.graphicsText, &s.note, &s.hdrFtr})
    if (slot->position) {
      s.stopCode = slot->code;
      s.stopPos = slot->position;
      return;
    }
  s.stopCode = 0;
  s.stopPos = 0;
}

void Iwp6ProcessByteCode() {
  Wp6State& s = pgData;
  if (Done) return;
  int c = GetIn();
  bool pass = inStyleDef();
  if (c == 0) {
    // A zero byte ends the document only at the outer level. Inside a header, note, box, table or
    // open reference it is passed over.
    if (!(s.modeFlags & (WP6M_HEADER | WP6M_FOOTER | WP6M_NOTE | WP6M_GRAPHIC | WP6M_TABLE | WP6M_XREFPENDING |
                         WP6M_INXREF | WP6M_ENDNOTE)))
      Done = 1;
    return;
  }
  bool cols = s.modeFlags & WP6M_COLUMNS;
  switch (c) {
    case 0x80:
    case 0x81:
    case 0x84:
      if (pass) break;
      startPara();
      // The blanks and the hyphen are dropped like plain text while a style supplies its own
      // content.
      if (!dropsText()) Iwp6sWriteNormalChar(c == 0x84 ? '-' : ' ');
      break;
    case 0x83: if (!pass) startPara(); break;
    case 0x87: if (!pass) Iwp6sWriteHardCR(); break;
    case 0x88:
    case 0x89:
      // Ends the effect of a centre, right or decimal tab: the left kind is set again, and the
      // fill goes back to blanks.
      if (s.tabKind > TABLEFT) {
        s.tabKind = TABLEFT;
        Iwp6sPutIControl(TABLEFT, 0);
        Iwp6sPutBControl(TABFILL, 0x20);
      }
      if (s.alignment != s.alignmentReq) {
        s.alignment = s.alignmentReq;
        Iwp6sPutBControl(ALIGNTYP, s.alignment);
      }
      break;
    case 0x8D:
      // Skips everything up to 0x8E. Without such a byte the position returns to just after this
      // code.
      if (!s.inHiddenText) Iwp6sSkipAhead(0x8E, 0, 0, Iwp6Tell());
      break;
    case 0xC7:
      if (pass) break;
      Iwp6sWriteHardPage();
      Iwp6aRestorePermAlign();
      columnOr(2);
      Iwp6sWriteHardCR();
      columnOr(1);
      break;
    case 0xC8:
      if (pass) break;
      columnOr(2);
      Iwp6sWriteHardCR();
      columnOr(1);
      break;
    case 0xC9:
      if (pass) break;
      Iwp6sWriteHardCR();
      columnOr(2);
      break;
    case 0xCA:
    case 0xCB:
      if (pass) break;
      Iwp6sWriteHardCR();
      columnOr(1);
      break;
    case 0xCC:
      if (pass) break;
      Iwp6sWriteHardCR();
      Iwp6aRestorePermAlign();
      break;
    case 0xCD:
      if (pass) break;
      if (cols) {
        Iwp6sWriteSoftCR(1);
        Iwp6sGetNextColumn(1);
      } else {
        Iwp6sWriteSoftPage();
      }
      break;
    case 0xCE:
      if (pass) break;
      Iwp6sWriteSoftCR(1);
      if (cols) Iwp6sGetNextColumn(1);
      break;
    case 0xCF: if (!pass) Iwp6sWriteSoftCR(1); break;
    case 0xBD: case 0xBE: case 0xBF: if (wp6Table) Iwp6tEndTable(); break;
    case 0xC0: case 0xC1: case 0xC2: case 0xC3: case 0xC4: case 0xC5:
      if (wp6Table) {
        long at = Iwp6tDefineRow(0, c);
        // A positive result is the place behind the row definition; otherwise reading goes on
        // after the byte.
        if (at > 0) {
          Done = 0;
          Iseek(at);
        }
      }
      break;
    default: break;  // 0xC6, a cell, does nothing in the main walk
  }
}

void Iwp6ProcessFixLenCode() {
  long start = Itell();
  if (Done) return;
  int c = GetIn();
  int len = wp6::FixedLength(uint8_t(c));
  if (start + len > gFileSize) {  // cut off by the end of the file: nothing to act on
    ReportCutSource("inside a code");
    Done = 1;
    return;
  }
  // The longest fixed-length code takes 8 bytes.
  uint8_t b[8] = {};
  b[0] = uint8_t(c);
  for (int i = 1; i < len; i++) b[i] = uint8_t(GetIn());
  long end = start + len;
  switch (c) {
    case 0xF0:
      if (inStyleDef()) break;
      startPara();
      Iwp6aWriteExtChar(b[1], b[2]);
      break;
    case 0xF1:
      if (b[1] == 0) {
        // Skips to behind the matching close. The return avoids the seek below, which would undo
        // that; when no close exists, walkTo itself has gone back to `end`.
        Iwp6sSkipAhead(0xF1, 1, 0, end);
        return;
      }
      break;
    // The low five bits name the attribute. Values from 0x80 up are ignored.
    case 0xF2: if (b[1] < 0x80) Iwp6sStartAttr(b[1] & 0x1F); break;
    case 0xF3: if (b[1] < 0x80) Iwp6sEndAttr(b[1] & 0x1F); break;
    default: break;
  }
  Done = 0;
  Iseek(end);
}

int Iwp6ReadInput() {
  Wp6State& s = pgData;
  gNesting++;
  if (gNesting == 1) {
    // Only the outermost call may clear the state, since nested reads of notes, headers and boxes
    // depend on what their caller has set.
    memset(&pgData, 0, sizeof pgData);
    Iwp6sResetSaveStacks();
    gCleanUp = false;
    if (!initializeWp6()) {
      cleanUp();
      gNesting--;
      return ErrType;
    }
  }
  bool stopped = false;
  while (!Done && !ErrType) {
    int c = peek();
    if (c < 0) break;
    // A text ends where its packet ends, whatever byte follows there (the
    // next packet may begin with 0) and even when a code ran over the end.
    if (s.stopPos && Itell() >= s.stopPos) {
      if (processStop()) {
        stopped = true;
        break;
      }
      // Processing a stop has moved past it or disarmed it, so the loop looks at the position
      // afresh.
      continue;
    }
    // The byte's range picks the reader: from 0xF0 fixed length, from 0xD0 variable length, 0 and
    // 0x7F to 0xCF single-byte codes, and 0x01 to 0x7E text.
    if (c >= wp6::kFirstFixCode) Iwp6ProcessFixLenCode();
    else if (c >= wp6::kFirstVarCode) processVarLenCode();
    else if (c == 0 || c >= 0x7F) Iwp6ProcessByteCode();
    else if (dropsText()) GetIn();
    else processText();
  }
  // A read that ended at its stop returns to its caller, with the shared state still in use there.
  if (!stopped && gNesting == 1 && !gCleanUp) cleanUp();
  gNesting--;
  return ErrType;
}
