// Text pixel maps: a palette legend and rows of characters, one per pixel.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// 8-bit RGBA pixels, row by row from the top.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  ///< width * height * 4 bytes
};

/// Reads a pixel map:
///
///     // comment
///     size: 16x16
///     palette:
///       . transparent
///       k #303030
///       s #30303080      (last two digits: alpha)
///     pixels:
///     ..kk..
///
/// Every row must be as wide as the size says and there must be as many rows;
/// every character must be in the palette. False with a message on any error.
bool ParsePixelMap(std::string_view text, RgbaImage& out, std::string& error);

/// Parses "#RRGGBB" or "#RRGGBBAA" (alpha 255 when absent).
bool ParseHexColour(std::string_view s, std::uint8_t rgba[4]);
