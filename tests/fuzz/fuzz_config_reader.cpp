// libFuzzer target: any bytes through the settings parser; whatever it accepts must survive a write and a re-read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/config_file.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool Same(const ConfigData& a, const ConfigData& b)
{
    return a.buttonsVisible == b.buttonsVisible && a.keepTransparency == b.keepTransparency &&
           a.defaultTemplate == b.defaultTemplate;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ConfigData untouched;
    untouched.buttonsVisible = true;
    untouched.defaultTemplate = u"untouched";
    ConfigData config = untouched;
    if (ParseConfig(data, size, config) != ConfigReadResult::Ok) {
        Check(Same(config, untouched));
        return 0;
    }

    // Written back: the current signature, the two known flag bits, zeroed
    // reserved bytes, and the name exactly as it stood in the input.
    const std::vector<std::uint8_t> image = SerializeConfig(config);
    const std::size_t nameBytes = 2 * config.defaultTemplate.size();
    Check(image.size() == CONFIG_HEADER_SIZE + nameBytes && image.size() <= size);
    Check(image[4] == (data[4] & 0x03));
    Check(std::memcmp(image.data() + 16, data + 16, 4 + nameBytes) == 0);

    ConfigData again;
    Check(ParseConfig(image.data(), image.size(), again) == ConfigReadResult::Ok);
    Check(Same(again, config));
    Check(SerializeConfig(again) == image);
    return 0;
}
