// The host's graphics codec: the graphics module gives the host its codec when the
// module is bound, and other modules convert graphics texts through the host without
// importing the graphics module's records. Asked before the module is loaded, the
// host loads it.
#pragma once

struct KvGraphicsCodec {
  // The codec on a document state and its file record: direction 0 reads, 1 writes; 0
  // or the codec's error.
  int (*thimble)(void* ge, void* fileRec, int direction, int a, int b);
  // Frees what a read put into the document state.
  void (*freeDocument)(void* ge);
  // Frees a block of the document's memory (a written text).
  void (*free)(void* ge, void* block);
};

void KvSetGraphicsCodec(const KvGraphicsCodec* codec);
// The codec, loading the graphics module when none is set; null when it cannot be had.
const KvGraphicsCodec* KvGetGraphicsCodec();
