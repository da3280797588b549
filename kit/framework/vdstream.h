// Helpers of the kit programs that read the intermediate stream and write it again
// or list it (fromvif, tocode and the filters): the head check, reading a record
// or a Unicode character with a check that the source did not end inside it, and
// copying records, Unicode runs and whole files unchanged.
#pragma once

#include <cstdint>

#include "vdio.h"
#include "vdkit.h"
#include "vif.h"
#include "vifrec.h"

// InitTran of the filter programs: kind 'C' and their default file names.
inline void VdInitFilter() {
  TransType = 'C';
  InFileName = "TESTFILE.BRM";
  OutFileName = "TESTFILE.BR2";
}

// Position 4 of the command line (a filter's parameter), or null when absent.
inline const char* VdFilterParam() { return ArgC > 4 ? ArgV[4] : nullptr; }

// Whether the source begins with the stream head 00 F0 01. Looks at the input
// buffer right after InitInBuf; nothing is consumed.
inline bool VdStreamHeadOk() {
  return ILast >= 2 && InBuf[0] == kVifSignature[0] && InBuf[1] == kVifSignature[1] &&
         InBuf[2] == kVifSignature[2];
}

// Program number of the stream head (the byte after 00 F0 01), or -1.
inline int VdStreamProgram() { return VdStreamHeadOk() && ILast >= 3 ? InBuf[3] : -1; }

// Whether `count` bytes from source position `start` were all in the source. Once
// Done is set the buffer holds the source's last block, so its end is the size.
inline bool VdSourceHeld(long start, long count) { return !Done || start + count <= Bcount + ILast + 1; }

// Reads the record whose 00 GetIn has just returned. A record cut off by the end
// of the source (the 00 its last byte included) is error 4 (problem while reading
// source file), so that no program lists or copies a shortened record as good
// data. Returns false on that error.
inline bool VdReadRecord() { return GetControl(); }

// One character of the open Unicode run: its code, 0 at the run's end, or -1 when
// the source ends inside the run (error 4).
inline long VdReadUnicode() {
  if (!VdUnicodeIn) return 0;
  if (Done) {
    VdUnicodeIn = 0;
    return ReportError(VD_ERR_READ), -1;
  }
  long start = Itell();
  unsigned ch = GetUnicode();
  if (!VdSourceHeld(start, 2)) return ReportError(VD_ERR_READ), -1;
  return long(ch);
}

// Writes the current record again exactly as it was read.
inline void VdPutRecord() {
  VdStopUnicode();
  PutOut(0);
  for (int i = 0; i < 2 + Control[1]; i++) PutOut(Control[i]);
}

// Copies the rest of an open Unicode run and its 0000 end (the VDUNICOD record has
// been written already). Filters do not interpret runs: they pass them on whole.
inline void VdCopyUnicodeRun() {
  long ch;
  while ((ch = VdReadUnicode()) > 0) {
    PutOut(int(ch & 0xFF));
    PutOut(int(ch >> 8));
  }
  if (ch == 0) {
    PutOut(0);
    PutOut(0);
  }
}

// Copies the source from the read position to its end straight to the target,
// block by block. Called before anything else is written to the target.
inline void VdCopyFiles() {
  if (IRead >= 0 && IRead <= ILast) WriteOutFile(InBuf + IRead, size_t(ILast - IRead + 1));
  // The rest of a file source goes straight from file to file where it can;
  // the loop copies whatever is left after it.
  if (!IDone && ErrType == 0 && InFile) {
    long at = ftell(InFile);
    long copied = at < 0 ? at : CopyToOutFile(fileno(InFile), at, -1);
    if (copied > at && fseek(InFile, copied, SEEK_SET) != 0) ReportError(VD_ERR_READ);
  }
  while (!IDone && ErrType == 0) {
    size_t n = ReadInFile(InBuf, size_t(kVdBufSize));
    if (n == 0) break;
    WriteOutFile(InBuf, n);
  }
  Bcount = 0;
  IRead = 0;
  ILast = -1;
  Done = 1;
}

// The loop of a filter program: each text byte goes to text(byte), each record,
// read whole, to record(); a Unicode run opened by a record is then passed on
// unchanged. Ends at the end of the source or at the first error.
template <class Text, class Record>
void VdFilterStream(Text text, Record record) {
  UnicodeFlag(UNI_DELIVER);
  while (!Done && ErrType == 0) {
    int c = GetIn();
    if (c != 0) {
      text(c);
      continue;
    }
    if (!VdReadRecord()) break;
    record();
    if (VdUnicodeIn) VdCopyUnicodeRun();
  }
}
