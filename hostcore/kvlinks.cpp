#include "kvlinks.h"
#include "kvmodules.h"
#include "kvshlib.h"

#include "kvtaskmem.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <curl/curl.h>
#include <dlfcn.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include "afileinfo.h"

extern char** environ;

namespace {

void copyOut(const std::string& text, char* out, size_t size) {
  if (size == 0) return;
  const size_t n = std::min(text.size(), size - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

bool endsWith(const std::string& text, const char* tail) {
  const size_t n = std::strlen(tail);
  if (text.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(text[text.size() - n + i])) != tail[i]) return false;
  return true;
}

std::map<int, std::string>& programs() {
  static std::map<int, std::string> table;
  return table;
}

std::multiset<std::string>& openFiles() {
  static std::multiset<std::string> files;
  return files;
}

size_t writeBody(char* data, size_t size, size_t count, void* file) {
  return std::fwrite(data, size, count, static_cast<FILE*>(file)) * size;
}

}  // namespace

void KvMergePaths(const char* directory, const char* path, char* out, size_t size) {
  std::string p = path ? path : "";
  if (p.empty() || p[0] == '/' || KvIsURL(p.c_str()) || !directory || !*directory) {
    copyOut(p, out, size);
    return;
  }
  std::string d = directory;
  if (d.back() != '/') d += '/';
  copyOut(d + p, out, size);
}

void KvDirOfPath(const char* path, char* out, size_t size) {
  const std::string p = path ? path : "";
  const size_t slash = p.rfind('/');
  copyOut(slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : p.substr(0, slash), out,
          size);
}

int KvIsURL(const char* path) {
  if (!path) return 0;
  const char* p = path;
  while (std::isalpha(static_cast<unsigned char>(*p))) ++p;
  return p > path && std::strncmp(p, "://", 3) == 0 ? 1 : 0;
}

namespace {

// The transfer library is loaded on the first fetch: linked into every program of
// the suite, its start-up (and that of the libraries under it) took longer than
// most conversions that never fetch anything.
struct CurlCalls {
  CURLcode (*globalInit)(long);
  CURL* (*easyInit)();
  CURLcode (*setopt)(CURL*, CURLoption, ...);
  CURLcode (*perform)(CURL*);
  CURLcode (*getinfo)(CURL*, CURLINFO, ...);
  void (*cleanup)(CURL*);
};

const CurlCalls* curlCalls() {
  static const CurlCalls* calls = []() -> const CurlCalls* {
    void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return nullptr;
    static CurlCalls c;
    c.globalInit = reinterpret_cast<CURLcode (*)(long)>(dlsym(lib, "curl_global_init"));
    c.easyInit = reinterpret_cast<CURL* (*)()>(dlsym(lib, "curl_easy_init"));
    c.setopt = reinterpret_cast<CURLcode (*)(CURL*, CURLoption, ...)>(dlsym(lib, "curl_easy_setopt"));
    c.perform = reinterpret_cast<CURLcode (*)(CURL*)>(dlsym(lib, "curl_easy_perform"));
    c.getinfo = reinterpret_cast<CURLcode (*)(CURL*, CURLINFO, ...)>(dlsym(lib, "curl_easy_getinfo"));
    c.cleanup = reinterpret_cast<void (*)(CURL*)>(dlsym(lib, "curl_easy_cleanup"));
    if (!c.globalInit || !c.easyInit || !c.setopt || !c.perform || !c.getinfo || !c.cleanup) return nullptr;
    return c.globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK ? &c : nullptr;
  }();
  return calls;
}

// One transfer with the URL: `setUp` sets what the transfer does; 0, or -1 with errno
// set (an HTTP status of 400 and over counts as EIO).
template <class F>
int transfer(const char* url, F setUp) {
  const CurlCalls* c = curlCalls();
  CURL* curl = c ? c->easyInit() : nullptr;
  CURLcode code = CURLE_FAILED_INIT;
  long status = 0;
  if (curl) {
    c->setopt(curl, CURLOPT_URL, url);
    setUp(c, curl);
    c->setopt(curl, CURLOPT_NOSIGNAL, 1L);
    c->setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
    code = c->perform(curl);
    c->getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    c->cleanup(curl);
  }
  if (code == CURLE_OK && status < 400) return 0;
  errno = code == CURLE_COULDNT_CONNECT ? ECONNREFUSED : code == CURLE_COULDNT_RESOLVE_HOST ? ENOENT : EIO;
  return -1;
}

}  // namespace

int KvSendURL(const char* url, const char* path) {
  FILE* f = path ? std::fopen(path, "rb") : nullptr;
  if (!f) return -1;
  std::fseek(f, 0, SEEK_END);
  const long length = std::ftell(f);
  std::rewind(f);
  const int result = transfer(url, [&](const CurlCalls* c, CURL* curl) {
    c->setopt(curl, CURLOPT_UPLOAD, 1L);
    c->setopt(curl, CURLOPT_READDATA, f);
    c->setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(length < 0 ? 0 : length));
  });
  const int e = errno;
  std::fclose(f);
  errno = e;
  return result;
}

int KvFetchURL(const char* url, char* out, size_t size) {
  char name[] = "/tmp/kvurlXXXXXX";
  const int fd = mkstemp(name);   // mode 0600
  if (fd < 0) return -1;
  FILE* f = fdopen(fd, "wb");
  if (!f) {
    close(fd);
    unlink(name);
    return -1;
  }
  int result = transfer(url, [&](const CurlCalls* c, CURL* curl) {
    c->setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    c->setopt(curl, CURLOPT_WRITEDATA, f);
    c->setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    c->setopt(curl, CURLOPT_MAXREDIRS, 5L);
  });
  const int e = errno;
  const bool closed = std::fclose(f) == 0;
  if (result != 0 || !closed) {
    unlink(name);
    errno = result != 0 ? e : EIO;
    return -1;
  }
  copyOut(name, out, size);
  return 0;
}

int RecognizeFile(const char* path) {
  FILE* f = path ? std::fopen(path, "rb") : nullptr;
  if (!f) return -1;
  char head[4096];
  const size_t n = std::fread(head, 1, sizeof head - 1, f);
  std::fclose(f);
  head[n] = '\0';
  std::string first(head, strnlen(head, n));
  first = first.substr(0, first.find_first_of("\r\n"));
  AFileInfo info{};
  const int status = AFileInfoFromHeader(first.c_str(), &info);
  if (status == 0 || status == A_HDR_NEWER) return info.docType;
  const std::string p = path;
  struct Suffix { const char* tail; int type; };
  static const Suffix suffixes[] = {{".wks", KV_TYPE_LOTUS_WKS}, {".wk1", KV_TYPE_LOTUS_WK1},
                                    {".wk3", KV_TYPE_LOTUS_WK3}, {".123", KV_TYPE_LOTUS_WK3},
                                    {".slk", KV_TYPE_SYLK},      {".dif", KV_TYPE_DIF},
                                    {".xls", KV_TYPE_EXCEL},     {".xlw", KV_TYPE_EXCEL_BOOK}};
  for (const Suffix& s : suffixes)
    if (endsWith(p, s.tail)) return s.type;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(head[i]);
    if (c == 0 || (c < 32 && c != '\t' && c != '\n' && c != '\r' && c != '\f')) return KV_TYPE_UNLINKABLE;
  }
  return KV_TYPE_DATA_FILE;
}

void KvSetProgramPath(int program, const char* path) {
  if (path) programs()[program] = path;
  else programs().erase(program);
}

int ACpproc(int program, const char* const* argv) {
  const auto found = programs().find(program);
  // The word processor (105) and the graphics editor (110, the pixel editor among
  // it), unless a program is set for them, are tasks of the host program on their
  // modules: kvhost run libwords (libgraphics) with the arguments.
  static std::string host, run = "run", words = "libwords", graphics = "libgraphics";
  std::vector<char*> args;
  if (found != programs().end()) {
    args.push_back(const_cast<char*>(found->second.c_str()));
  } else if (program == 105 || program == 110) {
    host = std::string(KvLibDir()) + "/../bin/kvhost";
    args = {host.data(), run.data(), program == 105 ? words.data() : graphics.data()};
  } else {
    return -1;
  }
  for (const char* const* a = argv; a && *a; ++a) args.push_back(const_cast<char*>(*a));
  args.push_back(nullptr);
  pid_t pid = -1;
  // The arguments go to the program as they are: no shell reads them.
  if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
  return int(pid);
}

int KelbIsFileOpen(const char* path) { return path && openFiles().count(path) ? 1 : 0; }

void KvNoteFileOpen(const char* path, int open) {
  if (!path) return;
  if (open) {
    openFiles().insert(path);
  } else if (const auto at = openFiles().find(path); at != openFiles().end()) {
    openFiles().erase(at);
  }
}

int KvGetDocLinksInfo(const char* path, int) { return path && access(path, R_OK) == 0 ? 1 : 0; }

int KvChangeDocLinksInfo(const char* path, const char*, int) {
  // The stand-in's documents keep no links of their own to retarget.
  return path && access(path, R_OK) == 0 ? 0 : -1;
}

namespace {

// Copies the file into out, replacing an older one only once the copy is whole; 0, or
// -1 when either cannot be opened or the copy fails.
int copyFile(const char* path, const char* out) {
  if (!path || !out) return -1;
  if (std::strcmp(out, path) == 0) return access(path, R_OK) == 0 ? 0 : -1;  // localized in place
  return KelbCopyFile(path, out) == 0 ? 0 : -1;
}

KvDocLinksService gLinksService{};

// The native document type of Dedir files, the only ones that keep links records.
constexpr int kDedirDocType = 200;

// Whether the installed reader answers for the file.
bool served(const char* path) {
  return gLinksService.get && path && access(path, R_OK) == 0 && RecognizeFile(path) == kDedirDocType;
}

}  // namespace

int KvLocalizeDocLinks(const char* path, const char* out, int) {
  // A Dedir document's own links are made local; any other file is copied.
  if (served(path) && KvDocHasLinks(path)) return KvLocalizeDocLinks(path, nullptr, out, nullptr);
  return copyFile(path, out);
}

void KvSetDocLinksService(const KvDocLinksService* service) { gLinksService = service ? *service : KvDocLinksService{}; }

WpDocLinksInfo* KvGetDocLinksInfo(const char* path) { return served(path) ? gLinksService.get(path) : nullptr; }

void KvFreeDocLinksRecord(WpDocLinksInfo* info) {
  if (info && gLinksService.release) gLinksService.release(info);
}

int KvChangeDocLinksInfo(const char* path, WpDocLinksInfo* info) {
  return served(path) && info && gLinksService.change ? gLinksService.change(path, info) : 0;
}

int KvLocalizeDocLinks(const char* path, WpDocLinksInfo* info, const char* out, const char* parent) {
  if (!served(path) || !gLinksService.localize) return copyFile(path, out ? out : path);
  return gLinksService.localize(path, info, out, parent);
}

int KvTestDocLinksInfoForLinks(const WpDocLinksInfo* info) {
  return info && gLinksService.hasLinks ? gLinksService.hasLinks(info) : 0;
}

int KvDocHasLinks(const char* path) {
  WpDocLinksInfo* info = KvGetDocLinksInfo(path);
  const int has = KvTestDocLinksInfoForLinks(info);
  KvFreeDocLinksRecord(info);
  return has;
}

int AFGetLinkPath(const char* parent, const char* name, char* out, size_t size) {
  if (!name || !*name || !out || size == 0) return -1;
  char dir[4096] = "";
  if (parent && *parent && !KvIsURL(parent)) KvDirOfPath(parent, dir, sizeof dir);
  std::string merged;
  merged.resize(std::strlen(dir) + std::strlen(name) + 2);
  KvMergePaths(dir, name, merged.data(), merged.size());
  merged.resize(std::strlen(merged.c_str()));
  if (merged.size() >= size) return -1;
  std::memcpy(out, merged.c_str(), merged.size() + 1);
  return 0;
}

void KvFreeDocLinksInfo(int task, KvDocLinksInfo* info) {
  if (!info) return;
  TaskFree(task, info->links);
  TaskFree(task, info->embeds);
  TaskFree(task, info);
}
