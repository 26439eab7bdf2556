// WindowTemplate and WindowTemplateSet.
//
// A template holds what a window of its kind needs to be recreated; a window
// is made by cloning a template, and the clone keeps the template's index.
// WindowTemplateSet (class 52) is the framework's general object collection:
// an ordered list of objects of any class whose maker is registered; the
// template set and a window's sub-object collection are both of this class.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "base/dstring.h"
#include "storage/dexchange.h"
#include "storage/dobject.h"
#include "ui/gui_poly_list.h"
#include "ui/object_path.h"

constexpr int32_t kClassWindowTemplate = 50;
constexpr int32_t kClassObjectCollection = 52;

constexpr int32_t kMemberTemplateIndex = 146;
constexpr int32_t kMemberWindowName = 67;
constexpr int32_t kMemberWindowFlags = 78;
constexpr int32_t kMemberWindowFramed = 79;   // bit 0 of the flags word
constexpr int32_t kMemberWindowFixed = 155;   // bit 1 of the flags word
constexpr int32_t kMaskWindowName = 46019;
constexpr int32_t kMaskWindowFlags = 46027;
// Members of the window base.
constexpr int32_t kMemberWindowRect = 270;    // 270..273: left, top, right, bottom
constexpr int32_t kMemberWindowStyle = 274;
constexpr int32_t kMemberWindowExStyle = 275;
constexpr int32_t kMemberWindowMargins = 276; // 276..279: four values
constexpr int32_t kMemberWindowCaption = 281;
constexpr int32_t kMemberWindowOption1 = 282;
constexpr int32_t kMemberWindowOption2 = 283;

class GuiObjectCollection;

// Maker of the objects a collection can hold, by class id; registered by the
// classes that windows hold (panes, views). Templates and collections are
// known from the start.
using GuiObjectMaker = std::function<std::unique_ptr<DObject>(int32_t classId)>;
void RegisterGuiObjectMaker(int32_t classId, GuiObjectMaker maker);
std::unique_ptr<DObject> MakeGuiObject(int32_t classId);

// Deep copy through the container format; null when the class cannot be made.
std::unique_ptr<DObject> CloneGuiObject(DObject& o);

class GuiObjectCollection : public DObject {
 public:
  GuiObjectCollection() : objects(&MakeGuiObject, kClassWindowTemplate) {}
  int32_t classId() const override { return kClassObjectCollection; }
  void exchange(DExchange& ex) override { objects.Exchange(ex, kMaskPersist); }

  size_t Size() const { return objects.Size(); }
  DObject* At(size_t i) const { return objects.At(i); }
  DObject* Add(std::unique_ptr<DObject> o) { return objects.Add(std::move(o)); }
  // Replaces the contents with deep copies of other's objects.
  void CopyFrom(const GuiObjectCollection& other);

  GuiPolyList<DObject> objects;
};

class WindowTemplate : public DObject {
 public:
  int32_t classId() const override { return kClassWindowTemplate; }
  void exchange(DExchange& ex) override;

  // A new window object of this kind: every member copied, the template
  // index kept.
  std::unique_ptr<WindowTemplate> Clone() const;
  // Points the window at a new object; a window made from a template gets
  // its template's sub-objects again.
  void AttachTo(const ObjectPath& shown, const class WindowTemplateSet& templates);

  bool IsFramed() const { return (flags & 1u) != 0; }
  bool IsFixed() const { return (flags & 2u) != 0; }

  int32_t templateIndex = -1;            // member 146
  DString name;                          // member 67
  uint32_t flags = 0;                    // member 78 (79 = bit 0, 155 = bit 1)
  std::array<int32_t, 4> rect{};         // the block of four values
  int32_t style = 0;                     // the two further values
  int32_t exStyle = 0;
  std::array<int32_t, 4> margins{};      // the list of four values
  DString caption;
  GuiObjectCollection subObjects;
  ObjectPath shown;                      // the object the window shows
  uint8_t option1 = 0;
  uint8_t option2 = 0;
  uintptr_t handle = 0;                  // pointer-sized, for the window system; not stored
};

class WindowTemplateSet : public GuiObjectCollection {
 public:
  WindowTemplate* Add(std::unique_ptr<WindowTemplate> t);
  // The template at index, or null.
  WindowTemplate* TemplateAt(int32_t index) const;
  // A new window from the template at index; null when there is none.
  std::unique_ptr<WindowTemplate> NewWindow(int32_t index) const;
};
