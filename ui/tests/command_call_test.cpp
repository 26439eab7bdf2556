/*
 * Checks CommandCall on the CommandTest tree, where each execute() is logged as (class id, command
 * id) and a class can be told to refuse one id. A path is walked from its first object; each
 * object sees the id of the next step, and a refusal anywhere cancels the whole call.
 * CallWithValue writes a value into a member through a ValueConverter, runs the member's owner and
 * restores the member when refused. Before any command, an open in-place editor is committed, and
 * closed if it accepts.
 */
#include "ui/command_call.h"

#include "base/message_table.h"
#include "ui/tests/command_fixture.h"

namespace {

class CommandCallTest : public CommandTest {};

using CallList = std::vector<std::pair<int32_t, int32_t>>;

// A one-step path names an object but no command, so Invoke returns 1 without any execute.
TEST_F(CommandCallTest, SingleStepPathReturnsOneWithoutExecute) {
  const ObjectPath paths[] = {ObjectPath::Application(), ObjectPath::ForObject(app.project)};
  for (const ObjectPath& p : paths) {
    Calls().clear();
    EXPECT_EQ(CommandCall::Invoke(p, nullptr), 1) << p.ToText();
    EXPECT_TRUE(Calls().empty()) << p.ToText();
  }
}

TEST_F(CommandCallTest, EachObjectSeesTheIdOfTheNextStep) {
  EXPECT_EQ(CommandCall::Invoke(ObjectPath::Project().With(1055), nullptr), 1);
  // The app sees 1024, the project's class id, as its next step, and the project then sees 1055.
  EXPECT_EQ(Calls(), (CallList{{121, 1024}, {1024, 1055}}));
}

TEST_F(CommandCallTest, UnresolvedPathIsNotInvoked) {
  // An empty path, node index 9 past the three nodes, and 4242, which the project does not
  // declare: none resolves, so nothing executes.
  const ObjectPath paths[] = {ObjectPath(), NodePath(9).With(1055),
                              ObjectPath::Project().With(4242)};
  for (const ObjectPath& p : paths) {
    Calls().clear();
    EXPECT_EQ(CommandCall::Invoke(p, nullptr), 0) << p.ToText();
    EXPECT_TRUE(Calls().empty()) << p.ToText();
  }
}

TEST_F(CommandCallTest, RefusalCancelsTheWholeCall) {
  // The app refuses step 1024, so Invoke returns 0 and the log stops at that entry.
  CallLog::Get().refuseClass = 121;
  CallLog::Get().refuseId = 1024;
  EXPECT_EQ(CommandCall::Invoke(ObjectPath::Project().With(1055), nullptr), 0);
  EXPECT_EQ(Calls(), (CallList{{121, 1024}}));  // the project never ran
}

// An object that hands on and reports what came back.
class Relay : public DObject {
 public:
  int32_t classId() const override { return 1500; }
  void exchange(DExchange& ex) override { ex.Object(inner, kMaskPersist); }
  // Records the call index around HandOn; a DCancelFunction from further down is noted and
  // rethrown so the refusal still reaches Invoke.
  int32_t execute(CommandCall& call) override {
    indexBefore = call.index();
    try {
      result = call.HandOn();
    } catch (const DCancelFunction&) {
      sawCancel = true;
      throw;
    }
    indexAfter = call.index();
    return result;
  }
  GuiStateObj inner;
  int32_t indexBefore = -1, indexAfter = -1, result = -1;
  bool sawCancel = false;
};

TEST_F(CommandCallTest, HandOnRestoresTheIndexAndPassesRefusalUp) {
  Relay relay;
  ObjectPath p = ObjectPath::ForObject(relay).With(236).With(3);
  EXPECT_EQ(CommandCall::Invoke(p, nullptr), 1);
  // index() is 1 both before and after HandOn, so handing on leaves the relay's index where it
  // was.
  EXPECT_EQ(relay.indexBefore, 1);
  EXPECT_EQ(relay.indexAfter, 1);
  EXPECT_EQ(relay.result, 1);

  CallLog::Get().refuseClass = 236;
  CallLog::Get().refuseId = 3;
  // The GuiStateObj refusing 3 becomes an exception that passes through the relay and makes Invoke
  // return 0.
  EXPECT_EQ(CommandCall::Invoke(p, nullptr), 0);
  EXPECT_TRUE(relay.sawCancel);
}

TEST_F(CommandCallTest, ReturnValueReachesTheSink) {
  ResultSink sink;
  // The result is stored in the sink as its answer; ClearAnswer resets it so the second call's
  // answer is checked on its own.
  EXPECT_EQ(CommandCall::Invoke(NodePath(0).With(3), &sink), 1);
  EXPECT_TRUE(sink.answered());
  EXPECT_EQ(sink.value().AsInt(), 1);
  sink.ClearAnswer();
  EXPECT_EQ(CommandCall::Invoke(NodePath(0).With(2), &sink), 1);
  EXPECT_TRUE(sink.answered());
  EXPECT_EQ(sink.value().AsInt(), 0);
}

// Accepts decimal text for int members; refuses everything else.
class TextToInt : public ValueConverter {
 public:
  bool Convert(const CommandValue& v, int32_t type, void* member) override {
    if (type != kTypeInt32 || v.type != kTypeString) return false;
    std::string text(v.AsText());
    // Empty text, or any character other than a minus sign or a digit, is refused.
    if (text.empty() || text.find_first_not_of("-0123456789") != std::string::npos) {
      *static_cast<int32_t*>(member) = -777;  // a converter that leaves junk behind
      return false;
    }
    *static_cast<int32_t*>(member) = std::stoi(text);
    return true;
  }
};

struct ValueCase {
  const char* text;
  int32_t result;
  int32_t counterAfter;
  bool changed;
};

TEST_F(CommandCallTest, CallWithValue) {
  DMessageTable::Global().Set(kMsgValueRefused, "Der Wert ist ungueltig.");
  // Case by case: '5' changes counter 1 to 5, and '7' equals the counter and reports unchanged.
  // 'x7' and '' fail conversion, and the -777 the converter wrote does not stay. '-3' changes 1 to
  // -3.
  const ValueCase cases[] = {
      {"5", kValueDone, 5, true},
      {"7", kValueUnchanged, 7, false},   // counter is 7 before this case
      {"x7", kValueNotAccepted, 7, false},
      {"", kValueNotAccepted, 7, false},
      {"-3", kValueDone, -3, true},
  };
  TextToInt conv;
  for (const ValueCase& c : cases) {
    // The counter starts at 1 for the cases that change it and at 7 for the rest.
    app.project.counter = (std::string(c.text) == "5" || std::string(c.text) == "-3") ? 1 : 7;
    ResultSink sink;
    Calls().clear();
    int32_t r = CommandCall::CallWithValue(ObjectPath::Project().With(1310),
                                           CommandValue::String(c.text), conv, &sink);
    EXPECT_EQ(r, c.result) << "'" << c.text << "'";
    EXPECT_EQ(app.project.counter, c.counterAfter) << "'" << c.text << "'";
    EXPECT_EQ(sink.changed(), c.changed) << "'" << c.text << "'";
    if (c.result == kValueNotAccepted) {
      EXPECT_EQ(sink.lastMessage(), "Der Wert ist ungueltig.") << "'" << c.text << "'";
    }
    // Value calls that are not done log no execute at all.
    if (c.result != kValueDone) {
      EXPECT_TRUE(Calls().empty()) << "'" << c.text << "'";
    }
  }
  // Clears the global message table set at the start of this test.
  DMessageTable::Global().Clear();
}

TEST_F(CommandCallTest, ValueCallRunsTheOwnerWithTheMemberId) {
  SameTypeConverter conv;
  EXPECT_EQ(CommandCall::CallWithValue(NodePath(1).With(1300), CommandValue::Int32(99), conv,
                                       nullptr),
            kValueDone);
  // The call starts at the member's owner, which acts on the member id.
  EXPECT_EQ(Calls(), (CallList{{1203, 1300}}));
  EXPECT_EQ(app.project.nodes[1]->value, 99);
}

TEST_F(CommandCallTest, RefusedValueCallRestoresValueAndChangedFlag) {
  CallLog::Get().refuseClass = 1203;
  CallLog::Get().refuseId = 1300;
  SameTypeConverter conv;
  ResultSink sink;
  // The node refuses 1300, so the value returns to 20 and the changed flag to its earlier state:
  // false here, true in the second call.
  EXPECT_EQ(CommandCall::CallWithValue(NodePath(1).With(1300), CommandValue::Int32(99), conv,
                                       &sink),
            kValueRefused);
  EXPECT_EQ(app.project.nodes[1]->value, 20);
  EXPECT_FALSE(sink.changed());

  sink.setChanged(true);
  EXPECT_EQ(CommandCall::CallWithValue(NodePath(1).With(1300), CommandValue::Int32(98), conv,
                                       &sink),
            kValueRefused);
  EXPECT_TRUE(sink.changed());
}

TEST_F(CommandCallTest, ValueCallOnBitAndStringMembers) {
  SameTypeConverter conv;
  // Member 1312 is bit 2 of flags, so setting it turns 0x1 into 0x5.
  app.project.flags = 0x1;
  EXPECT_EQ(CommandCall::CallWithValue(ObjectPath::Project().With(1312), CommandValue::Bool(true),
                                       conv, nullptr),
            kValueDone);
  EXPECT_EQ(app.project.flags, 0x5u);
  EXPECT_EQ(CommandCall::CallWithValue(NodePath(2).With(1301), CommandValue::String("abc"), conv,
                                       nullptr),
            kValueDone);
  EXPECT_EQ(app.project.nodes[2]->name, "abc");
  // A path that ends at an object or a command is not a member.
  EXPECT_EQ(CommandCall::CallWithValue(NodePath(2), CommandValue::Int32(1), conv, nullptr),
            kValueRefused);
}

class FakeEditor : public InPlaceEditor {
 public:
  // Counts commits and can run a command from inside one; answer is what Commit returns.
  int32_t Commit() override {
    ++commits;
    if (reenter) {
      // A commit that runs a command itself must not commit again.
      nestedResult = CommandCall::Invoke(ObjectPath::Application(), nullptr);
    }
    return answer;
  }
  void Close() override { ++closes; }
  int32_t answer = 1;
  bool reenter = false;
  int commits = 0, closes = 0, nestedResult = -1;
};

TEST_F(CommandCallTest, InPlaceEditorIsCommittedFirst) {
  struct Case {
    int32_t answer;
    int32_t invokeResult;
    bool closed;
  };
  // Commit answers 1 and 2 let the call go on and close the editor; 0 and 3 cancel it, leaving the
  // editor open and nothing executed. Commit runs once in every case.
  const Case cases[] = {{1, 1, true}, {2, 1, true}, {0, 0, false}, {3, 0, false}};
  for (const Case& c : cases) {
    FakeEditor ed;
    ed.answer = c.answer;
    FocusManager::Instance().SetEditor(&ed);
    Calls().clear();
    EXPECT_EQ(CommandCall::Invoke(ObjectPath::Project().With(1055), nullptr), c.invokeResult)
        << "commit answers " << c.answer;
    EXPECT_EQ(ed.commits, 1) << c.answer;
    EXPECT_EQ(ed.closes, c.closed ? 1 : 0) << c.answer;
    EXPECT_EQ(FocusManager::Instance().Editor() == nullptr, c.closed) << c.answer;
    EXPECT_EQ(Calls().empty(), !c.closed) << c.answer;
    FocusManager::Instance().SetEditor(nullptr);
  }
}

TEST_F(CommandCallTest, CommitAlreadyRunningCountsAsSuccess) {
  FakeEditor ed;
  ed.reenter = true;
  FocusManager::Instance().SetEditor(&ed);
  // The Invoke nested in the commit succeeds without a second commit, and the outer call then
  // proceeds.
  EXPECT_EQ(CommandCall::Invoke(ObjectPath::Project().With(1055), nullptr), 1);
  EXPECT_EQ(ed.commits, 1);
  EXPECT_EQ(ed.nestedResult, 1);
}

TEST_F(CommandCallTest, ArgumentIsHandedToTheObjects) {
  class Taker : public DObject {
   public:
    int32_t classId() const override { return 1501; }
    void exchange(DExchange&) override {}
    // Declaring 1031 lets the path resolve to a command of this object.
    void declareCommands(DCommandDeclarer& d) override { d.Function(1031, kMaskCommand); }
    int32_t execute(CommandCall& call) override {
      // The argument is read only when the current id is 1031 and an argument was given.
      if (call.CurrentId() == 1031 && call.argument()) got = call.argument()->AsInt();
      return 1;
    }
    int64_t got = -1;
  } taker;
  EXPECT_EQ(CommandCall::InvokeWith(ObjectPath::ForObject(taker).With(1031),
                                    CommandValue::Int32(2), nullptr),
            1);
  EXPECT_EQ(taker.got, 2);
}

}  // namespace
