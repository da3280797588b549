// A program's usage asked for on its command line: "-help" or "--help" as the first
// argument. Every program checks it first, before it reads a file, opens a display
// or contacts a service, prints its usage on standard output and ends with status 0.
// Also the one word for an option a program does not know.
#pragma once

// True when the first argument is "-help" or "--help".
bool KvHelpAsked(int argc, char** argv);

// When KvHelpAsked: writes the usage text as it is to standard output and ends the
// program with status 0. Otherwise returns.
void KvHelpExit(int argc, char** argv, const char* usage);

// An option the program passes over (its callers may rely on that): the run goes on
// and standard error names it, "unknown option -Z, ignored".
void KvUnknownOptionIgnored(const char* option);
