// The host's data-file operations. Writing never leaves a state where neither the old
// nor the new content is whole: the new text goes to a fresh file in the same
// directory, is flushed to disk and given its mode, and is then renamed over the
// target, all under the task's lock. Reading goes through the one item reader of the
// SDK with the host's rules; malformed text is error 4135 "Not Kel data".
#include "kelbdata.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "afileinfo.h"
#include "errcodes.h"
#include "kvdatafile.h"
#include "kvhostsvc.h"
#include "revfilt.h"
#include "xlt.h"
#include "kvsafefile.h"

namespace {

// Frees a value on the way out unless it was handed on.
class ValueGuard {
public:
  // Owns one value. Early exits by exception are common here, and the destructor is what frees the
  // value then.
  explicit ValueGuard(KelData d = KV_NULL) : d_(d) {}
  ~ValueGuard() { KvFreeData(d_); }
  ValueGuard(const ValueGuard&) = delete;
  ValueGuard& operator=(const ValueGuard&) = delete;
  KelData get() const { return d_; }
  // Clearing the member first leaves the destructor nothing to free, so the receiver becomes the
  // sole owner.
  KelData release() { KelData d = d_; d_ = KV_NULL; return d; }

private:
  KelData d_;
};

// Holds a task lock for the life of a scope.
class TaskLock {
public:
  // The constructor does not throw on a refused lock: callers must test code(), where 0 means
  // held. Only a held lock is released by the destructor.
  explicit TaskLock(std::string path) : path_(std::move(path)) { code_ = AFTaskLockFile(path_.c_str()); }
  ~TaskLock() { if (code_ == 0) AFTaskUnlockFile(path_.c_str()); }
  TaskLock(const TaskLock&) = delete;
  TaskLock& operator=(const TaskLock&) = delete;
  int code() const { return code_; }

private:
  std::string path_;
  int code_;
};

int SuiteCode(int err) {
  // ErrnoErr takes its input from errno, so the wanted error is planted there first; the caller's
  // errno is overwritten.
  errno = err;
  return ErrnoErr();
}

// The suite's code and the system's text for the current errno, with the path.
[[noreturn]] void SystemError(const std::string& path) {
  // Saved first, since ErrnoErr may change errno before strerror needs it.
  int err = errno;
  int code = ErrnoErr();
  KelStrAbort(code, std::strerror(err), path.c_str());
}

[[noreturn]] void NotKelData() { KelStrAbort(KV_ERR_MISUSE, XLT("Not Kel data"), ""); }

// Truth is -1 in this language, not 1.
KelData Flag(bool b) { return KvMakeIntData(b ? -1 : 0); }

// The pair takes over both values.
KelData Pair(KelData a, KelData b) {
  KelData pair = KvMakeArray(2);
  KvArrayDataAddr(pair)[0] = a;
  KvArrayDataAddr(pair)[1] = b;
  return pair;
}

// Reads a file whole into a block from the task heap.
void ReadWholeFile(const std::string& path, const std::string& shownPath, char** text, int* length) {
  // Errors name shownPath, because path may be a temporary converted copy that the user has never
  // heard of.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) SystemError(shownPath);
  size_t cap = 65536, len = 0;
  char* buf = static_cast<char*>(THIMalloc(cap));
  for (;;) {
    // Catches both a failed first allocation and a failed growth, which comes back here through
    // continue.
    if (!buf) {
      close(fd);
      errno = ENOMEM;
      SystemError(shownPath);
    }
    // The buffer must grow before the next read: a read of 0 bytes returns 0 and would pass for
    // the end of the file. A file of exactly 65536 bytes therefore grows the buffer to 131072 and
    // then reads the real end.
    if (len == cap) {
      // Doubling from 65536 stops at 1073741824, the first capacity above half of INT_MAX. A file
      // that fills that block fails with EFBIG, so the length always fits an int.
      if (cap > size_t(INT_MAX) / 2) {
        std::free(buf);
        close(fd);
        errno = EFBIG;
        SystemError(shownPath);
      }
      char* grown = static_cast<char*>(std::realloc(buf, cap * 2));
      // A failed realloc leaves the old block allocated, so it is freed here.
      if (!grown) std::free(buf);
      buf = grown;
      cap *= 2;
      continue;
    }
    ssize_t n = read(fd, buf + len, cap - len);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // free and close may change errno, so the read error is kept across them.
      int err = errno;
      std::free(buf);
      close(fd);
      errno = err;
      SystemError(shownPath);
    }
    if (n == 0) break;
    len += size_t(n);
  }
  close(fd);
  if (len > size_t(INT_MAX)) {
    std::free(buf);
    errno = EFBIG;
    SystemError(shownPath);
  }
  *text = buf;
  *length = int(len);
}

// ---- entry blocks and classes ---------------------------------------------------------

// Entry blocks live as long as the process: the table is never destroyed.
std::map<std::string, KelEntryRec*>& Entries() {
  // Allocated on first use and never deleted, so entry words stay valid even while static objects
  // are being destroyed at exit.
  static auto* entries = new std::map<std::string, KelEntryRec*>;
  return *entries;
}
// Only ever appended to, in step with classIds, so a class number handed out stays valid for the
// life of the process.
std::vector<std::vector<std::string>> classes;  // class i + 1 is classes[i]
std::map<std::vector<std::string>, int> classIds;

KelData EntryFromName(std::string_view name) { return KelHostEntry(std::string(name)); }

// The reader's name array holds the first name line at 0 and the later lines from the
// last element down to 1: outermost ancestor, own class, parent, ..., the child of
// the outermost ancestor.
KelData ObjectFromNames(const std::vector<std::string>& names) {
  std::vector<std::string> chain;
  if (!names.empty()) chain.push_back(names[0]);
  // The index is tested before it is decremented, so the loop ends with element 1 and does not
  // repeat element 0. Names [X, P, Q, R] give the chain X, R, Q, P, the order of the lines in the
  // file.
  for (size_t i = names.size(); i-- > 1;) chain.push_back(names[i]);
  return KelHostMakeObject(chain);
}

// The SDK's writer asks the host for class chains.
const bool classChainInstalled = (KelObjectClassChain = KelHostClassChain, true);

}  // namespace

// Interns the name: one record per distinct name, so asking again gives the same word. The word is
// the record's address with its low bit set.
KelData KelHostEntry(const std::string& name) {
  auto found = Entries().find(name);
  if (found == Entries().end()) {
    auto* rec = static_cast<KelEntryRec*>(KvMalloc(sizeof(KelEntryRec) + name.size() + 1));
    rec->type = KV_TYPE_ENTRY;
    // The extra byte copies the terminator, for which the allocation above has room.
    std::memcpy(rec->name, name.c_str(), name.size() + 1);
    found = Entries().emplace(name, rec).first;
  }
  return reinterpret_cast<KelData>(found->second) | 1;
}

KelData KelHostMakeObject(const std::vector<std::string>& chain) {
  (void)classChainInstalled;
  if (chain.empty()) return KvMakeObjectData(KV_NULL, KV_NULL);
  auto found = classIds.find(chain);
  if (found == classIds.end()) {
    // Appending first makes the new size the class number: the first chain becomes class 1, stored
    // at index 0.
    classes.push_back(chain);
    found = classIds.emplace(chain, int(classes.size())).first;
  }
  return KvMakeObjectData(KvImmediate(found->second), KV_NULL);
}

std::vector<std::string> KelHostClassChain(KelData object) {
  // The type is checked before the record is read as an object.
  if (KvTypeCode(object) != KV_TYPE_OBJECT) return {};
  KelData handle = reinterpret_cast<const KelObjectRec*>(KvRecordOf(object))->handle;
  if (!KvIsImmediate(handle)) return {};
  int id = KvImmediateValue(handle);
  // The handle need not come from KelHostMakeObject, so its number is checked against the table.
  // Anything unknown gives an empty chain.
  if (id < 1 || size_t(id) > classes.size()) return {};
  return classes[size_t(id) - 1];
}

// ---- reading ------------------------------------------------------------------------------

namespace {

// The slot order is a contract with InfoFromOptions, which reads the same six positions when the
// information is passed back for writing.
KelData InfoArray(const AFileInfo& fi) {
  KelData a = KvMakeArray(6);
  KelData* slots = KvArrayDataAddr(a);
  slots[0] = KvMakeIntData(fi.encoding);
  slots[1] = KvMakeIntData(fi.version);
  slots[2] = KvMakeIntData(fi.docType);
  slots[3] = KvMakeIntData(fi.writerVersion);
  slots[4] = KvMakeIntData(fi.minVersion);
  slots[5] = fi.cText ? KvMakeStrData(-1, fi.cText) : KV_NULL;
  return a;
}

}  // namespace

KelData KelReadDataAndInfoFromBuffer(int, char* text, int length, KelData* info, KelData* comments) {
  // Both outputs are cleared before anything can fail, so a caller that catches an error finds
  // null in them.
  if (info) *info = KV_NULL;
  if (comments) *comments = KV_NULL;
  // The text belongs to this function from here on and is freed on every way out; callers must not
  // free it.
  std::unique_ptr<char, decltype(&std::free)> owned(text, &std::free);
  size_t size = text && length > 0 ? size_t(length) : 0;

  KvLineReader in(text, size);
  std::string_view first;
  if (!in.next(first)) NotKelData();
  // A carriage return ending the first line means every line ends with one.
  bool cr = !first.empty() && first.back() == '\r';
  std::string firstLine(first.substr(0, first.size() - (cr ? 1 : 0)));
  AFileInfo fi;
  int status = AFileInfoFromHeader(firstLine.c_str(), &fi);
  // A header of a newer format is accepted as well, and the value after it is read by the same
  // rules.
  bool header = status == 0 || status == A_HDR_NEWER;
  // A star line that is no header (a comment line of a file without one) is read as
  // the first item line, where it is skipped.
  if (!header && status != A_HDR_NONE && status != A_HDR_STARLINE) KelAbort(status);
  // The first line was already taken while looking for a header; without one it is part of the
  // data, so reading starts over. stripCR must follow, because this assignment replaces the
  // reader.
  if (!header) in = KvLineReader(text, size);
  in.stripCR(cr);

  ValueGuard infoArray(header ? InfoArray(fi) : KV_NULL);

  std::vector<std::string> found;
  KelReadRules rules;
  rules.strict = true;
  rules.unterminatedLastLine = true;
  rules.makeEntry = EntryFromName;
  rules.makeObject = ObjectFromNames;
  rules.comments = header ? &found : nullptr;
  KelData value;
  // The guard is made only after success, since value is unset until then.
  if (!KelReadItem(in, rules, &value)) NotKelData();
  ValueGuard result(value);

  // Without a header the comments stay null; with a header and no comment lines they are an empty
  // array.
  if (header && comments) {
    KelData list = KvMakeArray(int(found.size()));
    for (size_t i = 0; i < found.size(); ++i)
      KvArrayDataAddr(list)[i] = KvMakeStrData(int(found[i].size()), found[i].c_str());
    *comments = list;
  }
  // Handed over last, when nothing more can fail. If the caller wants no information, the guard
  // frees the array.
  if (info) *info = infoArray.release();
  return result.release();
}

KelData KelReadDataFromBuffer(int task, char* text, int length) {
  return KelReadDataAndInfoFromBuffer(task, text, length, nullptr, nullptr);
}

KelData KelReadDataFile(const char* path) {
  char* text;
  int length;
  ReadWholeFile(KvSysDosUnixPath(path), path, &text, &length);
  // The reader aborts with an empty path because it sees only a buffer; the file name is filled in
  // here. The text block is the reader's to free, even on failure.
  try {
    return KelReadDataFromBuffer(0, text, length);
  } catch (KelMacroError& e) {
    if (e.path.empty()) e.path = path;  // say which file is not Kel data
    throw;
  }
}

// ---- writing --------------------------------------------------------------------------------

namespace {

// The finished content together with the permission codes from which ReplaceFile works out the
// mode of the new file.
struct FileText {
  std::string text;
  int groupCode = 0;
  int othersCode = 0;
};

// The file information of the options over the defaults, with no kind unless given.
void InfoFromOptions(KelData given, AFileInfo* fi, std::string* cText) {
  AGetDefaultFileInfo(fi);
  fi->docType = 0;
  fi->cText = nullptr;
  // Without an information array docType stays 0, and BuildFileText then writes neither header nor
  // ender.
  if (!KvIsArray(given)) return;
  // Same order as the slots of InfoArray. A null slot keeps the default of its field.
  int32_t* fields[] = {&fi->encoding, &fi->version, &fi->docType, &fi->writerVersion, &fi->minVersion};
  for (int i = 0; i < 5; ++i)
    if (!KvIsNullWord(KvArrayElement(given, i))) *fields[i] = KvIntFromArray(given, i);
  if (!KvIsNullWord(KvArrayElement(given, 5))) {
    *cText = KvStrPtrFromArray(given, 5);
    // The information only points into the caller's string, so cText must live as long as fi is
    // used.
    fi->cText = cText->c_str();
  }
}

FileText BuildFileText(const std::string& file, KelData value, KelData options) {
  FileText out;
  AFileInfo fi;
  std::string cText;
  std::vector<std::string> comments;
  // Without options the permission codes are looked up from the path, and there are no comments
  // and no header.
  if (KvIsNullWord(options)) {
    ValueGuard pathValue(KvMakeStrData(-1, file.c_str()));
    ValueGuard codes(KvFilePermissions(pathValue.get()));
    out.groupCode = KvIntFromArray(codes.get(), 0);
    out.othersCode = KvIntFromArray(codes.get(), 1);
    InfoFromOptions(KV_NULL, &fi, &cText);
  } else {
    // The options are [comment lines, group code, others code, information], the first half of
    // what KvfReadKelFile returns, so a file can be read and written back with these kept.
    KelData lines = KvArrayElement(options, 0);
    for (int i = 0; i < KvArraySize(lines); ++i) comments.emplace_back(KvStrPtrFromArray(lines, i));
    out.groupCode = KvIntFromArray(options, 1);
    out.othersCode = KvIntFromArray(options, 2);
    InfoFromOptions(KvArrayElement(options, 3), &fi, &cText);
  }
  bool header = fi.docType != 0;
  char line[A_HEADER_LINE_SIZE];
  if (header) {
    AFileHeaderFromInfo(&fi, line);
    out.text += line;
    out.text += '\n';
  }
  // A comment of several lines becomes several comment lines: a bare line would be
  // read back as part of the value.
  for (const std::string& c : comments) {
    size_t start = 0;
    // The loop body runs at least once, so an empty comment still gives a "** " line. "a" and "b"
    // with a line break between them give "** a" and "** b".
    do {
      size_t nl = c.find('\n', start);
      out.text += "** " + c.substr(start, nl == std::string::npos ? nl : nl - start) + "\n";
      start = nl == std::string::npos ? nl : nl + 1;
    } while (start != std::string::npos);
  }
  char* items;
  int length;
  // The writer owns the item buffer; its text must be appended before KelDestroyDataBuf releases
  // it.
  KelWriteDataToBuf(value, &items, &length);
  out.text.append(items, size_t(length));
  KelDestroyDataBuf();
  if (header) {
    AFileEnderFromInfo(&fi, line);
    out.text += line;
    out.text += '\n';
  }
  return out;
}

int IoError(int err, std::string* message) {
  *message = std::strerror(err);
  // The system error is added to a fixed base: error 13 gives 10265.
  return 10252 + err;
}

// Replaces the file's content with the text through the safe replacement.
int ReplaceFile(const std::string& file, const FileText& content, std::string* message) {
  mode_t mode = KvChmodValueFromCodes(file.c_str(), content.groupCode, content.othersCode);
  KvReplaceResult r = KvSafeReplaceFileBytes(file, mode, content.text.data(), content.text.size());
  // A temporary file that cannot be created is reported with the suite's code for EIO whatever the
  // cause; the real cause is in the message text. Failures at other stages get a code from
  // IoError.
  if (r.stage == KV_REPLACE_CREATE) {
    *message = std::string(XLT("Cannot create a temporary file: ")) + std::strerror(r.err);
    return SuiteCode(EIO);
  }
  if (r.stage != KV_REPLACE_OK) return IoError(r.err, message);
  return 0;
}

// Returns a code and a message so that KvKelbWriteDataFile can choose between returning and
// aborting. The path is taken by value because a link is resolved in it, while the caller's error
// still names the path it was given.
int WriteDataFile(std::string file, KelData value, KelData options, std::string* message) {
  if (!IsValidPathFilename(file)) {
    *message = XLT("Invalid file name");
    return SuiteCode(EINVAL);
  }
  // Writing through a symbolic link replaces the file it names, not the link.
  struct stat st;
  // lstat is needed to see the link itself. It is resolved before the lock is taken, so the lock
  // is on the file that will be replaced. If realpath fails, the path stays as given.
  if (lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = realpath(file.c_str(), nullptr)) {
      file = real;
      std::free(real);
    }
  }
  AFAccessInfo access;
  AFGetAccessInfo(file.c_str(), &access);
  // This must be tested explicitly: a rename needs write permission on the directory, not on the
  // target, and would replace a read-only file.
  if (access.readOnly) {
    *message = std::strerror(EACCES);
    return SuiteCode(EACCES);
  }
  // Held until the function returns, so the permission lookup in BuildFileText and the replacement
  // happen under one lock.
  TaskLock lock(file);
  if (lock.code() != 0) {
    *message = std::strerror(errno);
    return lock.code();
  }
  return ReplaceFile(file, BuildFileText(file, value, options), message);
}

}  // namespace

int KvKelbWriteDataFile(KelData path, KelData value, KelData options, int returnErrors) {
  std::string file = KvSysDosUnixPath(KvStrPtrFromDataPtr(path));
  std::string message;
  int code = WriteDataFile(file, value, options, &message);
  if (code != 0 && !returnErrors) KelStrAbort(code, message.c_str(), file.c_str());
  return code;
}

// ---- built-ins ----------------------------------------------------------------------------

KelData KelbWriteDataFile(KelData args) {
  KvKelbWriteDataFile(KvArrayElement(args, 0), KvArrayElement(args, 1), KvArrayElement(args, 2), 0);
  return KV_NULL;
}

KelData KelbReadDataFile(KelData args) { return KelReadDataFile(KvStrPtrFromArray(args, 0)); }

KelData KvfReadKelFile(KelData args) {
  std::string path = KvSysDosUnixPath(KvStrPtrFromArray(args, 0));
  bool raw = KvBoolFromArray(args, 1);
  std::string source = path;
  // A result of 1 means that source now names a temporary converted file, which this function must
  // delete. A raw read skips the conversion.
  bool temporary = !raw && FSFilterDocToCurRev(path, source) == 1;
  char* text;
  int length;
  try {
    ReadWholeFile(source, path, &text, &length);
  } catch (...) {
    if (temporary) unlink(source.c_str());
    throw;
  }
  // Deleted as soon as the text is in memory, so malformed data found below cannot leave the file
  // behind.
  if (temporary) unlink(source.c_str());

  KelData info, comments;
  ValueGuard value(KelReadDataAndInfoFromBuffer(0, text, length, &info, &comments));
  // These guards can be made only now, because the call above sets info and comments.
  ValueGuard infoGuard(info), commentsGuard(comments);
  ValueGuard pathValue(KvMakeStrData(-1, path.c_str()));
  ValueGuard codes(KvFilePermissions(pathValue.get()));
  // The layout BuildFileText expects, which makes this array usable as the options of a later
  // write.
  KelData options = KvMakeArray(4);
  KelData* slots = KvArrayDataAddr(options);
  slots[0] = commentsGuard.release();
  slots[1] = KvArrayElement(codes.get(), 0);
  slots[2] = KvArrayElement(codes.get(), 1);
  slots[3] = infoGuard.release();
  return Pair(options, value.release());
}

KelData KelbReadFile(KelData args) {
  std::string path = KvSysDosUnixPath(KvStrPtrFromArray(args, 0));
  TaskLock lock(path);
  if (lock.code() != 0) KelStrAbort(lock.code(), std::strerror(errno), path.c_str());
  FILE* f = AFTaskfopen(path.c_str(), "r");
  if (!f) SystemError(path);
  std::vector<std::string> lines;
  char* line = nullptr;
  size_t cap = 0;
  ssize_t n;
  // getline returns -1 both at the end and on an error; ferror tells them apart after the loop.
  while ((n = getline(&line, &cap, f)) >= 0) {
    size_t len = size_t(n);
    // Only the newline is dropped, so a carriage return stays in the line. A file holding "a", an
    // empty line and an unterminated "b" gives three elements; an empty file gives an array of
    // size 0.
    if (len > 0 && line[len - 1] == '\n') --len;
    lines.emplace_back(line, len);
  }
  std::free(line);
  // The error state must be taken before the stream is closed, and errno put back afterwards for
  // SystemError.
  bool failed = std::ferror(f);
  int err = errno;
  AFfclose(f);
  if (failed) {
    errno = err;
    SystemError(path);
  }
  KelData array = KvMakeArray(int(lines.size()));
  for (size_t i = 0; i < lines.size(); ++i)
    KvArrayDataAddr(array)[i] = KvMakeStrData(int(lines[i].size()), lines[i].c_str());
  return array;
}

KelData KelbIsNull(KelData args) { return Flag(KvIsNullWord(KvArrayElement(args, 0))); }
KelData KelbIsNumber(KelData args) { return Flag(KvIsNumber(KvArrayElement(args, 0))); }
KelData KelbIsString(KelData args) { return Flag(KvIsString(KvArrayElement(args, 0))); }
KelData KelbIsArray(KelData args) { return Flag(KvIsArray(KvArrayElement(args, 0))); }
KelData KelbIsBinary(KelData args) { return Flag(KvIsBinary(KvArrayElement(args, 0))); }
KelData KelbIsObject(KelData args) { return Flag(KvIsObject(KvArrayElement(args, 0))); }
KelData KelbIsEntry(KelData args) { return Flag(KvTypeCode(KvArrayElement(args, 0)) == KV_TYPE_ENTRY); }

KelData KelbArraySize(KelData args) {
  KelData v = KvArrayElement(args, 0);
  // Null counts as an empty array of size 0; any other value that is not an array aborts.
  if (KvIsNullWord(v)) return KvMakeIntData(0);
  if (!KvIsArray(v)) KelAbort(KV_ERR_NOT_ARRAY);
  return KvMakeIntData(KvArraySize(v));
}

KelData KelbBinarySize(KelData args) {
  KelData v = KvArrayElement(args, 0);
  // As with arrays, null has size 0, but a value of the wrong type aborts with KV_ERR_MISUSE.
  if (KvIsNullWord(v)) return KvMakeIntData(0);
  if (!KvIsBinary(v)) KelAbort(KV_ERR_MISUSE);
  return KvMakeIntData(KvBinarySize(v));
}

KelData KelbWriteAppFile(KelData) { return KV_NULL; }
KelData KelbReadAppFile(KelData) { return KV_NULL; }
KelData KelWriteObjectDataFile(KelData) { return KV_NULL; }
KelData KelReadObjectDataFile(KelData) { return KV_NULL; }
void WriteOneObjectContent(KelData) {}

// ---- array helpers ----------------------------------------------------------------------------

KelData KelAddBinaryToArray(KelData array, int index, int n, const void* bytes) {
  return KvAddBinaryToArray(array, index, n, bytes);
}
KelData KelAddNumToArray(KelData array, int index, int value) { return KvAddIntToArray(array, index, value); }
KelData KelAddDblToArray(KelData array, int index, double value) {
  return KvAddFloatToArray(array, index, value);
}
KelData KelAddStrToArray(KelData array, int index, const char* text) {
  return KvAddStrToArray(array, index, text);
}

namespace {

// The element, or null for a null array or an index out of range.
KelData Element(KelData array, int index) {
  // Null is let through so that optional arrays can be read without a test; another kind of value
  // aborts instead of looking like a missing element.
  if (!KvIsNullWord(array) && !KvIsArray(array)) KelAbort(KV_ERR_NOT_ARRAY);
  return KvArrayElement(array, index);
}

}  // namespace

// The five readers differ only in the final conversion. A missing element reaches that conversion
// as null.
long LongFromArray(KelData array, int index) { return KvIntFromDataPtr(Element(array, index)); }
int IntFromArray(KelData array, int index) { return KvIntFromDataPtr(Element(array, index)); }
double DblFromArray(KelData array, int index) { return KvFloatFromDataPtr(Element(array, index)); }
KelData AnyFromArray(KelData array, int index) { return Element(array, index); }
const char* StrFromArray(KelData array, int index) { return KvStrPtrFromDataPtr(Element(array, index)); }
