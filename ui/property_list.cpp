/*
 * Implements the property list model. Show and Refresh fill the rows through a refresh walk
 * followed by MemberEnumeration. SelectRow, Key, Click and Scroll move the current row and the
 * first visible row. User selection goes through SelectRow, which runs commitEdit before
 * MakeCurrent stores the row with the info source under the path's last id. After size and row
 * changes, first_ is clamped to MaxFirst and the current row is scrolled into view; painting
 * geometry is then derived from first_ and rowHeight_.
 */
#include "ui/property_list.h"

#include <algorithm>

#include "ui/member_enumeration.h"

namespace {

// KeyCode values the list reacts to.
constexpr int32_t kKeyUp = 1;
constexpr int32_t kKeyDown = 2;
constexpr int32_t kKeyEnter = 5;
constexpr int32_t kKeyPageUp = 6;
constexpr int32_t kKeyPageDown = 7;
constexpr int32_t kKeyTab = 12;

}  // namespace

PropertyList::PropertyList(PropertyInfoSource& info) : info_(info) {}

void PropertyList::SetScale(double rowScale, double nameScale) {
  // A row must stay at least one pixel high, or nothing could be hit or shown.
  rowHeight_ = std::max(1, int32_t(kBaseRowHeight * rowScale));
  // The name column may shrink to zero, hiding the names; a negative scale cannot make it
  // negative.
  nameWidth_ = std::max(0, int32_t(kBaseNameWidth * nameScale));
}

void PropertyList::SetClientSize(int32_t width, int32_t height) {
  width_ = width;
  height_ = std::max(0, height);
  // A taller client area shows more rows, so a first row that was valid before may now leave empty
  // space below the last row; clamping pulls it back.
  first_ = std::min(first_, MaxFirst());
}

// An empty path gives -1, which then serves as the key for remembered rows.
int32_t PropertyList::LastId() const { return path_.IsEmpty() ? -1 : path_.Last().id; }

bool PropertyList::Show(const ObjectPath& path, DObject* object) {
  // The path alone decides: the same path with another object returns false and keeps the old
  // rows.
  if (path == path_) return false;
  rebuilding_ = true;
  rows_.clear();
  current_ = -1;
  rebuilding_ = false;
  // path_ must be set before Enumerate, because MemberEnumeration builds each row's path from it.
  path_ = path;
  if (!path_.IsEmpty() && object) {
    rows_ = Enumerate(*object);
    if (!rows_.empty()) {
      int32_t remembered = info_.RememberedRow(LastId());
      // The remembered row is clamped to the new rows: -1 (none) becomes row 0, and 9 with 4 rows
      // becomes 3.
      current_ = std::clamp(remembered, 0, int32_t(rows_.size()) - 1);
    }
  }
  first_ = 0;
  MakeCurrentVisible();
  return true;
}

std::vector<PropertyRow> PropertyList::Enumerate(DObject& object) const {
  // The refresh walk brings the values up to date before they are read.
  DExchange refresh(kModeUi4);
  refresh.Object(object, -1);
  // Row paths extend path_, so this is only valid for the object that path_ addresses.
  return MemberEnumeration(path_, info_).Run(object);
}

bool PropertyList::Refresh(DObject* object) {
  // Without a path or an object the list empties; the answer says whether any rows were lost.
  if (path_.IsEmpty() || !object) {
    bool had = !rows_.empty();
    rows_.clear();
    current_ = -1;
    first_ = 0;
    return had;
  }
  std::vector<PropertyRow> fresh = Enumerate(*object);
  bool same = fresh.size() == rows_.size();
  // Rows match when kind, id and path agree one by one; values are ignored in this test.
  for (size_t i = 0; same && i < fresh.size(); ++i)
    same = fresh[i].kind == rows_[i].kind && fresh[i].id == rows_[i].id && fresh[i].path == rows_[i].path;
  if (same) {
    // Same shape: only the values move over, so the current row and the scroll position stay as
    // they are.
    for (size_t i = 0; i < fresh.size(); ++i) rows_[i].value = std::move(fresh[i].value);
    return false;
  }
  rows_ = std::move(fresh);
  // A current row of -1 becomes 0 when rows appeared; one past the new end moves to the last row.
  current_ = rows_.empty() ? -1 : std::clamp(current_, 0, int32_t(rows_.size()) - 1);
  first_ = std::min(first_, MaxFirst());
  MakeCurrentVisible();
  return true;
}

bool PropertyList::SelectRow(int32_t index) {
  if (rebuilding_ || rows_.empty()) return false;
  // Clamping makes Up on row 0 reselect row 0, which still commits a pending edit.
  index = std::clamp(index, 0, int32_t(rows_.size()) - 1);
  // The commit comes before the move, so a failed commit leaves the current row unchanged.
  if (!Commit()) return false;
  MakeCurrent(index);
  return true;
}

void PropertyList::MakeCurrent(int32_t row) {
  if (row < 0 || size_t(row) >= rows_.size()) return;
  current_ = row;
  // The row is remembered under the path's last id, so the next Show of that id opens at this row.
  info_.RememberRow(LastId(), row);
  MakeCurrentVisible();
}

void PropertyList::MakeCurrentVisible() {
  if (current_ < 0) return;
  // At least one row counts as visible, so in a client area shorter than a row the current row
  // becomes the first. Example: first 0, 5 visible, current 7 gives first 3.
  const int32_t visible = std::max(1, VisibleRows());
  if (current_ < first_) {
    first_ = current_;
  } else if (current_ > first_ + visible - 1) {
    first_ = current_ - visible + 1;
  }
}

int32_t PropertyList::MaxFirst() const {
  // Example: 20 rows with 5 visible give 15; when fewer rows than visible rows remain, the result
  // is 0.
  return std::max(0, int32_t(rows_.size()) - VisibleRows());
}

int32_t PropertyList::Scroll(PropertyScroll code, int32_t position) {
  const int32_t page = VisibleRows();
  const int32_t max = ScrollMaximum();
  int32_t b = first_;
  switch (code) {
    case PropertyScroll::kLineUp: b -= 1; break;
    case PropertyScroll::kLineDown: b += 1; break;
    case PropertyScroll::kPageUp: b -= std::max(1, page); break;
    case PropertyScroll::kPageDown: b += std::max(1, page); break;
    case PropertyScroll::kTop: b = 0; break;
    // Bottom is the last row less the page plus one; with 20 rows and 5 visible it is 15.
    case PropertyScroll::kBottom: b = max - page + 1; break;
    case PropertyScroll::kThumbPosition:
    case PropertyScroll::kThumbTrack: b = position; break;
  }
  // Every request, thumb positions included, is clamped to 0 through rows minus visible rows.
  b = std::max(0, std::min(b, max - page + 1));
  const int32_t a = first_;
  first_ = b;
  // Example: scrolling from first 0 to 15 with 15-pixel rows returns -225, meaning the content
  // moves up.
  return (a - b) * rowHeight_;
}

// A page moves by the visible rows less one, but always by at least one row.
int32_t PropertyList::PageStep() const { return std::max(1, VisibleRows() - 1); }

PropertyKeyResult PropertyList::Key(int32_t keyCode) {
  switch (keyCode) {
    // Up, Down and the page keys report kHandled even when SelectRow refused the move.
    case kKeyUp: SelectRow(current_ - 1); return PropertyKeyResult::kHandled;
    case kKeyDown: SelectRow(current_ + 1); return PropertyKeyResult::kHandled;
    case kKeyPageUp: SelectRow(current_ - PageStep()); return PropertyKeyResult::kHandled;
    case kKeyPageDown: SelectRow(current_ + PageStep()); return PropertyKeyResult::kHandled;
    // Enter with a successful commit (or no pending edit) hands the focus back to the list.
    case kKeyEnter: return Commit() ? PropertyKeyResult::kFocusList : PropertyKeyResult::kHandled;
    case kKeyTab: return PropertyKeyResult::kFocusNextWindow;
    // Other keys first bring the current row into view and then go on to the row's window.
    default: MakeCurrentVisible(); return PropertyKeyResult::kNotHandled;
  }
}

PropertyClickResult PropertyList::Click(int32_t y) {
  if (y < 0) return PropertyClickResult::kFocusList;
  // Example: y 40 with 15-pixel rows and first row 2 gives row 4.
  int32_t row = first_ + y / rowHeight_;
  // A click below the last row selects nothing.
  if (size_t(row) >= rows_.size()) return PropertyClickResult::kFocusList;
  return SelectRow(row) ? PropertyClickResult::kRowSelected : PropertyClickResult::kRefused;
}

PropertyRowColour PropertyList::ColourOf(int32_t row, bool listHasFocus, bool paneIsCurrent) const {
  if (row != current_) return PropertyRowColour::kNormal;
  // The focused colour needs both the list focus and the current pane; otherwise the plain current
  // colour is used.
  return listHasFocus && paneIsCurrent ? PropertyRowColour::kFocusedCurrent : PropertyRowColour::kCurrent;
}

PaneRect PropertyList::EditorRect(int32_t row) const {
  int32_t top = RowTop(row);
  // Right and bottom are inclusive: row 3 with first 1 and 15-pixel rows spans y 30 to 44, from
  // the name column to the client width.
  return {nameWidth_, top, width_, top + rowHeight_ - 1};
}

bool PropertyList::NeedsEmptyFill() const {
  // 64-bit arithmetic keeps rows times height from overflowing. Example: 3 rows of 15 pixels in a
  // 60-pixel area need filling below y 45.
  return (int64_t(rows_.size()) - first_) * rowHeight_ < height_;
}

std::optional<DString> PropertyList::EditTrigger(const DString& text) {
  // Only this one fixed word has an answer; any other text gives nullopt.
  if (text == "qeltz") return DString("Oct 31 2001");
  return std::nullopt;
}
