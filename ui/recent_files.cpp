/*
 * Keeps the recently opened project files as persisted entries, newest first and capped at
 * kMaxRecentFiles, and mirrors them as numbered command items in a menu popup. Each entry
 * exchanges its path and caption and declares the open command, which it runs through the static
 * openFile hook. AddFile and RemoveFile take the current items out by their command paths before
 * changing the list, then insert fresh ones, because each item's path carries its entry's index,
 * which shifts as the list changes.
 */
#include "ui/recent_files.h"

#include "storage/dexchange.h"
#include "ui/command_call.h"

void RecentFileEntry::exchange(DExchange& ex) {
  ex.String(path, kMemberRecentPath, kMaskPersist);
  ex.String(caption, kMemberMenuCaption, kMaskPersist);
}

void RecentFileEntry::declareCommands(DCommandDeclarer& d) {
  d.Function(kCmdOpenRecentFile, kMaskPersist);
}

int32_t RecentFileEntry::execute(CommandCall& call) {
  // Without an installed openFile the command reports 0 and opens nothing.
  if (call.CurrentId() == kCmdOpenRecentFile) return openFile ? openFile(path) : 0;
  return DObject::execute(call);
}

void RecentFileList::exchange(DExchange& ex) { ex.Container(entries, kMaskPersist); }

// A case-insensitive match is dropped first, so adding "A.PRJ" to [a.prj, b.prj] gives [A.PRJ,
// b.prj]: one entry, now spelled as last added. Entries past the cap are trimmed from the end.
void RecentFileList::Add(std::string_view path) {
  for (size_t i = 0; i < entries.Size(); ++i) {
    if (entries[i]->path.EqualsNoCase(path)) {
      entries.Remove(i);
      break;
    }
  }
  entries.Insert(0, std::make_unique<RecentFileEntry>(DString(path)));
  while (entries.Size() > kMaxRecentFiles) entries.Remove(entries.Size() - 1);
}

// Unlike Add, the match is case-sensitive, and only the first equal entry is removed.
void RecentFileList::Remove(std::string_view path) {
  for (size_t i = 0; i < entries.Size(); ++i) {
    if (entries[i]->path == path) {
      entries.Remove(i);
      return;
    }
  }
}

// The index is part of the path, so the command always addresses whichever entry currently sits at
// position i.
ObjectPath RecentFileList::EntryCommand(size_t i) {
  return ObjectPath::GuiState().Add(kClassRecentFileList).AddIndex(int32_t(i)).Add(kCmdOpenRecentFile);
}

DString RecentFileList::EntryCaption(size_t i, std::string_view path) {
  // For example, i=0 and "x.prj" give "&1 x.prj".
  DString caption("&");
  caption.AppendNumber(static_cast<long long>(i + 1));
  caption.Append(' ');
  caption.Append(path);
  return caption;
}

// Looks up items for indices 0..Size()-1 of the current list. It must run before the list changes:
// after Remove shrinks [a,b,c] to two entries, the item for index 2 would otherwise stay in the
// menu.
void RecentFileList::RemoveMenuItems(MenuPopup& popup) const {
  for (size_t i = 0; i < entries.Size(); ++i) {
    int64_t at = popup.IndexOfCommand(EntryCommand(i));
    if (at >= 0) popup.Remove(size_t(at));
  }
}

// Items go two places after the anchor, clamped to the end of the popup: with the anchor at 3 they
// fill positions 5, 6 and so on. Captions are rebuilt so the numbers follow the new order.
void RecentFileList::InsertMenuItems(MenuPopup& popup, const ObjectPath& anchor) {
  int64_t anchorAt = popup.IndexOfCommand(anchor);
  if (anchorAt < 0) return;
  size_t first = size_t(anchorAt) + 2;
  if (first > popup.Size()) first = popup.Size();
  for (size_t i = 0; i < entries.Size(); ++i) {
    entries[i]->caption = EntryCaption(i, entries[i]->path.view());
    auto item = std::make_unique<MenuCommandItem>(EntryCommand(i), entries[i]->caption);
    popup.children.Insert(int64_t(first + i), std::move(item));
  }
  if (entries.IsEmpty()) return;
  size_t after = first + entries.Size();
  MenuElement* next = popup.At(after);
  // A separator follows the items unless one is already there; At returning null, at the end of
  // the popup, also gets one.
  if (!next || !next->IsSeparator())
    popup.children.Insert(int64_t(after), std::make_unique<MenuSeparator>());
}

void RecentFileList::AddFile(std::string_view path, MenuPopup& popup, const ObjectPath& anchor) {
  RemoveMenuItems(popup);
  Add(path);
  InsertMenuItems(popup, anchor);
}

void RecentFileList::RemoveFile(std::string_view path, MenuPopup& popup, const ObjectPath& anchor) {
  RemoveMenuItems(popup);
  Remove(path);
  InsertMenuItems(popup, anchor);
}
