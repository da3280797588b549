// The bottom layer of the Dedir reader: the reader record, one line at a time from
// a file or a memory buffer, the suite header on the first line, continued lines,
// comment lines, the nesting of embedded documents and the 7-bit escapes; and the
// reading errors, which unwind the whole read to the engine.
#include <algorithm>
#include <cstdlib>
#include <cerrno>
#include <cstring>

#include "errcodes.h"
#include "wpreadint.h"
#include "xlt.h"

WpReadState WPREAD;

namespace {

[[noreturn]] void headerError(WPX*, const std::string& message) {
  WpReadState& r = WPREAD;
  r.errorText = message;
  r.errorFile = r.info ? r.info->file.filePath : std::string();
  r.errorRaised = true;
  throw WpReadFailure{r.errorText, r.errorFile};
}

// Reads at most room - 1 bytes of the next raw line (newline included) into out;
// the count, 0 at the end of the input.
int rawLine(WPX* wp, char* out, int room) {
  WpReadState& r = WPREAD;
  if (room < 2) return 0;
  if (r.bufBase) {
    int left = r.bufSize - r.bufPos;
    if (left <= 0) return 0;
    const char* from = r.bufBase + r.bufPos;
    const void* nl = memchr(from, '\n', size_t(left));
    int n = nl ? int(static_cast<const char*>(nl) - from) + 1 : left;
    if (n > room - 1) n = room - 1;
    memcpy(out, from, size_t(n));
    out[n] = 0;
    r.bufPos += n;
    return n;
  }
  if (!r.file) return 0;
  // Lines are counted, not found by a terminating zero: a NUL byte inside a line
  // must not end it (the reader refuses it where the grammar allows none). The file
  // is read ahead in large pieces; a line longer than the room is handed out in
  // pieces of room - 1 bytes, as a line read of a stream would be.
  size_t limit = size_t(room - 1);
  if (r.chunk.empty()) r.chunk.resize(WP_READ_AHEAD);
  for (;;) {
    size_t have = r.chunkLen - r.chunkPos;
    const char* from = r.chunk.data() + r.chunkPos;
    const void* nl = have ? memchr(from, '\n', std::min(have, limit)) : nullptr;
    size_t n = nl ? size_t(static_cast<const char*>(nl) - from) + 1 : have >= limit ? limit : 0;
    if (n || r.chunkEof) {
      if (!n) n = have;
      memcpy(out, from, n);
      out[n] = 0;
      r.chunkPos += n;
      return int(n);
    }
    memmove(r.chunk.data(), from, have);
    size_t got = fread(r.chunk.data() + have, 1, r.chunk.size() - have, r.file);
    r.chunkPos = 0;
    r.chunkLen = have + got;
    if (got == 0) {
      if (ferror(r.file)) {
        int err = errno ? errno : EIO;
        std::string text = "cannot read: ";
        text += strerror(err);
        wpReadError(wp, text.c_str());
      }
      r.chunkEof = true;
    }
  }
}

// Whether the first n bytes hold a NUL, a caret or a carriage return, which call
// for a check or a step of their own; most lines hold none of them.
bool holdsRareByte(const char* p, size_t n) {
  for (size_t k = 0; k < n; ++k)
    if (p[k] == 0 || p[k] == '^' || p[k] == '\r') return true;
  return false;
}

bool startsWith(const char* s, const char* prefix) { return strncmp(s, prefix, strlen(prefix)) == 0; }

void addCommentLine(const char* raw) {
  WpReadState& r = WPREAD;
  if (!r.info) return;
  // Kept as text, unescaped: the writer escapes it again on the way out. The
  // line area is free until the next line is read.
  char* text = r.lineBuf.data();
  int n = std::clamp(NormalizeIn(raw, text, WP_LINE_BUF_SIZE, &r.fileInfo.encoding), 0, WP_LINE_BUF_SIZE - 1);
  std::string& kept = r.info->file.commentLines.emplace_back(text, size_t(n));
  // A last line without its newline still gets one: the writer puts the
  // comments out as they stand, before the document's first statement.
  if (kept.empty() || kept.back() != '\n') kept += '\n';
}

}  // namespace

int wpReadLine(WPX* wp, bool decode, bool join, bool joinOnlyFrom400) {
  WpReadState& r = WPREAD;
  if (r.raw.empty()) r.raw.resize(WP_RAW_LINE_SIZE);
  for (;;) {
    bool joining = join && !(joinOnlyFrom400 && r.fileInfo.version <= 399);
    char* raw = r.raw.data();
    int len = rawLine(wp, raw, WP_LINE_ROOM);
    if (len < 1) return -1;
    ++r.lineNo;
    // A line ending in a backslash goes on in the next line, which must start with a
    // space: the next line is read over the character before the backslash, whose
    // value then takes the place of that space.
    while (joining && len >= 2 && raw[len - 1] == '\n' && raw[len - 2] == '\\') {
      if (len == 2) wpReadError(wp, XLT("Can't continue empty line. Sorry."));
      int at = len - 3;
      char saved = raw[at];
      int more = rawLine(wp, raw + at, WP_LINE_ROOM - at);
      if (more < 1) wpReadError(wp, XLT("EOF instead of line continuation"));
      ++r.lineNo;
      if (raw[at] != ' ') wpReadError(wp, XLT("Line continuation must start with space"));
      raw[at] = saved;
      len = at + more;
    }
    raw[len] = 0;
    // Only a raw embedded document may carry any byte; elsewhere a NUL would cut
    // the line short or change the data that follows it.
    bool rare = decode && holdsRareByte(raw, size_t(len));
    if (rare && memchr(raw, 0, size_t(len))) wpReadError(wp, XLT("Illegal NUL character"));

    bool header = r.lineBuf.empty();
    bool starCheck = true;
    if (header) {
      // As large as the raw area, with which it changes places.
      r.lineBuf.resize(WP_RAW_LINE_SIZE);
      r.starDepth = 0;
      int status = AFileInfoFromHeader(raw, &r.fileInfo);
      WpReadInfo* info = r.info;
      bool macro = info && info->file.macroMode;
      bool eqn = wp && wp->eqnMode;
      if (status == 0) {
        r.starDepth = 1;
        if (info) {
          info->fileVersion = r.fileInfo.version;
          info->fileWriterVersion = r.fileInfo.writerVersion;
        }
        int t = r.fileInfo.docType;
        if (t != A_DOC_RIVAD && t != A_DOC_MACROS && t != A_DOC_EQUATIONS)
          headerError(wp, XLT(macro ? "Not an Corvexware Macros file"
                              : eqn ? "Not an Corvexware Equations file"
                                    : "Not an Corvexware Dedir file"));
        if (r.fileInfo.version > 299) continue;  // the header line is consumed
        starCheck = false;                        // the revision-2 signature is a line
      } else if (status == A_HDR_NEWER) {
        char text[200];
        snprintf(text, sizeof text, XLT("minimum revision %d, needs filtering"), r.fileInfo.minVersion);
        headerError(wp, text);
      } else if (status == A_HDR_STARLINE) {
        headerError(wp, XLT("Invalid Corvexware header line"));
      } else if (macro || r.acceptPlainText) {
        r.fileInfo.docType = A_DOC_RIVAD;
        r.fileInfo.encoding = 0;
      } else {
        headerError(wp, XLT("Not an Corvexware file"));
      }
    }
    if (starCheck && raw[0] == '*') {
      if (startsWith(raw, "*BEGIN") || startsWith(raw, "*START")) {
        ++r.starDepth;
      } else if (startsWith(raw, "*END")) {
        --r.starDepth;
      } else if (raw[1] == '*' && r.starDepth <= 1) {
        addCommentLine(raw);
        continue;
      }
    }

    char* line = r.lineBuf.data();
    if (decode) {
      // Without a caret there is no escape to restore: the line is its own form.
      if (rare && memchr(raw, '^', size_t(len))) {
        r.lineLen = NormalizeIn(raw, line, WP_LINE_BUF_SIZE, &r.fileInfo.encoding);
      } else {
        // The raw line is the line: the two areas change places instead.
        r.lineLen = len;
        r.raw.swap(r.lineBuf);
        line = r.lineBuf.data();
      }
      if (r.lineLen < 0) r.lineLen = 0;
      if (r.lineLen > WP_LINE_BUF_SIZE - 1) r.lineLen = WP_LINE_BUF_SIZE - 1;
      if (rare && r.fileInfo.encoding == 1 && memchr(line, '\r', size_t(r.lineLen))) {
        // A carriage return inside a 7-bit line stands for a newline in a string.
        for (int i = r.lineLen - 2; i >= 0 && r.lineLen <= 63998; --i) {
          if (line[i] != '\r') continue;
          memmove(line + i + 2, line + i + 1, size_t(r.lineLen - i - 1));
          line[i] = '\\';
          line[i + 1] = 'n';
          ++r.lineLen;
        }
      }
    } else {
      r.lineLen = len;
      r.raw.swap(r.lineBuf);
      line = r.lineBuf.data();
    }
    line[r.lineLen] = 0;
    r.linePos = 0;
    if (r.lineLen > 0) {
      r.linePos = 1;
      return static_cast<unsigned char>(line[0]);
    }
    decode = join = true;
    joinOnlyFrom400 = false;
  }
}

void wpForgetReadAhead() {
  WpReadState& r = WPREAD;
  r.chunkPos = r.chunkLen = 0;
  r.chunkEof = false;
}

void wpReadError(WPX*, const char* message) {
  WpReadState& r = WPREAD;
  r.errorRaised = true;
  r.errorFile.clear();
  char text[64];
  snprintf(text, sizeof text, "%s %d: ", XLT("line"), r.lineNo);
  r.errorText = text;
  r.errorText += message;
  throw WpReadFailure{r.errorText, r.errorFile};
}

void wpReadNotice(WPX*, const char* message) {
  WpReadState& r = WPREAD;
  if (!r.info || !r.info->errorText.empty()) return;
  char text[64];
  snprintf(text, sizeof text, "%s %d: ", XLT("line"), r.lineNo);
  r.info->errorText = std::string(text) + message;
}

void resetFilenameInfo(WPX* wp) {
  WpReadState& r = WPREAD;
  if (r.file) WpReadOnlyCloseUnlock(wp, r.openedName.c_str(), r.file);
  r.file = nullptr;
  r.openedName.clear();
}

void resetReadState(WPX* wp) {
  WpReadState& r = WPREAD;
  resetFilenameInfo(wp);
  wpForgetReadAhead();
  r.chunk.clear();
  r.chunk.shrink_to_fit();
  r.lineBuf.clear();
  r.lineBuf.shrink_to_fit();
  r.raw.clear();
  r.raw.shrink_to_fit();
  r.lineLen = r.linePos = 0;
  r.bufBase = nullptr;
  r.bufSize = r.bufPos = 0;
  r.heldChar = 0;
  r.pushedBack = false;
  r.tokenBuf.clear();
  r.tokenBuf.shrink_to_fit();
  r.tokenLen = 0;
  r.tokenCodeKnown = false;
  r.lastToken = "";
  r.lenientNumber = true;
  r.errorText.clear();
  r.errorFile.clear();
  // The capacity is forgotten only with the array: appending relies on it.
  if (wp && !wp->beads) wp->beadCapacity = 0;
  r.topStyle = nullptr;
  // Nothing of the statement level outlives a read: a document without a
  // "Globals" statement would take the units of the one read before it, and the
  // first beads of the next read the table flag of one that failed in a row.
  r.inTableRow = r.prevInTable = r.inMainFlow = r.paraOpen = false;
  r.fieldDepth = 0;
  r.defaultUnitsPerInch = 0;
  r.fileInfo.version = r.fileInfo.writerVersion = r.fileInfo.minVersion = r.fileInfo.docType = 0;
  r.unnamedStyleCount = 0;
}
