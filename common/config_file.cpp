// "configs.dat": the note program's three global settings.
#include "common/config_file.h"

#include <limits>

#include "common/le_bytes.h"
#include "common/read_file.h"
#include "common/utf16.h"

namespace {

constexpr std::uint8_t FLAG_BUTTONS_VISIBLE = 0x01;
constexpr std::uint8_t FLAG_KEEP_TRANSPARENCY = 0x02;
constexpr std::size_t FLAGS_OFFSET = 4;
constexpr std::size_t NAME_LENGTH_OFFSET = 16;

/// Bytes of name the header announces, if they fit in `available`.
bool NameByteCount(const std::uint8_t* header, std::uint64_t available, std::uint64_t& bytes)
{
    bytes = 2 * static_cast<std::uint64_t>(GetLeU32(header + NAME_LENGTH_OFFSET));
    return bytes <= available;
}

}  // namespace

ConfigReadResult ParseConfig(const std::uint8_t* data, std::size_t size, ConfigData& out)
{
    if (size < CONFIG_HEADER_SIZE)
        return ConfigReadResult::Unreadable;
    // Only an older signature hands over to the converter; a newer one is read
    // as this format, whose fields a later version keeps where they are.
    if (GetLeU32(data) < CONFIG_SIGNATURE)
        return ConfigReadResult::OldFormat;
    std::uint64_t nameBytes = 0;
    if (!NameByteCount(data, size - CONFIG_HEADER_SIZE, nameBytes))
        return ConfigReadResult::Unreadable;
    const std::uint8_t flags = data[FLAGS_OFFSET];
    out.buttonsVisible = (flags & FLAG_BUTTONS_VISIBLE) != 0;
    out.keepTransparency = (flags & FLAG_KEEP_TRANSPARENCY) != 0;
    out.defaultTemplate = LeBytesToUtf16(data + CONFIG_HEADER_SIZE, static_cast<std::size_t>(nameBytes / 2));
    return ConfigReadResult::Ok;
}

std::vector<std::uint8_t> SerializeConfig(const ConfigData& config)
{
    std::vector<std::uint8_t> bytes(CONFIG_HEADER_SIZE, 0);
    PutLeU32(bytes.data(), CONFIG_SIGNATURE);
    bytes[FLAGS_OFFSET] = static_cast<std::uint8_t>((config.buttonsVisible ? FLAG_BUTTONS_VISIBLE : 0) |
                                                    (config.keepTransparency ? FLAG_KEEP_TRANSPARENCY : 0));
    PutLeU32(bytes.data() + NAME_LENGTH_OFFSET, static_cast<std::uint32_t>(config.defaultTemplate.size()));
    const std::string name = Utf16ToLeBytes(config.defaultTemplate);
    bytes.insert(bytes.end(), name.begin(), name.end());
    return bytes;
}

ConfigReadResult ReadConfigFile(const std::string& path, ConfigData& out)
{
    // Anything at the path that cannot be read as a settings file counts as
    // unreadable rather than missing: the converter would replace it.
    ReadOnlyFile file;
    switch (file.Open(path)) {
    case OpenStatus::Ok:
        break;
    case OpenStatus::Missing:
        return ConfigReadResult::Missing;
    case OpenStatus::NotRegular:
    case OpenStatus::Failed:
        return ConfigReadResult::Unreadable;
    }
    if (file.Size() < CONFIG_HEADER_SIZE)
        return ConfigReadResult::Unreadable;
    std::vector<std::uint8_t> bytes(CONFIG_HEADER_SIZE);
    if (!file.ReadExact(bytes.data(), CONFIG_HEADER_SIZE))
        return ConfigReadResult::Unreadable;
    if (GetLeU32(bytes.data()) < CONFIG_SIGNATURE)
        return ConfigReadResult::OldFormat;
    std::uint64_t nameBytes = 0;
    if (!NameByteCount(bytes.data(), file.Size() - CONFIG_HEADER_SIZE, nameBytes))
        return ConfigReadResult::Unreadable;
    bytes.resize(CONFIG_HEADER_SIZE + static_cast<std::size_t>(nameBytes));
    if (!file.ReadExact(bytes.data() + CONFIG_HEADER_SIZE, static_cast<std::size_t>(nameBytes)))
        return ConfigReadResult::Unreadable;
    return ParseConfig(bytes.data(), bytes.size(), out);
}

WriteResult WriteConfigFile(const std::string& path, const ConfigData& config)
{
    // A name the length field cannot describe is refused before the file is touched.
    if (config.defaultTemplate.size() > std::numeric_limits<std::uint32_t>::max())
        return WriteResult::ShortWrite;
    const std::vector<std::uint8_t> bytes = SerializeConfig(config);
    return WriteFileAtomically(path, bytes.data(), bytes.size());
}
