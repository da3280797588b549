// The revision machinery on real files: documents at the current revision, without a
// header or unreadable stay as they are; an older one is run through a filter service
// from a suite directory made for the test (a script behind the test filter service),
// and a macro filter is handed to a host socket that the test listens on.
#include "revfilt.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "kvclient.h"

#include "kvvalue.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class RevFilterTest : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/revfiltXXXXXX";
    root_ = mkdtemp(tmpl);
    suite_ = root_ + "/suite";
    temp_ = root_ + "/tmp";
    fs::create_directories(suite_ + "/filters");
    fs::create_directories(temp_);
    RuveCorvexDir = suite_.data();
    RuveTempDir = temp_.data();
  }
  void TearDown() override {
    RuveCorvexDir = nullptr;
    RuveTempDir = nullptr;
    fs::remove_all(root_);
  }
  // Installs the test filter service under the given name, running a fixture script.
  void InstallFilter(const std::string& fixture, const std::string& name) {
    std::string to = suite_ + "/filters/" + name;
    fs::copy_file(KV_SCRIPT_FILTER, to);
    fs::copy_file(std::string(KV_TEST_DATA) + "/filters/" + fixture, to + ".sh");
  }
  std::string Document(const std::string& text) {
    std::string path = root_ + "/doc.dat";
    std::ofstream(path) << text;
    return path;
  }
  size_t TempFiles() const {
    return size_t(std::distance(fs::directory_iterator(temp_), fs::directory_iterator()));
  }

  std::string root_, suite_, temp_;
};

TEST_F(RevFilterTest, FilterNamesFollowKindAndRevisions) {
  struct Case {
    int docType, from, to;
    const char* name;
  } cases[] = {
      {200, 400, 500, "wp400500"}, {204, 400, 500, "wp400500"}, {207, 311, 500, "wp311500"},
      {201, 400, 500, "gr400500"}, {203, 400, 311, "ss400311"}, {206, 400, 500, "im400500"},
      {211, 400, 500, "kq400500"}, {213, 400, 500, "kb400500"}, {210, 400, 500, "xx400500"},
      {210, 320, 500, "xx400500"},
  };
  for (const Case& c : cases) EXPECT_EQ(FSFilterName(c.docType, c.from, c.to), c.name) << c.name;
}

TEST_F(RevFilterTest, DocumentsThatNeedNoFilterKeepTheirPath) {
  InstallFilter("upgrade400to500", "xx400500");
  const char* texts[] = {
      "*BEGIN KELARRAY VERSION=500/320 ENCODING=7BIT\n#1\n*END KELARRAY\n",  // current
      "#1\n",                                                                  // no header
      "*END KELARRAY\n",                                                       // star line
      "",                                                                      // empty
  };
  for (const char* text : texts) {
    std::string path = Document(text), out;
    EXPECT_EQ(FSFilterDocToCurRev(path, out), 0) << text;
    EXPECT_EQ(out, path);
  }
  std::string out;
  EXPECT_EQ(FSFilterDocToCurRev(root_ + "/missing.dat", out), 0);
  EXPECT_EQ(out, root_ + "/missing.dat");
  EXPECT_EQ(TempFiles(), 0u);
}

TEST_F(RevFilterTest, Revision320CountsAs400) {
  InstallFilter("upgrade400to500", "xx400500");
  std::string path = Document("*BEGIN KELARRAY VERSION=320 ENCODING=7BIT\n#1\n"), out;
  EXPECT_EQ(FSFilterDocToAnyRev(path, out, 400), 0);
  EXPECT_EQ(FSFilterDocToCurRev(path, out), 1);  // through the filter named 400500
  fs::remove(out);
}

TEST_F(RevFilterTest, OlderRevisionWithoutFilterIsNotConverted) {
  std::string path = Document("*BEGIN KELARRAY VERSION=400 ENCODING=7BIT\n#1\n"), out;
  EXPECT_EQ(FSFilterDocToCurRev(path, out), 0);
  EXPECT_EQ(out, path);
  // An empty filter file is no filter either, nor is a directory.
  std::ofstream(suite_ + "/filters/xx400500").close();
  EXPECT_EQ(FSFilterDocToCurRev(path, out), 0);
  fs::create_directory(suite_ + "/filters/xx400500.km");
  EXPECT_EQ(FSFilterDocToCurRev(path, out), 0);
  EXPECT_EQ(TempFiles(), 0u);
}

TEST_F(RevFilterTest, OlderRevisionRunsItsFilterIntoATemporaryFile) {
  InstallFilter("upgrade400to500", "wp400500");
  std::string path = Document("*BEGIN RIVAD VERSION=400 ENCODING=7BIT\nbody\n*END RIVAD\n"), out;
  ASSERT_EQ(FSFilterDocToCurRev(path, out), 1);
  EXPECT_NE(out, path);
  EXPECT_EQ(fs::path(out).parent_path(), fs::path(temp_));
  EXPECT_EQ(fs::path(out).extension(), ".kw");
  EXPECT_EQ(ReadAll(out), "*BEGIN RIVAD VERSION=500 ENCODING=7BIT\nbody\n*END RIVAD\n");
  EXPECT_EQ(ReadAll(path), "*BEGIN RIVAD VERSION=400 ENCODING=7BIT\nbody\n*END RIVAD\n");
  fs::remove(out);
}

TEST_F(RevFilterTest, FailingFilterRaisesItsStatusAndLeavesNoFile) {
  InstallFilter("failing", "gr400500");
  std::string path = Document("*BEGIN GRAPHICS VERSION=400 ENCODING=7BIT\n"), out;
  KvErrorCatcher catcher;
  try {
    FSFilterDocToCurRev(path, out);
    FAIL() << "no error";
  } catch (const KvException& e) {
    EXPECT_EQ(e.code, 3);
    EXPECT_EQ(e.message, "Revision filter failed with exit status 3");
    EXPECT_EQ(e.source, suite_ + "/filters/gr400500");
  }
  EXPECT_EQ(TempFiles(), 0u);
}

// The host side of a macro filter: one request on a socket, recorded; the host
// writes the output the macro would make.
int hostCode = -1;
KelData hostData = KV_NULL;
KelData RecordHostRequest(int code, KelData data, int*) {
  hostCode = code;
  hostData = KvCopyData(data);
  std::ofstream(KvStrFromArray(KvArrayElement(KvArrayElement(data, 1), 1), 1)) << "by macro\n";
  return KV_NULL;
}

TEST_F(RevFilterTest, MacroFilterIsRunByTheHostAsCommand4) {
  const std::string filter = suite_ + "/filters/gr400500.km";
  std::ofstream(filter) << "macro text\n";
  const std::string socketPath = root_ + "/host.sock";
  int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath.c_str());
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  KvDispatchFn saved = KvDispatch;
  KvDispatch = RecordHostRequest;
  std::thread host([&] {
    int fd = accept(listener, nullptr, nullptr);
    KvMessageTop(fd, fd);
    close(fd);
  });
  KvSocketName = socketPath;
  std::string path = Document("*BEGIN GRAPHICS VERSION=400 ENCODING=7BIT\nold\n*END GRAPHICS\n"), out;
  EXPECT_EQ(FSFilterDocToCurRev(path, out), 1);
  host.join();
  close(listener);
  KvDispatch = saved;
  KvSocketName.clear();
  EXPECT_EQ(hostCode, 4);
  EXPECT_STREQ(KvStrFromArray(hostData, 0), "run_filter_for_filter$");
  KelData call = KvArrayElement(hostData, 1);
  EXPECT_EQ(KvStrFromArray(call, 0), filter);
  KelData args = KvArrayElement(call, 1);
  ASSERT_EQ(KvArraySize(args), 6);
  EXPECT_EQ(KvStrFromArray(args, 0), path);
  EXPECT_EQ(KvStrFromArray(args, 1), out);
  EXPECT_EQ(KvStrFromArray(args, 2), temp_);
  EXPECT_EQ(KvStrFromArray(args, 3), suite_);
  EXPECT_STREQ(KvStrFromArray(args, 4), "/");
  EXPECT_EQ(KvStrFromArray(args, 5), socketPath);
  EXPECT_EQ(ReadAll(out), "by macro\n");
  KvFreeData(hostData);
  fs::remove(out);
}

}  // namespace
