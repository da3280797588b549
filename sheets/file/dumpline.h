// The line layer of the spreadsheet dump: the write buffer that holds the exact file
// bytes, the conversion of a logical line to 7-bit text folded at the line length,
// the read side that assembles folded physical lines back into logical lines, and
// the quoted-text and number forms of the lines' fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "afileinfo.h"
#include "numfmt.h"
#include "ssx.h"

// The line length every writer of the module announces (the revision line's second
// number); readers start with it and take the file's own value from that line.
constexpr int SS_DUMP_LINE_LENGTH = 80;
// A physical line read from memory holds at most this many bytes, its newline
// included; a longer line continues as the next physical line.
constexpr int SS_DUMP_PHYSICAL_LINE = 600;
// The converted text of one logical line is at most this long, on both sides.
constexpr int SS_DUMP_LOGICAL_LINE = 12271;

// The write buffer: task-heap bytes, grown by doubling from 32,000.
struct SSWriteBuf {
  char* data = nullptr;
  int32_t length = 0;
  int32_t capacity = 0;
};
// Allocates 32,000 zeroed bytes; false when the task heap has none.
bool ssAllocWriteBuf(SSX* ctx, SSWriteBuf* buf);
// Appends the bytes; false (nothing appended) when the buffer cannot grow.
bool ssWriteToBuf(SSX* ctx, SSWriteBuf* buf, const char* bytes, size_t count);
void ssFreeWriteBuf(SSX* ctx, SSWriteBuf* buf);

// Converts the text to 7-bit form by the header's encoding and appends it folded at
// the line length: a line of L or more characters is cut after L, and every
// following physical line is a space and the next L-1 characters. Returns 0, or -1
// when the buffer could not take the text.
int ss_fdump(SSX* ctx, SSWriteBuf* buf, int lineLength, const AFileInfo* info, const char* text);

// Logical lines of a dump held in memory (the read buffer). The position counts
// bytes from the start of the text, the line count physical lines.
struct SSDumpText {
  const char* data = nullptr;
  size_t length = 0;
  FILE* stream = nullptr;    // when set, physical lines come from here instead
  size_t position = 0;
  int32_t lineCount = 0;
  int32_t lineLength = SS_DUMP_LINE_LENGTH;
  int32_t encoding = 1;      // the header's: 1 decodes the 7-bit escapes
  bool overlong = false;     // the last logical line was cut at SS_DUMP_LOGICAL_LINE
};
// Copies the next physical line (its newline included; at most size bytes from
// memory, size-1 from a stream; out holds size+1) and returns its length; -1 at the
// end of the text.
int ss_fgets(SSDumpText* text, char* out, int size);
// Assembles the next logical line from its physical lines, trailing control
// characters removed and continuations' first character dropped. A positive limit
// stops appending continuations once the line reaches it. Returns 1, or 2 at the end
// of the text.
int xfgets(SSDumpText* text, std::string& out, int limit = 0);
// The next logical line, decoded from its 7-bit form: 1, or 2 at the end of the
// text, also when the text ends inside a folded line.
int ssNextDumpLine(SSDumpText* text, std::string& out);

// Quoted text: a double quote, the text with a backslash before every double quote
// and backslash, a double quote.
void EscapeAllQuotes(SSX* ctx, std::string& text);
// Reads quoted text starting at text[at] (a double quote) into out; returns the
// position after the closing quote, or npos when the quote is never closed.
size_t getEscapedStr(const std::string& text, size_t at, std::string& out);

// The forms a dump carries whatever the document's language, for the life of the
// object (one write or read): English function names and vocabulary, "." and "," as
// decimal and thousands characters, "," between arguments and ";" before a
// formula's comment. The document's own forms come back when it ends, however the
// write or read ends.
class SSFileForms {
 public:
  explicit SSFileForms(SSX* ctx);
  ~SSFileForms();
  SSFileForms(const SSFileForms&) = delete;
  SSFileForms& operator=(const SSFileForms&) = delete;
  // The document's own symbol record, for the lines that carry its own characters.
  NumberSymbols* documentSymbols() const { return symbols_; }

 private:
  SSX* ctx_;
  int32_t fileFlag_;
  char argSep_, comment_;
  NumberSymbols* symbols_;
  NumberSymbols english_{};
};
