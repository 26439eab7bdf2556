// CrawlProgress: the figures of the download display as plain data: the
// job counters, the rows of the download list, the transfer rate over an
// eight-slot ring of ticks, the status line values and the status bar text.
// The window code shows them; a 500 ms timer calls Tick().
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "base/dstring.h"
#include "base/message_table.h"

class CrawlTransfer;

// Message texts of the download display.
constexpr int32_t kMsgListMarked = 1049;      // second column: the page answered
constexpr int32_t kMsgListNoLength = 1050;    // third column: no length announced
constexpr int32_t kMsgListRedirect = 1051;    // second column: following a redirect
constexpr int32_t kMsgListOpening = 1052;     // second column: http request opened
constexpr int32_t kMsgListReleased = 1053;    // first column of a finished row
constexpr int32_t kMsgListHeadAddress = 1055;
constexpr int32_t kMsgListHeadState = 1056;
constexpr int32_t kMsgListHeadLength = 1057;
constexpr int32_t kMsgListHeadTime = 1058;
constexpr int32_t kMsgStatusLine = 1066;

struct DownloadListColumn {
  int32_t heading;
  int32_t width;
  bool rightAligned;
};
inline constexpr std::array<DownloadListColumn, 4> kDownloadListColumns{{
    {kMsgListHeadAddress, 300, false},
    {kMsgListHeadState, 70, false},
    {kMsgListHeadLength, 50, true},
    {kMsgListHeadTime, 50, true},
}};

struct DownloadRow {
  const CrawlTransfer* transfer = nullptr;  // null: the row has no job
  int32_t category = 0;                     // icon of the page's category
  DString columns[4];
  int64_t startMs = 0;
  int64_t lastReceived = 0;  // received count at the last tick
  int64_t interval = 0;      // bytes received in the last interval
  int64_t total = -1;        // the announced length (set when marked)
};

class CrawlProgress {
 public:
  explicit CrawlProgress(const DMessageTable& messages = DMessageTable::Global()) : messages_(messages) {}

  // Counters of jobs.
  int64_t done = 0;
  int64_t running = 0;
  int64_t stopped = 0;
  // Bytes received since the program started (by the ticks).
  int64_t totalBytes = 0;
  // Bytes of the complete transfers.
  int64_t fetchedBytes = 0;
  // Jobs whose transfer failed (not stopped by the user, not filtered):
  // all kinds, and those of them that fetched a frame or embedded file
  // (which leave no placeholder behind).
  int64_t failed = 0;
  int64_t failedFiles = 0;
  // The address and the reason of each failure, the first kMaxFailures.
  struct FailureNote {
    DString url;
    DString reason;
  };
  static constexpr size_t kMaxFailures = 1000;
  std::vector<FailureNote> failures;
  void NoteFailure(std::string_view url, std::string_view reason, bool file);

  // The first row without a job, else a new row; its first column shows url.
  int32_t TakeRow(const CrawlTransfer* transfer, std::string_view url, int32_t category, int64_t nowMs);
  // The job left the row: first column text 1053, the others emptied.
  void ReleaseRow(int32_t row);
  void SetColumn(int32_t row, int32_t column, std::string_view text);
  void SetColumnText(int32_t row, int32_t column, int32_t message);
  // The page answered: text 1049, and the announced length or text 1050.
  void MarkRow(int32_t row, int64_t totalLength);
  const std::vector<DownloadRow>& Rows() const { return rows_; }
  int32_t OccupiedRows() const;

  // One timer tick at nowMs: interval counts, elapsed seconds, received
  // bytes or percentage, and the rate ring.
  void Tick(int64_t nowMs);
  // Bytes per second over the last seven intervals; 0 when no job runs.
  double Rate() const { return running > 0 ? rate_ : 0.0; }

  // Text 1066 filled with done, running, their sum, the occupied rows, the
  // rate in KB/s ("%.1f") and the total bytes; true (and the text in out)
  // only when it differs from the last one given.
  bool StatusLine(DString& out);
  // Pane 4 of the status bar: "       %.1f Kb/s" while jobs run, else
  // "       fertig"; Animating() tells whether the animation plays.
  DString StatusBarText() const;
  bool Animating() const { return running > 0; }

 private:
  struct Slot {
    int64_t timeMs = 0;
    int64_t bytes = 0;
  };
  const DMessageTable& messages_;
  std::vector<DownloadRow> rows_;
  std::array<Slot, 8> ring_{};
  int32_t slot_ = -1;    // newest slot
  int32_t filled_ = 0;   // slots holding a tick
  double rate_ = 0.0;
  DString lastStatus_;
  bool statusGiven_ = false;
};
