/*
 * Scans the start of a local HTML file with the event parser, looking for the filetype marker that
 * generated pages put in their head tag, and maps it to a page state.
 */
#include "site/page_state.h"

#include "web/html_event_parser.h"

namespace {

constexpr int kTagLimit = 100;

class StateReader : public HtmlEventParser {
 public:
  PageState state = PageState::Page;
  bool done = false;

 protected:
  // Reading stops at the end of the head, at the body, or at the first filetype attribute. An
  // unrecognised value leaves the state at Page.
  void OnEvent(int32_t event) override {
    switch (event) {
      case kEvHeadClosed:
      case kEvBody:
        done = true;
        break;
      case kEvHeadFiletype: {
        static constexpr struct {
          const char* value;
          PageState state;
        } kKinds[] = {
            {"substitude", PageState::Substitute}, {"missing", PageState::Missing},
            {"filtered", PageState::Filtered},     {"redirect", PageState::Redirect},
            {"available", PageState::Available},
        };
        const AttributeRecord* a = CurrentAttribute();
        std::string_view value = a ? a->Value.view() : TokenText().view();
        for (const auto& k : kKinds) {
          if (value == k.value) {
            state = k.state;
            break;
          }
        }
        done = true;
        break;
      }
      default:
        break;
    }
  }
};

}  // namespace

PageState ReadPageState(std::string_view fileName) {
  StateReader reader;
  if (!reader.LoadFile(fileName)) return PageState::None;
  reader.Reset();
  int tags = 0;
  while (!reader.done) {
    // Advance gives -1 at the end of input; only tag-name states count toward the limit.
    if (reader.Advance() == -1) break;
    if (reader.State() == HtmlTokenizer::kTagName && ++tags >= kTagLimit) break;
  }
  return reader.state;
}
