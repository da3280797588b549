// The entry of sheetimp: the two modes, the command line, the choice of reader, the
// fatal exit and the messages to the asking spreadsheet. Every end of an import,
// normal or fatal, leaves through SheetsExit up to the mode's entry, so the cell
// cache and the dump are closed on every path.
#include "sheetimp.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "codepage.h"
#include "impdump.h"
#include "lotform.h"
#include "lotread.h"
#include "imputil.h"
#include "kvclient.h"
#include "kvsafefile.h"
#include "kvsvcmain.h"
#include "kvusage.h"
#include "rpcclient.h"
#include "strfl.h"
#include "xlsread.h"
#include "xlsdump.h"
#include "xlt.h"

namespace imp {

int SheetImpStandAlone = 0;
int SSBackGroundMode = 0;
int SheetImpChannel = -1;
int FormulaFlag = 0;
KelData ErrorP = KV_NULL;
int QuietMode = 0;
int KvSyncWrite = 0;
std::string ErrorFile, ChartFile, Pellumname, WholeDocNamedRange;
bool er_pend = false;
char erstr[200];
CurCell curcell;
int LastRow = 0, LastCol = 0;
int linecount = 0;

void SylkToPelluma(const char* file);
void DifToPelluma(const char* file);

namespace {

constexpr int kNormalEnd = -156;
constexpr int kInputName = 2048;

// A signal that arrived; the run ends at the next progress point.
volatile sig_atomic_t pendingSignal = 0;

void onSignal(int sig) {
  if (sig == SIGSEGV || sig == SIGILL || sig == SIGFPE || sig == SIGBUS || sig == SIGABRT) {
    // The program cannot go on after a fault: say so and end at once.
    static const char text[] = "sheetimp: Unrecoverable Error\n";
    ssize_t ignored = write(2, text, sizeof text - 1);
    (void)ignored;
    _exit(1);
  }
  pendingSignal = sig;
}

void checkSignal() {
  if (const int sig = pendingSignal) {
    pendingSignal = 0;
    char text[64];
    std::snprintf(text, sizeof text, XLT("Unrecoverable Error: %d"), sig);
    EXIT(-1, text);
  }
}

struct Progress {
  long last = 0, next = 0;
} lineProgress, recordProgress;

// A progress message at about every 5 % of the input and once at its end.
void reportAt(Progress& pr, long position, long size) {
  checkSignal();
  if (size <= 0) return;
  if (!(position > pr.next || (position == size && pr.last != size))) return;
  double pct = double(position) / double(size) * 100;
  if (pct > 100) pct = 100;
  char text[16];
  std::snprintf(text, sizeof text, "%.0f", pct);
  pr.last = position;
  pr.next = std::min(size, position + long(double(size) * 0.05));
  SendMsgToKv(3, text, 0);
}

// Called for every line read: most calls have neither a signal nor a report to give.
void reportProgress(long position, long size) {
  const Progress& pr = lineProgress;
  if (!pendingSignal && (size <= 0 || (position <= pr.next && (position != size || pr.last == size)))) return;
  reportAt(lineProgress, position, size);
}

void fatalFromHelpers(int code, const char* text) { EXIT(code, text); }

void externalReference(const char* name, int column, int row, int sheet) {
  char text[300];
  std::snprintf(text, sizeof text, XLT("%s Invalid External Reference"), name);
  Ermsg_1(text, 0, row, column, sheet, 0);
}

void appendError(const char* text) {
  if (ErrorP == KV_NULL) ErrorP = KvMakeArray(0);
  ErrorP = KvAddStrToArray(ErrorP, KvArraySize(ErrorP), text);
}

// Sends [type, element] and reads the one reply; a lost connection ends the process.
int KvClientBack(int type, KelData element) {
  KelData message = KvMakeArray(0);
  message = KvAddIntToArray(message, 0, type);
  message = KvAddArrayToArray(message, 1, element);
  int code = 0;
  const char* text = "";
  const char* source = "";
  KvSendMessageToServer(SheetImpChannel, 0, message, &code, &text, &source);
  KelData reply = KV_NULL;
  if (code == 0) reply = KvGetResponseFromServer(SheetImpChannel, &code, &text, &source);
  if (code != 0) {
    std::printf("code %d str %s obj %s\n", code, text ? text : "", source ? source : "");
    std::fflush(stdout);
    endCell();
    std::exit(1);
  }
  const int answer = KvIsInt(reply) ? KvIntFromDataPtr(reply) : 0;
  KvFreeData(reply);
  return answer;
}

void resetState() {
  SheetImpStandAlone = 0;
  SSBackGroundMode = 0;
  FormulaFlag = 0;
  if (ErrorP != KV_NULL) KvFreeData(ErrorP);
  ErrorP = KV_NULL;
  er_pend = false;
  lineProgress = Progress{};
  recordProgress = Progress{};
  pendingSignal = 0;
}

void usage(const char* program) {
  std::printf("Usage:\n");
  std::printf("\t%s -z -a<corvex file> -fd<filters dir> -G<graph file> -E<error file> -X<kvstrfl file> "
              "[-x<excel file>] [-l<lotus wk1 file>] [-3<lotus wk3 file>] [-s<sylk file>] [-d<dif file>]\n\n",
              program);
  std::printf("Revision information:\n");
  std::printf("\tVersion:    %1.1f(%s)\n", 5.0, "1416005");
  std::printf("\tBuild Date: %s\n", "September 20, 2000");
}

// The Lotus path: the generation is told by the BOF record's version.
void LotToPellum(const std::string& input) {
  FILE* f = std::fopen(input.c_str(), "rb");
  if (!f) CannotOpenInput(27893, input.c_str());
  struct Closer {
    FILE*& f;
    ~Closer() {
      if (f) std::fclose(f);
    }
  } closer{f};
  std::fseek(f, 0, SEEK_END);
  fileSize = std::ftell(f);
  std::rewind(f);
  int second = 0;
  const int version = GetLotBOF(f, &second);
  bool cut = false;
  if (version == 0x0404 || version == 0x0406) {
    if (!Aopenfile(Pellumname.c_str())) EXIT(28678, MessageOfFile(28678, Pellumname, errno).c_str());
    cut = LotWK1ToKv(f, ChartFile.c_str(), version);
  } else if (version == 0x1000 || version == 0x1002) {
    std::rewind(f);
    cut = LotWK3ToKv(f, ChartFile.c_str());
  } else if (version == 0x0405) {
    EXIT(28681, nullptr);
  } else {
    EXIT(27892, MessageWith(27892, input.c_str()).c_str());
  }
  std::fclose(f);
  f = nullptr;
  Aclosefile();
  // A record cut short lost some of what it held: the dump keeps the rest of the
  // file, whole, and the run ends with the short-record message.
  if (cut) EXIT(28679, nullptr);
}

// Whether the service may connect to the host: a Unix socket, or the loopback
// address, unless the SDK's KV_LISTEN_ANY is "1".
bool mayConnect(const std::string& path, std::string* host) {
  if (!path.empty()) return true;
  const char* any = std::getenv("KV_LISTEN_ANY");
  if (any && std::strcmp(any, "1") == 0) return true;
  if (host->empty()) {
    *host = "127.0.0.1";
    return true;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host->c_str(), nullptr, &hints, &found) != 0 || !found) return false;
  bool loopback = true;
  for (addrinfo* a = found; a; a = a->ai_next) {
    const uint32_t address = ntohl(reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr.s_addr);
    loopback = loopback && (address >> 24) == 127;
  }
  freeaddrinfo(found);
  if (loopback) *host = "127.0.0.1";
  return loopback;
}

KelData ImpDispatch(int code, KelData data, int*) {
  if (code <= 0) return KV_NULL;
  KelData where = KvArrayElement(data, 0);
  const int port = KvIntFromArray(where, 0);
  const std::string path = KvStrFromArray(where, 1);
  std::string host = KvStrFromArray(where, 2);
  if (!mayConnect(path, &host)) KvError(1, "Only local connections are allowed", "sheetimp");
  int err = 0;
  const char* text = "";
  const char* source = "";
  const int fd = KvClientConnect(port, path.c_str(), host.c_str(), &err, &text, &source);
  if (fd < 0) KvError(err, text, source);
  // From here the import answers on its own connection; a refused or failed
  // connection above is still answered with its error, so the asker never waits.
  KvnetNoResponse = 1;
  KvClientRun(fd, KvArrayElement(data, 1));
  int e = 0;
  KvSendMessageToServer(fd, 0, KV_NULL, &e, &text, &source);
  KvClientDisConnect(fd);
  SheetImpChannel = -1;
  return KV_NULL;
}

}  // namespace

int ReadRecHeader_FileStat(FILE* file, int* length, unsigned char* copy) {
  const long position = std::ftell(file);
  if (position >= 0) reportAt(recordProgress, position, fileSize);
  return ReadRecHeader(file, length, copy);
}

std::string MessageWith(int code, int value) {
  char text[400];
  std::snprintf(text, sizeof text, QuickGetStr(code), value);
  return text;
}

std::string MessageWith(int code, const char* value) {
  char text[2600];
  std::snprintf(text, sizeof text, QuickGetStr(code), value);
  return text;
}

std::string MessageOfFile(int code, const std::string& file, int err) {
  return std::string(QuickGetStr(code)) + ": " + file + ": " + std::strerror(err ? err : EIO);
}

void CannotOpenInput(int code, const char* file) {
  const int err = errno ? errno : EIO;
  EXIT(code, (MessageWith(code, file) + ": " + std::strerror(err)).c_str());
}

namespace {
struct SideFile {
  std::string name;
  KvSafeWriter writer;
};
std::vector<SideFile*> sideFiles;

void dropSideFile(const std::string& name) {
  for (auto it = sideFiles.begin(); it != sideFiles.end(); ++it)
    if ((*it)->name == name) {
      KvSafeAbort(&(*it)->writer);
      delete *it;
      sideFiles.erase(it);
      return;
    }
}
}  // namespace

FILE* ImpBeginSideFile(const std::string& name, int code) {
  dropSideFile(name);
  auto* side = new SideFile{name, {}};
  const KvReplaceResult r = KvSafeBegin(name, KvTargetMode(name), &side->writer, false);
  if (r.stage != KV_REPLACE_OK) {
    delete side;
    EXIT(code, MessageOfFile(code, name, r.err).c_str());
  }
  sideFiles.push_back(side);
  return side->writer.stream;
}

void ImpEndSideFiles(bool keep) {
  // The dump and its side files take their places together: a side file that a full
  // disk cuts keeps the old dump too.
  std::vector<KvSafeWriter*> writers;
  std::vector<std::string> names;
  if (KvSafeWriter* dump = ImpFinishedDump()) {
    writers.push_back(dump);
    names.push_back(Pellumname);
  }
  for (SideFile* side : sideFiles) {
    writers.push_back(&side->writer);
    names.push_back(side->name);
  }
  size_t failedAt = 0;
  KvReplaceResult r;
  if (keep) r = KvSafeCommitAll(writers.data(), writers.size(), &failedAt);
  else
    for (KvSafeWriter* w : writers) KvSafeAbort(w);
  for (SideFile* side : sideFiles) delete side;
  sideFiles.clear();
  if (r.stage != KV_REPLACE_OK) EXIT(28678, MessageOfFile(28678, names[failedAt], r.err).c_str());
}

void EXIT(int code, const char* text) {
  // The side file holds what the readers wrote into it during the run (views,
  // objects): a normal end leaves it as they left it, a failure writes its message
  // in its place (the whole message, or the old file stays as it was).
  const bool report = !ErrorFile.empty() && code != 0;
  if (report) dropSideFile(ErrorFile);
  std::string reportText;
  char message[400];
  if (text) std::snprintf(message, sizeof message, "%s", text);
  else getStr(code, message, sizeof message);
  int jump = code;
  if (code == 0) {
    SendMsgToKv(1, XLT("EXITING..."), 0);
    jump = kNormalEnd;
  } else if (SheetImpStandAlone) {
    std::fprintf(stderr, XLT("Error: %s"), message);
    std::fprintf(stderr, "\n");
  } else {
    SendMsgToKv(-1, message, 0);
    reportText = message;
  }
  if (report) {
    const KvReplaceResult r =
        KvSafeReplaceFileBytes(ErrorFile, KvTargetMode(ErrorFile), reportText.data(), reportText.size());
    if (r.stage != KV_REPLACE_OK && SheetImpStandAlone)
      std::fprintf(stderr, "%s\n", MessageOfFile(28678, ErrorFile, r.err).c_str());
    if (r.stage != KV_REPLACE_OK && !SheetImpStandAlone) SendMsgToKv(-1, MessageOfFile(28678, ErrorFile, r.err).c_str(), 0);
  }
  throw SheetsExit{jump};
}

int SendMsgToKv(int type, const char* text, int choice) {
  if (SheetImpStandAlone || SheetImpChannel < 0) return 0;
  switch (type) {
    case 1:
      if (ErrorP == KV_NULL || KvArraySize(ErrorP) == 0) return 0;
      {
        KelData all = ErrorP;
        ErrorP = KV_NULL;
        KvClientBack(1, all);
      }
      return 0;
    case 2: {
      // After "values only, stop asking" no further question goes out.
      if (FormulaFlag == 3) return 3;
      if (SSBackGroundMode || FormulaFlag == 2 || choice == 2) {
        appendError(text);
        return FormulaFlag;
      }
      const int r = KvClientBack(2, KvMakeStrData(-1, text));
      if (r == 0 || r == 2) appendError(text);
      if (r == 2) FormulaFlag = 2;
      if (r == 3) FormulaFlag = 3;
      return r;
    }
    case 3:
      if (SSBackGroundMode) return 0;
      KvClientBack(3, KvMakeStrData(-1, text));
      return 0;
    case -1:
      KvClientBack(-1, KvMakeStrData(-1, text));
      return 0;
    default:
      return 0;
  }
}

int Ermsg_1(const char* text, int, int row, int column, int sheet, int choice) {
  if (er_pend) {
    std::snprintf(erstr, sizeof erstr, "%s", text);
    return SendMsgToKv(2, "", choice);
  }
  std::string line;
  if (!QuietMode) {
    if (row >= 0 && column >= 0 && sheet >= 0) {
      char s[8], c[8], where[40];
      getCol(sheet, s);
      getCol(column, c);
      std::snprintf(where, sizeof where, "%s:%s%d ", s, c, row + 1);
      line = where;
      line += QuickGetStr(27869);
    } else {
      line = "NOTE:";
    }
    line += text;
    line += " ";
  }
  // Stand-alone, the warnings go to standard error.
  if (SheetImpStandAlone && !QuietMode) std::fprintf(stderr, "%s\n", line.c_str());
  return SendMsgToKv(2, line.c_str(), choice);
}

void Ermsg(const char* text, int, int row, int column, int sheet) {
  if (!OutFP) return;
  if (er_pend) {
    std::snprintf(erstr, sizeof erstr, "%s", text);
    return;
  }
  if (QuietMode) return;
  std::string line = QuickGetStr(27869);
  line += text;
  line += " ";
  if (row >= 0 && column >= 0 && sheet >= 0) {
    char s[8], c[8], where[200];
    getCol(sheet, s);
    getCol(column, c);
    char format[200];
    std::snprintf(format, sizeof format, "%s", QuickGetStr(27870));
    std::snprintf(where, sizeof where, format, s, c, row + 1);
    line += where;
    line += "\n";
  }
  Aprintline(OutFP, line.c_str());
  if (KvSyncWrite) std::fflush(OutFP);
}

int UnsupportedFunc(const char* function, int column, int row, int sheet, int choice) {
  return Ermsg_1(MessageWith(28687, function).c_str(), 0, row, column, sheet, choice);
}

int UnknownFunc(int column, int row, int sheet, int choice) {
  return Ermsg_1(QuickGetStr(28688), 0, row, column, sheet, choice);
}

void ssmain(int argc, char** argv) {
  WholeDocNamedRange.clear();
  ErrorFile.clear();
  QuietMode = 0;
  SheetsFatal = fatalFromHelpers;
  SheetsProgress = reportProgress;
  LotUnsupportedFunc = UnsupportedFunc;
  LotUnsupportedExtRef = externalReference;
  LotFormulaFlag = &FormulaFlag;
  std::string input, storage, stream;
  int version = 8;
  sourceSS = 0;
  optind = 0;
  opterr = 0;
  int c;
  while ((c = getopt(argc, argv, "a:s:d:l:3:p:w:f:x:G:E:W:X:m:e:o:t:v:qSGL")) != -1) {
    auto takeInput = [&](int16_t kind) {
      input.assign(optarg, strnlen(optarg, kInputName - 1));
      sourceSS = kind;
    };
    switch (c) {
      case 'a': Pellumname = optarg; break;
      case 'x': takeInput(5); break;
      case 'l': case '3': takeInput(3); break;
      case 's': takeInput(1); break;
      case 'd': takeInput(2); break;
      case 'm': takeInput(10); break;
      // The embedded workbook's storage and stream names, at most 15 characters.
      case 'e': storage.assign(optarg, strnlen(optarg, 15)); break;
      case 't': stream.assign(optarg, strnlen(optarg, 15)); break;
      case 'v': version = std::atoi(optarg); break;
      case 'o': break;
      case 'G': if (optarg) ChartFile = optarg; break;
      case 'E': ErrorFile = optarg; break;
      case 'X': KvStrflName = optarg; break;
      case 'f': if (optarg[0] == 'd') RuveCorvexDir = optarg + 1; break;
      case 'W': WholeDocNamedRange = optarg; break;
      case 'q': QuietMode = 1; break;
      case 'S': KvSyncWrite = 1; break;
      case 'L': case 'p': case 'w': break;
      default: EXIT(28684, nullptr);
    }
  }
  if (Pellumname.empty()) EXIT(28678, nullptr);
  // The dump, the graph file and the side file are written while the input is read:
  // none may be the input (a side file that is stays unwritten by the refusal too).
  for (std::string* out : {&Pellumname, &ChartFile, &ErrorFile})
    if (KvSameFile(input.c_str(), out->c_str())) {
      const std::string text = *out + ": " + XLT(kKvOutputIsInput);
      if (out == &ErrorFile) ErrorFile.clear();
      EXIT(28678, text.c_str());
    }
  // Two of them under one name would be written one over the other.
  const std::string* named[] = {&Pellumname, &ChartFile, &ErrorFile};
  for (int a = 0; a < 3; ++a)
    for (int b = a + 1; b < 3; ++b)
      if (KvSameTarget(named[a]->c_str(), named[b]->c_str())) {
        const std::string text = *named[b] + ": " + XLT(kKvOutputTwice);
        ErrorFile.clear();
        EXIT(28678, text.c_str());
      }
  if (sourceSS != 3 && !Aopenfile(Pellumname.c_str())) EXIT(28678, MessageOfFile(28678, Pellumname, errno).c_str());
  if (sourceSS == 3) {
    LotToPellum(input);
    EXIT(0, nullptr);
  }
  if (sourceSS == 5 || sourceSS == 10) {
    if (sourceSS == 5) XLSToPellum(input.c_str(), ChartFile.c_str(), ErrorFile.c_str());
    else MSWEmbedXLSToPellum(input.c_str(), ChartFile.c_str(), ErrorFile.c_str(), storage.c_str(), stream.c_str(), version);
    Aclosefile();
    EXIT(0, nullptr);
  }
  Acalcmode(0);
  Acalcorder(OutFP, 0, 0);
  curcell = CurCell{1, 1};
  AllocFormatTables();
  ImpMarkDumpFrame();
  if (sourceSS == 1) SylkToPelluma(input.c_str());
  else if (sourceSS == 2) DifToPelluma(input.c_str());
  EXIT(0, nullptr);
}

// A run that ends well puts its dump in the target's place, and so does one that
// fails part way through its input, whose dump keeps what was read; one that
// converted nothing of its input (missing, unreadable, of another format) leaves the
// old dump as it was.
namespace {
// A dump that could not be put in place fails the run that ended well, with its
// message (which EXIT has said) as the run's.
int closeOutput(bool done, int code) {
  try {
    // A closed dump is whole, whatever ended the run after it.
    const bool keep = done || ImpDumpBegun() || ImpFinishedDump();
    if (keep) ImpCloseOutput();
    else ImpAbandonOutput();
    ImpEndSideFiles(keep);
  } catch (const SheetsExit& e) {
    ImpEndSideFiles(false);
    return code == kNormalEnd || code == 0 ? e.code : code;
  }
  return code;
}
}  // namespace

int KvClientRun(int connection, KelData request) {
  struct sigaction action{};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGINT, SIGILL, SIGFPE, SIGSEGV, SIGABRT, SIGBUS, SIGQUIT, SIGPIPE}) sigaction(sig, &action, nullptr);
  resetState();
  KelData args = KvArrayElement(request, 0);
  std::vector<std::string> texts;
  for (int i = 0; i < KvArraySize(args) && i < 100; ++i) texts.push_back(KvStrFromArray(args, i));
  if (texts.empty()) texts.push_back("sheetimp");
  std::vector<char*> argv;
  for (std::string& t : texts) argv.push_back(t.data());
  argv.push_back(nullptr);
  SSBackGroundMode = KvArraySize(request) > 2 ? KvIntFromArray(request, 2) : 0;
  SheetImpChannel = connection;
  int result = 0;
  try {
    ssmain(int(texts.size()), argv.data());
  } catch (const SheetsExit& e) {
    result = e.code == kNormalEnd ? 0 : e.code;
  }
  result = closeOutput(result == 0, result);
  endCell();
  return result;
}

int RunStandAlone(int argc, char** argv) {
  resetState();
  SheetImpStandAlone = 1;
  int code = 0;
  try {
    ssmain(argc, argv);
  } catch (const SheetsExit& e) {
    code = e.code;
  }
  code = closeOutput(code == kNormalEnd, code);
  endCell();
  return code == kNormalEnd ? 0 : code;
}

int SheetImpMain(int argc, char** argv) {
  if (KvHelpAsked(argc, argv)) {
    usage(argv[0]);
    return 0;
  }
  if (argc < 3) {
    usage(argv[0]);
    return 1;
  }
  if (std::strcmp(argv[1], "-z") != 0) {
    KvDispatch = ImpDispatch;
    kelmain(argc, argv);
  }
  std::vector<char*> args{argv[0]};
  for (int i = 2; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  const int code = RunStandAlone(int(args.size()) - 1, args.data());
  if (code == 0) return 0;
  std::fprintf(stderr, "\n%s failed with exit code: %d\n", argv[0], code);
  return code;
}

}  // namespace imp
