// A small object tree for the command tests:
//
//   App (121)
//     Info (122): bool 1320, GuiStateObj (236)
//     Project (1024): int 1310, flags 1311 with bit 2 as member 1312,
//                     file-only int 1313, nodes [Node (1203) ...],
//                     declares commands 1055 and 3001..3009
//
// Every execute() is logged as (class id, command id). A class can be told to
// refuse one command id.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/arrays.h"
#include "ui/command_call.h"
#include "ui/command_registry.h"
#include "ui/select_walk.h"
#include "ui/focus_manager.h"

struct CallLog {
  std::vector<std::pair<int32_t, int32_t>> calls;  // (class id, command id)
  int32_t refuseClass = -1;
  int32_t refuseId = -1;
  static CallLog& Get() {
    static CallLog log;
    return log;
  }
};

template <int32_t Id>
class Logged : public DObject {
 public:
  int32_t classId() const override { return Id; }
  int32_t execute(CommandCall& call) override {
    CallLog& log = CallLog::Get();
    log.calls.push_back({Id, call.CurrentId()});
    if (log.refuseClass == Id && log.refuseId == call.CurrentId()) return 0;
    return DObject::execute(call);
  }
};

class Node : public Logged<1203> {
 public:
  Node() = default;
  explicit Node(int32_t v) : value(v) {}
  void exchange(DExchange& ex) override {
    ex.Int32(value, 1300, kMaskPersist);
    ex.String(name, 1301, kMaskPersist);
  }
  int32_t value = 0;
  DString name;
};

class Project : public Logged<1024> {
 public:
  void exchange(DExchange& ex) override {
    ex.Int32(counter, 1310, kMaskPersist);
    ex.UInt32(flags, 1311, kMaskFileOnly);
    ex.Bit(2, flags, 1312, kMaskPersist);
    ex.Int32(fileOnly, 1313, kMaskFileOnly);
    ex.Container(nodes, kMaskPersist);
  }
  void declareCommands(DCommandDeclarer& d) override {
    d.Function(1055, kMaskCommand);
    for (int32_t id = 3001; id <= 3009; ++id) d.Function(id, kMaskCommand);
  }
  int32_t counter = 0;
  uint32_t flags = 0;
  int32_t fileOnly = 0;
  DPtrArray<Node> nodes;
};

class GuiStateObj : public Logged<236> {
 public:
  void exchange(DExchange& ex) override { ex.Bool(visible, 30, kMaskPersist); }
  bool visible = false;
};

// An object that no UI walk may enter.
class Hidden : public Logged<1400> {
 public:
  int32_t modeMask() const override { return 3; }
  void exchange(DExchange& ex) override { ex.Int32(v, 1401, kMaskPersist); }
  int32_t v = 0;
};

class Info : public Logged<122> {
 public:
  void exchange(DExchange& ex) override {
    ex.Bool(option, 1320, kMaskPersist);
    ex.Object(gui, kMaskPersist);
    ex.Object(hidden, kMaskPersist);
  }
  bool option = false;
  GuiStateObj gui;
  Hidden hidden;
};

class App : public Logged<121> {
 public:
  void exchange(DExchange& ex) override {
    ex.Object(info, kMaskPersist);
    ex.Object(project, kMaskPersist);
  }
  Info info;
  Project project;
};

// Installs a fresh App as the application object with three nodes 10, 20, 30
// and clears the focus manager, the registry and the log around each test.
class CommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FocusManager::Instance().Reset();
    CommandRegistry::Global().Clear();
    CallLog::Get() = CallLog();
    for (int v : {10, 20, 30}) app.project.nodes.Add(std::make_unique<Node>(v));
    FocusManager::Instance().SetApplication(&app);
  }
  void TearDown() override {
    FocusManager::Instance().Reset();
    CommandRegistry::Global().Clear();
  }
  static ObjectPath NodePath(int32_t i) { return ObjectPath::Project().AddIndex(i); }
  std::vector<int32_t> Values() const {
    std::vector<int32_t> v;
    for (const auto& n : app.project.nodes) v.push_back(n->value);
    return v;
  }
  static std::vector<std::pair<int32_t, int32_t>>& Calls() { return CallLog::Get().calls; }

  App app;
};
