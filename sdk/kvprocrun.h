// Starting other programs: run one and wait for its exit status, run it under
// another user, start one without waiting, start the suite's main program and wait
// until it reports readiness, start a KEL service program on a fresh socket and
// call it once, and send one request to the running suite main program. Command
// lines are split into argument vectors here and executed directly: no shell.
#pragma once

#include <csignal>
#include <string>
#include <sys/types.h>
#include <vector>

#include "kvvalue.h"

// Set by the SIGUSR1 handler that KvCallKvmain installs, when the started program
// reports that it is ready; cleared when such a start begins.
extern volatile sig_atomic_t received_sig_usr1;

// Runs in the child after the user switch and before the program is executed.
using KvChildFn = void (*)();

// Statuses of the waiting calls: the child's exit status; 127 when a signal killed
// it; the system error number when fork failed, when the program could not be run
// (the child's exit status), or when the wait itself failed or was interrupted
// (EINTR, ECHILD); EINVAL for a command line without a word.

// Runs the command line as the current user and waits for it.
int KvCallProcess(const char* commandLine);
// The same under the given user id (with that user's groups when switching from root).
int KvCallUidProcess(uid_t uid, const char* commandLine);
// Starts the command line and returns the child's process id at once (or a system
// error number as above).
int KvStartProcess(const char* commandLine);
// As KvStartProcess; the child calls fn before it executes the program.
int KvStartProcessWithChildCallback(const char* commandLine, void* ignored, KvChildFn fn);
// Starts the command line and waits until the program sends SIGUSR1 (0), ends (its
// status) or has done neither after about 31 seconds (110, the timed-out error); the
// environment variable KV_MAIN_START_WAIT sets another number of seconds.
int KvCallKvmain(const char* commandLine);

// The common core. With argc 0 the command line is split into words; otherwise
// argv[0..argc-1] are the arguments. With the wait flag the call waits for the child;
// with the wait-for-signal flag as well it returns on readiness as KvCallKvmain does.
int KvRunProcess(uid_t uid, int argc, char** argv, const char* commandLine, int waitFlag, int waitForSignal,
                 void* spare, KvChildFn childFn);

// The words of a command line: blanks separate words, leading and repeated ones
// are skipped; a double or single quote groups everything up to the matching one
// of the same kind into the word (the quotes themselves are dropped; a quote without
// a match is an ordinary character). The line is cut to 10000 characters and to
// 1000 words.
std::vector<std::string> KvSplitCommandLine(const char* commandLine);

// SIGALRM handler that does nothing: it only interrupts a wait.
void GotAlarm(int);

// Starts the KEL service program on a fresh private socket ("<program> <socket>
// -slave -fork"), sends it command 1 with the data (always consumed) and returns its
// reply, or null with the error set: the start's status with its system text and
// the program path as source, or the connection's and the call's errors.
KelData KvKelCallProgram(const char* programPath, KelData data, int* errCode, const char** errText,
                         const char** errSource);
// Connects to the running suite main program at the socket path, sends command 4
// with [name, a copy of the data], reads the reply and disconnects; null with the
// error set on failure.
KelData KvCallKvMain(const char* socketPath, const char* name, KelData data, int* errCode,
                     const char** errText, const char** errSource);
