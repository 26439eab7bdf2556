/*
 * Works out the settings folder and the default projects folder from environment variables and the
 * output of xdg-user-dir. The *From functions choose only from the values they are given.
 * ConfigFolder and DocumentsFolder read the live environment and the tool's output and pass them
 * in.
 */
#include "storage/config_folder.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string_view Env(const char* name) {
  const char* v = std::getenv(name);
  // An unset variable and one set to the empty string both come back empty, which the *From
  // functions read as "not set".
  return v ? std::string_view(v) : std::string_view();
}

std::string_view TrimSlashes(std::string_view s) {
  while (s.size() > 1 && s.back() == '/') s.remove_suffix(1);
  return s;
}

// The first line that "xdg-user-dir DOCUMENTS" prints; empty when the tool is
// missing or prints nothing.
std::string RunXdgUserDir() {
  std::FILE* p = ::popen("xdg-user-dir DOCUMENTS 2>/dev/null", "r");
  if (!p) return {};
  std::string out;
  char buf[512];
  // Keeps reading until a newline arrives, so a first line longer than the buffer is gathered
  // across several reads.
  while (std::fgets(buf, sizeof buf, p)) {
    out += buf;
    if (out.find('\n') != std::string::npos) break;
  }
  ::pclose(p);
  size_t nl = out.find('\n');
  if (nl != std::string::npos) out.resize(nl);
  return out;
}

}  // namespace

DString ConfigFolderFrom(std::string_view orvalisDir, std::string_view xdgConfigHome,
                         std::string_view home) {
  // ORVALIS_CONFIG_DIR is used as given: no "/orvalis" is appended, and it is not checked for a
  // leading "/".
  if (!orvalisDir.empty()) return DString(TrimSlashes(orvalisDir));
  // Relative values of XDG_CONFIG_HOME are invalid and ignored.
  if (!xdgConfigHome.empty() && xdgConfigHome.front() == '/')
    return DString(TrimSlashes(xdgConfigHome)) + "/orvalis";
  if (!home.empty()) return DString(TrimSlashes(home)) + "/.config/orvalis";
  return DString();
}

DString ConfigFolder() {
  return ConfigFolderFrom(Env("ORVALIS_CONFIG_DIR"), Env("XDG_CONFIG_HOME"), Env("HOME"));
}

DString SettingsFilePath(std::string_view extension) {
  DString folder = ConfigFolder();
  DString path = folder;
  // With an empty folder the result is only "Orvalis" plus the extension; a folder of "/" gives
  // "/Orvalis.set".
  if (!path.IsEmpty() && !path.EndsWith("/")) path.Append('/');
  path.Append("Orvalis");
  path.Append(extension);
  return path;
}

DString DocumentsFolderFrom(std::string_view xdgUserDirOutput, std::string_view home) {
  // An empty or relative answer from the tool falls back to HOME + "/Documents".
  if (!xdgUserDirOutput.empty() && xdgUserDirOutput.front() == '/')
    return DString(TrimSlashes(xdgUserDirOutput));
  if (!home.empty()) return DString(TrimSlashes(home)) + "/Documents";
  return DString();
}

DString DocumentsFolder() { return DocumentsFolderFrom(RunXdgUserDir(), Env("HOME")); }

DString DefaultProjectsFolder() {
  DString docs = DocumentsFolder();
  if (docs.IsEmpty()) return docs;
  if (!docs.EndsWith("/")) docs.Append('/');
  docs.Append("Orvalis");
  return docs;
}
