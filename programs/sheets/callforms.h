// The rewriting of a formula's calls before a foreign writer encodes it: the hidden
// functions the imports write (Excel's MOD, INT, FIND, DATE, comparisons...) and the
// suite's functions whose meaning the target's namesake does not share become
// forms of the target's own functions with the same value.
#pragma once

#include <string>
#include <vector>

namespace expo {

// One rewriting: a call of name with minArgs to maxArgs arguments becomes form(args)
// (the arguments already rewritten); a call of another count stays as it is.
struct CallForm {
  const char* name;
  int minArgs, maxArgs;
  std::string (*form)(const std::vector<std::string>& args);
};

// The formula text (without its leading + or =) with every call of the forms
// rewritten, inside out, and every function name in capitals; texts in double
// quotes are left alone.
std::string RewriteCalls(const std::string& text, const CallForm* forms, int count);

// The forms of the Excel writers and of the Lotus writers.
std::string ExcelForms(const std::string& text);
std::string LotusForms(const std::string& text);

}  // namespace expo
