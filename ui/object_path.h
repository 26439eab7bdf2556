// ObjectPath: the address of an object, a member or a command, as a list of
// numbered steps from a start object.
//
// Start rules: -1 empty; 0 absolute (the first step names the application
// object and is matched against its class id); 1 relative to the focus
// manager's selection (root 0) or context (root 1) path; 2 relative to another
// path given by pointer; 3 relative to a given object carried by the first
// step. For rules 1 to 3 the first step stands for the start object itself.
#pragma once

#include <cstdint>
#include <string>

#include "base/arrays.h"
#include "ui/path_step.h"

class ObjectPath : public DObject {
 public:
  enum StartRule : int32_t {
    kRuleEmpty = -1,
    kRuleAbsolute = 0,
    kRuleFocus = 1,
    kRuleRelative = 2,
    kRuleObject = 3,
  };
  enum Root : int32_t { kRootSelection = 0, kRootContext = 1 };

  ObjectPath() = default;
  ObjectPath(const ObjectPath& o);
  ObjectPath& operator=(const ObjectPath& o);
  ObjectPath(ObjectPath&&) = default;
  ObjectPath& operator=(ObjectPath&&) = default;

  // Standard start paths.
  static ObjectPath Application();     // 121
  static ObjectPath AppInfo();         // 121 > 122
  static ObjectPath GuiState();        // 121 > 122 > 236
  static ObjectPath Project();         // 121 > 1024
  static ObjectPath CurrentSelection();
  static ObjectPath CurrentContext();
  static ObjectPath ForObject(DObject& object);
  static ObjectPath RelativeTo(const ObjectPath* base);

  // Appends a member step (object class id, member id or command id).
  ObjectPath& Add(int32_t id);
  // Appends a step into an array member at element index.
  ObjectPath& AddIndex(int32_t index, int32_t id = 0);
  // Appends the value step of a path that is called with a value.
  ObjectPath& AddValue(int32_t id);
  // A copy with one more member step.
  ObjectPath With(int32_t id) const {
    ObjectPath p(*this);
    p.Add(id);
    return p;
  }
  // A copy of the first n steps.
  ObjectPath Prefix(size_t n) const;

  size_t Size() const { return steps_.Size(); }
  bool IsEmpty() const { return steps_.IsEmpty(); }
  PathStep& Step(size_t i) { return *steps_[i]; }
  const PathStep& Step(size_t i) const { return *steps_[i]; }
  PathStep& Last() { return *steps_[steps_.Size() - 1]; }
  const PathStep& Last() const { return *steps_[steps_.Size() - 1]; }
  void RemoveLast();
  void Truncate(size_t n);
  void Clear();
  // Object of the last step once the path is resolved; null otherwise.
  DObject* LastObject() const { return IsEmpty() ? nullptr : Last().object; }
  size_t Capacity() const { return steps_.Capacity(); }

  int32_t startRule() const { return startRule_; }
  void setStartRule(int32_t r) { startRule_ = r; }
  int32_t rootSelector() const { return root_; }
  void setRootSelector(int32_t r) { root_ = r; }
  bool matchFirstStep() const { return matchFirst_; }
  void setMatchFirstStep(bool m) { matchFirst_ = m; }
  const ObjectPath* base() const { return base_; }

  // Same start, same steps (kind, id, index); for rule 3 also the same
  // start object, for rule 2 the same base path.
  bool operator==(const ObjectPath& o) const;

  // The steps as text, for diagnostics: "121/122/158", "[2]" for index steps.
  std::string ToText() const;

  int32_t classId() const override { return kClassObjectPath; }
  void exchange(DExchange& ex) override;

 private:
  DPtrArray<PathStep> steps_;
  bool matchFirst_ = false;
  int32_t startRule_ = kRuleEmpty;
  int32_t root_ = kRootSelection;
  const ObjectPath* base_ = nullptr;  // rule 2; not owned
};
