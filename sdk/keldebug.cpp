// The debugger's text forms of values. Element names are built with escaped brackets
// ("a\[1\]\[2\]") and tidied at the end ("a[1,2]"); only the name before " = " is
// tidied, so that a quoted text's own backslashes and brackets are shown as they are.
// Arrays are walked with an explicit stack, so a deeply nested value cannot exhaust
// the call stack.
#include "keldebug.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "kvdatafile.h"

KelObjectViewFn KelDescribeObject = nullptr;
KelTranslateFn KelTranslate = nullptr;
KelIndexFromNameFn KelIndexFromName = nullptr;

namespace {

constexpr int kTidyLimit = 160;  // longer lines keep their escaped brackets

const char* Tr(const char* text) { return KelTranslate ? KelTranslate(text) : text; }

// A marked value is read through its mark.
KelData Unmark(KelData d) { return (d & 3) == 1 ? d & ~KelData(1) : d; }

// The translated text with its one "%d" replaced by the number; a translation is no
// format string, so nothing else in it is interpreted.
std::string WithCount(const char* text, int count) {
  std::string s = Tr(text);
  size_t at = s.find("%d");
  if (at != std::string::npos) s.replace(at, 2, std::to_string(count));
  return s;
}

// "%.15g" and "%d", without the cost of a format string.
void AppendNumber(std::string* out, double v) {
  char text[64];
  auto r = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 15);
  out->append(text, r.ptr);
}
void AppendNumber(std::string* out, int32_t v) {
  char text[16];
  auto r = std::to_chars(text, text + sizeof text, v);
  out->append(text, r.ptr);
}

void AppendQuoted(std::string* q, std::string_view text) {
  q->reserve(q->size() + text.size() + 2);
  *q += '"';
  for (char c : text) {
    switch (c) {
      case '\n': *q += "\\n"; break;
      case '"': *q += "\\\""; break;
      case '\\': *q += "\\\\"; break;
      default: *q += c;
    }
  }
  *q += '"';
}

// What follows the name of a value that is no array.
std::string Body(KelData d) {
  d = Unmark(d);
  switch (KvTypeCode(d)) {
    case KV_TYPE_OBJECT: {
      KelObjectView view = KelViewObject(d);
      switch (view.state) {
        case KelObjectState::Remote: return Tr("Remote Object");
        case KelObjectState::Existing:
          return "Object " + view.className + ", inheritsFrom " +
                 (view.parentClass.empty() ? std::string("<null>") : view.parentClass);
        case KelObjectState::Gone: return "Non-existant object";
      }
      break;
    }
    case KV_TYPE_BINARY:
      return WithCount("Binary data, size = %d bytes", reinterpret_cast<const KelBinaryRec*>(d)->count);
    default: break;
  }
  return Tr("Datatype cannot be displayed");
}

// Appends the text of a value that is no array; the common kinds without a copy.
void AppendBody(std::string* out, KelData d) {
  d = Unmark(d);
  if (KvIsNullWord(d)) {
    *out += "null";
  } else if (KvIsImmediate(d)) {
    AppendNumber(out, KvImmediateValue(d));
  } else if (KvTypeCode(d) == KV_TYPE_NUMBER) {
    AppendNumber(out, reinterpret_cast<const KelNumberRec*>(d)->value);
  } else if (KvTypeCode(d) == KV_TYPE_STRING) {
    AppendQuoted(out, reinterpret_cast<const KelStringRec*>(d)->text);
  } else {
    *out += Body(d);
  }
}

// The entry of the formats list for a format name, or null.
KelData FormatEntry(KelData formats, const char* formatName) {
  formats = Unmark(formats);
  if (!formatName || KvTypeCode(formats) != KV_TYPE_ARRAY) return KV_NULL;
  for (int i = 0; i < KvArraySize(formats); ++i) {
    KelData entry = Unmark(KvArrayElement(formats, i));
    if (KvTypeCode(entry) != KV_TYPE_ARRAY) continue;
    KelData first = Unmark(KvArrayElement(entry, 0));
    if (KvTypeCode(first) == KV_TYPE_STRING && std::strcmp(KvStrPtrFromDataPtr(first), formatName) == 0) return entry;
  }
  return KV_NULL;
}

const char* ElementName(KelData entry, int index) {
  KelData name = Unmark(KvArrayElement(entry, index + 1));
  return KvTypeCode(name) == KV_TYPE_STRING ? KvStrPtrFromDataPtr(name) : nullptr;
}

// One step of a path: what the first part selects and the path one level down.
struct Step {
  bool all = true;      // an empty path shows every element
  bool byIndex = false;
  int index = -1;       // the selected index; -1 selects nothing
  std::string field;    // the selected field name
  std::string_view rest;
  int restDepth = 0;    // above 0 when the rest begins inside brackets
};

int IndexOf(std::string_view text) {
  while (!text.empty() && std::isspace((unsigned char)text.front())) text.remove_prefix(1);
  while (!text.empty() && std::isspace((unsigned char)text.back())) text.remove_suffix(1);
  std::string s(text);
  if (s.empty()) return -1;
  char* end;
  long n = std::strtol(s.c_str(), &end, 10);
  if (*end == '\0') return n >= 0 && n <= KV_IMMEDIATE_MAX ? int(n) : -1;
  return KelIndexFromName ? KelIndexFromName(s.c_str()) : -1;
}

// After a part: "[" opens an index one level down, "." a field name; what else
// follows is read as a field name.
void Continue(Step* s, std::string_view after) {
  if (!after.empty() && after.front() == '[') {
    s->rest = after.substr(1);
    s->restDepth = 1;
  } else {
    if (!after.empty() && after.front() == '.') after.remove_prefix(1);
    s->rest = after;
    s->restDepth = 0;
  }
}

Step Parse(std::string_view path, int depth) {
  Step s;
  if (depth <= 0 && !path.empty() && path.front() == '.') path.remove_prefix(1);
  if (depth <= 0 && !path.empty() && path.front() == '[') {
    path.remove_prefix(1);
    depth = 1;
  }
  if (path.empty()) return s;
  s.all = false;
  if (depth > 0) {
    // An index runs to "]"; "," separates the indexes of the levels below.
    size_t end = path.find_first_of("],");
    s.byIndex = true;
    s.index = IndexOf(path.substr(0, end));
    if (end == std::string_view::npos) return s;
    if (path[end] == ',') {
      s.rest = path.substr(end + 1);
      s.restDepth = 1;
    } else {
      Continue(&s, path.substr(end + 1));
    }
    return s;
  }
  size_t end = path.find_first_of(".[");
  s.field = std::string(path.substr(0, end));
  if (end != std::string_view::npos) Continue(&s, path.substr(end));
  return s;
}

bool Selected(const Step& s, int index, const char* elementName) {
  if (s.all) return true;
  if (s.byIndex) return index == s.index;
  return elementName && strcasecmp(elementName, s.field.c_str()) == 0;
}

// Removes the escapes of the brackets in the name: "\]\[" between two indexes becomes
// a comma, the other escaped brackets plain brackets.
void Tidy(std::string* line) {
  if (line->size() > size_t(kTidyLimit)) return;
  size_t nameEnd = line->find(" = ");
  if (nameEnd == std::string::npos) nameEnd = line->size();
  if (line->find('\\') >= nameEnd) return;
  // In place: the tidied name is never longer.
  std::string& s = *line;
  size_t w = 0;
  for (size_t i = 0; i < nameEnd; ++i) {
    if (s.compare(i, 4, "\\]\\[") == 0 && i + 4 <= nameEnd) {
      s[w++] = ',';
      i += 3;
    } else if (s[i] == '\\' && i + 1 < nameEnd && (s[i + 1] == '[' || s[i + 1] == ']')) {
      s[w++] = s[++i];
    } else {
      s[w++] = s[i];
    }
  }
  s.erase(w, nameEnd - w);
}

}  // namespace

KelObjectView KelViewObject(KelData object) {
  object = Unmark(object);
  if (KelDescribeObject) return KelDescribeObject(object);
  KelObjectView view;
  if (!KelObjectClassChain) return view;
  std::vector<std::string> chain = KelObjectClassChain(object);
  if (chain.empty()) return view;
  view.state = KelObjectState::Existing;
  view.className = chain.back();
  if (chain.size() > 1) view.parentClass = chain[chain.size() - 2];
  return view;
}

std::string KelQuoter(std::string_view text) {
  std::string q;
  AppendQuoted(&q, text);
  return q;
}

std::string kelBottomItem(const std::string& name, KelData value) {
  std::string line;
  line.reserve(name.size() + 24);
  if (!name.empty()) {
    line = name;
    line += " = ";
  }
  AppendBody(&line, value);
  return line;
}

const char* kelGetFormatElementName(KelData formats, const char* formatName, int index) {
  KelData entry = FormatEntry(formats, formatName);
  return entry == KV_NULL || index < 0 ? nullptr : ElementName(entry, index);
}

void kelDescribeArray(std::vector<std::string>* lines, const std::string& name, KelData array,
                      std::string_view path, int depth, KelData formats) {
  // The names of the open arrays are the prefixes of one text, so a deep value costs
  // its depth once, not once per level.
  struct Level {
    KelData array;
    size_t nameLength;
    KelData entry;  // the array's format entry, null for none
    Step step;
    int next;
  };
  std::string full = name;
  auto open = [&](KelData a, std::string_view p, int d) {
    return Level{Unmark(a), full.size(), FormatEntry(formats, full.c_str()), Parse(p, d), 0};
  };
  std::vector<Level> stack;
  stack.push_back(open(array, path, depth));
  while (!stack.empty()) {
    Level& top = stack.back();
    if (top.next >= KvArraySize(top.array)) {
      stack.pop_back();
      continue;
    }
    const int i = top.next++;
    KelData element = Unmark(KvArrayElement(top.array, i));
    const char* elementName = top.entry != KV_NULL ? ElementName(top.entry, i) : nullptr;
    if (KvIsNullWord(element) || !Selected(top.step, i, elementName)) continue;
    full.resize(top.nameLength);
    if (elementName) {
      full += '.';
      full += elementName;
    } else {
      full += "\\[";
      full += std::to_string(i);
      full += "\\]";
    }
    if (KvTypeCode(element) == KV_TYPE_ARRAY) {
      // top is not used after the push, which may move it.
      Level below = open(element, top.step.rest, top.step.restDepth);
      stack.push_back(std::move(below));
    } else {
      lines->push_back(kelBottomItem(full, element));
    }
  }
}

KelData KelArrayThatDescribesDatum(const char* name, KelData value, const char* path, int depth, KelData formats) {
  std::vector<std::string> lines;
  const std::string shown = name ? name : "";
  value = Unmark(value);
  if (KvTypeCode(value) == KV_TYPE_ARRAY)
    kelDescribeArray(&lines, shown, value, path ? path : "", depth, formats);
  else
    lines.push_back(kelBottomItem(shown, value));
  KelData result = KvMakeArray(int(lines.size()));
  KelData* slots = KvArrayDataAddr(result);
  for (size_t i = 0; i < lines.size(); ++i) {
    Tidy(&lines[i]);
    slots[i] = KvMakeStrData(int(lines[i].size()), lines[i].c_str());
  }
  return result;
}
