// Build-time constants shared by the splitter, the extractor and the welder.
// Packages made with one set of values cannot be read with another.
#pragma once

#include <cstdint>

namespace morvanta {

// The data-block magic in its spaced form: every magic character is followed by
// one space. No program holds the 27 magic bytes themselves, so a program that
// is written ahead of volumes as a stub never contains them; form_magic() takes
// the characters at the even positions at run time.
constexpr char kSpacedMagic[] = "|   M O R V A N T A   1 . 0   D A T A   B L O C K   | ";
constexpr uint32_t kMagicLength = 27;
static_assert(sizeof(kSpacedMagic) == 2 * kMagicLength + 1, "spaced magic is 54 characters");

// The name key scrambles the header's texts and pictures. It hides them from a
// casual look only; it is part of the format, not a secret.
constexpr char kNameKey[] = "Vq7#Lm2Rz9!kT4pW8xN3@cY6hB1sF5jD0";
static_assert(sizeof(kNameKey) == 34, "the name key has 33 characters");

// The scrambler's byte XORed into every byte, and the modulus of the key sum.
constexpr uint8_t kScrambleByte = 0xA5;
constexpr uint32_t kKeySumModulus = 251;

// Texts that hold paths and names: at most 260 characters, buffers of 261 bytes.
constexpr uint32_t kMaxPath = 260;
constexpr uint32_t kNameRecordSize = 261;
constexpr uint32_t kTrailerSize = 2;

}  // namespace morvanta
