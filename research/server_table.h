// The server table of a research: rows of a server text (a host followed by
// a folder path, compared as a prefix of a link's server key) and a mode.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/arrays.h"
#include "base/dstring.h"
#include "storage/dobject.h"

constexpr int32_t kClassServerTable = 1156;
constexpr int32_t kClassServerRow = 1157;

class DServerRow : public DObject {
 public:
  DServerRow() = default;
  DServerRow(std::string_view server, int32_t mode) : server(server), mode(mode) {}
  int32_t classId() const override { return kClassServerRow; }
  void exchange(DExchange& ex) override;

  DString server;
  int32_t mode = 0;  // 0, 1 or 2
};

class DServerTable : public DObject {
 public:
  int32_t classId() const override { return kClassServerTable; }
  void exchange(DExchange& ex) override;

  // Index of the first row whose server text begins the key (without regard
  // to case), -1 when none does.
  int32_t FindRow(std::string_view key) const;
  // Mode of that row, -1 when none matches.
  int32_t ModeOf(std::string_view key) const;
  DServerRow* Add(std::string_view server, int32_t mode);

  DPtrArray<DServerRow> rows;
};
