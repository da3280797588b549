// Buffered input and output of the kit programs: one 16 KB input buffer with a
// wrap reserve (a whole stream record can always be read out of it, and a reader
// can move back to a remembered position), one 16 KB output buffer that keeps its
// last bytes for patching, source and target files, temporary and side files,
// path helpers, multi-byte numbers and the text-number parsers of text readers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstddef>
#include <cstring>
#include <vector>

#include "vdkit.h"

inline constexpr long kVdBufSize = 16384;
inline constexpr long kVdInBlockMost = 1 << 17;  // VdSetInBlock's largest block
// VdMapInWindows's window: kVdInWindow bytes from a multiple of it, and the
// tail past them that a read through the source leaves before the next one.
inline constexpr long kVdInWindow = 1 << 21;
inline constexpr long kVdInWindowTail = 1 << 16;
inline constexpr int kVdPtrSlots = 6;
inline constexpr long kVdNoPos = -1;  // a remembered position that left the buffer

// Input side. Positions are indices into InBuf.
extern FILE* InFile;           // the open source (stdin when InFileName is null/empty)
extern uint8_t* InBuf;         // InBufLen bytes: one of the kept blocks (VdKeepInBlocks), or the mapped source
extern long InBufLen;          // the bytes InBuf's memory holds: kVdBufSize (or VdSetInBlock's size), or the mapped source's length
extern long IRead;             // next byte to hand out
extern long ILast;             // last valid byte (-1 when the buffer is empty)
extern long ILimit;            // last position GetIn hands out before it refills
extern long IWrap;             // wrap reserve; 256 until set
extern int IDone;              // the buffer holds the last block of the source
extern int Done;               // the source is exhausted; GetIn then returns 26
extern long Bcount;            // source offset of InBuf[0]: Itell() == Bcount + IRead
extern long InPtrList[kVdPtrSlots];

// Output side. The bytes a flush takes from OutBuf reach the run's target at the
// next WriteOutFile, CopyToOutFile or EndOut at the latest (other files at once):
// code that seeks in the target itself writes through those first.
extern FILE* OutFile;          // the open target (stdout when OutFileName is null/empty)
extern uint8_t* OutBuf;        // kVdBufSize bytes (a window that moves on at a flush)
extern long OWrite;            // next free position
extern long OLimit;            // kVdBufSize - 1 - OWrap; passing it flushes
extern long OWrap;             // bytes kept back after a flush; 260 until set
extern long OutPtrList[kVdPtrSlots];
// Byte order of PutInt/PutLong: 0 not set, 1 low byte first (the only value the
// framework sets), anything else high byte first.
extern int VdEndian;
extern FILE* VdOutRedirect;    // SendOutputTo's file: output bypasses the buffer
// The limit the inline writers check, so that one compare tells them the buffer
// takes their bytes: OLimit while output goes into the buffer, 0 while it is
// redirected. OLimit and VdOutRedirect change only through InitOutBuf and
// SendOutputTo, which keep it with them.
extern long VdOutEnd;
// Whether n more bytes (a small count) fit in the buffer below its limit.
inline bool VdOutFits(long n) { return OWrite >= 0 && OWrite + n < VdOutEnd; }

// Files.
int InitIn();        // opens InFileName "r"; error 2
// Opens OutFileName for the run; error 3 reported through the message file. A file
// that is not a regular one is written directly; the output for a regular file or a
// new name goes to a new file beside it, which replaces the target at EndOut.
int InitOut();
// Blocks of a file set aside ahead of its writes: a write into blocks the file
// already has costs the kernel much less than one whose blocks it must find and
// reserve page by page. VdReserveFor sets aside at least up to offset end, a step
// ahead (as much as the file holds, from a megabyte up to 16 MB); a refusal (a
// file system without it, or too little space for the step) gives back what was
// set aside and ends the setting aside, so the writes themselves get every free
// block. VdReleaseReserve gives back the blocks past the file's end.
struct VdReserve {
  long long end = 0;  // set aside up to here
  bool off = false;   // refused once: no more
};
void VdReserveFor(VdReserve* r, int fd, long long end);
void VdReleaseReserve(VdReserve* r, int fd);
// The stream an unnamed target is written to: standard output unless set (null
// sets it back); named: the named target is that same file, written there too.
void VdSetStdoutTarget(FILE* stream, bool named);
size_t ReadInFile(void* buffer, size_t length);   // 0 at the end or on error (error 4)
int SeekInFile(long offset, int skip);            // absolute seek; fseek's result
size_t WriteOutFile(const void* data, size_t length);  // short write: error 5
// Flushes and closes the target, closes the source. Staged output takes the target's
// place only when the run succeeded with some output: an existing file is never
// removed, and a failing or empty run creates none.
void EndOut();
// A module whose output shows where its source goes wrong (a lister) asks for its
// target to be kept when the run fails on the source (a read error, a wrong type,
// an overflow); a failed write still leaves the target as it was.
void VdKeepTargetOnSourceError();

// Input buffer.
void InitInBuf(long wrap);   // reads the first block of the source (from its start)
// The size of the input's block for a program that reads its source through
// in long runs: from the next InitInBuf the buffer reads blocks of that many
// bytes (kVdBufSize up to kVdInBlockMost), each read a larger one with fewer
// calls. kVdBufSize, the default, sets it back. The blocks kept for
// VdKeepInBlocks are of that size too.
void VdSetInBlock(long bytes);
long SetILim();
// GetIn (inline, below): the next byte, 26 once Done is set.
int GetInAtLimit();          // GetIn's path at the buffer's limit or after the end
void RefillBuf();
long Itell();                // source offset of the byte at IRead
int Iseek(long position);    // returns ErrType; does not clear Done
// Iseek for a reader that goes over the bytes from position up to end and then
// elsewhere: a block read straight (VdReadInStraight) holds no more than them
// and the wrap reserve past them where that is less than a block; reading on
// past them refills as usual.
int IseekFor(long position, long end);
// For a reader that goes over a stretch of a regular file source again later
// and keeps a copy of its bytes (VdCopyHeld) rather than read them back:
// IseekFor with the n bytes of the source from offset from, which hold
// position, taken from copy in place of the file. The buffer holds just them
// and hands them all out before it refills from the file, as usual, past them;
// the seek moves no further data, so a reader that stays inside them costs no
// read at all. Where the buffer cannot take them so (the source not read
// straight, mapped, kept blocks, more than a block, position outside them) it
// is IseekFor itself.
int IseekFor(long position, long end, const uint8_t* copy, long from, long n);
// Copies the n bytes of the source from offset from into to when the buffer
// holds them and the byte after them, for IseekFor to take them back; false
// (nothing copied) when it does not or IseekFor could not take them.
bool VdCopyHeld(long from, long n, uint8_t* to);
// A stretch of the source: where it starts and how many bytes it holds.
struct VdStretch {
  long position, length;
};
// Whether one of the kept stretches holds the same bytes as s (contents a
// stream repeats, as the header a document gives again with each section).
// The read position and Done are left as they were.
bool VdRepeatsStretch(const std::vector<VdStretch>& kept, VdStretch s);
// For a reader that seeks back and forth over a file source: the buffers a far
// Iseek leaves are kept (a few, the least recently used given up first), and a
// seek into one of them takes it back without reading the file again. InitInBuf
// and InitIn give the kept buffers up; off by default.
void VdKeepInBlocks(bool on);
// For a reader of a regular file source named on the command line (standard
// input is read as before): the input buffer's blocks are read from the file
// straight, past the C library's buffer, and a far Iseek reads just its block,
// not the library's larger block around it (which a reader that goes over
// places far apart once more would leave mostly unread). The buffer ends as
// reading through the stream leaves it; the stream itself is placed only when
// it is read through next (ReadInFile), so no one else reads it meanwhile.
// Off by default; InitIn turns it off.
void VdReadInStraight(bool on);
// For a program that reads a regular file source (standard input is read as
// before) through more than once: the source, up to 64 MB, is mapped whole and
// InBuf is the mapping, one block from the source's start to its end, in
// which every seek lands and which is never refilled: the passes read the file's
// pages where the kernel holds them, with no copy and no system call a block.
// A larger source, or one whose mapping fails, is read block by block. Off
// (the blocks read again at the position) by VdMapIn(false), InitInBuf, InitIn
// and EndOut, and by a seek outside the source.
void VdMapIn(bool on);
// For a reader of a source read straight (VdReadInStraight) that goes over it
// in long runs, more than once: each block read next (at a refill or a far seek,
// and those VdKeepInBlocks keeps) is a window of the file mapped in place of the
// read, kVdInWindow bytes from a multiple of it and kVdInWindowTail past them (a
// seek naming a nearer end maps up to there); the window it replaces is given up
// and at most four stay mapped, the least recently used first to go. A block is
// never written into while it is a window. Off by VdMapInWindows(false) (the
// windows stay until their blocks move on), InitInBuf, InitIn and EndOut.
void VdMapInWindows(bool on);
void SetInPtr(int slot);     // slots 0..5; any other number means slot 0
long GetInPtr(int slot);     // kVdNoPos when it left the buffer
void FixInPtrs(long shift);

// Output buffer.
void InitOutBuf(long wrap);
// PutOut (inline, below): one byte to the buffer.
void PutOutAtLimit(int byte);  // PutOut's path when the buffer is full or redirected
// PutOutBytes (inline, below): PutOut of each byte in turn.
void PutOutBytesAtLimit(const void* data, size_t length);
void WriteOutBuf();
// Appends bytes from..end of the regular file fd (end < 0: to its end) to the
// target file after the output buffered so far, in large blocks straight between
// the two files. Returns the offset up to which it copied: from when it could
// copy nothing (output redirected or to a pipe, a saved output position live);
// the caller writes the rest its own way.
long CopyToOutFile(int fd, long from, long end);
// Whether stream is the run's target written into a new file of the run's own
// (InitOut's file beside a regular target or a new name), in which the bytes
// written so far can be moved: not standard output, a device, a FIFO, nor a
// target made in memory first.
bool VdTargetIsOwnFile(FILE* stream);
// The target's offset of the next byte put out, the bytes waiting in the output
// buffer counted (the target is OutFile, output not redirected); -1 otherwise.
long long VdTargetOffset();
// In the target's own file (VdTargetIsOwnFile), the old bytes from offset at are
// replaced by the length bytes of data, the bytes after them moved up or down;
// the output buffer's bytes go out first, and output goes on at the new end.
// False, reported as a write error, when the file does not take it.
bool VdReplaceInTarget(long long at, size_t old, const void* data, size_t length);
// PutOutBytes of a large block held in memory: for the run's target file,
// written from where it lies after the output buffered so far, in one write
// into blocks set aside for it (no saved output position may be live then).
void PutOutBlock(const void* data, size_t length);
// Room for a large block that a program gathers from its start (to go out with
// PutOutBlock), set aside without memory behind it: the pages are taken as the
// bytes reach them, large ones where the system has them. Null when it cannot
// be had.
uint8_t* VdSetAsideArea(size_t bytes);
void SetOutPtr(int slot);
long GetOutPtr(int slot);
int SendOutputTo(int id, FILE* file);  // id 0 ends the redirection
void VdSetEndian();
void PutInt(int value);      // 2 bytes in VdEndian order
void PutLong(long value);    // 4 bytes in VdEndian order
void PutString(const char* text);
void PutDigit(unsigned long number);

// Every byte of a stream passes GetIn and most pass PutOut: their common case,
// a byte inside the buffer's limits, is inline.
inline int GetIn() {
  if (!Done && IRead >= 0 && IRead < ILimit) return InBuf[IRead++];
  return GetInAtLimit();
}

inline void PutOut(int byte) {
  if (size_t(OWrite) < size_t(VdOutEnd)) {  // a negative OWrite is no index either
    OutBuf[OWrite++] = uint8_t(byte);
    return;
  }
  PutOutAtLimit(byte);
}

// Room for length bytes in the output buffer below its limit, taken for the
// caller to fill; null when the bytes have to take PutOutBytes's own path.
inline uint8_t* VdOutRoom(size_t length) {
  if (size_t(OWrite) < size_t(VdOutEnd) && length < size_t(VdOutEnd - OWrite)) {
    uint8_t* room = OutBuf + OWrite;
    OWrite += long(length);
    return room;
  }
  return nullptr;
}

inline void PutOutBytes(const void* data, size_t length) {
  if (uint8_t* room = VdOutRoom(length)) {
    memcpy(room, data, length);
    return;
  }
  PutOutBytesAtLimit(data, length);
}

// For a writer that goes back over what it wrote (a header filled in at the end):
// a target that cannot be rewound (a FIFO) takes the output through a temporary
// file, copied to it whole when the run ends well. Called after InitOut, before
// the first byte is written; returns ErrType.
int VdRewindableTarget();

// Temporary and side files. Name buffers hold kVdPathMax bytes.
// The file comes with a work file's buffer (VdWorkFileBuffer).
FILE* CreateTempFile(char* name);           // "vdtmp" + unique suffix in VdTempDir, "w+"
void DeleteTempFile(FILE* file, const char* name);  // file: null when already closed
// Removes the files a run has not finished: its temporary files not yet deleted
// and the new file of its target. Only unlink is called, so a signal handler
// ending the run may call it; the run's files are left as they are otherwise.
void VdRemoveUnfinishedFiles();
// A file written through its stream in small pieces and copied on at the end (a
// work file, an output channel) gets a buffer large enough that its bytes reach
// the file in large blocks: small writes cost the kernel several times as much.
// Returns file; a file that cannot have one keeps its own. VdCloseWorkFile closes
// the file and gives the buffer back (fclose's result).
FILE* VdWorkFileBuffer(FILE* file);
// The output buffer's flushes to file, a work file that is OutFile from now on,
// go to it as they go to the target: in large blocks straight from the buffer,
// not through its stream's buffer. VdWriteStraight(nullptr), called while the
// file is still OutFile and before it changes, writes what waits and leaves
// the file's stream at its end.
void VdWriteStraight(FILE* file);
int VdCloseWorkFile(FILE* file);
// A work file of the run (an anonymous or temporary one) that did not take its bytes
// (a full disk, the file-size limit, found as its buffer is flushed or moved in):
// the run's write error, named as a working file with the system's reason, where
// reading it back would be taken for the source's. Returns ErrType.
int VdWorkFileFailed(int err);
inline constexpr const char* kWorkFileName = "a temporary working file";
FILE* VdFileOpen(char* name, const char* mode);
// A file a document names, opened for reading only when it is a regular file: null
// for a missing one, a device, a FIFO or a directory (and, unless links are followed,
// a symbolic link).
FILE* VdOpenRegular(const char* path, bool followLinks = true);
void VdGetTargetPath(char* path);
// The next side file of a kind ("vdimage", "vdepsi") in directory dir (with its
// '/'), created new: a file of that name that exists already is left alone and
// the next number taken. The path goes into name (size bytes) and counter takes
// the number used; null, with name empty and counter as it was, when none can be
// made, which is the run's error 3 naming the file and the reason.
// The numbers in use are read once a run from the directory and passed over.
FILE* VdCreateSideFile(const char* dir, const char* stem, int* counter, char* name, size_t size);
// Forgets the numbers read (a new run in the same process reads them again).
void VdForgetSideNumbers();
// Every file a run makes beside its target or its source (a picture or style side
// file, a graphics file of its own) is made here: created new, never through a file
// or a link of that name that is there already (null with errno EEXIST), and kept
// as the run's, so that a run that fails removes it, as a signal that ends the run
// does, and the folder is as it was. The stream is open for reading and writing.
// The failure of the call is noted as the file's (VdNoteFileOfError).
FILE* VdCreateNewFile(const char* name);
// Whether a side file may not take the name: a file or link has it, or it is the
// run's target or source.
bool VdNameTaken(const char* name);
// A file the run made that it has removed or moved itself (null: every one, for a
// new run in the same process), or one that it made (by a rename) another way and
// that is to go with a failed run too.
void VdForgetNewFile(const char* name);
void VdKeepNewFile(const char* name);
// A new file that did not take its bytes whole: removed and forgotten, and with
// err (an errno) named with the system's reason as the run's error code.
void VdDropNewFile(const char* name, int err = 0, int code = VD_ERR_WRITE);
// Gives a side file of the chain a new name beside it (a writer's own numbering),
// never taking a name that is there (false with errno EEXIST); a run that fails
// gives it its old name back.
bool VdMoveSideFile(const char* from, const char* to);
// Removes the files the run made whose names still reach them, and moves back the
// side files it moved (VdMain calls it when the run failed and its target was not
// written).
void VdRemoveNewFiles();
// Whether the run's target took its new content (false before EndOut).
bool VdTargetWritten();
// The head of a Sun raster side file: the magic number, width, height, depth,
// data length, type, colour-map type and colour-map length, each 32 bits most
// significant byte first. False when it could not all be written.
bool VdWriteSunHeader(FILE* file, uint32_t width, uint32_t height, uint32_t depth, uint32_t length, uint32_t type,
                      uint32_t mapType, uint32_t mapLength);
// A picture side file of the chain: "vdepsi.N" or "vdimage.N" in the target's
// directory. Writers delete no other file a record names.
bool Kw4IsChainSideFile(const char* path);
// A writer done with a side file of the chain (Kw4IsChainSideFile; any other file
// stays): it is removed when the run ends, unless the run failed and wrote no
// target, so that the picture's only copy is never lost with a failed run.
void VdConsumeSideFile(const char* path);
// As VdConsumeSideFile, for a file of any name the writer has taken in whole.
void VdRemoveAtEnd(const char* path);
// Removes the side files consumed (VdMain calls it at the end of a run that did not
// fail).
void VdRemoveConsumedSideFiles();
void VdGetSourcePath(char* path);
void GetBaseFileName(char* base, const char* path, size_t size);
void GetPathFileName(char* dir, const char* path);
int GetSequencedFileName(const char* extension, char* name, int mode);
// text holds size bytes; the result is cut to fit.
void GetExtFileMsg(char* text, size_t size, int kind, const char* message);

struct VdLinkProps {
  int kind;             // 0..37
  int32_t fields[7];
  char name[kVdPathMax];
};
void initVdLinkProps(VdLinkProps* record, const char* name, int kind);

// Numbers and helpers.
// VdPutULong and VdPutUInt write order 1 high byte first: the formats that use
// them depend on it.
void VdPutULong(FILE* file, unsigned long value, int count, int order);
void VdPutUInt(FILE* file, unsigned long value, int count, int order);
int VdBinarySearch(const char* key, const char* const* strings, int count);
long VdABS(long value);
long GetInteger();
unsigned long GetULong();
double GetDouble();
// strtod's value of a number's text, worked out directly for the short decimals
// that documents hold.
double VdNumberValue(const char* text);
// VdNumberValue's value of a short decimal given by its digits as one integer (at
// most 15 of them), the count of those after the point and its sign.
inline double VdDecimalValue(uint64_t digits, int decimals, bool negative) {
  // An integer that a double holds exactly, divided once by a power of ten that
  // it holds exactly too: the quotient is the correctly rounded value, as
  // strtod's is.
  static constexpr double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const double v = double(digits) / kTens[decimals];
  return negative ? -v : v;
}
void SkipWhite();

// Growable byte buffer that parks its data in a spill file when memory is short.
// flags bit 0: the call changed the buffer; bit 1: the data lives in *spill.
uint8_t* VdReallocU8(uint8_t* data, size_t used, size_t size, uint8_t* flags, FILE** spill);

// The build of the buffer functions used by the input modules of the reader
// support library. It differs from the framework build in: GetIn repeats the last
// byte after the end instead of returning 26 (callers stop on Done); Iseek refills
// at once when the new position lies at or beyond the limit; PutInt and PutLong
// always write low byte first; InitOutBuf also empties the buffer.
namespace vdrl {
int GetIn();
int Iseek(long position);
void InitOutBuf(long wrap);
void PutInt(int value);
void PutLong(long value);
}  // namespace vdrl
