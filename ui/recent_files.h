// The list of recently used project files (class 32, held by the GUI state):
// at most four entries, newest first, and their items in the file menu.
//
// Adding a file drops an entry whose path equals it without regard to case,
// puts the new path in front and drops the last entry beyond four. Removing a
// file drops the entry whose path equals it exactly.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "base/arrays.h"
#include "base/dstring.h"
#include "storage/dobject.h"
#include "ui/menu_element.h"
#include "ui/object_path.h"

constexpr int32_t kClassRecentFileList = 32;
constexpr int32_t kClassRecentFileEntry = 291;
constexpr int32_t kMemberRecentPath = 292;
constexpr int32_t kCmdOpenRecentFile = 159;
constexpr size_t kMaxRecentFiles = 4;

class RecentFileEntry : public DObject {
 public:
  RecentFileEntry() = default;
  explicit RecentFileEntry(DString path) : path(std::move(path)) {}
  int32_t classId() const override { return kClassRecentFileEntry; }
  void exchange(DExchange& ex) override;
  void declareCommands(DCommandDeclarer& d) override;
  // 159 opens the file through openFile; other ids go to the base handler.
  int32_t execute(CommandCall& call) override;

  DString path;
  DString caption;  // member 254

  // Opens a project file; installed by the application. Non-zero = handled.
  static inline std::function<int32_t(const DString& path)> openFile;
};

class RecentFileList : public DObject {
 public:
  int32_t classId() const override { return kClassRecentFileList; }
  void exchange(DExchange& ex) override;

  size_t Size() const { return entries.Size(); }
  const DString& PathAt(size_t i) const { return entries[i]->path; }

  // The list rules alone, without the menu.
  void Add(std::string_view path);
  void Remove(std::string_view path);

  // The same, with the items in popup updated: the items of the current
  // entries are taken out first and inserted again afterwards, at the
  // position two after the anchor item.
  void AddFile(std::string_view path, MenuPopup& popup, const ObjectPath& anchor);
  void RemoveFile(std::string_view path, MenuPopup& popup, const ObjectPath& anchor);

  // Command path of entry i: GUI state > 32 > [i] > 159.
  static ObjectPath EntryCommand(size_t i);
  // "&" + (i + 1) + " " + path.
  static DString EntryCaption(size_t i, std::string_view path);

  void RemoveMenuItems(MenuPopup& popup) const;
  // Does nothing when the anchor item is not in the popup.
  void InsertMenuItems(MenuPopup& popup, const ObjectPath& anchor);

  DPtrArray<RecentFileEntry> entries;
};
