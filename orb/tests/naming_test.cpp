// The initial reference call against omniORB's name service with its bootstrap
// agent, on loopback: the agent takes the "_get" Request on the key "INIT" and
// sends no Reply (it answers its own protocol only), so the call is made deferred
// here and left unanswered.
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

#include "corbaobj.h"
#include "kvorbexc.h"
#include "peers.h"

TEST(NameService, BootstrapAgentLeavesGetUnanswered) {
  char dir[] = "/tmp/kvorbnamesXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  {
    NameServer names(dir, {"-ORBsupportBootstrapAgent", "1"});
    const int port = names.port;
    corba_object bootstrap(new ior("INIT", 4, uint16_t(port), "127.0.0.1"));
    std::unique_ptr<corba_request> request(bootstrap.create_request("_get"));
    request->writer()->write_string("NameService");
    // omniNames says nothing on standard output: retry until it accepts.
    bool sent = false;
    for (int i = 0; i < 100 && !sent; i++) {
      try {
        sent = request->send_deferred() == 1;
      } catch (const kvorb_exception&) {
        usleep(50000);
      }
    }
    ASSERT_TRUE(sent);
    for (int i = 0; i < 100 && !request->replied(); i++) KvSockRunEvents(10);
    EXPECT_FALSE(request->replied());
  }
  EXPECT_EQ(std::system((std::string("rm -rf ") + dir).c_str()), 0);
}
