// BrowserView: the pane that shows web pages: an address field with its
// button at the top and a Qt WebEngine view below it, with the navigation
// operations, the events passed to the owner and the print queue.
#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QWebEngineView>
#include <QWidget>
#include <functional>

class BrowserView : public QWidget {
  Q_OBJECT
 public:
  // buttonText: the caption of the button beside the address field.
  explicit BrowserView(const QString& buttonText, QWidget* parent = nullptr);

  // Navigates to the address as it stands (no change of case: paths and
  // most servers are case-sensitive). A path beginning with "/" or "\" is a
  // local file.
  void Navigate(const QString& address);
  // Shows html as the page at baseAddress.
  void ShowHtml(const QString& html, const QString& baseAddress);
  void GoBack() { web_->back(); }
  void GoForward() { web_->forward(); }
  void Refresh() { web_->reload(); }
  void Stop() { web_->stop(); }
  // The address of the page shown.
  QString CurrentAddress() const { return web_->url().toString(); }
  // Canonical form of an address: for http and file addresses the scheme
  // and server in lower case, backslashes in the path turned into "/"; the
  // path keeps its case.
  static QString CanonicalAddress(const QUrl& url);

  // Appends addresses to the print queue; each is navigated, printed once it
  // has loaded, and the next one navigated 500 ms later.
  void QueueForPrinting(const QStringList& addresses);
  int PrintQueueSize() const { return printQueue_.size(); }
  // Where a page of the print queue goes: empty = the default printer, else
  // a folder that receives one PDF file per page ("print-N.pdf").
  void SetPrintFolder(const QString& folder) { printFolder_ = folder; }

  QWebEngineView* web() const { return web_; }
  QLineEdit* addressField() const { return address_; }
  QPushButton* goButton() const { return go_; }

 signals:
  // A page finished loading: its canonical address (the owner selects the
  // node of a stored page).
  void documentComplete(const QString& canonicalAddress);
  void navigateComplete(const QString& address);
  void statusText(const QString& text);
  void pagePrinted(const QString& address, bool ok);

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void PrintFirst();
  void Printed(bool ok);

  QLineEdit* address_;
  QPushButton* go_;
  QWebEngineView* web_;
  QStringList printQueue_;
  QString printFolder_;
  QTimer printTimer_;
  bool printing_ = false;
  int printed_ = 0;
};
