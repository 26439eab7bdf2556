/*
 * Keeps the registry of GUI object makers and the copy operations built on it. MakeGuiObject
 * creates templates and collections itself and asks the registry for any other class id.
 * CloneGuiObject copies an object by writing it to memory and loading it into a fresh instance of
 * the same class; GuiObjectCollection::CopyFrom uses it for each element. WindowTemplate stores
 * its members through exchange, while Clone copies them field by field.
 */
#include "ui/window_template.h"

#include <map>

#include "storage/dreader.h"
#include "storage/dwriter.h"

namespace {

// A function-local static is built on first use, so makers can be registered from other static
// initialisers regardless of their order.
std::map<int32_t, GuiObjectMaker>& Makers() {
  static std::map<int32_t, GuiObjectMaker> makers;
  return makers;
}

}  // namespace

void RegisterGuiObjectMaker(int32_t classId, GuiObjectMaker maker) {
  // Registering the same id again replaces the earlier maker.
  Makers()[classId] = std::move(maker);
}

std::unique_ptr<DObject> MakeGuiObject(int32_t classId) {
  // These two ids are handled before the registry is consulted, so a maker registered for them is
  // never called.
  switch (classId) {
    case kClassWindowTemplate: return std::make_unique<WindowTemplate>();
    case kClassObjectCollection: return std::make_unique<GuiObjectCollection>();
    default: break;
  }
  auto it = Makers().find(classId);
  return it == Makers().end() ? nullptr : it->second(classId);
}

std::unique_ptr<DObject> CloneGuiObject(DObject& o) {
  std::unique_ptr<DObject> copy = MakeGuiObject(o.classId());
  if (!copy) return nullptr;
  // Only what the class's exchange writes is copied; any member it leaves out keeps the new
  // object's default.
  DWriter writer;
  std::string bytes = writer.SaveToMemory(o);
  DReader reader;
  if (!reader.LoadFromMemory(*copy, bytes)) return nullptr;
  return copy;
}

void GuiObjectCollection::CopyFrom(const GuiObjectCollection& other) {
  // Without this check, Clear would empty the source before it is read.
  if (&other == this) return;
  objects.Clear();
  for (const auto& o : other.objects) {
    // An object whose class has no maker, or whose reload fails, is dropped, so the copy can hold
    // fewer objects than other.
    if (std::unique_ptr<DObject> c = CloneGuiObject(*o)) objects.Add(std::move(c));
  }
}

void WindowTemplate::exchange(DExchange& ex) {
  ex.Int32(templateIndex, kMemberTemplateIndex, kMaskPersist);
  ex.String(name, kMemberWindowName, kMaskWindowName);
  // The same flags word is written whole and then bit by bit, all under one mask.
  ex.UInt32(flags, kMemberWindowFlags, kMaskWindowFlags);
  ex.Bit(0, flags, kMemberWindowFramed, kMaskWindowFlags);
  ex.Bit(1, flags, kMemberWindowFixed, kMaskWindowFlags);
  // The window base.
  for (int i = 0; i < 4; ++i) ex.Int32(rect[size_t(i)], kMemberWindowRect + i, kMaskPersist);
  ex.Int32(style, kMemberWindowStyle, kMaskPersist);
  ex.Int32(exStyle, kMemberWindowExStyle, kMaskPersist);
  for (int i = 0; i < 4; ++i) ex.Int32(margins[size_t(i)], kMemberWindowMargins + i, kMaskPersist);
  ex.String(caption, kMemberWindowCaption, kMaskPersist);
  ex.Object(shown, kMaskPersist);
  ex.UInt8(option1, kMemberWindowOption1, kMaskPersist);
  ex.UInt8(option2, kMemberWindowOption2, kMaskPersist);
  ex.Object(subObjects, kMaskPersist);
}

std::unique_ptr<WindowTemplate> WindowTemplate::Clone() const {
  auto w = std::make_unique<WindowTemplate>();
  w->templateIndex = templateIndex;
  w->name = name;
  w->flags = flags;
  w->rect = rect;
  w->style = style;
  w->exStyle = exStyle;
  w->margins = margins;
  w->caption = caption;
  w->subObjects.CopyFrom(subObjects);
  w->shown = shown;
  w->option1 = option1;
  w->option2 = option2;
  // Unlike CloneGuiObject, Clone also carries handle, which exchange leaves out; subObjects is
  // deep-copied through CopyFrom.
  w->handle = handle;
  return w;
}

void WindowTemplate::AttachTo(const ObjectPath& path, const WindowTemplateSet& templates) {
  shown = path;
  // -1 marks a window not made from a template, so it keeps its own sub-objects; an index with no
  // template behind it also leaves them unchanged.
  if (templateIndex == -1) return;
  if (const WindowTemplate* t = templates.TemplateAt(templateIndex)) subObjects.CopyFrom(t->subObjects);
}

WindowTemplate* WindowTemplateSet::Add(std::unique_ptr<WindowTemplate> t) {
  return static_cast<WindowTemplate*>(GuiObjectCollection::Add(std::move(t)));
}

WindowTemplate* WindowTemplateSet::TemplateAt(int32_t index) const {
  // Negative indexes are rejected before the size_t conversion, which would turn them into huge
  // values.
  if (index < 0) return nullptr;
  // The set may hold objects of other classes; those give null here.
  return dynamic_cast<WindowTemplate*>(At(size_t(index)));
}

std::unique_ptr<WindowTemplate> WindowTemplateSet::NewWindow(int32_t index) const {
  const WindowTemplate* t = TemplateAt(index);
  return t ? t->Clone() : nullptr;
}
