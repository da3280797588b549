/*
 * Presents compound files as reference-counted storages, streams and enumerators over a tree of
 * nodes held in memory, with libgsf reading and writing the file format. An open call loads the
 * library, turns the file's directory into nodes and hands out a storage on the top one; a writing
 * mode also pulls in the stream bytes, while a reading mode leaves them in the file. Changes touch
 * the nodes alone until a Commit on some storage writes the whole tree to the path or byte source.
 * Storages and streams share one root object, so the file or byte source lasts as long as the last
 * of them.
 */
#include "stg.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <memory>
#include <string>
#include <vector>

namespace {

// The compound-file library and GLib under it, opened with the first compound file:
// most runs of the programs that link this layer never meet one, and loading the
// libraries at start-up cost each of those runs more than a small conversion.
#define KV_GSF_FUNCTIONS(X) \
  X(g_error_free) \
  X(g_free) \
  X(g_log_set_handler) \
  X(g_object_unref) \
  X(g_try_malloc) \
  X(g_utf16_to_utf8) \
  X(g_utf8_to_utf16) \
  X(gsf_infile_child_by_index) \
  X(gsf_infile_msole_get_class_id) \
  X(gsf_infile_msole_new) \
  X(gsf_infile_name_by_index) \
  X(gsf_infile_num_children) \
  X(gsf_init) \
  X(gsf_input_memory_new) \
  X(gsf_input_read) \
  X(gsf_input_seek) \
  X(gsf_input_size) \
  X(gsf_input_stdio_new) \
  X(gsf_outfile_msole_new) \
  X(gsf_outfile_msole_set_class_id) \
  X(gsf_outfile_new_child) \
  X(gsf_output_close) \
  X(gsf_output_is_closed) \
  X(gsf_output_memory_get_bytes) \
  X(gsf_output_memory_new) \
  X(gsf_output_size) \
  X(gsf_output_stdio_new) \
  X(gsf_output_write)

// The list is expanded here into one pointer per function, under the function's own name and type,
// and again in initGsf to fill them. A library function called through lib must therefore be in
// the list.
struct GsfLibrary {
#define X(f) decltype(&::f) f;
  KV_GSF_FUNCTIONS(X)
#undef X
};

// Null until initGsf has found every function. The four public entry points call initGsf before
// anything else that needs the library, so the nodes, streams and storages they lead to use lib
// without a check.
const GsfLibrary* lib = nullptr;

void quiet(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

// Opens the library once; false, with the loader's reason said once, when it is
// not there. The kit answers a damaged file with a result; the library's own
// complaints about it are not shown.
bool initGsf() {
  // The outcome of the first call stands for the life of the process: after a failure later calls
  // return false at once, without another load or another message.
  static GsfLibrary loaded;
  static bool tried = false;
  if (tried) return lib != nullptr;
  tried = true;
  void* handle = dlopen(KV_GSF_SONAME, RTLD_NOW | RTLD_LOCAL);
  bool ok = handle != nullptr;
// Once one lookup fails, ok stays false and the remaining names are skipped. lib is set only after
// the whole list has succeeded, so a partly filled table is not reachable through it.
#define X(f) \
  if (ok) ok = (loaded.f = reinterpret_cast<decltype(&::f)>(dlsym(handle, #f))) != nullptr;
  KV_GSF_FUNCTIONS(X)
#undef X
  if (!ok) {
    // dlerror is asked only when dlopen itself failed; with a handle in hand the fault is a
    // missing function, and the text says so.
    std::fprintf(stderr, "Compound files cannot be opened: %s\n", handle ? "a function is missing from " KV_GSF_SONAME : dlerror());
    return false;
  }
  lib = &loaded;
  lib->gsf_init();
  constexpr auto levels = static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL);
  for (const char* domain : {"libgsf", "libgsf:msole"}) lib->g_log_set_handler(domain, levels, quiet, nullptr);
  return true;
}

// A compound file's element names hold at most 31 units.
constexpr size_t kMaxElementName = 31;

// One element of the tree. A storage uses children and clsid; a stream has its bytes either in
// data or still behind source. While source is set, data is empty, so the length and contents must
// be taken from source. Nodes are shared: an open stream or storage keeps its node alive even
// after the tree has dropped it.
struct Node {
  std::u16string name;
  bool storage = false;
  CLSID clsid{};
  std::vector<std::shared_ptr<Node>> children;
  std::vector<uint8_t> data;
  // A stream of an opened file whose bytes are not read yet.
  GsfInput* source = nullptr;

  // A source still set here was not loaded, and the node owns the reference that readDirectory
  // left in it.
  ~Node() {
    if (source) lib->g_object_unref(source);
  }
};

// The file under a tree: a path or a byte source, whether it may be written, and
// whether it is a temporary file that goes when the last object is released.
struct Root {
  std::shared_ptr<Node> tree;
  bool writable = false;
  std::string path;
  // A counted reference: the entry points call AddRef before storing it and the destructor gives
  // it back. When this is null the file is at path.
  ILockBytes* bytes = nullptr;
  bool temporary = false;

  ~Root() {
    if (bytes) bytes->Release();
    if (temporary) unlink(path.c_str());
  }
};

// One unit more than the name is allocated, for the terminator. When malloc fails the caller of
// Stat or Next gets a null name with the other fields still filled in.
char16_t* copyName(const std::u16string& name) {
  auto* out = static_cast<char16_t*>(malloc((name.size() + 1) * sizeof(char16_t)));
  if (!out) return nullptr;
  std::memcpy(out, name.data(), name.size() * sizeof(char16_t));
  out[name.size()] = 0;
  return out;
}

// Bytes that are not valid UTF-8 become one unit each, all below 256, which is the form pathOf
// narrows back to the same bytes.
std::u16string fromUtf8(const char* text) {
  glong n = 0;
  gunichar2* w = lib->g_utf8_to_utf16(text, -1, nullptr, &n, nullptr);
  std::u16string out;
  if (w) {
    out.assign(reinterpret_cast<char16_t*>(w), static_cast<size_t>(n));
    lib->g_free(w);
  } else {  // not UTF-8: the bytes as they are
    for (const char* p = text; *p; ++p) out.push_back(static_cast<unsigned char>(*p));
  }
  return out;
}

// A name that cannot be converted, such as one with an unpaired surrogate, gives an empty string;
// g_free accepts the null pointer of that case.
std::string toUtf8(const std::u16string& name) {
  gchar* s = lib->g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(name.data()),
                             static_cast<glong>(name.size()), nullptr, nullptr, nullptr);
  std::string out = s ? s : "";
  lib->g_free(s);
  return out;
}

// File names come from callers that widen the bytes of a path unit by unit; such a
// name is narrowed back to the same bytes, any other is taken as UTF-16.
std::string pathOf(const char16_t* name) {
  std::u16string n(name);
  std::string bytes;
  for (char16_t c : n) {
    // One unit of 256 or more settles it for the whole name, and the bytes gathered so far are
    // dropped. The units 0xC3 0xA9 come back as those two bytes, while a name containing U+0416 is
    // converted to UTF-8 as a whole.
    if (c >= 256) return toUtf8(n);
    bytes.push_back(static_cast<char>(c));
  }
  return bytes;
}

// Names match without regard to case, unit by unit, so "Data" finds "DATA". Lookup, replacement
// and the exclusion list of CopyTo all compare this way, which keeps create from adding two
// elements that differ only in case.
bool sameName(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::towupper(a[i]) != std::towupper(b[i])) return false;
  return true;
}

// Refuses null, the empty name, the four reserved characters and anything over 31 units: 31
// passes, 32 does not. Only create asks this; names read from an existing file are taken as they
// are.
bool validName(const char16_t* name) {
  if (!name) return false;
  size_t n = 0;
  for (; name[n]; ++n)
    if (name[n] == u'/' || name[n] == u'\\' || name[n] == u':' || name[n] == u'!') return false;
  return n > 0 && n <= kMaxElementName;
}

// STGM_READ is 0, so reading is the absence of the two write bits. STGM_CREATE | STGM_READWRITE is
// 0x1002 and counts as writing; STGM_SHARE_DENY_WRITE, 0x20, does not.
bool wantsWrite(uint32_t mode) { return (mode & (STGM_WRITE | STGM_READWRITE)) != 0; }

// Moves a stream's bytes from the file into its node and drops the source; a node already loaded
// is left alone, so calling it again costs nothing. The bytes are read into a local vector first,
// so on failure the node still has its source and can be read or tried again.
HRESULT loadStream(Node& node) {
  if (!node.source) return S_OK;
  gsf_off_t size = lib->gsf_input_size(node.source);
  if (size < 0) return STG_E_READFAULT;
  // Lengths of 4 GiB and more are refused, since the counts of Read and Write, and the cast in
  // CopyTo, are 32 bits wide.
  if (static_cast<uint64_t>(size) >= (uint64_t{1} << 32)) return STG_E_DOCFILETOOLARGE;
  std::vector<uint8_t> data;
  try {
    data.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    return STG_E_INSUFFICIENTMEMORY;
  }
  if (size > 0 && (lib->gsf_input_seek(node.source, 0, G_SEEK_SET) ||
                   !lib->gsf_input_read(node.source, static_cast<size_t>(size), data.data())))
    return STG_E_READFAULT;
  node.data = std::move(data);
  lib->g_object_unref(node.source);
  node.source = nullptr;
  return S_OK;
}

// Loads every stream below the node, depth first, and stops at the first failure. The streams
// loaded by then stay loaded; openTree gives up the whole tree in that case.
HRESULT loadAll(Node& node) {
  for (auto& c : node.children) {
    HRESULT r = c->storage ? loadAll(*c) : loadStream(*c);
    if (r != S_OK) return r;
  }
  return S_OK;
}

void readDirectory(GsfInfile* dir, Node& node) {
  lib->gsf_infile_msole_get_class_id(reinterpret_cast<GsfInfileMSOle*>(dir), node.clsid.bytes);
  int n = lib->gsf_infile_num_children(dir);
  for (int i = 0; i < n; ++i) {
    GsfInput* child = lib->gsf_infile_child_by_index(dir, i);
    if (!child) continue;
    auto c = std::make_shared<Node>();
    c->name = fromUtf8(lib->gsf_infile_name_by_index(dir, i));
    // The count is negative for a stream and 0 for an empty storage, so the test has to be >= 0
    // for an empty storage to be kept as one.
    if (lib->gsf_infile_num_children(reinterpret_cast<GsfInfile*>(child)) >= 0) {
      c->storage = true;
      readDirectory(reinterpret_cast<GsfInfile*>(child), *c);
      // A storage's children are nodes by now and its library object is no longer needed. A
      // stream's object is kept instead, and its reference passes to the node.
      lib->g_object_unref(child);
    } else {
      c->source = child;
    }
    node.children.push_back(std::move(c));
  }
}

// Writes a storage's class and then its children in tree order, each child closed before the next
// is begun. Stream bytes come from data alone, so every stream must be loaded beforehand; openTree
// sees to that before it marks a root writable.
void writeDirectory(GsfOutfile* out, const Node& node) {
  lib->gsf_outfile_msole_set_class_id(reinterpret_cast<GsfOutfileMSOle*>(out), node.clsid.bytes);
  for (const auto& c : node.children) {
    GsfOutput* child = lib->gsf_outfile_new_child(out, toUtf8(c->name).c_str(), c->storage);
    if (!child) continue;
    if (c->storage)
      writeDirectory(reinterpret_cast<GsfOutfile*>(child), *c);
    else if (!c->data.empty())
      lib->gsf_output_write(child, c->data.size(), c->data.data());
    lib->gsf_output_close(child);
    lib->g_object_unref(child);
  }
}

HRESULT errnoResult(int e) {
  switch (e) {
    case ENOENT: return STG_E_FILENOTFOUND;
    case ENOTDIR: return STG_E_PATHNOTFOUND;
    case EACCES:
    case EPERM:
    case EROFS: return STG_E_ACCESSDENIED;
    case ENOMEM: return STG_E_INSUFFICIENTMEMORY;
    default: return STG_E_WRITEFAULT;
  }
}

// Writes the whole tree: to the byte source, or to the path (the stdio sink writes
// beside it and renames on close, so a failed write leaves the old file).
HRESULT writeRoot(Root& root) {
  GsfOutput* sink = nullptr;
  if (root.bytes) {
    sink = lib->gsf_output_memory_new();
  } else {
    GError* err = nullptr;
    // Cleared so that an older error is not taken for this one, and copied below before
    // g_error_free has a chance to change it. If the library fails without setting errno, the
    // result is that of EACCES.
    errno = 0;
    sink = lib->gsf_output_stdio_new(root.path.c_str(), &err);
    int e = errno;
    if (err) lib->g_error_free(err);
    if (!sink) return errnoResult(e ? e : EACCES);
  }
  GsfOutfile* ole = lib->gsf_outfile_msole_new(sink);
  if (!ole) {
    lib->g_object_unref(sink);
    return STG_E_WRITEFAULT;
  }
  writeDirectory(ole, *root.tree);
  // Closing the compound file closes its sink too.
  bool ok = lib->gsf_output_close(reinterpret_cast<GsfOutput*>(ole));
  lib->g_object_unref(ole);
  // The close stands on the left of && so that it runs even when ok is already false, and an
  // earlier failure still decides the result.
  if (!lib->gsf_output_is_closed(sink)) ok = lib->gsf_output_close(sink) && ok;
  HRESULT r = S_OK;
  if (root.bytes) {
    // These bytes belong to the sink, which is why it is released only at the end of the function.
    const guint8* data = lib->gsf_output_memory_get_bytes(reinterpret_cast<GsfOutputMemory*>(sink));
    gsf_off_t size = lib->gsf_output_size(sink);
    uint32_t done = 0;
    // WriteAt takes a 32-bit count, so an image of 4 GiB or more is refused before the byte source
    // is touched. Otherwise the source is resized first, which cuts off the tail of a longer old
    // image, then written from offset 0; a short write counts as a failure, and Flush gives the
    // final result.
    if (!ok || size >= (gsf_off_t{1} << 32))
      r = STG_E_WRITEFAULT;
    else if ((r = root.bytes->SetSize(static_cast<uint64_t>(size))) == S_OK &&
             (r = root.bytes->WriteAt(0, data, static_cast<uint32_t>(size), &done)) == S_OK) {
      r = done == static_cast<uint32_t>(size) ? root.bytes->Flush() : STG_E_WRITEFAULT;
    }
  } else if (!ok) {
    r = STG_E_WRITEFAULT;
  }
  lib->g_object_unref(sink);
  return r;
}

void fillStat(STATSTG* stat, const std::u16string& name, uint32_t flag, uint32_t type,
              uint64_t size, uint32_t mode, const CLSID& clsid) {
  stat->pwcsName = (flag & STATFLAG_NONAME) ? nullptr : copyName(name);
  stat->type = type;
  stat->cbSize = size;
  stat->grfMode = mode;
  stat->clsid = clsid;
}

// Reference counting for the three object classes. The count starts at 1, the reference of whoever
// called new, so an object is handed out without a further AddRef.
template <class Base>
class Counted : public Base {
 public:
  uint32_t AddRef() override { return ++refs_; }
  uint32_t Release() override {
    uint32_t n = --refs_;
    if (n == 0) destroy();
    return n;
  }

 protected:
  // The interfaces have protected, non-virtual destructors, so the deletion is left to the final
  // class, which knows its full type.
  virtual void destroy() = 0;

 private:
  uint32_t refs_ = 1;
};

// A position over a shared node. Several streams may be open on one node: each has its own
// position, and all see the same bytes.
class Stream final : public Counted<IStream> {
 public:
  Stream(std::shared_ptr<Root> root, std::shared_ptr<Node> node, uint32_t mode)
      : root_(std::move(root)), node_(std::move(node)), mode_(mode) {}

  HRESULT Read(void* buffer, uint32_t count, uint32_t* done) override {
    if (done) *done = 0;
    if (!buffer && count) return STG_E_INVALIDPOINTER;
    const uint64_t total = size();
    // Reads are cut at the end: with 10 bytes and position 8, a request for 5 gives 2. At or past
    // the end the result is still S_OK with a count of 0, so callers must look at done.
    uint64_t n = pos_ >= total ? 0 : std::min<uint64_t>(count, total - pos_);
    if (n && node_->source) {
      // The seek is needed each time, because the source is shared by all streams on the node and
      // may stand elsewhere. source is also tested afresh on every call: CopyTo may load the node
      // between two reads, and the next one then goes on from data at the same position.
      if (lib->gsf_input_seek(node_->source, static_cast<gsf_off_t>(pos_), G_SEEK_SET) ||
          !lib->gsf_input_read(node_->source, static_cast<size_t>(n), static_cast<guint8*>(buffer)))
        return STG_E_READFAULT;
    } else if (n) {
      std::memcpy(buffer, node_->data.data() + pos_, n);
    }
    pos_ += n;
    if (done) *done = static_cast<uint32_t>(n);
    return S_OK;
  }
  HRESULT Write(const void* buffer, uint32_t count, uint32_t* done) override {
    if (done) *done = 0;
    // Both the file and this stream must have been opened for writing.
    if (!root_->writable || !wantsWrite(mode_)) return STG_E_ACCESSDENIED;
    if (!buffer && count) return STG_E_INVALIDPOINTER;
    uint64_t end = pos_ + count;
    if (end >= (uint64_t{1} << 32)) return STG_E_DOCFILETOOLARGE;
    if (HRESULT r = loadStream(*node_); r != S_OK) return r;
    auto& d = node_->data;
    try {
      // Grows but does not shrink. With 10 bytes, writing 5 at position 8 makes 13; writing at
      // position 20 fills bytes 10 to 19 with zeros.
      if (end > d.size()) d.resize(end);
    } catch (const std::bad_alloc&) {
      return STG_E_INSUFFICIENTMEMORY;
    }
    if (count) std::memcpy(d.data() + pos_, buffer, count);
    pos_ = end;
    if (done) *done = count;
    return S_OK;
  }
  HRESULT Seek(int64_t offset, uint32_t origin, uint64_t* position) override {
    int64_t base;
    switch (origin) {
      case STREAM_SEEK_SET: base = 0; break;
      case STREAM_SEEK_CUR: base = static_cast<int64_t>(pos_); break;
      case STREAM_SEEK_END: base = static_cast<int64_t>(size()); break;
      default: return STG_E_INVALIDFUNCTION;
    }
    // Refuses a target before the start or beyond INT64_MAX and leaves the position as it was. In
    // a stream of 10 bytes, -4 from the end gives 6 and -11 is refused. Going past the end is
    // allowed: Read then finds nothing and Write fills the gap.
    if (offset < 0 ? base < -offset : base > INT64_MAX - offset) return STG_E_INVALIDFUNCTION;
    pos_ = static_cast<uint64_t>(base + offset);
    if (position) *position = pos_;
    return S_OK;
  }
  HRESULT Stat(STATSTG* stat, uint32_t flag) override {
    if (!stat) return STG_E_INVALIDPOINTER;
    fillStat(stat, node_->name, flag, STGTY_STREAM, size(), mode_, CLSID{});
    return S_OK;
  }
  // The bytes live in the tree; the storage's Commit writes them out.
  HRESULT Commit(uint32_t) override { return S_OK; }

 protected:
  void destroy() override { delete this; }

 private:
  // The stream's length: of the file's stream while it is not read into the tree.
  uint64_t size() const {
    if (!node_->source) return node_->data.size();
    const gsf_off_t n = lib->gsf_input_size(node_->source);
    return n > 0 ? static_cast<uint64_t>(n) : 0;
  }
  std::shared_ptr<Root> root_;
  std::shared_ptr<Node> node_;
  uint32_t mode_;
  uint64_t pos_ = 0;
};

// Works on its own copy of the child list, so elements created or replaced during the enumeration
// neither disturb it nor appear in it, and the listed nodes stay alive.
class Enumerator final : public Counted<IEnumSTATSTG> {
 public:
  explicit Enumerator(std::vector<std::shared_ptr<Node>> items) : items_(std::move(items)) {}
  HRESULT Next(uint32_t count, STATSTG* out, uint32_t* fetched) override {
    if (!out && count) return STG_E_INVALIDPOINTER;
    uint32_t n = 0;
    for (; n < count && next_ < items_.size(); ++n, ++next_) {
      const Node& e = *items_[next_];
      fillStat(&out[n], e.name, STATFLAG_DEFAULT, e.storage ? STGTY_STORAGE : STGTY_STREAM,
               e.storage ? 0 : (e.source ? static_cast<uint64_t>(lib->gsf_input_size(e.source))
                                         : e.data.size()),
               0, e.clsid);
    }
    if (fetched) *fetched = n;
    // With three elements, Next(2) gives 2 and S_OK, and the following Next(2) gives 1 and
    // S_FALSE; the entries counted in fetched are valid in both cases. Each holds a name the
    // caller must free.
    return n == count ? S_OK : S_FALSE;
  }

 protected:
  void destroy() override { delete this; }

 private:
  std::vector<std::shared_ptr<Node>> items_;
  size_t next_ = 0;
};

// A view of one storage node. Whether changes are allowed depends on the root and on the mode
// passed with each call; mode_ is what Stat reports.
class Storage final : public Counted<IStorage> {
 public:
  Storage(std::shared_ptr<Root> root, std::shared_ptr<Node> node, uint32_t mode)
      : root_(std::move(root)), node_(std::move(node)), mode_(mode) {}

  HRESULT CreateStream(const char16_t* name, uint32_t mode, uint32_t, uint32_t,
                       IStream** out) override {
    std::shared_ptr<Node> n;
    HRESULT r = create(name, mode, false, n);
    if (r == S_OK) *out = new Stream(root_, n, mode);
    return r;
  }
  HRESULT OpenStream(const char16_t* name, void*, uint32_t mode, uint32_t,
                     IStream** out) override {
    std::shared_ptr<Node> n;
    HRESULT r = open(name, mode, false, n);
    // A stream opened for reading is read from the file as it is asked for: a
    // large document is never held whole. One opened for writing is loaded.
    if (r == S_OK && wantsWrite(mode)) r = loadStream(*n);
    if (r == S_OK) *out = new Stream(root_, n, mode);
    return r;
  }
  HRESULT CreateStorage(const char16_t* name, uint32_t mode, uint32_t, uint32_t,
                        IStorage** out) override {
    std::shared_ptr<Node> n;
    HRESULT r = create(name, mode, true, n);
    if (r == S_OK) *out = new Storage(root_, n, mode);
    return r;
  }
  HRESULT OpenStorage(const char16_t* name, IStorage*, uint32_t mode, SNB, uint32_t,
                      IStorage** out) override {
    std::shared_ptr<Node> n;
    HRESULT r = open(name, mode, true, n);
    if (r == S_OK) *out = new Storage(root_, n, mode);
    return r;
  }
  // Copies through the destination's interface, so the destination may be any IStorage. Elements
  // of the same name there are replaced, as kMode includes STGM_CREATE. The first failure ends the
  // copy, and what was copied before it remains.
  HRESULT CopyTo(uint32_t, const void*, SNB exclude, IStorage* destination) override {
    if (!destination) return STG_E_INVALIDPOINTER;
    constexpr uint32_t kMode = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
    HRESULT r = destination->SetClass(node_->clsid);
    for (const auto& c : node_->children) {
      if (r != S_OK) break;
      if (excluded(exclude, c->name)) continue;
      if (c->storage) {
        IStorage* sub = nullptr;
        if ((r = destination->CreateStorage(c->name.c_str(), kMode, 0, 0, &sub)) != S_OK) break;
        // A temporary on the stack, used only to recurse; it is not released through the count, so
        // destroy does not run on it. The null exclusion list means that excluded names apply to
        // the top level alone.
        Storage from(root_, c, mode_);
        r = from.CopyTo(0, nullptr, nullptr, sub);
        sub->Release();
      } else {
        IStream* s = nullptr;
        // Loads the stream into the source tree, where it stays until the node goes, so copying
        // from a file opened for reading brings the copied streams into memory.
        if ((r = loadStream(*c)) != S_OK) break;
        if ((r = destination->CreateStream(c->name.c_str(), kMode, 0, 0, &s)) != S_OK) break;
        uint32_t done = 0;
        r = s->Write(c->data.data(), static_cast<uint32_t>(c->data.size()), &done);
        s->Release();
      }
    }
    return r;
  }
  // Called on a nested storage this still writes the whole file from the root. Nothing is written
  // on release, so changes made after the last Commit are lost; on a file opened for reading it
  // does nothing and succeeds.
  HRESULT Commit(uint32_t) override { return root_->writable ? writeRoot(*root_) : S_OK; }
  HRESULT EnumElements(uint32_t, void*, uint32_t, IEnumSTATSTG** out) override {
    if (!out) return STG_E_INVALIDPOINTER;
    *out = new Enumerator(node_->children);
    return S_OK;
  }
  HRESULT SetClass(const CLSID& clsid) override {
    if (!root_->writable) return STG_E_ACCESSDENIED;
    node_->clsid = clsid;
    return S_OK;
  }
  HRESULT Stat(STATSTG* stat, uint32_t flag) override {
    if (!stat) return STG_E_INVALIDPOINTER;
    std::u16string name = node_->name;
    // The top node has no name of its own, so it comes from the path or from the byte source's
    // Stat. A source that gives none leaves it empty.
    if (node_ == root_->tree) {
      STATSTG b{};
      if (root_->bytes && root_->bytes->Stat(&b, flag) == S_OK && b.pwcsName) {
        name = b.pwcsName;
        free(b.pwcsName);
      } else if (!root_->bytes) {
        name = fromUtf8(root_->path.c_str());
      }
    }
    fillStat(stat, name, flag, STGTY_STORAGE, 0, mode_, node_->clsid);
    return S_OK;
  }

 protected:
  void destroy() override { delete this; }

 private:
  static bool excluded(SNB exclude, const std::u16string& name) {
    for (; exclude && *exclude; ++exclude)
      if (sameName(*exclude, name)) return true;
    return false;
  }
  std::vector<std::shared_ptr<Node>>::iterator find(const char16_t* name) {
    std::u16string n(name);
    auto& ch = node_->children;
    for (auto it = ch.begin(); it != ch.end(); ++it)
      if (sameName((*it)->name, n)) return it;
    return ch.end();
  }
  HRESULT open(const char16_t* name, uint32_t mode, bool storage, std::shared_ptr<Node>& out) {
    if (!name) return STG_E_INVALIDPOINTER;
    if (wantsWrite(mode) && !root_->writable) return STG_E_ACCESSDENIED;
    auto it = find(name);
    // A stream asked for as a storage, or the reverse, is reported as not found.
    if (it == node_->children.end() || (*it)->storage != storage) return STG_E_FILENOTFOUND;
    out = *it;
    return S_OK;
  }
  HRESULT create(const char16_t* name, uint32_t mode, bool storage, std::shared_ptr<Node>& out) {
    if (!root_->writable || !wantsWrite(mode)) return STG_E_ACCESSDENIED;
    if (!validName(name)) return STG_E_INVALIDNAME;
    auto it = find(name);
    if (it != node_->children.end()) {
      if (!(mode & STGM_CREATE)) return STG_E_FILEALREADYEXISTS;
      // Replacing drops the old element with everything under it, whichever kind it was. Objects
      // still open on it keep working on the detached node, but what they write no longer reaches
      // Commit.
      node_->children.erase(it);
    }
    out = std::make_shared<Node>();
    out->name = name;
    out->storage = storage;
    node_->children.push_back(out);
    return S_OK;
  }

  std::shared_ptr<Root> root_;
  std::shared_ptr<Node> node_;
  uint32_t mode_;
};

// Reads the directory of an opened compound file into a tree; writing modes also
// read every stream, as Commit rewrites the file.
HRESULT openTree(GsfInput* input, std::shared_ptr<Root> root, uint32_t mode, IStorage** out) {
  GError* err = nullptr;
  GsfInfile* ole = lib->gsf_infile_msole_new(input, &err);
  lib->g_object_unref(input);
  if (err) lib->g_error_free(err);
  if (!ole) return STG_E_INVALIDHEADER;
  root->tree = std::make_shared<Node>();
  readDirectory(ole, *root->tree);
  HRESULT r = wantsWrite(mode) ? loadAll(*root->tree) : S_OK;
  lib->g_object_unref(ole);
  if (r != S_OK) return r;
  // Set only once every stream is loaded, since writeDirectory relies on that. It also means the
  // old file is no longer read from when Commit replaces it.
  root->writable = wantsWrite(mode);
  *out = new Storage(root, root->tree, mode);
  return S_OK;
}

// A new, empty tree that exists on its file or byte source from the start.
HRESULT createTree(std::shared_ptr<Root> root, uint32_t mode, IStorage** out) {
  root->tree = std::make_shared<Node>();
  root->writable = true;
  // Writing the empty file now makes an unwritable place fail here and not at the first Commit.
  HRESULT r = writeRoot(*root);
  if (r != S_OK) return r;
  *out = new Storage(root, root->tree, mode | STGM_READWRITE);
  return S_OK;
}

}  // namespace

HRESULT StgOpenStorage(const char16_t* name, IStorage*, uint32_t mode, SNB, uint32_t,
                       IStorage** out) {
  if (!out) return STG_E_INVALIDPOINTER;
  *out = nullptr;
  if (!name || !*name) return STG_E_INVALIDNAME;
  if (!initGsf()) return STG_E_READFAULT;
  auto root = std::make_shared<Root>();
  root->path = pathOf(name);
  // Opening only reads the file, so without this check a missing write permission would not show
  // until Commit.
  if (wantsWrite(mode) && access(root->path.c_str(), W_OK) != 0) return errnoResult(errno);
  GError* err = nullptr;
  errno = 0;
  GsfInput* input = lib->gsf_input_stdio_new(root->path.c_str(), &err);
  int e = errno;
  if (err) lib->g_error_free(err);
  if (!input) return errnoResult(e ? e : ENOENT);
  return openTree(input, root, mode, out);
}

HRESULT StgCreateDocfile(const char16_t* name, uint32_t mode, uint32_t, IStorage** out) {
  if (!out) return STG_E_INVALIDPOINTER;
  *out = nullptr;
  if (!initGsf()) return STG_E_WRITEFAULT;
  auto root = std::make_shared<Root>();
  if (name) {
    if (!*name) return STG_E_INVALIDNAME;
    root->path = pathOf(name);
    if (!(mode & STGM_CREATE) && access(root->path.c_str(), F_OK) == 0)
      return STG_E_FILEALREADYEXISTS;
  } else {
    const char* dir = getenv("TMPDIR");
    std::string tmpl = std::string(dir && *dir ? dir : "/tmp") + "/kvstgXXXXXX";
    // mkstemp fills in the name in place and creates the file, which reserves the name; writeRoot
    // then puts the compound file there. temporary is set only after this has succeeded, so the
    // root removes the file even if createTree fails.
    int fd = mkstemp(tmpl.data());
    if (fd < 0) return errnoResult(errno);
    close(fd);
    root->path = tmpl;
    root->temporary = true;
  }
  return createTree(root, mode, out);
}

HRESULT StgOpenStorageOnILockBytes(ILockBytes* bytes, IStorage*, uint32_t mode, SNB, uint32_t,
                                   IStorage** out) {
  if (!out) return STG_E_INVALIDPOINTER;
  *out = nullptr;
  if (!bytes) return STG_E_INVALIDPOINTER;
  if (!initGsf()) return STG_E_READFAULT;
  STATSTG st{};
  HRESULT r = bytes->Stat(&st, STATFLAG_NONAME);
  if (r != S_OK) return r;
  if (st.cbSize >= (uint64_t{1} << 32)) return STG_E_DOCFILETOOLARGE;
  auto size = static_cast<uint32_t>(st.cbSize);
  // g_try_malloc(0) returns null, which would pass for a lack of memory, so an empty source gets
  // one byte. The buffer comes from GLib because the input made below, given TRUE, frees it with
  // g_free.
  auto* buf = static_cast<guint8*>(lib->g_try_malloc(size ? size : 1));
  if (!buf) return STG_E_INSUFFICIENTMEMORY;
  uint32_t done = 0;
  if ((r = bytes->ReadAt(0, buf, size, &done)) != S_OK || done != size) {
    lib->g_free(buf);
    return r != S_OK ? r : STG_E_READFAULT;
  }
  auto root = std::make_shared<Root>();
  bytes->AddRef();
  root->bytes = bytes;
  return openTree(lib->gsf_input_memory_new(buf, size, TRUE), root, mode, out);
}

HRESULT StgCreateDocfileOnILockBytes(ILockBytes* bytes, uint32_t mode, uint32_t,
                                     IStorage** out) {
  if (!out) return STG_E_INVALIDPOINTER;
  *out = nullptr;
  if (!bytes) return STG_E_INVALIDPOINTER;
  if (!initGsf()) return STG_E_WRITEFAULT;
  auto root = std::make_shared<Root>();
  // Taken only after the argument checks, and matched by the Release in the root's destructor,
  // which also runs when createTree fails.
  bytes->AddRef();
  root->bytes = bytes;
  return createTree(root, mode, out);
}
