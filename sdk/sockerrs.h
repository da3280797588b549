// The two fatal reporters of the SDK: a system error (the errno text, then the
// process ends with errno as its status) and an internal error (abort).
#pragma once

// Prints "<text>: <system text for errno>" (or "<text>: Error number <n>" when the
// system has no text for it) to standard output and ends with errno as the status.
[[noreturn]] void KvErrnoError(const char* text);

// Prints the text and a newline to standard output, then aborts.
[[noreturn]] void KvIntErrAbort(const char* text);
