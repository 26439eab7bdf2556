// GuiPolyList: an owned, ordered list of objects of several classes that
// share a base (menu elements, tool bar elements).
//
// It is exchanged as one container; when reading, each stored element is
// made by the list's factory from its class id, so a list of mixed classes
// reads back element for element. Class ids the factory does not know leave
// the element as the reader found it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "storage/dexchange.h"

template <class Base>
class GuiPolyList {
 public:
  using Factory = std::unique_ptr<Base> (*)(int32_t classId);

  explicit GuiPolyList(Factory factory, int32_t defaultClassId)
      : factory_(factory), defaultClassId_(defaultClassId) {}

  size_t Size() const { return items_.size(); }
  bool IsEmpty() const { return items_.empty(); }
  Base* operator[](size_t i) const { return items_[i].get(); }
  Base* At(size_t i) const { return i < items_.size() ? items_[i].get() : nullptr; }

  // Inserts at index, or at the end when index is negative or past the end.
  Base* Insert(int64_t index, std::unique_ptr<Base> item) {
    if (index < 0 || static_cast<size_t>(index) >= items_.size()) {
      items_.push_back(std::move(item));
      return items_.back().get();
    }
    return items_.insert(items_.begin() + index, std::move(item))->get();
  }
  Base* Add(std::unique_ptr<Base> item) { return Insert(-1, std::move(item)); }
  std::unique_ptr<Base> Take(size_t i) {
    if (i >= items_.size()) return nullptr;
    std::unique_ptr<Base> p = std::move(items_[i]);
    items_.erase(items_.begin() + i);
    return p;
  }
  void Remove(size_t i) { Take(i); }
  void Clear() { items_.clear(); }
  // Position of item, or -1.
  int64_t IndexOf(const Base* item) const {
    for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i].get() == item) return static_cast<int64_t>(i);
    return -1;
  }

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

  void Exchange(DExchange& ex, int32_t mask) {
    Slot slot(*this);
    ex.Container(slot, mask);
  }

 private:
  struct Slot : DContainerSlot {
    GuiPolyList& list;
    explicit Slot(GuiPolyList& l) : list(l) {}
    size_t Size() const override { return list.items_.size(); }
    DObject* At(size_t i) override { return list.items_[i].get(); }
    void Resize(size_t n) override {
      if (n < list.items_.size()) {
        list.items_.resize(n);
        return;
      }
      while (list.items_.size() < n) list.items_.push_back(list.factory_(list.defaultClassId_));
    }
    bool Move(size_t from, size_t to) override {
      if (from >= list.items_.size() || to >= list.items_.size()) return false;
      std::unique_ptr<Base> p = std::move(list.items_[from]);
      list.items_.erase(list.items_.begin() + from);
      list.items_.insert(list.items_.begin() + to, std::move(p));
      return true;
    }
    std::unique_ptr<DObject> Take(size_t i) override { return list.Take(i); }
    DObject* MakeAt(size_t i, int32_t classId) override {
      if (i >= list.items_.size()) return nullptr;
      std::unique_ptr<Base> made = list.factory_(classId);
      if (!made) return nullptr;
      list.items_[i] = std::move(made);
      return list.items_[i].get();
    }
  };

  std::vector<std::unique_ptr<Base>> items_;
  Factory factory_;
  int32_t defaultClassId_;
};
