// The skeleton that the readers of older DOS word-processor documents share:
// start-up (program number, buffers, the format's check, the unit records and the
// library's defaults), the paragraph loop, and small look-ahead helpers over the
// source. Each reader brings its check and its paragraph routine; they all work
// in character columns (vdcol).
#pragma once

#include <cstdint>
#include <vector>

#include "kvbytes.h"
#include "oldhelp.h"

// Starts a reader: the program number, the input buffer with a 1024-byte reserve
// and the output buffer of 2048 bytes, then `check` at the start of the source.
// A failed check gives error 8 and writes nothing; on success the unit records
// and defaults are written, reading restarts at the beginning and true is given.
bool DosStart(int progNum, bool (*check)());

// Calls `para` until the input is done, `DosEnd` is set or an error is recorded;
// the framework's error code.
int DosRead(void (*para)());

// Set by a reader when its document says the text ends (an end-of-file byte).
extern bool DosEnd;

// For a format whose text always ends with its end mark: a source read to its
// last byte without the mark is a cut one, reported as such (the text read is
// still written).
// A file cut short (where names the place): the note says whether any text
// before the cut was written.
void DosReportCut(const char* where);
void DosCheckEndMark();

// For a format whose notes (and, with `headers`, headers and footers) end with
// a mark of their own: a source read to its last byte while one is open is a
// cut one, reported as such. Runs before the open note is closed.
void DosCheckOpenNote(bool headers);

// The byte at a file offset, or -1 outside the file; the read position stays.
int DosByteAtSlow(long offset);
inline int DosByteAt(long offset) {
  // The common case, a byte the buffer holds around the read position, inline
  // (OldInEnd is never above the file's size while the buffer is settled).
  if (offset >= 0 && offset < OldInEnd && OldInPos < OldInEnd && !Done && !ErrType && IRead >= 0) {
    long idx = IRead + (offset - OldInPos);
    if (idx >= 0 && idx <= ILast) return InBuf[idx];
  }
  return DosByteAtSlow(offset);
}

// The bytes of the file from an offset, n of them or fewer where the file ends
// first, for a reader to read through the bounded byte reader; the read
// position stays.
std::vector<uint8_t> DosBytesAt(long offset, long n);

// Runs a reader's body: a field read past the bytes it was read from (a record
// or header cut short) is the read error, 4, as the reader's other damage is.
template <class Body>
int DosBounded(Body body) {
  try {
    body();
  } catch (const KvByteError&) {
    ReportError(VD_ERR_READ);
  }
  return ErrType;
}

// Moves the read position; a position past the end of the file is error 4.
bool DosSeek(long offset);

// n bytes from a file offset into out, read in order through the input
// buffer (the read position ends after them); false, with error 4, when they
// do not lie inside the file.
bool DosReadBytes(long offset, long n, uint8_t* out);

// A note starts: the state is saved, FTNREFER and FTNCONT with the next note
// number, FTNNUMB 2 and FTNPOSIT (0 a footnote, 2 an endnote); the number
// increases.
void DosStartNote(int posit);

// A hard paragraph end: PutHardCr, the indents killed, an alignment other than
// none or justified cancelled.
void DosHardCr();

// Left stops at columns 6, 11, 16 and every fifth column up to 251, written.
void DosFiveTabs();

// The count of blanks from a file offset (p moves past them).
int DosBlanks(long& p);

// Within the first `n` bytes the first byte a line feed follows, or the first
// carriage return, is a carriage return.
bool DosCrBeforeLf(long n);

// The plain text (bytes 20 to 7F) ahead of the read position goes out at once,
// up to the first byte of `stops` (bytes the reader handles itself); the
// column moves on by its length.
void DosPutRun(const char* stops);

// As DosPutRun, and the soft blanks (A0) within the run go out as the byte
// `as`; the count of bytes it took.
long DosPutSoftBlankRun(const char* stops, uint8_t as);

// As DosPutRun, and blanks within the run go out as SpaceOrCr writes them: a
// blank that would end the line takes its soft return, and the run goes on.
void DosPutWords(const char* stops);

// Indents from indent units (blanks, indent codes) counted by `count`: those
// at the read position (consumed) give Pindent = count + 1; when the line's end
// (the first byte `lineEnd` accepts) is one `continues` accepts, those at the
// start of the next line (a line feed stepped over) give Lindent = count + 1,
// and SetSpaceIndents runs when either is set.
void DosTwoLineIndents(int (*count)(long& p), bool (*lineEnd)(int), bool (*continues)(int));
