/*
 * Drives the Console line interpreter. Parse splits a line into a keyword code and argument words,
 * RunLine answers each line, and exit calls the callback set with SetCloseMainWindow. The tests
 * show every line other than exit replying unknown Command, replies piling up until ClearOutput,
 * and CurrentPath starting at the project.
 */
#include "ui/console.h"

#include "ui/tests/command_fixture.h"

namespace {

class ConsoleTest : public CommandTest {};

TEST_F(ConsoleTest, CommandsWithoutActionAnswerUnknownCommand) {
  Console c;
  int closes = 0;
  c.SetCloseMainWindow([&] { ++closes; });
  // Keywords are matched case by case, so EXIT falls into the unknown reply. So do comments, blank
  // lines and recognized keywords that have no action.
  for (const char* line : {"cd", "set a = 1", "cancel", "do x", "lf", "lp", "li", "foo", "",
                           "# note", "EXIT"}) {
    c.ClearOutput();
    c.RunLine(line);
    EXPECT_EQ(c.Output(), "unknown Command\r\n") << "'" << line << "'";
  }
  EXPECT_EQ(closes, 0);
  EXPECT_FALSE(c.closing());
}

TEST_F(ConsoleTest, ExitClosesTheMainWindow) {
  Console c;
  int closes = 0;
  c.SetCloseMainWindow([&] { ++closes; });
  // Leading blanks and the trailing CR LF are skipped before the keyword is matched, and exit
  // writes no reply.
  c.RunLine("  exit\r\n");
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(c.closing());
  EXPECT_EQ(c.Output(), "");
}

TEST_F(ConsoleTest, ExitWithoutAWindowStillMarksClosing) {
  Console c;
  c.RunLine("exit");
  EXPECT_TRUE(c.closing());
}

TEST_F(ConsoleTest, RepliesAccumulate) {
  Console c;
  c.RunLine("cd");
  c.RunLine("set");
  EXPECT_EQ(c.Output(), "unknown Command\r\nunknown Command\r\n");
}

TEST_F(ConsoleTest, ParsesKeywordAndArguments) {
  Console c;
  struct Case {
    const char* line;
    int32_t keyword;
    std::vector<std::string> args;
  };
  // Only the first word can be a keyword. Inside a line, = and # come out as separate arguments. A
  // leading = is dropped, leaving cd as a plain argument with keyword 0.
  const Case cases[] = {
      {"cd x", kConsoleCd, {"x"}},
      {"set name = 5", kConsoleSet, {"name", "=", "5"}},
      {"  li\t#3", kConsoleLi, {"#", "3"}},
      {"exit", kConsoleExit, {}},
      {"Exit", 0, {}},
      {"= cd", 0, {"cd"}},
      {"", 0, {}},
  };
  for (const Case& k : cases) {
    ConsoleCommand cmd = c.Parse(k.line);
    EXPECT_EQ(cmd.keyword, k.keyword) << "'" << k.line << "'";
    std::vector<std::string> args;
    for (const DString& a : cmd.arguments) args.push_back(a.str());
    EXPECT_EQ(args, k.args) << "'" << k.line << "'";
  }
}

TEST_F(ConsoleTest, CurrentPathStartsAtTheProjectAndFollowsOpenedObjects) {
  Console c;
  EXPECT_EQ(c.CurrentPath(), ObjectPath::Project());
  ObjectPath p = c.CurrentPath();
  EXPECT_EQ(ResolvePath(p), kSelectObject);
  EXPECT_EQ(p.LastObject(), &app.project);

  // Opening a node moves the current path to that node's own path.
  c.OpenObject(*app.project.nodes[1]);
  EXPECT_EQ(c.CurrentPath(), ObjectPath::ForObject(*app.project.nodes[1]));
  EXPECT_EQ(FocusManager::Instance().TopSink(), nullptr);  // pushed and popped again
}

}  // namespace
