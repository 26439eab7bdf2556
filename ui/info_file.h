// The info file ("Orvalis.ime"): the message table and the member information.
//
// The file is a container whose root (DInfoFile) holds two arrays: the
// message entries (class 220, text member 221, number member 223) and the
// member records (class 225). It is built from the readable sources under
// tools/info by the info compiler and read once at start-up.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/arrays.h"
#include "base/dstring.h"
#include "base/message_table.h"
#include "storage/dobject.h"
#include "ui/info_members.h"
#include "ui/info_source.h"

constexpr int32_t kClassMessageEntry = 220;
constexpr int32_t kMemberMessageText = 221;
constexpr int32_t kMemberMessageNumber = 223;
constexpr int32_t kClassInfoFile = 224;
constexpr int32_t kClassMemberRecord = 225;
constexpr int32_t kMemberRecordId = 226;
constexpr int32_t kMemberRecordName = 227;
constexpr int32_t kMemberRecordHelp = 228;
constexpr int32_t kMemberRecordThird = 229;

// One numbered text of the message table.
class DMessageEntry : public DObject {
 public:
  DMessageEntry() = default;
  DMessageEntry(int32_t number, DString text) : number(number), text(std::move(text)) {}
  int32_t classId() const override { return kClassMessageEntry; }
  void exchange(DExchange& ex) override;

  int32_t number = -1;
  DString text;
};

// What the user is told about one member or class id.
class DMemberRecord : public DObject {
 public:
  int32_t classId() const override { return kClassMemberRecord; }
  void exchange(DExchange& ex) override;

  int32_t id = -1;
  DString name;
  DString help;
  DString third;
};

class DInfoFile : public DObject {
 public:
  int32_t classId() const override { return kClassInfoFile; }
  void exchange(DExchange& ex) override;

  void AddMessage(int32_t number, DString text);
  void AddMember(int32_t id, DString name, DString help, DString third);

  DPtrArray<DMessageEntry> messages;
  DPtrArray<DMemberRecord> members;
};

bool operator==(const DInfoFile& a, const DInfoFile& b);

// Builds the root object from the parsed sources.
void BuildInfoFile(const std::vector<MessageSourceLine>& messages,
                   const std::vector<MemberSourceLine>& members, DInfoFile& out);

// Copies the file's texts into the tables (entries of other numbers stay).
void FillInfoTables(const DInfoFile& info, DMessageTable& messages, MemberInfoTable& members);

// Room the start-up makes for member records before the file is read.
constexpr size_t kReservedMemberRecords = 2000;

// Reads the info file at path into the tables; false when it is missing or
// damaged (the tables are then left as they were, with the room reserved).
bool LoadInfoFile(std::string_view path, DMessageTable& messages, MemberInfoTable& members);

// Program folder + "Orvalis" + ".ime".
DString InfoFilePath();

// Start-up: fills DMessageTable::Global() and MemberInfoTable::Global() from
// InfoFilePath(). False when the file could not be loaded; the caller tells
// the user (InfoFileNotFoundText()) and goes on with empty tables.
bool LoadInfoFileAtStartup();
const char* InfoFileNotFoundText();
