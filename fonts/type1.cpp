/*
 * Converts Type 1 fonts between the segmented binary form and the hex text form, wraps them as
 * printer jobs, and finds the names, metric files and directory that belong to them. type1_convert
 * reads the whole source into memory, passes it to type1_to_binary or type1_to_ASCII according to
 * the mode, and commits the target only after a complete conversion. Error texts stand in static
 * buffers, so a returned text lasts only until a later failure replaces it. The download directory
 * is kept between calls once it proves writable, until loadtype1_reset drops it.
 */
#include "type1.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fmgconfig.h"
#include "fmgutil.h"
#include "kvbytes.h"
#include "kvsafefile.h"

namespace {

char error_text[4200];

// The format must hold exactly one %s, for the path. A text that does not fit is cut at the size
// of the buffer.
const char* Fail(const char* format, const char* path) {
  std::snprintf(error_text, sizeof error_text, format, path);
  return error_text;
}

// Six bytes: the marker, the type and the length with its lowest byte first. An encrypted segment
// of 64 bytes starts 80 02 40 00 00 00.
void PutSegmentHeader(FILE* out, int type, uint32_t length) {
  KvByteWriter h;
  h.u8(0x80);
  h.u8(static_cast<uint8_t>(type));
  h.le32(length);
  std::fwrite(h.data().data(), 1, h.size(), out);
}

// The text-form state of a download job: whether the exitserver lines are out.
struct JobState {
  // Null for a plain conversion, which turns off both insertions in PutTextLine. One state serves
  // all segments of a font, so each insertion is made at most once.
  const char* name;
  bool header_seen = false;
  bool prologue_done = false;
};

void PutTextLine(FILE* out, const std::string& line, JobState* job) {
  if (job->name) {
    // The ten characters are exactly "%!PS-Adobe". The whole line is replaced by the bare "%!", so
    // its version and font name do not go into the job.
    if (!job->header_seen && fmu_strncasecmp(line.c_str(), "%!PS-Adobe", 10) == 0) {
      job->header_seen = true;
      std::fputs("%!\n", out);
      return;
    }
    // Comment lines pass first; the first line that is empty or starts with something else is
    // preceded by the two lines. They make the font stay in the printer after the job and end the
    // job early if the font is already known.
    if (!job->prologue_done && (line.empty() || line[0] != '%')) {
      job->prologue_done = true;
      std::fputs("serverdict begin 0 exitserver\n", out);
      std::fprintf(out, "FontDirectory %s known { quit } { } ifelse\n", job->name);
    }
  }
  std::fwrite(line.data(), 1, line.size(), out);
  std::fputc('\n', out);
}

// Ends lines at CR, LF or the pair of both and writes each with a line feed. A last line without
// an end is written too and gets one.
void PutText(const unsigned char* p, size_t n, FILE* out, JobState* job) {
  std::string line;
  for (size_t i = 0; i < n; ++i) {
    const char c = static_cast<char>(p[i]);
    if (c == '\r' || c == '\n') {
      PutTextLine(out, line, job);
      line.clear();
      // A CR LF pair ends one line.
      if (c == '\r' && i + 1 < n && p[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) PutTextLine(out, line, job);
}

// Each full line has 32 bytes, or 64 digits. Forty bytes give one full line and 16 digits with no
// line end after them, which the caller may have to close.
void PutHex(const unsigned char* p, size_t n, FILE* out) {
  for (size_t i = 0; i < n; ++i) {
    std::fprintf(out, "%02X", p[i]);
    if (i % 32 == 31) std::fputc('\n', out);
  }
}

// The cast is needed because isxdigit is undefined for negative values, which a char above 0x7F
// can have.
bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

}  // namespace

bool type1_to_ASCII(const unsigned char* data, size_t size, FILE* out, const char* fontname) {
  JobState job{fontname};
  bool ok = true;
  KvByteReader font(data, size);
  // A file that starts with "%!" is in text form already. Its lines only get uniform ends and, for
  // a job, the added lines; the hex digits pass through as text.
  if (font.be16AtOr(0, 0) == ('%' << 8 | '!')) {
    PutText(data, size, out, &job);
  } else {
    // The walk ends at the end segment; a segment header or data that the end of
    // the file cuts short is a read past it, and the font is invalid.
    try {
      for (;;) {
        if (font.u8() != 0x80) {
          ok = false;
          break;
        }
        const int type = font.u8();
        // The end segment is only its two bytes, so the walk stops before a length is read.
        if (type == 3) break;
        if (type != 1 && type != 2) {
          ok = false;
          break;
        }
        const uint32_t length = font.le32();
        const unsigned char* segment = font.bytes(length);
        if (type == 1)
          PutText(segment, length, out, &job);
        else
          PutHex(segment, length, out);
        // A partial last hex line is closed when text follows, lest the text's
        // first line be read back as part of the encrypted data.
        if (type == 2 && length % 32 && font.u8AtOr(font.tell() + 1, 0) == 1) std::fputc('\n', out);
      }
    } catch (const KvByteError&) {
      ok = false;
    }
  }
  // Control-D marks the end of a job for the printer. It is written even after a failed walk, but
  // type1_convert discards the output in that case.
  if (fontname) std::fputs("\004\n", out);
  return ok;
}

// Looks at one line only, up to CR, LF, a zero byte or the given end. A line of zeros is refused
// because the encrypted part of a font is followed by such lines, which belong to the text after
// it.
bool line_is_binary(const char* line, const char* end) {
  bool any = false, nonzero = false;
  for (const char* p = line; p < end && *p != '\r' && *p != '\n' && *p; ++p) {
    if (!IsHex(*p)) return false;
    any = true;
    if (*p != '0') nonzero = true;
  }
  return any && nonzero;
}

// 'A' and 'f' give 0xAF. A character that is no digit counts as 0, so callers that must refuse it
// have to check first.
unsigned char hex_to_binary(char high, char low) {
  return static_cast<unsigned char>(HexValue(high) << 4 | HexValue(low));
}

// The caller's buffer is not constant because line feeds in text runs are turned into CR in place;
// the data must not be used as the original text afterwards.
bool type1_to_binary(unsigned char* data, size_t size, FILE* out) {
  const KvByteReader font(data, size);
  const int type = font.u8AtOr(1, 0);
  // Data that already starts with a text or binary segment is copied as it is, without checking
  // the segments that follow.
  if (font.u8AtOr(0, 0) == 0x80 && (type == 1 || type == 2)) return std::fwrite(data, 1, size, out) == size;
  unsigned char* const end = data + size;
  bool ok = true;
  // Each pass takes the longest run of lines of one kind and makes one segment of it. The kind is
  // that of the run's first line, so at least that line is taken and the loop moves on.
  for (unsigned char* run = data; run < end;) {
    const bool hex = line_is_binary(reinterpret_cast<char*>(run), reinterpret_cast<char*>(end));
    // The run's lines: each ends after its line feed (or at the end of the data).
    unsigned char* p = run;
    size_t count = 0;
    while (p < end && line_is_binary(reinterpret_cast<char*>(p), reinterpret_cast<char*>(end)) == hex) {
      unsigned char* nl = static_cast<unsigned char*>(std::memchr(p, '\n', end - p));
      unsigned char* line_end = nl ? nl + 1 : end;
      if (hex) {
        // Only the digits count: a length taken with the line ends would claim
        // bytes the segment never holds.
        for (unsigned char* q = p; q < line_end; ++q)
          if (IsHex(static_cast<char>(*q))) ++count;
      } else {
        // One byte replaces another, so the counted length, which includes the line ends, stays
        // right.
        if (nl) *nl = '\r';
        count += line_end - p;
      }
      p = line_end;
    }
    if (hex) {
      // Two digits make a byte, so an odd number leaves half a byte over.
      if (count % 2) return false;
      // The header goes out before the data, which is why the digits were counted first: 128
      // digits announce 64 bytes.
      PutSegmentHeader(out, 2, static_cast<uint32_t>(count / 2));
      unsigned char* q = run;
      while (q < p) {
        // Both digits of a pair must stand on the same line. The lines ABC and D12 have six digits
        // together, but C is followed by a line end and the font is refused.
        if (q + 1 >= p || !IsHex(static_cast<char>(q[0])) || !IsHex(static_cast<char>(q[1]))) return false;
        std::fputc(hex_to_binary(static_cast<char>(q[0]), static_cast<char>(q[1])), out);
        q += 2;
        // One line end after a pair is skipped.
        if (q < p && *q == '\r') ++q;
        if (q < p && *q == '\n') ++q;
      }
      if (q != p) return false;
    } else {
      PutSegmentHeader(out, 1, static_cast<uint32_t>(count));
      // The write stands before "&& ok" so that it is carried out even when an earlier one has
      // failed.
      ok = std::fwrite(run, 1, p - run, out) == static_cast<size_t>(p - run) && ok;
    }
    run = p;
  }
  const unsigned char eof[2] = {0x80, 0x03};
  ok = std::fwrite(eof, 1, 2, out) == 2 && ok;
  // The results of the single bytes and of the headers are not looked at one by one; the error
  // flag of the stream covers them here.
  return ok && !std::ferror(out);
}

// Mode 0 writes the text form, 1 the binary form and 2 a download job. The result is null on
// success and otherwise the text to show.
const char* type1_convert(const char* source, const char* target, int mode) {
  struct stat st;
  if (stat(source, &st) != 0 || access(source, R_OK) != 0) return Fail("Cannot open file:\n%s", source);
  std::vector<unsigned char> data;
  if (!fmg_read_file(source, &data)) return Fail("Cannot read file:\n%s", source);
  // The converted font replaces an older file only once it is whole: a font that
  // turns out to be invalid, or a failed write, leaves that file as it was.
  KvSafeWriter converted;
  if (KvSafeBegin(target, KvTargetMode(target), &converted).stage != KV_REPLACE_OK)
    return Fail("Cannot create file:\n%s", target);
  FILE* out = converted.stream;
  // Failure is the starting value, so a mode that matches no branch ends as an invalid font and
  // leaves the target alone.
  bool ok = false;
  if (mode == 1) {
    ok = type1_to_binary(data.data(), data.size(), out);
  } else if (mode == 0) {
    ok = type1_to_ASCII(data.data(), data.size(), out, nullptr);
  } else if (mode == 2) {
    char name[256];
    // A job needs the font's name for its FontDirectory line, so a font without one fails before
    // anything is converted.
    ok = type1_fontname(source, name, sizeof name) && type1_to_ASCII(data.data(), data.size(), out, name);
  }
  if (!ok) {
    // The text is built after the output has been given up, so this return leaves no open writer
    // behind.
    KvSafeAbort(&converted);
    return Fail("Invalid font file:\n%s", source);
  }
  return KvSafeCommit(&converted).stage == KV_REPLACE_OK ? nullptr : Fail("Cannot write file:\n%s", target);
}

bool type1_fontname(const char* path, char* out, size_t size) {
  // Cleared first, so every return of false leaves an empty string in a buffer that has any room.
  if (size) out[0] = '\0';
  std::vector<unsigned char> data;
  if (!fmg_read_file(path, &data)) return false;
  std::string text(data.begin(), data.end());
  // A binary font starts with a segment header of six bytes, which the search skips. The length is
  // tested before the first byte is read, so an empty file is no problem.
  size_t at = text.size() >= 6 && data[0] == 0x80 ? 6 : 0;
  at = text.find("/FontName", at);
  if (at == std::string::npos) return false;
  // Nine is the length of "/FontName". The word after it is taken up to the next white space, with
  // its slash: "/FontName /Test-Font def" gives "/Test-Font".
  at += 9;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  size_t end = at;
  while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
  if (end == at) return false;
  fmu_strlcpy(out, text.substr(at, end - at).c_str(), size);
  return true;
}

bool type1_metrics(const char* path, char* out, size_t size) {
  if (size) out[0] = '\0';
  char dir[4096], base[4096];
  fmu_path_split(path, dir, base, nullptr, sizeof dir);
  // The spellings are tried in this order, and the first file that opens decides.
  for (const char* ext : {".afm", ".AFM", ".afm;1", ".AFM;1"}) {
    char candidate[8400];
    fmu_path_join(candidate, sizeof candidate, dir, base, ext);
    FILE* f = std::fopen(candidate, "r");
    if (!f) continue;
    char first[300] = "";
    const bool read = std::fgets(first, sizeof first, f) != nullptr;
    std::fclose(f);
    if (read && fmu_strncasecmp(first, "StartFontMetrics", 16) == 0) {
      fmu_strlcpy(out, candidate, size);
      return true;
    }
    // A file that opens but does not start with the keyword, or is empty, ends the search; the
    // later spellings are not tried.
    return false;
  }
  return false;
}

int type1_unique_name(const char* directory, const char* path, char* out, size_t size) {
  char base[4096];
  fmu_path_split(path, nullptr, base, nullptr, sizeof base);
  std::string name;
  for (const char* p = base; *p;) {
    name += *p;
    // After a hyphen only one letter is kept and the rest is skipped up to the next hyphen:
    // Times-Roman-Bold becomes Times-R-B. A hyphen at the very end stays.
    if (*p++ == '-' && *p) {
      name += *p++;
      while (*p && *p != '-') ++p;
    }
  }
  // fmu_lower changes a C string in place, so it gets a copy of its own with a closing zero.
  std::vector<char> lowered(name.begin(), name.end());
  lowered.push_back('\0');
  fmu_lower(lowered.data());
  name = lowered.data();
  // For times-r-b this tries the plain name, then times-r-b-A up to times-r-b-Z, 27 names in all.
  // The suffix is added after the lowering and so stays a capital.
  for (bool first = true;; first = false) {
    char candidate[8400];
    fmu_path_join(candidate, sizeof candidate, directory, name.c_str(), ".afm");
    if (access(candidate, F_OK) != 0) break;
    if (first) {
      name += "-A";
    } else if (name.back() == 'Z' || name.back() == 'z') {
      return 0;  // the letters are used up
    } else {
      ++name.back();
    }
  }
  // The closing zero needs room too: times-r-b has nine characters and takes a buffer of ten. The
  // name is only found free; no file is made to reserve it.
  if (name.size() >= size) return 0;
  fmu_strlcpy(out, name.c_str(), size);
  return 1;
}

// The buffer must hold a string on entry. A directory already in it is kept, and only an empty one
// is filled from the configuration. A name that cannot be expanded is cleared and counts as no
// directory.
bool loadtype1_home(char* buffer, size_t size) {
  if (!buffer[0]) {
    config_read("ruzizizeve", "ps_font_dir", "$HOME/ps_fonts", buffer, size);
    if (buffer[0] && !fmu_expand(buffer, size)) buffer[0] = '\0';
  }
  return buffer[0] != '\0';
}

// Tries to create a file instead of reading the mode bits, so the answer is what a real write
// would meet. The directory must end in a slash because the name is simply appended.
bool loadtype1_permissions(const char* directory) {
  const std::string probe = std::string(directory) + "RuziZizeve.tmp";
  FILE* f = std::fopen(probe.c_str(), "w");
  if (!f) return false;
  std::fclose(f);
  std::remove(probe.c_str());
  return true;
}

namespace {

std::string font_directory;
// Only "fine" is kept between calls; the other three states lead to a new lookup, so a problem
// that has been solved is noticed without a reset.
enum class DirState { unchecked, fine, missing, unwritable } loadtype1_state = DirState::unchecked;
char dir_error[4400];

}  // namespace

void loadtype1_reset() {
  font_directory.clear();
  loadtype1_state = DirState::unchecked;
}

// Null means that the directory can be used for the purpose asked for; otherwise the text to show
// is returned.
const char* loadtype1_fontdir(char* out, size_t size, bool write_access, bool* no_directory) {
  if (no_directory) *no_directory = false;
  if (loadtype1_state != DirState::fine) {
    font_directory.clear();
    char home[4096] = "";
    // The flag tells a directory that is not configured from one that is configured but missing;
    // the second case leaves it false.
    if (!loadtype1_home(home, sizeof home) && no_directory) *no_directory = true;
    // The worst case is assumed first, together with its text, and each check that passes moves
    // the state on: the directory exists, then it can be written.
    loadtype1_state = DirState::missing;
    std::snprintf(dir_error, sizeof dir_error, "The directory for downloadable Type1 fonts\n%s\ndoes not exist.", home);
    struct stat st;
    if (home[0] && stat(home, &st) == 0 && S_ISDIR(st.st_mode)) {
      font_directory = home;
      // loadtype1_permissions and the callers' buffer both get the path with the closing slash,
      // while the error texts show it as configured.
      if (font_directory.back() != '/') font_directory += '/';
      loadtype1_state = DirState::unwritable;
      std::snprintf(dir_error, sizeof dir_error,
                    "You do not have permissions to install fonts into\nType1 Font directory:\n%s", home);
      if (loadtype1_permissions(font_directory.c_str())) loadtype1_state = DirState::fine;
    }
  }
  // The path is also handed out when the directory exists but cannot be written; it is empty when
  // there is no directory.
  if (out && size) fmu_strlcpy(out, font_directory.c_str(), size);
  if (loadtype1_state == DirState::fine) return nullptr;
  // A caller that only reads is content with a directory it cannot write to.
  if (!write_access && loadtype1_state == DirState::unwritable) return nullptr;
  return dir_error;
}
