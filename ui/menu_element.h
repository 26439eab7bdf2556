// The menu model: a tree of MenuPopup, MenuSeparator, MenuCommandItem,
// MenuCheckItem and MenuArgumentItem objects.
//
// A popup keeps an insertion cursor (the index at which the next child goes,
// -1 = at the end) and its parent, so building reads as: open a popup, add
// items, close the popup. Deleting an element also deletes its native menu
// item through the installed MenuNativeHooks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "base/dstring.h"
#include "storage/dexchange.h"
#include "storage/dobject.h"
#include "ui/command_value.h"
#include "ui/gui_poly_list.h"
#include "ui/object_path.h"

constexpr int32_t kClassMenuPopup = 111;
constexpr int32_t kClassMenuSeparator = 112;
constexpr int32_t kClassMenuCommandItem = 114;
constexpr int32_t kClassMenuCheckItem = 252;
constexpr int32_t kClassMenuArgumentItem = 253;

constexpr int32_t kMemberMenuCaption = 254;
constexpr int32_t kMemberMenuCaptionNumber = 285;
constexpr int32_t kMemberMenuArgumentBytes = 289;
constexpr int32_t kMemberMenuArgumentType = 290;

class MenuPopup;

class MenuElement : public DObject {
 public:
  ~MenuElement() override;

  // The command path; null for popups and separators.
  virtual ObjectPath* Command() { return nullptr; }
  const ObjectPath* Command() const { return const_cast<MenuElement*>(this)->Command(); }
  virtual MenuPopup* AsPopup() { return nullptr; }
  bool IsSeparator() const { return classId() == kClassMenuSeparator; }

  // The caption the user sees: a popup's caption text, an item's own
  // caption when it has one, else the name of its command in the member
  // information (argument items: the message of their argument).
  virtual DString Caption() const { return DString(); }

  // Set by the window system once the element has a native menu item.
  uintptr_t nativeItem = 0;
};

// Called when an element with a native item is destroyed.
struct MenuNativeHooks {
  static inline std::function<void(MenuElement&)> removeItem;
};

class MenuSeparator : public MenuElement {
 public:
  int32_t classId() const override { return kClassMenuSeparator; }
  void exchange(DExchange&) override {}
};

class MenuCommandItem : public MenuElement {
 public:
  MenuCommandItem() = default;
  explicit MenuCommandItem(ObjectPath path, DString caption = DString())
      : path(std::move(path)), caption(std::move(caption)) {
    Intern();
  }
  ~MenuCommandItem() override;
  MenuCommandItem(const MenuCommandItem&) = delete;
  MenuCommandItem& operator=(const MenuCommandItem&) = delete;

  int32_t classId() const override { return kClassMenuCommandItem; }
  void exchange(DExchange& ex) override;
  // A path read from a file is interned once it is complete.
  void afterLoad(int32_t) override { Intern(); }
  ObjectPath* Command() override { return &path; }
  DString Caption() const override;

  // (Re-)enters the path in the command registry; the old handle is released.
  void Intern();

  ObjectPath path;
  DString caption;  // empty: the command's name
  int32_t handle = -1;  // registry handle, -1 = none

 protected:
  virtual int32_t AddToRegistry();
};

class MenuCheckItem : public MenuCommandItem {
 public:
  MenuCheckItem() = default;
  explicit MenuCheckItem(ObjectPath path) : MenuCommandItem() {
    this->path = std::move(path);
    Intern();
  }
  int32_t classId() const override { return kClassMenuCheckItem; }

 protected:
  int32_t AddToRegistry() override;
};

class MenuArgumentItem : public MenuCommandItem {
 public:
  MenuArgumentItem() = default;
  MenuArgumentItem(ObjectPath path, CommandValue value) : value(std::move(value)) {
    this->path = std::move(path);
    Intern();
  }
  int32_t classId() const override { return kClassMenuArgumentItem; }
  void exchange(DExchange& ex) override;
  DString Caption() const override;

  CommandValue value;

 protected:
  int32_t AddToRegistry() override;
};

// Message number of the caption of an argument item: 1300 + the argument of
// a show-mode item (command 1031); -1 for others.
int32_t ArgumentCaptionNumber(int32_t commandId, const CommandValue& value);

std::unique_ptr<MenuElement> MakeMenuElement(int32_t classId);

class MenuPopup : public MenuElement {
 public:
  MenuPopup() : children(&MakeMenuElement, kClassMenuCommandItem) {}
  // Caption from the message table.
  explicit MenuPopup(int32_t captionNumber);

  int32_t classId() const override { return kClassMenuPopup; }
  void exchange(DExchange& ex) override;
  MenuPopup* AsPopup() override { return this; }
  DString Caption() const override { return caption; }

  // Adds at the cursor (and moves the cursor on), or at the end when the
  // cursor is -1.
  MenuElement* Add(std::unique_ptr<MenuElement> e);
  MenuCommandItem* AddCommand(ObjectPath path);
  MenuCheckItem* AddCheck(ObjectPath path);
  MenuArgumentItem* AddArgument(ObjectPath path, CommandValue value);
  // A separator; at cursor -1 it goes to the end.
  MenuSeparator* AddSeparator();
  // A new child popup, added like an item; returns it so that items can be
  // added to it (its own cursor starts at -1).
  MenuPopup* OpenPopup(int32_t captionNumber);
  // The parent popup, for closing a popup after building it.
  MenuPopup* Close() { return parent; }

  // Index of the first item whose command path equals path, or -1.
  int64_t IndexOfCommand(const ObjectPath& path) const;
  // The first child popup with this caption number, or null.
  MenuPopup* FindPopup(int32_t captionNumber) const;
  // Searches this popup and all below it for a command item.
  MenuCommandItem* FindCommandDeep(const ObjectPath& path);
  void Remove(size_t index) { children.Remove(index); }
  size_t Size() const { return children.Size(); }
  MenuElement* At(size_t i) const { return children.At(i); }

  DString caption;                  // member 254
  int32_t captionNumber = -1;       // message number of the caption
  GuiPolyList<MenuElement> children;
  int64_t cursor = -1;              // insertion cursor, -1 = at the end
  MenuPopup* parent = nullptr;      // not owned
  int64_t parentIndex = -1;         // this popup's index in its parent
};
