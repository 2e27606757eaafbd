// "configs.dat": the note program's three global settings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/safe_file.h"

constexpr std::uint32_t CONFIG_SIGNATURE = 0x564C303A;
constexpr std::size_t CONFIG_HEADER_SIZE = 20;

struct ConfigData {
    bool buttonsVisible = false;
    bool keepTransparency = false;
    std::u16string defaultTemplate;
};

enum class ConfigReadResult {
    Ok,
    Missing,     ///< no file at the path: hand over to the converter
    OldFormat,   ///< signature below CONFIG_SIGNATURE: hand over to the converter
    Unreadable,  ///< cannot be opened, shorter than its header or than the name it announces
};

/// Decodes a whole file image; out is changed only on Ok.
ConfigReadResult ParseConfig(const std::uint8_t* data, std::size_t size, ConfigData& out);
std::vector<std::uint8_t> SerializeConfig(const ConfigData& config);

ConfigReadResult ReadConfigFile(const std::string& path, ConfigData& out);
WriteResult WriteConfigFile(const std::string& path, const ConfigData& config);
