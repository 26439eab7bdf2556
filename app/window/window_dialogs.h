// WindowDialogs: the dialogs and shell calls of the application's commands,
// with Qt. In quiet mode (tests, scripted runs) nothing is shown: texts
// come from quietAnswers, files are not chosen, confirmations are given and
// external programs are not started (their targets are recorded).
#pragma once

#include <QStringList>

#include "app/commands/app_commands.h"

class MainWindow;

class WindowDialogs : public CommandDialogs {
 public:
  explicit WindowDialogs(MainWindow& window) : window_(window) {}
  DString AskText(const DString& prompt, const DString& initial) override;
  DString AskOpenFile(int32_t title, std::string_view extension) override;
  bool Confirm(int32_t dialog) override;
  void ShowEntry(int32_t entry) override;
  void OpenExternal(const std::string& target) override;
  void ShowAddress(const DString& address) override;
  void RequestExit() override;
  void ProjectFileUsed(const std::string& path) override;
  ZipImportUi& ImportUi() override;
  bool EditSearchSettings(DSearchSettings& settings) override;
  void SearchStarted() override;
  void ShowStatus(const DString& text) override;

  // Answers of AskText in quiet mode, first one first.
  QStringList quietAnswers;
  // What OpenExternal was given.
  QStringList opened;

 private:
  MainWindow& window_;
};
