// The application's own commands, answered through the command mechanism:
// AppInfoCommands stands in the command paths for the application info
// object (class 122) and ProjectCommands for the project document (class
// 1024). Each forwards its members to the real object, so paths through
// them reach the same members, and handles the ids the real object does not.
// Dialogs and the shell go through CommandDialogs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "app/session/project_session.h"
#include "base/dstring.h"
#include "research/node_commands.h"
#include "research/text_search.h"
#include "storage/dobject.h"

class ZipImportUi;

// What the commands ask of the window.
class CommandDialogs {
 public:
  virtual ~CommandDialogs() = default;
  // A line of text after the prompt; empty = cancelled.
  virtual DString AskText(const DString& prompt, const DString& initial) = 0;
  // An existing file with the extension; empty = cancelled.
  virtual DString AskOpenFile(int32_t title, std::string_view extension) = 0;
  // The confirmation dialog by number; true = confirmed.
  virtual bool Confirm(int32_t dialog) = 0;
  // A message-table entry in a message box.
  virtual void ShowEntry(int32_t entry) = 0;
  // Opens a file, folder or web address with the desktop's default program.
  virtual void OpenExternal(const std::string& target) = 0;
  // Shows an address in the browser pane.
  virtual void ShowAddress(const DString& address) = 0;
  // Closes the main window (the program then ends).
  virtual void RequestExit() = 0;
  // A project file was opened or saved.
  virtual void ProjectFileUsed(const std::string& /*path*/) {}
  virtual ZipImportUi& ImportUi() = 0;
  // The search dialog over settings; false = cancelled. By default it asks
  // for the search text only.
  virtual bool EditSearchSettings(DSearchSettings& settings) {
    const DString text = AskText(DString("Suchtext:"), settings.text);
    if (text.IsEmpty()) return false;
    settings.text = text;
    return true;
  }
  // A text search was started: the window steps it from its event loop.
  virtual void SearchStarted() {}
  // A text for the status bar.
  virtual void ShowStatus(const DString& /*text*/) {}
};

// Shared state of the command objects.
class AppCommandContext {
 public:
  AppCommandContext(ProjectSession& session, CommandDialogs& dialogs) : session(session), dialogs(dialogs) {}
  ProjectSession& session;
  CommandDialogs& dialogs;
  // The node of the tree the current selection addresses; null = the
  // project's root folder.
  std::function<DProjectNode*()> currentNode;
  MarkedNodes marked;
  DSearchSettings searchSettings;
  DTextSearch search;
  // The project the running search reads.
  const C_ProjectDoc* searchDoc = nullptr;

  DProjectNode* CurrentNode() const;
  // Each of these is the command of its id; true when it was carried out.
  bool NewProject();
  bool OpenProject();
  bool SaveProject(bool saveAs);
  bool CloseProject();
  bool NewResearch();
  bool Run(DProjectNode* node);
  bool Stop(DProjectNode* node);
  bool Import();
  bool Export();
  bool OpenProjectPage();
  bool OpenProjectFolder();
  bool ShowHelp(int32_t command);
  // 1095: ends a running search, else asks for the settings and starts one
  // over node's subtree.
  bool Search(DProjectNode* node);
  // One step of a running search; false when it has ended (its status text
  // is shown then).
  bool SearchStep();
};

// The program's address for the links page.
inline constexpr const char* kLinksPageAddress = "https://orvalis.example/links";

class AppInfoCommands : public DObject {
 public:
  explicit AppInfoCommands(AppCommandContext& context) : context_(context) {}
  int32_t classId() const override;
  int32_t modeMask() const override;
  void exchange(DExchange& ex) override;
  void declareCommands(DCommandDeclarer& d) override;
  int32_t execute(CommandCall& call) override;
  int32_t isEnabled(CommandCall& call) override;

 private:
  AppCommandContext& context_;
};

class ProjectCommands : public DObject {
 public:
  explicit ProjectCommands(AppCommandContext& context) : context_(context) {}
  int32_t classId() const override;
  int32_t modeMask() const override;
  void exchange(DExchange& ex) override;
  void declareCommands(DCommandDeclarer& d) override;
  int32_t execute(CommandCall& call) override;
  int32_t isEnabled(CommandCall& call) override;

 private:
  AppCommandContext& context_;
};

// Stands in the current selection for the selected node of the project
// tree: forwards the node's members and answers the node commands.
class NodeCommands : public DObject {
 public:
  explicit NodeCommands(AppCommandContext& context) : context_(context) {}
  int32_t classId() const override;
  int32_t modeMask() const override;
  int32_t stateFlags() const override;
  void exchange(DExchange& ex) override;
  void declareCommands(DCommandDeclarer& d) override;
  int32_t execute(CommandCall& call) override;
  int32_t isEnabled(CommandCall& call) override;

  // The node the selection addresses (null: none).
  DProjectNode* node = nullptr;

 private:
  bool Handles(int32_t id) const;
  AppCommandContext& context_;
};
