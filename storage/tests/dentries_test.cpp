/*
 * Tests the rotating-cursor lookup of DObjectEntry. Find starts at the cursor, walks the child
 * entries with wrap-around, and reports found, other kind, null or missing. Fixed step tables pin
 * the cursor positions. A randomized run compares every result, cursor and returned entry with
 * Reference, a plain linear walk used as the specification.
 */
#include "storage/dentries.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The built object itself has id 1; a container child takes no id, so the id given with it is
// ignored.
std::unique_ptr<DObjectEntry> MakeEntry(const std::vector<std::pair<int32_t, EntryKind>>& items) {
  auto obj = std::make_unique<DObjectEntry>(1);
  for (auto [id, kind] : items) {
    switch (kind) {
      case kEntryObject: obj->entries.Add(std::make_unique<DObjectEntry>(id)); break;
      case kEntryContainer: obj->entries.Add(std::make_unique<DContainerEntry>()); break;
      case kEntryAtom: obj->entries.Add(std::make_unique<DAtomEntry>(id, 5)); break;
      case kEntryNull: obj->entries.Add(std::make_unique<DNullEntry>(id)); break;
    }
  }
  return obj;
}

// The lookup done the plain way: walk from the cursor, wrapping around.
struct Reference {
  std::vector<std::pair<int32_t, EntryKind>> items;
  size_t cursor = 0;
  // Takes at most n steps, one per entry, and a miss returns after a full circle, which brings the
  // cursor back to where it started. Example with ids 1,2,3,1 and cursor 0: an advancing lookup of
  // 1 matches at 0 and leaves the cursor at 1. The next one passes 2 and 3, matches at 3 and wraps
  // the cursor to 0.
  int Find(int32_t k, EntryKind kind, bool advance, size_t* pos) {
    size_t n = items.size();
    if (n == 0) return kLookupMissing;
    for (size_t step = 0; step < n; ++step) {
      size_t at = cursor;
      // A non-matching entry always moves the cursor on, but a match moves it only when advance is
      // set, so a presence test leaves the cursor on the match for the read that follows.
      if (advance || items[at].first != k) cursor = (cursor + 1) % n;
      if (items[at].first != k) continue;
      *pos = at;
      if (items[at].second == kind) return kLookupFound;
      // A null entry with the id gives kLookupNull whatever kind was asked for; pos is set in
      // every case that matched the id.
      return items[at].second == kEntryNull ? kLookupNull : kLookupOtherKind;
    }
    return kLookupMissing;
  }
};

}  // namespace

TEST(DObjectEntryTest, RotatingCursor) {
  auto obj = MakeEntry({{1, kEntryAtom}, {2, kEntryAtom}, {3, kEntryObject}, {1, kEntryAtom}});
  DEntry* e = nullptr;
  struct Step {
    int32_t id;
    EntryKind kind;
    bool advance;
    int result;
    size_t cursorAfter;
  } steps[] = {
      {1, kEntryAtom, true, kLookupFound, 1},    // first of the repeated id
      {1, kEntryAtom, true, kLookupFound, 0},    // the second one, cursor wraps
      {3, kEntryObject, false, kLookupFound, 2}, // presence test stays on the match
      {3, kEntryObject, true, kLookupFound, 3},  // the read then takes it
      {9, kEntryAtom, true, kLookupMissing, 3},  // absent: cursor where it was
      {2, kEntryObject, true, kLookupOtherKind, 2},
      {2, kEntryAtom, false, kLookupFound, 1},
  };
  // Each step checks both the result and where the cursor is left, because the next lookup starts
  // there.
  for (const Step& s : steps) {
    EXPECT_EQ(obj->Find(s.id, s.kind, s.advance, &e), s.result) << "id " << s.id;
    EXPECT_EQ(obj->cursor(), s.cursorAfter) << "id " << s.id;
  }
  DObjectEntry empty(5);
  EXPECT_EQ(empty.Find(1, kEntryAtom, true, &e), kLookupMissing);
  // e still holds the previous step's entry at this point, so this also shows that a miss clears
  // the out pointer.
  EXPECT_EQ(e, nullptr);
}

TEST(DObjectEntryTest, NullEntryAndContainerIds) {
  auto obj = MakeEntry({{kContainerEntryId, kEntryContainer}, {20, kEntryNull}});
  DEntry* e = nullptr;
  // Asking for an object where a null entry stands still hands back that null entry.
  EXPECT_EQ(obj->Find(20, kEntryObject, true, &e), kLookupNull);
  EXPECT_EQ(e->kind(), kEntryNull);
  EXPECT_EQ(obj->Find(kContainerEntryId, kEntryContainer, true, &e), kLookupFound);
  EXPECT_EQ(e->kind(), kEntryContainer);
}

// The indexed lookup must decide exactly as the plain walk does, for any
// sequence of reads and presence tests.
TEST(DObjectEntryTest, AgreesWithThePlainWalk) {
  std::mt19937 rng(12345);
  const EntryKind kinds[] = {kEntryObject, kEntryAtom, kEntryNull};
  for (int round = 0; round < 300; ++round) {
    // Sizes run from 0 to 11, so empty objects are covered. Ids 0 to 4 repeat often, and lookups
    // use 0 to 5, so id 5 never matches.
    size_t n = rng() % 12;
    Reference ref;
    for (size_t i = 0; i < n; ++i) ref.items.emplace_back(static_cast<int32_t>(rng() % 5), kinds[rng() % 3]);
    auto obj = MakeEntry(ref.items);
    for (int op = 0; op < 40; ++op) {
      int32_t id = static_cast<int32_t>(rng() % 6);
      // Only object or atom is asked for, so a matching null entry always answers kLookupNull.
      EntryKind kind = kinds[rng() % 2];
      // About one lookup in three is a presence test that leaves the cursor on its match.
      bool advance = rng() % 3 != 0;
      size_t refPos = SIZE_MAX;
      int want = ref.Find(id, kind, advance, &refPos);
      DEntry* e = nullptr;
      int got = obj->Find(id, kind, advance, &e);
      ASSERT_EQ(got, want) << "round " << round << " op " << op << " id " << id;
      ASSERT_EQ(obj->cursor(), ref.cursor) << "round " << round << " op " << op;
      // On a miss refPos is never set, so the entry is compared only when something matched.
      if (want != kLookupMissing) {
        ASSERT_EQ(e, obj->At(refPos)) << "round " << round << " op " << op;
      }
    }
  }
}
