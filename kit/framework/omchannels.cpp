// The output manager's numbered output channels: 0 is the target's buffered
// output, 1 a named side file, 2 to 9, 11 and 12 anonymous temporary files. A
// module writes out of order through them and appends one channel to another.
#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ominternal.h"

// Slot of a channel in the handle table, or -1 for a number that is not a channel.
static int slotOf(int channel) {
  if (channel >= 1 && channel <= 9) return channel - 1;
  if (channel == 11 || channel == 12) return channel - 2;
  return -1;
}

// The files that channel 1 made in this run: name, device and inode.
struct MadeFile {
  std::string name;
  dev_t dev;
  ino_t ino;
  bool operator==(const MadeFile&) const = default;
};
static std::vector<MadeFile> gMadeSideFiles;

// The name of the side file of channel 1, for a failure's report; the other
// channels' files are temporary files of no name.
static std::string gSideName;

// A failed call on a channel's file names it (channel 1's side file, else a
// working file) with the system's reason, where the error would name the target.
static void noteChannelFile(int channel, int err) {
  VdNoteFileOfError(channel == 1 && !gSideName.empty() ? gSideName.c_str() : kWorkFileName, err);
}

static bool madeHere(const char* name, const struct stat& st) {
  return S_ISREG(st.st_mode) && std::find(gMadeSideFiles.begin(), gMadeSideFiles.end(),
                                          MadeFile{name, st.st_dev, st.st_ino}) != gMadeSideFiles.end();
}

// Opens the named side file of channel 1, empty. It is a new file, or one that
// channel 1 made earlier in the run (a writer may close it and write it anew):
// a file that was there before is never replaced, so that removing the side file
// later removes only ours.
static FILE* openSideFile(const char* name) {
  struct stat st;
  if (FILE* f = VdCreateNewFile(name)) {
    if (fstat(fileno(f), &st) == 0) gMadeSideFiles.push_back({name, st.st_dev, st.st_ino});
    return f;
  }
  if (errno != EEXIST || lstat(name, &st) != 0 || !madeHere(name, st)) return nullptr;
  int fd = open(name, O_RDWR | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, "w+");
  if (!f) close(fd);
  return f;
}

void Om_InitOutFiles() {
  gMadeSideFiles.clear();
  om.channels.current = 0;
  for (FILE*& f : om.channels.files) f = nullptr;
}

void Om_SetOutFile(int channel, const char* name) {
  int slot = slotOf(channel);
  if (channel != 0 && slot < 0) return;
  om.channels.current = channel;
  if (slot < 0 || om.channels.files[slot]) return;
  FILE* f = nullptr;
  if (channel == 1) {
    gSideName = name ? name : "";
    if (name && name[0]) f = openSideFile(name);
  } else {
    f = VdWorkFileBuffer(tmpfile());
  }
  if (!f) {
    noteChannelFile(channel, errno);
    ReportError(VD_ERR_OPEN_DST);
  }
  om.channels.files[slot] = f;
}

FILE* Om_GetOutFile(int channel) {
  int slot = slotOf(channel);
  return slot < 0 ? nullptr : om.channels.files[slot];
}

// Writes through the current channel: toTarget for channel 0, toFile with the
// channel's file otherwise (error 5 for an unopened one). False when the current
// number is not a channel: nothing is written and lastOutChar stays.
template <class ToTarget, class ToFile>
static bool putThrough(ToTarget toTarget, ToFile toFile) {
  int channel = om.channels.current;
  if (channel == 0) {
    toTarget();
    return true;
  }
  int slot = slotOf(channel);
  if (slot < 0) return false;
  FILE* f = om.channels.files[slot];
  if (!f || !toFile(f)) {
    if (f) noteChannelFile(channel, errno);
    ReportError(VD_ERR_WRITE);
  }
  return true;
}

void Om_PutOutCh(int byte) {
  if (putThrough([&] { PutOut(byte); }, [&](FILE* f) { return fputc(byte & 0xFF, f) != EOF; }))
    om.lastOutChar = uint8_t(byte);
}

// n bytes through the current channel at once, as n calls of Om_PutOutCh.
static void putBlock(const uint8_t* bytes, size_t n) {
  if (n == 0) return;
  if (putThrough([&] { PutOutBytes(bytes, n); }, [&](FILE* f) { return fwrite(bytes, 1, n, f) == n; }))
    om.lastOutChar = bytes[n - 1];
}

void Om_PutOutString(const char* text) {
  if (!text) return;
  if (putThrough([&] { PutString(text); }, [&](FILE* f) { return !text[0] || fputs(text, f) != EOF; }) &&
      text[0])
    om.lastOutChar = uint8_t(text[strlen(text) - 1]);
}

void Om_PutOutBlock(int count, const uint8_t* bytes) {
  putBlock(bytes, size_t(count & 0xFFFF));
}

void Om_PutOutShort(int order, unsigned value) {
  if (order == 1) {
    Om_PutOutCh(int(value & 0xFF));
    Om_PutOutCh(int(value >> 8 & 0xFF));
  } else {
    Om_PutOutCh(int(value >> 8 & 0xFF));
    Om_PutOutCh(int(value & 0xFF));
  }
}

void Om_PutOutLong(int order, unsigned long value) {
  for (int i = 0; i < 4; i++) {
    int shift = order == 1 ? 8 * i : 8 * (3 - i);
    Om_PutOutCh(int(value >> shift & 0xFF));
  }
}

long Om_GetOutFileLength(int channel) {
  FILE* f = Om_GetOutFile(channel);
  if (!f) return 0;
  // The seek writes what the stream holds: its failure is the file's write.
  if (fseek(f, 0, SEEK_END) != 0) return noteChannelFile(channel, errno), ReportError(VD_ERR_WRITE), 0;
  long n = ftell(f);
  if (n < 0) return ReportError(VD_ERR_READ), -1;
  return n;
}

void Om_RewindFile(int channel) {
  if (FILE* f = Om_GetOutFile(channel)) rewind(f);
}

void Om_ConcatFile(int source, int target) {
  int saved = om.channels.current;
  Om_SetOutFile(target, nullptr);
  if (source == 0) {
    ReportError(VD_ERR_WRITE);
  } else if (slotOf(source) < 0) {
    return;
  } else if (FILE* f = Om_GetOutFile(source)) {
    // The copy is bounded by the source's length at the start: a channel
    // appended to itself grows while it is read and would never reach its end.
    // Reading and appending then share one file, so each read seeks to where
    // the copy stands and each append to the end.
    long length = Om_GetOutFileLength(source);
    if (ErrType) return;
    long done = 0;
    // A channel appended to the target goes straight from file to file where it can.
    if (target == 0) {
      done = CopyToOutFile(fileno(f), 0, length);
      uint8_t last;
      if (done > 0 && pread(fileno(f), &last, 1, done - 1) == 1) om.lastOutChar = last;
    }
    static uint8_t chunk[1 << 16];
    for (bool first = true; done < length; first = false) {
      // A channel appended to another is read straight through.
      if ((first || source == target) && fseek(f, done, SEEK_SET) != 0) {
        ReportError(VD_ERR_READ);
        return;
      }
      size_t n = fread(chunk, 1, size_t(std::min<long>(length - done, long(sizeof chunk))), f);
      if (n == 0) break;
      done += long(n);
      if (source == target) fseek(f, 0, SEEK_END);
      putBlock(chunk, n);
      if (ErrType) return;
    }
  } else {
    ReportError(VD_ERR_WRITE);
  }
  Om_SetOutFile(saved, nullptr);
}

void Om_RemoveOutFile(int channel, const char* path) {
  int slot = slotOf(channel);
  if (slot < 0 || !om.channels.files[slot]) return;
  FILE* f = om.channels.files[slot];
  // Only the file that channel 1 made is removed, and only while the path still
  // names it: another file, or whatever took the name meanwhile, stays.
  struct stat made, named;
  bool ours = channel == 1 && path && path[0] && fstat(fileno(f), &made) == 0 && lstat(path, &named) == 0 &&
              madeHere(path, named) && named.st_dev == made.st_dev && named.st_ino == made.st_ino;
  VdCloseWorkFile(f);
  om.channels.files[slot] = nullptr;
  if (ours) {
    unlink(path);
    VdForgetNewFile(path);
    std::erase(gMadeSideFiles, MadeFile{path, named.st_dev, named.st_ino});
  }
}

void Om_CloseAllFiles() {
  for (int c : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12}) Om_RemoveOutFile(c, nullptr);
}
