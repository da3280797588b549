// The font-service client calls without a font server: every call answers as a
// library that finds no server would, and touches none of its arguments.
#include <X11/fonts/FSlib.h>

extern "C" {

typedef int (*FSErrorHandlerFunc)(FSServer*, FSErrorEvent*);
typedef int (*FSIOErrorHandlerFunc)(FSServer*);

FSServer* FSOpenServer(const char*) { return nullptr; }
Font FSOpenBitmapFont(FSServer*, FSBitmapFormat, FSBitmapFormatMask, const char*, Font*) { return 0; }
int FSQueryExtension(FSServer*, const char*, int*, int*, int*) { return 0; }
int FSQueryXBitmaps16(FSServer*, Font, FSBitmapFormat, int, const FSChar2b*, unsigned long, FSOffset**,
                      unsigned char**) {
  return 0;
}
int FSQueryXExtents16(FSServer*, Font, int, const FSChar2b*, unsigned long, FSXCharInfo**) { return 0; }
int FSReconfigureServer(FSServer*) { return 0; }
FSErrorHandlerFunc FSSetErrorHandler(FSErrorHandlerFunc) { return nullptr; }
FSIOErrorHandlerFunc FSSetIOErrorHandler(FSIOErrorHandlerFunc) { return nullptr; }
int FSCloseFont(FSServer*, Font) { return 0; }
int FSCloseServer(FSServer*) { return 0; }
int FSFlush(FSServer*) { return 0; }
int FSFree(char*) { return 0; }

}
