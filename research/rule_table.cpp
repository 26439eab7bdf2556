/*
 * Stores the rule table's rows and matches URL endings against them. Each object writes its fields
 * through DExchange under fixed member numbers. A new table gets the default rows; their
 * extensions are lower-cased on entry, and each row's load state is recounted from its switches.
 * Matching lower-cases the URL and walks the rows from 1 on, so row 0 is left as the fallback.
 */
#include "research/rule_table.h"

#include <algorithm>
#include <climits>
#include <string>

#include "storage/dexchange.h"

namespace {

int32_t Clamp32(int64_t v) {
  return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

void DCategoryExtension::exchange(DExchange& ex) {
  ex.String(extension, 1246, kMaskPersist);
  ex.Bool(load, 1247, kMaskPersist);
}

void DCategoryRow::exchange(DExchange& ex) {
  ex.String(name, 1243, kMaskPersist);
  ex.Int32(category, 1244, kMaskPersist);
  ex.Container(extensions, kMaskPersist);
  ex.Bool(sizeLimitOn, 1248, kMaskPersist);
  // The 64-bit limit passes through a 32-bit member: 5000000000 is written as 2147483647, and a
  // value that is read replaces sizeLimit only if it differs from the clamped value.
  int32_t limit = Clamp32(sizeLimit);
  ex.Int32(limit, 1249, kMaskPersist);
  if (limit != Clamp32(sizeLimit)) sizeLimit = limit;
  ex.Int32(loadState, 1250, kMaskPersist);
}

DCategoryExtension* DCategoryRow::AddExtension(std::string_view ext, bool on) {
  std::string lower(ext);
  for (char& c : lower) c = AsciiLower(c);
  return extensions.Add(std::make_unique<DCategoryExtension>(lower, on));
}

void DCategoryRow::UpdateLoadState() {
  if (extensions.IsEmpty()) return;
  size_t on = 0;
  for (const auto& e : extensions)
    if (e->load) ++on;
  if (on == 0)
    loadState = int32_t(LoadState::None);
  else if (on == extensions.Size())
    loadState = int32_t(LoadState::All);
  else
    loadState = int32_t(LoadState::Some);
}

DRuleTable::DRuleTable() { SetDefaults(); }

void DRuleTable::SetDefaults() {
  static const struct {
    const char* name;
    int32_t category;
    // Ten slots per row; the unused ones are null and are skipped when the rows are built.
    const char* extensions[10];
  } kRows[] = {
      {"Unbekannt", 0, {}},
      {"Html", 1, {"htm", "html", "shtm", "shtml", "asp", "plg"}},
      {"Text", 4, {"doc", "txt", "rtf", "text", "wps", "wri", "pdf", "xml", "xsl"}},
      {"Grafiken", 2, {"gif", "jpg", "jpeg", "bmp", "tif", "tiff", "png", "jfif", "art"}},
      {"Audio", 7, {"mp3", "mid", "wav", "au", "aif", "aifc", "aiff", "snd"}},
      {"Video", 8, {"avi", "mpg", "mpeg", "mpe", "mov", "m1v", "mp2", "mpa", "qt"}},
      {"Archive", 6, {"zip", "jar", "gz", "tgz", "lzh"}},
      {"Programme", 9, {"exe", "bat"}},
      {"Orvalis's", 10, {"orx"}},
  };
  rows.Clear();
  for (const auto& r : kRows) {
    DCategoryRow* row = rows.Add(std::make_unique<DCategoryRow>(r.name, r.category));
    for (const char* ext : r.extensions)
      if (ext) row->AddExtension(ext);
    row->UpdateLoadState();
  }
}

void DRuleTable::exchange(DExchange& ex) { ex.Container(rows, kMaskPersist); }

RuleMatch DRuleTable::MatchRule(std::string_view url) const {
  std::string lower(url);
  for (char& c : lower) c = AsciiLower(c);
  std::string_view u(lower);
  for (size_t r = 1; r < rows.Size(); ++r) {
    for (const auto& e : rows[r]->extensions) {
      std::string_view ext = e->extension.view();
      // Extensions are compared lower-cased, like the URL.
      if (u.size() <= ext.size()) continue;
      size_t at = u.size() - ext.size();
      if (u[at - 1] != '.') continue;
      bool same = true;
      for (size_t i = 0; i < ext.size() && same; ++i) same = u[at + i] == AsciiLower(ext[i]);
      if (same) return RuleMatch{int32_t(r), rows[r], e.get()};
    }
  }
  return RuleMatch{0, rows.At(0), nullptr};
}

int32_t DRuleTable::CategoryOfUrl(std::string_view url) const {
  RuleMatch m = MatchRule(url);
  // A null row gives category 0.
  return m.category ? m.category->category : 0;
}
