// Builder objects against the stand-in builder service over real Unix sockets: ids
// from 0, one object and one connection per host and object type, the request shape
// that reaches the service, errors of the service and of unknown ids, termination.
#include "builderhost.h"
#include "builderobj.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// One stand-in for the whole suite: the SDK reads KVNETPIPE once per process.
class BuilderObjects : public testing::Test {
protected:
  static void SetUpTestSuite() {
    char name[] = "/tmp/kvbldrtestXXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
    const std::string lookup = dir + "/kvnet", service = dir + "/bldr";
    logPath = dir + "/log";
    const int logFd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ASSERT_GE(logFd, 0);
    setenv("USER", "builder-tester", 1);
    setenv("KVNETPIPE", lookup.c_str(), 1);
    BldrHost host;
    BldrHostOpen(host, lookup.c_str(), service.c_str(), logFd);
    standIn = fork();
    if (standIn == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      BldrHostServe(host);
    }
    close(host.lookupFd);
    close(host.serviceFd);
    close(logFd);
  }
  static void TearDownTestSuite() {
    if (standIn > 0) {
      kill(standIn, SIGKILL);
      waitpid(standIn, nullptr, 0);
    }
    std::system(("rm -rf " + dir).c_str());
  }

  // The requests that reached the stand-in so far, one "<connection> <what> <name>"
  // per line; waits a moment for the last one to be written.
  static std::vector<std::string> Log(size_t atLeast) {
    std::vector<std::string> lines;
    for (int attempt = 0; attempt < 100; ++attempt) {
      lines.clear();
      std::ifstream in(logPath);
      for (std::string line; std::getline(in, line);) lines.push_back(line);
      if (lines.size() >= atLeast) break;
      usleep(20 * 1000);
    }
    return lines;
  }

  static std::string dir;
  static std::string logPath;
  static pid_t standIn;
};

std::string BuilderObjects::dir;
std::string BuilderObjects::logPath;
pid_t BuilderObjects::standIn = -1;

struct Echo {
  int connection = -1;
  std::string method, type;
  KelData data = KV_NULL;
};

Echo Call(int id, const char* method, KelData data) {
  int code = 99;
  const char* text = nullptr;
  KelData reply = KvCallBuilderObjectMethod(id, method, data, &code, &text);
  Echo e;
  EXPECT_EQ(code, 0) << (text ? text : "");
  if (!reply) return e;
  e.connection = KvIntFromArray(reply, 0);
  e.method = KvStrPtrFromArray(reply, 1);
  e.type = KvStrPtrFromArray(reply, 2);
  e.data = KvCopyData(KvArrayElement(reply, 3));
  KvFreeData(reply);
  return e;
}

// Runs first in its process: the ids count from 0.
TEST_F(BuilderObjects, OneObjectPerHostAndTypeUntilTerminated) {
  const char* text = nullptr;
  const int circle = KvInitializeBuilderObject("Circle", "", &text);
  const int square = KvInitializeBuilderObject("Square", nullptr, &text);
  EXPECT_EQ(circle, 0);
  EXPECT_EQ(square, 1);
  EXPECT_EQ(KvInitializeBuilderObject("Circle", nullptr, &text), circle);  // shared, no new connection
  EXPECT_EQ(BldrObjectsList.number_of_elements(), 2);

  KelData payload = KvMakeArray(2);
  KvArrayDataAddr(payload)[0] = KvMakeIntData(3);
  KvArrayDataAddr(payload)[1] = KvMakeStrData(-1, "red");
  KelData expected = KvCopyData(payload);
  Echo area = Call(circle, "area", payload);
  EXPECT_EQ(area.method, "area");
  EXPECT_EQ(area.type, "Circle");
  EXPECT_TRUE(KvDataEqual(area.data, expected));
  KvFreeData(area.data);
  KvFreeData(expected);
  const Echo again = Call(circle, "colour", KV_NULL);
  const Echo other = Call(square, "side", KvMakeIntData(4));
  EXPECT_EQ(again.connection, area.connection);
  EXPECT_NE(other.connection, area.connection);
  KvFreeData(other.data);

  EXPECT_EQ(KvTerminateBuilderObject(circle), 0);
  const std::vector<std::string> log = Log(6);
  const std::string c = std::to_string(area.connection), s = std::to_string(other.connection);
  const std::string lookupLine = " lookup builder-tester:bldr_corba_service";
  ASSERT_EQ(log.size(), 6u);
  EXPECT_EQ(log[0].substr(log[0].find(' ')), lookupLine);
  EXPECT_EQ(log[1].substr(log[1].find(' ')), lookupLine);  // two pairs, two lookups
  EXPECT_EQ(log[2], c + " area Circle");
  EXPECT_EQ(log[3], c + " colour Circle");
  EXPECT_EQ(log[4], s + " side Square");
  EXPECT_EQ(log[5], c + " terminate_object Circle");

  // Terminated: unknown for both of its holders; a new one gets a new id and connection.
  int code = 0;
  const char* why = nullptr;
  EXPECT_EQ(KvCallBuilderObjectMethod(circle, "area", KvMakeIntData(1), &code, &why), KV_NULL);
  EXPECT_EQ(code, -1);
  EXPECT_STREQ(why, "Invalid Object Id");
  EXPECT_EQ(KvTerminateBuilderObject(circle), -1);
  const int circle2 = KvInitializeBuilderObject("Circle", "", &text);
  EXPECT_EQ(circle2, 2);
  EXPECT_NE(Call(circle2, "area", KV_NULL).connection, area.connection);
  EXPECT_EQ(KvTerminateBuilderObject(circle2), 0);
  EXPECT_EQ(KvTerminateBuilderObject(square), 0);
  EXPECT_EQ(BldrObjectsList.number_of_elements(), 0);
}

TEST_F(BuilderObjects, UnknownIdsAreRefused) {
  for (int id : {-1, 12345}) {
    int code = 0;
    const char* text = nullptr;
    EXPECT_EQ(KvCallBuilderObjectMethod(id, "area", KvMakeStrData(-1, "consumed"), &code, &text), KV_NULL);
    EXPECT_EQ(code, -1);
    EXPECT_STREQ(text, "Invalid Object Id");
    EXPECT_EQ(KvTerminateBuilderObject(id), -1);
  }
}

TEST_F(BuilderObjects, ServiceErrorsReachTheCaller) {
  const char* text = nullptr;
  const int id = KvInitializeBuilderObject("Failing", "", &text);
  ASSERT_GE(id, 0) << (text ? text : "");
  int code = 0;
  EXPECT_EQ(KvCallBuilderObjectMethod(id, "failNow", KvMakeIntData(1), &code, &text), KV_NULL);
  EXPECT_EQ(code, 77);
  EXPECT_STREQ(text, "method failed");
  EXPECT_EQ(Call(id, "works", KV_NULL).method, "works");  // the connection goes on
  EXPECT_EQ(KvTerminateBuilderObject(id), 0);
}

// The host is part of the key: a named host is another object with its own
// connection (found here through KVNETPIPE, which wins over any host).
TEST_F(BuilderObjects, HostIsPartOfTheKey) {
  const char* text = nullptr;
  const int local = KvInitializeBuilderObject("Circle", "", &text);
  const int remote = KvInitializeBuilderObject("Circle", "elsewhere", &text);
  ASSERT_GE(local, 0);
  ASSERT_GE(remote, 0);
  EXPECT_NE(local, remote);
  EXPECT_NE(Call(local, "m", KV_NULL).connection, Call(remote, "m", KV_NULL).connection);
  EXPECT_EQ(KvTerminateBuilderObject(local), 0);
  EXPECT_EQ(KvTerminateBuilderObject(remote), 0);
}

// The service is per user: under another user's name the daemon knows no such
// service, and nothing is kept.
TEST_F(BuilderObjects, ServiceOfAnotherUserIsNotFound) {
  setenv("USER", "someone-else", 1);
  const char* text = nullptr;
  EXPECT_EQ(KvInitializeBuilderObject("Circle", "", &text), -1);
  EXPECT_STREQ(text, "No such KEL service");
  EXPECT_EQ(BldrObjectsList.number_of_elements(), 0);
  setenv("USER", std::string(400, 'u').c_str(), 1);
  EXPECT_EQ(KvInitializeBuilderObject("Circle", "", &text), -1);
  EXPECT_STREQ(text, "Builder service name too long");
  setenv("USER", "builder-tester", 1);
}

TEST(BuilderServiceName, IsTheUserAndTheServiceName) {
  const char* saved = std::getenv("USER");
  const std::string keep = saved ? saved : "";
  struct Case {
    const char* user;
    std::string name;
  } cases[] = {
      {"ann", "ann:bldr_corba_service"},
      {"", ":bldr_corba_service"},
      {nullptr, ""},  // unset: the name of this process's user (checked below)
  };
  for (const Case& c : cases) {
    if (c.user) setenv("USER", c.user, 1);
    else unsetenv("USER");
    const std::string name = BldrUserServiceName();
    if (c.user) EXPECT_EQ(name, c.name);
    else EXPECT_TRUE(name.size() > std::string(":bldr_corba_service").size() && name.find(':') != 0) << name;
  }
  // 300 bytes with the terminator: a user part of 280 characters fits, 281 does not.
  setenv("USER", std::string(280, 'u').c_str(), 1);
  EXPECT_EQ(BldrUserServiceName().size(), 299u);
  setenv("USER", std::string(281, 'u').c_str(), 1);
  EXPECT_EQ(BldrUserServiceName(), "");
  if (saved) setenv("USER", keep.c_str(), 1);
  else unsetenv("USER");
}

TEST(BuilderRecords, MatchByHostAndTypeOrById) {
  char circle[] = "Circle", square[] = "Square", here[] = "", there[] = "there";
  struct Case {
    BldrObjectRecord a, b;
    int result;
  } cases[] = {
      {{1, 0, here, circle}, {2, 0, here, circle}, 0},
      {{1, 0, here, circle}, {1, 0, here, square}, 1},
      {{1, 0, here, circle}, {1, 0, there, circle}, 1},
      {{3, 0, nullptr, nullptr}, {3, 0, here, circle}, 0},
      {{3, 0, nullptr, nullptr}, {4, 0, here, circle}, 1},
  };
  for (Case& c : cases) EXPECT_EQ(CompareObjectListTypes(&c.a, &c.b), c.result) << c.a.id << " " << c.b.id;
}

}  // namespace
