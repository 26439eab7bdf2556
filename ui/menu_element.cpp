/*
 * Implements the menu model: element destruction hooks, registry handles of command items,
 * captions, persistence through exchange, and tree building and searching in MenuPopup. A command
 * item registers its path in the command registry when the path is set, and releases the handle
 * when it is destroyed or re-interned. Popups insert children at their cursor and keep parent
 * links, so building can climb back up.
 */
#include "ui/menu_element.h"

#include "base/message_table.h"
#include "ui/command_registry.h"
#include "ui/info_members.h"

MenuElement::~MenuElement() {
  // An element is reported only when it has a native item and a hook is installed.
  if (nativeItem != 0 && MenuNativeHooks::removeItem) MenuNativeHooks::removeItem(*this);
}

MenuCommandItem::~MenuCommandItem() {
  if (handle >= 0) CommandRegistry::Global().Release(handle);
}

void MenuCommandItem::Intern() {
  // Releasing first means that re-interning never leaves two registry entries for one item.
  if (handle >= 0) CommandRegistry::Global().Release(handle);
  // An empty path gets kNoCommand instead of a registry entry.
  handle = path.IsEmpty() ? CommandRegistry::kNoCommand : AddToRegistry();
}

// Called from Intern. In the base constructor this is always the base version, so check and
// argument items start from the default base constructor with an empty path and intern again in
// their own constructors.
int32_t MenuCommandItem::AddToRegistry() { return CommandRegistry::Global().AddPlain(path); }

int32_t MenuCheckItem::AddToRegistry() { return CommandRegistry::Global().AddCheckable(path); }

int32_t MenuArgumentItem::AddToRegistry() {
  return CommandRegistry::Global().AddArgument(path, value);
}

void MenuCommandItem::exchange(DExchange& ex) {
  ex.Object(path, kMaskPersist);
  ex.String(caption, kMemberMenuCaption, kMaskPersist);
}

DString MenuCommandItem::Caption() const {
  // An explicit caption wins; otherwise the member name of the path's last id is used.
  if (!caption.IsEmpty() || path.IsEmpty()) return caption;
  return MemberInfoTable::Global().Name(path.Last().id);
}

void MenuArgumentItem::exchange(DExchange& ex) {
  MenuCommandItem::exchange(ex);
  ex.Bytes(value.bytes, kMemberMenuArgumentBytes, kMaskPersist);
  ex.Int32(value.type, kMemberMenuArgumentType, kMaskPersist);
}

int32_t ArgumentCaptionNumber(int32_t commandId, const CommandValue& value) {
  if (commandId != 1031 || value.type != kTypeInt32) return -1;
  int64_t v = value.AsInt();
  // Command 1031 with Int32 value 2 gives 1302; a value of 3, or a value that is not Int32, gives
  // -1.
  return v >= 0 && v <= 2 ? int32_t(1300 + v) : -1;
}

DString MenuArgumentItem::Caption() const {
  if (!caption.IsEmpty() || path.IsEmpty()) return caption;
  int32_t number = ArgumentCaptionNumber(path.Last().id, value);
  // The message is used only when the table has that number; otherwise the caption falls back to
  // the command's name.
  if (number >= 0 && DMessageTable::Global().Has(number)) return DMessageTable::Global().Text(number);
  return MemberInfoTable::Global().Name(path.Last().id);
}

std::unique_ptr<MenuElement> MakeMenuElement(int32_t classId) {
  switch (classId) {
    case kClassMenuPopup: return std::make_unique<MenuPopup>();
    case kClassMenuSeparator: return std::make_unique<MenuSeparator>();
    case kClassMenuCommandItem: return std::make_unique<MenuCommandItem>();
    case kClassMenuCheckItem: return std::make_unique<MenuCheckItem>();
    case kClassMenuArgumentItem: return std::make_unique<MenuArgumentItem>();
    // An unknown class id gives null.
    default: return nullptr;
  }
}

MenuPopup::MenuPopup(int32_t number) : MenuPopup() {
  captionNumber = number;
  // The number is kept so that FindPopup can match it.
  caption = DMessageTable::Global().Text(number);
}

void MenuPopup::exchange(DExchange& ex) {
  ex.String(caption, kMemberMenuCaption, kMaskPersist);
  ex.Int32(captionNumber, kMemberMenuCaptionNumber, kMaskPersist);
  children.Exchange(ex, kMaskPersist);
  // Parent links are not stored, so in mode 1 they are rebuilt from the children's indices.
  if (ex.mode() == 1) {
    // Children read from a container know their parent again.
    for (size_t i = 0; i < children.Size(); ++i) {
      if (MenuPopup* p = children[i]->AsPopup()) {
        p->parent = this;
        p->parentIndex = int64_t(i);
      }
    }
  }
}

MenuElement* MenuPopup::Add(std::unique_ptr<MenuElement> e) {
  MenuElement* added = children.Insert(cursor, std::move(e));
  // At cursor -1 the cursor stays -1, so every following add also goes to the end.
  if (cursor >= 0) ++cursor;
  return added;
}

MenuCommandItem* MenuPopup::AddCommand(ObjectPath path) {
  return static_cast<MenuCommandItem*>(Add(std::make_unique<MenuCommandItem>(std::move(path))));
}

MenuCheckItem* MenuPopup::AddCheck(ObjectPath path) {
  return static_cast<MenuCheckItem*>(Add(std::make_unique<MenuCheckItem>(std::move(path))));
}

MenuArgumentItem* MenuPopup::AddArgument(ObjectPath path, CommandValue value) {
  return static_cast<MenuArgumentItem*>(
      Add(std::make_unique<MenuArgumentItem>(std::move(path), std::move(value))));
}

MenuSeparator* MenuPopup::AddSeparator() {
  return static_cast<MenuSeparator*>(Add(std::make_unique<MenuSeparator>()));
}

MenuPopup* MenuPopup::OpenPopup(int32_t number) {
  // The index is taken before Add: a cursor of -1 or past the end means the new popup's index is
  // the current size.
  int64_t at = cursor < 0 || size_t(cursor) >= children.Size() ? int64_t(children.Size()) : cursor;
  auto* p = static_cast<MenuPopup*>(Add(std::make_unique<MenuPopup>(number)));
  p->parent = this;
  p->parentIndex = at;
  return p;
}

int64_t MenuPopup::IndexOfCommand(const ObjectPath& path) const {
  for (size_t i = 0; i < children.Size(); ++i) {
    // Searches direct children only; popups and separators have no path and never match.
    const ObjectPath* p = children[i]->Command();
    if (p && *p == path) return int64_t(i);
  }
  return -1;
}

MenuPopup* MenuPopup::FindPopup(int32_t number) const {
  for (const auto& c : children) {
    MenuPopup* p = c->AsPopup();
    if (p && p->captionNumber == number) return p;
  }
  return nullptr;
}

MenuCommandItem* MenuPopup::FindCommandDeep(const ObjectPath& path) {
  for (const auto& c : children) {
    if (MenuPopup* p = c->AsPopup()) {
      // The search is depth first: a popup's whole subtree is searched before the siblings that
      // follow it.
      if (MenuCommandItem* found = p->FindCommandDeep(path)) return found;
    } else if (ObjectPath* cp = c->Command(); cp && *cp == path) {
      return static_cast<MenuCommandItem*>(c.get());
    }
  }
  return nullptr;
}
