/*
 * Implements the command dialogs with Qt on top of MainWindow. Most calls go straight to window
 * methods or to Qt's standard dialogs, and message numbers become texts through the global message
 * table. When MainWindow::quietDialogs is set, nothing is shown: AskText returns the next quiet
 * answer, AskOpenFile returns empty, OpenExternal only records its target, and the search settings
 * go to the base class.
 */
#include "app/window/window_dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QUrl>

#include "app/window/main_window.h"
#include "app/window/search_dialog.h"
#include "base/message_table.h"
#include "platform/recently_used.h"

namespace {
// An empty table entry falls back to the given literal, so a dialog still has a caption without a
// table.
QString Entry(int32_t number, const char* fallback) {
  const DString& t = DMessageTable::Global().Text(number);
  return t.IsEmpty() ? QString::fromUtf8(fallback) : QString::fromUtf8(t.c_str());
}
}  // namespace

DString WindowDialogs::AskText(const DString& prompt, const DString& initial) {
  if (MainWindow::quietDialogs) {
    // Quiet answers are used in order; once the list is empty, every prompt gets an empty string,
    // the same as a cancel.
    if (quietAnswers.isEmpty()) return {};
    return DString(quietAnswers.takeFirst().toStdString());
  }
  bool ok = false;
  const QString text = QInputDialog::getText(&window_, "Orvalis", QString::fromUtf8(prompt.c_str()), QLineEdit::Normal,
                                             QString::fromUtf8(initial.c_str()), &ok);
  // A cancel gives an empty string; an accepted answer is trimmed.
  return ok ? DString(text.trimmed().toStdString()) : DString();
}

DString WindowDialogs::AskOpenFile(int32_t title, std::string_view extension) {
  if (MainWindow::quietDialogs) return {};
  const QString ext = QString::fromUtf8(extension.data(), qsizetype(extension.size()));
  const QString filter = Entry(1015, "Archive") + " (*." + ext + ")";
  return DString(QFileDialog::getOpenFileName(&window_, Entry(title, "Öffnen"), QString(), filter).toStdString());
}

bool WindowDialogs::Confirm(int32_t dialog) {
  // Dialog 20 has its own fixed text; any other number reads the message table with an empty
  // fallback.
  const QString text = dialog == 20 ? QString::fromUtf8("Die laufenden Downloads anhalten?") : Entry(dialog, "");
  return window_.AskYesNoText(text);
}

void WindowDialogs::ShowEntry(int32_t entry) { window_.ShowMessage(entry, DMessageTable::Global().Text(entry)); }

void WindowDialogs::OpenExternal(const std::string& target) {
  const QString t = QString::fromStdString(target);
  // The target is recorded before the quiet check, so tests can see targets that were never
  // opened.
  opened << t;
  if (MainWindow::quietDialogs) return;
  // A leading slash means a local path; anything else is parsed as a URL.
  const QUrl url = t.startsWith('/') ? QUrl::fromLocalFile(t) : QUrl(t);
  QDesktopServices::openUrl(url);
}

void WindowDialogs::ShowAddress(const DString& address) { window_.ShowAddress(address); }

// Queued, so the window closes only after the current command has returned to the event loop.
void WindowDialogs::RequestExit() { QMetaObject::invokeMethod(&window_, "close", Qt::QueuedConnection); }

void WindowDialogs::ProjectFileUsed(const std::string& path) {
  if (!path.empty()) AddToRecentlyUsed(path);
}

ZipImportUi& WindowDialogs::ImportUi() { return window_; }

void WindowDialogs::SearchStarted() { window_.StartSearchSteps(); }

void WindowDialogs::ShowStatus(const DString& text) { window_.SetStatusLine(QString::fromUtf8(text.c_str())); }

bool WindowDialogs::EditSearchSettings(DSearchSettings& settings) {
  if (MainWindow::quietDialogs) return CommandDialogs::EditSearchSettings(settings);
  SearchDialog dialog(settings, &window_);
  // A cancel and an empty search text both count as no edit; the dialog itself restores the
  // settings on cancel.
  return dialog.exec() == QDialog::Accepted && !settings.text.IsEmpty();
}
