// FileUrlGuard: blocks every "file:" request of the browser view outside the
// folders it allows (the open project's folder and the program's support
// files), so that a script in a stored page cannot read other local files,
// while the page's own images, style sheets and frames still load.
#pragma once

#include <QMutex>
#include <QStringList>
#include <QWebEngineUrlRequestInterceptor>

class FileUrlGuard : public QWebEngineUrlRequestInterceptor {
  Q_OBJECT
 public:
  using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

  // Folders whose files may be loaded (any number of them; replaced whole).
  void SetAllowedFolders(const QStringList& folders);
  // Whether a file: URL lies inside an allowed folder; other schemes pass.
  bool Allows(const QUrl& url) const;
  // Called on the profile's IO thread.
  void interceptRequest(QWebEngineUrlRequestInfo& info) override;

 private:
  mutable QMutex lock_;
  QStringList folders_;  // canonical, each ending with "/"
};
