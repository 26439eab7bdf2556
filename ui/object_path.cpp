/*
 * Builds and edits ObjectPath values. The factory functions set the start rule, the match flag and
 * the root, then append PathStep entries through Add, AddIndex or AddValue. Copying duplicates
 * every step into a new PathStep, so two paths never share step objects, while base_ is copied as
 * a plain pointer. Equality compares the start data, the size and each step's address, plus the
 * root, the base or the start object when the start rule makes them matter. Only the steps and
 * three scalar fields take part in exchange.
 */
#include "ui/object_path.h"

#include <memory>

// Delegates to operator= so the deep copy of the steps is written once.
ObjectPath::ObjectPath(const ObjectPath& o) : DObject() { *this = o; }

ObjectPath& ObjectPath::operator=(const ObjectPath& o) {
  // Without this guard, Clear would empty o's own steps before they are copied.
  if (this == &o) return *this;
  steps_.Clear();
  for (const auto& s : o.steps_) steps_.Add(std::make_unique<PathStep>(*s));
  matchFirst_ = o.matchFirst_;
  startRule_ = o.startRule_;
  // base_ is copied as the same pointer, so the copy and the original refer to one base path,
  // which neither owns.
  root_ = o.root_;
  base_ = o.base_;
  return *this;
}

ObjectPath ObjectPath::Application() {
  ObjectPath p;
  p.startRule_ = kRuleAbsolute;
  p.matchFirst_ = true;
  p.Add(kIdApplication);
  return p;
}

// Each standard path copies its parent path and appends one step, so Application is rebuilt on
// every call.
ObjectPath ObjectPath::AppInfo() { return Application().With(kIdAppInfo); }
ObjectPath ObjectPath::GuiState() { return AppInfo().With(kIdGuiState); }
ObjectPath ObjectPath::Project() { return Application().With(kIdProject); }

ObjectPath ObjectPath::CurrentSelection() {
  ObjectPath p;
  p.startRule_ = kRuleFocus;
  p.root_ = kRootSelection;
  // The id 0 step fills the slot for the start object, so member steps appended later start at
  // index 1.
  p.Add(0);
  return p;
}

ObjectPath ObjectPath::CurrentContext() {
  ObjectPath p = CurrentSelection();
  p.root_ = kRootContext;
  return p;
}

ObjectPath ObjectPath::ForObject(DObject& object) {
  ObjectPath p;
  p.startRule_ = kRuleObject;
  // The first step carries the object pointer with the object's class id and index -1, which is
  // what operator== compares for this rule.
  p.steps_.Add(std::make_unique<PathStep>(PathStep::kMember, object.classId(), -1, &object));
  return p;
}

ObjectPath ObjectPath::RelativeTo(const ObjectPath* base) {
  ObjectPath p;
  p.startRule_ = kRuleRelative;
  p.base_ = base;
  p.Add(0);
  return p;
}

// Add and its siblings return *this so calls can be chained, as in Application().Add(a).Add(b).
ObjectPath& ObjectPath::Add(int32_t id) {
  steps_.Add(std::make_unique<PathStep>(PathStep::kMember, id));
  return *this;
}

ObjectPath& ObjectPath::AddIndex(int32_t index, int32_t id) {
  steps_.Add(std::make_unique<PathStep>(PathStep::kMember, id, index));
  return *this;
}

ObjectPath& ObjectPath::AddValue(int32_t id) {
  steps_.Add(std::make_unique<PathStep>(PathStep::kValue, id));
  return *this;
}

// A copy followed by Truncate, so an n at or above Size yields the whole path.
ObjectPath ObjectPath::Prefix(size_t n) const {
  ObjectPath p(*this);
  p.Truncate(n);
  return p;
}

void ObjectPath::RemoveLast() {
  // Does nothing on an empty path.
  if (!steps_.IsEmpty()) steps_.Remove(steps_.Size() - 1);
}

void ObjectPath::Truncate(size_t n) {
  while (steps_.Size() > n) steps_.Remove(steps_.Size() - 1);
}

// Resets every field to the value a default-constructed path has.
void ObjectPath::Clear() {
  steps_.Clear();
  startRule_ = kRuleEmpty;
  matchFirst_ = false;
  root_ = kRootSelection;
  base_ = nullptr;
}

bool ObjectPath::operator==(const ObjectPath& o) const {
  if (startRule_ != o.startRule_ || matchFirst_ != o.matchFirst_ || Size() != o.Size())
    return false;
  // The root matters only under the focus rule and the base pointer only under the relative rule;
  // otherwise they may differ.
  if (startRule_ == kRuleFocus && root_ != o.root_) return false;
  if (startRule_ == kRuleRelative && base_ != o.base_) return false;
  for (size_t i = 0; i < Size(); ++i)
    if (!Step(i).SameAddress(o.Step(i))) return false;
  // Under the object rule, equal step addresses are not enough: the first steps must also carry
  // the same object pointer.
  if (startRule_ == kRuleObject && !IsEmpty() && Step(0).object != o.Step(0).object)
    return false;
  return true;
}

std::string ObjectPath::ToText() const {
  std::string out;
  for (size_t i = 0; i < Size(); ++i) {
    if (i) out += '/';
    const PathStep& s = Step(i);
    // An index step prints only its index, so AddIndex(2, 5) appears as "[2]" and its id 5 is not
    // shown.
    if (s.index >= 0) {
      out += '[' + std::to_string(s.index) + ']';
    } else {
      out += std::to_string(s.id);
    }
  }
  return out;
}

void ObjectPath::exchange(DExchange& ex) {
  // base_ is not exchanged; it exists only in memory, set by RelativeTo or by assignment.
  ex.Container(steps_, kMaskFileOnly);
  ex.Bool(matchFirst_, kMemberPathMatchFirst, kMaskFileOnly);
  ex.Int32(startRule_, kMemberPathStartRule, kMaskFileOnly);
  ex.Int32(root_, kMemberPathRoot, kMaskFileOnly);
}
