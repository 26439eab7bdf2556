#include "ui/qt/file_url_guard.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

namespace {

// The canonical form of a path (links resolved); for a file that does not
// exist, its cleaned absolute form.
QString Canonical(const QString& path) {
  const QString c = QFileInfo(path).canonicalFilePath();
  return c.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : c;
}

}  // namespace

void FileUrlGuard::SetAllowedFolders(const QStringList& folders) {
  QStringList clean;
  for (const QString& f : folders) {
    if (f.isEmpty()) continue;
    QString c = Canonical(f);
    if (!c.endsWith('/')) c += '/';
    clean << c;
  }
  QMutexLocker hold(&lock_);
  folders_ = clean;
}

bool FileUrlGuard::Allows(const QUrl& url) const {
  if (!url.isLocalFile() && url.scheme() != "file") return true;
  const QString path = Canonical(url.toLocalFile());
  QMutexLocker hold(&lock_);
  for (const QString& f : folders_)
    if (path.startsWith(f) || path + '/' == f) return true;
  return false;
}

void FileUrlGuard::interceptRequest(QWebEngineUrlRequestInfo& info) {
  // A local file the user typed into the address field opens as a page of
  // its own; pages and their scripts reach only the allowed folders.
  if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame &&
      info.navigationType() == QWebEngineUrlRequestInfo::NavigationTypeTyped)
    return;
  if (!Allows(info.requestUrl())) info.block(true);
}
