// A thing's callback macro: the text it receives and its start as a new macro task.
// Arguments travel blank-separated in one text, so each is encoded (a blank becomes
// backslash underscore, a backslash is doubled) and a blank inside an argument can
// never shift the ones after it. Macros a document names are found by name in the
// host's registry, never as a path or command.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "gedoc.h"
#include "geedit.h"
#include "gesel.h"
#include "kvbuiltins.h"
#include "kvtaskcall.h"
#include "kvvalue.h"
#include "sshost.h"
#include "sskeys.h"

namespace {

constexpr const char* kEventNames[3] = {"drag", "single_click", "double_click"};
constexpr uint32_t kEventFlags[3] = {0x01, 0x04, 0x02};
// The host's built-ins that start programs or shell commands: a document may not
// name them as its macros.
constexpr std::string_view kProgramStarters[] = {"ACpproc"};

char* copyOut(GE* ge, const std::string& s) {
  auto* out = static_cast<char*>(gloc(ge, s.size() + 1));
  if (out) std::memcpy(out, s.c_str(), s.size() + 1);
  return out;
}

std::string encoded(const char* text) {
  std::string out;
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p == ' ')
      out += "\\_";
    else if (*p == '\\')
      out += "\\\\";
    else
      out += *p;
  }
  return out;
}

}  // namespace

char* encodeCallbackString(GE* ge, const char* text) { return copyOut(ge, encoded(text)); }

char* decodeCallbackString(GE* ge, const char* text) {
  std::string out;
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p == '\\' && p[1] == '_') {
      out += ' ';
      ++p;
    } else if (*p == '\\' && p[1] == '\\') {
      out += '\\';
      ++p;
    } else {
      out += *p;
    }
  }
  return copyOut(ge, out);
}

char* geCallbackText(GE* ge, const GeCallback* cb, Point current, Point down, int32_t thingId, int event) {
  if (!cb || event < 0 || event > 2) return nullptr;
  std::string text = cb->name ? cb->name : "";
  text += ' ';
  text += kEventNames[event];
  text += ' ' + std::to_string(thingId);
  char format[16], number[64];
  std::snprintf(format, sizeof format, "%%.%.2df", ge->cvt.unitDigits < 0 ? 0 : ge->cvt.unitDigits > 9 ? 9 : ge->cvt.unitDigits);
  const int64_t values[4] = {int64_t(down.x) - ge->pageOriginX, int64_t(down.y) - ge->pageOriginY,
                             int64_t(current.x) - ge->pageOriginX, int64_t(current.y) - ge->pageOriginY};
  for (int64_t v : values) {
    std::snprintf(number, sizeof number, format, grDotsToUnits(ge, int32_t(v)));
    text += ' ';
    text += number;
  }
  // A null argument (the list ends at the first) is sent as nothing at all.
  for (char** a = cb->texts; a && *a; ++a) text += ' ' + encoded(*a);
  return copyOut(ge, text);
}

int geIsProgramStarter(const char* name) {
  if (!name) return 0;
  for (std::string_view s : kProgramStarters)
    if (s == name) return 1;
  return 0;
}

int geStartNamedMacro(GE* ge, const char* name, const char* text) {
  if (!name || !*name || geIsProgramStarter(name)) return KEL_NO_SUCH_FUNCTION;
  KelData args = KvMakeStrData(int(std::strlen(text ? text : "")), text ? text : "");
  const int saved = THIMpid();
  const int rc = KelbNewTask(name, args);
  VfyContext(saved);
  KvFreeData(args);
  (void)ge;
  return rc;
}

int geRunCallback(GE* ge, GeCallback* cb, Point current, Point down, int32_t thingId, int event) {
  if (!cb) return 0;
  // The callback's own macro is what the document names: one that would start a
  // program is refused before anything runs.
  if (geIsProgramStarter(cb->name)) return 1;
  char* text = geCallbackText(ge, cb, current, down, thingId, event);
  if (!text) return 1;
  geStartNamedMacro(ge, "gr_do_callback$", text);
  gfree(ge, text);
  return 1;
}

int doCallback(GE* ge, thing* t, int event) {
  if (!t || event < 0 || event > 2 || !taIsSet(t->attr, TA_CBACK)) return 0;
  const int32_t n = t->attr.w[TA_CBACK];
  if (n < 1 || n > ge->callbackCount || !ge->callbacks) return 0;
  GeCallback* cb = &ge->callbacks[n - 1];
  if (!(cb->flags & kEventFlags[event])) return 0;
  return geRunCallback(ge, cb, ge->dragPoint, ge->dragStart, t->id, event);
}

void saveXform(GE*, int, int) {}
void reXform(GE*) {}
