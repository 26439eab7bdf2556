// DAppInfo (class 122): root of the first settings file (".set"). It owns the
// option objects of the subsystems for the whole run of the program.
//
// Exchange order: the recent-file list object (when the application hands
// one here), text 1129, the download mode (1030), the local-files dialog
// options (1070), the ZIP options (1110), the general options (1131). In
// the UI framework's walks (no bit of 0x1003 in the mode mask) the GUI
// state is visited first; it never goes into ".set".
#pragma once

#include <cstdint>

#include "base/dstring.h"
#include "storage/dobject.h"
#include "storage/options.h"
#include "storage/zip_options.h"

constexpr int32_t kClassAppInfo = 122;
constexpr int32_t kModeMaskAppInfo = 47067;  // 0xB7DB

class DAppInfo : public DObject {
 public:
  DAppInfo() = default;
  explicit DAppInfo(DString projectsFolderDefault) : options(std::move(projectsFolderDefault)) {}

  int32_t classId() const override { return kClassAppInfo; }
  int32_t modeMask() const override { return kModeMaskAppInfo; }
  void exchange(DExchange& ex) override;

  // Not owned; set by the application. The recent-file list lives in the
  // GUI state and is saved with ".set2" unless the application hands it
  // here instead.
  DObject* guiState = nullptr;
  DObject* recentFiles = nullptr;

  DString text1129;            // 1129
  bool threadedDownloads = true;  // 1030: false runs transfers synchronously
  DLocalFilesOptions localFiles;
  DZipOptions zip;
  DOptions options;
};
