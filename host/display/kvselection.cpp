/*
 * Offers a window's data on the PRIMARY and CLIPBOARD selections through GTK, fetches what another
 * client offers, and handles the files such transfers pass through. Each offer is a heap record
 * that GTK holds as user data: own installs it, answer serves requests from it, and cleared frees
 * it when the selection changes hands. gOwners shares the live offers between these callbacks and
 * the ownership queries. An offer is either live, asking its converter at each request, or cached,
 * answering from stored bytes. KvSelectionInit must succeed before the atoms mean anything, so the
 * entry points that need GTK call it themselves.
 */
#include "kvselection.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include "errcodes.h"
#include "kvsafefile.h"

// These stay 0 until KvSelectionInit has interned them. Zero doubles as "no target" in requests
// and ends the target lists.
intptr_t KvXA_SS_FILE, KvXA_WP_FILE, KvXA_KEL_DATA, KvXA_KEL_TABLE, KvXA_QUERY_DATA, KvXA_GEGE_FILE, KvXA_EQN_FILE,
    KvXA_INSET, KvXA_LENGTH, KvXA_CLIPBOARD, KvXA_PRIMARY;
intptr_t KvXA_GE_FILE, KvXA_GE_PAGE_FILE;
size_t KvSelectionLength;
KvXferDocRec XferDoc;
KvACxferRec KvLastACxfer;

// Only the latest transfer is kept. A null block records three zeros, and the call counter still
// grows, so a repeat with the same code can be told apart.
void ACxfer(int code, const int32_t block[3]) {
  KvLastACxfer.code = code;
  for (int i = 0; i < 3; i++) KvLastACxfer.words[i] = block ? block[i] : 0;
  KvLastACxfer.calls++;
}

namespace {

// What a window offers on one selection; the exit clipboard keeps its answers.
struct Offer {
  int window = 0;
  int clipboard = 0;
  // The position here is the info number GTK hands back to answer, so the order must not change
  // once own has registered the list.
  std::vector<intptr_t> targets;
  KvConverter converter = nullptr;
  // Borrowed from the window's module and never freed here; KvForgetSelectionData nulls it when
  // the module drops the data.
  void* data = nullptr;
  // A cached offer never calls its converter, and the ownership queries do not count it as held by
  // a window.
  bool cached = false;
  // Bytes by target, used by cached offers only. The LENGTH entry holds the raw bytes of a C long,
  // ready for a format 32 reply.
  std::map<intptr_t, std::string> answers;
};

// Each slot holds the offer GTK is serving for this process, or null. Once own has succeeded,
// cleared is what deletes the offer, so other code must not free it.
Offer* gOwners[2] = {nullptr, nullptr};   // PRIMARY, CLIPBOARD

GtkClipboard* clipboardOf(int clipboard) {
  return gtk_clipboard_get(clipboard ? GDK_SELECTION_CLIPBOARD : GDK_SELECTION_PRIMARY);
}

GdkAtom atom(intptr_t a) { return GdkAtom(a); }

// GTK calls this for each request. Returning without setting data is how a target is refused, both
// for a missing cached answer and for a converter that zeroes the request's target.
void answer(GtkClipboard*, GtkSelectionData* sd, guint info, gpointer user) {
  auto* offer = static_cast<Offer*>(user);
  const intptr_t target = offer->targets[info];
  if (offer->cached) {
    const auto found = offer->answers.find(target);
    if (found == offer->answers.end()) return;
    const bool length = target == KvXA_LENGTH;
    gtk_selection_data_set(sd, length ? GDK_SELECTION_TYPE_INTEGER : atom(target), length ? 32 : 8,
                           reinterpret_cast<const guchar*>(found->second.data()), int(found->second.size()));
    return;
  }
  KvXferRequest request{};
  request.target = target;
  request.clipboard = offer->clipboard;
  request.window = offer->window;
  offer->converter(offer->window, &request, offer->data);
  if (request.target == 0) return;   // refused: the requester gets nothing
  if (target == KvXA_LENGTH) {
    // For format 32 GDK expects an array of C longs, so the size is that of a long (8 bytes on
    // 64-bit Linux), not 4.
    const long n = long(request.length);
    gtk_selection_data_set(sd, GDK_SELECTION_TYPE_INTEGER, 32, reinterpret_cast<const guchar*>(&n), sizeof n);
    return;
  }
  gtk_selection_data_set(sd, atom(target), 8, reinterpret_cast<const guchar*>(request.file.data.data()),
                         int(request.file.data.size()));
}

// Every module's handler hears of each loss and ignores data it does not know.
std::vector<KvSelectionLostHandler> gLost;
// Walks a copy of the list, so a handler may register another one without upsetting the loop.
void tellLost(int window, int clipboard, void* data) {
  for (KvSelectionLostHandler h : std::vector<KvSelectionLostHandler>(gLost)) h(window, clipboard, data);
}
bool gReplacing = false;   // an offer of this process takes the selection over

void cleared(GtkClipboard*, gpointer user) {
  auto* offer = static_cast<Offer*>(user);
  // Another client took the selection: the window is told once it is no owner.
  if (!gReplacing && !offer->cached && !gLost.empty()) {
    // The slot is emptied before the handlers run, so one that asks about ownership gets the new
    // state.
    for (Offer*& o : gOwners)
      if (o == offer) o = nullptr;
    tellLost(offer->window, offer->clipboard, offer->data);
  }
  // Covers the quiet paths, where the block above was skipped. Comparing with this offer leaves a
  // newer one in the slot alone.
  for (Offer*& o : gOwners)
    if (o == offer) o = nullptr;
  delete offer;
}

}  // namespace

// Call this before freeing data given to an offer. The offer stays in place, and its converter and
// the lost handlers then get a null data pointer. A null argument changes nothing.
void KvForgetSelectionData(const void* data) {
  for (Offer* o : gOwners)
    if (o && data && o->data == data) o->data = nullptr;
}

namespace {

// Takes over the offer whatever the result: on success GTK and gOwners hold it, on failure it is
// deleted here, so callers must not touch it afterwards.
bool own(Offer* offer) {
  std::vector<GtkTargetEntry> entries;
  std::vector<gchar*> names;
  for (size_t i = 0; i < offer->targets.size(); ++i) {
    gchar* name = gdk_atom_name(atom(offer->targets[i]));
    names.push_back(name);
    entries.push_back(GtkTargetEntry{name, 0, guint(i)});
  }
  GtkClipboard* cb = clipboardOf(offer->clipboard);
  // Taking the selection over from an earlier owner of this process clears that one;
  // a window that loses it to another window is told.
  const Offer* before = gOwners[offer->clipboard ? 1 : 0];
  // Window 5 taking PRIMARY from window 3 tells window 3; window 3 renewing its own offer tells
  // nobody. Cached offers on either side are left out.
  const bool lostByOther = before && !before->cached && !offer->cached && before->window != offer->window;
  const int lostWindow = lostByOther ? before->window : 0;
  void* lostData = lostByOther ? before->data : nullptr;
  gReplacing = true;
  // GTK runs cleared for the earlier offer inside this call, which frees what before points to.
  // That is why the window and data were copied out first, and why the flag keeps cleared from
  // telling the handlers as well.
  const bool ok = gtk_clipboard_set_with_data(cb, entries.data(), guint(entries.size()), answer, cleared, offer);
  gReplacing = false;
  if (ok && lostByOther) tellLost(lostWindow, offer->clipboard, lostData);
  for (gchar* n : names) g_free(n);
  if (!ok) {
    delete offer;
    return false;
  }
  gOwners[offer->clipboard ? 1 : 0] = offer;
  return true;
}

}  // namespace

void FSWriteFileObj(KvFileObj* obj, const void* bytes, size_t n) {
  obj->data.append(static_cast<const char*>(bytes), n);
}

// Reads from the object's position and keeps the newline. A line longer than size - 1 comes in
// pieces: with size 4, "abcdef\n" gives "abc", "def" and "\n". At the end, or with size below 2,
// it returns false and leaves out untouched.
bool FSReadFileObjLine(KvFileObj* obj, char* out, size_t size) {
  if (obj->position >= obj->data.size() || size < 2) return false;
  size_t n = 0;
  while (obj->position < obj->data.size() && n + 1 < size) {
    const char c = obj->data[obj->position++];
    out[n++] = c;
    if (c == '\n') break;
  }
  out[n] = '\0';
  return true;
}

int FSWriteFileObjAsFile(KvFileObj* obj, const char* path, int mode) {
  // The transfer replaces an older file only once it is whole.
  const KvReplaceResult r =
      KvSafeReplaceFileBytes(path, KvTargetMode(path, mode_t(mode)), obj->data.data(), obj->data.size());
  if (r.stage == KV_REPLACE_OK) return 0;
  // ErrnoErr takes no argument, so the cause goes through errno; a failure that carries none is
  // reported as EIO.
  errno = r.err ? r.err : EIO;
  return ErrnoErr();
}

// Appends to what the object already holds. After a read error the bytes read so far remain in it,
// so the result must be checked before the data is used.
int FSReadFileIntoFileObj(const char* path, KvFileObj* obj) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return ErrnoErr();
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) obj->data.append(buf, n);
  const bool bad = std::ferror(f);
  std::fclose(f);
  if (bad) {
    errno = EIO;
    return ErrnoErr();
  }
  return 0;
}

void KvDoneConvert(KvXferRequest* request) { request->done = 1; }

// The first result is remembered: -1 means untried, and a failed start is not tried again, so
// later calls return 0 at once.
int KvSelectionInit() {
  static int ready = -1;
  if (ready >= 0) return ready;
  ready = gtk_init_check(nullptr, nullptr) ? 1 : 0;
  if (!ready) return 0;
  auto intern = [](const char* name) { return intptr_t(gdk_atom_intern(name, FALSE)); };
  KvXA_SS_FILE = intern("_KV_SS_FILE");
  KvXA_WP_FILE = intern("_KV_WP_FILE");
  KvXA_KEL_DATA = intern("_KV_KEL_DATA");
  KvXA_KEL_TABLE = intern("_KV_KEL_TABLE");
  KvXA_QUERY_DATA = intern("_KV_QUERY_DATA");
  // Other processes match the atom by this string, not by the variable's name, so the string is
  // the one that must stay the same.
  KvXA_GEGE_FILE = intern("_KV_GR_FILE");
  KvXA_GE_FILE = intern("_KV_GE_FILE");
  KvXA_GE_PAGE_FILE = intern("_KV_GE_PAGE_FILE");
  KvXA_EQN_FILE = intern("_KV_EQN_FILE");
  KvXA_INSET = intern("_KV_INSET");
  KvXA_LENGTH = intern("LENGTH");
  KvXA_CLIPBOARD = intern("CLIPBOARD");
  KvXA_PRIMARY = intern("PRIMARY");
  return 1;
}

// Runs every pending GTK event, not just selection ones. cleared may run here and free an offer,
// so read gOwners after this call, not before.
void KvPumpSelections() {
  if (KvSelectionInit() != 1) return;
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

// Copies the target list but keeps the data pointer as it is. Any nonzero clipboard means
// CLIPBOARD, zero means PRIMARY; returns 1 when the selection was taken.
int KvOwnSelection(int window, int clipboard, const intptr_t* targets, int count, KvConverter converter, void* data) {
  if (KvSelectionInit() != 1) return 0;
  auto* offer = new Offer;
  offer->window = window;
  offer->clipboard = clipboard ? 1 : 0;
  offer->targets.assign(targets, targets + count);
  offer->converter = converter;
  offer->data = data;
  return own(offer) ? 1 : 0;
}

int KvIOwnSelection(const int* windows) { return KvIOwnSelectionOf(1, windows); }

// The window list ends with 0; a null list matches nothing.
int KvIOwnSelectionOf(int clipboard, const int* windows) {
  // Another client may have taken the selection meanwhile: its notice is read first.
  KvPumpSelections();
  const Offer* o = gOwners[clipboard ? 1 : 0];
  if (!o || o->cached) return 0;
  for (const int* w = windows; w && *w; ++w)
    if (*w == o->window) return 1;
  return 0;
}

void KvClearSelection(int window, int clipboard) {
  const Offer* o = gOwners[clipboard ? 1 : 0];
  if (KvSelectionInit() == 1 && o && !o->cached && o->window == window) {
    gReplacing = true;   // given up, not lost
    gtk_clipboard_clear(clipboardOf(clipboard));
    gReplacing = false;
  }
}

// Returns -1 when the owner cannot be reached or the fetch fails. A result of 0 with target 0
// means the owner offers none of the wanted types, so callers must check both.
int KvGetSelection(int clipboard, int window, const intptr_t* targets, int count, KvXferRequest* request) {
  *request = KvXferRequest{};
  request->clipboard = clipboard ? 1 : 0;
  request->window = window;
  if (KvSelectionInit() != 1) return -1;
  KvPumpSelections();
  GtkClipboard* cb = clipboardOf(clipboard);
  GdkAtom* offered = nullptr;
  gint n = 0;
  if (!gtk_clipboard_wait_for_targets(cb, &offered, &n)) return -1;
  intptr_t chosen = 0;
  // The caller's order decides, not the owner's: wanting A then B from an owner listing B, A picks
  // A.
  for (int i = 0; i < count && !chosen; ++i)
    for (gint j = 0; j < n && !chosen; ++j)
      if (intptr_t(offered[j]) == targets[i]) chosen = targets[i];
  g_free(offered);
  if (!chosen) return 0;
  GtkSelectionData* sd = gtk_clipboard_wait_for_contents(cb, atom(chosen));
  if (!sd) return -1;
  const gint length = gtk_selection_data_get_length(sd);
  if (length < 0) {
    gtk_selection_data_free(sd);
    return -1;
  }
  request->target = chosen;
  // The bytes land in file.data whatever the target; a LENGTH reply is not unpacked into
  // request->length.
  request->file.data.assign(reinterpret_cast<const char*>(gtk_selection_data_get_data(sd)), size_t(length));
  gtk_selection_data_free(sd);
  return 0;
}

// Asks the window's converter for every target now, while it can still answer, and replaces the
// live offer with a cached one that needs no window.
void KvMoveClipboardToExitClipboard(int window) {
  Offer* o = gOwners[1];
  if (!o || o->cached || o->window != window) return;
  auto* exit = new Offer;
  exit->clipboard = 1;
  exit->cached = true;
  for (const intptr_t t : o->targets) {
    KvXferRequest request{};
    request.target = t;
    request.clipboard = 1;
    request.window = window;
    o->converter(window, &request, o->data);
    // A refused target is left out, so the exit clipboard advertises only what it can answer.
    if (request.target == 0) continue;
    exit->targets.push_back(t);
    if (t == KvXA_LENGTH) {
      const long n = long(request.length);
      exit->answers[t] = std::string(reinterpret_cast<const char*>(&n), sizeof n);
    } else {
      exit->answers[t] = request.file.data;
    }
  }
  if (exit->targets.empty()) {
    delete exit;
    gtk_clipboard_clear(clipboardOf(1));
    return;
  }
  // Installing the cached offer makes GTK clear the live one, so o is gone after this line.
  own(exit);
}

int KvClipboardFromFile(int window, int clipboard, const char* path, int typeCode) {
  if (KvSelectionInit() != 1 || typeCode != 207) return 0;
  KvFileObj obj;
  if (FSReadFileIntoFileObj(path, &obj) != 0) return 0;
  // Served from the stored bytes, as the exit clipboard serves its answers.
  auto* offer = new Offer;
  offer->window = window;
  offer->clipboard = clipboard ? 1 : 0;
  offer->cached = true;
  offer->targets = {KvXA_EQN_FILE, KvXA_LENGTH};
  // LENGTH is the file's size in bytes: a 1200-byte file answers 1200.
  const long n = long(obj.data.size());
  offer->answers[KvXA_EQN_FILE] = obj.data;
  offer->answers[KvXA_LENGTH] = std::string(reinterpret_cast<const char*>(&n), sizeof n);
  return own(offer) ? 1 : 0;
}

int KvClipboardToFile(int window, int clipboard, intptr_t target, const char* path) {
  KvXferRequest request{};
  // Nothing is written when no data came, so an existing file at the path is kept.
  if (KvGetSelection(clipboard, window, &target, 1, &request) != 0 || request.target == 0) return -1;
  return FSWriteFileObjAsFile(&request.file, path, 0600) == 0 ? 0 : -1;
}

// The types end with 0. A null or empty list returns 0 without disturbing the present owner.
int KvRegisterSelectionAndConverters(int selection, int window, const intptr_t* types, KvConverter converter,
                                     void* data) {
  int count = 0;
  while (types && types[count]) ++count;
  return count ? KvOwnSelection(window, selection, types, count, converter, data) : 0;
}

int KvIAmSelectionOwner(int bin, int window) {
  if (bin) {
    const int windows[] = {window, 0};
    // Window 0 would end the list at once, so it is answered directly as not owning.
    return window ? KvIOwnSelection(windows) : 0;
  }
  KvPumpSelections();
  const Offer* o = gOwners[0];
  return o && !o->cached && o->window == window ? 1 : 0;
}

namespace {

// A directory of ours: made with mode 0700, or one that exists as a real directory
// of this user that nobody else may enter.
bool ownDirectory(const std::string& path) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  // lstat looks at the path itself, so a symbolic link is turned down even if it leads to a
  // directory. Mode 0700 & 077 is 0 and passes; 0750 & 077 is 050 and does not.
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

}  // namespace

const std::string& KvXferDirectory() {
  static std::string dir;
  static pid_t madeBy = 0;
  // The pid check matters after a fork: the child inherits dir but must make a directory of its
  // own.
  if (!dir.empty() && madeBy == getpid()) return dir;
  dir.clear();
  const char* tmp = std::getenv("TMPDIR");
  std::string base = std::string(tmp && *tmp ? tmp : "/tmp") + "/kvxfer-" + std::to_string(getuid());
  // With TMPDIR unset, user 1000 and process 4321 get /tmp/kvxfer-1000/4321. If either level is
  // refused the result is empty, and the next call tries again.
  const std::string mine = base + "/" + std::to_string(getpid());
  if (ownDirectory(base) && ownDirectory(mine)) {
    dir = mine;
    madeBy = getpid();
    // The process's directory goes with it once its files are gone.
    static bool registered = false;
    if (!registered) registered = std::atexit([] {
      // A forked child inherits this handler too; the pid test keeps it from removing its parent's
      // directory. rmdir leaves a directory that still holds files.
      if (!dir.empty() && madeBy == getpid()) rmdir(dir.c_str());
    }) == 0;
  }
  return dir;
}

int KvWriteXferFile(const char* path, const void* bytes, size_t n) {
  // The old name is removed first because O_EXCL refuses any existing entry; the file written is
  // thus always newly made, with mode 0600 at most.
  unlink(path);
  const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return ErrnoErr();
  size_t done = 0;
  while (done < n) {
    // write may accept only part: of 10000 bytes it may take 4096, and the next round goes on from
    // there.
    const ssize_t w = write(fd, static_cast<const char*>(bytes) + done, n - done);
    if (w <= 0) {
      // The code is taken before close and unlink, which may change errno.
      const int code = ErrnoErr();
      close(fd);
      unlink(path);
      return code;
    }
    done += size_t(w);
  }
  return close(fd) == 0 ? 0 : ErrnoErr();
}

// A null handler or one already listed is ignored, so no handler hears of the same loss twice.
void KvSetSelectionLostHandler(KvSelectionLostHandler handler) {
  if (handler && std::find(gLost.begin(), gLost.end(), handler) == gLost.end()) gLost.push_back(handler);
}
