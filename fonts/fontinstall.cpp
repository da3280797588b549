/*
 * Copies a font file into a catalogue's directory, enters it in the catalogue and brings along the
 * files that share its base name. fmg_copy_font does the copying through fmg_copy_file, which does
 * not overwrite an existing file but accepts an identical one, and undoes a fresh copy when the
 * catalogue refuses the entry. Error texts live in one static string per function, so a caller
 * must use or copy a text before calling that function again.
 */
#include "fontinstall.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fmgconfig.h"
#include "fmgutil.h"
#include "fontcat.h"
#include "kvsafefile.h"
#include "localfont.h"

namespace {

const char* Say(std::string* buffer, const char* format, const std::string& a, const std::string& b = "") {
  // The text is formed here before the buffer is assigned, so an argument may come from the buffer
  // itself. Texts beyond 2999 characters are cut.
  char text[3000];
  std::snprintf(text, sizeof text, format, a.c_str(), b.c_str());
  *buffer = text;
  return buffer->c_str();
}

// A CD-ROM file name's version suffix goes.
std::string WithoutVersion(std::string name) {
  if (name.size() >= 2 && name.compare(name.size() - 2, 2, ";1") == 0) name.resize(name.size() - 2);
  return name;
}

// A directory that already ends in a slash gets no second one, and an empty directory leaves the
// name alone.
std::string Join(const std::string& dir, const std::string& name) {
  return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

// A text as a wildcard pattern that matches only that text.
std::string Literal(const std::string& text) {
  std::string pattern;
  for (char c : text) {
    // For example, a[1] becomes a\[1]; without the backslash the pattern would match a1 instead.
    if (c == '*' || c == '?' || c == '[' || c == '\\') pattern += '\\';
    pattern += c;
  }
  return pattern;
}

bool WriteAll(int fd, const std::vector<unsigned char>& data) {
  size_t done = 0;
  while (done < data.size()) {
    // write may take only part of the data, so the loop goes on from where it stopped.
    const ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

}  // namespace

const char* fmg_copy_file(const char* from, const char* to, bool* same) {
  static std::string error;
  if (same) *same = false;
  if (access(from, F_OK) != 0) return Say(&error, "Cannot open file:\n%s", from);
  std::vector<unsigned char> data;
  if (FILE* f = std::fopen(from, "rb")) {
    std::fclose(f);
    if (!fmg_read_file(from, &data)) return Say(&error, "Cannot read file:\n%s", from);
  } else {
    return Say(&error, "Cannot open file:\n%s", from);
  }
  struct stat st;
  // lstat does not follow links, so even a link that leads nowhere counts as an existing
  // destination. The cheap size test comes before the reading and comparing of contents.
  if (lstat(to, &st) == 0) {
    std::vector<unsigned char> there;
    if (S_ISREG(st.st_mode) && size_t(st.st_size) == data.size() && fmg_read_file(to, &there) && there == data) {
      if (same) *same = true;
      return nullptr;
    }
    return Say(&error, "Destination file exists:\n%s", to);
  }
  // Created exclusively, so a file that appears meanwhile is never overwritten.
  const int fd = open(to, O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) return Say(&error, "Cannot create file:\n%s", to);
  const bool written = WriteAll(fd, data);
  // close runs first so that the descriptor is released after a failed write too, and its result
  // counts because some write errors show up only there. The removal affects only the file created
  // above.
  if (close(fd) != 0 || !written) {
    unlink(to);
    return Say(&error, "Cannot write file:\n%s", to);
  }
  return nullptr;
}

const char* fmg_copy_font(const char* dir, const char* file, const char* xlfd, FmgCatalogue* cat, bool* installed) {
  static std::string error;
  if (installed) *installed = false;
  char display[1000] = "";
  if (xlfd) fmg_font_name(xlfd, display, sizeof display);
  // Stored in advance as the answer for both early returns below.
  Say(&error, "Could not obtain the font information for\n%s", display);
  if (!dir || !file || !xlfd || !installed || !cat || cat->kind != kFmgCatalogueKind) return error.c_str();
  std::string target = WithoutVersion(file);
  if (!cat->element || cat->element->path.empty()) return error.c_str();
  const std::string target_dir = cat->element->path;
  const std::string source = Join(dir, file);
  char ext[8] = "";
  // The extension follows the file's content, not its name: a TrueType file FONT.TTF;1 arrives as
  // FONT.ttf. A file of unknown kind keeps its name, less the version suffix.
  if (lf_type(source.c_str(), ext) != 0) {
    char base[1000] = "";
    fmu_path_split(target.c_str(), nullptr, base, nullptr, sizeof base);
    target = std::string(base) + ext;
  }
  const std::string copied = Join(target_dir, target);
  bool same = false;
  if (const char* failed = fmg_copy_file(source.c_str(), copied.c_str(), &same)) return Say(&error, "%s", failed);
  if (!fontfile_create(cat, target.c_str(), xlfd, true, false)) {
    // An identical file that was there before the call is not ours to remove.
    if (!same) unlink(copied.c_str());
    return Say(&error, "The font '%s' already exists\nin the catalogue with different data.", display);
  }
  *installed = true;
  // The metric and information files with the same base name come along.
  char base[1000] = "";
  fmu_path_split(file, nullptr, base, nullptr, sizeof base);
  const std::string pattern = Literal(base) + ".*";
  const char* result = nullptr;
  if (char** names = fmu_list_files(dir, pattern.c_str(), true)) {
    // A companion that cannot be copied does not keep the others back; the
    // first failure is the one reported.
    for (char** name = names; *name; ++name) {
      // The font itself matches the pattern too and has already been copied.
      if (!std::strcmp(*name, file)) continue;
      const std::string from = Join(dir, *name);
      if (fmg_copy_file(from.c_str(), Join(target_dir, WithoutVersion(*name)).c_str(), nullptr) && !result)
        result = Say(&error, "An problem occurred trying to copy:\n%s\nThe font '%s' has been installed anyways.",
                     from, display);
    }
    fmu_free_list(names);
  }
  return result;
}

const char* fmg_fix_ASCII_file(const char* path) {
  static std::string error;
  if (access(path, F_OK) != 0) return Say(&error, "Cannot open file:\n%s", path);
  std::vector<unsigned char> data;
  if (!fmg_read_file(path, &data)) return Say(&error, "Cannot read file:\n%s", path);
  std::vector<unsigned char> fixed;
  fixed.reserve(data.size());
  // Only a carriage return directly before a line feed is dropped; a lone one stays, so CR CR LF
  // becomes CR LF.
  for (size_t i = 0; i < data.size(); ++i)
    if (!(data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n')) fixed.push_back(data[i]);
  // The file takes its fixed lines whole, or stays as it was.
  const KvReplaceResult r = KvSafeReplaceFileBytes(path, KvTargetMode(path), fixed.data(), fixed.size());
  if (r.stage == KV_REPLACE_OPEN) return Say(&error, "Cannot recreate file:\n%s", path);
  if (r.stage != KV_REPLACE_OK) return Say(&error, "Cannot write file:\n%s", path);
  return nullptr;
}
