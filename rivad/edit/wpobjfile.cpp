// Embedded objects and files.
#include "wpobjfile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "revfilt.h"
#include "wpbead.h"
#include "wpput.h"
#include "wpundo.h"

namespace {

// An object's two words: the working file's time when the object last took its
// data from it (-1 for none), and the read status of that attempt.
enum { OBJ_FILE_TIME = 0, OBJ_READ_STATUS = 1 };

}  // namespace

const char* WpSfxFromAppType(WPX*, int appType) {
  // Application type → the host's file type of its documents.
  static const int fileTypes[] = {0, 6, 5, 2, 8, 13, 17, 10};
  if (appType < 1 || appType > 7) return "obj";
  const char* sfx = RuveSfxFromType(fileTypes[appType]);
  return sfx && *sfx ? sfx : "obj";
}

int32_t WpObjectFileTime(const EdObjectBead* o) { return int32_t(o->words[OBJ_FILE_TIME]); }
int WpObjectReadStatus(const EdObjectBead* o) { return int(o->words[OBJ_READ_STATUS] & 0xFFFFu); }

int WpSnapshotObject(WPX* wp, int object, const char* path) {
  if (object <= 0 || object >= wp->numBeads || WpClassOf(wp, object) != ED_OBJECT) return object;
  std::vector<char> bytes;
  int status = 0;
  struct stat st {};
  std::ifstream in(path ? path : "", std::ios::binary);
  if (!in || stat(path, &st) != 0) {
    status = errno ? errno : ENOENT;
  } else {
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) status = EIO;
  }
  WpUndoStart(wp, "Read Object");
  auto* copy = static_cast<EdObjectBead*>(edCopyBead(wp, wp->beads[object]));
  if (status == 0) {
    copy->dataLen = uint32_t(bytes.size());
    copy = edNormalizeObjectBeadSize(wp, copy);
    if (!bytes.empty()) std::memcpy(EdBeadData(copy), bytes.data(), bytes.size());
    copy->words[OBJ_FILE_TIME] = uint32_t(st.st_mtime);
  }
  copy->words[OBJ_READ_STATUS] = uint32_t(status & 0xFFFF);
  edReplaceBead(wp, object, copy);
  WpUndoEnd(wp, "Read Object");
  return object;
}
