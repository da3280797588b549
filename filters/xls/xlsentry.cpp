// The Excel filter's entry and its record loop. The entry binds the host's
// callbacks, opens the workbook stream of the compound file, tells the version from
// the first BOF record and runs the loop, which reads each record (joining the
// CONTINUE bodies of the records that need them) and hands it to the handler of
// the file's version. The conversion's state lives only for one call.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "kvbytes.h"
#include "ofruntime.h"
#include "xlsdump.h"
#include "xlsstate.h"
#include "xlt.h"

XlsChartReaderFn XlsChartReader = nullptr;

namespace {

typedef void (*DirFunc)(char** dir);
typedef int (*WcslenFunc)(const char16_t* s);
typedef int (*WcstosbsFunc)(char* dst, const char16_t* src, int count);

constexpr int XLS_FIRST_RECORD_LIMIT = 4096;

std::string hostText(OleGenericFunc f) {
  if (!f) return "";
  char* text = nullptr;
  reinterpret_cast<DirFunc>(f)(&text);
  std::string s = text ? text : "";
  std::free(text);
  return s;
}

// A path of the host in bytes; false when the host has no byte for one of its
// characters.
bool bytePath(const char16_t* path, std::string* out) {
  if (!path || !OFEXPORT_wcslen || !OFEXPORT_wcstosbs) return false;
  const int n = reinterpret_cast<WcslenFunc>(OFEXPORT_wcslen)(path);
  if (n < 0) return false;
  std::string s(size_t(n) + 1, '\0');
  const int done = reinterpret_cast<WcstosbsFunc>(OFEXPORT_wcstosbs)(s.data(), path, n);
  if (done < 0) return false;
  s.resize(size_t(done));
  *out = std::move(s);
  return true;
}

void logVersion() {
  const std::string title = XLT("MS Excel filter");
  XlsLog((title + " " + kvxls_program_version).c_str());
  XlsLog((title + " " + kvxls_build_machine).c_str());
}

// Reads records up to the EOF that ends the substream whose BOF was just read,
// nested substreams included.
void skipSubstream(XlsFilterState* st) {
  int depth = 1;
  while (depth > 0) {
    uint16_t length = 0;
    const int type = ReadRecHeader_5(st->stream, &length, nullptr, st);
    if (type == -1) return;
    const int number = XlsReduceRecord(type & 0xFFFF);
    if (number == 0x0009) ++depth;
    if (number == 0x000A) --depth;
    SeekOle(st->stream, long(length), 1);
  }
}

// A chart substream: a chart sheet over columns 0 to 8 and rows 0 to 21, or the
// chart of the OBJ record before it at that object's place. Without the chart
// reader (the import program, which reads charts its own way) the chart and its
// records are passed over and reported once; a chart sheet still counts as a sheet.
int chartBOF(XlsFilterState* st) {
  XLS_Palette_Defined(st);
  XLS_Typefaces_Defined(st);
  const bool sheet = !st->inSheet;
  if (sheet) XlsLog(XLT("Found Excel Chart Sheet"));
  if (!XlsChartReader) {
    if (!st->chartReported) {
      st->chartReported = true;
      ErrorMessage(XLT("Charts are not converted; the workbook's charts are left out."), nullptr, -1, -1, -1);
    }
    skipSubstream(st);
  } else if (sheet) {
    XlsChartReader(0, 0, 0, 0, 8, 0, 21, 0, st->sheet, st);
  } else {
    const int32_t* c = st->chartCells;
    const double* o = st->chartOffsets;
    if (st->chartAnchorPending) XlsChartReader(c[0], o[0], c[1], o[1], c[2], o[2], c[3], o[3], st->sheet, st);
    else XlsChartReader(0, 0, 0, 0, 0, 0, 0, 0, st->sheet, st);
  }
  if (sheet && st->sheet == st->activeSheet) {
    // An embedded workbook whose active sheet is a chart shows the chart's cells.
    st->oleSizeSeen = 0;
    st->gridLines = 0;
    XlsWriteOleView(st, st->sheet, 0, 0, 21, 8);
  }
  if (sheet) ++st->sheet;
  st->chartAnchorPending = false;
  return 0;
}

int bof(const unsigned char* body, int length, XlsFilterState* st) {
  const int type = KvByteReader(body, size_t(length)).le16At(2);
  if (type == 0x0020) return chartBOF(st);
  if (st->sheet >= 0) st->inSheet = true;
  return 0;
}

}  // namespace

int XlsReduceRecord(int number) {
  if (number & 0x0200) return number - 0x0200;
  if (number & 0x0400) return number - 0x0400;
  if (number & 0x0800) return number - 0x0800;
  return number;
}

int XlsRunHandler(XlsRecHandler handler, const unsigned char* body, int length, XlsFilterState* st) {
  try {
    return handler(body, length, st);
  } catch (const KvByteError&) {
    return 1;
  }
}

int xls_5_BOF(const unsigned char* body, int length, XlsFilterState* st) { return bof(body, length, st); }
int xls_8_BOF(const unsigned char* body, int length, XlsFilterState* st) { return bof(body, length, st); }

int xls_5_EOF(const unsigned char*, int, XlsFilterState* st) {
  if (st->inSheet) XLS_5_WriteViewInfo(st);
  // At the globals' end the sheets are known: a chart sheet names its own view
  // when it is the active one.
  if (st->sheet < 0 && !st->chartSheet && st->oleSizeSeen)
    XlsWriteOleView(st, st->activeSheet, st->oleColumns[0], st->oleRows[0], st->oleColumns[1], st->oleRows[1]);
  ++st->sheet;
  st->inSheet = false;
  // Protection belongs to the sheet that ends here.
  st->sheetProtected = 0;
  st->externSheets.clear();
  return 0;
}

// The end of a BIFF3 or BIFF4 worksheet: its view section.
int xls_EOF(const unsigned char*, int, XlsFilterState* st) {
  XLSWriteViewInfo(st);
  ++st->sheet;
  return 0;
}

int xls_TEMPLATE(const unsigned char*, int, XlsFilterState*) {
  XlsLog(XLT("This file is an Excel Template"));
  return 0;
}

int xls_FILEPASSWORD(const unsigned char*, int, XlsFilterState* st) {
  FATAL_ERROR(0, XLT("File is password protected.  Unable to open"));
  // Nothing after FILEPASS can be read: the workbook is not converted.
  st->stopped = true;
  st->refused = true;
  return 0;
}

int xls_EXTERNCOUNT(const unsigned char* body, int length, XlsFilterState* st) {
  st->externCount = KvByteReader(body, size_t(length)).le16At(0);
  st->externSheetCount = 0;
  return 0;
}

int xls_EXTERNSHEET(const unsigned char* body, int length, XlsFilterState* st) {
  ++st->externSheetCount;
  if (st->externSheetCount > 1535) return 1;
  st->externSheetPresent = 1;
  const int n = std::min<int>(KvByteReader(body, size_t(length)).u8At(0), length - 1);
  std::string name(reinterpret_cast<const char*>(body + 1), size_t(n));
  std::string text;
  if (!name.empty() && name[0] != 0 && name[0] != 1 && name[0] != 2) {
    text = name;
    for (char& c : text)
      if (c == 3) c = '|';
  } else if (!name.empty() && name[0] == 1) {
    XlsDecodeExtSheet(name.substr(1), &text, 0);
  }
  if (st->externSheets.size() < size_t(st->externSheetCount)) st->externSheets.resize(size_t(st->externSheetCount));
  st->externSheets[size_t(st->externSheetCount) - 1].push_back(text);
  return 0;
}

int xls_8_SUPBOOK(const unsigned char* body, int length, XlsFilterState* st) {
  const KvByteReader r(body, size_t(length));
  const int sheets = r.le16At(0);
  XlsSupBook book;
  const int marker = r.le16At(2);
  if (length == 4 && marker == 0x0401) {
    st->supBooks.push_back(book);  // this workbook
    return 0;
  }
  if (length == 4 && marker == 0x3A01) {
    book.addIn = true;
    st->supBooks.push_back(book);
    return 0;
  }
  size_t pos = 2, used = 0;
  book.name = xls_8_decode_unicode(body + pos, size_t(length) - pos, &used, st);
  pos += used;
  // A path's first character tells how it is encoded; the name is the rest.
  if (!book.name.empty() && book.name[0] == 1) {
    const std::string encoded = book.name.substr(1);
    XlsDecodeSupBook(encoded, &book.name);
  } else if (!book.name.empty() && book.name[0] == 2) {
    book.name.erase(0, 1);
  }
  for (int i = 0; i < sheets && pos < size_t(length); ++i) {
    book.sheetNames.push_back(xls_8_decode_unicode(body + pos, size_t(length) - pos, &used, st));
    pos += used;
  }
  st->supBooks.push_back(std::move(book));
  return 0;
}

int xls_8_EXTERNSHEET(const unsigned char* body, int length, XlsFilterState* st) {
  KvByteReader r(body, size_t(length));
  const int count = r.le16();
  st->externSheets8.clear();
  // The entries the body holds, whatever its count says.
  for (int i = 0; i < count && r.remaining() >= 6; ++i) {
    const uint16_t book = r.le16(), first = r.le16(), last = r.le16();
    st->externSheets8.push_back({book, first, last});
  }
  return 0;
}

int xls_Nothing(const unsigned char*, int, XlsFilterState*) { return 0; }
int xls_Ignored(const unsigned char*, int, XlsFilterState*) { return 1; }

int GetXL5BOF(OleHandle*, int* type, XlsFilterState* st) {
  st->biff5 = 1;
  *type = 0;
  uint16_t length = 0;
  if (ReadRecHeader_5(st->stream, &length, nullptr, st) == -1) return -1;
  if (length < 4 || length > XLS_FIRST_RECORD_LIMIT) return -1;
  unsigned char body[XLS_FIRST_RECORD_LIMIT];
  if (ReadOle_NR(st->stream, length, body) != int(length)) return -1;
  const KvByteReader r(body, length);
  const int version = r.le16At(0);
  *type = r.le16At(2);
  if (version == 0x0600) st->biff8 = 1;
  return version;
}

int XLSToKv(int version, XlsFilterState* st) {
  std::vector<unsigned char> buffer(8228);
  st->sheet = (st->biff3 || st->biff4) ? 0 : -1;
  while ((st->biff5 || st->biff4 || st->biff3) && !st->stopped) {
    if (st->sheet >= st->sheetCount) break;
    uint16_t length = 0;
    const int type = ReadRecHeader_5(st->stream, &length, nullptr, st);
    if ((type & 0xFFFF) == 0xFFFF) break;
    const int number = XlsReduceRecord(type & 0xFFFF);
    st->pieceEnds.clear();
    uint32_t total = length;
    if (buffer.size() < total) buffer.resize(total);
    if (length && ReadOle_NR(st->stream, length, buffer.data()) != int(length)) break;
    st->pieceEnds.push_back(total);
    bool shortRead = false;
    if (number == 0x00FC || number == 0x00EB) {
      for (;;) {
        const long at = TellOle(st->stream);
        uint16_t more = 0;
        const int next = ReadRecHeader_5(st->stream, &more, nullptr, st);
        if (next == -1 || (next & 0xFFFF) != 0x003C) {
          SeekOle(st->stream, at, 0);
          break;
        }
        if (buffer.size() < total + more) buffer.resize(total + more);
        if (more && ReadOle_NR(st->stream, more, buffer.data() + total) != int(more)) {
          shortRead = true;
          break;
        }
        total += more;
        st->pieceEnds.push_back(total);
      }
    }
    if (shortRead) break;
    if (number >= XLS_RECORD_ROWS) continue;
    const XLSRecInfo& row = st->records[size_t(number)];
    const uint32_t position = uint32_t(TellOle(st->stream));
    if (row.progress && st->lastProgress != row.progress) {
      XlsReportStatus(position, 0, XLT(row.progress));
      st->lastProgress = row.progress;
      st->lastProgressPosition = position;
    }
    if (position > st->lastProgressPosition + 15000) {
      XlsReportStatus(position, 0, nullptr);
      st->lastProgressPosition = position;
    }
    XlsRecHandler handler = version == 8 ? row.biff8 : version == 5 ? row.biff5 : (version == 3 || version == 4) ? row.biff34 : nullptr;
    if (handler) XlsRunHandler(handler, buffer.data(), int(total), st);
  }
  // Trailing bytes after the last sheet are never read; a stream that runs out
  // before that lost the sheets still to come.
  return st->stopped || st->sheet >= st->sheetCount ? 0 : 1;
}

extern "C" int kvxls_main(const char16_t* in, const char16_t* out, const ofShlibFuncInfo* table) {
  LoadOleExportFuncsC(table);
  ofXLTInit();
  logVersion();
  XlsFilterState* st = new (std::nothrow) XlsFilterState;
  if (!st) {
    FATAL_ERROR(1, XLT("Failed to allocate enough memory"));
    return 1;
  }
  int status = 1;
  const char* failure = nullptr;
  try {
    init_globals(st);
    XLSInitStructs(st);
    Init_PTG_LEN(st);
    Init_FNDEFXLS(st);
    st->systemDir = hostText(OFEXPORT_OleGetSystemDir);
    st->displayName = hostText(OFEXPORT_OleGetDisplayName);
    std::string inPath, outPath;
    if (!bytePath(in, &inPath) || !bytePath(out, &outPath)) {
      FATAL_ERROR(0, XLT("File name cannot be converted"));
      delete st;
      return 1;
    }
    // An input that cannot be read is said with the system's reason, and no dump
    // is begun for it.
    if (const int err = KvInputRefusal(inPath.c_str())) {
      FATAL_ERROR(0, (inPath + ": " + std::strerror(err)).c_str());
      delete st;
      return 1;
    }
    st->stream = OpenOle(inPath.c_str(), 0, "Workbook");
    if (!st->stream) st->stream = OpenOle(inPath.c_str(), 0, "Book");
    if (!st->stream) {
      FATAL_ERROR(0, (inPath + ": " + XLT("Not an Excel Workbook")).c_str());
      delete st;
      return 1;
    }
    st->out = Aopenfile(outPath.c_str(), &st->output);
    if (!st->out) {
      FATAL_ERROR(0, (std::string(XLT("Could not create the output file")) + " " + outPath + ": " +
                      std::strerror(errno)).c_str());
      CloseStream(st->stream);
      delete st;
      return 1;
    }
    ARealName(st->out, inPath.c_str());
    int type = 0, cut = 0;
    const int version = GetXL5BOF(st->stream, &type, st);
    st->streamSize = OleGetStreamSize(st->stream);
    SeekOle(st->stream, 0, 0);
    if (version != 0 && version != 0x0500 && version != 0x0580 && version != 0x0600) {
      failure = "Unsupported Excel File.";
    } else if (type == 0x0005) {
      if (version == 0x0500 || version == 0x0580) {
        st->biff5 = 1;
        XlsLog(XLT("Found Excel 5.0/95 File."));
        cut = XLSToKv(5, st);
      } else if (version == 0x0600) {
        XlsLog(XLT("Found Excel 97/2000 File."));
        st->biff5 = st->biff8 = 1;
        cut = XLSToKv(8, st);
      }
    } else if (type == 0x0010) {
      // A worksheet of BIFF3 or BIFF4, told by the number of its BOF record: one
      // sheet, read with the older layouts.
      // (A BIFF5 worksheet stream stops before its first record.)
      uint16_t length = 0;
      const int bof = ReadRecHeader_5(st->stream, &length, nullptr, st) & 0xFFFF;
      SeekOle(st->stream, 0, 0);
      if (bof == 0x0409) st->biff4 = 1;
      else st->biff3 = 1;
      if (bof == 0x0209 || bof == 0x0409) {
        st->biff5 = 0;
        st->sheetCount = 1;
      }
      cut = XLSToKv(st->biff4 ? 4 : 3, st);
    } else if (type == 0x0020) {
      failure = "Excel Chart Import Not Supported...";
    } else if (type == 0x0040) {
      failure = "Excel Macro Import Not Supported...";
    } else if (type == 0x0100) {
      failure = "Excel Workspace Import Not Supported...";
    } else {
      failure = "Unsupported Excel File.";
    }
    // A workbook that is not converted leaves the old output as it was.
    if (failure || st->refused) {
      KvSafeAbort(&st->output);
      st->out = nullptr;
      if (failure) FATAL_ERROR(0, XLT(failure));
      status = 1;
    } else {
      // A stream that breaks off fails the run, though the part read is written.
      if (cut) FATAL_ERROR(0, XLT("The workbook stream ends before its last sheet does; the part read is written."));
      XlsReportStatus(st->streamSize, 0, nullptr);
      const int err = closefile(st->out, &st->output);
      st->out = nullptr;
      if (err) FATAL_ERROR(0, (outPath + ": " + std::strerror(err)).c_str());
      status = cut || err ? 1 : 0;
    }
  } catch (const XlsOutOfMemory&) {
    status = 2;
  } catch (const std::bad_alloc&) {
    status = 2;
  }
  if (status == 2) {
    FATAL_ERROR(1, XLT("Failed to allocate enough memory"));
    status = 1;
  }
  if (st->out) KvSafeAbort(&st->output);
  if (st->stream) CloseStream(st->stream);
  delete st;
  return status;
}
