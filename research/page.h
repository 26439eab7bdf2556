// DPage: one row of the page table, one for every URL the project has met.
#pragma once

#include <cstdint>
#include <memory>

#include "base/dstring.h"
#include "research/page_content.h"
#include "storage/dobject.h"

class DPageTable;

constexpr int32_t kClassPage = 1210;

// Page flags.
enum PageFlag : uint32_t {
  kPageFetched = 0x01,  // fetched in the current run
  kPageContent = 0x04,  // the last transfer delivered the page
  kPageChanged = 0x08,  // changed since the previous fetch
  kPageRunning = 0x10,  // transfer running
};

// What a local file says about itself in the filetype attribute of its head
// tag.
enum class PageState : int32_t {
  None = 0,        // the file cannot be opened
  Page = 1,        // a real stored page
  Substitute = 2,  // "substitude"
  Missing = 3,     // "missing"
  Filtered = 4,    // "filtered"
  Redirect = 5,    // "redirect"
  Available = 6,   // "available"
};

class DPage : public DObject {
 public:
  int32_t classId() const override { return kClassPage; }
  void exchange(DExchange& ex) override;

  const DString& Title() const;

  int32_t number = -1;   // the row's key; not stored (the row's position)
  DString url;           // absolute, without anchor
  // Size and checksum change through DPageTable::SetIdentity and the
  // redirect through SetRedirect, so that the research indexes follow; the
  // URL is the key of the table's index and does not change.
  int64_t size = -1;     // bytes of the last complete fetch; -1 none
  int64_t modified = INT32_MIN;  // seconds since 1970; INT32_MIN unknown
  int32_t checksum = 0;
  int32_t queryNumber = 0;
  DString localPath;  // relative to the project folder, "\" separators
  int32_t category = 0;
  int32_t runStamp = 0;
  int32_t redirect = -1;  // page number, -1 none
  uint32_t flags = 0;
  std::unique_ptr<DPageContent> content;

  // Not stored: the URL names a directory or its "_index.htm" explicitly;
  // such rows share one local file.
  bool indexName = false;
  // Set by the table; gives the display-only local file name member.
  const DPageTable* table = nullptr;
};
