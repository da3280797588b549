// Inset values from objects and files: documents read into beads in a scratch
// instance whose main flow becomes the value, objects written to temporary files
// for that (every temporary file removed on every path), the spreadsheet
// conversion run from an argument vector, sound insets and built-in pictures.
#include "wpinsetval.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kvtaskmem.h"
#include "wpapp.h"
#include "wpattrs.h"
#include "wpbead.h"
#include "wpevaluators.h"
#include "wpexecute.h"
#include "wpfldstruct.h"
#include "wpinset.h"
#include "wplink.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wpobject.h"
#include "wpput.h"
#include "wpread.h"
#include "wpundo.h"
#include "wpvars.h"
#include "xlt.h"

namespace {

// Returns 0 where the other paths answer -1, so a caller can tell the stand-alone picture from a
// value read out of a document.
int defaultPicture(WPX* wp, int fieldStart, int docType, EdBead*** list) {
  EdBead* one[1] = {WpAllocDefaultObjectBitmapBead(wp, fieldStart, docType)};
  *list = WpValueList(wp, one, 1);
  return 0;
}

// A document object's value: its default picture without data, else the object as
// a native document in a temporary file read into beads.
int documentObject(WPX* wp, int object, int fieldStart, int docType, bool keepLast, EdBead*** list) {
  // An object without data has nothing to write, so the picture is answered before a temporary
  // file is made.
  if (WpBead<EdObjectBead>(wp, object)->dataLen == 0) return defaultPicture(wp, fieldStart, docType, list);
  WpTempPath temp;
  // The path goes straight into temp, which lives until the beads have been read below.
  if (const int code = WpObjectToTempDoc(wp, object, docType, &temp.path)) return code;
  return WpReadDocToBeads(wp, temp.path.c_str(), keepLast, list);
}

// Bit 5 of the inset flags asks for the last section to stay. Without a field start at that
// position the answer is false and the section is dropped.
bool keepsLastSection(WPX* wp, int fieldStart) {
  const EdFieldStartBead* f = WpFieldStartAt(wp, fieldStart);
  return f && (f->inset.insetFlags & (1u << 5));
}

}  // namespace

// Loads the file into a second WPX, hands its attribute records and then its main-flow beads over
// to wp, and tears the second WPX down again. Once the scratch instance exists there is one way
// out, so reader failures pass through the same clean-up as successes.
int WpReadDocToBeads(WPX* wp, const char* path, bool keepLastSection, EdBead*** list) {
  *list = nullptr;
  struct stat st;
  if (stat(path, &st) != 0) {
    // errno is saved first because the call that stores the path may change it. With errno 2 the
    // answer is 10254.
    const int e = errno;
    WpSetErrorBuffer(wp->errorContext, path);
    return 10252 + e;
  }
  if (st.st_size == 0) {
    WpSetErrorBuffer(wp->errorContext, path);
    return WP_INSET_ERR_EMPTY_DOC;
  }
  // The reader fills a document of its own, so wp's bead array is untouched while the file is read
  // and a refused file leaves no half-read beads in it.
  WPX* src = WpAllocGlobalStuct(wp->task, 0);
  src->magic = WPX_MAGIC;
  EdInitPooledAttrs(src);
  WpReadInfo info;
  int status = WpReadDocFile(path, src, &info);
  // The lock is released on the evidence of info alone, before the status is looked at, so a
  // failed read gives it up too.
  if (info.fileLocked) WpUnlockFile(src, &info);
  // This has to come before the scratch instance is cleaned: the beads moved below still point to
  // these attribute records.
  EdTransferPooledAttrsToWP(wp, src);
  if (status == 0) {
    // The flow's content lies strictly between flowStart and flowEnd. With flowStart 10 and
    // flowEnd 15 the beads are 11 to 14, or 11 to 13 when 14 is a section to be dropped. The test
    // against flowStart covers a flow without content.
    int last = src->flowEnd - 1;
    if (!keepLastSection && last > src->flowStart && src->beads[last]->beadClass == ED_SECTION) --last;
    // The flow's beads move over as they are: their attributes now belong to this
    // document, and the reader's storage goes with the beads whoever frees them.
    std::vector<EdBead*> beads;
    for (int i = src->flowStart + 1; i <= last; ++i) {
      beads.push_back(src->beads[i]);
      // Emptying the slot takes the bead away from the scratch instance, so the clean-up below no
      // longer finds it there.
      src->beads[i] = nullptr;
      // Numbers given in the scratch instance could repeat ones already used in wp, so each moved
      // bead draws a new one from wp's counter.
      beads.back()->beadNum = wp->nextBeadNum++;
    }
    *list = WpValueList(wp, beads.data(), int(beads.size()));
    status = -1;
  } else if (!info.errorText.empty()) {
    // Taken when the reader left a text of its own; the special status says both buffers are
    // filled. A failure without text returns the reader's status unchanged.
    WpSetErrorBuffer(wp->errorContext, path);
    WpSetErrorBuffer(wp->errorText, info.errorText.c_str());
    status = WP_INSET_TEXTS_SET;
  }
  // The order matters: both calls still work on src, so the structure itself is freed last.
  WpCleanDocStruct(src);
  WpUndoClear(src);
  TaskFree(wp->task, src);
  return status;
}

int WpBeadsFromWPDoc(WPX* wp, const char* path, EdBead*** list, bool keepLastSection) {
  return WpReadDocToBeads(wp, path, keepLastSection, list);
}
int WpBeadsFromMEDoc(WPX* wp, const char* path, EdBead*** list) { return WpReadDocToBeads(wp, path, false, list); }
int WpBeadsFromEQNDoc(WPX* wp, const char* path, EdBead*** list) { return WpReadDocToBeads(wp, path, false, list); }

int WpBeadsFromWPObject(WPX* wp, int object, int fieldStart, EdBead*** list) {
  // The type number serves twice, choosing the built-in picture when there is no data and the
  // temporary file's suffix when there is.
  return documentObject(wp, object, fieldStart, 200, keepsLastSection(wp, fieldStart), list);
}
int WpBeadsFromMEObject(WPX* wp, int object, int fieldStart, EdBead*** list) {
  return documentObject(wp, object, fieldStart, 204, false, list);
}
int WpBeadsFromEQNObject(WPX* wp, int object, int fieldStart, EdBead*** list) {
  return documentObject(wp, object, fieldStart, 207, false, list);
}

int WpObjectToTempDoc(WPX* wp, int object, int docType, std::string* path) {
  if (const int code = WpNewTempFile("wp", WpSfxFromDocType(wp, docType), path)) return code;
  const int code = WpWriteObjectBeadAsDoc(wp, object, path->c_str());
  // On a failed write the file goes at once and the path is cleared, so the caller's holder is
  // left without a name to remove.
  if (code != 0) {
    std::remove(path->c_str());
    path->clear();
  }
  return code;
}

int WpBeadsFromBuilderObject(WPX* wp, int object, int fieldStart, EdBead*** list) {
  if (WpBead<EdObjectBead>(wp, object)->dataLen == 0) return defaultPicture(wp, fieldStart, 213, list);
  // Two holders, because the conversion may leave a second file beside the one written from the
  // object; both must outlast the read at the end.
  WpTempPath temp, native;
  if (const int code = WpObjectToTempDoc(wp, object, 213, &temp.path)) return code;
  int docType = 213;
  std::string out;
  if (const int code = WpNativeFileFromLink(wp, fieldStart, temp.path.c_str(), true, &out, &docType)) return code;
  // The conversion may answer with its input path. native takes the name only when it differs, so
  // that one file does not end up in two holders.
  if (out != temp.path) native.path = out;
  return WpBeadsFromWPDoc(wp, out.c_str(), list, false);
}

int WpBeadsFromSSObject(WPX* wp, int object, int fieldStart, const char* view, EdBead*** list) {
  if (WpBead<EdObjectBead>(wp, object)->dataLen == 0) return defaultPicture(wp, fieldStart, 203, list);
  WpTempPath temp;
  if (const int code = WpObjectToTempDoc(wp, object, 203, &temp.path)) return code;
  // The field's tag is translated into the conversion program's spelling; null adds no argument.
  const char* option = WpFindFieldTag(wp, fieldStart, "-noMergeCells") ? "-nomc" : nullptr;
  return WpBeadsFromSSDoc(wp, temp.path.c_str(), view, list, option);
}

int WpBeadsFromSSDoc(WPX* wp, const char* path, const char* view, EdBead*** list, const char* option) {
  WpTempPath temp;
  if (const int code = WpNewTempFile("wp", WpSfxFromDocType(wp, 200), &temp.path)) return code;
  if (const int code = WpConvertSSToBeads(wp, path, temp.path.c_str(), view, option)) return code;
  return WpReadDocToBeads(wp, temp.path.c_str(), false, list);
}

int WpConvertSSToBeads(WPX* wp, const char* ssPath, const char* wpPath, const char* view, const char* option) {
  // Each part is one argument of the program: no shell splits or reads them.
  std::vector<std::string> args{std::string("-v") + ssPath, std::string("-w") + wpPath};
  if (view && *view) args.push_back(std::string("-V") + view);
  if (option && *option) args.push_back(option);
  // These pointers refer to the strings in args, so args must not be changed from here on. The
  // closing null ends the vector.
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  // A host without the runProgram hook is treated like a program that failed to start.
  const int pid = WpLinkHost.runProgram ? WpLinkHost.runProgram(112, argv.data()) : -1;
  if (pid <= 0) return WP_INSET_ERR_CONVERT;
  int status = 0;
  // A signal may interrupt the wait; it is then repeated, as leaving would abandon a child that is
  // still writing the document.
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return WP_INSET_ERR_CONVERT;
  // A program ended by a signal has no exit status, so it counts as a failed conversion.
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : WP_INSET_ERR_CONVERT;
  // Exit statuses are 8 bits: the program reports a missing view as 20647 % 256.
  if (code == WP_INSET_ERR_NO_VIEW % 256) {
    // Exit status 167 (20647 - 80 * 256) is turned back into the full code, with the requested
    // view as context.
    WpSetErrorBuffer(wp->errorContext, view ? view : "");
    WpSetErrorBuffer(wp->errorText, XLT("No such Chart, View or Range in SS doc"));
    return WP_INSET_ERR_NO_VIEW;
  }
  return code;
}

EdBitmapBead* WpAllocDefaultObjectBitmapBead(WPX* wp, int, int docType) {
  auto* b = static_cast<EdBitmapBead*>(EDBeadAlloc(wp, ED_BITMAP));
  b->bitmapFlags2 |= ED_BM2_BUILTIN;
  b->docType = docType;
  b->appId = WpAppTypeToAppId(WpAppTypeFromDocType(wp, docType));
  b->xScale = b->yScale = 1.0;
  return b;
}

// Options start at argument 2. An option that takes a value also consumes the next argument, so a
// comment reading "-noIcon" is not mistaken for the option; without a following argument it is
// ignored. Repeated options: the last value counts. -noIcon wins over -icon.
int WpBeadsForAudioField(WPX* wp, int fieldStart, EdBead*** list) {
  EdFieldStartBead* f = WpFieldStartAt(wp, fieldStart);
  if (!f || f->numArgs < 2) return WP_FLD_ERR_MISSING;
  std::string icon, comment;
  bool noIcon = false, haveIcon = false, haveComment = false;
  for (int k = 2; k < f->numArgs; ++k) {
    const char* a = EdFieldArg(f, k);
    const char* next = k + 1 < f->numArgs ? EdFieldArg(f, k + 1) : nullptr;
    if (std::strcmp(a, "-noIcon") == 0) noIcon = true;
    else if (std::strcmp(a, "-icon") == 0 && next) icon = next, haveIcon = true, ++k;
    else if (std::strcmp(a, "-comment") == 0 && next) comment = next, haveComment = true, ++k;
  }
  std::vector<EdBead*> beads;
  if (!haveIcon && !noIcon) {
    beads.push_back(WpAllocDefaultObjectBitmapBead(wp, fieldStart, 150));
  } else if (haveIcon && !noIcon) {
    WpUndoStart(wp, "Insert Graphics Bead");
    // Creates the graphics bead for the icon, then replaces it with a copy that holds the file's
    // bytes. If either step fails the bitmap below is still made and refers to the file by name.
    const int g = WpCreateNewGraphicsBead(wp, icon.c_str());
    int length = 0;
    char* bytes = nullptr;
    if (g && WpReadFileToBuf(wp, icon.c_str(), &length, &bytes) == 0) {
      auto* copy = static_cast<EdGraphicsBead*>(edCopyBead(wp, wp->beads[g]));
      // The length must be set before the size is normalized, and the pointer taken anew
      // afterwards, before any bytes are copied in.
      copy->dataLen = uint32_t(length);
      copy = edNormalizeGraphicsBeadSize(wp, copy);
      if (length) std::memcpy(EdBeadData(copy), bytes, size_t(length));
      edReplaceBead(wp, g, copy);
    }
    if (bytes) TaskFree(wp->task, bytes);
    WpUndoEnd(wp, "Insert Graphics Bead");
    auto* b = static_cast<EdBitmapBead*>(EDBeadAlloc(wp, ED_BITMAP));
    b->name = WpLinkName(wp, icon.c_str());
    b->xScale = b->yScale = 1.0;
    b->bitmapFlags2 |= ED_BM2_BIT6;  // the picture's source is a file
    beads.push_back(b);
  }
  if (haveComment) beads.push_back(EDBeadAllocMbText(wp, comment.c_str()));
  *list = WpValueList(wp, beads.data(), int(beads.size()));
  // Also returned for an empty list, as with -noIcon and no comment: an empty value, not a request
  // for the default picture.
  return -1;
}

// Must run while the old value still stands in the field, since the settings are read from the
// bitmap between its split and its end.
void WpRestoreFieldBitmapAttrs(WPX* wp, int fieldStart, EdBead** list, bool fromOne, int fileSource) {
  if (!list || !WpFieldStartAt(wp, fieldStart)) return;
  EdBitmapBead* fresh = nullptr;
  for (int i = fromOne ? 1 : 0; list[i]; ++i)
    if (list[i]->beadClass == ED_BITMAP) {
      fresh = static_cast<EdBitmapBead*>(list[i]);
      break;
    }
  if (!fresh) return;
  const int split = EdSearchForFieldSplit(wp, fieldStart), end = EdSearchForFieldEnd(wp, fieldStart);
  // Searches the old value alone; a missing split or an end not behind it gives 0, and the new
  // picture keeps its own settings.
  const int at = split > 0 && end > split ? EdTrySearchForBeadType(wp, split, ED_BITMAP, end) : 0;
  if (!at) return;
  const auto* old = WpBead<EdBitmapBead>(wp, at);
  // Size and scale of a built-in picture mean nothing for a real one, so settings pass between two
  // pictures of the same sort.
  if ((old->bitmapFlags2 & ED_BM2_BUILTIN) != (fresh->bitmapFlags2 & ED_BM2_BUILTIN)) return;
  const bool source = fileSource < 0 ? (old->bitmapFlags2 & ED_BM2_BIT6) != 0 : fileSource != 0;
  fresh->bitmapFlags = old->bitmapFlags;
  // Bit 6 tells where the picture comes from, so it is cut out of the old flags and set from the
  // decision above.
  fresh->bitmapFlags2 = uint8_t((old->bitmapFlags2 & ~ED_BM2_BIT6) | (source ? ED_BM2_BIT6 : 0));
  fresh->bytes[0] = old->bytes[0];
  fresh->width = old->width;
  fresh->height = old->height;
  fresh->picOrigXoffset = old->picOrigXoffset;
  fresh->picOrigYoffset = old->picOrigYoffset;
  fresh->picOrigWidth = old->picOrigWidth;
  fresh->picOrigHeight = old->picOrigHeight;
  fresh->originX = old->originX;
  fresh->originY = old->originY;
  fresh->xScale = old->xScale;
  fresh->yScale = old->yScale;
  // The new bead's own source is freed before it is overwritten, and the old one is duplicated
  // because the old bead keeps its own.
  KvTaskFreeData(wp->task, fresh->source);
  fresh->source = old->source ? KvTaskCopyData(wp->task, old->source) : 0;
}
