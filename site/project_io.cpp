/*
 * Keeps the one current project document and runs new, open, save and close on it, asking the user
 * and reporting through the given DocumentUi with texts from the message table. Open and Save
 * remember the chosen file's folder as the start of the next open dialog. Open and Close first
 * pass MayClose, and the window title is rebuilt from the current document's path after each
 * change.
 */
#include "site/project_io.h"

#include "platform/file_system.h"
#include "research/project_doc.h"
#include "storage/dexchange.h"
#include "storage/dreader.h"
#include "storage/dwriter.h"
#include "web/directory_of.h"

DVersionRecord ApplicationVersion() {
  DVersionRecord v;
  v.name = DString("Orvalis");
  v.version = 100;
  return v;
}

// Keeps only the part after the last slash or backslash: base name "Orvalis" and path
// "proj\site.orx" give "Orvalis - site.orx", and an empty path gives the base name alone.
DString WindowTitle(std::string_view baseName, std::string_view path) {
  DString title(baseName);
  if (path.empty()) return title;
  size_t slash = path.find_last_of("/\\");
  title.Append(" - ");
  title.Append(slash == std::string_view::npos ? path : path.substr(slash + 1));
  return title;
}

ProjectDocuments::ProjectDocuments(DocumentUi& ui, const DMessageTable& messages)
    : factory([](int32_t) { return std::make_unique<C_ProjectDoc>(); }),
      version(ApplicationVersion()),
      ui_(ui),
      messages_(messages) {}

ProjectDocuments::~ProjectDocuments() = default;

DString ProjectDocuments::Title() const {
  return WindowTitle(baseName.view(), current_ ? current_->Path().view() : std::string_view());
}

void ProjectDocuments::RememberFolder(std::string_view path) {
  DirectoryOf(lastFolder_, path);
}

bool ProjectDocuments::NewDocument() {
  std::unique_ptr<C_ProjectDoc> doc = factory ? factory(1) : nullptr;
  if (!doc) return false;
  current_ = std::move(doc);
  RunAfterLoad(*current_, 0);
  current_->modified = false;
  // The untitled text becomes the path so the title shows it, while the untitled flag stays set
  // and makes Save ask for a real path.
  if (current_->untitled) current_->SetPath(messages_.Text(kMsgUntitled).view());
  ui_.DocumentShown(*current_);
  ui_.RefreshMenus();
  ui_.SetWindowTitle(Title());
  return true;
}

bool ProjectDocuments::Open(std::string_view pathIn) {
  if (current_ && !MayClose()) return false;
  DString path(pathIn);
  if (path.IsEmpty()) {
    path = ui_.AskOpenPath(lastFolder_);
    if (path.IsEmpty()) return false;
  }
  std::unique_ptr<C_ProjectDoc> doc = factory ? factory(0) : nullptr;
  if (!doc) return false;
  // The previous document is held aside until the load succeeds, so a failed read can put it back
  // unchanged; the folder is remembered even then.
  std::unique_ptr<C_ProjectDoc> previous = std::move(current_);
  current_ = std::move(doc);
  current_->SetPath(path.view());
  current_->untitled = false;
  current_->modified = false;
  RememberFolder(path.view());

  DReader reader;
  if (reader.LoadFromFile(*current_, path.view())) {
    ui_.SetWindowTitle(Title());
    ui_.DocumentShown(*current_);
    previous.reset();
    ui_.AddRecentFile(path);
    ui_.RefreshMenus();
    return true;
  }
  // The half-loaded document is dropped, the old one (or none) becomes current again, and the path
  // leaves the recent-file list.
  current_ = std::move(previous);
  DString text = messages_.Text(kMsgOpenFailed);
  text.Append("\n'");
  text.Append(path.view());
  text.Append("'\n\n");
  text.Append(reader.ErrorText().view());
  ui_.ShowMessage(kMsgOpenFailed, text);
  ui_.RemoveRecentFile(path);
  ui_.RefreshMenus();
  return false;
}

bool ProjectDocuments::Save(bool saveAs) {
  if (!current_) return false;
  C_ProjectDoc& doc = *current_;
  if (saveAs || doc.untitled) {
    DString path = ui_.AskSavePath(doc.Path());
    if (path.IsEmpty()) return false;
    doc.SetPath(path.view());
    RememberFolder(path.view());
  }
  // The project always agrees to be saved; its tree is brought up to date.
  doc.RebuildTree();
  DString folder;
  DirectoryOf(folder, doc.Path().view());
  // A path without a folder part skips MakePath.
  if (!folder.IsEmpty()) MakePath(folder.view());
  DWriter writer;
  if (!writer.SaveToFile(doc, doc.Path().view(), &version)) {
    ui_.ShowMessage(kMsgSaveFailed, messages_.Text(kMsgSaveFailed));
    return false;
  }
  // Untitled and modified are cleared only after a successful write; on failure both keep their
  // values and the title is not touched.
  doc.untitled = false;
  doc.modified = false;
  ui_.SetWindowTitle(Title());
  ui_.AddRecentFile(doc.Path());
  ui_.RefreshMenus();
  return true;
}

bool ProjectDocuments::MayClose() {
  if (!current_) return true;
  // Only running downloads can refuse: declining to stop them, or cancelling the wait, keeps the
  // document open.
  if (ui_.DownloadsRunning()) {
    if (!ui_.AskYesNo(kMsgStopDownloadsToClose)) return false;
    if (!ui_.StopDownloadsAndWait()) return false;
    ui_.DownloadsClosed();
  }
  return true;
}

bool ProjectDocuments::Close() {
  if (!MayClose()) return false;
  current_.reset();
  ui_.SetWindowTitle(Title());
  ui_.RefreshMenus();
  return true;
}
