// The helpers that the older word-processor readers share: the source read byte
// by byte with its own position (so that a reader can tell the last byte from the
// end and go back to a remembered place), decimal numbers inside command lines,
// saving and restoring the formatting state around headers, footers and notes,
// line and page ends, multi-column layout and indenting. They
// come in the two builds of the support library (vdolder.h): vdwp5 and vdcol.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "vdolder.h"

// The source as the older readers read it. OldInStart sets up the framework's
// input buffer with a keep reserve and learns the file's size (of a source that
// is no regular file only when it ends within the first block).
void OldInStart(long keep);
long OldInSize();
// Walks the source's codes from `from` apart from the reading, a window of its
// bytes at a time: `length` gives the length of the code at p, whose window
// holds `avail` bytes from it (at least 16 unless the file ends first). The
// position the last code ends at: past the file's size when the file is cut
// inside it. The reading's position stays.
long OldWalkCodes(long from, long (*length)(const uint8_t* p, long avail));
// Moves the read position; a position outside the file puts it at the end.
void OldInSeek(long position);
// The next byte, or -1 at the end of the source or after an error.
int OldInByte();
// The next byte without moving on, or -1.
int OldInPeek();

// The position and the end as the inline paths below see them.
extern long OldInPos, OldInEnd;
inline long OldInTell() { return OldInPos; }

// Every byte of a document passes these: their common case, a byte inside the
// buffer's limit, is inline.
inline int OldInNext() {
  if (OldInPos < OldInEnd && !Done && !ErrType && IRead >= 0 && IRead < ILimit) {
    OldInPos++;
    return InBuf[IRead++];
  }
  return OldInByte();
}
// Plain text ahead in the buffer: the count of bytes 20 to 7F from the read
// position, ending before a space that another space follows and before the file
// position `limit`; the bytes stay unread (OldInRunStart, OldInSkip).
inline long OldInTextRun(long limit) {
  if (Done || ErrType || IRead < 0) return 0;
  long n = 0, room = std::min(ILimit - IRead - 1, OldInEnd - OldInPos - 1);
  if (limit >= OldInPos) room = std::min(room, limit - OldInPos);
  while (n < room) {
    uint8_t b = InBuf[IRead + n];
    if (b < 0x20 || b > 0x7F || (b == ' ' && InBuf[IRead + n + 1] == ' ')) break;
    n++;
  }
  return n;
}
// How many bytes from the read position OldInNext hands out straight from the
// buffer (OldInRunStart, OldInSkip): 0 where it would take its slower path.
inline long OldInAvail() {
  if (Done || ErrType || IRead < 0) return 0;
  return std::max(0L, std::min(ILimit - IRead, OldInEnd - OldInPos));
}
inline const uint8_t* OldInRunStart() { return InBuf + IRead; }
// The index in InBuf of the byte at a file offset while the buffer holds it below
// index `last` (ILast + 1: anywhere in it) and the read position is settled
// (reading there and seeking back would change nothing), else -1.
inline long OldInIndexOf(long offset, long last) {
  if (Done || ErrType || IRead < 0 || OldInPos >= OldInSize()) return -1;
  long idx = IRead + (offset - OldInPos);
  return idx >= 0 && idx < last ? idx : -1;
}
inline void OldInSkip(long n) {
  IRead += n;
  OldInPos += n;
}
inline int OldInLook() {
  if (OldInPos < OldInEnd && !Done && !ErrType && IRead >= 0 && IRead < ILimit) return InBuf[IRead];
  return OldInPeek();
}
// Whether the read position is at the end (or an error was recorded).
bool OldInAtEnd();

// Over InBuf: moves idx past blanks, not beyond ILimit; then reads unsigned
// decimal digits as a 16-bit value.
void DeleteSpaces(uint16_t& idx);
uint16_t ArrayToInteger(uint16_t& idx);

// One level of a paragraph numbering definition: ANUMDIS (2 when the level shows
// only its own number), ANUMSYM, ANUMPRE and ANUMSUF as bytes, ANUMSET with a
// start value above 1 (a lower one becomes 1); the value restarts.
void OldPutNumLevel(int last, int style, int prefix, int suffix, int& start, int& value);

#define OLD_HELP_DECLS                     \
  /* Installs these helpers in the build's support library. */ \
  void InstallHelpers();                   \
  void SaveIndents();                      \
  void SaveAttributes();                   \
  void SaveMargins();                      \
  void RestoreMargins();                   \
  void RestoreIndents();                   \
  void SaveFlags();                        \
  void RestoreFlags();                     \
  void EndFootnote();                      \
  void PutHardCr();                        \
  void PutSoftCr(int blank);               \
  void WriteNormalChar(int byte);          \
  void BeginColumnLayout();                \
  void GetNextColumn();                    \
  void EndColumnLayout();                  \
  void IndentOrNot();                      \
  /* SPECIALC with the character name; the column moves on by one. */ \
  void PutSpecialC(const char* name);

namespace vdwp5 {
OLD_HELP_DECLS
void PutSoftPage();
}  // namespace vdwp5

namespace vdcol {
OLD_HELP_DECLS
void PutSoftPage();
void InitPara();
void InitializeTabs();
void SetSpaceIndents();
void IndentToTab();
}  // namespace vdcol

#undef OLD_HELP_DECLS
