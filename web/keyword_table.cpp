/*
 * Maps words to ids through a fixed number of hash slots. Each slot holds an index into entries_
 * or -1. Collisions are resolved by linear probing, and probing wraps around the slots.
 */
#include "web/keyword_table.h"

// A zero slot count becomes 1, so Hash()'s modulo never divides by zero.
KeywordTable::KeywordTable(size_t slots) : slots_(slots == 0 ? 1 : slots, -1) {
  entries_.reserve(10);
}

size_t KeywordTable::Hash(std::string_view name) const {
  uint32_t h = 2166136261u;  // FNV-1a
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  return h % slots_.size();
}

void KeywordTable::Add(std::string_view name, int32_t id) {
  if (entries_.size() == entries_.capacity()) entries_.reserve(entries_.capacity() * 2);
  entries_.push_back({std::string(name), id});
  size_t start = Hash(name);
  size_t i = start;
  do {
    if (slots_[i] < 0) {
      slots_[i] = static_cast<int32_t>(entries_.size() - 1);
      return;
    }
    i = (i + 1) % slots_.size();
  } while (i != start);
}

std::optional<int32_t> KeywordTable::Find(std::string_view name) const {
  size_t start = Hash(name);
  size_t i = start;
  do {
    int32_t e = slots_[i];
    // A free slot ends the probe, because Add() would have placed the name there.
    if (e < 0) return std::nullopt;
    if (entries_[e].name == name) return entries_[e].id;
    i = (i + 1) % slots_.size();
  } while (i != start);
  return std::nullopt;
}
