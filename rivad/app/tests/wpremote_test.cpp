// A Dedir task shown by a remote display client: the real host program on a private
// X server, reached by a client over a loopback socket that speaks only the wire
// layout. The client is told of the task, gets the first page for its view, types a
// key and is sent the change, fetches the page; the window stays hidden; the task ends
// with the client.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "remotegateway.h"
#include "wpscreen.h"

namespace {

using namespace wpscreen;
using remotetest::Gateway;
using remotetest::I;
using remotetest::L;
using remotetest::S;
using remotetest::Val;

// The host on libwords for a client of the gateway.
Child startRemote(const Gateway& gateway, const std::string& display, const std::string& log,
                  const std::string& document) {
  const std::string cmd = "DISPLAY=" + display + " KVHOME=" + q(KV_TEXTFONTS_SUITE) + " exec " +
                          std::string(KV_BIN_DIR) + "/kvhost run --remote " + q(log) + " libwords -v " + q(document) +
                          " >/dev/null 2>" + q(log + ".err");
  return Fork([&] {
    gateway.env();
    execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
  });
}

bool holdsText(const Val& v, const std::string& text) {
  if (v.kind == Val::Str && v.s.find(text) != std::string::npos) return true;
  for (const Val& e : v.a)
    if (holdsText(e, text)) return true;
  return false;
}

class RemoteDedir : public WindowTest {};

TEST_F(RemoteDedir, TheClientIsToldOfTheTaskGetsItsPageTypesAndSeesTheChange) {
  Dir dir;
  Gateway gateway;
  Child host = startRemote(gateway, server->display(), dir.file("remote.log"), dir.file("letter.kw"));
  // The task's description (notice 14) comes first, to the task's remote window.
  const int described = gateway.waitForNotice(14);
  ASSERT_GE(described, 0) << run("cat " + q(dir.file("remote.log.err")));
  const Val task = gateway.messages()[size_t(described)];
  EXPECT_NE(task[0].i, 0) << "the task's remote window id";
  EXPECT_NE(task[2][0].s.find("letter.kw"), std::string::npos) << "its title";
  // The host asked the daemon for the gateway's port, as a client asks for a service.
  const std::vector<Val> asked = gateway.daemonRequests();
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked[0][0].i, 1);
  EXPECT_EQ(asked[0][1][0].s, "vsgtwyport@");
  // The client draws the task: no window of it is shown here.
  EXPECT_EQ(run("DISPLAY=" + server->display() + " xdotool search --onlyvisible --name letter.kw"), "");

  // The client's view: the first page is sent whole (604), page number first.
  size_t from = gateway.count();
  ASSERT_TRUE(gateway.request(2512, L({I(0), I(0), I(700), I(900)})));
  const int page = gateway.waitForNotice(604, from);
  ASSERT_GE(page, 0);
  EXPECT_EQ(gateway.messages()[size_t(page)][2][0].i, 0);

  // A key [length, text] with sequence number 7: the new line's text comes back, and
  // a cursor notice with the client's sequence number.
  from = gateway.count();
  ASSERT_TRUE(gateway.request(2499, L({I(7), L({I(5), S("Hello")})})));
  const int typed = gateway.waitFor([](const Val& m) { return m.size() == 3 && holdsText(m[2], "Hello"); }, from);
  EXPECT_GE(typed, 0) << "the typed text reaches the client";
  const int cursor = gateway.waitFor(
      [](const Val& m) { return m.size() == 3 && m[1].i == 607 && m[2][0].isInt() && m[2][0].i == 7; }, from);
  EXPECT_GE(cursor, 0) << "the cursor notice carries the key's sequence number";

  // The task's own macro message that ends it (2237) is no request of the client's:
  // the task stays. The client's built-in for the page that a band of its view shows
  // (2510, a page number of -1: found by the band) is answered with the page, typed
  // text and all.
  ASSERT_TRUE(gateway.request(2237, Val()));
  from = gateway.count();
  ASSERT_TRUE(gateway.request(2510, L({I(-1), I(0), I(100)})));
  const int fetched = gateway.waitForReply(from);
  ASSERT_GE(fetched, 0);
  const Val answer = gateway.messages()[size_t(fetched)];
  EXPECT_EQ(answer[0].i, 0) << "refused: " << answer[1][1].s;
  EXPECT_EQ(answer[1][0].i, 0) << "the first page";
  EXPECT_TRUE(holdsText(answer[1], "Hello"));

  // A text where the page built-in or the line built-in wants a number is answered
  // with the error, and the task serves on.
  const std::pair<int, Val> wrong[] = {{2510, L({I(0), S("a"), I(1)})},
                                       {2510, L({S("a"), S("b"), S("c")})},
                                       {2511, L({L({I(0), S("z")})})}};
  for (const auto& [code, data] : wrong) {
    from = gateway.count();
    ASSERT_TRUE(gateway.request(code, data));
    const int refused = gateway.waitForReply(from);
    ASSERT_GE(refused, 0) << code << run("cat " + q(dir.file("remote.log.err")));
    const Val error = gateway.messages()[size_t(refused)];
    EXPECT_EQ(error[0].i, 1) << code;
    EXPECT_EQ(error[1][0].i, 4135) << code;
    EXPECT_EQ(error[1][1].s, "Invalid argument") << code;
  }
  from = gateway.count();
  ASSERT_TRUE(gateway.request(2510, L({I(-1), I(0), I(100)})));
  const int again = gateway.waitForReply(from);
  ASSERT_GE(again, 0);
  EXPECT_TRUE(holdsText(gateway.messages()[size_t(again)][1], "Hello"));

  // The client hangs up: the task ends.
  gateway.hangUp();
  EXPECT_EQ(host.Wait(20), 0);
}

// The port the daemon gives is the only thing that says where the gateway is: one no
// TCP port has is refused, not cut to 16 bits (which would reach the port below it).
TEST_F(RemoteDedir, AGatewayPortPastTheTcpRangeIsRefused) {
  Dir dir;
  Gateway gateway;
  gateway.namePort(gateway.port() + 65536);
  Child host = startRemote(gateway, server->display(), dir.file("remote.log"), dir.file("letter.kw"));
  const int status = host.Wait(20);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_FALSE(gateway.connected());
  EXPECT_NE(run("cat " + q(dir.file("remote.log.err"))).find("remote display gateway"), std::string::npos);
}

}  // namespace
