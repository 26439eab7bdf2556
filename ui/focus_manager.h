// FocusManager: the single object that holds the current selection path and
// the current context path (the roots of paths with start rule 1), the
// application object (root of absolute paths), and the framework's default
// command handler. The window layer plugs in through the port interfaces.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/object_path.h"

class CommandCall;
class ResultSink;

// The views and window container that the default handler drives.
class FocusViews {
 public:
  virtual ~FocusViews() = default;
  // Commands 150 and 151: hand the window that shows object to one of two
  // operations of the window container.
  virtual void WindowCommand(int32_t id, DObject& object, const ObjectPath& path) = 0;
  // Commands 166..169: set object into view 1..4, show its pane and, with
  // focus, let the view take the focus.
  virtual void OpenInView(int32_t view, DObject& object, const ObjectPath& path, bool focus) = 0;
  // The current selection has changed.
  virtual void SelectionChanged(const ObjectPath& /*selection*/) {}
};

// An in-place editor (a property value being typed) that must be committed
// before any command runs.
class InPlaceEditor {
 public:
  virtual ~InPlaceEditor() = default;
  // 1 or 2 when the text was taken over; anything else keeps the editor open.
  virtual int32_t Commit() = 0;
  virtual void Close() = 0;
};

// The system clipboard in the program's own format.
class ClipboardPort {
 public:
  virtual ~ClipboardPort() = default;
  virtual bool PutRecord(const DByteBlock& record) = 0;
};

class FocusManager {
 public:
  static FocusManager& Instance();

  // The application object (class 121), start of absolute paths.
  void SetApplication(DObject* app) { app_ = app; }
  DObject* Application() const { return app_; }

  const ObjectPath& Selection() const { return selection_; }
  const ObjectPath& Context() const { return context_; }
  const ObjectPath& Root(int32_t selector) const {
    return selector == ObjectPath::kRootContext ? context_ : selection_;
  }
  // A path relative to the current selection or context is made absolute
  // first, so that the new selection never refers to itself.
  void SetSelection(const ObjectPath& path);
  void SetContext(const ObjectPath& path);

  void SetViews(FocusViews* views) { views_ = views; }
  void SetClipboard(ClipboardPort* clipboard) { clipboard_ = clipboard; }
  ClipboardPort* Clipboard() const { return clipboard_; }

  // The active in-place editor, or null.
  void SetEditor(InPlaceEditor* editor) { editor_ = editor; }
  InPlaceEditor* Editor() const { return editor_; }
  // Commits the active editor: true when there is none, when the commit
  // succeeded (the editor is then closed) or when a commit is already running.
  bool CommitEditor();

  // Result sinks that asked to act as the current sink (the console).
  void PushSink(ResultSink* sink) { sinks_.push_back(sink); }
  void PopSink() {
    if (!sinks_.empty()) sinks_.pop_back();
  }
  ResultSink* TopSink() const { return sinks_.empty() ? nullptr : sinks_.back(); }

  // The default handler: 150, 151, 166..169; other ids are handed on.
  int32_t DefaultHandler(CommandCall& call);

  // Back to the state after start-up (no application, empty paths, no ports).
  void Reset();

 private:
  FocusManager() = default;

  DObject* app_ = nullptr;
  ObjectPath selection_;
  ObjectPath context_;
  FocusViews* views_ = nullptr;
  ClipboardPort* clipboard_ = nullptr;
  InPlaceEditor* editor_ = nullptr;
  bool committing_ = false;
  std::vector<ResultSink*> sinks_;
};

// The path with its start made absolute: a path relative to the focus
// manager's paths or to another path is joined to that path. Resolved
// objects are kept. Paths of rules 0, 3 and -1 are returned unchanged.
ObjectPath AbsolutePath(const ObjectPath& path);
