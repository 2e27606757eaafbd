// The alarm sound: decaying sine tones described in a text file, rendered to a WAV.
#include "tools/chime.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "tools/source_text.h"

namespace {

constexpr double PI = 3.14159265358979323846;
// A few milliseconds of rise keep each tone from starting with a click.
constexpr double ATTACK_SECONDS = 0.004;

// Reads whitespace-separated numbers and succeeds only if reading stopped at the end of the value:
// "1 x" stops at "x" short of the end and fails, while an empty value succeeds with no numbers and
// is left to the caller's count check.
bool ParseNumbers(std::string_view value, std::vector<double>& numbers)
{
    std::istringstream in{std::string(value)};
    numbers.clear();
    double v = 0;
    while (in >> v)
        numbers.push_back(v);
    return in.eof();
}

// Appends the lowest bytes of value, least significant first: 0x1234 with 2 gives 0x34, 0x12.
void PutLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Appends exactly four characters of the tag, without its terminator.
void PutTag(std::vector<std::uint8_t>& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}

}  // namespace

bool ParseChimeSpec(std::string_view text, ChimeSpec& out, std::string& error)
{
    // The spec is reset first so keys left out keep their defaults; a scalar key given twice keeps
    // its last value, while tones accumulate.
    out = ChimeSpec{};
    const std::vector<std::string_view> lines = SplitLines(text);
    std::vector<double> numbers;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string_view line = TrimSpaces(lines[n]);
        if (line.empty() || line.substr(0, 2) == "//")
            continue;
        std::string_view key, value;
        if (!SplitKeyValue(line, key, value) || !ParseNumbers(value, numbers)) {
            error = LineError(n, "expected \"key: numbers\"");
            return false;
        }
        // Every key but tone must carry one number, so an unknown key is reported as unknown only
        // when it has exactly one number.
        const std::size_t wanted = key == "tone" ? 4 : 1;
        if (numbers.size() != wanted) {
            error = LineError(n, "\"" + std::string(key) + "\" takes " + std::to_string(wanted) + " number(s)");
            return false;
        }
        // The rate is truncated to an int: 22050.9 becomes 22050.
        if (key == "rate")
            out.sampleRate = static_cast<int>(numbers[0]);
        else if (key == "length")
            out.length = numbers[0];
        else if (key == "fade")
            out.fadeOut = numbers[0];
        else if (key == "peak")
            out.peak = numbers[0];
        else if (key == "tone")
            out.tones.push_back(ChimeTone{numbers[0], numbers[1], numbers[2], numbers[3]});
        else {
            error = LineError(n, "unknown key \"" + std::string(key) + "\"");
            return false;
        }
    }
    // Ranges are checked after all lines because fade is compared with length, which may come
    // later in the text; a fade equal to the length is allowed.
    if (out.sampleRate < 8000 || out.sampleRate > 96000 || out.length <= 0 || out.length > 10
        || out.fadeOut < 0 || out.fadeOut > out.length || out.peak <= 0 || out.peak > 1 || out.tones.empty()) {
        error = "rate, length, fade or peak out of range, or no tone";
        return false;
    }
    for (const ChimeTone& tone : out.tones) {
        // Each frequency must stay below half the rate: at 22050 samples a second, under 11025 Hz.
        if (tone.frequency <= 0 || tone.frequency >= out.sampleRate / 2.0 || tone.start < 0 || tone.decay <= 0) {
            error = "a tone has a bad frequency, start or decay";
            return false;
        }
    }
    return true;
}

std::vector<std::int16_t> RenderChime(const ChimeSpec& chime)
{
    // A length of 1.0 s at a rate of 22050 gives 22050 samples.
    const auto count = static_cast<std::size_t>(std::lround(chime.length * chime.sampleRate));
    std::vector<double> mix(count, 0.0);
    for (const ChimeTone& tone : chime.tones) {
        for (std::size_t i = 0; i < count; ++i) {
            const double t = static_cast<double>(i) / chime.sampleRate - tone.start;
            if (t < 0)
                continue;
            // The attack rises linearly: 2 ms into a tone it is 0.5, and from 4 ms on it stays 1.
            const double attack = std::min(1.0, t / ATTACK_SECONDS);
            mix[i] += tone.amplitude * attack * std::exp(-t / tone.decay) * std::sin(2 * PI * tone.frequency * t);
        }
    }
    const auto fadeSamples = static_cast<std::size_t>(std::lround(chime.fadeOut * chime.sampleRate));
    // k counts back from the last sample, which gets factor 0; with 100 fade samples, the sample
    // 50 places before the last is halved.
    for (std::size_t k = 0; k < fadeSamples && k < count; ++k)
        mix[count - 1 - k] *= static_cast<double>(k) / static_cast<double>(fadeSamples);

    double loudest = 0;
    for (double v : mix)
        loudest = std::max(loudest, std::fabs(v));
    // The loudest sample lands at peak times full scale, so with peak at most 1 every sample fits
    // in 16 bits; a silent mix keeps scale 0 instead of dividing by zero.
    const double scale = loudest > 0 ? chime.peak * 32767.0 / loudest : 0;

    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = static_cast<std::int16_t>(std::lround(mix[i] * scale));
    return samples;
}

std::vector<std::uint8_t> EncodeWav(const std::vector<std::int16_t>& samples, int sampleRate)
{
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The RIFF size counts everything after its own field: 36 header bytes plus the data.
    PutLe(out, 36 + dataBytes, 4);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutLe(out, 16, 4);                                     // size of the fmt chunk
    PutLe(out, 1, 2);                                      // PCM
    PutLe(out, 1, 2);                                      // mono
    PutLe(out, static_cast<std::uint32_t>(sampleRate), 4);
    PutLe(out, static_cast<std::uint32_t>(sampleRate) * 2, 4);  // bytes per second
    PutLe(out, 2, 2);                                      // bytes per frame
    PutLe(out, 16, 2);                                     // bits per sample
    PutTag(out, "data");
    PutLe(out, dataBytes, 4);
    for (std::int16_t s : samples)
        PutLe(out, static_cast<std::uint16_t>(s), 2);
    return out;
}
