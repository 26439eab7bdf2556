// The document operations on the current project: new, open, save, save as
// and close, without a user-interface toolkit. Where the program asks the
// user or shows a message it calls a DocumentUi, which the window and the
// command-line tool each implement.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "base/dstring.h"
#include "base/message_table.h"
#include "base/version_record.h"

class C_ProjectDoc;

// Message-table entries of the document operations.
constexpr int32_t kMsgSaveFailed = 12;
constexpr int32_t kMsgOpenFailed = 13;
constexpr int32_t kMsgUntitled = 18;
constexpr int32_t kMsgStopDownloadsToClose = 1041;

// Document type record.
inline constexpr std::string_view kProjectExtension = "orx";
inline constexpr std::string_view kProjectFilter =
    "Orvalis - Dateien (*.orx)|*.orx|Alle Dateien (*.*)|*.*||";

// The application's own version record: "Orvalis", 1.0.
DVersionRecord ApplicationVersion();

class DocumentUi {
 public:
  virtual ~DocumentUi() = default;
  // The open dialog; empty when cancelled.
  virtual DString AskOpenPath(const DString& folder) = 0;
  // The save dialog on the given path; empty when cancelled.
  virtual DString AskSavePath(const DString& path) = 0;
  // A yes/no question with the message-table entry's text.
  virtual bool AskYesNo(int32_t message) = 0;
  // A message box: entry is the message-table number, text the full text.
  virtual void ShowMessage(int32_t entry, const DString& text) = 0;
  // Downloads of the project: running?, tell them to stop and wait (the
  // progress dialog; false when it was cancelled), clear the waiting list
  // and reset the selection.
  virtual bool DownloadsRunning() { return false; }
  virtual bool StopDownloadsAndWait() { return true; }
  virtual void DownloadsClosed() {}
  // Window title, recent files, menus and views.
  virtual void SetWindowTitle(const DString& /*title*/) {}
  virtual void AddRecentFile(const DString& /*path*/) {}
  virtual void RemoveRecentFile(const DString& /*path*/) {}
  virtual void RefreshMenus() {}
  // The document's after-load hook: the views show the new document.
  virtual void DocumentShown(C_ProjectDoc& /*doc*/) {}
};

// The application's base name alone without a path, else base name, " - "
// and the path's file name.
DString WindowTitle(std::string_view baseName, std::string_view path);

class ProjectDocuments {
 public:
  explicit ProjectDocuments(DocumentUi& ui, const DMessageTable& messages = DMessageTable::Global());
  ~ProjectDocuments();

  // Makes a new document current (factory selector 1); false when the
  // factory gives none.
  bool NewDocument();
  // Asks to close the current document, asks for a path when none is given,
  // loads and makes the new document current. On failure the previous
  // document stays current and unchanged and entry 13 is shown with the
  // path and the reader's error text.
  bool Open(std::string_view path = {});
  // Asks for a path when saveAs is set or the document is untitled, then
  // writes the file through a temporary file beside it. A failed write
  // shows entry 12 and keeps the document modified.
  bool Save(bool saveAs = false);
  // The may-close query: false keeps the document open.
  bool MayClose();
  // Closes the current document when it may be closed.
  bool Close();

  C_ProjectDoc* Current() const { return current_.get(); }
  // Folder of the last opened or saved file.
  const DString& LastFolder() const { return lastFolder_; }
  DString Title() const;

  // Makes documents: selector 0 for a document to be loaded, 1 for a new
  // one. Default: a plain project document.
  std::function<std::unique_ptr<C_ProjectDoc>(int32_t selector)> factory;
  DString baseName = DString("Orvalis");
  DVersionRecord version;

 private:
  void RememberFolder(std::string_view path);

  DocumentUi& ui_;
  const DMessageTable& messages_;
  std::unique_ptr<C_ProjectDoc> current_;
  DString lastFolder_;
};
