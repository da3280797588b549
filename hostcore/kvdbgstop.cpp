// The debugger's stop report: the debugged run's state as a message to each attached
// debugger. Apart from the task table, so that what links the table alone does not
// link the message queues and their scheduler.
#include <cstring>
#include <string>

#include "kvmsgq.h"
#include "kvtasks.h"

int KelDbgReportStop(int state) {
  const KvTask* run = TaskInfo(KelDebuggedTask());
  if (!run) return 0;
  const KelDebugFrame* f = KelWhereBreakFrame(0);
  KelData stop = KvMakeArray(5);
  KelData* e = KvArrayDataAddr(stop);
  e[0] = KvMakeIntData(state);
  e[1] = KvMakeIntData(f ? f->line : 0);
  e[2] = KvMakeIntData(run->uid);
  e[3] = f ? KvMakeStrData(int(f->file.size()), f->file.c_str()) : KvMakeStrData(0, "");
  e[4] = f ? KvMakeStrData(int(f->function.size()), f->function.c_str()) : KvMakeStrData(0, "");
  char* packed = nullptr;
  const int length = KvMemWrite(stop, 0, &packed);
  KvFreeData(stop);
  // The stop word comes first, in the machine's order as the message words are.
  std::string message(sizeof(int32_t), '\0');
  const int32_t word = KEL_DEBUG_STOP_WORD;
  std::memcpy(message.data(), &word, sizeof word);
  message.append(packed, size_t(length));
  KvFree(packed);
  int told = 0;
  for (int pid : KelDebuggerTasks())
    if (KvSendMes(pid, KEL_MES_DEBUGGER, message.data(), message.size()) == 0) ++told;
  return told;
}
