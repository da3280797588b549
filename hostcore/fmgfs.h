// Font-service requests beyond the X font service client library: the server's
// own font path and its reconfiguration. The host supplies them to the font
// manager library.
#pragma once

#include <X11/fonts/FSlib.h>

extern "C" {

// The client library's error hook, which its header leaves undeclared: the
// handler is called with the server and the error event; the old one is returned.
typedef int (*FSErrorHandlerFunc)(FSServer* server, FSErrorEvent* event);
FSErrorHandlerFunc FSSetErrorHandler(FSErrorHandlerFunc handler);

// The server's font path elements (a null-ended list freed with FSFreeFPEList)
// and their count; null when the server lists none.
char** FSListFPEs(FSServer* server, int* count);
int FSFreeFPEList(char** list);
// Asks the server to read its configuration again; non-zero on success.
int FSReconfigureServer(FSServer* server);

}
