/*
 * Exchanges a page row with DExchange and gives its title. Size and time are wider in memory than
 * the stored 32-bit fields. They are clamped on the way out and written back only when the
 * exchange changed the value, as a read does. The local file name is offered only in display
 * modes, never on write, read or after load, and only with a table and a project folder.
 */
#include "research/page.h"

#include <algorithm>
#include <climits>

#include "research/page_table.h"
#include "storage/dexchange.h"

namespace {

int32_t ClampSize(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// INT32_MIN means "unknown" in the file; known times never take it.
int32_t ClampTime(int64_t v) {
  if (v == INT32_MIN) return INT32_MIN;
  // Known times are clamped to one above INT32_MIN, so a time far in the past can't read back as
  // unknown.
  return int32_t(std::clamp<int64_t>(v, int64_t(INT32_MIN) + 1, INT32_MAX));
}

const DString& NoTitle() {
  static const DString t("No Title");
  return t;
}

}  // namespace

const DString& DPage::Title() const {
  return content && !content->title.IsEmpty() ? content->title : NoTitle();
}

void DPage::exchange(DExchange& ex) {
  ex.String(url, 1042, kMaskPersist);
  int32_t s = ClampSize(size);
  ex.Int32(s, 1057, kMaskPersist);
  // Comparing with the clamped value keeps an out-of-range size. For example, 5 000 000 000 is
  // sent as INT32_MAX, and a write leaves s unchanged, so the member keeps its real value.
  if (s != ClampSize(size)) size = s;
  int32_t m = ClampTime(modified);
  ex.Time(m, 1058, kMaskPersist);
  if (m != ClampTime(modified)) modified = m;
  ex.Int32(checksum, 1085, kMaskPersist);
  ex.Int32(queryNumber, 1228, kMaskPersist);
  ex.Int32(category, 1094, kMaskPersist);
  ex.Int32(runStamp, 1153, kMaskPersist);
  ex.Number(redirect, 1083, kMaskPersist);
  ex.UInt32(flags, 1087, kMaskPersist);
  ex.OptionalObject(content, kClassPageContent, kMaskPersist);
  // Display only.
  if (content) ex.String(content->title, 1043, kMaskUiOnly);
  int32_t mode = ex.mode();
  if (table && mode != kModeWrite && mode != kModeRead && mode != kModeAfterLoad &&
      !table->ProjectFolder().IsEmpty()) {
    DString file = table->LocalFileName(number);
    ex.String(file, 1047, kMaskUiOnly);
  }
}
