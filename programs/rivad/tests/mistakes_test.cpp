// A run that fails, or that is given the wrong thing, leaves every file as it was:
// each program is run on a folder of real files with one mistake (a missing or
// unreadable input, a picture or a folder where a document is wanted, an output in
// a folder that is not there or may not be written, the file-size limit, an option
// where a file is named, its own input as its output), and must exit non-zero,
// name the file and the system's reason, and leave the folder's files byte for
// byte as they were, with no file added.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "kvsafefile.h"
#include "masharchive.h"
#include "programrun.h"

namespace fs = std::filesystem;

namespace {

const std::string kBin = KV_BIN_DIR;

class Mistakes : public ProgramTest {
protected:
  std::string files;
  void SetUp() override {
    ProgramTest::SetUp();
    files = dir + "/files";
    fs::create_directory(files);
  }
  // Every file under the folder with its bytes.
  std::map<std::string, std::string> contents() {
    std::map<std::string, std::string> all;
    for (const auto& e : fs::recursive_directory_iterator(files))
      all[fs::relative(e.path(), files)] = e.is_regular_file() && access(e.path().c_str(), R_OK) == 0
                                               ? Slurp(e.path())
                                               : "(not read)";
    return all;
  }
  // What differs between two states of the folder: each file changed, added or gone.
  static std::string changes(const std::map<std::string, std::string>& was,
                             const std::map<std::string, std::string>& now) {
    std::string what;
    for (const auto& [name, bytes] : was) {
      const auto it = now.find(name);
      if (it == now.end()) what += name + " gone; ";
      else if (it->second != bytes) what += name + " changed (" + std::to_string(bytes.size()) + " -> " +
                                            std::to_string(it->second.size()) + " bytes); ";
    }
    for (const auto& [name, bytes] : now)
      if (!was.count(name)) what += name + " added (" + std::to_string(bytes.size()) + " bytes); ";
    return what;
  }
  // The command run in the folder as an ordinary user (the superuser writes where
  // a user may not); status, standard output and error in *said.
  int inFiles(const std::string& cmd, std::string* said, bool asUser = true) {
    const std::string log = dir + "/said";
    std::string shell = cmd;
    if (asUser && geteuid() == 0) {
      std::string quoted = "'";
      for (char c : cmd) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
      shell = "setpriv --reuid=nobody --regid=nogroup --clear-groups sh -c " + quoted + "'";
    }
    // What it says goes through a pipe, which the file-size limit of the run does
    // not reach; its status goes to a file of its own.
    const std::string status = dir + "/status";
    std::system(("cd " + files + " && { (" + shell + ") </dev/null 2>&1; echo $? >" + status + "; } | cat >" + log)
                    .c_str());
    *said = Slurp(log);
    const std::string code = Slurp(status);
    return code.empty() ? -1 : std::atoi(code.c_str());
  }
  void made(const std::string& cmd) {
    std::string said;
    ASSERT_EQ(inFiles(cmd, &said, false), 0) << cmd << "\n" << said;
  }
  void old(const std::string& name) { std::ofstream(files + "/" + name) << "the old " << name << ", kept\n"; }
  // Real inputs of each kind, and an old output of each kind that a run would replace.
  void makeFiles() {
    fs::copy_file(sample(), files + "/doc.kw");
    made(kBin + "/docxml doc.kw doc.xml");
    fs::copy_file(files + "/doc.kw", files + "/tmpl.kw");
    fs::copy_file(std::string(KV_WORD_DATA) + "/pictures-png.png", files + "/pic.png");
    fs::copy_file(std::string(KV_XLS_DATA) + "/funcs195.xls", files + "/book.xls");
    fs::copy_file(std::string(KV_XLS_DATA) + "/charts97.xls", files + "/charts.xls");
    fs::copy_file(std::string(KV_WORD_DATA) + "/attrs.doc", files + "/attrs.doc");
    made("gzip -dc " + std::string(KV_XML_DATA) + "/ppt/shapes.ppt.gz >shapes.ppt");
    // A sheet of some size: its save passes the file-size limit below.
    std::string slk = "ID;PKV\n";
    for (int row = 1; row <= 200; ++row)
      slk += "C;X1;Y" + std::to_string(row) + ";K\"item " + std::to_string(row) + "\"\nC;X2;Y" + std::to_string(row) +
             ";K" + std::to_string(row * 2.5) + "\n";
    std::ofstream(files + "/sheet.slk") << slk << "E\n";
    // A document whose text passes the file-size limit below.
    std::string text;
    for (int line = 1; line <= 300; ++line) text += "Line " + std::to_string(line) + " of a text longer than the limit.\n";
    std::ofstream(files + "/big.txt") << text;
    made(kBin + "/plaindoc big.txt big.kw");
    // The document under the names of tokv's reports.
    fs::copy_file(files + "/big.kw", files + "/big.err");
    fs::copy_file(files + "/big.kw", files + "/big.fnt");
    made(kBin + "/gfxconv -s " + std::string(KV_GFXCONV_SUITE) + " -o kg pic.png pic.kg");
    made(kBin + "/fromkv4 doc.kw doc.vif");
    // A picture of noise, whose PNG passes the small disk below.
    std::string noise = "P6\n200 200\n255\n";
    for (int i = 0; i < 200 * 200 * 3; ++i) noise += char((i * 2654435761u) >> 24);
    std::ofstream(files + "/noise.ppm", std::ios::binary) << noise;
    made(kBin + "/sheetimp -z -X" + kBin + "/sheets.strfl -a book.ks -s sheet.slk");
    for (const char* name : {"old.kw", "old.xml", "old.rtf", "old.html", "old.txt", "old.ks", "old.csv"}) old(name);
    std::ofstream(files + "/empty.dump").flush();
    // A revision-2.1 document whose upgrade has a message for the log.
    std::ofstream(files + "/note.mash") << archive({{"doc.info", "SETUP_LANDSCAPE:0\n"},
                                                    {"1.mm", mainText("", "NM RN1\n", "WP\nCO\nEF\nTXa\nIN IN1\n")}});
    fs::create_directory(files + "/folder");
    // A site made before, whose index the superuser owns.
    fs::create_directory(files + "/site");
    for (const char* name : {"site/index.html", "site/gfx001.html"}) old(name);
    // And one that is the user's own.
    fs::create_directory(files + "/mysite");
    for (const char* name : {"mysite/index.html", "mysite/gfx001.html"}) old(name);
    made(kBin + "/kvencode doc.kw self.uu >self.uu");
    // The kit's error lock, left by a run before as a link to where it may not go.
    fs::create_symlink("elsewhere/lock", files + "/Verdane.Error");
  }
};

TEST_F(Mistakes, AFailedOrMistakenRunKeepsEveryFileAndSaysWhy) {
  makeFiles();
  const std::string suite = KV_TEXTFONTS_SUITE, strfl = "-X" + kBin + "/sheets.strfl",
                    // A task without a display: a conversion shows no window.
      words = "env -u DISPLAY KVHOME=" + suite + " " + kBin + "/kvhost run libwords -B ",
                    sheet = "env -u DISPLAY KVHOME=" + suite + " " + kBin + "/kvhost run libsheet ",
                    filter = kBin + "/kvhost filter -nostatus ", call = kBin + "/kvhost call -m libsheet -v book.ks ",
                    // The programs take the limit's signal as a failed write.
      limit = "ulimit -f 1; ",
                    enoent = "No such file or directory", notDoc = "not a Dedir document, nor text";
  const std::string B = kBin + "/";
  const struct {
    std::string command;
    std::vector<std::string> said;  // pieces of what the program says
    std::string report = "";        // the error file the run is asked for, which holds them too
  } rows[] = {
      // A missing input, or an option where a file is named.
      {B + "xmldoc missing.xml old.kw", {"missing.xml", enoent}},
      {"DISPLAY=${DISPLAY:-:77} " + B + "docrtf -s " + suite, {"Usage: docrtf"}},
      {B + "docrtf", {"Usage: docrtf"}},
      {B + "docrevup folder old.kw", {"folder", "Is a directory"}},
      {B + "tokv -Z doc.kw old.kw", {"-Z", "Option"}},
      {B + "docresave -Z doc.kw old.kw", {"Usage: docresave"}},
      {B + "dochtml -strict32 doc.kw", {"Usage: dochtml"}},
      {B + "sheetexp", {"Usage: sheetexp"}},
      {B + "sheetimp -z " + strfl + " -a old.ks -s missing.slk", {"missing.slk", enoent}},
      {B + "sheetimp -z " + strfl + " -a old.ks -x pic.png", {"Error"}},
      {B + "sheetimp -z " + strfl + " -a old.ks -s pic.png", {"Unrecognised record"}},
      {filter + "libkvxls missing.xls old.ks", {"missing.xls", enoent}},
      {filter + "libkvxls noread.xls old.ks", {"noread.xls", "Permission denied"}},
      {filter + "libkvxls pic.png old.ks", {"pic.png", "Not an Excel Workbook"}},
      {filter + "libkvxls pic.png new.ks", {"pic.png", "Not an Excel Workbook"}},
      {filter + "libkvppt missing.ppt old.kw", {"missing.ppt", enoent}},
      {filter + "libkvppt noread.xls old.kw", {"noread.xls", "Permission denied"}},
      {filter + "libkvppt pic.png old.kw", {"pic.png"}},
      {filter + "libkvppt folder old.kw", {"folder"}},
      {"KVHOME=" + suite + " " + B + "kvhost call -m libsheet -v missing.ks -save old.ks SS_GET_PAGE_SETUP@",
       {"missing.ks", enoent}},
      {sheet + "-w old.kw -f missing.ks", {"missing.ks", enoent}},
      // A file of another kind as the input: the two names the wrong way round.
      {B + "xmldoc doc.kw doc.xml", {"doc.kw", "not well-formed"}},
      {B + "xmldoc pic.png old.kw", {"pic.png", "not well-formed"}},
      {B + "xmldoc folder old.kw", {"folder", "Is a directory"}},
      {B + "plaindoc -p folder old.kw", {"folder", "Is a directory"}},
      {B + "plaindoc folder old.kw", {"folder", "Is a directory"}},
      // The wrong kind of input: a picture, a folder, an empty file.
      {"DISPLAY=${DISPLAY:-:77} " + B + "docrtf pic.png old.rtf -s " + suite, {"pic.png", notDoc}},
      {B + "dochtml pic.png old.html", {"pic.png", notDoc}},
      {B + "docxml pic.png old.xml", {"pic.png", notDoc}},
      {B + "tokv pic.png old.kw", {"pic.png", notDoc}},
      {B + "plaindoc -o pic.png old.txt", {"pic.png", notDoc}},
      {B + "docresave pic.png old.kw", {"pic.png", notDoc}},
      {words + "-v pic.png -A old.txt", {"pic.png", notDoc}},
      {B + "tocode pic.png old.kw", {"pic.png", "source file type is not as specified"}},
      {B + "sheetexp -a folder -Vold.csv", {"folder", "Is a directory"}},
      {B + "sheetexp -a empty.dump -Vold.csv", {"empty.dump", "empty"}},
      {B + "sheetexp -a pic.png -x5old.ks", {"pic.png", "not a spreadsheet dump"}},
      // Its own input as its output.
      {words + "-v doc.kw -A doc.kw", {"doc.kw", kKvOutputIsInput}},
      {sheet + "-w book.ks -f book.ks", {"book.ks", kKvOutputIsInput}},
      // An output in a folder that is not there.
      {"DISPLAY=${DISPLAY:-:77} " + B + "docrtf doc.kw none/o.rtf -s " + suite, {"none/o.rtf", enoent}},
      {B + "tokv doc.kw none/o.kw", {"none/o.kw", enoent}},
      {B + "sheetexp -a book.ks -Vnone/o.csv", {"none/o.csv", enoent}},
      {B + "plaindoc -o doc.kw none/o.txt", {"none/o.txt", enoent}},
      {B + "plaindoc -p doc.xml none/o.kw", {"none", enoent}},
      {B + "dochtml doc.kw none/o.html", {"none/o.html", enoent}},
      {B + "docxml doc.kw none/o.xml", {"none/o.xml", enoent}},
      {call + "-save none/o.ks SS_GET_PAGE_SETUP@", {"none/o.ks", enoent}},
      // A full disk: the file-size limit stops the write part way.
      {limit + B + "docxml doc.kw old.xml", {"old.xml", "File too large"}},
      {limit + B + "tokv doc.kw old.kw", {"old.kw", "File too large"}},
      {limit + B + "xmldoc doc.xml old.kw", {"old.kw", "File too large"}},
      {limit + "DISPLAY=${DISPLAY:-:77} " + B + "docrtf doc.kw old.rtf -s " + suite, {"old.rtf", "File too large"}},
      {limit + filter + "libkvxls book.xls old.ks", {"old.ks", "File too large"}},
      {limit + call + "-save old.ks SS_GET_PAGE_SETUP@", {"old.ks", "File too large"}},
      {limit + words + "-v big.kw -A old.txt", {"old.txt", "File too large"}},
      {limit + words + "-v big.kw -A new.txt", {"new.txt", "File too large"}},
      {limit + "DISPLAY=${DISPLAY:-:77} " + B + "msworddoc attrs.doc old.kw", {"old.kw", "File too large"}},
      {limit + B + "sheetimp -z " + strfl + " -a old.ks -x book.xls", {"old.ks", "File too large"}},
      {limit + B + "sheetimp -z " + strfl + " -a old.ks -s sheet.slk", {"old.ks", "File too large"}},
      // A full disk: a small file system of its own, mounted in the folder.
      {B + "sheetimp -z " + strfl + " -a full/old.ks -s sheet.slk", {"full/old.ks", "No space left on device"}},
      {B + "sheetimp -z " + strfl + " -a full/old.ks -x book.xls -E err.txt",
       {"full/old.ks", "No space left on device"}, "err.txt"},
      {B + "sheetimp -z " + strfl + " -a full/new.ks -x book.xls", {"full/new.ks", "No space left on device"}},
      {words + "-v big.kw -A full/old.txt", {"full/old.txt", "No space left on device"}},
      {B + "gfxconv -s " + std::string(KV_GFXCONV_SUITE) + " -o png noise.ppm full/new.png",
       {"full/new.png", "No space left on device"}},
      // The kit's programs name the file and the system's reason with their error.
      {B + "fromwp6 missing.wpd old.vif", {"missing.wpd", enoent}},
      {B + "tokv4 " + std::string(300, 'x') + ".vif old.kw", {std::string(300, 'x') + ".vif", "File name too long"}},
      {B + "towp6 doc.vif none/o.wp", {"none/o.wp", enoent}},
      {B + "towp6 doc.vif full/new.wp", {"full/new.wp", "No space left on device"}},
      {B + "toww6 doc.vif full/new.doc", {"full/new.doc", "No space left on device"}},
      {B + "towmf doc.vif new.wmf", {"no picture"}},
  };
  // A pipe or a FIFO as the input ({in}) of a reader that reads its start twice:
  // refused by name, without being opened, where the second read found nothing (an
  // empty document) or waited for ever.
  const std::string notRegular = kKvNotRegularFile, display = "env DISPLAY=${DISPLAY:-:77} ",
                    gfx = B + "gfxconv -s " + std::string(KV_GFXCONV_SUITE) + " ";
  const std::vector<std::pair<std::string, std::string>> pipes = {
      {"doc.kw", B + "docxml {in} old.xml"},
      {"doc.kw", B + "tokv {in} old.kw"},
      {"doc.kw", display + B + "docrtf {in} old.rtf -s " + suite},
      {"doc.kw", B + "dochtml {in} old.html"},
      {"doc.kw", B + "docresave {in} old.kw"},
      {"doc.kw", B + "plaindoc -o {in} old.txt"},
      {"big.txt", B + "plaindoc -p {in} old.kw"},
      {"big.txt", B + "plaindoc {in} old.kw"},
      {"attrs.doc", display + B + "msworddoc {in} old.kw"},
      {"attrs.doc", filter + "libkvmsw {in} old.kw"},
      {"attrs.doc", B + "kvmainrun filter -nostatus libkvmsw {in} old.kw"},
      {"shapes.ppt", filter + "libkvppt {in} old.kw"},
      {"doc.kw", words + "-v {in} -A old.txt"},
      {"pic.kg", gfx + "-i kg -o png {in} old.png"},
      {"book.ks", B + "sheetexp " + strfl + " -a{in} -Vold.csv"},
      {"book.ks", B + "sheetexp " + strfl + " -a{in} -Vold.csv -E err.txt"},
  };
  std::vector<std::remove_cvref_t<decltype(rows[0])>> table(std::begin(rows), std::end(rows));
  for (const auto& [file, command] : pipes) {
    const auto with = [&](const std::string& name) {
      std::string c = command;
      c.replace(c.find("{in}"), 4, name);
      return "timeout 20 " + c;
    };
    const std::string report = command.find("-E err.txt") != std::string::npos ? "err.txt" : "";
    table.push_back({"cat " + file + " | " + with("/dev/stdin"), {"/dev/stdin", notRegular}, report});
    // The FIFO has no writer: a run that opens it waits until its time limit.
    table.push_back({with("fifo"), {"fifo", notRegular}, report});
  }
  // Every program of the kit, found by the form its usage gives ("source [target"):
  // a missing source; for those that read the kit's stream, a target in a folder
  // that is not there and one on the full disk (towmf names its pictures itself).
  for (const auto& entry : fs::directory_iterator(kBin)) {
    const std::string name = entry.path().filename(), usage = dir + "/usage";
    if (std::system((kBin + "/" + name + " --help >" + usage + " 2>&1 </dev/null").c_str()) < 0 ||
        Slurp(usage).find(" [source [target") == std::string::npos)
      continue;
    // The code-page filters take the page as their option; the picture writers name
    // files of their own beside the target.
    const std::string option = name.rfind("cpage", 0) == 0 ? " 1 437" : "";
    table.push_back({B + name + " missing.in old.out" + option, {"missing.in", enoent}});
    // Under the error lock, whose file is there (a link that leads nowhere): the
    // run converts nothing and writes no report through the link, nor over a
    // target named as the lock's file.
    const std::string lock = name.rfind("cpage", 0) == 0 ? " L 437" : " L";
    table.push_back({B + name + " doc.vif old.out" + lock, {}});
    table.push_back({B + name + " doc.vif Verdane.Error" + lock, {"Verdane.Error", "File exists"}});
    if (name.rfind("from", 0) == 0 && name != "fromvif") continue;
    table.push_back({B + name + " doc.vif none/o.out" + option, {"none/o.out", enoent}});
    if (name != "towmf" && name != "towwmf" && name != "toiff")
      table.push_back({B + name + " doc.vif full/new.out" + option, {"full/new.out", "No space left on device"}});
  }
  // Every target of sheetexp past the limit.
  for (const char* target : {"-s", "-d", "-l", "-3", "-x5", "-x4", "-x3", "-r2", "-A", "-V"})
    table.push_back({limit + B + "sheetexp " + strfl + " -a book.ks " + target + "old.ks", {"old.ks", "File too large"}});
  table.push_back({B + "sheetexp " + strfl + " -a book.ks -x5full/old.ks", {"full/old.ks", "No space left on device"}});
  // Every file a program writes, by the option or the place that names it ({out}):
  // its main output and its second ones (a print file, an error file, a log, a
  // graph file). Each takes the same mistakes: a file of the superuser's in the
  // user's folder, the user's own read-only file, the input it reads, another
  // file the same run writes, the file-size limit over an old file and a full disk.
  // A run's outputs take their places together, so a second output that a full
  // disk stops keeps the main one as it was too; an output that may be empty (the
  // sheet import's side file of a plain workbook) is one that no full disk stops.
  struct Output {
    std::string command;  // {out} the file
    std::string input;    // the file it reads, "" where writing it back is the job
    std::string other = "";  // another output of the same run
    bool small = false;   // too small for the file-size limit to stop
    bool empty = false;   // may be empty
  };
  std::vector<Output> outputs = {
      {words + "-v big.kw -A {out}", "big.kw"},
      {words + "-v big.kw -q {out}", "big.kw"},
      {words + "-v big.kw -P -file {out}", "big.kw"},
      {"KVHOME=" + suite + " " + B + "kvhost call -m libwords -v big.kw -save {out} WP_GET_DOC_ATTRS@", ""},
      {call + "-save {out} SS_GET_PAGE_SETUP@", ""},
      {gfx + "-o eps pic.kg {out}", "pic.kg"},
      {B + "sheetexp " + strfl + " -a book.ks -V{out}", "book.ks"},
      // The error file of a run that fails (the dump is empty): its status is the
      // code's when the error file cannot be made.
      {B + "sheetexp " + strfl + " -a empty.dump -Vold.csv -E{out}", "empty.dump", "old.csv", true},
      // The error file of a run that ends well, written with its target.
      {B + "sheetexp " + strfl + " -a book.ks -Vnew.csv -E{out}", "book.ks", "new.csv", true},
      {B + "sheetimp -z " + strfl + " -a {out} -s sheet.slk", "sheet.slk"},
      {B + "sheetimp -z " + strfl + " -a new.ks -x charts.xls -G{out}", "charts.xls", "new.ks", true},
      {B + "sheetimp -z " + strfl + " -a new.ks -x book.xls -E{out}", "book.xls", "new.ks", true, true},
      {B + "docrevup note.mash new.kw -f{out}", "note.mash", "new.kw", true},
      {B + "docrevup note.mash {out}", "note.mash"},
      {B + "docxml big.kw {out}", "big.kw"},
      {B + "plaindoc -o big.kw {out}", "big.kw"},
      {display + B + "docrtf big.kw {out} -s " + suite, "big.kw"},
      {B + "dochtml big.kw {out}", "big.kw"},
      {B + "docresave big.kw {out}", ""},
      {B + "docsample {out}", ""},
      {B + "xmldoc doc.xml {out}", "doc.xml", "", true},
      {B + "plaindoc -p big.txt {out}", "big.txt"},
      {display + B + "msworddoc attrs.doc {out}", "attrs.doc"},
      {filter + "libkvxls book.xls {out}", "book.xls"},
      {filter + "libkvmsw attrs.doc {out}", "attrs.doc"},
      {filter + "libkvppt shapes.ppt {out}", "shapes.ppt"},
      {sheet + "-w {out} -f book.ks", "book.ks"},
  };
  // Every writer of gfxconv: the first keyword of each format of its keyword table
  // (and its own drawing), run once on the picture to see what it writes: a file, a
  // folder (the slide show's web site, whose rows follow) or nothing (a format it
  // only reads); the outline of a picture is an empty file.
  std::vector<std::string> folderFormats;
  {
    const std::string source = Slurp(KV_GFXCONV_FORMATS);
    const std::regex keyword("\\{\"([a-z0-9]+)\", [0-9]+, (kFmt[A-Za-z0-9]+),");
    std::vector<std::string> formats{"kg"};
    std::set<std::string> codes;
    for (auto it = std::sregex_iterator(source.begin(), source.end(), keyword); it != std::sregex_iterator(); ++it)
      if (codes.insert((*it)[2]).second) formats.push_back((*it)[1]);
    EXPECT_GT(formats.size(), 30u);
    const std::string probe = dir + "/probe";
    for (const std::string& format : formats) {
      fs::remove_all(probe);
      fs::create_directory(probe);
      std::system((gfx + "-o " + format + " " + files + "/noise.ppm " + probe + "/out >/dev/null 2>&1").c_str());
      const std::string out = probe + "/out";
      if (fs::is_directory(out)) folderFormats.push_back(format);
      else if (fs::is_regular_file(out))
        outputs.push_back({gfx + "-o " + format + " noise.ppm {out}", "noise.ppm", "", fs::file_size(out) < 1024,
                           fs::file_size(out) == 0});
    }
    fs::remove_all(probe);
    EXPECT_GT(outputs.size(), 40u);
    EXPECT_FALSE(folderFormats.empty());
  }
  // The decoder's file, named by the begin line of what it decodes.
  outputs.push_back({B + "kvencode big.kw {out} | " + B + "kvdecode /dev/stdin", ""});
  // Every writer of the kit, found by the form its usage gives, on the kit's stream
  // (the picture writers name files of their own beside the target).
  for (const auto& entry : fs::directory_iterator(kBin)) {
    const std::string name = entry.path().filename(), usage = dir + "/usage";
    if (name.rfind("to", 0) != 0 || name == "towmf" || name == "towwmf" || name == "toiff" ||
        std::system((kBin + "/" + name + " --help >" + usage + " 2>&1 </dev/null").c_str()) < 0 ||
        Slurp(usage).find(" [source [target") == std::string::npos)
      continue;
    outputs.push_back({B + name + " doc.vif {out}", "doc.vif", "", true});
  }
  // tokv's copy of its input (-sb), made before its output.
  outputs.push_back({B + "tokv big.kw new.kw 0 ' -sb{out}'", "big.kw", "new.kw"});
  for (const Output& o : outputs) {
    const auto with = [&](const std::string& out) {
      std::string c = o.command;
      c.replace(c.find("{out}"), 5, out);
      return c;
    };
    table.push_back({with("root.out"), {"root.out", "Permission denied"}});
    table.push_back({with("ro.out"), {"ro.out", "Permission denied"}});
    if (!o.input.empty()) table.push_back({with(o.input), {o.input}});
    if (!o.other.empty()) table.push_back({with(o.other), {o.other}});
    if (!o.small) table.push_back({limit + with("old.txt"), {"old.txt", "File too large"}});
    if (!o.empty) table.push_back({with("full/old.txt"), {"full/old.txt", "No space left on device"}});
    // A picture where the word processor's task takes its document (read as text).
    if (const size_t at = o.command.find("-v big.kw"); at != std::string::npos) {
      std::string c = with("old.txt");
      c.replace(c.find("-v big.kw"), 9, "-v pic.png");
      table.push_back({c, {"pic.png", notDoc}});
    }
  }
  // A folder that gfxconv writes (a web site of pages and pictures) is made whole
  // or not at all: a file where the folder goes, its input, a page of the
  // superuser's in a folder that is there, the file-size limit and a full disk.
  for (const std::string& format : folderFormats) {
    const std::string run = gfx + "-o " + format + " noise.ppm ";
    table.push_back({run + "root.out", {"root.out", "Not a directory"}});
    table.push_back({run + "noise.ppm", {"noise.ppm", kKvOutputIsInput}});
    table.push_back({run + "site", {"site/index.html", "Permission denied"}});
    table.push_back({limit + run + "web", {"web", "File too large"}});
    table.push_back({run + "full/web", {"full/web", "No space left on device"}});
    // A site of the user's that is there: a failed replacement keeps every page.
    table.push_back({limit + run + "mysite", {"mysite", "File too large"}});
    table.push_back({run + "full/site", {"full/site", "No space left on device"}});
  }
  // Every program that names its output after its input when none is named (its
  // usage says how: "Without <"), run on a link to its input under a name that
  // gives the mistake's file: the superuser's, the user's read-only one, the
  // input itself, an old file past the file-size limit and the full disk.
  struct Beside {
    std::string command;  // {in} the input
    std::string source;   // the file the input is
    std::string ext;      // what the output's name puts after the input's up to its last "." ("": nothing)
  };
  const std::vector<Beside> beside = {
      {B + "plaindoc {in}", "big.txt", ".kw"},
      {B + "plaindoc -p {in}", "big.txt", ".kw"},
      {B + "plaindoc -o {in}", "big.kw", ""},
      {display + B + "docrtf {in} -s " + suite, "big.kw", ".rtf"},
  };
  for (const auto& entry : fs::directory_iterator(kBin)) {
    const std::string name = entry.path().filename(), usage = dir + "/usage";
    if (std::system((kBin + "/" + name + " --help >" + usage + " 2>&1 </dev/null").c_str()) < 0 ||
        Slurp(usage).find("Without <") == std::string::npos)
      continue;
    EXPECT_TRUE(std::any_of(beside.begin(), beside.end(),
                            [&](const Beside& b) { return b.command.find(B + name + " ") != std::string::npos; }))
        << name << " names its output after its input";
  }
  for (const Beside& b : beside) {
    // The run on `in`, a link to the source made for it and gone after it.
    const auto on = [&](const std::string& in) {
      std::string c = b.command, up;
      c.replace(c.find("{in}"), 4, in);
      for (char ch : in) up += ch == '/' ? "../" : "";
      return "ln -s " + up + b.source + " " + in + " && { " + c + "; s=$?; rm -f " + in + "; exit $s; }";
    };
    // The input whose output is `base` with the output's suffix.
    const auto input = [&](const std::string& base, const std::string& out) {
      return b.ext.empty() ? out + ".in" : base + ".in";
    };
    for (const auto& [base, reason] : {std::pair{"root", "Permission denied"}, std::pair{"ro", "Permission denied"},
                                       std::pair{"full/old", "No space left on device"}}) {
      const std::string out = std::string(base) + (b.ext.empty() ? ".out" : b.ext);
      table.push_back({on(input(base, out)), {out, reason}});
    }
    const std::string old = "old" + (b.ext.empty() ? std::string(".txt") : b.ext);
    table.push_back({limit + on(input("old", old)), {old, "File too large"}});
    const std::string self = "self" + b.ext;
    table.push_back({on(self), {self, kKvOutputIsInput}});
  }
  // A decoder whose input names itself.
  table.push_back({B + "kvdecode self.uu", {"self.uu", kKvOutputIsInput}});
  // tokv's reports, named after the user beside its output (the error report, the
  // font report): the superuser's, the user's read-only one, its input, its copy.
  for (const auto& [option, ext] : {std::pair{"-pd", ".err"}, std::pair{"-pf", ".fnt"}}) {
    const std::string tokv = B + "tokv ", opts = std::string(" 0 ' ") + option;
    table.push_back({"USER=root " + tokv + "big.kw new.kw" + opts + "'", {"root" + std::string(ext), "Permission denied"}});
    table.push_back({"USER=ro " + tokv + "big.kw new.kw" + opts + "'", {"ro" + std::string(ext), "Permission denied"}});
    table.push_back({"USER=big " + tokv + "big" + ext + " new.kw" + opts + "'", {"big" + std::string(ext), kKvOutputIsInput}});
    table.push_back({"USER=copy " + tokv + "big.kw new.kw" + opts + " -sbcopy" + ext + "'",
                     {"copy" + std::string(ext), kKvOutputTwice}});
  }
  RecordProperty("rows", int(table.size()));
  // Each run has the folder as it was made.
  const std::string pristine = dir + "/pristine";
  fs::rename(files, pristine);
  const std::string full = files + "/full";
  bool mounted = false;
  const auto unmount = [&] {
    if (mounted) umount(full.c_str());
    mounted = false;
  };
  const auto fresh = [&] {
    unmount();
    fs::remove_all(files);
    fs::copy(pristine, files, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    std::ofstream(files + "/noread.xls") << "x";
    // A named pipe, which a run may read once.
    ASSERT_EQ(mkfifo((files + "/fifo").c_str(), 0666), 0);
    fs::create_directory(full);
    mounted = mount("tmpfs", full.c_str(), "tmpfs", 0, "size=8k") == 0;
    if (mounted) {
      old("full/old.ks");
      old("full/old.txt");
      // A site there before, whose page takes no room.
      fs::create_directory(full + "/site");
      std::ofstream(full + "/site/index.html").flush();
    }
    // The user's own files, as a user has them.
    if (geteuid() == 0) {
      const passwd* nobody = getpwnam("nobody");
      ASSERT_NE(nobody, nullptr);
      chmod(dir.c_str(), 0755);
      for (const auto& e : fs::recursive_directory_iterator(files))
        lchown(e.path().c_str(), nobody->pw_uid, nobody->pw_gid);
      lchown(files.c_str(), nobody->pw_uid, nobody->pw_gid);
    }
    chmod((files + "/noread.xls").c_str(), 0);
    // A file of the superuser's in the user's folder, and the user's read-only one.
    lchown((files + "/site/index.html").c_str(), 0, 0);
    // (tokv's reports take their own suffixes).
    for (const std::string ext : {".out", ".err", ".fnt", ".kw", ".rtf"}) {
      old("root" + ext);
      old("ro" + ext);
      if (geteuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        lchown((files + "/ro" + ext).c_str(), nobody->pw_uid, nobody->pw_gid);
      }
      chmod((files + "/ro" + ext).c_str(), 0444);
    }
  };
  fresh();
  const std::map<std::string, std::string> before = contents();
  for (const auto& row : table) {
    std::string said;
    fresh();
    SCOPED_TRACE(row.command);
    if (!mounted && row.command.find("full/") != std::string::npos) continue;  // not the superuser
    const int status = inFiles(row.command, &said);
    std::map<std::string, std::string> after = contents();
    // A run asked for an error file (sheetexp -E) may end with 0 when the file holds
    // its failure's code.
    bool reported = false;
    if (!row.report.empty()) {
      reported = std::atoi(after[row.report].c_str()) != 0;
      said += after[row.report];
      after.erase(row.report);
    }
    if (!reported) {
      EXPECT_NE(status, 0) << said;
    }
    for (const std::string& piece : row.said) EXPECT_NE(said.find(piece), std::string::npos) << said;
    EXPECT_EQ(changes(before, after), "");
  }
  // As one who may not write the folder, a save there fails the call and leaves
  // nothing behind.
  {
    fs::create_directory(files + "/locked");
    chmod((files + "/locked").c_str(), 0555);
    std::string said;
    EXPECT_NE(inFiles(call + "-save locked/o.ks SS_GET_PAGE_SETUP@", &said), 0) << said;
    EXPECT_NE(said.find("Permission denied"), std::string::npos) << said;
    EXPECT_TRUE(fs::is_empty(files + "/locked"));
    unmount();
  }
}

// A side file that a writer cannot make beside its target (a picture file, a style
// sheet, in a folder the user may not write) is named with the system's reason, run
// alone and through the driver, where the driver named the target.
TEST_F(Mistakes, ASideFileThatCannotBeMadeIsNamed) {
  fs::copy_file(std::string(KV_XML_DATA) + "/sidefiles/k7-pictures.vif", files + "/k7.vif");
  fs::create_directory(files + "/ro");
  old("ro/t.out");
  if (geteuid() == 0) {
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    lchown((files + "/ro/t.out").c_str(), nobody->pw_uid, nobody->pw_gid);
  }
  chmod((files + "/ro").c_str(), 0555);
  chmod(files.c_str(), 0777);
  chmod(dir.c_str(), 0755);
  const std::map<std::string, std::string> before = contents();
  const struct {
    const char* writer;
    const char* side;
  } rows[] = {{"tokv4", "ro/t001.kg"}, {"towp6", "ro/t001.wpg"}, {"tomsw", "ro/t.sty"}};
  for (const auto& row : rows) {
    for (const std::string& how : {std::string(row.writer) + " k7.vif ro/t.out",
                                   "convdriver -im fromvif -om " + std::string(row.writer) + " -o ro/t.out k7.vif"}) {
      SCOPED_TRACE(how);
      std::string said;
      const int status = inFiles("KVHOME=" + std::string(KV_TEXTFONTS_SUITE) + " " + kBin + "/" + how, &said);
      if (how.rfind("convdriver", 0) != 0) {
        EXPECT_NE(status, 0) << said;
      }
      EXPECT_NE(said.find(row.side), std::string::npos) << said;
      EXPECT_NE(said.find("Permission denied"), std::string::npos) << said;
      EXPECT_EQ(changes(before, contents()), "");
    }
  }
  chmod((files + "/ro").c_str(), 0755);
}

// The files of a folder with their bytes.
std::map<std::string, std::string> FolderBytes(const std::string& folder) {
  std::map<std::string, std::string> all;
  for (const auto& e : fs::directory_iterator(folder)) all[e.path().filename()] = Slurp(e.path());
  return all;
}

// Every file a program of the kit makes beside its target or its source (a picture
// or graphics file, a style sheet, a report), for every writer its usage finds on
// a stream with a picture, and for every reader on what a writer made of it: a run
// that fails on a full disk or past the file-size limit, wherever in the run, leaves
// the folder as it was (no side file made, the chain's picture it took in still
// there, no message file); a writer in a folder that takes no new file either
// writes its target or fails naming the file it could not make and the reason, the
// old target as it was; a target named as the run's message file is the target.
TEST_F(Mistakes, EveryFileAKitProgramMakesGoesWithAFailedRun) {
  if (geteuid() != 0) GTEST_SKIP() << "the full disk is a small file system that the superuser mounts";
  const passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  const std::string stream = Slurp(std::string(KV_XML_DATA) + "/sidefiles/k7-pictures.vif");
  // The stream's picture, the chain's raster file beside it: 8 by 4 pixels of 8 bits.
  std::string raster;
  for (uint32_t v : {0x59A66A95u, 8u, 4u, 8u, 32u, 1u, 0u, 0u})
    for (int b = 3; b >= 0; --b) raster += char(v >> (8 * b));
  for (int i = 0; i < 32; ++i) raster += char(i * 7);
  std::vector<std::string> writers, readers;
  for (const auto& entry : fs::directory_iterator(kBin)) {
    const std::string name = entry.path().filename(), usage = dir + "/usage";
    if (std::system((kBin + "/" + name + " --help >" + usage + " 2>&1 </dev/null").c_str()) < 0 ||
        Slurp(usage).find(" [source [target") == std::string::npos)
      continue;
    if (name.rfind("to", 0) == 0) writers.push_back(name);
    if (name.rfind("from", 0) == 0) readers.push_back(name);
  }
  std::sort(writers.begin(), writers.end());
  std::sort(readers.begin(), readers.end());
  ASSERT_GE(writers.size(), 15u);
  ASSERT_GE(readers.size(), 20u);
  chmod(dir.c_str(), 0755);
  const std::string full = files + "/full", lim = files + "/lim", ro = files + "/ro";
  fs::create_directory(full);
  ASSERT_EQ(mount("tmpfs", full.c_str(), "tmpfs", 0, "size=80k"), 0);
  struct Unmount {
    std::string at;
    ~Unmount() { umount(at.c_str()); }
  } unmount{full};
  const auto own = [&](const std::string& path) { lchown(path.c_str(), nobody->pw_uid, nobody->pw_gid); };
  const std::string kit = "KVHOME=" + std::string(KV_TEXTFONTS_SUITE) + " " + kBin + "/";
  const auto fill = [&](const std::string& folder, const std::map<std::string, std::string>& with) {
    for (const auto& e : fs::directory_iterator(folder)) fs::remove_all(e.path());
    for (const auto& [name, bytes] : with) std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
    own(folder);
    for (const auto& e : fs::directory_iterator(folder)) own(e.path());
  };
  // The program run in its folder (`run`, with `in` there) on a disk filled at each
  // point of its run, and past the file-size limit at each: a run that fails
  // says why and leaves the folder as it was. The failing runs are counted.
  int failures = 0;
  const auto failEverywhere = [&](const std::string& run, const std::map<std::string, std::string>& in) {
    std::vector<std::pair<std::string, std::string>> ways;  // folder, what the run is given
    for (int pad = 0; pad <= 50; pad += 2) ways.push_back({full, std::string(size_t(pad) * 1000, 'p')});
    for (int kb = 1; kb <= 32; kb *= 2) ways.push_back({lim, "ulimit -f " + std::to_string(kb) + " && "});
    fs::create_directory(lim);
    for (const auto& [folder, way] : ways) {
      std::map<std::string, std::string> with = in;
      if (folder == full) with["pad"] = way;
      fill(folder, with);
      const std::map<std::string, std::string> before = FolderBytes(folder);
      ASSERT_EQ(before.size(), with.size()) << "the disk is too small for the input";
      std::string said;
      const int status = inFiles("cd " + fs::path(folder).filename().string() + " && " + (folder == lim ? way : "") +
                                     kit + run, &said);
      if (status == 0 || status == 24) continue;
      ++failures;
      SCOPED_TRACE((folder == full ? "a full disk after " + std::to_string(way.size()) + " bytes: "
                                   : "the limit: " + way) + said);
      EXPECT_NE(said.find(folder == full ? "No space left on device" : "File too large"), std::string::npos);
      EXPECT_EQ(changes(before, FolderBytes(folder)), "");
    }
  };
  // Runs into a folder that takes no new file, with an old target the user may
  // write there: each writes its target in place or (`fails`: it makes files of
  // its own there) fails naming the file it could not make and the reason (the
  // driver ends 0 once it has said so), and no file is added there.
  const auto readOnlyFolder = [&](const std::vector<std::string>& runs, const std::map<std::string, std::string>& in,
                                  bool fails) {
    for (const std::string& how : runs) {
      SCOPED_TRACE(how);
      fs::remove_all(ro);
      fs::create_directory(ro);
      for (const auto& [name, bytes] : in) std::ofstream(files + "/" + name, std::ios::binary) << bytes, own(files + "/" + name);
      old("ro/t.out");
      for (const std::string& p : {files, ro, ro + "/t.out"}) own(p);
      chmod(ro.c_str(), 0555);
      const std::string was = Slurp(ro + "/t.out");
      std::string said;
      const int status = inFiles(kit + how, &said);
      std::vector<std::string> there;
      for (const auto& e : fs::directory_iterator(ro)) there.push_back(e.path().filename());
      EXPECT_EQ(there, std::vector<std::string>{"t.out"});
      if (fails) {
        EXPECT_EQ(Slurp(ro + "/t.out"), was) << said;
      }
      if (Slurp(ro + "/t.out") == was) {
        EXPECT_NE(said.find("ro/"), std::string::npos) << said;
        EXPECT_NE(said.find("Permission denied"), std::string::npos) << said;
        if (how.rfind("convdriver", 0) != 0) {
          EXPECT_NE(status, 0) << said;
        }
      }
      chmod(ro.c_str(), 0755);
    }
  };
  const std::map<std::string, std::string> picture = {{"k7.vif", stream}, {"vdimage.1", raster}};
  std::map<std::string, std::string> made;  // the files each program leaves beside its target
  std::map<std::string, std::string> outputs;  // what each writer makes of the stream
  const std::string clean = dir + "/clean";
  fs::create_directory(clean);
  for (const std::string& w : writers) {
    SCOPED_TRACE(w);
    // The files it makes when it can: the inventory the report gives.
    fill(clean, picture);
    std::system(("cd " + clean + " && " + kit + w + " k7.vif t.out >/dev/null 2>&1").c_str());
    for (const auto& [n, bytes] : FolderBytes(clean))
      if (n != "k7.vif" && n != "t.out" && n != "vdimage.1") made[w] += n + " ";
    const bool target = fs::exists(clean + "/t.out");
    if (target) outputs[w] = Slurp(clean + "/t.out");
    // A target named as the run's message file is the target: the notes go to
    // standard error, where the report was written over it and removed with it.
    fill(clean, picture);
    std::string said;
    if (const int status = run("cd " + clean + " && " + kit + w + " k7.vif vdErrMsg.333 >/dev/null", &said);
        (status == 0 || status == 24) && target) {
      EXPECT_GT(fs::exists(clean + "/vdErrMsg.333") ? fs::file_size(clean + "/vdErrMsg.333") : 0, 0u) << said;
      EXPECT_EQ(said.find("Unknown: Error File"), std::string::npos) << said;
    }
    failEverywhere(w + " k7.vif t.out", picture);
      readOnlyFolder({w + " k7.vif ro/t.out", "convdriver -im fromvif -om " + w + " -o ro/t.out k7.vif"}, picture, false);
  }
  // Each reader on the first writer's document from which it makes files of its
  // own (pictures beside its stream).
  for (const std::string& r : readers) {
    SCOPED_TRACE(r);
    for (const auto& [w, document] : outputs) {
      fill(clean, {{"in", document}});
      std::system(("cd " + clean + " && " + kit + r + " in o.vif >/dev/null 2>&1").c_str());
      std::string names;
      for (const auto& [n, bytes] : FolderBytes(clean))
        if (n != "in" && n != "o.vif") names += n + " ";
      if (names.empty()) continue;
      made[r] = names + "(of " + w + "'s document)";
      failEverywhere(r + " in o.vif", {{"in", document}});
      readOnlyFolder({r + " in ro/t.out"}, {{"in", document}}, true);
      break;
    }
  }
  // The sweep met failures at all (a program whose output fits beside its input
  // every time tells nothing), and the programs that make files of their own.
  RecordProperty("failing runs", failures);
  EXPECT_GT(failures, int(writers.size()));
  std::string inventory;
  for (const auto& [p, names] : made) inventory += p + ": " + names + "\n";
  for (const char* p : {"toiff", "toiw", "tomsw", "towmf", "fromil5", "fromwp6"})
    EXPECT_TRUE(made.count(p)) << p << "\n" << inventory;
  RecordProperty("side files", inventory);
}

// The sheet saved under another name of its own file ("./book.ks") is saved, as it
// is under its own name, where the second name found the file locked.
TEST_F(Mistakes, ASaveToTheDocumentByAnotherNameRewritesIt) {
  fs::copy_file(std::string(KV_XLS_DATA) + "/funcs195.xls", files + "/book.xls");
  const std::string bin = kBin + "/";
  made(bin + "sheetimp -z -X" + bin + "sheets.strfl -a book.ks -x book.xls");
  for (const char* name : {"book.ks", "./book.ks", "../files/book.ks"}) {
    std::string said;
    EXPECT_EQ(inFiles(bin + "kvhost call -m libsheet -v book.ks -save " + name + " SS_GET_PAGE_SETUP@", &said, false), 0)
        << name << "\n" << said;
  }
  EXPECT_NE(Slurp(files + "/book.ks").find("END SPREADSHEETS"), std::string::npos);
}

// An option written before the files is taken as the option it is, and the files
// after it as the input and the output: the template and the input stay as they were.
TEST_F(Mistakes, OptionsBeforeTheFilesAreOptions) {
  fs::copy_file(sample(), files + "/doc.kw");
  made(kBin + "/docxml doc.kw doc.xml");
  fs::copy_file(files + "/doc.kw", files + "/tmpl.kw");
  const std::map<std::string, std::string> before = contents();
  std::string said;
  EXPECT_EQ(inFiles(kBin + "/xmldoc -t tmpl.kw doc.xml out.kw", &said, false), 0) << said;
  EXPECT_EQ(inFiles(kBin + "/xmldoc -Z doc.xml z.kw", &said, false), 0) << said;
  EXPECT_EQ(said, "unknown option -Z, ignored\n");
  EXPECT_EQ(inFiles(kBin + "/dochtml -strict32 doc.kw out.html", &said, false), 0) << said;
  EXPECT_EQ(inFiles(kBin + "/docresave doc.kw re.kw -Z", &said, false), 0) << said;
  EXPECT_EQ(said, "unknown option -Z, ignored\n");
  for (const auto& [name, bytes] : before) EXPECT_EQ(Slurp(files + "/" + name), bytes) << name;
  // The outputs are what the programs make of the input.
  for (const char* made : {"out.kw", "z.kw"}) {
    EXPECT_EQ(inFiles(kBin + "/docxml " + made + " back.xml", &said, false), 0) << said;
    EXPECT_NE(Slurp(files + "/back.xml").find("<flow"), std::string::npos) << made;
  }
  EXPECT_NE(Slurp(files + "/out.html").find("<BODY"), std::string::npos);
  EXPECT_EQ(Slurp(files + "/re.kw").rfind("*BEGIN", 0), 0u);
}

}  // namespace
