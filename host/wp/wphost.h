// Host services that the Dedir document library calls and that the filter run-time
// layer does not carry: the task pool allocator of fixed-size blocks, from which
// fixed-size beads and interned names are taken; the text form in which a
// document keeps a picture's source value; and the document segments into which
// a document can be written.
#pragma once

#include <cstddef>
#include <string>

#include "kvvalue.h"

// Blocks of a fixed size, freed with that size. Task 0 is process-wide memory.
void* KvTaskPoolAllocate(int task, size_t size);
void* KvTaskPoolCallocate(int task, size_t size);
void KvTaskPoolFree(int task, void* block, size_t size);

// A picture's source value as one text (the item lines of a data file, so any
// value that a data file holds survives), and the value back from that text. A
// value that cannot be written gives an empty text; a text that is no value gives
// null. The value given is left to the caller.
std::string KvKelDataToInsetStr(KelData value);
KelData KvInsetStrToKelData(const char* text);

// A document segment: a part of a host document that a module writes into. The
// host keeps its bytes in memory for the segment's owner to take.
struct KvDocSeg {
  std::string bytes;
};
// Appends a NUL-terminated text; like fputs, a non-negative number (or EOF).
int FSfputs(const char* text, KvDocSeg* seg);
// Writes length bytes at a byte position of the segment, -1 standing for its end
// (the gap a position beyond the end leaves is zero bytes); the number written,
// or -1 for a negative length or a position below -1.
int DocSegWrite(KvDocSeg* seg, const void* data, int length, int position);

// Temporary files of a task: a new empty file in the temporary directory (TMPDIR,
// else /tmp), created exclusively with mode 0600, named from the pattern with
// each "%" replaced by a random letter or digit ("kv%%%%%%" for none). The path
// (at most 1025 bytes and its terminator) goes into path; 1 when the file was
// made, 0 otherwise. KvServeHostTempFiles makes these the run-time layer's
// KvTempFile and KvDeleteTempfile.
int KvHostTempFile(const char* pattern, char* path);
void KvHostDeleteTempfile(const char* path);
void KvServeHostTempFiles();
