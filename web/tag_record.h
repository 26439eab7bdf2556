// TagRecord: the tag being read, recorded token by token as it stood in the
// page (name, and each attribute with the exact text around its value), so
// that it can be written back with only some values changed or some
// attributes left out, and with the page's own quoting and spacing kept.
//
// A user may change an AttributeRecord's Value or clear its Valid flag
// between Record() and WriteTo().
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/dstring.h"

class DByteStream;
class HtmlEventParser;

struct AttributeRecord {
  bool Valid = false;
  int32_t AttrId = 0;
  DString Name;
  DString Between;  // from the end of the name to the value: blanks, "=", an opening quote
  DString Value;
  DString After;    // from the value to the next name: closing quote, blanks
};

class TagRecord {
 public:
  // Recording mode.
  static constexpr int kModeDone = 0;
  static constexpr int kModeText = 1;
  static constexpr int kModeBetween = 2;
  static constexpr int kModeAfter = 3;

  explicit TagRecord(HtmlEventParser& parser) : parser_(parser) {}
  TagRecord(const TagRecord&) = delete;
  TagRecord& operator=(const TagRecord&) = delete;

  // Called after every NextToken() of the parser, before its AfterToken().
  void Record();

  // "<" or "</", the tag name and what follows up to the first attribute,
  // then every valid attribute, then ">" when the tag was closed.
  void WriteTo(DByteStream& stream) const;
  void WriteTo(DString& out) const;
  DString Written() const {
    DString out;
    WriteTo(out);
    return out;
  }

  // The attributes of the current tag, in the order read.
  size_t AttributeCount() const { return used_; }
  AttributeRecord& Attribute(size_t i) { return *records_[i]; }
  const AttributeRecord& Attribute(size_t i) const { return *records_[i]; }
  // The attribute being read (the last one taken), or null.
  AttributeRecord* Current() { return used_ ? records_[used_ - 1].get() : nullptr; }
  int Mode() const { return mode_; }
  // Forgets the current tag (the pooled records are kept).
  void Clear();

  DString Text;
  bool Closed = false;

 private:
  void Restart(std::string_view open);

  HtmlEventParser& parser_;
  std::vector<std::unique_ptr<AttributeRecord>> records_;  // pooled, kept from tag to tag
  size_t used_ = 0;
  int mode_ = kModeDone;
};
