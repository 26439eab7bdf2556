// Reads arbitrary bytes as a project archive: the directory walk and the
// unpacking must end without a crash, allocate no more than a piece at a
// time, and write nothing outside the target folder.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "storage/zip_import.h"
#include "storage/zip_reader.h"

namespace fs = std::filesystem;

namespace {

const std::string& WorkFolder() {
  static const std::string folder = [] {
    std::string base = fs::exists("/dev/shm") ? "/dev/shm" : fs::temp_directory_path().string();
    return base + "/orvalis_zip_fuzz_" + std::to_string(::getpid());
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string work = WorkFolder();
  std::error_code ec;
  fs::remove_all(work, ec);
  fs::create_directories(work, ec);
  const std::string archive = work + "/in.zip";
  {
    std::ofstream out(archive, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }

  ZipReader reader;
  if (reader.Open(archive)) {
    int entries = 0;
    for (bool more = reader.First(); more && entries < 64; more = reader.Next(), ++entries) {
      ZipEntryInfo e;
      if (!reader.Current(e)) break;
      std::string whole;
      reader.ReadCurrentWhole(whole, 1 << 20);
      if (whole.size() > (1u << 20)) std::abort();
    }
  }
  reader.Close();

  ZipArchiveScan scan;
  if (ScanArchive(archive, scan)) {
    UnpackArchive(archive, work + "/target", false);
    // Only the archive and the target folder may be in the work folder.
    for (const auto& entry : fs::directory_iterator(work, ec)) {
      const std::string name = entry.path().filename().string();
      if (name != "in.zip" && name != "target") std::abort();
    }
  }
  fs::remove_all(work, ec);
  return 0;
}
