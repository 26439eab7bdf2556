// Stored form of member values: the bytes an atom entry carries for each type
// code, and the conversion back into a member.
//
// Multi-byte values are little-endian. A DString is stored without its
// terminating zero; codes 16..47 store one bit of a 32-bit flags word as one
// byte (1 set, 0 clear).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The least number of stored bytes a value of this type needs: 0 for strings
// and byte blocks, -1 for codes that name no type (13..15, 48 and above).
int AtomMinWidth(int type);

// True for the codes that name a member type.
inline bool IsKnownType(int type) { return AtomMinWidth(type) >= 0; }

// Appends the stored bytes of the member at value to out.
void EncodeAtomValue(int type, const void* value, std::string& out);

// Sets the member at dest from n stored bytes. False (dest unchanged) when the
// type is unknown or fewer bytes are given than the type needs.
bool DecodeAtomValue(int type, const uint8_t* bytes, size_t n, void* dest);
