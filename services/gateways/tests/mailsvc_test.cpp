// The mail service as a program over its socket: its function table, POP3 against
// a real server (dovecot) and a scripted peer, SMTP against a real receiver
// (aiosmtpd) and a scripted peer, and the trace file.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "errcodes.h"
#include "mailsmtp.h"
#include "mailtesting.h"

namespace {

// Builds the array one text at a time from an empty one. The handle is replaced by what each add
// returns, so a must be reassigned on every pass. An empty list gives an array of size 0.
KelData Strs(std::initializer_list<const char*> texts) {
  KelData a = KvMakeArray(0);
  int i = 0;
  for (const char* t : texts) a = KvAddStrToArray(a, i++, t);
  return a;
}

// Copies each element into a std::string, so the result can still be compared after the array is
// gone. The array itself is left to whoever owns it. An empty array gives an empty vector.
std::vector<std::string> Texts(KelData array) {
  std::vector<std::string> out;
  for (int i = 0; i < KvArraySize(array); ++i) out.push_back(KvStrFromArray(array, i));
  return out;
}

using Lines = std::vector<std::string>;

// The MD5 of the text as md5sum gives it.
std::string Md5(const std::string& scratch, const std::string& text) {
  // The text goes through a file rather than the command line, so its own characters need no
  // quoting. Only the path is quoted, with single quotes, so it must not hold one itself.
  Spill(scratch, text);
  std::string command = "md5sum < '" + scratch + "'";
  FILE* p = popen(command.c_str(), "r");
  char out[64] = {};
  if (!p || !fgets(out, sizeof out, p)) return "";
  pclose(p);
  // md5sum prints 32 hex digits, two blanks and "-" for standard input. The first 32 characters
  // are the digest alone, and the whole line fits easily in the 64 bytes of out.
  return std::string(out, 32);
}

TEST(MailService, DescribesItsTwentyFunctionsAndCallsThemByNumber) {
  MailService svc;
  MailReply table;
  // Request number -4 answers with the function table as five parallel columns: one function is
  // described by the same index in each of them, so the columns must stay equally long.
  svc.Request(-4, KV_NULL, table);
  ASSERT_EQ(table.code, 0) << table.text;
  ASSERT_EQ(KvArraySize(table.value), 5);
  Lines names = Texts(KvArrayElement(table.value, 0));
  ASSERT_EQ(names.size(), 20u);
  EXPECT_EQ(names.front(), "POP_APOP$");
  EXPECT_EQ(names[8], "POP_LOGIN$");
  EXPECT_EQ(names.back(), "SMTP_SENDMSG$");
  EXPECT_EQ(Texts(KvArrayElement(table.value, 1)), Lines(20, ""));
  // Index 19 is the last of the 20 functions. Column 4 holds the number used to call it, which is
  // the index plus one, here 20.
  EXPECT_EQ(KvIntFromArray(KvArrayElement(table.value, 3), 19), 0);
  EXPECT_EQ(KvIntFromArray(KvArrayElement(table.value, 4), 19), 20);
  // Function 12 is POP_PASS: refused before anything is sent.
  MailReply pass;
  // Request number -5 calls by number and takes a pair: the function's number, then the list of
  // its arguments. The missing password is passed as KV_NULL, which has to be told apart from a
  // text.
  svc.Request(-5, List(Int(12), List(KV_NULL, Int(0))), pass);
  EXPECT_EQ(pass.code, 99);
  EXPECT_EQ(pass.text, "POP_PASS requires a password");
  MailReply none;
  // 21 is one past the highest number in the table. Such a call answers with code 0 and no value
  // instead of an error, so a caller cannot learn from the code that nothing ran.
  svc.Request(-5, List(Int(21), KvMakeArray(0)), none);
  EXPECT_EQ(none.code, 0);
  EXPECT_EQ(none.value, KV_NULL);
}

TEST(MailService, LoginArgumentsAreCheckedBeforeAnythingIsSent) {
  MailService svc;
  MailReply user, apop;
  // This service has not connected to anything. Getting 99 with the argument's message, and not a
  // socket error, shows that the arguments are looked at before the connection is.
  svc.Call("POP_USER", List(KV_NULL, Int(0)), user);
  EXPECT_EQ(user.code, 99);
  EXPECT_EQ(user.text, "POP_USER requires a username");
  svc.Call("POP_APOP", List(Str("joe"), KV_NULL, Int(0)), apop);
  EXPECT_EQ(apop.code, 99);
  EXPECT_EQ(apop.text, "POP_APOP requires a username and password");
}

// Gives each test its own dovecot with a maildir of two messages. googletest makes a new fixture
// object per test, so a message deleted in one test is there again in the next.
class PopAgainstServer : public ::testing::Test {
protected:
  PopServer pop;
  void SetUp() override {
    // With CR LF the lines count 13, 2, 7 and 6 bytes, 28 in all; the second message counts 14, 2
    // and 8, so 24. Tests below rely on these sizes and their sum 52, so a changed text changes
    // them too. The line starting with a dot is there for the dot doubling of POP3.
    pop.Add("1.msg", "Subject: hi\n\n.dots\nbody\n");
    pop.Add("2.msg", "Subject: two\n\nsecond\n");
    // A fatal failure in SetUp keeps the test body from running, so a server that did not start is
    // reported once, with its log, and not as a string of failed calls.
    ASSERT_TRUE(pop.Start()) << Slurp(pop.dir / "log");
  }
  // Opens a connection and returns the greeting, or just its stamp when apop is -1. The caller
  // owns the result and must free it with KvFreeData. The check is an EXPECT because the ASSERT
  // macros return without a value and so do not compile in a function that returns one.
  KelData Connect(MailService& svc, int apop, int log = 0) {
    MailReply r;
    svc.Call("POP_CONNECT", List(Str("127.0.0.1"), Int(pop.port), Int(apop), Int(log)), r);
    EXPECT_EQ(r.code, 0) << r.text;
    KelData v = r.value;
    // The value is taken out of the reply before r goes out of scope, so that the caller alone
    // holds it.
    r.value = KV_NULL;
    return v;
  }
  // Connects and logs in with the plain password. The ASSERT leaves this helper only: after a
  // failure the calling test goes on, and its later checks fail as well.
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
  // The same greeting, asked for with apop set, comes back cut down to the part from "<" to ">".
  // The digest below has to use this second stamp, because the login goes out on the connection
  // that was opened last.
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
  // With -1 as the third argument, POP_LOGIN takes its second argument as the APOP digest and not
  // as the password.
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
  // POP_STAT gives the server's words as one text with a line end, where POP_STATUS above gives
  // the same two numbers as an array.
  EXPECT_STREQ(KvStrFromDataPtr(stat.value), "2 52\n");
  svc.Call("POP_LIST", List(Int(2), Int(0)), list);
  ExpectValue(List(Int(2), Int(24)), KvCopyData(list.value));
  // Message number 0 asks for the whole mailbox. The first element is then the text of the
  // server's status line, so the entries for the messages start at index 1.
  svc.Call("POP_LIST2", List(Int(0), Int(0)), list2);
  EXPECT_EQ(Texts(list2.value), (Lines{"2 messages:", "1 28", "2 24"}));
  svc.Call("POP_UIDL", List(Int(0), Int(0)), uidl);
  EXPECT_EQ(Texts(uidl.value), (Lines{"1 1.msg", "2 2.msg"}));
  svc.Call("POP_UIDL", List(Int(2), Int(0)), uidl1);
  EXPECT_EQ(Texts(uidl1.value), (Lines{"2 2.msg"}));
  // On the wire this message holds "..dots" and is closed by a line with a single ".". The
  // expected result has one dot again and no closing line, so both have to be undone while
  // reading.
  svc.Call("POP_GETMSG", List(Int(1), Int(0)), retr);
  EXPECT_EQ(Texts(retr.value), (Lines{"Subject: hi", "", ".dots", "body"}));
  // The result runs past the empty line that ends the header and includes one line of the body. A
  // caller who wants the header alone has to stop at the empty element.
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
    // RSET takes back the deletion mark in the same session, which is why both messages are still
    // counted once the session is over.
    svc.Call("POP_RSET", List(Int(0)), rset);
    EXPECT_EQ(rset.code, 0) << rset.text;
    svc.Call("POP_DISCONNECT", List(Int(0)), disconnect);
    EXPECT_EQ(KvIntFromDataPtr(disconnect.value), -1);
  }
  // Counted after the block has ended, so the service and its connection are gone and a deletion
  // would have had its effect by now.
  EXPECT_EQ(pop.Messages(), 2);
  MailService svc;
  Login(svc);
  MailReply dele, quit, gone;
  svc.Call("POP_DELMSG", List(Int(1), Int(0)), dele);
  // A POP3 server removes marked messages when it gets QUIT, so the count may be checked only
  // after this reply.
  svc.Call("POP_QUIT", List(Int(0)), quit);
  EXPECT_EQ(quit.code, 0) << quit.text;
  EXPECT_EQ(pop.Messages(), 1);
  // The server closed the connection: the next command fails on the socket.
  svc.Call("POP_NOOP", List(Int(0)), gone);
  EXPECT_NE(gone.code, 0);
  MailReply disconnect;
  svc.Call("POP_DISCONNECT", List(Int(0)), disconnect);
  EXPECT_EQ(disconnect.code, 0);
  // Disconnecting when the connection is already lost is not an error: the code stays 0 and the
  // value is 0, where closing an open connection gave -1 above.
  EXPECT_EQ(KvIntFromDataPtr(disconnect.value), 0);
}

TEST_F(PopAgainstServer, RefusalsAreNegativeRepliesWithTheServersText) {
  MailService svc;
  // The last argument -1 switches the trace on; without it there would be nothing for the checks
  // on svc.Trace() below to find.
  KvFreeData(Connect(svc, 0, -1));
  MailReply wrong;
  svc.Call("POP_LOGIN", List(Str("joe"), Str("wrong-secret"), Int(0), Int(-1)), wrong);
  // Its text speaks of authentication, not of the password.
  EXPECT_EQ(wrong.code, 10004);
  // rfind with position 0 can match at the start only, so comparing its result with 0 asks whether
  // the text begins with the prefix. The server's own wording in the middle is left open, and only
  // the status at the end is checked next.
  EXPECT_EQ(wrong.text.rfind("Error in pop_send_password. Server returned: ", 0), 0u) << wrong.text;
  EXPECT_EQ(wrong.text.substr(wrong.text.size() - 5), " -ERR");
  Login(svc);
  // Neither is a standard POP3 command, so dovecot refuses both. The case where they are accepted
  // needs the scripted peer.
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
  // Searching for "secret>" finds a traced request that ends in either password, as "secret" ends
  // "wrong-secret" too.
  EXPECT_EQ(trace.find("secret>"), std::string::npos);
  EXPECT_NE(trace.find("<Error in pop_send_password. Server returned: "), std::string::npos);
}

// A user name, password or digest holding a line break would end its command there
// and send the rest as commands of their own (a DELE the server runs at QUIT, every
// later reply a command behind): each call that takes a text refuses it, naming the
// field, before anything is sent; the connection stays in step and the box keeps
// every message.
TEST_F(PopAgainstServer, ATextOfMoreThanOneLineIsRefusedBeforeAnythingIsSent) {
  MailService svc;
  struct Case {
    const char* call;
    bool userFirst;  // POP_USER joe is sent before the call
    // A function and not a fixed list, since the digest depends on the stamp of a connection that
    // is opened only inside the loop, and the break differs from round to round.
    std::function<KelData(const std::string& br, const std::string& digest)> args;
    // Gives the expected message with the break in its escaped form. User names and digests are
    // quoted in it, but for a password the message says only that it is not one line, so the
    // secret does not show.
    std::function<std::string(const std::string& shownBreak)> message;
  };
  const Case cases[] = {
      {"POP_USER", false,
       [](auto& br, auto&) { return List(Str(("joe" + br + "PASS secret" + br + "DELE 1").c_str()), Int(0)); },
       [](auto& sb) { return "POP_USER: the user name \"joe" + sb + "PASS secret" + sb + "DELE 1\" is not one line"; }},
      {"POP_PASS", true, [](auto& br, auto&) { return List(Str(("secret" + br + "DELE 1").c_str()), Int(0)); },
       [](auto&) { return std::string("POP_PASS: the password is not one line"); }},
      {"POP_APOP", false,
       [](auto& br, auto& digest) { return List(Str(("joe " + digest + br + "DELE 2").c_str()), Str("x"), Int(0)); },
       [](auto& sb) { return "POP_APOP: the user name \"joe <digest>" + sb + "DELE 2\" is not one line"; }},
      {"POP_APOP", false,
       [](auto& br, auto& digest) { return List(Str("joe"), Str((digest + br + "DELE 1").c_str()), Int(0)); },
       [](auto& sb) { return "POP_APOP: the digest \"<digest>" + sb + "DELE 1\" is not one line"; }},
      {"POP_LOGIN", false,
       [](auto& br, auto&) {
         return List(Str(("joe" + br + "PASS secret" + br + "DELE 2").c_str()), Str("secret"), Int(0), Int(0));
       },
       [](auto& sb) {
         return "POP_LOGIN: the user name \"joe" + sb + "PASS secret" + sb + "DELE 2\" is not one line";
       }},
      {"POP_LOGIN", false,
       [](auto& br, auto&) { return List(Str("joe"), Str(("secret" + br + "DELE 1").c_str()), Int(0), Int(0)); },
       [](auto&) { return std::string("POP_LOGIN: the password is not one line"); }},
      {"POP_LOGIN", false,
       [](auto& br, auto& digest) { return List(Str("joe"), Str((digest + br + "DELE 2").c_str()), Int(-1), Int(0)); },
       [](auto& sb) { return "POP_LOGIN: the digest \"<digest>" + sb + "DELE 2\" is not one line"; }},
  };
  // Each pair holds the real characters and how a message must show them. CR and LF count as
  // breaks on their own too: seven cases with three breaks make 21 rounds.
  const std::pair<std::string, std::string> breaks[] = {{"\r\n", "\\r\\n"}, {"\r", "\\r"}, {"\n", "\\n"}};
  for (const Case& c : cases) {
    for (const auto& [br, shown] : breaks) {
      SCOPED_TRACE(std::string(c.call) + " " + shown);
      // Each round opens its own connection, as a stamp belongs to one connection. The digest
      // built from it is the right one, so a refusal can come only from the break and not from a
      // wrong digest. The trace is on for the check after the loops.
      KelData stamp = Connect(svc, -1, -1);
      const std::string digest = Md5(pop.dir / "stamp", std::string(KvStrFromDataPtr(stamp)) + "secret");
      KvFreeData(stamp);
      // POP_PASS follows a USER command, so the name is sent first. POP_APOP and POP_LOGIN carry
      // the name themselves.
      if (c.userFirst) {
        MailReply user;
        svc.Call("POP_USER", List(Str("joe"), Int(0)), user);
        ASSERT_EQ(user.code, 0) << user.text;
      }
      MailReply r;
      svc.Call(c.call, c.args(br, digest), r);
      EXPECT_EQ(r.code, 99);
      std::string text = r.text;
      // The digest is different in every round, so it is replaced by a fixed word before the
      // comparison. Messages without a digest pass through unchanged.
      if (size_t at = text.find(digest); at != std::string::npos) text.replace(at, digest.size(), "<digest>");
      EXPECT_EQ(text, c.message(shown));
      // The connection is in step: a login and STAT answer as they should.
      MailReply login, status, disconnect;
      svc.Call("POP_LOGIN", List(Str("joe"), Str("secret"), Int(0), Int(0)), login);
      EXPECT_EQ(login.code, 0) << login.text;
      svc.Call("POP_STATUS", List(Int(0)), status);
      ExpectValue(List(Int(2), Int(52)), KvCopyData(status.value));
      svc.Call("POP_DISCONNECT", List(Int(0)), disconnect);
      EXPECT_EQ(KvIntFromDataPtr(disconnect.value), -1);
      EXPECT_EQ(pop.Messages(), 2);
    }
  }
  const std::string trace = svc.Trace();
  // One look at the whole trace covers all rounds: no request with a DELE in it was written down,
  // whichever argument carried it.
  EXPECT_EQ(trace.find("DELE"), std::string::npos) << trace;
}

TEST(PopAgainstPeer, GreetingRepliesAndPasswordRefusal) {
  {
    // The empty string means that the peer sends nothing back. This block looks at the greeting
    // alone, so no command is expected.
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
    // A refused greeting has its own code, 10006, while refused commands give 10004. The text is
    // the server's words followed by the status "-ERR".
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
  // This greeting has no stamp. With apop set the call still succeeds and gives an empty text,
  // which is how a caller sees that APOP is not on offer.
  EXPECT_STREQ(KvStrFromDataPtr(connect.value), "");
  svc.Call("POP_USER", List(Str("joe"), Int(0)), user);
  EXPECT_STREQ(KvStrFromDataPtr(user.value), "");
  svc.Call("POP_USER", List(Str("bob"), Int(0)), bob);
  EXPECT_EQ(bob.code, 10004);
  EXPECT_EQ(bob.text, "pop_user:  no such user -ERR");
  svc.Call("POP_LOGIN", List(Str("joe"), Str("hunter2"), Int(0), Int(-1)), login);
  // The code follows the wording of the refusal: "invalid password" gives 10007, while dovecot's
  // answer to the same command in the test above gave 10004.
  EXPECT_EQ(login.code, 10007);
  EXPECT_EQ(login.text, "Error in pop_send_password. Server returned: invalid password -ERR");
  svc.Call("POP_NOAT", List(Int(-1), Int(0)), noat);
  EXPECT_EQ(KvIntFromDataPtr(noat.value), -1);
  // The flag is sent as 1 or 0. The -1 above went out as "NOAT 1", but 5 goes out as "UNRD 0", so
  // a number other than zero is not enough to count as true.
  svc.Call("POP_UNRD", List(Int(5), Int(0)), unrd);
  EXPECT_EQ(KvIntFromDataPtr(unrd.value), -1);
  Lines sent = peer.Lines();
  // The second "USER joe" comes from POP_LOGIN, which sends USER and PASS by itself. The peer sees
  // the real password; only messages and trace have it masked.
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
  // The word "close" is an instruction to the scripted peer to drop the connection instead of
  // answering, so the service meets the end of the stream while it waits for a reply.
  ScriptedPeer peer("+OK hi\r\n", [](const std::string&) { return std::string("close"); });
  MailReply connect, noop, disconnect;
  svc.Call("POP_CONNECT", List(Str("127.0.0.1"), Int(peer.port), Int(0), Int(0)), connect);
  svc.Call("POP_NOOP", List(Int(0)), noop);
  EXPECT_EQ(noop.code, 10002);
  // With no reply there is no server status to put at the end, so the text closes with the error
  // code 10002 and names the request that failed.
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
  // The link takes the name of the trace file before the first traced call. Were it followed, the
  // trace lines would land in "elsewhere", which has to stay empty.
  ASSERT_EQ(symlink((svc.dir / "elsewhere").c_str(), (svc.dir / "poplog.txt").c_str()), 0);
  MailReply connect, login;
  svc.Call("POP_CONNECT", List(Str("127.0.0.1"), Int(peer.port), Int(0), Int(-1)), connect);
  svc.Call("POP_LOGIN", List(Str("joe"), Str("hunter2"), Int(0), Int(-1)), login);
  EXPECT_EQ(login.code, 10002);
  EXPECT_EQ(login.text,
            "Error in pop_send_password. Server returned: Socket read error. Error processing request: "
            "PASS xxxxxx 10002");
  EXPECT_EQ(Slurp(svc.dir / "elsewhere"), "");
  // unlink removes the link and not its target, so the next traced call finds the name free and
  // has to create the file itself.
  unlink((svc.dir / "poplog.txt").c_str());
  MailReply again;
  // Nobody listens on this port. The failed attempt is enough to create the trace file, and its
  // result is not looked at.
  svc.Call("POP_CONNECT", List(Str("127.0.0.1"), Int(KvChoosePort()), Int(0), Int(-1)), again);
  struct stat st;
  ASSERT_EQ(stat((svc.dir / "poplog.txt").c_str(), &st), 0);
  // The mask keeps the nine permission bits: 0600 lets the owner read and write and gives others
  // nothing, as a trace holds mail and user names.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The messages the receiver took, one JSON line each.
Lines Received(const SmtpReceiver& smtp) {
  Lines out;
  std::istringstream in(Slurp(smtp.log));
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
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
  // Each recipient gets a MAIL, RCPT and DATA of its own, so the receiver logs two messages with
  // one address in "to", not one message with two.
  EXPECT_EQ(Received(smtp), (Lines{R"({"from": "joe@here", "to": ["ann@there"], )" + body + "}",
                                   R"({"from": "joe@here", "to": ["bob@there"], )" + body + "}"}));
  std::string trace = svc.Trace();
  EXPECT_NE(trace.find("<Request:RCPT TO: <bob@there>>"), std::string::npos) << trace;
  // The trace shows the line as it went out: the outer "<" and ">" belong to the trace, and the
  // first dot is the doubled one.
  EXPECT_NE(trace.find("<..hidden>"), std::string::npos);
}

TEST(SmtpAgainstReceiver, StopsAtARefusedRecipient) {
  SmtpReceiver smtp;
  ASSERT_TRUE(smtp.Start());
  MailService svc(smtp.port);
  std::string file = svc.dir / "message.txt";
  Spill(file, "Subject: y\n\nbody\n");
  MailReply r;
  svc.Call("SMTP_SENDMSG", SendArgs(Strs({"ann@there", "refused@there", "bob@there"}), file, -1), r);
  ASSERT_EQ(r.code, 0) << r.text;
  // A refused recipient does not fail the call. The value lists those served before it, and
  // "bob@there" after it is not tried, so a caller has to compare the result with its own list.
  // The reason is found in the trace.
  EXPECT_EQ(Texts(r.value), (Lines{"ann@there"}));
  EXPECT_EQ(Received(smtp).size(), 1u);
  EXPECT_NE(svc.Trace().find("<smtp_send_rcpt:  no such user here 550>"), std::string::npos) << svc.Trace();
}

// A recipient, sender or HELO text holding a line break would add commands of its
// own (another recipient, a forged sender): it is refused, named, before anything is
// sent, and the receiver takes nothing.
TEST(SmtpAgainstReceiver, ATextOfMoreThanOneLineIsRefused) {
  SmtpReceiver smtp;
  ASSERT_TRUE(smtp.Start());
  MailService svc(smtp.port);
  std::string file = svc.dir / "message.txt";
  Spill(file, "Subject: z\n\nbody\n");
  struct Case {
    int field;  // 0 the recipient, 3 the sender, 4 the HELO text
    std::string text, message;
  };
  const Case cases[] = {
      {0, "a@example.org>\r\nRCPT TO: <injected@example.org",
       R"(SMTP_SENDMSG: the recipient "a@example.org>\r\nRCPT TO: <injected@example.org" is not one line)"},
      {3, "joe@here>\r\nRCPT TO: <hidden@example.org", R"(SMTP_SENDMSG: the sender "joe@here>\r\nRCPT TO: <hidden@example.org" is not one line)"},
      {4, "client\nMAIL FROM: <forged@example.org>", R"(SMTP_SENDMSG: the HELO text "client\nMAIL FROM: <forged@example.org>" is not one line)"},
      {0, "b@example.org>\rRCPT TO: <other@example.org", R"(SMTP_SENDMSG: the recipient "b@example.org>\rRCPT TO: <other@example.org" is not one line)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // The bad recipient comes second, after a good one. As the receiver must end up with nothing,
    // the whole list has to be checked before the first transaction starts.
    KelData args = SendArgs(Strs({"ann@there", c.field == 0 ? c.text.c_str() : "bob@there"}), file, -1);
    // For the sender and the HELO text, the bad value replaces the element at that index. Field 0
    // is the recipient list and has been filled above.
    if (c.field) args = KvAddStrToArray(args, c.field, c.text.c_str());
    MailReply r;
    svc.Call("SMTP_SENDMSG", args, r);
    EXPECT_EQ(r.code, 99);
    EXPECT_EQ(r.text, c.message);
  }
  EXPECT_EQ(Received(smtp), Lines{});
}

// A NUL byte in the message file goes out with the rest of its line.
TEST(SmtpAgainstReceiver, ANulByteDoesNotEndTheLine) {
  SmtpReceiver smtp;
  ASSERT_TRUE(smtp.Start());
  MailService svc(smtp.port);
  std::string file = svc.dir / "message.txt";
  // The length is given because a plain literal would end at its NUL byte. It counts 12 bytes up
  // to the empty line, 6 for "before", 1 for the NUL, 6 for "after" with its line end and 5 for
  // the last line, 30 in all.
  Spill(file, std::string("Subject: n\n\nbefore\0after\nlast\n", 30));
  MailReply r;
  svc.Call("SMTP_SENDMSG", SendArgs(Strs({"ann@there"}), file), r);
  ASSERT_EQ(r.code, 0) << r.text;
  EXPECT_EQ(Received(smtp),
            (Lines{R"({"from": "joe@here", "to": ["ann@there"], "data": "Subject: n\r\n\r\nbefore\u0000after\r\nlast\r\n"})"}));
}

// An SMTP peer that takes everything and keeps the lines it received.
std::string AcceptAll(const std::string& line) {
  // The flag is static and so outlives one connection. A session that sends DATA must also send
  // the closing ".", or the next test using this function would have its commands taken for
  // message lines.
  static bool inData = false;
  if (inData) {
    if (line == ".") inData = false;
    // Message lines get no answer, as SMTP replies once to the message as a whole. An extra reply
    // here would be read as the answer to a later command.
    return line == "." ? "250 ok\r\n" : "";
  }
  if (line == "DATA") {
    inData = true;
    return "354 go ahead\r\n";
  }
  return line == "QUIT" ? "221 bye\r\n" : "250 ok\r\n";
}

TEST(SmtpAgainstPeer, LongLinesGoOutInPieces) {
  ScriptedPeer peer("220 ready\r\n", AcceptAll);
  MailService svc(peer.port);
  std::string file = svc.dir / "long.txt";
  // 3000 letters go out as two lines, 2047 and 953 long, so the receiver sees a line break the
  // file did not have. The last line has no line end in the file and must still be sent.
  Spill(file, std::string(3000, 'a') + "\nend");
  MailReply r;
  svc.Call("SMTP_SENDMSG", SendArgs(Strs({"ann"}), file), r);
  EXPECT_EQ(Texts(r.value), (Lines{"ann"}));
  EXPECT_EQ(peer.Lines(), (Lines{"HELO client.here", "MAIL FROM: <joe@here>", "RCPT TO: <ann>", "DATA",
                                 std::string(2047, 'a'), std::string(953, 'a'), "end", ".", "QUIT"}));
}

// A connection that cannot be made or greets badly fails the call with the reason;
// nothing is sent.
TEST(SmtpAgainstPeer, ConnectionFailuresSayWhy) {
  struct Case {
    const char* greeting;  // null: nobody listens
    int code;
    std::string text;
    int wait;  // seconds the service waits for the greeting: a loaded machine may take over one to send it
  };
  const Case cases[] = {
      {nullptr, 10005, "send_connect: Error in open_channel.  " + std::string(std::strerror(ECONNREFUSED)) + " 10005",
       1},
      {"421 busy\r\n", 10004, "send_connect:  busy 421", 10},
      {"", 10002, "send_connect:  no greeting within 1 second 10002", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::unique_ptr<ScriptedPeer> peer;
    if (c.greeting) peer = std::make_unique<ScriptedPeer>(c.greeting, AcceptAll);
    // Without a peer the port is a chosen one with no listener, which makes the connection itself
    // fail. The second argument is the wait in seconds.
    MailService svc(peer ? peer->port : KvChoosePort(), c.wait);
    std::string file = svc.dir / "m.txt";
    Spill(file, "x\n");
    MailReply r;
    svc.Call("SMTP_SENDMSG", SendArgs(Strs({"ann"}), file), r);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.text, c.text);
    if (peer) {
      EXPECT_EQ(peer->Lines(), Lines{});
    }
  }
}

// A message file that cannot be read: no DATA goes out, the transaction is reset and
// the call fails with the file's error.
TEST(SmtpAgainstPeer, AnUnreadableFileFailsBeforeData) {
  ScriptedPeer peer("220 ready\r\n", AcceptAll);
  MailService svc(peer.port);
  std::string missing = svc.dir / "none.txt";
  MailReply r;
  svc.Call("SMTP_SENDMSG", SendArgs(Strs({"ann", "bob"}), missing, -1), r);
  // ErrnoErr works from errno, which the calls before may have changed, so it is set right before
  // the expected code is made.
  errno = ENOENT;
  EXPECT_EQ(r.code, ErrnoErr());
  const std::string message = "smtp_send_body:  Cannot read the message file \"" + missing + "\": " +
                              std::strerror(ENOENT) + " " + std::to_string(ENOENT);
  EXPECT_EQ(r.text, message);
  // The file is first needed after RCPT has been accepted, so the open transaction is ended with
  // RSET, and the session with QUIT. The missing file would fail for "bob" as well, and he is not
  // tried.
  EXPECT_EQ(peer.Lines(), (Lines{"HELO client.here", "MAIL FROM: <joe@here>", "RCPT TO: <ann>", "RSET", "QUIT"}));
  EXPECT_NE(svc.Trace().find("<" + message + ">"), std::string::npos) << svc.Trace();
}

// A server that goes silent holds the service (and its caller) no longer than the
// wait: the exchange that waited fails with the time-out.
TEST(MailAgainstSilentPeer, EveryWaitIsBounded) {
  {
    ScriptedPeer peer("", [](const std::string&) { return std::string(); });
    MailService svc(0, 1);
    MailReply r;
    svc.Call("POP_CONNECT", List(Str("127.0.0.1"), Int(peer.port), Int(0), Int(0)), r);
    // The code names the stage that failed, the greeting, while the 10002 at the end of the text
    // is the cause underneath.
    EXPECT_EQ(r.code, 10006);
    EXPECT_EQ(r.text, "pop_connect: Error in get_greeting.  no greeting within 1 second 10002");
  }
  {
    // RETR stops inside the message.
    ScriptedPeer peer("+OK hi\r\n", [](const std::string& line) {
      return std::string(line == "RETR 1" ? "+OK\r\nSubject: x\r\n" : "+OK\r\n");
    });
    MailService svc(0, 1);
    MailReply connect, retr, noop;
    svc.Call("POP_CONNECT", List(Str("127.0.0.1"), Int(peer.port), Int(0), Int(0)), connect);
    svc.Call("POP_GETMSG", List(Int(1), Int(0)), retr);
    EXPECT_EQ(retr.code, 10002);
    EXPECT_EQ(retr.text, "pop_get_message:  No reply within 1 second. Error processing request: RETR 1 10002");
    // The connection is closed: what is left of the reply cannot be taken for another's.
    svc.Call("POP_NOOP", List(Int(0)), noop);
    // 10003 and not 10002: the call finds no open connection and fails at once, instead of waiting
    // another second for a reply.
    EXPECT_EQ(noop.code, 10003);
  }
  // No reply after the second message's final ".": the call answers with the
  // recipient the server confirmed, not with an error that hides who got the mail;
  // the time-out is in the trace and nothing more is sent.
  int dots = 0;
  // The peer counts the closing dots: the first gets "250 ok", so "ann" is confirmed, and the
  // second gets nothing, so "bob" runs into the time-out. The body line "x" is left without a
  // reply, as SMTP has it.
  ScriptedPeer peer("220 ready\r\n", [&dots](const std::string& line) {
    if (line == ".") return std::string(++dots == 1 ? "250 ok\r\n" : "");
    return std::string(line == "DATA" ? "354 go\r\n" : line == "x" ? "" : "250 ok\r\n");
  });
  MailService svc(peer.port, 1);
  std::string file = svc.dir / "m.txt";
  Spill(file, "x\n");
  MailReply r;
  svc.Call("SMTP_SENDMSG", SendArgs(Strs({"ann", "bob", "cy"}), file, -1), r);
  EXPECT_EQ(r.code, 0) << r.text;
  EXPECT_EQ(Texts(r.value), (Lines{"ann"}));
  EXPECT_NE(svc.Trace().find("<smtp_send_body:  No reply within 1 second. Error processing request: . 10002>"),
            std::string::npos)
      << svc.Trace();
  const Lines sent = peer.Lines();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "RCPT TO: <cy>"), 0);
}

// Replies are read line by line: a greeting longer than any one read keeps the
// session in step, and a reply whose numbers do not parse is an error.
TEST(PopAgainstPeer, RepliesAreReadByLine) {
  const std::string longText(5000, 'g');
  ScriptedPeer peer("+OK " + longText + "\r\n", [](const std::string& line) {
    if (line == "STAT") return std::string("+OK lots many\r\n");
    if (line == "LIST 1") return std::string("+OK 1\r\n");
    if (line == "NOOP") return std::string("+OK fine\r\n");
    return std::string("-ERR what\r\n");
  });
  MailService svc;
  MailReply connect, noop, status, list, again;
  svc.Call("POP_CONNECT", List(Str("127.0.0.1"), Int(peer.port), Int(0), Int(0)), connect);
  EXPECT_EQ(KvStrFromDataPtr(connect.value), longText);
  // The short answer "fine" shows that the long greeting was read to its end. A rest of it left in
  // the stream would have been taken for this reply.
  svc.Call("POP_NOOP", List(Int(0)), noop);
  EXPECT_STREQ(KvStrFromDataPtr(noop.value), "fine\n");
  svc.Call("POP_STATUS", List(Int(0)), status);
  EXPECT_EQ(status.code, 10002);
  EXPECT_EQ(status.text, "pop_get_status:  Reply not understood: lots many +OK");
  svc.Call("POP_LIST", List(Int(1), Int(0)), list);
  EXPECT_EQ(list.code, 10002);
  EXPECT_EQ(list.text, "pop_list_message:  Reply not understood: 1 +OK");
  // A reply that was read whole but not understood leaves the connection open and in step, unlike
  // a time-out, which closes it, though both give 10002.
  svc.Call("POP_NOOP", List(Int(0)), again);
  EXPECT_STREQ(KvStrFromDataPtr(again.value), "fine\n");
}

// Numbers of a STAT or LIST reply that do not fit are an error, not other numbers.
TEST(PopAgainstPeer, NumbersPastTheRangeAreNotUnderstood) {
  ScriptedPeer peer("+OK hi\r\n", [](const std::string& line) {
    // 4294967297 is 2 to the power of 32 plus 1. Cut to 32 bits it would pass for a mailbox with
    // one message. The size in the next reply is too large even for 64 bits.
    if (line == "STAT") return std::string("+OK 4294967297 5\r\n");
    if (line == "LIST 1") return std::string("+OK 1 99999999999999999999\r\n");
    if (line == "LIST 2") return std::string("+OK 2 123456789\r\n");
    return std::string("+OK\r\n");
  });
  MailService svc;
  MailReply connect, status, list, fits;
  svc.Call("POP_CONNECT", List(Str("127.0.0.1"), Int(peer.port), Int(0), Int(0)), connect);
  svc.Call("POP_STATUS", List(Int(0)), status);
  EXPECT_EQ(status.code, 10002);
  EXPECT_EQ(status.text, "pop_get_status:  Reply not understood: 4294967297 5 +OK");
  svc.Call("POP_LIST", List(Int(1), Int(0)), list);
  EXPECT_EQ(list.code, 10002);
  EXPECT_EQ(list.text, "pop_list_message:  Reply not understood: 1 99999999999999999999 +OK");
  svc.Call("POP_LIST", List(Int(2), Int(0)), fits);
  ASSERT_EQ(fits.code, 0) << fits.text;
  EXPECT_EQ(KvIntFromArray(fits.value, 1), 123456789);
}

// The senders SMTP_SENDMSG does not use, against the receiver: each is a request
// of its own with its reply read whole, and a message sent after them arrives.
TEST(SmtpSenders, EachIsARequestOfItsOwn) {
  SmtpReceiver smtp;
  ASSERT_TRUE(smtp.Start());
  // The senders are called directly here, without the service program, and the port reaches
  // send_connect through the environment. It must be set before the connect, and it is removed at
  // the end so that later tests in this process do not see it.
  setenv("KV_SMTP_PORT", std::to_string(smtp.port).c_str(), 1);
  MailBuffers b;
  // No sender takes a connection as an argument: they share the one opened here, so calls must
  // follow the order of an SMTP session and smtp_close has to end it.
  ASSERT_EQ(send_connect("127.0.0.1", b, false), 1) << b.text;
  ASSERT_EQ(smtp_send_helo("client.here", b), 1) << b.text;
  auto unknown = [](const char* verb) { return std::string("Error: command \"") + verb + "\" not recognized\n"; };
  struct Case {
    const char* line;
    std::function<int(MailBuffers&)> send;
    // 1 means that the server gave the reply the sender wants. A reply with another status gives
    // 10004, and status and text are still filled in.
    int result;
    std::string status, text;
  };
  const Case cases[] = {
      {"NOOP", smtp_send_noop, 1, "250", "OK\n"},
      {"RSET", smtp_send_reset, 1, "250", "OK\n"},
      {"VRFY", [](MailBuffers& m) { return smtp_send_verify("<ann@there>", m); }, 1, "252",
       "Cannot VRFY user, but will accept message and attempt delivery\n"},
      // This receiver answers HELP with 250, which is not a help reply.
      {"HELP", [](MailBuffers& m) { return smtp_send_help("NOOP", m); }, 10004, "250", "Syntax: NOOP [ignored]\n"},
      {"EXPN", [](MailBuffers& m) { return smtp_send_expn("staff", m); }, 10004, "502", "EXPN not implemented\n"},
      {"SEND", [](MailBuffers& m) { return smtp_send_send("joe@here", m); }, 10004, "500", unknown("SEND")},
      {"SOML", [](MailBuffers& m) { return smtp_send_soml("joe@here", m); }, 10004, "500", unknown("SOML")},
      {"SAML", [](MailBuffers& m) { return smtp_send_saml("joe@here", m); }, 10004, "500", unknown("SAML")},
      {"TURN", smtp_send_turn, 10004, "500", unknown("TURN")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Fresh buffers for each case, so that a status or text left by the sender before cannot make
    // a check pass.
    MailBuffers m;
    EXPECT_EQ(c.send(m), c.result);
    EXPECT_EQ(m.status, c.status);
    EXPECT_EQ(m.text, c.text);
  }
  EXPECT_EQ(smtp_send_mail("joe@here", b), 1);
  EXPECT_EQ(smtp_send_rcpt("ann@there", b), 1);
  EXPECT_EQ(smtp_send_data(b), 1);
  // The flag is true for a line of the message and false for the "." that closes it, which is the
  // one the server answers.
  EXPECT_EQ(smtp_send_body("Subject: after", b, true), 1);
  EXPECT_EQ(smtp_send_body(".", b, false), 1);
  EXPECT_EQ(smtp_send_quit(b), 1);
  smtp_close();
  unsetenv("KV_SMTP_PORT");
  EXPECT_EQ(Received(smtp), (Lines{R"({"from": "joe@here", "to": ["ann@there"], "data": "Subject: after\r\n"})"}));
}

// Each sender's line as the server sees it, and replies of several lines read to
// their last line.
TEST(SmtpSenders, LinesAsSentAndContinuedReplies) {
  ScriptedPeer peer("220-first\r\n220 ready\r\n", [](const std::string& line) {
    if (line == "EXPN staff") return std::string("250-Ann <ann@there>\r\n250 Bob <bob@there>\r\n");
    if (line.rfind("HELP", 0) == 0) return std::string("214-Commands:\r\n214 HELO MAIL\r\n");
    return std::string(line == "QUIT" ? "221 bye\r\n" : "250 ok\r\n");
  });
  setenv("KV_SMTP_PORT", std::to_string(peer.port).c_str(), 1);
  MailBuffers b;
  ASSERT_EQ(send_connect("127.0.0.1", b, false), 1);
  // Of a greeting with two lines the first is kept as the text. That the EXPN reply below is right
  // shows that the second line was read as well.
  EXPECT_EQ(b.text, "first");
  EXPECT_EQ(smtp_send_expn("staff", b), 1);
  EXPECT_EQ(b.status, "250");
  EXPECT_EQ(b.text, "Ann <ann@there>\nBob <bob@there>\n");
  // An empty text sends the bare word "HELP" with no blank after it. The 214 status here makes it
  // a success, where the real receiver's 250 did not.
  EXPECT_EQ(smtp_send_help("", b), 1);
  EXPECT_EQ(b.text, "Commands:\nHELO MAIL\n");
  EXPECT_EQ(smtp_send_help("MAIL", b), 1);
  EXPECT_EQ(smtp_send_verify("ann", b), 1);
  EXPECT_EQ(smtp_send_send("joe", b), 1);
  EXPECT_EQ(smtp_send_soml("joe", b), 1);
  EXPECT_EQ(smtp_send_saml("joe", b), 1);
  EXPECT_EQ(smtp_send_turn(b), 1);
  EXPECT_EQ(smtp_send_noop(b), 1);
  EXPECT_EQ(smtp_send_reset(b), 1);
  // A sender's text with a line break goes nowhere: the exchange refuses it, naming it.
  struct Refused {
    std::function<int(MailBuffers&)> send;
    std::string text;
  };
  // The SEND message quotes the argument as built, so the text "joe>\nRSET" appears between "FROM:
  // <" and ">". The closing line is checked like a body line, but the message calls it "the line".
  const Refused refused[] = {
      {[](MailBuffers& m) { return smtp_send_verify("ann\r\nRCPT TO: <x>", m); },
       R"(the VRFY text "ann\r\nRCPT TO: <x>" is not one line)"},
      {[](MailBuffers& m) { return smtp_send_expn("staff\rQUIT", m); },
       R"(the EXPN text "staff\rQUIT" is not one line)"},
      {[](MailBuffers& m) { return smtp_send_help("x\nQUIT", m); }, R"(the HELP text "x\nQUIT" is not one line)"},
      {[](MailBuffers& m) { return smtp_send_send("joe>\nRSET", m); },
       R"(the SEND text "FROM: <joe>\nRSET>" is not one line)"},
      {[](MailBuffers& m) { return smtp_send_body("x\r\n.\r\nQUIT", m, true); },
       R"(the body line "x\r\n.\r\nQUIT" is not one line)"},
      {[](MailBuffers& m) { return smtp_send_body(".\nQUIT", m, false); }, R"(the line ".\nQUIT" is not one line)"},
  };
  for (const Refused& c : refused) {
    MailBuffers m;
    EXPECT_EQ(c.send(m), MAIL_ERR_NEGATIVE);
    EXPECT_EQ(m.text, c.text);
  }
  // QUIT still gets its proper answer, so the refusals above left the connection open and in step.
  // The peer's list below goes from RSET straight to QUIT.
  EXPECT_EQ(smtp_send_quit(b), 1);
  smtp_close();
  unsetenv("KV_SMTP_PORT");
  EXPECT_EQ(peer.Lines(), (Lines{"EXPN staff", "HELP", "HELP MAIL", "VRFY ann", "SEND FROM: <joe>", "SOML FROM: <joe>",
                                 "SAML FROM: <joe>", "TURN", "NOOP", "RSET", "QUIT"}));
}

}  // namespace
