// The event loop and autosave. Handlers other than the macro requests leave the
// event kind at 15 (nothing for the mouse handler). The autosave wait is never
// below 32767 ms, so that a busy user is not interrupted every few seconds.
#include "geloop.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "gecmds.h"
#include "gecreate.h"
#include "gedevice.h"
#include "gedoc.h"
#include "gedraw.h"
#include "gefile.h"
#include "geframe.h"
#include "gemouse.h"
#include "genotice.h"
#include "gesel.h"
#include "geshell.h"
#include "getextedit.h"
#include "getools.h"
#include "gexfer.h"
#include "grinset.h"
#include "gejava.h"
#include "geview.h"
#include "geviewport.h"
#include "grmacro.h"
#include "kvalarm.h"
#include "kvgrsvc.h"
#include "kvhostsvc.h"
#include "kvmessagebox.h"
#include "kvmsgcat.h"
#include "kvmsgq.h"
#include "kvregistry.h"
#include "kvwindow.h"
#include "ofutil.h"
#include "xlt.h"
#include "pxstate.h"

namespace {

// The low four bits of the event kind hold the kind itself. 15 tells geKernel that there is
// nothing for the mouse handler, and ge_need_autosave treats it as idle unless a drag is waiting
// at an edge.
constexpr int kNothing = 15;
constexpr int32_t kNormalTimeout = 60000, kScrollTimeout = 100, kLeastAutosaveWait = 32767;

std::string catalogue(int number) {
  char text[1024];
  getStr(number, text, sizeof text);
  return text;
}

void showError(GE* ge, int message, const char* detail) {
  const std::string text = std::string(XLT("!Error: AutoSave failed")) + " " + catalogue(message) + ":" + detail;
  textMsg(ge, text.c_str());
}

// Reads the body as 32-bit words without trusting its length: a word that is not wholly inside the
// received size reads as 0. Word 5, for example, needs a size of at least 24. The memcpy avoids
// any demand on alignment.
int32_t word(const GeEventRec* ev, size_t index) {
  int32_t v = 0;
  if ((index + 1) * 4 <= ev->size) std::memcpy(&v, ev->body + index * 4, 4);
  return v;
}

}  // namespace

void filterReset(GE*, GeEventRec* ev) {
  ev->sender = 0;
  ev->pointer &= uint8_t(~0x02);
}

// Autosave needs the option set, a file that is not read-only, a change still due for saving and a
// positive interval. Even then it waits for a quiet moment: kind 15 with no edge saved from a
// drag, or kind 0. A drag scrolling beyond the window's edge is therefore not held up by a save.
int ge_need_autosave(GE* ge, const GeEventRec* ev) {
  if (!(ge->textFlags & kGeAutosaveSet) || (ge->fileRec.flags & kGeFileReadOnly)) return 0;
  if (!(ge->taskFlags & kGeAutosaveDue) || ge->autosaveInterval <= 0) return 0;
  const int kind = ev->kind & 0x0F;
  return kind == kNothing ? ev->savedEdges == 0 : kind == 0;
}

void ge_start_autosave_timer(GE* ge, const GeEventRec* ev) {
  if (ge_need_autosave(ge, ev)) ge->lastBackupTime = KvGetTimeVal();
}

// The interval and the backup time are in seconds, the result in milliseconds. With a normal
// timeout of 60000, 45 seconds left give 45000, while 10 seconds left, or a time already past,
// give 32767. The 64-bit sum keeps the multiplication by 1000 from overflowing.
void ge_set_autosave_timer(GE* ge, GeEventRec* ev) {
  if (!ge_need_autosave(ge, ev)) return;
  const int64_t left = (int64_t(ge->autosaveInterval) + ge->lastBackupTime - KvGetTimeVal()) * 1000;
  const int64_t normal = ev->timeout < 0 ? INT32_MAX : ev->timeout;
  ev->autosaveTimeout = int32_t(std::max<int64_t>(kLeastAutosaveWait, std::min(normal, left)));
}

// The comparison is strict: with an interval of 300, a backup 300 seconds old has not expired, one
// 301 seconds old has.
int ge_autosave_timer_expired(GE* ge) { return ge->autosaveInterval < KvGetTimeVal() - ge->lastBackupTime; }

// Returns 1 when a save was attempted, whether or not it succeeded, and 0 when none was wanted
// yet; doTimeOut takes 1 to mean that this time-out is used up. The backup time and the due flag
// change only after a successful save, so a failed one stays due and is tried again.
int ge_autosave(GE* ge, const GeEventRec* ev) {
  if (!ge_need_autosave(ge, ev) || !ge_autosave_timer_expired(ge)) return 0;
  char backup[1100];
  const int made = KvMakeBackupFile(ge->fileRec.path, backup, sizeof backup);
  if (made != 0) {
    // Without a backup name no later attempt would do better, so autosave is switched off for this
    // graphic and the error appears once instead of at every time-out.
    ge->textFlags &= uint8_t(~kGeAutosaveSet);
    showError(ge, 23608, AtempDir());
    return 1;
  }
  // The request carries the backup's path with the document's own class, so ge->fileRec keeps
  // naming the user's file.
  GeFileRec request{};
  request.path = backup;
  request.docClass = ge->fileRec.docClass;
  textMsg(ge, XLT("?tAutoSaving to backup file..."));
  // The backup is made owner-only before anything is written into it, and must
  // exist to be locked.
  if (const int fd = open(backup, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR); fd >= 0) {
    // The mode given to open counts only when the file is created. A backup left from before keeps
    // its old mode until this call.
    fchmod(fd, S_IRUSR | S_IWUSR);
    close(fd);
  }
  int already = 0;
  // Nothing is written when the lock fails or the file was locked already; the document then stays
  // due for autosave.
  if (AFTaskLockFile(backup, ge->pid, &already, 1) == 0 && !already) {
    const int code = gr_save_doc(ge, &request, 1, 1);
    if (code != 0) {
      showError(ge, code, backup);
      textMsg(ge, nullptr);
    } else {
      // The codec writes a new file in the backup's place: it is made owner-only too.
      chmod(backup, S_IRUSR | S_IWUSR);
      ge->lastBackupTime = KvGetTimeVal();
      textMsg(ge, XLT("?tAutoSave done"));
      ge->backupFlags |= kGeBackupWritten;
      ge->taskFlags &= uint8_t(~kGeAutosaveDue);
    }
    AFTaskUnlockFile(backup, ge->pid, 0);
  }
  textMsg(ge, nullptr);
  return 1;
}

// Returns 1 on a time-out and 0 when a message came. The wait is 100 ms while a drag scrolls
// (autoScroll other than 32767), else 60000 ms. The autosave wait can only shorten it, and being
// at least 32767 it never slows the scrolling.
int geGetMessage(GE* ge, GeEventRec* ev) {
  int32_t wait = ev->autoScroll != 32767 ? kScrollTimeout : kNormalTimeout;
  ev->timeout = wait;
  if (ge_need_autosave(ge, ev)) {
    ge_set_autosave_timer(ge, ev);
    wait = std::min(wait, ev->autosaveTimeout);
  }
  size_t length = 0;
  const int got = KvTimedGetMessage(ge->pid, wait, &ev->type, ev->body, sizeof ev->body, &length);
  // The reported length is cut to the body's size, because the handlers use ev->size as the bound
  // for what they read.
  ev->size = got ? std::min(length, sizeof ev->body) : 0;
  // A time-out must not keep the type of an earlier message: geKernel skips the mouse handler for
  // KV_MES_XEVENT, and the drag step set up by doTimeOut would be lost.
  if (!got) ev->type = 0;
  while (ge->shellFlags & kGeShellReading) KvSleepMilliseconds(0);
  return got ? 0 : 1;
}

// Autosave comes first; only when it did nothing may a drag go on. The kind becomes 2 for a drag
// step, which geKernel then gives to the mouse handler, or 15 for nothing. The upper four bits of
// the kind are kept in both cases.
void doTimeOut(GE* ge, GeEventRec* ev) {
  const bool saved = ge_autosave(ge, ev);
  if (!saved && !(ge->modeFlags & kGeModePixels) && ev->autoScroll != 32767 && ev->savedEdges) {
    // The pointer rests beyond an edge: the drag goes on from that edge.
    GeMouse m{ev->mouse, ev->mouseFlags};
    // Bits 8 and 2 put the pointer on the left and right edge, 4 and 1 on the top and bottom. Bits
    // combine: 12 (8 + 4) puts it in the top left corner, and a coordinate without a bit keeps its
    // last value.
    if (ev->savedEdges & 8) m.at.x = ge->winRect[0];
    if (ev->savedEdges & 2) m.at.x = ge->winRect[2];
    if (ev->savedEdges & 4) m.at.y = ge->winRect[1];
    if (ev->savedEdges & 1) m.at.y = ge->winRect[3];
    ge->dragPoint = grExtractMousePosition(ge, &m);
    ev->edges = ev->savedEdges;
    ev->kind = uint8_t((ev->kind & 0xF0) | 2);
    return;
  }
  ev->kind = uint8_t((ev->kind & 0xF0) | kNothing);
}

// The rectangle comes as x, y, width, height and is turned into corners: 10, 20, 100, 50 becomes
// 10, 20, 110, 70. Pixel editing repaints through its own routine and returns early.
void doSysRegen(GE* ge, const int32_t* rect) {
  if (PixedState* px = pxStateOf(ge)) {
    PXdrawDamagedWindow(ge, px, rect[0], rect[1], rect[0] + rect[2], rect[1] + rect[3]);
    ge->shellFlags |= kGeShellExposed;
    return;
  }
  if (ge->activeText) geSnapshotTextEdit(ge, 0);
  const int32_t r[4] = {rect[0], rect[1], rect[0] + rect[2], rect[1] + rect[3]};
  gsetClip(ge, r);
  rePicture(ge, 1, r);
  // The clip must go back to the whole window, or later drawing would stay confined to the exposed
  // part.
  gsetClip(ge, ge->winRect);
  ge->shellFlags |= kGeShellExposed;
}

// The new size is stored first, since the view rectangle, the clip and the scroll bars are all
// derived from it. A view rectangle that was given explicitly is left alone.
void doSysConfig(GE* ge, int widthPixels, int heightPixels) {
  grUpdateWindowSize(ge, widthPixels, heightPixels);
  // The window's own graphic draws into all of it: a work area grown by a bar going
  // away (or the shell's resizing) is painted to its new edges when it is exposed.
  if (!ge->viewRectGiven) std::memcpy(ge->viewRect, ge->winRect, sizeof ge->viewRect);
  gsetClip(ge, ge->winRect);
  if (PixedState* px = pxStateOf(ge)) {
    PXdoSize(ge, px, 0);
  } else {
    newScrollBars(ge, 0, 0);
    if (ge->zoomToFit) {
      grZoomToFit(ge, 0, 0);
      // Fitting changes the zoom, so the bars set just before no longer match and are set again.
      newScrollBars(ge, 0, 0);
      geModifyWin(ge);
    }
  }
  geSetPointerCursor(ge);
}

// The key travels to doText through the first body byte of ge->ev, so only the low eight bits
// count: 321 arrives as 65. Any mode or polyline in progress is ended first, and the text cursor
// starts at the last pointer position. Ignored during pixel editing.
void doKeyboardEv(GE* ge, int character) {
  if (ge->modeFlags & kGeModePixels) return;
  killMode(ge);
  doPoly(ge, 4);
  ge->textCursor[0] = ge->lastPointer.x;
  ge->textCursor[1] = ge->lastPointer.y;
  ge->ev.body[0] = uint8_t(character);
  doText(ge, 3);
  GEnotifyOnNewMark(ge);
}

void doSysDrop(GE* ge, const GeSysEvent* drop) {
  if (ge->modeFlags & kGeModePixels || !drop) return;
  if (drop->dropFlag) {
    killMode(ge);
    doPoly(ge, 4);
    ge->textCursor[0] = ge->lastPointer.x;
    ge->textCursor[1] = ge->lastPointer.y;
    // The text arrives character by character, never past its buffer.
    for (size_t i = 0; i < sizeof drop->text && drop->text[i]; i++) {
      // This overwrites the graphic's event body, which is why geDispatch passes a copy of the
      // drop: the text being read cannot change under the loop.
      ge->ev.body[0] = uint8_t(drop->text[i]);
      doText(ge, 3);
    }
    GEnotifyOnNewMark(ge);
    return;
  }
  // A file: linked as an inset of the current page at the printable area's origin.
  const std::string file(drop->text, strnlen(drop->text, sizeof drop->text));
  if (file.empty()) return;
  KelData args = KvMakeArray(4);
  args = KvAddStrToArray(args, 0, file.c_str());
  args = KvWriteArray(args, 1, KV_NULL);
  args = KvWriteArray(args, 2, KV_NULL);
  args = KvAddIntToArray(args, 3, 0);
  // The count is compared after the call, so that a link that reported no error but added nothing
  // is not mistaken for a new inset.
  const int before = ge->linkCount;
  KelData result = KV_NULL;
  char* error = grLinkToInset(ge, args, &result);
  KvFreeData(args);
  KvFreeData(result);
  if (error) {
    gfree(ge, error);
    return;
  }
  if (ge->linkCount == before) return;
  const GroupData* g = geMembers(ge->paintList);
  // The new inset is looked for as the last member of the paint list; anything of another kind
  // there is left untouched.
  thing* t = g && g->count > 0 ? g->members[g->count - 1] : nullptr;
  if (!t || t->kind != INSET) return;
  const auto* d = static_cast<InsetData*>(t->data);
  // The shift that brings the inset's corner to the page origin: an origin of 1440 and a left edge
  // of 300 give dx 1140.
  const int dx = ge->pageOriginX - d->area.left, dy = ge->pageOriginY - d->area.top;
  if (dx || dy) {
    // Hidden before it moves, while its old place is still known, and drawn only after its extents
    // are computed anew. Without a window the thing is only moved.
    if (ge->shell) hidePart(ge, t);
    shiftThing(ge, t, dx, dy);
    calcExtents(ge, t);
    if (ge->shell) {
      drawPart(ge, t, 0);
      doPicture(ge, 0);
    }
  }
  GEnotifyOnNewMark(ge);
}

void doMenubar(GE* ge, const GeEventRec* ev) {
  // The macro's name fills the body up to its first zero, never past the body.
  const char* body = reinterpret_cast<const char*>(ev->body);
  const std::string name(body, strnlen(body, std::min(ev->size, sizeof ev->body)));
  if (name.empty() || name[0] == ' ') {
    SuperMessage(XLT("!No macro to run"));
  } else {
    KelData args = KvMakeArray(0);
    char error[256] = "";
    if (KelbNewTask(name.c_str(), args, error, sizeof error) != 0 && error[0]) SuperMessage(error);
    KvFreeData(args);
  }
  KvMessageAbsorbed();
  GEnotifyOnNewMark(ge);
}

// A field the message is too short for keeps its default: under 4 bytes the kind is -1 and matches
// nothing, and under 1044 bytes the word at 1040 counts as 0.
void doGeWinXferMesaage(GE* ge, const uint8_t* body, size_t size) {
  int32_t kind = -1, real = 0;
  if (size >= 4) std::memcpy(&kind, body, 4);
  if (size >= 1044) std::memcpy(&real, body + 1040, 4);
  if (kind == 2) {
    selectionPaste(ge);
  } else if (kind == 3 && real == 0) {
    geSelectionLost(ge);
    setPalette(ge, 2);
  }
  GEnotifyOnNewMark(ge);
  if (!ge->activeText && (ge->modeFlags & kGeModePath)) {
    killMode(ge);
    textMsg(ge, nullptr);
  }
  geSetPointerCursor(ge);
}

// Only the sync and async requests put another kind in place of 15 here. A window event handled by
// geWindowEvent returns early, so that the kind left there is not overwritten with 15.
int geDispatch(GE* ge, GeEventRec* ev) {
  filterReset(ge, ev);
  int kind = kNothing;
  switch (ev->type) {
    case kGeMesNotice:
    case kGeMesNotice2: {
      GeFileNotice n{};
      // At most the notice's size is copied into a zeroed record, so a short message leaves the
      // remaining fields 0; the path is then ended by force.
      std::memcpy(&n, ev->body, std::min(ev->size, sizeof n));
      n.path[sizeof n.path - 1] = 0;
      doSCAC(ge, &n);
      GEnotifyOnNewMark(ge);
      break;
    }
    case kGeMesProfile:
      // The key's name at byte 24 when the word at byte 20 is 0.
      if (word(ev, 5) == 0 && ev->size > 24) {
        // The name ends at its first zero, at the message's end or at byte 128, whichever comes
        // first, so it has at most 104 characters.
        std::string key(reinterpret_cast<const char*>(ev->body + 24), strnlen(reinterpret_cast<const char*>(ev->body + 24), std::min<size_t>(ev->size, 128) - 24));
        GEFetchProfile(ge, key.c_str());
      }
      break;
    case kGeMesKey:
      doKeyboardEv(ge, word(ev, 0));
      break;
    case kGeMesSync:
      kind = GETalkToSyncKel(ge, word(ev, 0)) & 0x0F;
      GEnotifyOnNewMark(ge);
      break;
    case kGeMesAsync:
      kind = GETalkToASyncKel(ge, word(ev, 0), ev->body, int(ev->size)) & 0x0F;
      GEnotifyOnNewMark(ge);
      break;
    case kGeMesSystem: {
      GeSysEvent e{};
      std::memcpy(&e, ev->body, std::min(ev->size, sizeof e));
      e.text[sizeof e.text - 1] = 0;
      if (e.event == 2) doSysRegen(ge, e.values);
      else if (e.event == 3) doSysConfig(ge, e.values[0], e.values[1]);
      else if (e.event == 5) doSysDrop(ge, &e);
      break;
    }
    case kGeMesXfer: {
      uint8_t body[kGeMesBody] = {};
      const size_t n = std::min(ev->size, sizeof body);
      std::memcpy(body, ev->body, n);
      doGeWinXferMesaage(ge, body, n);
      break;
    }
    case kGeMesMenu:
      doMenubar(ge, ev);
      break;
    case kGeMesScroll:
      if (pxStateOf(ge))
        PXdoThumb(ge, word(ev, 0), word(ev, 2), word(ev, 1), word(ev, 3));
      else
        doThumb(ge, word(ev, 0), word(ev, 2), word(ev, 1), word(ev, 3));
      break;
    case kGeMesPointer: {
      GeMouse m{{word(ev, 0), word(ev, 1)}, 0};
      ge->lastPointer = grExtractMousePosition(ge, &m);
      // A plain pointer report is no drag beyond an edge, so the current edges are cleared.
      ev->edges = 0;
      geSetPointerCursor(ge);
      break;
    }
    case KV_MES_XEVENT:
      // A mouse action ran the mouse handler already and left its kind.
      if (geWindowEvent(ge, ev)) return ev->kind & 0x0F;
      break;
    default:
      break;
  }
  // Only the low four bits change: 0x30 with kind 15 becomes 0x3F.
  ev->kind = uint8_t((ev->kind & 0xF0) | (kind & 0x0F));
  return kind;
}

int getEvent(GE* ge, GeEventRec* ev) {
  const int timedOut = geGetMessage(ge, ev);
  // Once quitting is set, the message just fetched is dropped and the mouse handler gets nothing
  // to do.
  if (ge->exitFlags & kGeExitQuit) {
    ev->kind = uint8_t((ev->kind & 0xF0) | kNothing);
  } else if (timedOut) {
    doTimeOut(ge, ev);
  } else {
    geDispatch(ge, ev);
  }
  return ev->kind & 0x0F;
}

// One turn of the loop: wait, dispatch or time out, run the mouse handler if a kind is left, then
// flush what was drawn for a remote client. The flush comes last so that it covers the drawing of
// all the steps before it.
void geKernel(GE* ge, GeEventRec* ev) {
  getEvent(ge, ev);
  // A mouse action already ran the handler itself; only a time-out's step is left.
  if ((ev->kind & 0x0F) != kNothing && ev->type != KV_MES_XEVENT) geMouseHandler(ge, ev);
  gJavaFlushIfDrawn(ge);
}
