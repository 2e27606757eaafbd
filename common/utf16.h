// UTF-8 and UTF-16 conversions, characters outside the Basic Multilingual Plane included.
#pragma once

#include <string>
#include <string_view>

/// Malformed UTF-8 sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
/// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);

/// UTF-16LE bytes (2 x units) from code units, and back; the byte count must be even.
std::string Utf16ToLeBytes(std::u16string_view units);
std::u16string LeBytesToUtf16(const unsigned char* bytes, std::size_t unitCount);
