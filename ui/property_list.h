// PropertyList: the model behind the property list window, the framework's
// generic editor. It holds the rows of the shown object, the current row, the
// scroll position and the keyboard and mouse rules; the toolkit layer draws
// it and hosts the editors.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "base/dstring.h"
#include "storage/dobject.h"
#include "ui/object_path.h"
#include "ui/pane_geometry.h"
#include "ui/property_info_source.h"
#include "ui/property_row.h"

// Scroll-bar requests.
enum class PropertyScroll { kLineUp, kLineDown, kPageUp, kPageDown, kTop, kBottom, kThumbPosition, kThumbTrack };

// What the window does after a key reached a row.
enum class PropertyKeyResult {
  kHandled,          // the list handled it
  kFocusList,        // the list itself takes the focus
  kFocusNextWindow,  // the focus leaves for the next window of the pane container
  kNotHandled,       // the key goes on to the row's own window
};

enum class PropertyClickResult {
  kRowSelected,
  kRefused,    // a pending edit could not be committed: nothing moved
  kFocusList,  // below the last row: nothing selected, the list takes the focus
};

// Colour pair of a row, taken from the shared style object.
enum class PropertyRowColour { kNormal, kCurrent, kFocusedCurrent };

class PropertyList {
 public:
  static constexpr int32_t kBaseRowHeight = 15;
  static constexpr int32_t kBaseNameWidth = 100;
  static constexpr int32_t kIndentStep = 5;
  static constexpr int32_t kMarkerWidth = 5;

  explicit PropertyList(PropertyInfoSource& info);

  // Row height = integer part of 15 x rowScale, name column = 100 x nameScale.
  void SetScale(double rowScale, double nameScale);
  void SetClientSize(int32_t width, int32_t height);

  // Shows the object that path addresses (object is what the path resolved
  // to, null when it does not resolve: the list is then empty). The same
  // path again changes nothing. Answers whether the rows were rebuilt.
  bool Show(const ObjectPath& path, DObject* object);
  const ObjectPath& Path() const { return path_; }
  // Re-reads the values of the shown object into the rows (object is what
  // the shown path resolves to now). When its members changed shape (an
  // array grew or shrank) the rows are made again and the current row is
  // kept within them. Answers whether the rows were made again.
  bool Refresh(DObject* object);

  size_t Count() const { return rows_.size(); }
  const PropertyRow& Row(size_t i) const { return rows_[i]; }
  int32_t Current() const { return current_; }
  int32_t FirstVisible() const { return first_; }
  int32_t RowHeight() const { return rowHeight_; }
  int32_t NameWidth() const { return nameWidth_; }
  int32_t VisibleRows() const { return rowHeight_ > 0 ? height_ / rowHeight_ : 0; }
  bool Rebuilding() const { return rebuilding_; }

  // Commits a pending in-place edit; answers false when it could not be
  // committed. Without one, every commit succeeds.
  std::function<bool()> commitEdit;

  // Row selection: ignored while rebuilding, clamped to the rows, refused
  // when a pending edit cannot be committed.
  bool SelectRow(int32_t index);
  void MakeCurrent(int32_t row);
  void MakeCurrentVisible();

  // Applies a scroll-bar request; answers the pixels to scroll the window
  // content by ((old first row - new first row) x row height).
  int32_t Scroll(PropertyScroll code, int32_t position = 0);
  int32_t ScrollMaximum() const { return int32_t(rows_.size()) - 1; }

  PropertyKeyResult Key(int32_t keyCode);
  // Left click at client height y.
  PropertyClickResult Click(int32_t y);

  // Painting geometry and colours.
  PropertyRowColour ColourOf(int32_t row, bool listHasFocus, bool paneIsCurrent) const;
  bool Highlighted(int32_t row) const { return (rows_[row].flags & kPropertyHighlightFlag) != 0; }
  // Client y of a row's top edge; the first visible row starts at 0.
  int32_t RowTop(int32_t row) const { return (row - first_) * rowHeight_; }
  int32_t NameX(int32_t row) const { return rows_[row].indent * kIndentStep; }
  // The editor of a value row fills the value column.
  PaneRect EditorRect(int32_t row) const;
  // True when the rows do not reach the bottom of the client area.
  bool NeedsEmptyFill() const;

  // The answer to a trigger word typed into an edit field before Enter.
  static std::optional<DString> EditTrigger(const DString& text);

 private:
  int32_t LastId() const;
  std::vector<PropertyRow> Enumerate(DObject& object) const;
  bool Commit() { return !commitEdit || commitEdit(); }
  int32_t MaxFirst() const;
  int32_t PageStep() const;

  PropertyInfoSource& info_;
  ObjectPath path_;
  std::vector<PropertyRow> rows_;
  int32_t current_ = -1;
  int32_t first_ = 0;
  int32_t rowHeight_ = kBaseRowHeight;
  int32_t nameWidth_ = kBaseNameWidth;
  int32_t width_ = 0;
  int32_t height_ = 0;
  bool rebuilding_ = false;
};
