/*
 * Rebuilds a tag's source text from the parser's tokens. Record() looks at the parser state after
 * each token: it restarts at a tag name, marks a closed tag, and sorts tokens inside the tag into
 * the leading text or into the current attribute's name, between, value and after parts. WriteTo()
 * joins these parts back in order and skips records whose Valid flag is cleared.
 */
#include "web/tag_record.h"

#include "base/byte_stream.h"
#include "web/html_event_parser.h"

void TagRecord::Restart(std::string_view open) {
  std::string& text = Text.str();
  text.assign(open);
  text.append(parser_.TokenText().view());
  used_ = 0;
  Closed = false;
  parser_.NewTag();
  mode_ = kModeText;
}

void TagRecord::Record() {
  switch (parser_.State()) {
    case HtmlTokenizer::kTagName:
      Restart("<");
      break;
    case HtmlTokenizer::kEndTagName:
      Restart("</");
      break;
    case HtmlTokenizer::kTagClosed:
    case HtmlTokenizer::kEndTagClosed:
      Closed = true;
      mode_ = kModeDone;
      break;
    case HtmlTokenizer::kInTag:
    case HtmlTokenizer::kInEndTag: {
      const std::string_view token = parser_.TokenText().view();
      // Name and value tokens are checked before mode_, so they never land in the surrounding
      // text; mode_ then decides where the following blank, "=" or quote tokens go.
      if (parser_.AttrState() == HtmlTokenizer::kAttrNameRead) {
        // Records are reused from earlier tags and allocated only when the pool runs out. Because
        // each is held by unique_ptr, its address stays valid as records_ grows.
        if (used_ == records_.size()) records_.push_back(std::make_unique<AttributeRecord>());
        AttributeRecord& r = *records_[used_++];
        r.Valid = true;
        r.AttrId = parser_.AttrId();
        r.Name.Assign(token);
        r.Between.Clear();
        r.Value.Clear();
        r.After.Clear();
        mode_ = kModeBetween;
      } else if (parser_.AttrState() == HtmlTokenizer::kAttrValueRead) {
        if (used_) records_[used_ - 1]->Value.Assign(token);
        mode_ = kModeAfter;
      } else if (mode_ == kModeText) {
        Text.str().append(token);
      } else if (mode_ == kModeBetween && used_) {
        AttributeRecord* r = records_[used_ - 1].get();
        r->Between.str().append(token);
        parser_.PointSlot(r->AttrId, r);
      } else if (mode_ == kModeAfter && used_) {
        records_[used_ - 1]->After.str().append(token);
      }
      break;
    }
    default:
      break;
  }
}

void TagRecord::WriteTo(DString& out) const {
  std::string& s = out.str();
  s.append(Text.str());
  for (size_t i = 0; i < used_; ++i) {
    const AttributeRecord& r = *records_[i];
    if (!r.Valid) continue;
    s.append(r.Name.str());
    s.append(r.Between.str());
    s.append(r.Value.str());
    s.append(r.After.str());
  }
  // A tag whose closing state was never recorded is written without ">".
  if (Closed) s.push_back('>');
}

void TagRecord::WriteTo(DByteStream& stream) const {
  stream.Write(Text.view());
  for (size_t i = 0; i < used_; ++i) {
    const AttributeRecord& r = *records_[i];
    if (!r.Valid) continue;
    stream.Write(r.Name.view());
    stream.Write(r.Between.view());
    stream.Write(r.Value.view());
    stream.Write(r.After.view());
  }
  if (Closed) stream.WriteByte('>');
}

void TagRecord::Clear() {
  Text.Clear();
  Closed = false;
  used_ = 0;
  mode_ = kModeDone;
}
