// Running a command without a shell: an argument vector executed with a path
// search while the caller ignores interrupts, and waited for.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Forks with SIGINT and SIGQUIT ignored and SIGCHLD held in the caller; the child
// gets the caller's settings back and runs child, which must not return; the
// caller waits for it and gets its settings back. 0 with *status the wait status;
// the errno value when fork fails; -1 when a setting could not be made or
// restored, or the wait failed.
int ShcmdForkAndWait(const std::function<void()>& child, int* status);

// Runs the arguments (the first is the program, found along PATH) and returns the
// wait status, or 1 when a step of starting or waiting fails. While the child
// runs the caller ignores SIGINT and SIGQUIT and holds SIGCHLD.
int ShcmdRun(const std::vector<std::string>& args);

// The exit code of a wait status; 127 when the child did not end normally.
int ShcmdExitCode(int status);
