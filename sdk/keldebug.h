// The text forms in which the macro debugger shows values: a text quoted as the macro
// language writes it, and the display lines of a value, one line per shown element,
// named the way the macro language names them (a.x, a[1,2]).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kvvalue.h"

// ---- what the SDK asks its host -------------------------------------------------------

// How a macro object is shown. The host knows its objects; the SDK does not.
enum class KelObjectState { Gone, Existing, Remote };
struct KelObjectView {
  KelObjectState state = KelObjectState::Gone;
  std::string className;
  std::string parentClass;  // empty when the class has no parent
};
// Installed by a host whose objects can be remote. Without it an object is read
// through KelObjectClassChain (kvdatafile.h): an object with a class chain exists (its
// class last, its parent before it), one without is gone.
using KelObjectViewFn = KelObjectView (*)(KelData object);
extern KelObjectViewFn KelDescribeObject;
KelObjectView KelViewObject(KelData object);

// The user's language for the texts shown (the host installs its glossary); without
// it a text is shown as written.
using KelTranslateFn = const char* (*)(const char* text);
extern KelTranslateFn KelTranslate;

// Turns an index written as a name in a path into a number, -1 when the name gives
// none (the host asks its interpreter); without it a name selects nothing.
using KelIndexFromNameFn = int (*)(const char* name);
extern KelIndexFromNameFn KelIndexFromName;

// ---- the text forms ----------------------------------------------------------------------

// The text in double quotes, with newline written as \n, a double quote as \" and a
// backslash doubled.
std::string KelQuoter(std::string_view text);

// The display lines of a value named name (may be empty) as a new array of strings.
// The path selects what of an array is shown; a depth above 0 says that its first part
// is an index whose opening bracket the caller has already taken off ("1].x" for
// "[1].x"). formats is a list of entries [format name, name of element 0, name of
// element 1, ...]; an array whose name is a format name has its elements named by it.
KelData KelArrayThatDescribesDatum(const char* name, KelData value, const char* path, int depth, KelData formats);

// The parts of it. kelDescribeArray appends the lines of an array's elements (before
// the names are tidied); kelBottomItem is the line of a value that is no array;
// kelGetFormatElementName is the name that the formats give element i of an array of
// that format, or null.
void kelDescribeArray(std::vector<std::string>* lines, const std::string& name, KelData array,
                      std::string_view path, int depth, KelData formats);
std::string kelBottomItem(const std::string& name, KelData value);
const char* kelGetFormatElementName(KelData formats, const char* formatName, int index);
