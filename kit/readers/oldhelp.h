// The helpers that the older word-processor readers share: the source read byte
// by byte with its own position (so that a reader can tell the last byte from the
// end and go back to a remembered place), little-endian numbers, decimal numbers
// inside command lines, saving and restoring the formatting state around headers,
// footers and notes, line and page ends, multi-column layout and indenting. They
// come in the two builds of the support library (vdolder.h): vdwp5 and vdcol.
#pragma once

#include <cstdint>

#include "vdolder.h"

// The source as the older readers read it. OldInStart sets up the framework's
// input buffer with a keep reserve and learns the file's size.
void OldInStart(long keep);
long OldInSize();
long OldInTell();
// Moves the read position; a position outside the file puts it at the end.
void OldInSeek(long position);
// The next byte, or -1 at the end of the source or after an error.
int OldInByte();
// The next byte without moving on, or -1.
int OldInPeek();

// The position and the end as the inline paths below see them.
extern long OldInPos, OldInEnd;

// Every byte of a document passes these: their common case, a byte inside the
// buffer's limit, is inline.
inline int OldInNext() {
  if (OldInPos < OldInEnd && !Done && !ErrType && IRead >= 0 && IRead < ILimit) {
    OldInPos++;
    return InBuf[IRead++];
  }
  return OldInByte();
}
inline int OldInLook() {
  if (OldInPos < OldInEnd && !Done && !ErrType && IRead >= 0 && IRead < ILimit) return InBuf[IRead];
  return OldInPeek();
}
// Whether the read position is at the end (or an error was recorded).
bool OldInAtEnd();

// Little-endian numbers at the read position (both builds). At the end of the
// source the missing bytes count as zero.
int16_t GetDosInt();
uint16_t GetDosUInt();
int32_t GetDosLong();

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
