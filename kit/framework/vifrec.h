// Reading and writing the control records of the intermediate stream. Readers take
// text bytes with GetIn and, on a 00 byte, call GetControl, which decodes the record
// into the process-wide views below; SkipControl and SkipToCtrlArg move over groups;
// a small Unicode layer delivers or skips Unicode runs. Writers emit records with
// the Put...Control family, which first closes an open Unicode run.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "../../sdk/kvbytes.h"
#include "vdio.h"
#include "vif.h"

// The current record, as GetControl leaves it (overwritten by every call).
// Control: byte 0 the first code, byte 1 the length n, then the argument bytes (an
// extended record has its second code at byte 2); every byte after the record's
// own bytes is zero, so SControl is always zero-terminated.
inline constexpr int kVifControlSize = 259;
extern uint8_t Control[kVifControlSize];
extern uint8_t CCode1;     // first code (FF for an extended record)
extern uint8_t CCode2;     // second code of an extended record, 0 otherwise
extern uint8_t BControl;   // first argument byte
extern uint16_t IControl;  // first two argument bytes, low byte first; a 1-byte argument: the byte
extern int32_t LControl;   // first four argument bytes; 1 byte: the byte; 2 bytes: sign-extended
extern int32_t YControl;   // the next four argument bytes (0 for arguments under five bytes)
extern const char* SControl;  // the argument bytes as a zero-terminated string

// Unicode handling word (bit 0: deliver runs to the caller instead of skipping
// them; bit 1: GetUnicode looks each character up in the named-character tables).
inline constexpr int UNI_DELIVER = 1;
inline constexpr int UNI_NAMES = 2;
inline constexpr int UNI_QUERY = 0x8000;
extern int VdUnicodeIn;    // a run is open on the reading side
extern int VdUnicodeOut;   // a run is open on the writing side

// Argument length of the current record (for an extended record: without its
// second code).
int VifArgLength();
// Whether the current record has value zero: a single argument byte 00 or two
// argument bytes 00 00 (after the second code for an extended record). Such a
// record closes the group that a record of the same code opened.
bool VifIsZeroRecord();
// The current clip side record (extended CLIPSIDE): its side's code (1 left,
// 2 right, 4 top, 8 bottom) and its distance, in either form the readers write:
// two four-byte values (side, distance), or the side's byte and the four bytes
// after it. A record too short for its distance is a damaged stream: error 4 is
// reported and the result is false.
bool VifClipSide(int& side, int32_t& distance);
// Whether groups of this code nest (all but 2D 49 4B 53 89 8A 8C 8F 91 A1 and the
// extended CAPTION and WRAP, whose first zero record ends the group).
bool VifGroupNests(uint8_t code, bool extended);

// Reading. False when the source ends inside the record, which is then error 4
// (problem while reading source file): the views read none of its argument.
bool GetControl();
// Whether the record whose code is at position code of buf lies whole in it,
// its code and length before limit and its end at most held, and is not
// extended: VifRecordHeld at a position, for a walk that keeps the buffer's
// limits to hand.
inline bool VifRecordHeldIn(const uint8_t* buf, long code, long limit, long held) {
  if (code < 0 || code + 2 > limit || held < 0) return false;
  const KvByteReader in(buf, size_t(held));
  return in.fits(size_t(code), 2) && in.u8At(size_t(code)) != VIF_EXTENDED &&
         in.fits(size_t(code) + 2, in.u8At(size_t(code) + 1));
}
// The byte GetIn hands out next, read from the buffer's valid bytes; -1 when
// the source is done or the buffer holds no byte there.
inline int VifPeekIn() {
  const KvByteReader held(InBuf, size_t(ILast >= 0 ? ILast + 1 : 0));
  return !Done && IRead >= 0 && held.fits(size_t(IRead), 1) ? held.u8At(size_t(IRead)) : -1;
}
// Whether the next record (its code at IRead) lies whole in the buffer, before its
// limit and not at the end of the source, and is not extended: GetControl then
// takes it at once, and a reader may step over it.
inline bool VifRecordHeld() {
  return !Done && IRead >= 0 && VifRecordHeldIn(InBuf, IRead, ILimit, IDone ? ILast : ILast + 1);
}
// Takes the record that the held bytes at rec begin with (code, length,
// argument; not extended) as GetControl would have read it.
void VifTakeRecord(const uint8_t* rec, size_t held);
// Passes over the text bytes before the next record that GetIn would hand out
// from the buffer below its limit: a loop that takes such bytes one by one,
// finds each starts no record and drops it, changes nothing but the position,
// and may call this after the first of them.
inline void VifPassText() {
  if (Done || IRead < 0 || IRead >= ILimit) return;
  const void* zero = memchr(InBuf + IRead, 0, size_t(ILimit - IRead));
  IRead = zero ? long(static_cast<const uint8_t*>(zero) - InBuf) : ILimit;
}
long SkipControl();
long SkipToCtrlArg(int code, int code2, long value, const char* text);
// Whether a record of the code belongs to a table's rows or to text, never to the
// table's head: a head ends before it, also when no property group marks the rows.
bool VifEndsTableHead(int code);
int UnicodeFlag(int value);
void PreProcessUC();
int SkipUnicode();
unsigned GetUnicode();

// Writing (framework build).
void PutControl(int code, int n, const void* bytes);
// Records of one, two or four argument bytes are the most frequent of all: with no
// Unicode run open and room in the output buffer they are stored inline as one
// word; everything else takes the writers' own path (VifPutNumber).
void VifPutNumber(int code, unsigned value, int width);
namespace vifdetail {
// A record of one, two or four argument bytes as one little-endian word: 00, the
// code, the width, then the value low byte first.
inline uint64_t numberWord(int code, uint32_t value, int width) {
  return uint64_t(uint8_t(code)) << 8 | uint64_t(width) << 16 |
         uint64_t(width == 4 ? value : value & (width == 1 ? 0xFFu : 0xFFFFu)) << 24;
}
inline bool storeNumber(int code, uint32_t value, int width) {
  if constexpr (std::endian::native != std::endian::little) return false;
  if (!VdOutFits(8)) return false;
  const uint64_t word = numberWord(code, value, width);
  memcpy(OutBuf + OWrite, &word, 8);  // the bytes past the record are the next one's to cover
  OWrite += 3 + width;
  return true;
}
}  // namespace vifdetail
inline void PutBControl(int code, int value) {
  if (!VdUnicodeOut && vifdetail::storeNumber(code, unsigned(value), 1)) return;
  VifPutNumber(code, unsigned(value), 1);
}
inline void PutIControl(int code, int value) {
  if (!VdUnicodeOut && vifdetail::storeNumber(code, unsigned(value), 2)) return;
  VifPutNumber(code, unsigned(value), 2);
}
inline void PutLControl(int code, long value) {
  if (!VdUnicodeOut && vifdetail::storeNumber(code, uint32_t(static_cast<unsigned long>(value)), 4)) return;
  VifPutNumber(code, uint32_t(static_cast<unsigned long>(value)), 4);
}
void PutXYControl(int code, long x, long y);
void PutSControl(int code, const char* text);
void PutBSControl(int code, int value, const char* text);
void PutXControl(int code2, int n, const void* bytes);
void PutXBControl(int code2, int value);
void PutXIControl(int code2, int value);
void PutXLControl(int code2, long value);
void PutXXYControl(int code2, long x, long y);
void PutXSControl(int code2, const char* text);
void PutXBSControl(int code2, int value, const char* text);
// The head records of a stream in thousandths of an inch (pages, tabs, indents),
// hundredths of a point (fonts) and twips (lines), then the kit's version.
void PutThouUnits();
void VdStartUnicode();
void VdStopUnicode();

// Strings longer than a record can hold (255 argument bytes) are cut to fit.

// Writers of the reader support library's build: an open run of its character
// writer is closed with StopUnicode (vdreader.h); PutSControl writes an empty text
// as a record without argument; the extended writers carry their own names.
extern int UnicodeStart;  // the reader library's run is open (vdreader.h)
namespace vdrl {
void PutControl(int code, int n, const void* bytes);
void PutNumber(int code, unsigned value, int width);
inline void PutBControl(int code, int value) {
  if (!UnicodeStart && vifdetail::storeNumber(code, unsigned(value), 1)) return;
  PutNumber(code, unsigned(value), 1);
}
inline void PutIControl(int code, int value) {
  if (!UnicodeStart && vifdetail::storeNumber(code, unsigned(value), 2)) return;
  PutNumber(code, unsigned(value), 2);
}
inline void PutLControl(int code, long value) {
  if (!UnicodeStart && vifdetail::storeNumber(code, uint32_t(static_cast<unsigned long>(value)), 4)) return;
  PutNumber(code, uint32_t(static_cast<unsigned long>(value)), 4);
}
void PutXYControl(int code, long x, long y);
void PutSControl(int code, const char* text);
void PutSControl(int code, const char* text, size_t length);  // a text of known length, no zero inside
void PutBSControl(int code, int value, const char* text);
void PutExtBControl(int code2, int value);
void PutExtSControl(int code2, const char* text);
void PutExtXYControl(int code2, long x, long y);
}  // namespace vdrl
