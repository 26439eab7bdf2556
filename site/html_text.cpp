/*
 * Both entry points pass each byte through AppendOne, so the two escapes differ only in whether
 * spaces and tabs become "&nbsp;".
 */
#include "site/html_text.h"

namespace {

void AppendOne(DString& out, char c, bool nbsp) {
  switch (c) {
    case '&':
      out.AppendBulk("&amp;");
      break;
    case '<':
      out.AppendBulk("&lt;");
      break;
    case '>':
      out.AppendBulk("&gt;");
      break;
    case '"':
      out.AppendBulk("&quot;");
      break;
    case ' ':
    case '\t':
      if (nbsp) {
        out.AppendBulk("&nbsp;");
        break;
      }
      // Without nbsp a blank falls through to default and is appended as it stands, like any other
      // byte.
      [[fallthrough]];
    default:
      out.AppendBulk(c);
      break;
  }
}

}  // namespace

void AppendEscaped(DString& out, std::string_view text) {
  for (char c : text) AppendOne(out, c, false);
}

void AppendEscapedNbsp(DString& out, std::string_view text) {
  for (char c : text) AppendOne(out, c, true);
}
