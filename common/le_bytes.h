// Little-endian integers read from and written to byte buffers, independent of the host's byte order.
#pragma once

#include <cstdint>

// Byte 0 is the least significant: {0x34, 0x12} gives 0x1234.
inline std::uint16_t GetLeU16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Each byte is widened to 32 bits before shifting, so p[3] << 24 is unsigned arithmetic and not a
// shift of an int.
inline std::uint32_t GetLeU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The unsigned pattern is converted, so bytes FF FF FF FF read as -1.
inline std::int32_t GetLeI32(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(GetLeU32(p));
}

inline void PutLeU16(std::uint8_t* p, std::uint16_t v)
{
    // Each cast keeps the low 8 bits, after the wanted byte is shifted down.
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

inline void PutLeU32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

inline void PutLeI32(std::uint8_t* p, std::int32_t v)
{
    // The two's-complement pattern is written: -1 gives FF FF FF FF, which GetLeI32 reads back as
    // -1.
    PutLeU32(p, static_cast<std::uint32_t>(v));
}
