// SelectWalk: resolves an ObjectPath by walking the members of its objects
// (exchange mode 3, mode mask 64) and records the object of every step.
//
// Each member that passes the mode mask is offered to the current step: a
// nested object matches by class id; a step with an element index enters the
// first array member it meets at that index (its id is not compared); a typed
// member matches by member id (status 7); a declared command matches by id
// (status 3). The walk ends by raising DSelectError, which it catches itself.
#pragma once

#include <cstdint>

#include "storage/dexchange.h"
#include "ui/object_path.h"

enum SelectStatus : int32_t {
  kSelectNotFound = 0,   // no member matched
  kSelectBadIndex = 2,   // an element index outside its array
  kSelectCommand = 3,    // the last matched step is a declared command
  kSelectObject = 5,     // the last step is an object
  kSelectMember = 7,     // the last matched step is a typed member
};

// Ends a select walk early; carries the walk's status.
struct DSelectError {
  int32_t status;
};

inline bool IsResolved(int32_t status) { return (status & 1) != 0; }

class SelectWalk : public DExchange, public DCommandDeclarer {
 public:
  SelectWalk() : DExchange(kModeSelect, 64) {}

  // Fills the objects of the path's steps and returns the status.
  int32_t Resolve(ObjectPath& path);

  int32_t status() const { return status_; }
  // The member found with status 7: its type code (16..47 for one bit of the
  // flags word at address) and its address.
  int32_t memberType() const { return memberType_; }
  void* memberAddress() const { return memberAddress_; }
  // Member mask of the declared command found with status 3.
  int32_t memberMask() const { return memberMask_; }
  // Index of the step at which the walk stopped.
  size_t stepIndex() const { return cur_; }

  void Function(int32_t id, int32_t mask) override;

  // Start object of a path by its start rule; null when there is none.
  static DObject* StartObject(const ObjectPath& path, int depth = 0);

 protected:
  void OnAtom(int32_t id, TypeCode type, void* value) override;
  void OnBit(int bit, uint32_t& flags, int32_t id) override;
  void OnObject(DObject& o) override;
  void OnContainer(DContainerSlot& slot) override;

 private:
  int32_t Run(ObjectPath& path, int depth);
  PathStep& Current() { return path_->Step(cur_); }
  bool IsLast() const { return cur_ + 1 >= path_->Size(); }
  [[noreturn]] void Stop(int32_t status) { throw DSelectError{status}; }
  // Records o in the current step and walks on inside it.
  void Enter(DObject& o);
  // Offers every member of o, then its commands, to the current step.
  void Visit(DObject& o);

  ObjectPath* path_ = nullptr;
  size_t cur_ = 0;
  int32_t status_ = kSelectNotFound;
  int32_t memberType_ = -1;
  void* memberAddress_ = nullptr;
  int32_t memberMask_ = 0;
};

// Resolves a path; the status as SelectWalk::Resolve gives it.
int32_t ResolvePath(ObjectPath& path);
