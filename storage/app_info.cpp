/*
 * Describes DAppInfo's members to an exchange walk. The GUI state is visited only in walks that
 * are not write, read or after-load (mask 1 | 2 | 0x1000). The recent-file list is visited only
 * when present, and the persisted settings follow.
 */
#include "storage/app_info.h"

#include "storage/dexchange.h"

namespace {
constexpr int32_t kMaskNoUiWalk = 0x1003;
}

void DAppInfo::exchange(DExchange& ex) {
  if (guiState && (ex.modeMask() & kMaskNoUiWalk) == 0) ex.Object(*guiState, -1);
  if (recentFiles) ex.Object(*recentFiles, kMaskPersist);
  ex.String(text1129, 1129, kMaskPersist);
  ex.Bool(threadedDownloads, 1030, kMaskPersist);
  ex.Object(localFiles, kMaskPersist);
  ex.Object(zip, kMaskPersist);
  ex.Object(options, kMaskPersist);
}
