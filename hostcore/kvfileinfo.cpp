// File recognition and the deciphering of data read from files.
#include "kvfileinfo.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "afileinfo.h"
#include "kvhostsvc.h"
#include "kvlinkmacros.h"
#include "kvlinks.h"
#include "kvsafefile.h"

namespace {

const KvDocumentCipher* gCipher = nullptr;

// Document types of the foreign kinds told by their first bytes.
enum : int { kDocMsWord97 = KV_DOC_MSWORD97, kDocGif = 66, kDocJpeg = 84, kDocPng = 87, kDocRtf = 26 };

// The first line of the buffer as a header, when it is one.
bool headerOf(const char* bytes, size_t n, AFileInfo* info) {
  const char* end = static_cast<const char*>(std::memchr(bytes, '\n', n));
  std::string first(bytes, end ? size_t(end - bytes) : n);
  if (!first.empty() && first.back() == '\r') first.pop_back();
  if (first.find('\0') != std::string::npos) return false;
  *info = {};
  const int status = AFileInfoFromHeader(first.c_str(), info);
  return status == 0 || status == A_HDR_NEWER;
}

// A compound file holds a word-processor document when its directory names the
// stream "WordDocument" (the names are stored as UTF-16).
bool compoundHoldsWord(const std::string& bytes) {
  static const char kName[] = "W\0o\0r\0d\0D\0o\0c\0u\0m\0e\0n\0t\0";
  return bytes.find(std::string(kName, sizeof kName - 1)) != std::string::npos;
}

int foreignByBytes(FILE* f, const std::string& head) {
  auto starts = [&](const char* magic, size_t n) { return head.size() >= n && head.compare(0, n, magic, n) == 0; };
  if (starts("\x89PNG\r\n\x1a\n", 8)) return kDocPng;
  if (starts("GIF87a", 6) || starts("GIF89a", 6)) return kDocGif;
  if (starts("\xff\xd8\xff", 3)) return kDocJpeg;
  if (starts("{\\rtf", 5)) return kDocRtf;
  if (starts("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8)) {
    // The directory may lie anywhere: look through the first megabyte.
    std::string all = head;
    char chunk[65536];
    size_t got;
    while (all.size() < (1u << 20) && (got = std::fread(chunk, 1, sizeof chunk, f)) > 0) all.append(chunk, got);
    if (compoundHoldsWord(all)) return kDocMsWord97;
  }
  return -2;  // not one of these
}

const char* pathArg(KelData args) {
  return KvIsArray(args) && KvArraySize(args) > 0 && KvIsString(KvArrayElement(args, 0)) ? KvStrPtrFromArray(args, 0)
                                                                                         : nullptr;
}

}  // namespace

const KvDocumentCipher* KvSetDocumentCipher(const KvDocumentCipher* cipher) {
  const KvDocumentCipher* before = gCipher;
  gCipher = cipher;
  return before;
}

int KvDecryptBuffer(char* buffer, int length, int) {
  if (!buffer || length <= 0) return 0;
  AFileInfo info;
  if (!headerOf(buffer, size_t(length), &info) || !info.encrypted) return 0;
  if (!gCipher || !gCipher->decrypt) return KV_ERR_ENCIPHERED;
  // The body is what the enciphered save enciphered: from the byte after the
  // header's newline up to, not including, the last byte.
  const char* body;
  int bodyLength;
  AFileGetBuffer(buffer, length, &body, &bodyLength);
  if (body == buffer || bodyLength < 0) return KV_ERR_ENCIPHERED;
  if (const int code = gCipher->decrypt(buffer + (body - buffer), bodyLength)) return code;
  KvOverrideEncryptionHeader(buffer, length);
  return 0;
}

int KvRecognizeDocType(const char* path) {
  // Told from its start, which its reader then reads again: a pipe or a FIFO is of
  // no kind here (its reader refuses it by name), and is not opened.
  FILE* f = path && !KvInputRefusal(path, true) ? std::fopen(path, "rb") : nullptr;
  if (!f) return -1;
  char head[4096];
  const size_t n = std::fread(head, 1, sizeof head, f);
  AFileInfo info;
  int type;
  if (headerOf(head, n, &info)) {
    type = info.docType;
  } else if ((type = foreignByBytes(f, std::string(head, n))) == -2) {
    // The host's own guess: foreign spreadsheets by name, plain text; other
    // bytes are of no kind the suite knows.
    type = RecognizeFile(path);
    if (type == KV_TYPE_UNLINKABLE) type = -1;
  }
  std::fclose(f);
  return type;
}

KelData KvRecognizeFileInfo(KelData args) {
  const char* path = pathArg(args);
  if (!path) return KV_NULL;
  FILE* f = std::fopen(path, "rb");
  if (!f) return KV_NULL;
  std::fclose(f);
  const int docType = KvRecognizeDocType(path);
  int appType = 0;
  if (docType != -1) {
    KelData a = KvAddIntToArray(KvMakeArray(0), 0, docType);
    KelData r = KvAppTypeFromDocType(a);
    appType = KvIsNumber(r) ? KvIntFromDataPtr(r) : 0;
    KvFreeData(a);
    KvFreeData(r);
  }
  KelData out = KvMakeArray(4);
  out = KvAddIntToArray(out, 0, docType);
  out = KvAddIntToArray(out, 1, appType);
  out = KvAddStrToArray(out, 2, "");
  out = KvAddStrToArray(out, 3, "");
  return out;
}

KelData KvReadVersionCheck(KelData args) {
  const char* path = pathArg(args);
  if (!path) KelStrAbort(4135, "no path", "");
  FILE* f = std::fopen(path, "rb");
  if (!f) KelStrAbort(10252 + errno, std::strerror(errno), path);
  char head[4096];
  const size_t n = std::fread(head, 1, sizeof head - 1, f);
  std::fclose(f);
  head[n] = '\0';
  const char* end = static_cast<const char*>(std::memchr(head, '\n', n));
  const std::string first(head, end ? size_t(end - head) : n);
  AFileInfo info{};
  return KvMakeBoolData(AFileInfoFromHeader(first.c_str(), &info) != A_HDR_NEWER);
}
