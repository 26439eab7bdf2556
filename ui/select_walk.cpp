/*
 * Resolves an ObjectPath by finding its start object, then letting each object exchange its
 * members and declare its commands into the walk, which compares each offer with the current step.
 * A matching object is recorded and entered, moving to the next step. Reaching the last step, or
 * any member or command match, throws DSelectError carrying the status, and Run catches it, so a
 * stop unwinds out of arbitrarily nested exchange calls. Focus and relative paths first resolve
 * their base path with a separate walk, bounded in depth.
 */
#include "ui/select_walk.h"

#include "ui/base_handler.h"
#include "ui/focus_manager.h"

namespace {
// Paths relative to other paths are followed this deep at most, so that a
// selection path relative to itself cannot loop.
constexpr int kMaxRelativeDepth = 8;
}  // namespace

DObject* SelectWalk::StartObject(const ObjectPath& path, int depth) {
  switch (path.startRule()) {
    case ObjectPath::kRuleAbsolute:
      return FocusManager::Instance().Application();
    case ObjectPath::kRuleFocus:
    case ObjectPath::kRuleRelative: {
      // Bounds chains of paths relative to other paths: at depth 8 the start is simply not found.
      if (depth >= kMaxRelativeDepth) return nullptr;
      const ObjectPath* ref = path.startRule() == ObjectPath::kRuleFocus
                                  ? &FocusManager::Instance().Root(path.rootSelector())
                                  : path.base();
      // A path based on itself is rejected at once, before the depth limit is needed.
      if (ref == nullptr || ref == &path) return nullptr;
      ObjectPath copy(*ref);
      SelectWalk walk;
      // The base path is resolved on a copy, and it must end at an object; that object becomes
      // this path's start.
      if (walk.Run(copy, depth + 1) != kSelectObject) return nullptr;
      return copy.LastObject();
    }
    case ObjectPath::kRuleObject:
      // This start rule reads step 0's stored object, which is why Run clears the step objects
      // only after StartObject.
      return path.IsEmpty() ? nullptr : path.Step(0).object;
    default:
      return nullptr;
  }
}

int32_t SelectWalk::Resolve(ObjectPath& path) { return Run(path, 0); }

int32_t SelectWalk::Run(ObjectPath& path, int depth) {
  path_ = &path;
  cur_ = 0;
  status_ = kSelectNotFound;
  memberType_ = -1;
  memberAddress_ = nullptr;
  memberMask_ = 0;
  if (path.IsEmpty()) return status_;
  DObject* start = StartObject(path, depth);
  // Stale objects from an earlier resolution are cleared so that a failed walk leaves no old
  // pointers in the path.
  for (size_t i = 0; i < path.Size(); ++i) path.Step(i).object = nullptr;
  if (start == nullptr) return status_;
  // With matchFirstStep, step 0 names the start object's class, and a mismatch is not found.
  if (path.matchFirstStep() && path.Step(0).id != start->classId()) return status_;
  try {
    Enter(*start);
  } catch (const DSelectError& e) {
    status_ = e.status;
  }
  return status_;
}

void SelectWalk::Enter(DObject& o) {
  Current().object = &o;
  // The object is recorded in its step before the check, so the last step keeps its object when
  // the walk stops with status 5.
  if (IsLast()) Stop(kSelectObject);
  ++cur_;
  Visit(o);
}

void SelectWalk::Visit(DObject& o) {
  o.exchange(*this);
  o.declareCommands(*this);
  DeclareBaseCommands(*this);
  // Stop always throws, so reaching this line means no member or command of o matched the current
  // step.
  Stop(kSelectNotFound);
}

void SelectWalk::OnObject(DObject& o) {
  const PathStep& s = Current();
  // Nested objects match only steps without an element index, and then by class id.
  if (s.index < 0 && s.id == o.classId()) Enter(o);
}

void SelectWalk::OnContainer(DContainerSlot& slot) {
  const PathStep& s = Current();
  if (s.index < 0) return;
  // The first container offered to an indexed step is taken whatever its id. An index past the
  // end, or a null element, stops with status 2.
  if (static_cast<size_t>(s.index) >= slot.Size()) Stop(kSelectBadIndex);
  DObject* element = slot.At(static_cast<size_t>(s.index));
  if (element == nullptr) Stop(kSelectBadIndex);
  Enter(*element);
}

void SelectWalk::OnAtom(int32_t id, TypeCode type, void* value) {
  const PathStep& s = Current();
  if (s.index >= 0 || s.id != id) return;
  memberType_ = type;
  memberAddress_ = value;
  memberMask_ = modeMask();
  Stop(kSelectMember);
}

void SelectWalk::OnBit(int bit, uint32_t& flags, int32_t id) {
  const PathStep& s = Current();
  if (s.index >= 0 || s.id != id) return;
  // The bit is folded into the type code: bit 3 gives 19, and memberAddress points at the whole
  // flags word.
  memberType_ = 16 + bit;
  memberAddress_ = &flags;
  memberMask_ = modeMask();
  Stop(kSelectMember);
}

void SelectWalk::Function(int32_t id, int32_t mask) {
  // Commands whose mask this walk's mode does not take are invisible, even when their id matches.
  if (!Takes(mask)) return;
  const PathStep& s = Current();
  if (s.index >= 0 || s.id != id) return;
  memberMask_ = mask;
  Stop(kSelectCommand);
}

int32_t ResolvePath(ObjectPath& path) {
  SelectWalk walk;
  return walk.Resolve(path);
}
