// Growable arrays.
//
// DPtrArray owns its elements through unique_ptr; it starts with 8 slots and
// doubles when full. DValueArray holds values and grows to twice its capacity,
// at least 10. Both are thin layers over std::vector that only fix the growth.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

template <class T>
class DPtrArray {
 public:
  size_t Size() const { return v_.size(); }
  bool IsEmpty() const { return v_.empty(); }
  T* operator[](size_t i) const { return v_[i].get(); }
  // Past the end, At gives nullptr, unlike operator[], whose behaviour there is undefined.
  T* At(size_t i) const { return i < v_.size() ? v_[i].get() : nullptr; }

  T* Add(std::unique_ptr<T> p) {
    Grow(v_.size() + 1);
    v_.push_back(std::move(p));
    return v_.back().get();
  }
  T* Insert(size_t i, std::unique_ptr<T> p) {
    Grow(v_.size() + 1);
    return v_.insert(v_.begin() + i, std::move(p))->get();
  }
  // Takes the element out without destroying it.
  std::unique_ptr<T> Release(size_t i) {
    // Moving out leaves an empty slot, which erase then drops, so every later index shifts down by
    // one.
    std::unique_ptr<T> p = std::move(v_[i]);
    v_.erase(v_.begin() + i);
    return p;
  }
  // Destroys the element; later indices shift down by one.
  void Remove(size_t i) { v_.erase(v_.begin() + i); }
  void Clear() { v_.clear(); }
  // New slots are filled by make().
  template <class Make>
  void Resize(size_t n, Make make) {
    // Shrinking destroys the dropped elements and keeps the capacity; make() runs only for new
    // slots.
    if (n < v_.size()) {
      v_.resize(n);
      return;
    }
    Grow(n);
    while (v_.size() < n) v_.push_back(make());
  }
  // Gives the owning pointer itself, so a caller can replace or empty a slot in place. An emptied
  // slot stays counted in Size, and At returns nullptr for it.
  std::unique_ptr<T>& Slot(size_t i) { return v_[i]; }
  size_t Capacity() const { return v_.capacity(); }

  auto begin() { return v_.begin(); }
  auto end() { return v_.end(); }
  auto begin() const { return v_.begin(); }
  auto end() const { return v_.end(); }

 private:
  // Reserving before each push_back means std::vector's own growth never applies. From empty, the
  // first Add reserves 8, the ninth 16, and the seventeenth 32.
  void Grow(size_t need) {
    if (need <= v_.capacity()) return;
    size_t cap = v_.capacity() == 0 ? 8 : v_.capacity();
    while (cap < need) cap *= 2;
    v_.reserve(cap);
  }
  std::vector<std::unique_ptr<T>> v_;
};

template <class T>
class DValueArray {
 public:
  size_t Size() const { return v_.size(); }
  bool IsEmpty() const { return v_.empty(); }
  T& operator[](size_t i) { return v_[i]; }
  const T& operator[](size_t i) const { return v_[i]; }
  void Add(T value) {
    Grow(v_.size() + 1);
    v_.push_back(std::move(value));
  }
  void Insert(size_t i, T value) {
    Grow(v_.size() + 1);
    v_.insert(v_.begin() + i, std::move(value));
  }
  void Remove(size_t i) { v_.erase(v_.begin() + i); }
  void Clear() { v_.clear(); }
  // New values are default-constructed; shrinking keeps the capacity.
  void Resize(size_t n) {
    Grow(n);
    v_.resize(n);
  }
  T& Back() { return v_.back(); }
  void Pop() { v_.pop_back(); }
  size_t Capacity() const { return v_.capacity(); }
  const std::vector<T>& vec() const { return v_; }

  auto begin() { return v_.begin(); }
  auto end() { return v_.end(); }
  auto begin() const { return v_.begin(); }
  auto end() const { return v_.end(); }

 private:
  // Doubles the capacity, with a floor of 10: the first Add reserves 10, and the eleventh 20.
  // Resize(25) from empty starts at 10 and doubles to 20, then 40.
  void Grow(size_t need) {
    if (need <= v_.capacity()) return;
    size_t cap = v_.capacity() * 2;
    if (cap < 10) cap = 10;
    while (cap < need) cap *= 2;
    v_.reserve(cap);
  }
  std::vector<T> v_;
};
