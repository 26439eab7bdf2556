/*
 * Supplies the default execute and isEnabled behaviour that DObject falls back to, once
 * InstallBaseHandler has set the function pointers. Commands that act on array elements find the
 * addressed element through FindElement, which resolves the path up to the object and uses an
 * ArrayEdit pass over the parent's exchange to locate the array holding it. Move, Delete and Cut
 * then edit that array and update the focus manager's selection. Cut copies first and then
 * re-invokes the path with the delete id, so deletion still passes through the normal handlers.
 * Ids this handler does not take go to the focus manager's default handler.
 */
#include "ui/base_handler.h"

#include <memory>

#include "storage/dexchange.h"
#include "storage/dwriter.h"
#include "ui/clipboard_record.h"
#include "ui/command_call.h"
#include "ui/command_ids.h"
#include "ui/focus_manager.h"
#include "ui/select_walk.h"

namespace {

// Acts on the first array member of an object that the select walk would
// enter, without descending into nested objects.
class ArrayEdit : public DExchange {
 public:
  enum Op { kSize, kMove, kTake };
  ArrayEdit(Op op, DObject* element, size_t index, size_t to = 0)
      : DExchange(kModeSelect, 64), op_(op), element_(element), index_(index), to_(to) {}

  // False when the object has no array holding the element at that index.
  bool Run(DObject& parent) {
    try {
      // The exchange stops at the first container through the Done throw, so only one array member
      // is ever examined.
      parent.exchange(*this);
    } catch (const Done&) {
    }
    return found_;
  }
  size_t size() const { return size_; }
  std::unique_ptr<DObject> taken() { return std::move(taken_); }

 protected:
  // These overrides are empty so that nested objects are not entered and only the object's own
  // members are visited.
  void OnObject(DObject&) override {}
  void OnOptionalObject(DOptionalSlot&, int32_t) override {}
  bool OnObjectById(DObject&, int32_t) override { return false; }
  void OnContainer(DContainerSlot& slot) override {
    // The element must be the very object at that index; if it is not, found_ stays false and the
    // exchange still stops.
    if (index_ < slot.Size() && slot.At(index_) == element_) {
      size_ = slot.Size();
      switch (op_) {
        case kSize: found_ = true; break;
        case kMove: found_ = slot.Move(index_, to_); break;
        case kTake:
          taken_ = slot.Take(index_);
          found_ = taken_ != nullptr;
          break;
      }
    }
    throw Done{};
  }

 private:
  struct Done {};
  Op op_;
  DObject* element_;
  size_t index_;
  size_t to_;
  bool found_ = false;
  size_t size_ = 0;
  std::unique_ptr<DObject> taken_;
};

// Tells whether an object holds an array member (exchange mode 11).
class ArrayProbe : public DExchange {
 public:
  ArrayProbe() : DExchange(11, 3072) {}
  bool Run(DObject& o) {
    try {
      o.exchange(*this);
    } catch (const DFoundArrayException&) {
      return true;
    }
    return false;
  }

 protected:
  void OnObject(DObject&) override {}
  void OnOptionalObject(DOptionalSlot&, int32_t) override {}
  bool OnObjectById(DObject&, int32_t) override { return false; }
  // The first container ends the walk at once, because only its existence matters.
  void OnContainer(DContainerSlot&) override { throw DFoundArrayException{}; }
};

// The addressed element as an absolute, resolved path whose last step is
// self inside an array of the object of the step before.
struct Element {
  ObjectPath path;
  DObject* parent = nullptr;
  size_t index = 0;
  size_t size = 0;
};

bool FindElement(DObject& self, CommandCall& call, Element& e) {
  // The prefix keeps the steps up to and including the acting object, which is made absolute and
  // then resolved.
  e.path = AbsolutePath(call.path().Prefix(static_cast<size_t>(call.index())));
  if (ResolvePath(e.path) != kSelectObject) return false;
  size_t n = e.path.Size();
  // The last step must carry an array index and resolve to self; otherwise self is not an array
  // element.
  if (n < 2 || e.path.Last().index < 0 || e.path.Last().object != &self) return false;
  e.parent = e.path.Step(n - 2).object;
  e.index = static_cast<size_t>(e.path.Last().index);
  if (e.parent == nullptr) return false;
  ArrayEdit probe(ArrayEdit::kSize, &self, e.index);
  if (!probe.Run(*e.parent)) return false;
  e.size = probe.size();
  return true;
}

int32_t Move(DObject& self, CommandCall& call, bool up) {
  Element e;
  if (!FindElement(self, call, e)) return 0;
  // The first element cannot move up, and the last cannot move down. For example, with a size of 3
  // only indexes 0 and 1 can move down.
  if (up ? e.index == 0 : e.index + 1 >= e.size) return 0;
  size_t to = up ? e.index - 1 : e.index + 1;
  ArrayEdit edit(ArrayEdit::kMove, &self, e.index, to);
  if (!edit.Run(*e.parent)) return 0;
  // The selection follows the moved element to its new index.
  e.path.Last().index = static_cast<int32_t>(to);
  FocusManager::Instance().SetSelection(e.path);
  return 1;
}

int32_t Delete(DObject& self, CommandCall& call) {
  Element e;
  if (!FindElement(self, call, e)) return 0;
  ArrayEdit edit(ArrayEdit::kTake, &self, e.index);
  if (!edit.Run(*e.parent)) return 0;
  // The taken element is held by the call until the call ends, because objects on the path may
  // still be in use on the stack.
  call.Keep(edit.taken());
  size_t left = e.size - 1;
  if (left == 0) {
    // When the array becomes empty, the selection moves up to the parent.
    e.path.RemoveLast();
  } else {
    // The same index is selected when it is still valid, otherwise the new last one. For example,
    // deleting index 2 of 3 leaves 2 elements and selects index 1. The cached object is cleared
    // because the index now names a different element.
    e.path.Last().index = static_cast<int32_t>(e.index < left ? e.index : left - 1);
    e.path.Last().object = nullptr;
  }
  FocusManager::Instance().SetSelection(e.path);
  return 1;
}

int forwardDepth = 0;

}  // namespace

bool CopyToClipboard(DObject& object) {
  ClipboardPort* port = FocusManager::Instance().Clipboard();
  if (port == nullptr) return false;
  DWriter writer;
  // The object is saved to an in-memory image, and that image is wrapped in a record carrying its
  // class id.
  std::string image = writer.SaveToMemory(object, nullptr);
  return port->PutRecord(EncodeClipboardRecord(object.classId(), image));
}

int32_t BaseExecute(DObject& self, CommandCall& call) {
  switch (call.CurrentId()) {
    case kCmdReturnFalse:
      call.ReturnValue(CommandValue::Int32(0));
      return 1;
    case kCmdReturnTrue:
      call.ReturnValue(CommandValue::Int32(1));
      return 1;
    case kCmdMoveUp:
      return Move(self, call, true);
    case kCmdMoveDown:
      return Move(self, call, false);
    case kCmdDelete:
      return Delete(self, call);
    case kCmdForwardToAppInfo: {
      // The handler at 188 > [0] that does not handle 186 itself must not
      // send it round again.
      if (forwardDepth > 0) break;
      ObjectPath target = ObjectPath::AppInfo();
      target.Add(kIdAppInfoHandlers).AddIndex(0).Add(kCmdForwardToAppInfo);
      ++forwardDepth;
      int32_t r = CommandCall::Invoke(target, call.sink());
      --forwardDepth;
      return r;
    }
    case kCmdHasArray:
      if (ArrayProbe().Run(self))
        call.sink()->setChanged(true);
      else
        call.sink()->Beep();
      return 1;
    case kCmdCut: {
      // Nothing is deleted unless the copy was made.
      if (!CopyToClipboard(self)) return 0;
      ObjectPath del = call.path().Prefix(static_cast<size_t>(call.index()));
      del.Add(kCmdDelete);
      return CommandCall::Invoke(del, call.sink());
    }
    case kCmdCopy:
      return CopyToClipboard(self) ? 1 : 0;
    case kCmdSelect:
      FocusManager::Instance().SetSelection(call.path().Prefix(static_cast<size_t>(call.index())));
      return 1;
    default:
      break;
  }
  return FocusManager::Instance().DefaultHandler(call);
}

int32_t BaseIsEnabled(DObject& self, CommandCall& call) {
  switch (call.CurrentId()) {
    case kCmdMoveUp: {
      Element e;
      // Enabled only when the element is found and is not the first in its array.
      return FindElement(self, call, e) && e.index > 0 ? 1 : 0;
    }
    case kCmdMoveDown: {
      Element e;
      return FindElement(self, call, e) && e.index + 1 < e.size ? 1 : 0;
    }
    case kCmdCut: {
      ObjectPath del = call.path().Prefix(static_cast<size_t>(call.index()));
      del.Add(kCmdDelete);
      // Cut is available exactly when delete is available on the same object.
      return CommandCall::IsAvailable(del, call.sink());
    }
    default:
      return 1;
  }
}

void InstallBaseHandler() {
  DObject::baseExecute = &BaseExecute;
  DObject::baseIsEnabled = &BaseIsEnabled;
}

void DeclareBaseCommands(DCommandDeclarer& d) {
  static constexpr int32_t kIds[] = {
      kCmdReturnFalse, kCmdReturnTrue, kCmdMoveUp,    kCmdMoveDown, kCmdDelete,
      kCmdWindowOp1,   kCmdWindowOp2,  166,           167,          168,
      kCmdOpenView4,   kCmdForwardToAppInfo, kCmdHasArray, kCmdCut, kCmdCopy,
      kCmdSelect};
  // Every listed id is declared as a function with the command mask.
  for (int32_t id : kIds) d.Function(id, kMaskCommand);
}
