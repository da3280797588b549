// The debugger's built-in over the host's debugger state. The host installs into the
// SDK's text forms its glossary and the interpreter's view of index names: a name in
// brackets is the value of that variable where the debugged run stopped.
#include "kelbdebug.h"

#include <cctype>
#include <string>

#include "kelbdata.h"
#include "keldebug.h"
#include "kvhostsvc.h"
#include "kvmodules.h"
#include "kvtasks.h"
#include "ofruntime.h"
#include "xlt.h"

namespace {

int IndexFromVariable(const char* name) {
  KelData value;
  if (!KelFetchVar(name, 0, &value, nullptr) || !KvIsNumber(value)) return -1;
  return KvIntFromDataPtr(value);
}

const bool hooksInstalled = (KelTranslate = XLT, KelIndexFromName = IndexFromVariable, true);

KelData Flag(bool b) { return KvMakeIntData(b ? -1 : 0); }
KelData Str(const std::string& s) { return KvMakeStrData(int(s.size()), s.c_str()); }

std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper((unsigned char)c));
  return s;
}

// The leading "[" of a path are its depth.
KelData DescribeWithPath(const std::string& name, KelData value, const char* path, KelData formats) {
  int depth = 0;
  while (path[depth] == '[') ++depth;
  return KelArrayThatDescribesDatum(name.c_str(), value, path + depth, depth, formats);
}

// A variable expression: the name up to the first "." or "[", and the rest, both in
// upper case.
struct Expression {
  std::string name, rest;
};
Expression Split(const std::string& text) {
  std::string s = Upper(text);
  size_t at = s.find_first_of(".[");
  if (at == std::string::npos) return {s, ""};
  return {s.substr(0, at), s.substr(at)};
}

std::string FrameDescription(const KelDebugFrame* f) {
  if (!f || f->kind == KEL_FRAME_MACRO) return f && !f->function.empty() ? "macro " + f->function : "macro";
  KelData object = KvMakeObjectData(KvCopyData(f->objects[0].get()), KV_NULL);
  KelObjectView view = KelViewObject(object);
  KvFreeData(object);
  std::string cls = view.state == KelObjectState::Existing ? view.className : "<null>";
  return std::string(f->kind == KEL_FRAME_GET_METHOD ? "get" : "set") + " method " + f->function +
         " in object ``" + cls + "''";
}

KelData FrameObject(const KelHeldData& ref) {
  return ref.get() == KV_NULL ? KV_NULL : KvMakeObjectData(KvCopyData(ref.get()), KV_NULL);
}

KelData WhereFrame(int frame) {
  const KelDebugFrame* f = KelWhereBreakFrame(frame);
  if (!f) return KV_NULL;
  KelData a = KvMakeArray(5);
  KelData* s = KvArrayDataAddr(a);
  s[0] = Str(f->function);
  s[1] = KvMakeIntData(f->line);
  s[2] = Str(f->file);
  s[3] = FrameObject(f->objects[0]);
  s[4] = FrameObject(f->objects[1]);
  return a;
}

KelData PrintVariable(const std::string& text, int frame) {
  Expression e = Split(text);
  std::string where = FrameDescription(KelWhereBreakFrame(frame));
  KelData value, formats;
  if (!KelFetchVar(e.name.c_str(), frame, &value, &formats))
    return KvAddStrToArray(KvMakeArray(0), 0, ("No variable '" + e.name + "' in " + where).c_str());
  std::string head = e.rest.empty() ? "*print " + e.name + " in " + where
                                    : "*print " + e.name + "(" + e.rest + ") in " + where;
  KelData lines = DescribeWithPath(e.name, value, e.rest.c_str(), formats);
  KelData all = KvAddStrToArray(KvMakeArray(0), 0, head.c_str());
  for (int i = 0; i < KvArraySize(lines); ++i) all = KvAddStrToArray(all, i + 1, KvStrPtrFromArray(lines, i));
  KvFreeData(lines);
  return all;
}

KelData WatchVariables(KelData expressions) {
  int n = KvIsArray(expressions) ? KvArraySize(expressions) : 0;
  KelData result = KvMakeArray(n);
  for (int i = 0; i < n; ++i) {
    Expression e = Split(StrFromArray(expressions, i));
    KelData value, formats;
    KelData lines = KelFetchVar(e.name.c_str(), 0, &value, &formats)
                        ? DescribeWithPath(e.name, value, e.rest.c_str(), formats)
                        : KvAddStrToArray(KvMakeArray(0), 0, XLT("No such variable"));
    KvArrayDataAddr(result)[i] = lines;
  }
  return result;
}

KelData BreakPoints() {
  const auto& list = KelTaskBreakPoints(THIMpid());
  KelData result = KvMakeArray(int(list.size()));
  for (size_t i = 0; i < list.size(); ++i) {
    KelData b = KvMakeArray(3);
    KvArrayDataAddr(b)[0] = Str(list[i].function);
    KvArrayDataAddr(b)[1] = KvMakeIntData(list[i].line);
    KvArrayDataAddr(b)[2] = KvCopyData(list[i].condition.get());
    KvArrayDataAddr(result)[i] = b;
  }
  return result;
}

KelData Package(const std::string& name) {
  for (const KelModulePackage& p : KelInstalledPackages()) {
    if (name != p.name) continue;
    KelData macros = KvMakeArray(p.macroCount);
    for (int i = 0; i < p.macroCount; ++i) KvArrayDataAddr(macros)[i] = KvMakeStrData(-1, p.macros[i]);
    KelData result = KvMakeArray(2);
    KvArrayDataAddr(result)[0] = KvMakeStrData(-1, p.name);
    KvArrayDataAddr(result)[1] = macros;
    return result;
  }
  return KV_NULL;
}

KelData Respond(int32_t uid, int response) {
  if (KelDebugResponse(uid, response)) return KV_NULL;
  int pid = KvTaskOfUid(uid);
  if (pid < 0) return KvMakeStrData(-1, XLT("Application already completed or hasn't been started yet."));
  if (!KelTaskDebugRecord(pid)->waiting) return KvMakeStrData(-1, XLT("Application not listening now."));
  return KvMakeStrData(0, "");
}

}  // namespace

KelData KelbDebugFuncs(KelData args) {
  (void)hooksInstalled;
  auto arg = [&](int i) { return AnyFromArray(args, i); };
  // Texts are taken as copies: a number's text lives only until the next one is read.
  auto text = [&](int i) { return std::string(StrFromArray(args, i)); };
  auto number = [&](int i) { return IntFromArray(args, i); };
  switch (number(0)) {
    case 1: return DescribeWithPath(text(1), arg(2), text(3).c_str(), arg(4));
    case 2: return Package(text(1));
    case 3:
      KelRecord(23);
      return KvCopyData(KelRecordedEvents());
    case 4: KelAttachDebugger(); return KV_NULL;
    case 5: KelDetachDebugger(); return KV_NULL;
    case 6: return KvMakeIntData(KelSetBreakPoint(text(1).c_str(), number(2), arg(3)));
    case 7: return Respond(number(1), number(2));
    case 8: return WhereFrame(number(1));
    case 9: return Str(KelQuoter(text(1)));
    case 10: XmPutHourglass(); return KV_NULL;
    case 11: return KvMakeIntData(KelClrBreakPoint(text(1).c_str(), number(2)));
    case 12: KelClrAllBreaks(); return KV_NULL;
    case 13: return BreakPoints();
    case 14: return PrintVariable(text(1), number(2));
    case 15:
      if (number(1) == 1) {
        KelSetErrorBreak(number(2));
        return KV_NULL;
      }
      return Flag(KelGetErrorBreak());
    case 16: return WatchVariables(arg(1));
    case 17: return Flag(KelDbgGetStopStatus());
    case 18: return KvMakeIntData(KelDbgExecuteToHere(number(1), text(2).c_str(), number(3)));
    case 19: return KvMakeIntData(KelDbgStopInFunc(text(1).c_str(), number(2)));
    default: KelAbort(KV_ERR_MISUSE);
  }
}
