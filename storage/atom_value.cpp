/*
 * Converts member values between their in-memory form and the little-endian bytes an atom entry
 * stores, chosen by type code. AtomMinWidth gives the least stored size and also serves as the
 * known-type test. EncodeAtomValue appends bytes, while DecodeAtomValue checks the width before
 * reading, so a short entry leaves the member untouched. Flag-bit codes store or change only their
 * own bit of a 32-bit word.
 */
#include "storage/atom_value.h"

#include <bit>
#include <cstring>
#include <utility>

#include "storage/dexchange.h"

namespace {

template <class T>
void PutLe(T v, std::string& out) {
  uint8_t b[sizeof(T)];
  std::memcpy(b, &v, sizeof(T));
  // Swaps only on big-endian hosts; on little-endian ones the memcpy already yields the stored
  // order.
  if constexpr (std::endian::native == std::endian::big) {
    // Reverses the bytes: for 4 bytes, 0 trades with 3 and 1 with 2.
    for (size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(b[i], b[sizeof(T) - 1 - i]);
  }
  out.append(reinterpret_cast<const char*>(b), sizeof(T));
}

template <class T>
T GetLe(const uint8_t* p) {
  uint8_t b[sizeof(T)];
  std::memcpy(b, p, sizeof(T));
  if constexpr (std::endian::native == std::endian::big) {
    for (size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(b[i], b[sizeof(T) - 1 - i]);
  }
  T v;
  std::memcpy(&v, b, sizeof(T));
  return v;
}

}  // namespace

int AtomMinWidth(int type) {
  switch (type) {
    case kTypeString:
    case kTypeBytes:
      return 0;
    case kTypeBool:
    case kTypeInt8:
    case kTypeUInt8:
      return 1;
    case kTypeInt16:
    case kTypeUInt16:
      return 2;
    case kTypeInt32:
    case kTypeUInt32:
    case kTypeFloat:
    case kTypeNumber:
    case kTypeTime:
      return 4;
    case kTypeDouble:
      return 8;
    default:
      // Codes 16..47 are one flag bit stored as one byte; every other code is -1.
      return (type >= kTypeBit0 && type < kTypeBit0 + 32) ? 1 : -1;
  }
}

void EncodeAtomValue(int type, const void* value, std::string& out) {
  switch (type) {
    case kTypeString: {
      const DString& s = *static_cast<const DString*>(value);
      out.append(s.Data(), s.Size());
      return;
    }
    case kTypeBytes: {
      const DByteBlock& b = *static_cast<const DByteBlock*>(value);
      out.append(reinterpret_cast<const char*>(b.data()), b.size());
      return;
    }
    case kTypeBool:
      out.push_back(*static_cast<const bool*>(value) ? 1 : 0);
      return;
    case kTypeInt8:
    case kTypeUInt8:
      // Signed and unsigned 8-bit values share one path through uint8_t, so -1 is stored as 0xFF.
      out.push_back(static_cast<char>(*static_cast<const uint8_t*>(value)));
      return;
    case kTypeInt16:
    case kTypeUInt16:
      PutLe(*static_cast<const uint16_t*>(value), out);
      return;
    case kTypeInt32:
    case kTypeUInt32:
    case kTypeNumber:
    case kTypeTime:
      // Number and Time are signed but written through the same 32 bits, so kTimeUnknown
      // (INT32_MIN) becomes 00 00 00 80.
      PutLe(*static_cast<const uint32_t*>(value), out);
      return;
    case kTypeFloat:
      PutLe(*static_cast<const float*>(value), out);
      return;
    case kTypeDouble:
      PutLe(*static_cast<const double*>(value), out);
      return;
    default:
      if (type >= kTypeBit0 && type < kTypeBit0 + 32) {
        uint32_t word = *static_cast<const uint32_t*>(value);
        // Shifts bit (type - 16) to the bottom; code 19 writes bit 3 of the word.
        out.push_back(((word >> (type - kTypeBit0)) & 1u) ? 1 : 0);
      }
      return;
  }
}

bool DecodeAtomValue(int type, const uint8_t* p, size_t n, void* dest) {
  int width = AtomMinWidth(type);
  // Strings and byte blocks have width 0, so any n passes, and n = 0 yields an empty value.
  if (width < 0 || n < static_cast<size_t>(width)) return false;
  switch (type) {
    case kTypeString:
      // Takes all n bytes, since the stored string carries no terminator.
      static_cast<DString*>(dest)->Assign(std::string_view(reinterpret_cast<const char*>(p), n));
      return true;
    case kTypeBytes:
      static_cast<DByteBlock*>(dest)->assign(p, p + n);
      return true;
    case kTypeBool:
      *static_cast<bool*>(dest) = p[0] != 0;
      return true;
    case kTypeInt8:
    case kTypeUInt8:
      *static_cast<uint8_t*>(dest) = p[0];
      return true;
    case kTypeInt16:
    case kTypeUInt16:
      *static_cast<uint16_t*>(dest) = GetLe<uint16_t>(p);
      return true;
    case kTypeInt32:
    case kTypeUInt32:
    case kTypeNumber:
    case kTypeTime:
      *static_cast<uint32_t*>(dest) = GetLe<uint32_t>(p);
      return true;
    case kTypeFloat:
      *static_cast<float*>(dest) = GetLe<float>(p);
      return true;
    case kTypeDouble:
      *static_cast<double*>(dest) = GetLe<double>(p);
      return true;
    default: {
      // Reached only for bit codes, because other unknown codes already returned false; the other
      // bits of the word are kept.
      uint32_t& word = *static_cast<uint32_t*>(dest);
      uint32_t bit = 1u << (type - kTypeBit0);
      word = p[0] != 0 ? (word | bit) : (word & ~bit);
      return true;
    }
  }
}
