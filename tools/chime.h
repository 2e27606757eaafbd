// The alarm sound: decaying sine tones described in a text file, rendered to a WAV.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ChimeTone {
    double frequency = 0;  ///< Hz
    double start = 0;      ///< seconds from the beginning
    double amplitude = 0;  ///< relative to the other tones
    double decay = 0;      ///< seconds for the tone to fall to 1/e
};

struct ChimeSpec {
    int sampleRate = 22050;
    double length = 1.0;  ///< seconds
    double fadeOut = 0;   ///< seconds of linear fade at the end
    double peak = 0.7;    ///< loudest sample as a fraction of full scale
    std::vector<ChimeTone> tones;
};

/// Reads "rate:", "length:", "fade:", "peak:" and any number of
/// "tone: frequency start amplitude decay" lines; "//" starts a comment line.
bool ParseChimeSpec(std::string_view text, ChimeSpec& out, std::string& error);

/// 16-bit mono PCM samples, scaled so the loudest one is at the requested peak.
std::vector<std::int16_t> RenderChime(const ChimeSpec& chime);

/// A canonical 44-byte RIFF/WAVE header followed by the samples, little-endian.
std::vector<std::uint8_t> EncodeWav(const std::vector<std::int16_t>& samples, int sampleRate);
