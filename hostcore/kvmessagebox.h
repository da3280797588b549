// The host's message box and the backup file names of its documents.
#pragma once

#include <cstddef>

// Shows the text to the user: on standard error, as the stand-in host has no dialogs.
void SuperMessage(const char* text);
// Number of texts shown so far.
int KvMessageBoxCount();

// How a message reaches a user at a window: the display layer, where a program links
// it, installs its alert and its bell here; a program without windows (a converter)
// has neither, and its messages are logged.
struct KvUserAlerts {
  void (*show)(const char* text) = nullptr;
  void (*bell)() = nullptr;
};
KvUserAlerts& KvUserAlertHooks();
// The name of a document's automatic backup: the document's path with ".bak" added;
// 0, or -1 for an empty path or one that does not fit.
int KvMakeBackupFile(const char* path, char* out, size_t size);
