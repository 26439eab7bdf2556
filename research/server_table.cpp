/*
 * Stores server rows, each with a mode, and finds the first row whose server text is a
 * case-insensitive prefix of a key.
 */
#include "research/server_table.h"

#include "storage/dexchange.h"

void DServerRow::exchange(DExchange& ex) {
  ex.String(server, 1159, kMaskPersist);
  ex.Int32(mode, 1238, kMaskPersist);
}

void DServerTable::exchange(DExchange& ex) { ex.Container(rows, kMaskPersist); }

int32_t DServerTable::FindRow(std::string_view key) const {
  for (size_t i = 0; i < rows.Size(); ++i) {
    std::string_view s = rows[i]->server.view();
    if (s.size() <= key.size() && EqualsNoCase(s, key.substr(0, s.size()))) return int32_t(i);
  }
  return -1;
}

int32_t DServerTable::ModeOf(std::string_view key) const {
  int32_t i = FindRow(key);
  return i < 0 ? -1 : rows[i]->mode;
}

DServerRow* DServerTable::Add(std::string_view server, int32_t mode) {
  return rows.Add(std::make_unique<DServerRow>(server, mode));
}
