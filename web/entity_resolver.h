// EntityResolver: maps a character-entity name ("amp", "auml") to its code
// point, or -1 when the name is unknown. The HTML tokenizer decodes character
// references through it; the entity table loaded from "Unicodes.txt"
// implements it.
#pragma once

#include <cstdint>
#include <string_view>

class EntityResolver {
 public:
  virtual ~EntityResolver() = default;
  virtual int32_t EntityCode(std::string_view name) const = 0;
};
