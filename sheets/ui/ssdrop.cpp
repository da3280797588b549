/*
 * Cuts dropped bytes to their first line and packs a file reference into a fixed-size message,
 * from which the path can be read back.
 */
#include "ssdrop.h"

#include <cstring>

std::string ssDropFirstLine(const unsigned char* data, size_t length) {
  size_t end = 0;
  while (end < length && data[end] != '\r' && data[end] != '\n' && data[end] != 0) ++end;
  return std::string(reinterpret_cast<const char*>(data), end);
}

void ssMakeDropFileMessage(unsigned char (&message)[SS_DROP_FILE_MESSAGE], int32_t hostWindow, int32_t drawable,
                           const std::string& reference) {
  // Zeroing fills the gap between the 12-byte head and the path at 20, and also ends the path:
  // even 1024 bytes stop at 1044, inside the message.
  std::memset(message, 0, sizeof message);
  const int32_t head[3] = {5, hostWindow, drawable};
  std::memcpy(message, head, sizeof head);
  std::string path = reference.rfind("file:", 0) == 0 ? reference.substr(5) : reference;
  if (path.size() > SS_DROP_PATH_MAX) path.resize(SS_DROP_PATH_MAX);
  std::memcpy(message + SS_DROP_PATH_OFFSET, path.data(), path.size());
}

std::string ssDropFileMessagePath(const unsigned char (&message)[SS_DROP_FILE_MESSAGE]) {
  const char* p = reinterpret_cast<const char*>(message + SS_DROP_PATH_OFFSET);
  return std::string(p, strnlen(p, SS_DROP_PATH_MAX));
}
