// The mail module's built-ins. Text results are left in KelStrPtrRet, value results
// in KelRetData; failures abort the running macro through the host.
#include "mailmod.h"

#include <crypt.h>
#include <fcntl.h>
#include <md5.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "errcodes.h"
#include "kvhostsvc.h"
#include "kvsafefile.h"
#include "ofruntime.h"
#include "xlt.h"

namespace {

constexpr int kNotKelData = 4135;

// The text result lives until the next built-in call.
std::string& textResult() {
  static auto* text = new std::string;
  return *text;
}

int ReturnText(const std::string& text) {
  textResult() = text;
  KelStrPtrRet = textResult().c_str();
  return 0;
}

std::string Arg(KelData args, int i) { return KvStrFromArray(args, i); }

std::string MailDir() {
  const char* dir = UPbyName("kvMailPath");
  return dir ? dir : "";
}

std::string FolderPath(const std::string& dir, const std::string& folder) {
  return dir + "/" + get_eng_reserved_file_name(folder) + ".sp";
}

[[noreturn]] void SystemAbort(const std::string& path) {
  int err = errno;
  KelStrAbort(ErrnoErr(), std::strerror(err), path.c_str());
}

bool Contains(const std::string& s, char c) { return s.find(c) != std::string::npos; }

// A stream that closes itself.
struct File {
  FILE* f = nullptr;
  File(const std::string& path, const char* mode) : f(std::fopen(path.c_str(), mode)) {}
  explicit File(FILE* stream) : f(stream) {}
  ~File() {
    if (f) std::fclose(f);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
};

// A new file of this user only, made exclusively in the directory from the prefix:
// never a name another process chose or a link it planted.
struct Scratch {
  std::string path;
  FILE* f = nullptr;
  Scratch(const std::string& dir, const std::string& prefix) {
    std::string base = prefix.substr(prefix.rfind('/') == std::string::npos ? 0 : prefix.rfind('/') + 1);
    std::string pattern = dir + "/" + base + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) SystemAbort(pattern);
    path = name.data();
    f = fdopen(fd, "w+");
    if (!f) {
      close(fd);
      unlink(path.c_str());
      SystemAbort(path);
    }
  }
  ~Scratch() {
    if (f) {
      std::fclose(f);
      unlink(path.c_str());
    }
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  // Flushed, synced and closed; on failure the scratch file is removed first.
  void Finish() {
    bool ok = std::fflush(f) == 0 && fsync(fileno(f)) == 0;
    int err = errno;
    ok = std::fclose(f) == 0 && ok;
    f = nullptr;
    if (!ok) {
      unlink(path.c_str());
      errno = err;
      SystemAbort(path);
    }
  }
  // Puts the finished file in the target's place as every output goes, keeping the
  // target's permissions (a new one is the owner's only): a target the user may not
  // write is refused, one with other links written in place, where a rename replaced
  // them.
  void Replace(const std::string& target) {
    int r = KvSafeCopyFile(path, target, "tmXXXXXX", 0600);
    KelbDelete(path.c_str());
    if (r != 0) {
      errno = r;
      SystemAbort(target);
    }
  }
};

void Write(FILE* f, const std::string& text, const std::string& path) {
  if (std::fwrite(text.data(), 1, text.size(), f) != text.size()) SystemAbort(path);
}

void WriteRecord(FILE* f, const FolderRecord& r, const std::string& path) {
  std::string out = r.header + "\n";
  for (const std::string& e : r.elements) out += e + "\n";
  Write(f, out, path);
}

// Matches a record's message id (element 11) against the ids not yet used up.
struct IdMatcher {
  std::vector<std::string> ids;
  std::vector<bool> used;
  explicit IdMatcher(KelData list) {
    int n = KvIsArray(list) ? KvArraySize(list) : 0;
    for (int i = 0; i < n; ++i) ids.push_back(KvStrFromArray(list, i));
    used.assign(ids.size(), false);
  }
  bool Take(const FolderRecord& r) {
    if (r.elements.size() < 12 || r.elements[11].empty() || r.elements[11][0] != '"') return false;
    std::string id = r.Text(11);
    for (size_t i = 0; i < ids.size(); ++i)
      if (!used[i] && ids[i] == id) return used[i] = true;
    return false;
  }
  bool AllUsed() const {
    for (bool u : used)
      if (!u) return false;
    return true;
  }
};

void CopyRest(FILE* in, FILE* out, const std::string& path) {
  char buffer[8192];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
    if (std::fwrite(buffer, 1, n, out) != n) SystemAbort(path);
}

// ---- reserved folders ----------------------------------------------------------

struct Reserved {
  const char* english;
  const char* context;
};
const Reserved kReserved[] = {{"Inbox", nullptr}, {"Mail", "Mail folder"}, {"Outbox", nullptr},
                              {"Wastebasket", nullptr}};

std::string Translated(const Reserved& r) { return r.context ? XLT2(r.context, r.english) : XLT(r.english); }

// The English name of the reserved folder the name denotes, or "".
std::string ReservedOf(const std::string& name) {
  for (const Reserved& r : kReserved)
    if (name == r.english || name == Translated(r)) return r.english;
  return "";
}

// ---- inbox line ----------------------------------------------------------------

const char* ExtensionIcon(const std::string& name) {
  size_t dot = name.rfind('.');
  if (dot == std::string::npos) return "\\i(mail_blank)";
  static const char* const kIcons[][2] = {
      {".kw", "\\i(mail-dc)"},   {".ks", "\\i(mail-ss)"},   {".kg", "\\i(mail-ge)"},
      {".im", "\\i(mail-pe)"},   {".kp", "\\i(gs-16x16)"},  {".km", "\\i(mail-kel)"},
      {".kq", "\\i(mail-dd)"},   {".html", "\\i(html)"},    {".kbo", "\\i(kbo-16x16)"},
      {".kbd", "\\i(mail_attach)"}, {".kb", "\\i(23-16x16)"}};
  std::string ext = name.substr(dot);
  for (const auto& icon : kIcons)
    if (ext == icon[0]) return icon[1];
  return "\\i(fil16x16)";
}

std::string DocumentIcon(const std::string& dir, const std::string& status, bool attached,
                         const std::string& messageDir) {
  static const char* const kLetters[][2] = {
      {"Q", "\\i(mail-dc)"}, {"P", "\\i(mail-ss)"}, {"G", "\\i(gs-16x16)"}, {"V", "\\i(mail_attach)"}};
  for (const auto& l : kLetters)
    if (Contains(status, l[0][0])) return l[1];
  if (attached) return "\\i(mail_attach)";
  std::string path = dir + "/fft/" + messageDir;
  int count = 0;
  char** names = KvListFilesInDir(path.c_str(), &count);
  std::string icon = "\\i(mail_blank)";
  for (int i = 0; i < count; ++i) {
    std::string n = names[i];
    if (n == "." || n == ".." || n == "refcnt" || n == "Header" || n == "Body") continue;
    icon = ExtensionIcon(n);
    break;
  }
  KvListFilesFreer(names, count);
  return icon;
}

const char* ColourCode(const std::string& word) {
  static const char* const kColours[][2] = {
      {"red", "\\c(255,0,0)"},       {"dkred", "\\c(127,0,0)"},         {"green", "\\c(0,255,0)"},
      {"dkgreen", "\\c(0,127,0)"},   {"blue", "\\c(0,0,255)"},          {"dkblue", "\\c(0,0,127)"},
      {"cyan", "\\c(0,255,255)"},    {"dkcyan", "\\c(0,127,127)"},      {"magenta", "\\c(255,0,255)"},
      {"dkmagenta", "\\c(127,0,127)"}, {"yellow", "\\c(255,255,0)"},    {"dkyellow", "\\c(127,127,0)"},
      {"white", "\\c(255,255,255)"}, {"dkgray", "\\c(127,127,127)"},    {"ltgray", "\\c(192,192,192)"}};
  for (const auto& c : kColours)
    if (word == c[0]) return c[1];
  return "";
}

std::string ShownName(const std::string& name) {
  if (name.size() <= 20) return name;
  if (Contains(name, '!')) return "..." + name.substr(name.size() - 17);
  return name.substr(0, 17) + "...";
}

// ---- folder file work ------------------------------------------------------------

// The count of new messages, -1 when the file cannot be read.
int NewMail(const std::string& folder) {
  std::string dir = MailDir();
  if (dir.empty()) return 0;
  File in(FolderPath(dir, folder), "r");
  if (!in.f) return -1;
  char line[513];
  if (!std::fgets(line, sizeof line, in.f) || line[0] != '@') return 0;
  int count = 0, after = -1;
  while (std::fgets(line, sizeof line, in.f)) {
    if (line[0] == '@') {
      after = 0;
    } else if (after >= 0 && ++after == 5) {
      if (std::strchr(line, 'N')) ++count;
      after = -1;
    }
  }
  return count;
}

void DeleteMessages(const std::string& folder, KelData ids) {
  std::string dir = MailDir();
  if (dir.empty()) KelStrAbort(kNotKelData, XLT("Unable to locate folder"), folder.c_str());
  std::string path = FolderPath(dir, folder);
  File in(path, "r");
  if (!in.f) SystemAbort(path);
  FolderReader reader(in.f);
  std::string first;
  if (!reader.Line(&first) || first.empty() || first[0] != '@') KelStrAbort(kNotKelData, "Not KEL data", path.c_str());
  Scratch out(dir, ".mailfolder");
  const std::string placeholder = "@     ";
  Write(out.f, placeholder + "\n", out.path);
  IdMatcher matcher(ids);
  FolderRecord record;
  long kept = 0;
  int r;
  while (!matcher.AllUsed() && (r = reader.Next(&record)) == 1) {
    if (matcher.Take(record)) continue;
    WriteRecord(out.f, record, out.path);
    ++kept;
  }
  if (r == -1) KelStrAbort(kNotKelData, "Not KEL data", path.c_str());
  // What follows the last deleted record is copied as it stands, record by record
  // for the count.
  while ((r = reader.Next(&record)) == 1) {
    WriteRecord(out.f, record, out.path);
    ++kept;
  }
  if (r == -1) KelStrAbort(kNotKelData, "Not KEL data", path.c_str());
  std::string count(1, kept ? '@' : '-');
  if (kept) count += std::to_string(kept);
  if (count.size() <= placeholder.size()) {
    if (std::fseek(out.f, 0, SEEK_SET) != 0) SystemAbort(out.path);
    Write(out.f, count, out.path);
    out.Finish();
    out.Replace(path);
    return;
  }
  // A count wider than the placeholder: the file is written again behind a header
  // line of its own.
  Scratch whole(dir, ".mailfolder");
  Write(whole.f, count + "\n", whole.path);
  if (std::fseek(out.f, long(placeholder.size() + 1), SEEK_SET) != 0) SystemAbort(out.path);
  CopyRest(out.f, whole.f, whole.path);
  whole.Finish();
  whole.Replace(path);
}

void ColourMessages(const std::string& scratchName, const std::string& folder, KelData ids,
                    const std::string& colour) {
  std::string dir = MailDir();
  if (dir.empty()) return;
  std::string path = FolderPath(dir, folder);
  File in(path, "r");
  if (!in.f) SystemAbort(path);
  FolderReader reader(in.f);
  std::string first;
  if (!reader.Line(&first) || first.empty() || first[0] != '@') KelStrAbort(kNotKelData, "Not Kel data", path.c_str());
  Scratch out(dir, scratchName.empty() ? ".mailcolour" : scratchName);
  Write(out.f, first + "\n", out.path);
  IdMatcher matcher(ids);
  FolderRecord record;
  int r;
  while ((r = reader.Next(&record)) == 1) {
    if (matcher.Take(record)) {
      if (record.elements.size() < 14) {
        record.elements.resize(14, "-");
        record.header = "@14";
      }
      if (record.elements[13] != "\"" + colour) record.elements[13] = "\"" + colour;
    }
    WriteRecord(out.f, record, out.path);
  }
  if (r == -1) KelStrAbort(kNotKelData, "Not Kel data", path.c_str());
  out.Finish();
  out.Replace(path);
}

// The count of a data file's first line: "@n", or "-" for none.
long HeaderCount(const std::string& line) { return line.size() > 1 && line[0] == '@' ? std::atol(line.c_str() + 1) : 0; }

void AppendDataFile(const std::string& dataPath, const std::string& folder) {
  std::string dir = MailDir();
  if (dir.empty()) return;
  std::string path = FolderPath(dir, folder);
  File data(dataPath, "r");
  if (!data.f) SystemAbort(dataPath);
  FolderReader dataLines(data.f);
  std::string dataFirst, folderFirst;
  if (!dataLines.Line(&dataFirst) || dataFirst.empty() || dataFirst[0] != '@')
    KelStrAbort(kNotKelData, XLT("Not KEL data"), dataPath.c_str());
  File existing(path, "r");
  if (!existing.f) SystemAbort(path);
  FolderReader folderLines(existing.f);
  folderLines.Line(&folderFirst);
  Scratch out(dir, ".mailappend");
  std::string head(1, '@');
  head += std::to_string(HeaderCount(dataFirst) + HeaderCount(folderFirst));
  head += '\n';
  Write(out.f, head, out.path);
  CopyRest(data.f, out.f, out.path);
  CopyRest(existing.f, out.f, out.path);
  out.Finish();
  int r = KelbCopyFile(out.path.c_str(), path.c_str());
  KelbDelete(out.path.c_str());
  if (r != 0) {
    errno = r;
    SystemAbort(path);
  }
  KelbDelete(dataPath.c_str());
}

KelData PasswordEntry(const std::string& user) {
  const passwd* pw = getpwnam(user.c_str());
  if (!pw) return KV_NULL;
  KelData a = KvMakeArray(0);
  a = KvAddStrToArray(a, 0, pw->pw_name);
  a = KvAddStrToArray(a, 1, pw->pw_passwd);
  a = KvAddIntToArray(a, 2, int(pw->pw_uid));
  a = KvAddIntToArray(a, 3, int(pw->pw_gid));
  a = KvAddStrToArray(a, 4, pw->pw_gecos);
  a = KvAddStrToArray(a, 5, pw->pw_dir);
  return KvAddStrToArray(a, 6, pw->pw_shell);
}

std::string HexDigest(MD5_CTX* ctx) {
  unsigned char digest[MD5_DIGEST_LENGTH];
  MD5Final(digest, ctx);
  char hex[2 * MD5_DIGEST_LENGTH + 1];
  for (int i = 0; i < MD5_DIGEST_LENGTH; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
  return hex;
}

// ---- built-ins -------------------------------------------------------------------

int KelbNewMailCount(KelData args) { return NewMail(Arg(args, 0)); }

int KelbHasUnreadMail(KelData args) { return NewMail(Arg(args, 0)) > 0 ? -1 : 0; }

int KelbFormatMailItem(KelData args) {
  KelData record = KvArrayElement(args, 0);
  int number = KvIntFromArray(args, 1);
  bool attached = KvIntFromArray(args, 2) != 0;
  std::string dir = MailDir();
  if (!KvIsArray(record) || KvArraySize(record) == 0 || dir.empty()) return ReturnText("");
  auto field = [&](int i) { return std::string(KvStrFromArray(record, i)); };
  std::string status = field(4);
  bool outbox = is_reserved_folder_name(KelGetSysVar("CURFLDR!"), "Outbox");
  std::string codes = "\\a(monospace)";
  if (Contains(status, 'N')) codes += "\\a(bold)";
  if (Contains(status, 'T')) codes += "\\a(bold)\\a(italic)";
  if (Contains(status, 'A')) codes += "\\i(mail_attach)";
  else if (Contains(status, 'D')) codes += DocumentIcon(dir, status, attached, field(5));
  else if (!Contains(status, 'F')) codes += "\\i(mail_blank)";
  else if (outbox) codes += "\\i(mail_fake)";
  codes += Contains(status, 'U') ? "\\i(mail_urgent)" : "\\i(mail_blank)";
  if (outbox) codes += Contains(status, 'C') ? "\\i(mail_cert)" : "\\i(mail_blank)";
  codes += ColourCode(field(13));
  std::string name = ShownName(field(10).empty() ? field(0) : field(10));
  std::string date = clipdate(field(2));
  std::string subject = field(3).substr(0, 1024);
  if (Contains(status, 'N') && Contains(status, 'C'))
    subject = XLT2("Certified mail message subject line", "*CERTIFIED* ") + subject;
  const char* show = UPbyName("kmShowNumbers");
  std::vector<char> line(codes.size() + name.size() + date.size() + subject.size() + 64);
  if (show && std::atof(show) != 0)
    std::snprintf(line.data(), line.size(), "%s %-3d %-20s   %-15s    %s", codes.c_str(), number, name.c_str(),
                  date.c_str(), subject.c_str());
  else
    std::snprintf(line.data(), line.size(), "%s %-20s   %-15s    %s", codes.c_str(), name.c_str(), date.c_str(),
                  subject.c_str());
  return ReturnText(line.data());
}

int KelbEncryptString(KelData args) {
  std::string text = Arg(args, 0), salt = Arg(args, 1);
  const char* hashed = crypt(text.c_str(), salt.c_str());
  return ReturnText(hashed ? hashed : "");
}

int KelbMkRandKey(KelData) {
  static const char kDigitsAndLetters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  static const size_t kLength = std::strlen(kDigitsAndLetters);
  std::string key;
  for (int i = 0; i < 2; ++i) key += kDigitsAndLetters[size_t(std::rand()) % kLength];
  return ReturnText(key);
}

int KelbAddressParse(KelData args) {
  std::string text = Arg(args, 0);
  if (text.empty()) return 0;
  bool quoted = false;
  int parens = 0;
  for (char& c : text) {
    if (c == '"') quoted = !quoted;
    else if (c == '(') ++parens;
    else if (c == ')' && parens > 0) --parens;
    else if (c == ',' && (quoted || parens > 0)) c = ' ';
  }
  KelData list = KvMakeArray(0);
  int n = 0;
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    piece = piece.substr(0, piece.find(':'));
    std::string address = getAddr(piece);
    if (address.size() >= 2) list = KvAddStrToArray(list, n++, address.c_str());
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  KelRetData = list;
  return 0;
}

int KelbReplaceSpace(KelData args) {
  std::string line = Arg(args, 0);
  size_t at = line.find_first_not_of(' ');
  if (at == std::string::npos) return ReturnText("");
  size_t first = line.find(' ', at);
  size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
  if (second == std::string::npos) return ReturnText("");
  std::string name = line.substr(second + 1);
  if (size_t slash = name.rfind('/'); slash != std::string::npos) name = name.substr(slash + 1);
  for (char& c : name)
    if (c == ' ') c = '_';
  return ReturnText(name);
}

int KelbDeleteMessages(KelData args) {
  DeleteMessages(Arg(args, 0), KvArrayElement(args, 1));
  return 0;
}

int KelbMailBltins(KelData args) {
  switch (KvIntFromArray(args, 0)) {
    case 1:
      AppendDataFile(Arg(args, 1), Arg(args, 2));
      return 0;
    case 2:
      ColourMessages(Arg(args, 1), Arg(args, 2), KvArrayElement(args, 3), Arg(args, 4));
      return 0;
    case 3:
      return ReturnText(MDString(Arg(args, 1)));
    case 4:
      return ReturnText(MDFile(Arg(args, 1)));
    case 5:
      KelRetData = PasswordEntry(Arg(args, 1));
      return 0;
    default:
      return 0;
  }
}

int MailKelInstall(KelData) { return KelInstallModule(MAIL_PACKAGE_COUNT, mailPackages); }

// This module binds no host routines by hand: the loader resolves them.
void InitShlibImportFuncPtrs() {}

}  // namespace

// ---- shared helpers ---------------------------------------------------------------

int is_reserved_folder_name(const std::string& name, const std::string& which) {
  std::string english = ReservedOf(name);
  if (english.empty()) return 0;
  if (which.empty()) return 1;
  // Inbox and Mail are one folder.
  auto folder = [](const std::string& n) { return n == "Inbox" ? std::string("Mail") : n; };
  return folder(english) == folder(which) ? 1 : 0;
}

std::string get_eng_reserved_folder_name(const std::string& name) {
  std::string english = ReservedOf(name);
  if (english.empty()) return name;
  return english == "Inbox" ? "Mail" : english;
}

std::string get_eng_reserved_file_name(const std::string& name) {
  std::string english = get_eng_reserved_folder_name(name);
  return english == "Mail" && !ReservedOf(name).empty() ? "Inbox" : english;
}

std::string get_xltd_reserved_folder_name(const std::string& name) {
  std::string english = get_eng_reserved_folder_name(name);
  if (ReservedOf(name).empty()) return name;
  for (const Reserved& r : kReserved)
    if (english == r.english) return Translated(r);
  return name;
}

std::string clipdate(const std::string& date) {
  size_t comma = date.find(',');
  size_t colon = comma == std::string::npos ? comma : date.find(':', comma);
  while (colon != std::string::npos && !(colon > comma + 1 && std::isdigit(static_cast<unsigned char>(date[colon - 1]))))
    colon = date.find(':', colon + 1);
  if (colon == std::string::npos) return date.substr(0, 12);
  size_t hour = colon;
  while (hour > comma + 1 && std::isdigit(static_cast<unsigned char>(date[hour - 1]))) --hour;
  size_t blank = hour > 0 ? hour - 1 : hour;
  std::string rest = date.substr(blank);
  if (colon - hour == 1) rest = " " + rest;
  return date.substr(0, comma + 1) + rest;
}

std::string getAddr(const std::string& text) {
  size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return "";
  std::string piece = text.substr(start);
  auto trimRight = [](std::string s) { return s.substr(0, s.find_last_not_of(' ') + 1); };
  auto trimLeft = [](std::string s) {
    size_t at = s.find_first_not_of(' ');
    return at == std::string::npos ? std::string() : s.substr(at);
  };
  if (size_t lt = piece.find('<'); lt != std::string::npos) {
    size_t gt = piece.find('>', lt + 1);
    return piece.substr(lt + 1, gt == std::string::npos ? std::string::npos : gt - lt - 1);
  }
  size_t open = piece.find('(');
  if (open == std::string::npos) return piece;
  size_t close = piece.find(')', open);
  std::string after = close == std::string::npos ? "" : trimLeft(piece.substr(close + 1));
  if (open == 0) return after;
  return trimRight(piece.substr(0, open)) + after;
}

std::string MDString(const std::string& text) {
  MD5_CTX ctx;
  MD5Init(&ctx);
  MD5Update(&ctx, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  return HexDigest(&ctx);
}

std::string MDFile(const std::string& path) {
  File in(path, "rb");
  if (!in.f) return "";
  MD5_CTX ctx;
  MD5Init(&ctx);
  unsigned char block[1024];
  for (size_t n; (n = std::fread(block, 1, sizeof block, in.f)) > 0;) MD5Update(&ctx, block, n);
  return HexDigest(&ctx);
}

const KelExportEntry* MAILGetExportTable() {
  static bool bound = false;
  if (!bound) {
    InitShlibImportFuncPtrs();
    bound = true;
  }
  static const KelExportEntry kTable[] = {
      {"KelbAddressParse", KelbAddressParse},     {"KelbDeleteMessages", KelbDeleteMessages},
      {"KelbEncryptString", KelbEncryptString},   {"KelbFormatMailItem", KelbFormatMailItem},
      {"KelbHasUnreadMail", KelbHasUnreadMail},   {"KelbMailBltins", KelbMailBltins},
      {"KelbMkRandKey", KelbMkRandKey},           {"KelbNewMailCount", KelbNewMailCount},
      {"KelbReplaceSpace", KelbReplaceSpace},     {"MailKelInstall", MailKelInstall},
      {nullptr, nullptr}};
  return kTable;
}
