// The mail module that the host loads: its export table, the macro packages it
// installs, its built-ins over folder files, inbox lines, addresses and digests,
// and the reader of folder-file records they share.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "kvmodules.h"

constexpr int MAIL_PACKAGE_COUNT = 20;
extern const KelModulePackage mailPackages[MAIL_PACKAGE_COUNT];

extern "C" const KelExportEntry* MAILGetExportTable();

// Reserved folders: whether name denotes the reserved folder which (its English
// name), or any reserved folder when which is empty; and the name mappings.
int is_reserved_folder_name(const std::string& name, const std::string& which);
std::string get_eng_reserved_folder_name(const std::string& name);
std::string get_eng_reserved_file_name(const std::string& name);
std::string get_xltd_reserved_folder_name(const std::string& name);

std::string clipdate(const std::string& date);
std::string getAddr(const std::string& piece);
std::string MDString(const std::string& text);
// "" when the file cannot be read.
std::string MDFile(const std::string& path);

// One record of a folder file: its element count and its lines as they stand
// (the header line first, nested arrays' lines within their element).
struct FolderRecord {
  std::string header;
  std::vector<std::string> elements;  // each element's lines, joined with line ends
  // The text of a string element, or "" for any other kind.
  std::string Text(size_t i) const;
};

// Reads the records of a folder file after its first line. Elements are kept
// whole whatever their length; nesting deeper than a bound is refused.
class FolderReader {
public:
  explicit FolderReader(FILE* in) : in_(in) {}
  // false when the line cannot be read.
  bool Line(std::string* line);
  // 1 with a record, 0 at the end of the file, -1 when the file is not
  // records (a header that is not "@" and a count, or a cut record).
  int Next(FolderRecord* record);

private:
  FILE* in_;
  bool Element(std::string* out, int depth);
};
