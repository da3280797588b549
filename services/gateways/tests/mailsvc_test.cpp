// The mail service as a program over its socket: its function table, POP3 against
// a real server (dovecot) and a scripted peer, SMTP against a real receiver
// (aiosmtpd) and a scripted peer, and the trace file.
#include <gtest/gtest.h>


#include "mailtesting.h"

namespace {

KelData Strs(std::initializer_list<const char*> texts) {
  KelData a = KvMakeArray(0);
  int i = 0;
  for (const char* t : texts) a = KvAddStrToArray(a, i++, t);
  return a;
}

std::vector<std::string> Texts(KelData array) {
  std::vector<std::string> out;
  for (int i = 0; i < KvArraySize(array); ++i) out.push_back(KvStrFromArray(array, i));
  return out;
}

using Lines = std::vector<std::string>;

// The MD5 of the text as md5sum gives it.
std::string Md5(const std::string& scratch, const std::string& text) {
  Spill(scratch, text);
  std::string command = "md5sum < '" + scratch + "'";
  FILE* p = popen(command.c_str(), "r");
  char out[64] = {};
  if (!p || !fgets(out, sizeof out, p)) return "";
  pclose(p);
  return std::string(out, 32);
}

TEST(MailService, DescribesItsTwentyFunctionsAndCallsThemByNumber) {
  MailService svc;
  MailReply table;
  svc.Request(-4, KV_NULL, table);
  ASSERT_EQ(table.code, 0) << table.text;
  ASSERT_EQ(KvArraySize(table.value), 5);
  Lines names = Texts(KvArrayElement(table.value, 0));
  ASSERT_EQ(names.size(), 20u);
  EXPECT_EQ(names.front(), "POP_APOP$");
  EXPECT_EQ(names[8], "POP_LOGIN$");
  EXPECT_EQ(names.back(), "SMTP_SENDMSG$");
  EXPECT_EQ(Texts(KvArrayElement(table.value, 1)), Lines(20, ""));
  EXPECT_EQ(KvIntFromArray(KvArrayElement(table.value, 3), 19), 0);
  EXPECT_EQ(KvIntFromArray(KvArrayElement(table.value, 4), 19), 20);
  // Function 12 is POP_PASS: refused before anything is sent.
  MailReply pass;
  svc.Request(-5, List(Int(12), List(KV_NULL, Int(0))), pass);
  EXPECT_EQ(pass.code, 99);
  EXPECT_EQ(pass.text, "POP_PASS requires a password");
  MailReply none;
  svc.Request(-5, List(Int(21), KvMakeArray(0)), none);
  EXPECT_EQ(none.code, 0);
  EXPECT_EQ(none.value, KV_NULL);
}

TEST(MailService, LoginArgumentsAreCheckedBeforeAnythingIsSent) {
  MailService svc;
  MailReply user, apop;
  svc.Call("POP_USER", List(KV_NULL, Int(0)), user);
  EXPECT_EQ(user.code, 99);
  EXPECT_EQ(user.text, "POP_USER requires a username");
  svc.Call("POP_APOP", List(Str("joe"), KV_NULL, Int(0)), apop);
  EXPECT_EQ(apop.code, 99);
  EXPECT_EQ(apop.text, "POP_APOP requires a username and password");
}

class PopAgainstServer : public ::testing::Test {
protected:
  PopServer pop;
  void SetUp() override {
    pop.Add("1.msg", "Subject: hi\n\n.dots\nbody\n");
    pop.Add("2.msg", "Subject: two\n\nsecond\n");
    ASSERT_TRUE(pop.Start()) << Slurp(pop.dir / "log");
  }
  KelData Connect(MailService& svc, int apop, int log = 0) {
    MailReply r;
    svc.Call("POP_CONNECT", List(Str("127.0.0.1"), Int(pop.port), Int(apop), Int(log)), r);
    EXPECT_EQ(r.code, 0) << r.text;
    KelData v = r.value;
    r.value = KV_NULL;
    return v;
  }
  void Login(MailService& svc) {
    KvFreeData(Connect(svc, 0));
    MailReply r;
    svc.Call("POP_LOGIN", List(Str("joe"), Str("secret"), Int(0), Int(0)), r);
    ASSERT_EQ(r.code, 0) << r.text;
  }
};

TEST_F(PopAgainstServer, GreetsWithAStampAndLogsInByApop) {
  MailService svc;
  KelData greeting = Connect(svc, 0);
  std::string text = KvStrFromDataPtr(greeting);
  KvFreeData(greeting);
  EXPECT_NE(text.find("ready. <"), std::string::npos) << text;
  KelData stamp = Connect(svc, -1);
  std::string s = KvStrFromDataPtr(stamp);
  KvFreeData(stamp);
  ASSERT_GE(s.size(), 3u);
  EXPECT_EQ(s.front(), '<');
  EXPECT_EQ(s.back(), '>');
  EXPECT_NE(text.find('<'), std::string::npos);
  // The digest of the stamp and the secret, as the mail macros make it.
  std::string digest = Md5(pop.dir / "stamp", s + "secret");
  MailReply login;
  svc.Call("POP_LOGIN", List(Str("joe"), Str(digest.c_str()), Int(-1), Int(0)), login);
  EXPECT_EQ(login.code, 0) << login.text;
  EXPECT_EQ(KvIntFromDataPtr(login.value), -1);
}

TEST_F(PopAgainstServer, MailboxFunctionsReadTheMaildir) {
  MailService svc;
  Login(svc);
  MailReply status, stat, list, list2, uidl, uidl1, retr, top;
  svc.Call("POP_STATUS", List(Int(0)), status);
  // Sizes count the lines with CR LF, as the server sends them.
  ExpectValue(List(Int(2), Int(28 + 24)), KvCopyData(status.value));
  svc.Call("POP_STAT", List(Int(0)), stat);
  EXPECT_STREQ(KvStrFromDataPtr(stat.value), "2 52\n");
  svc.Call("POP_LIST", List(Int(2), Int(0)), list);
  ExpectValue(List(Int(2), Int(24)), KvCopyData(list.value));
  svc.Call("POP_LIST2", List(Int(0), Int(0)), list2);
  EXPECT_EQ(Texts(list2.value), (Lines{"2 messages:", "1 28", "2 24"}));
  svc.Call("POP_UIDL", List(Int(0), Int(0)), uidl);
  EXPECT_EQ(Texts(uidl.value), (Lines{"1 1.msg", "2 2.msg"}));
  svc.Call("POP_UIDL", List(Int(2), Int(0)), uidl1);
  EXPECT_EQ(Texts(uidl1.value), (Lines{"2 2.msg"}));
  svc.Call("POP_GETMSG", List(Int(1), Int(0)), retr);
  EXPECT_EQ(Texts(retr.value), (Lines{"Subject: hi", "", ".dots", "body"}));
  svc.Call("POP_GETMSGHDR", List(Int(2), Int(0)), top);
  EXPECT_EQ(Texts(top.value), (Lines{"Subject: two", "", "second"}));
}

TEST_F(PopAgainstServer, DeleteTakesEffectAtQuitAndResetKeepsTheMessage) {
  {
    MailService svc;
    Login(svc);
    MailReply dele, rset, disconnect;
    svc.Call("POP_DELMSG", List(Int(1), Int(0)), dele);
    EXPECT_EQ(dele.code, 0) << dele.text;
    svc.Call("POP_RSET", List(Int(0)), rset);
    EXPECT_EQ(rset.code, 0) << rset.text;
    svc.Call("POP_DISCONNECT", List(Int(0)), disconnect);
    EXPECT_EQ(KvIntFromDataPtr(disconnect.value), -1);
  }
  EXPECT_EQ(pop.Messages(), 2);
  MailService svc;
  Login(svc);
  MailReply dele, quit, gone;
  svc.Call("POP_DELMSG", List(Int(1), Int(0)), dele);
  svc.Call("POP_QUIT", List(Int(0)), quit);
  EXPECT_EQ(quit.code, 0) << quit.text;
  EXPECT_EQ(pop.Messages(), 1);
  // The server closed the connection: the next command fails on the socket.
  svc.Call("POP_NOOP", List(Int(0)), gone);
  EXPECT_NE(gone.code, 0);
  MailReply disconnect;
  svc.Call("POP_DISCONNECT", List(Int(0)), disconnect);
  EXPECT_EQ(disconnect.code, 0);
  EXPECT_EQ(KvIntFromDataPtr(disconnect.value), 0);
}

TEST_F(PopAgainstServer, RefusalsAreNegativeRepliesWithTheServersText) {
  MailService svc;
  KvFreeData(Connect(svc, 0, -1));
  MailReply wrong;
  svc.Call("POP_LOGIN", List(Str("joe"), Str("wrong-secret"), Int(0), Int(-1)), wrong);
  // Its text speaks of authentication, not of the password.
  EXPECT_EQ(wrong.code, 10004);
  EXPECT_EQ(wrong.text.rfind("Error in pop_send_password. Server returned: ", 0), 0u) << wrong.text;
  EXPECT_EQ(wrong.text.substr(wrong.text.size() - 5), " -ERR");
  Login(svc);
  for (const char* name : {"POP_NOAT", "POP_UNRD"}) {
    MailReply r;
    svc.Call(name, List(Int(-1), Int(0)), r);
    EXPECT_EQ(r.code, 10004) << name;
    std::string prefix = std::string(name) == "POP_NOAT" ? "pop_noat:  " : "pop_unrd:  ";
    EXPECT_EQ(r.text.rfind(prefix, 0), 0u) << r.text;
  }
  std::string trace = svc.Trace();
  EXPECT_NE(trace.find("<Request:PASS xxxxxx>"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("wrong-secret"), std::string::npos);
  EXPECT_EQ(trace.find("secret>"), std::string::npos);
  EXPECT_NE(trace.find("<Error in pop_send_password. Server returned: "), std::string::npos);
}

TEST(PopAgainstPeer, GreetingRepliesAndPasswordRefusal) {
  {
    ScriptedPeer peer("+OK ready <123.456>\r\n", [](const std::string&) { return std::string(); });
    MailService svc;
    MailReply r;
    svc.Call("POP_CONNECT", List(Str("127.0.0.1"), Int(peer.port), Int(0), Int(0)), r);
    EXPECT_STREQ(KvStrFromDataPtr(r.value), "ready <123.456>");
  }
  {
    ScriptedPeer peer("-ERR busy\r\n", [](const std::string&) { return std::string(); });
    MailService svc;
    MailReply r;
    svc.Call("POP_CONNECT", List(Str("127.0.0.1"), Int(peer.port), Int(-1), Int(0)), r);
    EXPECT_EQ(r.code, 10006);
    EXPECT_EQ(r.text, "pop_connect: Error in get_greeting.  busy -ERR");
  }
  ScriptedPeer peer("+OK hello\r\n", [](const std::string& line) {
    if (line == "USER joe") return std::string("+OK\r\n");
    if (line == "USER bob") return std::string("-ERR no such user\r\n");
    if (line.rfind("PASS ", 0) == 0) return std::string("-ERR invalid password\r\n");
    if (line == "SUBJ") return std::string("+OK subjects\r\n1 hi\r\n..dot\r\n.\r\n");
    if (line == "NOAT 1" || line == "UNRD 0") return std::string("+OK\r\n");
    return std::string("-ERR what\r\n");
  });
  MailService svc;
  MailReply connect, user, bob, login, noat, unrd;
  svc.Call("POP_CONNECT", List(Str("127.0.0.1"), Int(peer.port), Int(-1), Int(-1)), connect);
  EXPECT_STREQ(KvStrFromDataPtr(connect.value), "");
  svc.Call("POP_USER", List(Str("joe"), Int(0)), user);
  EXPECT_STREQ(KvStrFromDataPtr(user.value), "");
  svc.Call("POP_USER", List(Str("bob"), Int(0)), bob);
  EXPECT_EQ(bob.code, 10004);
  EXPECT_EQ(bob.text, "pop_user:  no such user -ERR");
  svc.Call("POP_LOGIN", List(Str("joe"), Str("hunter2"), Int(0), Int(-1)), login);
  EXPECT_EQ(login.code, 10007);
  EXPECT_EQ(login.text, "Error in pop_send_password. Server returned: invalid password -ERR");
  svc.Call("POP_NOAT", List(Int(-1), Int(0)), noat);
  EXPECT_EQ(KvIntFromDataPtr(noat.value), -1);
  svc.Call("POP_UNRD", List(Int(5), Int(0)), unrd);
  EXPECT_EQ(KvIntFromDataPtr(unrd.value), -1);
  Lines sent = peer.Lines();
  EXPECT_EQ(sent, (Lines{"USER joe", "USER bob", "USER joe", "PASS hunter2", "NOAT 1", "UNRD 0"}));
  std::string trace = svc.Trace();
  EXPECT_EQ(trace.find("hunter2"), std::string::npos) << trace;
  EXPECT_NE(trace.find("<Request:PASS xxxxxx>"), std::string::npos);
}

TEST(PopAgainstPeer, ClosedPortAndClosedConnection) {
  int port = KvChoosePort();
  MailService svc;
  MailReply refused;
  svc.Call("POP_CONNECT", List(Str("127.0.0.1"), Int(port), Int(0), Int(0)), refused);
  EXPECT_EQ(refused.code, 10005);
  EXPECT_EQ(refused.text.rfind("pop_connect: Error in open_channel.  ", 0), 0u) << refused.text;
  ScriptedPeer peer("+OK hi\r\n", [](const std::string&) { return std::string("close"); });
  MailReply connect, noop, disconnect;
  svc.Call("POP_CONNECT", List(Str("127.0.0.1"), Int(peer.port), Int(0), Int(0)), connect);
  svc.Call("POP_NOOP", List(Int(0)), noop);
  EXPECT_EQ(noop.code, 10002);
  EXPECT_EQ(noop.text, "pop_noop:  Socket read error. Error processing request: NOOP 10002");
  svc.Call("POP_DISCONNECT", List(Int(0)), disconnect);
  EXPECT_EQ(disconnect.code, 0);
  EXPECT_EQ(KvIntFromDataPtr(disconnect.value), 0);
}

TEST(PopAgainstPeer, APasswordNeverShowsInFailuresAndTheTraceFollowsNoLink) {
  ScriptedPeer peer("+OK hi\r\n", [](const std::string& line) {
    return line.rfind("PASS", 0) == 0 ? std::string("close") : std::string("+OK\r\n");
  });
  MailService svc;
  // The trace file is not written through a link another user could have planted.
  Spill(svc.dir / "elsewhere", "");
  ASSERT_EQ(symlink((svc.dir / "elsewhere").c_str(), (svc.dir / "poplog.txt").c_str()), 0);
  MailReply connect, login;
  svc.Call("POP_CONNECT", List(Str("127.0.0.1"), Int(peer.port), Int(0), Int(-1)), connect);
  svc.Call("POP_LOGIN", List(Str("joe"), Str("hunter2"), Int(0), Int(-1)), login);
  EXPECT_EQ(login.code, 10002);
  EXPECT_EQ(login.text,
            "Error in pop_send_password. Server returned: Socket read error. Error processing request: "
            "PASS xxxxxx 10002");
  EXPECT_EQ(Slurp(svc.dir / "elsewhere"), "");
  unlink((svc.dir / "poplog.txt").c_str());
  MailReply again;
  svc.Call("POP_CONNECT", List(Str("127.0.0.1"), Int(KvChoosePort()), Int(0), Int(-1)), again);
  struct stat st;
  ASSERT_EQ(stat((svc.dir / "poplog.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The messages the receiver took, one JSON line each.
Lines Received(const SmtpReceiver& smtp) {
  Lines out;
  std::istringstream in(Slurp(smtp.log));
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

KelData SendArgs(KelData recipients, const std::string& file, int log = 0) {
  KelData a = KvMakeArray(0);
  a = KvAddDataToArray(a, 0, recipients);
  a = KvAddStrToArray(a, 1, "127.0.0.1");
  a = KvAddStrToArray(a, 2, file.c_str());
  a = KvAddStrToArray(a, 3, "joe@here");
  a = KvAddStrToArray(a, 4, "client.here");
  return KvAddIntToArray(a, 5, log);
}

TEST(SmtpAgainstReceiver, OneTransactionPerRecipientWithDotsDoubled) {
  SmtpReceiver smtp;
  ASSERT_TRUE(smtp.Start());
  MailService svc(smtp.port);
  std::string file = svc.dir / "message.txt";
  Spill(file, "Subject: x\n\n.hidden\n");
  MailReply r;
  svc.Call("SMTP_SENDMSG", SendArgs(Strs({"ann@there", "bob@there"}), file, -1), r);
  ASSERT_EQ(r.code, 0) << r.text;
  EXPECT_EQ(Texts(r.value), (Lines{"ann@there", "bob@there"}));
  // The receiver takes the doubled dot off again; no empty line came before ".".
  const std::string body = R"("data": "Subject: x\r\n\r\n.hidden\r\n")";
  EXPECT_EQ(Received(smtp), (Lines{R"({"from": "joe@here", "to": ["ann@there"], )" + body + "}",
                                   R"({"from": "joe@here", "to": ["bob@there"], )" + body + "}"}));
  std::string trace = svc.Trace();
  EXPECT_NE(trace.find("<Request:RCPT TO: <bob@there>>"), std::string::npos) << trace;
  EXPECT_NE(trace.find("<..hidden>"), std::string::npos);
}

TEST(SmtpAgainstReceiver, StopsAtARefusedRecipientAndSkipsAMissingFile) {
  SmtpReceiver smtp;
  ASSERT_TRUE(smtp.Start());
  MailService svc(smtp.port);
  std::string file = svc.dir / "message.txt";
  Spill(file, "Subject: y\n\nbody\n");
  MailReply r;
  svc.Call("SMTP_SENDMSG", SendArgs(Strs({"ann@there", "refused@there", "bob@there"}), file, -1), r);
  ASSERT_EQ(r.code, 0) << r.text;
  EXPECT_EQ(Texts(r.value), (Lines{"ann@there"}));
  EXPECT_EQ(Received(smtp).size(), 1u);
  EXPECT_NE(svc.Trace().find("<smtp_send_rcpt:  no such user here 550>"), std::string::npos) << svc.Trace();
  // A message file that cannot be opened: the transaction ends empty, nobody is counted,
  // and the next recipient is still served.
  MailReply missing;
  svc.Call("SMTP_SENDMSG", SendArgs(Strs({"ann@there", "bob@there"}), svc.dir / "none.txt"), missing);
  EXPECT_EQ(missing.code, 0) << missing.text;
  EXPECT_EQ(Texts(missing.value), Lines{});
}

// An SMTP peer that takes everything and keeps the lines it received.
std::string AcceptAll(const std::string& line) {
  static bool inData = false;
  if (inData) {
    if (line == ".") inData = false;
    return line == "." ? "250 ok\r\n" : "";
  }
  if (line == "DATA") {
    inData = true;
    return "354 go ahead\r\n";
  }
  return line == "QUIT" ? "221 bye\r\n" : "250 ok\r\n";
}

TEST(SmtpAgainstPeer, LongLinesGoOutInPiecesAndABusyGreetingFails) {
  {
    ScriptedPeer peer("220 ready\r\n", AcceptAll);
    MailService svc(peer.port);
    std::string file = svc.dir / "long.txt";
    Spill(file, std::string(3000, 'a') + "\nend");
    MailReply r;
    svc.Call("SMTP_SENDMSG", SendArgs(Strs({"ann"}), file), r);
    EXPECT_EQ(Texts(r.value), (Lines{"ann"}));
    EXPECT_EQ(peer.Lines(), (Lines{"HELO client.here", "MAIL FROM: <joe@here>", "RCPT TO: <ann>", "DATA",
                                   std::string(2047, 'a'), std::string(953, 'a'), "end", ".", "QUIT"}));
  }
  ScriptedPeer busy("421 busy\r\n", AcceptAll);
  MailService svc(busy.port);
  std::string file = svc.dir / "m.txt";
  Spill(file, "x\n");
  MailReply r;
  svc.Call("SMTP_SENDMSG", SendArgs(Strs({"ann"}), file), r);
  EXPECT_EQ(r.code, 10004);
  EXPECT_EQ(r.text, "send_connect:  busy 421");
  EXPECT_EQ(busy.Lines(), Lines{});
}

}  // namespace
