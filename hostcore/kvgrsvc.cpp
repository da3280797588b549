#include "kvgrsvc.h"

#include <unistd.h>

#include <map>

#include "kvbytes.h"
#include "kvtasks.h"

namespace {

struct TaskData {
  intptr_t value;
  KvTaskDataFree freeFn;
  KvTaskDataOwner ownerFn;
};

std::map<int, TaskData>& taskData() {
  static auto* data = new std::map<int, TaskData>;
  return *data;
}

void taskEnded(int pid) {
  auto it = taskData().find(pid);
  if (it == taskData().end()) return;
  const TaskData d = it->second;
  taskData().erase(it);
  if (d.freeFn) d.freeFn(pid);
}

KvKelReply& reply() {
  static KvKelReply r;
  return r;
}

KelData& pendingArgument() {
  static KelData d = 0;
  return d;
}

}  // namespace

void KvSetTaskData(int pid, intptr_t value, KvTaskDataFree freeFn, KvTaskDataOwner ownerFn) {
  KvAddTaskEndHook(taskEnded);
  taskData()[pid] = {value, freeFn, ownerFn};
}

intptr_t KvGetTaskData(int pid) {
  auto it = taskData().find(pid);
  return it == taskData().end() ? 0 : it->second.value;
}

int RuveUIDPid(int pid) {
  const KvTask* t = TaskInfo(pid);
  return t ? t->uid : 0;
}

int KvAppidFromPid(int pid) {
  const KvTask* t = TaskInfo(pid);
  return t ? t->appKind : 0;
}

int KvIsGraphicsTask(int pid) { return KvAppidFromPid(pid) == KV_APP_GE; }

int RuveGetHostTask(int pid) {
  const KvTask* t = TaskInfo(pid);
  return t && t->master >= 0 && TaskInfo(t->master) ? t->master : -1;
}

void RuveKillOffParasites(int pid) {
  const KvTask* t = TaskInfo(pid);
  if (t && t->parasite >= 0 && t->parasite != pid && TaskInfo(t->parasite)) KvTaskEnd(t->parasite);
}

void KvClearKelReply() {
  KvFreeData(reply().data);
  reply() = KvKelReply{};
}

void KelRetStrErr(int code, const char* text, int) {
  KvClearKelReply();
  reply().kind = KvKelReply::kErrorText;
  reply().code = code;
  reply().text = text ? text : "";
}

namespace {
std::map<int, KvKelAbortHandler>& abortHandlers() {
  static std::map<int, KvKelAbortHandler> handlers;
  return handlers;
}
}  // namespace

int KvNoteAllMousePoints = 1;

void KvSetKelAbortHandler(KvKelAbortHandler handler) { abortHandlers()[RuveMyPid()] = handler; }

void KvKelAbort(int code) {
  const auto it = abortHandlers().find(RuveMyPid());
  if (it != abortHandlers().end() && it->second) it->second(code);
}

void KelRetErr(int code) {
  KvClearKelReply();
  reply().kind = KvKelReply::kError;
  reply().code = code;
}

void KelReturnData(KelData value) {
  KvClearKelReply();
  reply().kind = KvKelReply::kData;
  reply().data = value;
}

void KelRet(int value) { KelReturnData(KvMakeIntData(value)); }

namespace {
int32_t gIpcCode = 0;
}  // namespace
void KvSetKelIpc(int32_t code) { gIpcCode = code; }
int32_t KelReadIpc(int) { return gIpcCode; }

void KelRespond(const char* text) {
  KvClearKelReply();
  reply().kind = KvKelReply::kRespond;
  reply().text = text ? text : "";
}

void KvRejectKelMessage(intptr_t) {
  KvClearKelReply();
  reply().kind = KvKelReply::kRejected;
}

void KvMessageAbsorbed() { reply().absorbed = true; }

void KvSetKelMsgData(KelData value) {
  KvFreeData(pendingArgument());
  pendingArgument() = value;
}

int KelHasMsgData() { return pendingArgument() != 0; }

KelData KelGetMsgData() {
  const KelData d = pendingArgument();
  pendingArgument() = 0;
  return d;
}

const KvKelReply& KvLastKelReply() { return reply(); }

void KvRmBackupFile(const char* path) {
  if (!path) return;
  std::string p = path;
  const size_t slash = p.rfind('/');
  p.insert(slash == std::string::npos ? 0 : slash + 1, 1, '%');
  unlink(p.c_str());
}

void KvUpdatePixCache(const char*) {}

void conv_i_p32(int mode, int32_t* x, int32_t* y) {
  if (mode != 2) return;
  *x = int32_t(int64_t(*x) * 40 / 3);
  *y = int32_t(int64_t(*y) * 40 / 3);
}

namespace {
int gShift = 0, gControl = 0;
}  // namespace

int RuveIsShifted() { return gShift; }
int RuveIsControled() { return gControl; }
void KvSetModifierKeys(int shift, int control) {
  gShift = shift;
  gControl = control;
}

std::string KvMessageBytes(KelData value) {
  char* buffer = nullptr;
  int length = 0;
  try {
    KvErrorCatcher catcher;
    length = KvMemWrite(value, 0, &buffer);
  } catch (const KvException&) {
    length = 0;
  }
  std::string out;
  if (buffer && length > 0) out.assign(buffer, size_t(length));
  if (buffer) KvFree(buffer);
  return out;
}

std::string KvAsyncKelMessage(int32_t code, KelData data) {
  std::string out(reinterpret_cast<const char*>(&code), sizeof code);
  if (data) out += KvMessageBytes(data);
  return out;
}

bool KvAsyncKelMessageData(const void* bytes, size_t length, KelData* data) {
  *data = KV_NULL;
  if (length <= 4) return true;
  const auto* b = static_cast<const uint8_t*>(bytes);
  const size_t announced = length >= 8 ? KvByteReader(b, length).be32At(4) : 0;
  return length >= 8 && announced <= length - 8 && KvRPCReadChecked(b + 8, announced, data) == 0;
}
