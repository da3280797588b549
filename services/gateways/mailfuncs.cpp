// The mail service's function table, as the host asks for it and calls it by number.
#include "mailfuncs.h"

#include "kvsvcmain.h"
#include "mailpop.h"

namespace {

char* Name(const char* text) { return const_cast<char*>(text); }

SSAddinFuncEntry funcTable[] = {
    {nullptr, POP_APOP, Name("POP_APOP$"), nullptr, 0},
    {nullptr, POP_CONNECT, Name("POP_CONNECT$"), nullptr, 0},
    {nullptr, POP_DISCONNECT, Name("POP_DISCONNECT$"), nullptr, 0},
    {nullptr, POP_DELMSG, Name("POP_DELMSG$"), nullptr, 0},
    {nullptr, POP_GETMSG, Name("POP_GETMSG$"), nullptr, 0},
    {nullptr, POP_GETMSGHDR, Name("POP_GETMSGHDR$"), nullptr, 0},
    {nullptr, POP_LIST, Name("POP_LIST$"), nullptr, 0},
    {nullptr, POP_LIST2, Name("POP_LIST2$"), nullptr, 0},
    {nullptr, POP_LOGIN, Name("POP_LOGIN$"), nullptr, 0},
    {nullptr, POP_NOAT, Name("POP_NOAT$"), nullptr, 0},
    {nullptr, POP_NOOP, Name("POP_NOOP$"), nullptr, 0},
    {nullptr, POP_PASS, Name("POP_PASS$"), nullptr, 0},
    {nullptr, POP_QUIT, Name("POP_QUIT$"), nullptr, 0},
    {nullptr, POP_RSET, Name("POP_RSET$"), nullptr, 0},
    {nullptr, POP_STAT, Name("POP_STAT$"), nullptr, 0},
    {nullptr, POP_STATUS, Name("POP_STATUS$"), nullptr, 0},
    {nullptr, POP_UIDL, Name("POP_UIDL$"), nullptr, 0},
    {nullptr, POP_UNRD, Name("POP_UNRD$"), nullptr, 0},
    {nullptr, POP_USER, Name("POP_USER$"), nullptr, 0},
    {nullptr, SMTP_SENDMSG, Name("SMTP_SENDMSG$"), nullptr, 0},
    {nullptr, nullptr, nullptr, nullptr, 0},
};

// The further tables a service may offer; this one has none.
SSAddinFuncEntry* KvGetCallInfo_ud_1() { return nullptr; }
SSAddinFuncEntry* KvGetCallInfo_ud_2() { return nullptr; }
SSAddinFuncEntry* KvGetCallInfo_ud_3() { return nullptr; }
SSAddinFuncEntry* KvGetCallInfo_ud_4() { return nullptr; }
SSAddinFuncEntry* KvGetCallInfo_ud_5() { return nullptr; }

// The table kept by the last code -4, which code -5 calls into.
SSAddinFuncEntry* keptTable = nullptr;
int keptCount = 0;

SSAddinFuncEntry* FindTable() {
  SSAddinFuncEntry* (*const sources[])() = {KvGetCallInfo, KvGetCallInfo_ud_1, KvGetCallInfo_ud_2,
                                            KvGetCallInfo_ud_3, KvGetCallInfo_ud_4, KvGetCallInfo_ud_5};
  for (auto source : sources)
    if (SSAddinFuncEntry* table = source()) return table;
  return nullptr;
}

KelData Describe() {
  keptTable = FindTable();
  keptCount = 0;
  if (!keptTable) return KV_NULL;
  KelData names = KvMakeArray(0), categories = KvMakeArray(0), helps = KvMakeArray(0);
  KelData flags = KvMakeArray(0), numbers = KvMakeArray(0);
  for (int i = 0; keptTable[i].handler; ++i, ++keptCount) {
    names = KvAddStrToArray(names, i, keptTable[i].name);
    categories = KvAddStrToArray(categories, i, keptTable[i].category);
    helps = KvAddStrToArray(helps, i, keptTable[i].help);
    flags = KvAddIntToArray(flags, i, keptTable[i].flag);
    numbers = KvAddIntToArray(numbers, i, i + 1);
  }
  KelData reply = KvMakeArray(0);
  int at = 0;
  for (KelData part : {names, categories, helps, flags, numbers}) reply = KvAddDataToArray(reply, at++, part);
  return reply;
}

}  // namespace

SSAddinFuncEntry* KvGetCallInfo() { return funcTable; }

KelData MailDispatch(int code, KelData data) {
  if (code == -4) return Describe();
  if (code != -5) return KV_NULL;
  int number = KvIntFromArray(data, 0);
  if (!keptTable || number < 1 || number > keptCount) return KV_NULL;
  return keptTable[number - 1].handler(KvArrayElement(data, 1));
}
