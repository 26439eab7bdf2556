/*
 * Implements the browser pane. Navigate turns typed text into a URL for the web view. Load and URL
 * changes update the address field and are signalled to the owner. The print queue is a chain of
 * steps: QueueForPrinting navigates to the head, loadFinished starts PrintFirst, and the print or
 * PDF completion calls Printed. Printed drops the head and starts the timer, which navigates to
 * the next entry.
 */
#include "ui/qt/browser_view.h"

#include <QDir>
#include <QPrinter>
#include <QWebEngineHistory>

namespace {
constexpr int kPrintDelayMs = 500;
// The address field's button, as the layout places it.
constexpr int kButtonX = 3, kButtonY = 3, kButtonWidth = 50, kButtonHeight = 23;
}  // namespace

BrowserView::BrowserView(const QString& buttonText, QWidget* parent)
    : QWidget(parent),
      address_(new QLineEdit(this)),
      go_(new QPushButton(buttonText, this)),
      web_(new QWebEngineView(this)) {
  setFocusPolicy(Qt::StrongFocus);
  // Focus given to the pane goes on to the web view.
  setFocusProxy(web_);
  address_->setObjectName("address");
  go_->setObjectName("go");
  // The Return key in the field and the button share one handler, which reads the field's text
  // when it fires.
  auto enter = [this] { Navigate(address_->text()); };
  connect(address_, &QLineEdit::returnPressed, this, enter);
  connect(go_, &QPushButton::clicked, this, enter);
  // The field follows every URL change, including links and history moves, not only typed
  // addresses.
  connect(web_, &QWebEngineView::urlChanged, this, [this](const QUrl& u) {
    address_->setText(u.toString());
    emit navigateComplete(u.toString());
  });
  connect(web_, &QWebEngineView::loadFinished, this, [this](bool) {
    emit documentComplete(CanonicalAddress(web_->url()));
    // Printing starts only when an entry is waiting and no job is running, so a further
    // loadFinished during a job does not start a second one.
    if (!printQueue_.isEmpty() && !printing_) PrintFirst();
  });
  connect(web_->page(), &QWebEnginePage::linkHovered, this, &BrowserView::statusText);
  printTimer_.setSingleShot(true);
  printTimer_.setInterval(kPrintDelayMs);
  connect(&printTimer_, &QTimer::timeout, this, [this] {
    // The timer only navigates; the print itself starts when that page finishes loading.
    if (!printQueue_.isEmpty()) Navigate(printQueue_.first());
  });
  // Printer jobs end in printFinished and PDF jobs in pdfPrintingFinished; both lead to Printed.
  connect(web_, &QWebEngineView::printFinished, this, &BrowserView::Printed);
  connect(web_->page(), &QWebEnginePage::pdfPrintingFinished, this,
          [this](const QString&, bool ok) { Printed(ok); });
}

void BrowserView::resizeEvent(QResizeEvent*) {
  go_->setGeometry(kButtonX, kButtonY, kButtonWidth, kButtonHeight);
  const int fieldLeft = kButtonX + kButtonWidth + 3;
  // Example: at width 400 the field starts at x 56 and is 341 pixels wide; the widths never go
  // negative.
  address_->setGeometry(fieldLeft, kButtonY, std::max(0, width() - fieldLeft - 3), kButtonHeight);
  const int top = kButtonY + kButtonHeight + 3;
  // The web view takes everything below y 29.
  web_->setGeometry(0, top, width(), std::max(0, height() - top));
}

void BrowserView::Navigate(const QString& address) {
  const QString text = address.trimmed();
  if (text.isEmpty()) return;
  QUrl url;
  // Example: "\docs\a.html" becomes the local file "/docs/a.html".
  if (text.startsWith('\\') || text.startsWith('/')) {
    // A local path, in either separator form.
    url = QUrl::fromLocalFile(QString(text).replace('\\', '/'));
  } else {
    // Text that is not a path is resolved against the process's working directory, and ambiguous
    // text is taken as a local file.
    url = QUrl::fromUserInput(text, QDir::currentPath(), QUrl::AssumeLocalFile);
  }
  // An address that gives no valid URL changes nothing, not even the field.
  if (!url.isValid()) return;
  address_->setText(text);
  web_->setUrl(url);
}

void BrowserView::ShowHtml(const QString& html, const QString& baseAddress) {
  web_->setHtml(html, QUrl(baseAddress));
}

QString BrowserView::CanonicalAddress(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  // Other schemes are returned exactly as the URL prints them.
  if (scheme != "http" && scheme != "https" && scheme != "file") return url.toString();
  QUrl c(url);
  c.setScheme(scheme);
  c.setHost(url.host().toLower());
  // The path is fully decoded first, so an encoded backslash is converted too: "/A%5Cb" becomes
  // "/A/b".
  QString path = url.path(QUrl::FullyDecoded);
  path.replace('\\', '/');
  c.setPath(path, QUrl::DecodedMode);
  return c.toString();
}

void BrowserView::QueueForPrinting(const QStringList& addresses) {
  // The queue is tested before the append. Only an idle queue starts navigating; a running chain
  // reaches the new entries on its own.
  const bool idle = printQueue_.isEmpty();
  printQueue_ << addresses;
  if (idle && !printQueue_.isEmpty()) Navigate(printQueue_.first());
}

void BrowserView::PrintFirst() {
  printing_ = true;
  if (!printFolder_.isEmpty()) {
    // The counter runs for the lifetime of the view, so the files are numbered print-1.pdf,
    // print-2.pdf and so on across all batches.
    web_->printToPdf(QDir(printFolder_).filePath(QString("print-%1.pdf").arg(++printed_)));
    return;
  }
  // A function-level static printer outlives the asynchronous job, which uses it until
  // printFinished, and is shared by every view.
  static QPrinter printer;
  web_->print(&printer);
}

void BrowserView::Printed(bool ok) {
  printing_ = false;
  // A page that could not be printed still leaves the queue.
  const QString done = printQueue_.isEmpty() ? QString() : printQueue_.takeFirst();
  emit pagePrinted(done, ok);
  // The next entry is navigated after the 500 ms delay, not at once.
  if (!printQueue_.isEmpty()) printTimer_.start();
}
