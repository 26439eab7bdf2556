/*
 * Keeps the download display's figures as plain data. Rows are handed out by index and taken back
 * without being erased. Each timer Tick reads every occupied row's transfer and refreshes that
 * row's columns. It also pushes the summed interval bytes into an eight-slot ring, from which the
 * rate is computed. StatusLine and StatusBarText turn the counters and that rate into text, and
 * StatusLine remembers its last text so a caller redraws only on a change.
 */
#include "research/progress.h"

#include <cstdio>

#include "research/crawl_transfer.h"

int32_t CrawlProgress::TakeRow(const CrawlTransfer* transfer, std::string_view url, int32_t category,
                               int64_t nowMs) {
  size_t i = 0;
  while (i < rows_.size() && rows_[i].transfer) ++i;
  if (i == rows_.size()) rows_.emplace_back();
  DownloadRow& r = rows_[i];
  // Resets every field of a reused row: total is -1 and lastReceived is 0 again, so the first Tick
  // counts all bytes received so far as its interval.
  r = DownloadRow{};
  r.transfer = transfer;
  r.category = category;
  r.columns[0] = DString(url);
  r.startMs = nowMs;
  return int32_t(i);
}

void CrawlProgress::ReleaseRow(int32_t row) {
  if (row < 0 || size_t(row) >= rows_.size()) return;
  DownloadRow& r = rows_[size_t(row)];
  // A null transfer frees the row for TakeRow and makes Tick skip it.
  r.transfer = nullptr;
  r.columns[0] = messages_.Text(kMsgListReleased);
  for (int c = 1; c < 4; ++c) r.columns[c].Clear();
  r.interval = 0;
}

void CrawlProgress::SetColumn(int32_t row, int32_t column, std::string_view text) {
  if (row < 0 || size_t(row) >= rows_.size() || column < 0 || column > 3) return;
  rows_[size_t(row)].columns[column] = DString(text);
}

void CrawlProgress::SetColumnText(int32_t row, int32_t column, int32_t message) {
  SetColumn(row, column, messages_.Text(message).view());
}

void CrawlProgress::MarkRow(int32_t row, int64_t totalLength) {
  if (row < 0 || size_t(row) >= rows_.size()) return;
  rows_[size_t(row)].total = totalLength;
  SetColumnText(row, 1, kMsgListMarked);
  if (totalLength == -1) {
    SetColumnText(row, 2, kMsgListNoLength);
  } else {
    DString n;
    n.AppendNumber(totalLength);
    SetColumn(row, 2, n.view());
  }
}

int32_t CrawlProgress::OccupiedRows() const {
  int32_t n = 0;
  for (const DownloadRow& r : rows_)
    if (r.transfer) ++n;
  return n;
}

void CrawlProgress::Tick(int64_t nowMs) {
  int64_t intervalBytes = 0;
  for (DownloadRow& r : rows_) {
    if (!r.transfer) continue;
    const int64_t received = r.transfer->Received();
    // A received count that went down or stayed the same gives an interval of 0, never a negative
    // one.
    r.interval = received > r.lastReceived ? received - r.lastReceived : 0;
    r.lastReceived = received;
    intervalBytes += r.interval;
    DString secs;
    secs.AppendNumber((nowMs - r.startMs) / 1000);
    r.columns[3] = secs;
    const TransferStatus s = r.transfer->Status();
    if (s == TransferStatus::Reading || s == TransferStatus::Complete) {
      // The length the job read between steps (the transfer's own field
      // belongs to the worker while it reads).
      const int64_t total = r.total;
      DString t;
      // With no known length the column shows the raw byte count; otherwise it shows a percentage,
      // for example 250 of 1000 bytes shows "25 %".
      if (total <= 0) {
        t.AppendNumber(received);
      } else {
        t.AppendNumber(received * 100 / total);
        t.Append(" %");
      }
      r.columns[1] = t;
    }
  }
  totalBytes += intervalBytes;

  // slot_ starts at -1, so the first tick fills slot 0; after the eighth slot it wraps back to 0.
  slot_ = (slot_ + 1) % int32_t(ring_.size());
  ring_[size_t(slot_)] = Slot{nowMs, intervalBytes};
  if (filled_ < int32_t(ring_.size())) ++filled_;
  // The newest filled_ - 1 intervals (at most seven) over the time since
  // the oldest kept tick.
  const int32_t oldest = (slot_ - (filled_ - 1) + int32_t(ring_.size())) % int32_t(ring_.size());
  int64_t bytes = 0;
  // Sums the newest filled_ - 1 slots, walking back from slot_; the oldest kept slot supplies only
  // the start time. Ticks at 0, 500 and 1000 ms carrying 100, 200 and 300 bytes give 500 bytes
  // over 1000 ms, which is 500 bytes per second.
  for (int32_t k = 0; k < filled_ - 1; ++k) bytes += ring_[size_t((slot_ - k + 8) % 8)].bytes;
  // A single tick has no earlier time, so its own bytes are used, and the span below is raised
  // from 0 to 500 ms.
  if (filled_ == 1) bytes = intervalBytes;
  int64_t span = nowMs - ring_[size_t(oldest)].timeMs;
  if (span < 500) span = 500;
  rate_ = double(bytes) * 1000.0 / double(span);
}

bool CrawlProgress::StatusLine(DString& out) {
  auto num = [](int64_t v) {
    DString d;
    d.AppendNumber(v);
    return d;
  };
  char rate[64];
  // Bytes per second divided by 1000 and shown with one decimal: 1536 bytes per second shows
  // "1.5".
  std::snprintf(rate, sizeof rate, "%.1f", Rate() * 0.001);
  DString text = messages_.Format(kMsgStatusLine, {num(done), num(running), num(done + running),
                                                   num(OccupiedRows()), DString(rate), num(totalBytes)});
  // The first call always gives the text; later calls give it only when some value has changed.
  if (statusGiven_ && text == lastStatus_) return false;
  statusGiven_ = true;
  lastStatus_ = text;
  out = text;
  return true;
}

DString CrawlProgress::StatusBarText() const {
  if (running <= 0) return DString("       fertig");
  char buf[64];
  std::snprintf(buf, sizeof buf, "       %.1f Kb/s", Rate() * 0.001);
  return DString(buf);
}

void CrawlProgress::NoteFailure(std::string_view url, std::string_view reason, bool file) {
  ++failed;
  if (file) ++failedFiles;
  // The counters grow on every failure, but only the first kMaxFailures notes are kept; later
  // failures are counted and their notes dropped.
  if (failures.size() < kMaxFailures) failures.push_back(FailureNote{DString(url), DString(reason)});
}
