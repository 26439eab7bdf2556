/*
 * Reads and writes both storage flags as persistent members 1060 and 1061.
 */
#include "research/store_options.h"

#include "storage/dexchange.h"

void DStoreOptions::exchange(DExchange& ex) {
  ex.Bool(storePages, 1060, kMaskPersist);
  ex.Bool(writePlaceholders, 1061, kMaskPersist);
}
