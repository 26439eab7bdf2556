/*
 * Keeps a Qt tree list in step with crawl progress. The constructor builds the header from the
 * column table. Each Refresh writes the progress rows into top-level items, creating an item only
 * for a row that has none yet, and counts the rows that have a transfer.
 */
#include "ui/qt/download_list.h"

#include <QHeaderView>

#include "base/message_table.h"

DownloadList::DownloadList(QWidget* parent) : QTreeWidget(parent) {
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setColumnCount(int(kDownloadListColumns.size()));
  SetHeadings();
  // Widths and right alignment come from the same table as the headings, so index i is both the
  // header section and the table entry.
  for (size_t i = 0; i < kDownloadListColumns.size(); ++i) {
    header()->resizeSection(int(i), kDownloadListColumns[i].width);
    if (kDownloadListColumns[i].rightAligned) headerItem()->setTextAlignment(int(i), Qt::AlignRight);
  }
}

void DownloadList::SetHeadings() {
  QStringList headings;
  for (const DownloadListColumn& c : kDownloadListColumns)
    headings << QString::fromUtf8(DMessageTable::Global().Text(c.heading).c_str());
  setHeaderLabels(headings);
}

void DownloadList::Refresh(const CrawlProgress& progress) {
  const auto& rows = progress.Rows();
  busy_ = 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    QTreeWidgetItem* item = topLevelItem(int(r));
    if (!item) {
      item = new QTreeWidgetItem(this);
      for (size_t c = 0; c < kDownloadListColumns.size(); ++c)
        if (kDownloadListColumns[c].rightAligned) item->setTextAlignment(int(c), Qt::AlignRight | Qt::AlignVCenter);
    }
    if (rows[r].transfer) ++busy_;
    for (int c = 0; c < 4; ++c) {
      const QString text = QString::fromUtf8(rows[r].columns[c].c_str());
      // Comparing first leaves unchanged cells untouched, so an unchanged row causes no item
      // update.
      if (item->text(c) != text) item->setText(c, text);
    }
  }
}
