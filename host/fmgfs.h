// Font-service requests beyond the X font service client library: the server's
// own font path and its reconfiguration. The host supplies them to the font
// manager library.
#pragma once

typedef struct _FSServer FSServer;

extern "C" {

// The server's font path elements (a null-ended list freed with FSFreeFPEList)
// and their count; null when the server lists none.
char** FSListFPEs(FSServer* server, int* count);
int FSFreeFPEList(char** list);
// Asks the server to read its configuration again; non-zero on success.
int FSReconfigureServer(FSServer* server);

}
