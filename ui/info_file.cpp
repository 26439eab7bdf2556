/*
 * Exchanges the info file's root object and builds it from parsed source lines. At start-up its
 * message texts and member records are copied into the program-wide tables. LoadInfoFile reserves
 * room, reads the whole file into a temporary DInfoFile, then fills the tables. The temporary is
 * discarded, so afterwards only the tables hold the texts.
 */
#include "ui/info_file.h"

#include "platform/program_folder.h"
#include "storage/dexchange.h"
#include "storage/dreader.h"

void DMessageEntry::exchange(DExchange& ex) {
  ex.Int32(number, kMemberMessageNumber, kMaskPersist);
  ex.String(text, kMemberMessageText, kMaskPersist);
}

void DMemberRecord::exchange(DExchange& ex) {
  ex.Int32(id, kMemberRecordId, kMaskPersist);
  ex.String(name, kMemberRecordName, kMaskPersist);
  ex.String(help, kMemberRecordHelp, kMaskPersist);
  ex.String(third, kMemberRecordThird, kMaskPersist);
}

void DInfoFile::exchange(DExchange& ex) {
  // Messages are exchanged before members, and the file's two arrays follow this order.
  ex.Container(messages, kMaskPersist);
  ex.Container(members, kMaskPersist);
}

void DInfoFile::AddMessage(int32_t number, DString text) {
  messages.Add(std::make_unique<DMessageEntry>(number, std::move(text)));
}

void DInfoFile::AddMember(int32_t id, DString name, DString help, DString third) {
  auto r = std::make_unique<DMemberRecord>();
  r->id = id;
  r->name = std::move(name);
  r->help = std::move(help);
  r->third = std::move(third);
  members.Add(std::move(r));
}

// Compares entries position by position, so the same entries in a different order are unequal.
bool operator==(const DInfoFile& a, const DInfoFile& b) {
  if (a.messages.Size() != b.messages.Size() || a.members.Size() != b.members.Size()) return false;
  for (size_t i = 0; i < a.messages.Size(); ++i) {
    if (a.messages[i]->number != b.messages[i]->number || a.messages[i]->text != b.messages[i]->text)
      return false;
  }
  for (size_t i = 0; i < a.members.Size(); ++i) {
    const DMemberRecord& x = *a.members[i];
    const DMemberRecord& y = *b.members[i];
    if (x.id != y.id || x.name != y.name || x.help != y.help || x.third != y.third) return false;
  }
  return true;
}

void BuildInfoFile(const std::vector<MessageSourceLine>& messages,
                   const std::vector<MemberSourceLine>& members, DInfoFile& out) {
  for (const MessageSourceLine& m : messages) out.AddMessage(m.number, m.text);
  for (const MemberSourceLine& m : members) out.AddMember(m.id, m.name, m.help, m.third);
}

void FillInfoTables(const DInfoFile& info, DMessageTable& messages, MemberInfoTable& members) {
  for (const auto& m : info.messages) {
    // Entries with a negative number, such as the default -1, are not copied.
    if (m->number >= 0) messages.Set(m->number, m->text.view());
  }
  for (const auto& r : info.members) {
    // Records with a negative id are skipped. A repeated id overwrites the earlier texts but keeps
    // any remembered row, since MemberInfoTable::Set replaces only the three strings.
    if (r->id >= 0) members.Set(r->id, r->name, r->help, r->third);
  }
}

bool LoadInfoFile(std::string_view path, DMessageTable& messages, MemberInfoTable& members) {
  // The reservation is made before the read, so it remains even when loading fails.
  members.Reserve(kReservedMemberRecords);
  DInfoFile info;
  DReader reader;
  // The tables are filled only after a complete successful read, so a failed read leaves them
  // untouched.
  if (!reader.LoadFromFile(info, path)) return false;
  FillInfoTables(info, messages, members);
  return true;
}

DString InfoFilePath() {
  DString path = ProgramFolder();
  path.Append("Orvalis");
  path.Append(".ime");
  return path;
}

bool LoadInfoFileAtStartup() {
  return LoadInfoFile(InfoFilePath().view(), DMessageTable::Global(), MemberInfoTable::Global());
}

const char* InfoFileNotFoundText() { return "InfoFile not found"; }
