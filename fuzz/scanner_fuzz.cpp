// Runs the scanner over arbitrary bytes with the URL tables, in normal mode
// and with raw scans until a terminator; every scan must end.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "web/scanner.h"
#include "web/url.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  Scanner s(&Url::Tokens(), &Url::ClassTable());

  // Normal mode: every token advances, and the end comes within size + 1
  // tokens; afterwards the end is reported again.
  s.SetInput(in);
  s.Reset(&Url::ClassTable());
  size_t tokens = 0;
  size_t bytes = 0;
  for (;;) {
    int32_t k = s.NextToken();
    if (k == Scanner::kEnd) break;
    if (s.TokenText().IsEmpty()) __builtin_trap();
    bytes += s.TokenText().Size();
    if (++tokens > size + 1) __builtin_trap();
  }
  if (bytes > size) __builtin_trap();
  if (s.NextToken() != Scanner::kEnd || s.NextToken() != Scanner::kEnd) __builtin_trap();

  // Raw mode: the first byte picks a terminator; scan until it after every
  // few ordinary tokens.
  static const std::string_view terminators[] = {"-->", "\"", "'", ">", "\r\n", "::"};
  std::string_view term = terminators[size ? data[0] % 6 : 0];
  s.SetInput(in);
  s.Reset(&Url::ClassTable());
  tokens = 0;
  for (;;) {
    if (tokens % 3 == 0) s.ScanUntil(term, 8, 16);
    int32_t k = s.NextToken();
    if (k == Scanner::kEnd) break;
    if (++tokens > 2 * size + 2) __builtin_trap();
  }
  if (s.NextToken() != Scanner::kEnd) __builtin_trap();
  return 0;
}
