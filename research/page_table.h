// DPageTable: the rows of every URL the project has met, with a hash index
// from URL text (without regard to letter case) to page number and an index
// of the local paths the rows own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "base/arrays.h"
#include "base/dstring.h"
#include "research/large_block.h"
#include "research/local_file_memory.h"
#include "research/page.h"
#include "storage/dobject.h"

class Url;

constexpr int32_t kClassPageTable = 1025;

// Told about changes of the page rows that the research indexes depend on.
class DPageTableListener {
 public:
  virtual ~DPageTableListener() = default;
  virtual void RedirectChanged(int32_t /*page*/, int32_t /*oldTarget*/) {}
  virtual void IdentityChanged(int32_t /*page*/, int64_t /*oldSize*/, int32_t /*oldChecksum*/) {}
};

class DPageTable : public DObject {
 public:
  DPageTable();
  ~DPageTable() override;
  int32_t classId() const override { return kClassPageTable; }
  int32_t modeMask() const override { return 37851; }
  void exchange(DExchange& ex) override;
  void afterLoad(int32_t arg) override;

  size_t Size() const { return rows_.Size(); }
  DPage* Page(int32_t number) const {
    return number >= 0 && size_t(number) < rows_.Size() ? rows_[size_t(number)] : nullptr;
  }

  // The page of a parsed and resolved URL, appended when absent: query
  // number from the counter when the URL has a query, local path by the
  // local-name rule, category = the given one, or by the URL's extension
  // when 0 is given.
  int32_t FindOrAdd(const Url& url, int32_t category);
  // Parses the text first (an address without scheme becomes http).
  int32_t FindOrAdd(std::string_view text, int32_t category);
  // Page number of the URL text (without regard to case), or -1.
  int32_t Find(std::string_view url) const;
  // Page number whose row owns the local path (without regard to case), -1.
  int32_t FindLocalPath(std::string_view path) const;

  // Follows redirect targets to the page that has none.
  int32_t FinalPage(int32_t page) const;
  // True when target's redirect chain reaches page (page itself included).
  bool LeadsTo(int32_t target, int32_t page) const;
  // Sets the redirect target; refused (false) when the target is the page
  // itself or its chain leads back to the page. -1 clears it.
  bool SetRedirect(int32_t page, int32_t target);
  // Sets size and checksum of the last fetch (the duplicate index follows).
  void SetIdentity(int32_t page, int64_t size, int32_t checksum);

  // Project folder ("\" at its end) for the local file names; empty when
  // the project has none yet.
  std::function<DString()> projectFolder;
  DString ProjectFolder() const { return projectFolder ? projectFolder() : DString(); }
  // Project folder + local path; "_index.htm" appended when that names an
  // existing directory.
  DString LocalFileName(int32_t page) const;

  // Keeps the rows for which keep[number] is true, in order, and renumbers
  // them; returns the map from old to new numbers (-1 removed). Redirect
  // targets and content links are renumbered; the caller renumbers the rest.
  std::vector<int32_t> Compact(const std::vector<bool>& keep);

  // Recomputes numbers, local paths and both indexes (after a load).
  void Rebuild();

  // One above the highest query number given (project member 1227,
  // exchanged by the project); numbers themselves come from
  // StableQueryNumber.
  int32_t& QueryCounter() { return queryCounter_; }
  DPageTableListener* listener = nullptr;
  // What a run knows of the rows' local files (see LocalFileMemory).
  mutable LocalFileMemory localFiles;

  size_t BucketCount() const { return heads_.size(); }

 private:
  void AddToUrlIndex(int32_t number);
  // reuseHashes: the rows' URLs are unchanged since they were entered.
  void RebuildUrlIndex(bool reuseHashes);
  void AddToPathIndex(int32_t number);
  void RebuildPathIndex();
  // Local path of the row by the local-name rule, made unique against the
  // rows already owning paths (a collision takes another query number).
  // Query numbers are taken from a hash of the row's URL (StableQueryNumber),
  // not from the order in which rows are made: parallel transfers finish in
  // any order, and two runs of one site must give the same local names.
  void AssignLocalPath(DPage& page, bool fresh);
  // Keeps the query counter above every number given.
  void CountQueryNumber(int32_t n);

  DPtrArray<DPage> rows_;
  int32_t queryCounter_ = 0;
  int32_t rowCountMember_ = 0;

  // URL index: chained buckets over a copy of the keys kept in one block
  // (a lookup reads a bucket head and the key text, not the row). A head
  // carries its first entry, so that a hit on it reads no other entry.
  struct Entry {
    int32_t row = -1;
    uint32_t hash = 0;
    uint32_t length = 0;
    uint64_t offset = 0;  // of the key in keys_
  };
  struct Head {
    Entry first;
    int32_t next = -1;  // row of the second entry
  };
  void PushFront(int32_t number, uint32_t hash);
  bool KeyEquals(const Entry& e, uint32_t hash, std::string_view url) const {
    return e.hash == hash && e.length == url.size() &&
           EqualsNoCase(std::string_view(keys_.data() + e.offset, e.length), url);
  }
  std::vector<Head, LargeBlockAllocator<Head>> heads_;
  // Per row: its entry and the next row of its chain.
  std::vector<Head, LargeBlockAllocator<Head>> links_;
  std::vector<char, LargeBlockAllocator<char>> keys_;
  // Local path index: only rows that own their path are entered.
  std::vector<int32_t> pathHeads_;
  std::vector<int32_t> pathNext_;
  std::vector<uint32_t> pathHash_;
  size_t pathEntries_ = 0;

  std::unique_ptr<Url> scratch_;  // the URL of a row being made
  std::unique_ptr<Url> parse_;    // the text given to FindOrAdd
};

// Query numbers lie in 1..kMaxQueryNumber.
constexpr int32_t kMaxQueryNumber = 2147483646;
// The query number of a URL (compared without regard to case): a function
// of its text and the attempt (0 first, 1, 2, ... after collisions of local
// names), in 1..kMaxQueryNumber.
int32_t StableQueryNumber(std::string_view url, uint32_t attempt);

// The local-name rule: the path of a parsed URL inside the project folder,
// "\" as separator; n is the query number (0 none).
DString LocalNameOf(const Url& url, int32_t n);
// Hash of a text taken lower-cased.
uint32_t HashNoCase(std::string_view text);
