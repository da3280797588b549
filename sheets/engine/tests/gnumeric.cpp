// Writing a Gnumeric XML workbook, running ssconvert on it and reading its values.
#include "gnumeric.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

// Cells are written as an XML workbook in a fresh temporary directory, ssconvert recalculates it
// in a child process, and its tab-separated output is read back into a grid of texts.
// GnumericRecalc runs these steps in order, stops at the first that fails and cleans up in either
// case. The child gets this process's environment, so ssconvert is found through the same PATH.
extern char** environ;

namespace {

// Going through the text character by character keeps the "&" of an entity just written from being
// escaped again.
std::string xmlEscape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// The whole text has to be used up: "12.5" is a number, while "12abc" stops at the "a" and is a
// text.
bool isNumber(const std::string& s) {
  if (s.empty()) return false;
  char* end = nullptr;
  std::strtod(s.c_str(), &end);
  return end && *end == 0;
}

// Runs the program with its arguments, standard output and error to /dev/null; the
// exit status, or -1 when it could not be started.
int run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  // posix_spawnp finds the end of the arguments by a null pointer. The others point into args,
  // which outlives the call.
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns its error number directly; the child exists, and must be waited for, only
  // when this is 0.
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  // A child ended by a signal has no exit status and gives -1 too.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string tempDir() {
  // mkdtemp writes the chosen name over the X's, so the template must be a writable array.
  char tmpl[] = "/tmp/kvgnumericXXXXXX";
  const char* d = mkdtemp(tmpl);
  return d ? d : "";
}

}  // namespace

const std::string& GnumericResult::at(int row, int col) const {
  // The result is a reference, so a lasting empty string is needed for positions outside the grid.
  // Rows may differ in length, which is why the column is checked against its own row.
  static const std::string none;
  if (row < 0 || col < 0 || size_t(row) >= grid.size() || size_t(col) >= grid[size_t(row)].size()) return none;
  return grid[size_t(row)][size_t(col)];
}

bool GnumericResult::number(int row, int col, double* out) const {
  const std::string& s = at(row, col);
  if (s == "TRUE" || s == "FALSE") {
    *out = s == "TRUE" ? 1 : 0;
    return true;
  }
  // On a false return *out is left as it was.
  if (!isNumber(s)) return false;
  *out = std::strtod(s.c_str(), nullptr);
  return true;
}

bool GnumericAvailable() { return run({"ssconvert", "--version"}) == 0; }

bool GnumericWriteWorkbook(const std::string& path, const std::vector<GnumericCell>& cells) {
  std::ofstream out(path);
  if (!out) return false;
  int maxRow = 0, maxCol = 0;
  for (const GnumericCell& c : cells) {
    // These are the highest indexes from 0, and the sheet size needs one more: a cell in row 70000
    // asks for 70001 rows.
    maxRow = std::max(maxRow, c.row);
    maxCol = std::max(maxCol, c.col);
  }
  // Without a size Gnumeric makes a sheet of 256 columns and 65,536 rows and drops the
  // cells past it; it rounds a larger size up to its own steps.
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<gnm:Workbook xmlns:gnm=\"http://www.gnumeric.org/v10.dtd\">\n"
         "<gnm:SheetNameIndex><gnm:SheetName gnm:Cols=\""
      << std::max(256, maxCol + 1) << "\" gnm:Rows=\"" << std::max(65536, maxRow + 1)
      << "\">Sheet1</gnm:SheetName></gnm:SheetNameIndex>\n"
         "<gnm:Sheets><gnm:Sheet><gnm:Name>Sheet1</gnm:Name>"
      << "<gnm:MaxCol>" << maxCol << "</gnm:MaxCol><gnm:MaxRow>" << maxRow << "</gnm:MaxRow>\n<gnm:Cells>\n";
  for (const GnumericCell& c : cells) {
    out << "<gnm:Cell Row=\"" << c.row << "\" Col=\"" << c.col << "\"";
    // Numbers are value type 40, texts 60; formulas carry no type.
    if (c.entry.empty() || c.entry[0] != '=') out << " ValueType=\"" << (isNumber(c.entry) ? 40 : 60) << "\"";
    out << ">" << xmlEscape(c.entry) << "</gnm:Cell>\n";
  }
  out << "</gnm:Cells></gnm:Sheet></gnm:Sheets></gnm:Workbook>\n";
  return bool(out);
}

double GnumericRunRecalc(const std::string& workbook, const std::string& output) {
  // The time covers the whole child process: its start, loading, recalculation and export.
  auto start = std::chrono::steady_clock::now();
  int rc = run({"ssconvert", "--recalc", "-T", "Gnumeric_stf:stf_assistant", "-O",
                "format=raw separator=\"\t\" quoting-mode=never eol=unix", workbook, output});
  if (rc != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

GnumericResult GnumericRecalc(const std::vector<GnumericCell>& cells) {
  GnumericResult r;
  const std::string dir = tempDir();
  if (dir.empty()) {
    r.error = "no temporary directory";
    return r;
  }
  const std::string in = dir + "/sheet.xml", out = dir + "/values.txt";
  if (!GnumericWriteWorkbook(in, cells)) {
    // The error is set where a step fails, and ok stays false unless the values were read.
    r.error = "cannot write " + in;
  } else if ((r.seconds = GnumericRunRecalc(in, out)) < 0) {
    r.error = "ssconvert failed";
  } else {
    std::ifstream values(out);
    std::string line;
    while (std::getline(values, line)) {
      // Empty fields between tabs are kept, so columns stay in place. An empty line gives an empty
      // row, which keeps the row numbers right.
      std::vector<std::string> row;
      std::stringstream fields(line);
      std::string f;
      while (std::getline(fields, f, '\t')) row.push_back(f);
      r.grid.push_back(row);
    }
    r.ok = true;
  }
  // The files go first, since rmdir removes only an empty directory. After an early failure one
  // may not exist, and its removal then does nothing.
  std::remove(in.c_str());
  std::remove(out.c_str());
  rmdir(dir.c_str());
  return r;
}
