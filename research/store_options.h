// DStoreOptions: whether a research stores its pages in the project folder
// and writes placeholder pages for pages it does not store.
#pragma once

#include <cstdint>

#include "storage/dobject.h"

constexpr int32_t kClassStoreOptions = 1089;

class DStoreOptions : public DObject {
 public:
  int32_t classId() const override { return kClassStoreOptions; }
  void exchange(DExchange& ex) override;

  // Placeholder pages are written only while pages are stored.
  bool WritesPlaceholders() const { return storePages && writePlaceholders; }

  bool storePages = true;         // member 1060
  bool writePlaceholders = true;  // member 1061
};
