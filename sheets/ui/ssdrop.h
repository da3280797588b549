// Text dropped onto a window's work area: only its first line counts. A dropped
// string enters a cell; a dropped file reference goes to the task's own queue as a
// message of kind 204 with the path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ssx.h"

// Drag targets of the work area and their info codes.
enum { SS_DROP_STRING = 1, SS_DROP_TEXT_PLAIN = 2 };

// The first line of dropped bytes: everything before the first carriage return,
// line feed or zero byte.
std::string ssDropFirstLine(const unsigned char* data, size_t length);

// The dropped file message: 1148 bytes of int32 fields (5, the host window number,
// the work area's drawable), eight zero bytes and the path (a leading "file:"
// removed, at most 1024 bytes, zero-terminated).
constexpr int SS_DROP_FILE_KIND = 204;
constexpr size_t SS_DROP_FILE_MESSAGE = 1148;
constexpr size_t SS_DROP_PATH_MAX = 1024;
constexpr size_t SS_DROP_PATH_OFFSET = 20;
void ssMakeDropFileMessage(unsigned char (&message)[SS_DROP_FILE_MESSAGE], int32_t hostWindow, int32_t drawable,
                           const std::string& reference);
// The path a dropped file message carries.
std::string ssDropFileMessagePath(const unsigned char (&message)[SS_DROP_FILE_MESSAGE]);
