// The in-process notice list of the remote display client, and its log.
#include "kvjava.h"

#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>

#include "kvdatafile.h"
#include "kvremote.h"
#include "kvtasks.h"

namespace {

std::vector<KvJavaNotice>& notices() {
  static std::vector<KvJavaNotice> list;
  return list;
}

std::string& logPath() {
  static std::string path = [] {
    const char* env = std::getenv("KV_REMOTE_LOG");
    return std::string(env ? env : "");
  }();
  return path;
}

FILE*& logFile() {
  static FILE* file = nullptr;
  return file;
}

std::string escaped(const char* text, int length) {
  std::string out;
  out.reserve(size_t(length) + 16);
  for (int i = 0; i < length; ++i) {
    if (text[i] == '\n') out += "\\n";
    else if (text[i] == '\\') out += "\\\\";
    else out += text[i];
  }
  return out;
}

void logLine(const char* code, int32_t window, KelData value) {
  if (logPath().empty()) return;
  char* text = nullptr;
  int length = 0;
  std::string data;
  try {
    KelWriteDataToBuf(value, &text, &length);
    data = escaped(text, length);
  } catch (...) {
    data = "";
  }
  KelDestroyDataBuf();
  // The log stays open while its place is the same; each line is flushed, so that a
  // reader sees every notice as soon as it is sent.
  FILE*& file = logFile();
  static std::string openPath;
  if (!file || openPath != logPath()) {
    if (file) std::fclose(file);
    file = std::fopen(logPath().c_str(), "a");
    openPath = logPath();
  }
  if (file) {
    std::fprintf(file, "%s %d %s\n", code, int(window), data.c_str());
    std::fflush(file);
  }
}

void logLine(int code, int32_t window, KelData value) { logLine(std::to_string(code).c_str(), window, value); }

// A host call that is no numbered notice: logged under its name, the value freed.
void logCall(const char* name, int32_t window, KelData value) {
  logLine(name, window, value);
  KvFreeData(value);
}

}  // namespace

namespace {

// With a client connected a notice goes out at once, in the order it was made (so a
// queued one is sent with the task's other output and an unqueued one overtakes
// nothing that waits), and is not kept: a long session does not pile them up.
// Window 0 is the running task's own remote window.
bool sentToClient(int32_t window, int number, KelData value) {
  if (!KvRemoteConnected()) return false;
  if (!window)
    if (const KvTask* t = TaskInfo(THIMpid())) window = t->remoteWindowId;
  logLine(number, window, value);
  KvRemoteSend(window, number, value);
  return true;
}

// logNow: the notice's log line is written now, not when its instance flushes.
void keep(KvJavaNotice notice, bool logNow) {
  if (sentToClient(notice.window, notice.number, notice.value)) {
    KvFreeData(notice.value);
    return;
  }
  if (logNow) logLine(notice.number, notice.window, notice.value);
  notices().push_back(notice);
}

}  // namespace

void KvJavaNotifier(void* wpx, int number, KelData value) { keep({wpx, number, value, false}, false); }
void KvJavaUnQueuedNotifier(void* wpx, int number, KelData value) { keep({wpx, number, value, true}, false); }
void KvJavaNotifier(int32_t window, int number, KelData value) { keep({nullptr, number, value, false, window, 0}, true); }
const std::vector<KvJavaNotice>& KvJavaNotices() { return notices(); }
void KvJavaWriteSomeStuff(void* wpx) {
  for (KvJavaNotice& n : notices())
    if (wpx && n.wpx == wpx && !n.written) {
      logLine(n.number, 0, n.value);
      n.written = true;
    }
}
void KvJavaClearNotices() {
  for (KvJavaNotice& n : notices())
    if (n.value) KvFreeData(n.value);
  notices().clear();
}

void QueueMsgToJavaClient(int connection, int, KelData message) {
  const int32_t window = KvIsArray(message) ? KvIntFromDataPtr(KvArrayElement(message, 0)) : 0;
  const int code = KvIsArray(message) ? KvIntFromDataPtr(KvArrayElement(message, 1)) : 0;
  const KelData value = KvIsArray(message) ? KvArrayElement(message, 2) : KV_NULL;
  keep({nullptr, code, value ? KvCopyData(value) : KV_NULL, false, window, connection}, true);
}

void KvJavaCoreNotifier(int code, int32_t window) {
  keep({nullptr, code, KV_NULL, false, window, 0}, true);
}

void KvJavaInitOrReloadNotify(int32_t window, const char* title, int state, int macroId, int width, int height,
                              KelData info, int code, int flag) {
  KelData v = KvMakeArray(0);
  v = KvAddStrToArray(v, 0, title ? title : "");
  v = KvAddIntToArray(v, 1, state);
  v = KvAddIntToArray(v, 2, macroId);
  v = KvAddIntToArray(v, 3, width);
  v = KvAddIntToArray(v, 4, height);
  v = KvWriteArray(v, 5, info ? KvCopyData(info) : KV_NULL);
  v = KvAddIntToArray(v, 6, flag);
  keep({nullptr, code, v, false, window, 0}, true);
}

void JavaXmitMenuBar(int32_t window) { logCall("menubar", window, KV_NULL); }

KelData JVAddRightMouseItem(const char* label, const char* macro, int flag) {
  KelData v = KvMakeArray(0);
  v = KvAddStrToArray(v, 0, label ? label : "");
  v = KvAddStrToArray(v, 1, macro ? macro : "");
  return KvAddIntToArray(v, 2, flag);
}

void JVSetMenuItem(int32_t window, const char* name, const char* label, int flag, int grey) {
  KelData v = KvMakeArray(0);
  v = KvAddStrToArray(v, 0, name ? name : "");
  v = KvAddStrToArray(v, 1, label ? label : "");
  v = KvAddIntToArray(v, 2, flag);
  logCall("menuitem", window, KvAddIntToArray(v, 3, grey));
}

int TaskIsJavaBased(int task) {
  const KvTask* t = TaskInfo(task);
  return t && t->remoteClient ? 1 : 0;
}

void KvSetJavaDisplayInfo(int task, int32_t window) { logCall("displayinfo", window, KvMakeIntData(task)); }

void KvInfoMessage(int32_t window, int, int, const char* text) { logCall("status", window, KvMakeStrData(int(std::strlen(text ? text : "")), text ? text : "")); }

void KvmHourglassTaskWindows(int task) { logCall("hourglass", 0, KvMakeIntData(task)); }
void KVmRestoreNormalCursorPointer(int task) { logCall("pointer", 0, KvMakeIntData(task)); }

int KelFaceNameToJavaCode(const char* face) {
  std::string f(face ? face : "");
  for (char& c : f) c = char(std::tolower(static_cast<unsigned char>(c)));
  auto has = [&](const char* w) { return f.find(w) != std::string::npos; };
  if (has("courier") || has("mono") || has("fixed") || has("typewriter")) return 3;
  if (has("sans") || has("helvetica") || has("arial") || has("swiss") || has("univers")) return 1;
  if (has("times") || has("roman") || has("serif") || has("palatino") || has("century") || has("garamond")) return 2;
  return 0;
}

void KvJavaSetLog(const std::string& path) {
  if (logFile()) std::fclose(logFile());
  logFile() = nullptr;
  logPath() = path;
}
const std::string& KvJavaLog() { return logPath(); }

bool KvJavaParseLogLine(const std::string& line, KvJavaLogLine* out) {
  const size_t a = line.find(' ');
  if (a == std::string::npos || a == 0) return false;
  const size_t b = line.find(' ', a + 1);
  if (b == std::string::npos) return false;
  out->code = line.substr(0, a);
  try {
    out->window = int32_t(std::stol(line.substr(a + 1, b - a - 1)));
  } catch (...) {
    return false;
  }
  out->data.clear();
  for (size_t i = b + 1; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) {
      out->data += line[i + 1] == 'n' ? '\n' : line[i + 1];
      ++i;
    } else {
      out->data += line[i];
    }
  }
  return true;
}
