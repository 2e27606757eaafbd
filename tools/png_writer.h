// PNG encoding of RGBA images through libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pixel_map.h"

/// An 8-bit RGBA PNG without time or text chunks, so equal pixels give equal
/// bytes. False with a message if libpng reports an error.
bool EncodePng(const RgbaImage& image, std::vector<std::uint8_t>& out, std::string& error);
