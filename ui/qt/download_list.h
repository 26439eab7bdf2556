// DownloadList: the list of running transfers in the bottom pane, four
// columns (address, state, length, time) filled from the crawl's progress
// rows. Rows are reused: a refresh only changes the texts that changed.
#pragma once

#include <QTreeWidget>

#include "research/progress.h"

class DownloadList : public QTreeWidget {
  Q_OBJECT
 public:
  explicit DownloadList(QWidget* parent = nullptr);
  // Column headings from the message table (again once it is read).
  void SetHeadings();
  // Shows the rows of progress (grows the list when it has more rows).
  void Refresh(const CrawlProgress& progress);
  // Rows that show a transfer now.
  int BusyRows() const { return busy_; }

 private:
  int busy_ = 0;
};
