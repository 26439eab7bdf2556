/*
 * Makes paths absolute and runs the framework's default window commands. Join follows a path's
 * start rule to its base, which is the focus manager's selection or context, or the path's own
 * base. It recurses up to 8 levels and then appends the path's later steps. SetSelection and
 * SetContext store only joined paths.
 */
#include "ui/focus_manager.h"

#include "ui/command_call.h"
#include "ui/command_ids.h"

namespace {
constexpr int kMaxJoinDepth = 8;

ObjectPath Join(const ObjectPath& path, int depth) {
  const ObjectPath* base = nullptr;
  if (path.startRule() == ObjectPath::kRuleFocus)
    base = &FocusManager::Instance().Root(path.rootSelector());
  else if (path.startRule() == ObjectPath::kRuleRelative)
    base = path.base();
  // A path whose base is itself, or one reached at the depth limit, is returned as it is.
  if (base == nullptr || base == &path || depth >= kMaxJoinDepth) return path;
  ObjectPath out = Join(*base, depth + 1);
  // Still relative after joining means the depth limit was hit, so the path has no usable start.
  if (out.startRule() == ObjectPath::kRuleFocus || out.startRule() == ObjectPath::kRuleRelative)
    return ObjectPath();  // a loop of relative paths: no usable start
  if (out.IsEmpty()) return out;
  // The first step stands for the base path's last object.
  if (!path.IsEmpty() && path.Step(0).object) out.Last().object = path.Step(0).object;
  for (size_t i = 1; i < path.Size(); ++i) {
    const PathStep& s = path.Step(i);
    out.AddIndex(s.index, s.id);
    out.Last().kind = s.kind;
    out.Last().object = s.object;
  }
  return out;
}
}  // namespace

ObjectPath AbsolutePath(const ObjectPath& path) { return Join(path, 0); }

FocusManager& FocusManager::Instance() {
  static FocusManager instance;
  return instance;
}

void FocusManager::SetSelection(const ObjectPath& path) {
  selection_ = AbsolutePath(path);
  if (views_) views_->SelectionChanged(selection_);
}

void FocusManager::SetContext(const ObjectPath& path) { context_ = AbsolutePath(path); }

bool FocusManager::CommitEditor() {
  // A nested call during a commit returns true instead of committing again.
  if (editor_ == nullptr || committing_) return true;
  committing_ = true;
  int32_t r = editor_->Commit();
  committing_ = false;
  if (r != 1 && r != 2) return false;
  // editor_ is cleared before Close, so code that runs during Close already sees no active editor.
  InPlaceEditor* e = editor_;
  editor_ = nullptr;
  e->Close();
  return true;
}

int32_t FocusManager::DefaultHandler(CommandCall& call) {
  int32_t id = call.CurrentId();
  DObject* target = call.Target();
  if (target != nullptr && (id == kCmdWindowOp1 || id == kCmdWindowOp2)) {
    if (views_) views_->WindowCommand(id, *target, AbsolutePath(call.path().Prefix(call.index())));
    // The command counts as handled even when no views are plugged in.
    return 1;
  }
  if (target != nullptr && id >= kCmdOpenView1 && id <= kCmdOpenView4) {
    if (views_)
      views_->OpenInView(id - kCmdOpenView1 + 1, *target, AbsolutePath(call.path().Prefix(call.index())),
                         call.wantsFocus());
    return 1;
  }
  return call.HandOn();
}

void FocusManager::Reset() {
  app_ = nullptr;
  selection_ = ObjectPath();
  context_ = ObjectPath();
  views_ = nullptr;
  clipboard_ = nullptr;
  editor_ = nullptr;
  committing_ = false;
  sinks_.clear();
}
