// compile_info: builds the program's support containers.
//
//   compile_info info <messages.txt> <members.txt> <out.ime>
//       the info file: message table and member information from the
//       readable sources
//   compile_info gui <out.ime>
//       the GUI description as the program ships it
//
// Exit code 0 on success, 1 on a bad source line or a failed write, 2 on a
// wrong call.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/byte_stream.h"
#include "storage/dwriter.h"
#include "ui/gui_description.h"
#include "ui/info_file.h"
#include "ui/info_source.h"

namespace {

int Usage() {
  std::fputs(
      "Aufruf: compile_info info MELDUNGEN MITGLIEDER AUSGABE\n"
      "        compile_info gui AUSGABE\n",
      stderr);
  return 2;
}

bool ReadSource(const char* path, std::string& out) {
  if (ReadWholeFile(path, out)) return true;
  std::fprintf(stderr, "compile_info: %s kann nicht gelesen werden\n", path);
  return false;
}

int CompileInfo(const char* messagesPath, const char* membersPath, const char* outPath) {
  std::string messagesText, membersText, error;
  if (!ReadSource(messagesPath, messagesText) || !ReadSource(membersPath, membersText)) return 1;
  std::vector<MessageSourceLine> messages;
  std::vector<MemberSourceLine> members;
  if (!ParseMessageSource(messagesText, messages, error)) {
    std::fprintf(stderr, "%s: %s\n", messagesPath, error.c_str());
    return 1;
  }
  if (!ParseMemberSource(membersText, members, error)) {
    std::fprintf(stderr, "%s: %s\n", membersPath, error.c_str());
    return 1;
  }
  DInfoFile info;
  BuildInfoFile(messages, members, info);
  DWriter writer;
  if (!writer.SaveToFile(info, outPath)) {
    std::fprintf(stderr, "compile_info: %s kann nicht geschrieben werden\n", outPath);
    return 1;
  }
  return 0;
}

int CompileGui(const char* outPath) {
  GuiDescription description;
  BuildShippedGuiDescription(description);
  DWriter writer;
  if (!writer.SaveToFile(description, outPath)) {
    std::fprintf(stderr, "compile_info: %s kann nicht geschrieben werden\n", outPath);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "info") == 0) return CompileInfo(argv[2], argv[3], argv[4]);
  if (argc == 3 && std::strcmp(argv[1], "gui") == 0) return CompileGui(argv[2]);
  return Usage();
}
