// Physical and logical lines of the spreadsheet dump. Both directions keep the fold
// exactly: other programs write and read these files with their own code and rely
// on the same cut at the line length and on the one-space continuation mark.
#include "dumpline.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "funcs.h"
#include "ofruntime.h"
#include "sshost.h"
#include "ssutil.h"

namespace {

constexpr int32_t kFirstCapacity = 32000;

size_t trimmedLength(const char* line, size_t n) {
  while (n > 0 && static_cast<unsigned char>(line[n - 1]) < 32) --n;
  return n;
}

// Whether the normalization would give the text back unchanged: printable 7-bit
// characters other than the caret, and a final newline. *length is its length.
bool plainText(const char* text, const AFileInfo* info, int* length) {
  size_t n = 0;
  const bool escapes = info->encoding != 0;
  for (; text[n]; ++n) {
    const unsigned char c = static_cast<unsigned char>(text[n]);
    if (escapes && (c == '^' || c < 32 || c > 127) && !(c == '\n' && text[n + 1] == '\0')) return false;
  }
  if (n >= size_t(SS_DUMP_LOGICAL_LINE)) return false;
  *length = int(n);
  return true;
}

}  // namespace

bool ssAllocWriteBuf(SSX* ctx, SSWriteBuf* buf) {
  buf->data = static_cast<char*>(TaskCalloc(ctx->om.heap, kFirstCapacity, 1));
  buf->length = 0;
  buf->capacity = buf->data ? kFirstCapacity : 0;
  return buf->data != nullptr;
}

bool ssWriteToBuf(SSX* ctx, SSWriteBuf* buf, const char* bytes, size_t count) {
  constexpr size_t kMax = std::numeric_limits<int32_t>::max();
  if (count > kMax - size_t(buf->length)) return false;
  const size_t need = size_t(buf->length) + count;
  if (need > size_t(buf->capacity)) {
    size_t cap = buf->capacity > 0 ? size_t(buf->capacity) : size_t(kFirstCapacity);
    while (cap < need) cap = cap > kMax / 2 ? kMax : cap * 2;
    auto* grown = static_cast<char*>(TaskRealloc(ctx->om.heap, buf->data, cap));
    if (!grown) return false;
    buf->data = grown;
    buf->capacity = int32_t(cap);
  }
  if (count) std::memcpy(buf->data + buf->length, bytes, count);
  buf->length = int32_t(need);
  return true;
}

void ssFreeWriteBuf(SSX* ctx, SSWriteBuf* buf) {
  TaskFree(ctx->om.heap, buf->data);
  *buf = SSWriteBuf{};
}

int ss_fdump(SSX* ctx, SSWriteBuf* buf, int lineLength, const AFileInfo* info, const char* text) {
  // One line is converted at a time (one write runs at a time), into a work area
  // that lives as long as the module.
  static char work[SS_DUMP_LOGICAL_LINE + 1];
  const char* p = work;
  int converted = 0;
  // A newline inside the line (a text that holds one) is escaped like any control
  // character: left as it is, it would end the line there and the rest would be
  // read as a line of its own.
  if (plainText(text, info, &converted)) p = text;
  else converted = FileNormalizeOut(text, work, int(sizeof work), &info->encoding, 1);
  const bool newline = converted > 0 && p[converted - 1] == '\n';
  size_t n = size_t(converted) - (newline ? 1 : 0);
  const size_t L = size_t(lineLength > 1 ? lineLength : 2);
  bool ok = true;
  auto put = [&](const char* bytes, size_t count) { ok = ok && ssWriteToBuf(ctx, buf, bytes, count); };
  if (n < L) {
    put(p, size_t(converted));
    return ok ? 0 : -1;
  }
  // The first physical line holds exactly L characters; each continuation a space
  // and L-1 more. A rest of fewer than L-1 ends the line, even an empty one, so
  // that a reader sees where a line of exactly L characters stops.
  put(p, L);
  put("\n", 1);
  p += L;
  n -= L;
  while (n >= L - 1) {
    put(" ", 1);
    put(p, L - 1);
    put("\n", 1);
    p += L - 1;
    n -= L - 1;
  }
  put(" ", 1);
  put(p, n + (newline ? 1 : 0));
  return ok ? 0 : -1;
}

int ss_fgets(SSDumpText* text, char* out, int size) {
  if (size < 2) return -1;
  if (text->stream) {
    if (!std::fgets(out, size, text->stream)) return -1;
    const size_t n = std::strlen(out);
    text->position += n;
    ++text->lineCount;
    return int(n);
  }
  if (text->position >= text->length) return -1;
  const char* start = text->data + text->position;
  const size_t left = text->length - text->position;
  const size_t room = std::min(left, size_t(size));
  const void* nl = std::memchr(start, '\n', room);
  const size_t n = nl ? size_t(static_cast<const char*>(nl) - start) + 1 : room;
  std::memcpy(out, start, n);
  out[n] = '\0';
  text->position += n;
  ++text->lineCount;
  return int(n);
}

int xfgets(SSDumpText* text, std::string& out, int limit) {
  char line[SS_DUMP_PHYSICAL_LINE + 1];
  out.clear();
  text->overlong = false;
  int n = 0;
  size_t used = 0;
  if (!text->stream) {
    // The first physical line straight from memory, as ss_fgets would cut it.
    if (text->position >= text->length) return 2;
    const char* start = text->data + text->position;
    const size_t room = std::min(text->length - text->position, size_t(SS_DUMP_PHYSICAL_LINE));
    const void* nl = std::memchr(start, '\n', room);
    const size_t got = nl ? size_t(static_cast<const char*>(nl) - start) + 1 : room;
    text->position += got;
    ++text->lineCount;
    used = trimmedLength(start, got);
    out.assign(start, used);
  } else {
    n = ss_fgets(text, line, SS_DUMP_PHYSICAL_LINE);
    if (n < 0) return 2;
    used = trimmedLength(line, size_t(n));
    out.assign(line, used);
  }
  const size_t L = size_t(text->lineLength > 0 ? text->lineLength : SS_DUMP_LINE_LENGTH);
  while (used >= L && (limit <= 0 || out.size() < size_t(limit))) {
    n = ss_fgets(text, line, SS_DUMP_PHYSICAL_LINE);
    if (n < 0) return 2;
    used = trimmedLength(line, size_t(n));
    if (used > 1) {
      const size_t room = SS_DUMP_LOGICAL_LINE - std::min(out.size(), size_t(SS_DUMP_LOGICAL_LINE));
      if (used - 1 > room) text->overlong = true;
      out.append(line + 1, std::min(used - 1, room));
    }
  }
  return 1;
}

int ssNextDumpLine(SSDumpText* text, std::string& out) {
  // A text that ends inside a folded line ends before it: the part read is no line.
  if (xfgets(text, out) == 2) return 2;
  // A line without a caret (and without a stray NUL, where decoding stops) decodes
  // to itself.
  if (!std::memchr(out.data(), '^', out.size()) && !std::memchr(out.data(), '\0', out.size())) return 1;
  // Escapes only ever shrink a line, so the decoded text fits the raw length. The
  // work area is kept across lines (one read runs at a time).
  static std::vector<char> decoded;
  if (decoded.size() < out.size() + 1) decoded.resize(out.size() + 1);
  const int n = NormalizeIn(out.c_str(), decoded.data(), int(out.size() + 1), &text->encoding);
  out.assign(decoded.data(), size_t(n > 0 ? n : 0));
  return 1;
}

void EscapeAllQuotes(SSX*, std::string& text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '"';
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  text.swap(quoted);
}

size_t getEscapedStr(const std::string& text, size_t at, std::string& out) {
  out.clear();
  if (at >= text.size() || text[at] != '"') return std::string::npos;
  for (size_t i = at + 1; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      out += text[++i];
    } else if (text[i] == '"') {
      return i + 1;
    } else {
      out += text[i];
    }
  }
  return std::string::npos;
}

SSFileForms::SSFileForms(SSX* ctx)
    : ctx_(ctx), fileFlag_(ctx->fileFlag), argSep_(ctx->argSep), comment_(commentChar), symbols_(ctx->symbols) {
  ctx->fileFlag = 1;
  ctx->argSep = ',';
  commentChar = ';';
  if (symbols_) {
    english_ = *symbols_;
    english_.bytes[NUMSYM_DECIMAL] = '.';
    english_.bytes[NUMSYM_GROUP] = ',';
    ctx->symbols = &english_;
  }
  if (SSLangIsEnglish == 0) getBlocks(ctx, 0, 0);
}

SSFileForms::~SSFileForms() {
  if (SSLangIsEnglish == 0) getBlocks(ctx_, 1, 0);
  ctx_->symbols = symbols_;
  commentChar = comment_;
  ctx_->argSep = argSep_;
  ctx_->fileFlag = fileFlag_;
}
