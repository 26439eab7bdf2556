// The research rule table: ordered category rows matched against a page URL.
// A matched extension either filters the page (load switch off) or admits it,
// optionally up to a size limit, and gives the page's category.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/arrays.h"
#include "base/dstring.h"
#include "storage/dobject.h"

constexpr int32_t kClassRuleTable = 1241;
constexpr int32_t kClassCategoryRow = 1242;
constexpr int32_t kClassCategoryExtension = 1245;

// One extension of a category row.
class DCategoryExtension : public DObject {
 public:
  DCategoryExtension() = default;
  DCategoryExtension(std::string_view ext, bool load) : extension(ext), load(load) {}
  int32_t classId() const override { return kClassCategoryExtension; }
  void exchange(DExchange& ex) override;

  DString extension;  // lower case, without dot
  bool load = true;   // off: pages with this extension are filtered
};

// Load state of a category row.
enum class LoadState : int32_t { None = 0, All = 1, Some = 2 };

class DCategoryRow : public DObject {
 public:
  DCategoryRow() = default;
  DCategoryRow(std::string_view name, int32_t category) : name(name), category(category) {}
  int32_t classId() const override { return kClassCategoryRow; }
  void exchange(DExchange& ex) override;

  DCategoryExtension* AddExtension(std::string_view ext, bool load = true);
  // Recounts the switched-on extensions: 0 none, 1 all, 2 some; a row
  // without extensions keeps its state.
  void UpdateLoadState();

  DString name;
  int32_t category = 11;
  DPtrArray<DCategoryExtension> extensions;
  bool sizeLimitOn = false;
  int64_t sizeLimit = 50000;  // bytes; stored clamped to 32 bits
  int32_t loadState = int32_t(LoadState::All);
};

// Result of MatchRule: the row, and the matched extension or none.
struct RuleMatch {
  int32_t row = 0;
  DCategoryRow* category = nullptr;
  DCategoryExtension* extension = nullptr;  // null: no extension matched (row 0)
};

class DRuleTable : public DObject {
 public:
  // A new table holds the default rows.
  DRuleTable();
  int32_t classId() const override { return kClassRuleTable; }
  void exchange(DExchange& ex) override;

  // Replaces the rows by the default rows of a new research.
  void SetDefaults();

  // The first row from row 1 on with an extension E such that the
  // lower-cased URL text ends in "." + E; row 0 and no extension otherwise.
  // The whole text counts, query included.
  RuleMatch MatchRule(std::string_view url) const;
  // Category of the row that MatchRule gives (0 when the table is empty).
  int32_t CategoryOfUrl(std::string_view url) const;

  DPtrArray<DCategoryRow> rows;
};
