// The host services that the Dedir document library, the graphics document and the
// font layer call, in the build of a filter library, which runs inside a caller that
// is not the host: memory is process memory, files open without task locks (every
// lock succeeds, nothing is locked), the developer log and the status line of a
// window are silent, and what only the host can do (its document segments, the
// text form of a picture's source value) stops the conversion with "<name> called"
// (KvStubCalled, the stop the Dedir conversion programs use too).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kvdisplaypix.h"
#include "kvfont.h"
#include "kvgrhost.h"
#include "kvhostsvc.h"
#include "kvtaskmem.h"
#include "kvtscreenhooks.h"
#include "ofruntime.h"
#include "wphost.h"

void AFGetAccessInfo(const char* path, AFAccessInfo* info) {
  FILE* f = path ? std::fopen(path, "r") : nullptr;
  info->exists = f != nullptr;
  if (f) std::fclose(f);
  FILE* w = info->exists ? std::fopen(path, "r+") : nullptr;
  info->readOnly = info->exists && !w;
  if (w) std::fclose(w);
}
int AFTaskLockFile(const char*) { return 0; }
void AFTaskUnlockFile(const char*) {}
bool AFTaskHasLock(const char*) { return false; }
int AFTaskRelockFile(const char*) { return 0; }
FILE* AFTaskfopen(const char* path, const char* mode) { return std::fopen(path, mode); }
int AFfclose(FILE* f) { return f ? std::fclose(f) : EOF; }
void KvLogger(const char*, ...) {}

void* KvTaskPoolAllocate(int, size_t size) { return std::malloc(size); }
void* KvTaskPoolCallocate(int, size_t size) { return std::calloc(1, size); }
void KvTaskPoolFree(int, void* block, size_t) { std::free(block); }
// Process-wide blocks of the task heap, as the host hands them out.
void* THIMpid_alloc(size_t n) { return TaskAlloc(0, n); }
void THIMpid_free(void* block) { TaskFree(0, block); }

std::string KvKelDataToInsetStr(KelData) { KvStubCalled("KvKelDataToInsetStr"); }
KelData KvInsetStrToKelData(const char*) { KvStubCalled("KvInsetStrToKelData"); }
int FSfputs(const char*, KvDocSeg*) { KvStubCalled("FSfputs"); }
int DocSegWrite(KvDocSeg*, const void*, int, int) { KvStubCalled("DocSegWrite"); }

// A filter has no window: no status line, no window ids, no cached display images.
int WindowIdFromShellWidget(void*) { return 0; }
void KvDirectInfoMessage(int, const char*) {}
void KvDirectInfoCode(int, int) {}
// Text is drawn in the black of the display the filter opened for its fonts.
unsigned long KvGetForegroundPixel(void*) { return WidgetBlackpixel; }
void free_sys_image(Display*, GdkImage* image) {
  if (image) kvtScreen().destroyImage(image);
}
void free_java_image(void* handle) { TaskFree(0, handle); }
