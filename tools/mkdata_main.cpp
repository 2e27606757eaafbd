// vellumo_mkdata: turns one text source under data/ into one delivered file.
//
//   vellumo_mkdata png  SOURCE OUTPUT
//   vellumo_mkdata wav  SOURCE OUTPUT
//   vellumo_mkdata note SOURCE OUTPUT VERSION TIMESTAMP
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "common/note_file.h"
#include "common/safe_file.h"
#include "tools/chime.h"
#include "tools/note_source.h"
#include "tools/pixel_map.h"
#include "tools/png_writer.h"
#include "tools/source_text.h"

namespace {

// Exit status 2 marks a wrong invocation, which callers can tell apart from status 1 for a source
// that failed to convert.
int Usage()
{
    std::cerr << "usage: vellumo_mkdata png SOURCE OUTPUT\n"
                 "       vellumo_mkdata wav SOURCE OUTPUT\n"
                 "       vellumo_mkdata note SOURCE OUTPUT VERSION TIMESTAMP\n";
    return 2;
}

// Prefixes the message with the path at fault (the source for parse errors, the output for write
// errors) and yields exit status 1.
int Fail(const std::string& source, const std::string& message)
{
    std::cerr << source << ": " << message << "\n";
    return 1;
}

bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    // Every WriteResult other than Ok becomes false, so callers can only report a generic "cannot
    // write".
    return WriteFileAtomically(path, bytes.data(), bytes.size()) == WriteResult::Ok;
}

int MakePng(const std::string& source, const std::string& output)
{
    std::string text, error;
    RgbaImage image;
    std::vector<std::uint8_t> png;
    // The steps short-circuit, so each runs only after the previous one succeeded, and the one
    // that failed has filled error, which is reported against the source.
    if (!ReadTextFile(source, text, error) || !ParsePixelMap(text, image, error) || !EncodePng(image, png, error))
        return Fail(source, error);
    if (!WriteBytes(output, png))
        return Fail(output, "cannot write");
    return 0;
}

int MakeWav(const std::string& source, const std::string& output)
{
    std::string text, error;
    ChimeSpec chime;
    if (!ReadTextFile(source, text, error) || !ParseChimeSpec(text, chime, error))
        return Fail(source, error);
    // The sample rate stored with the WAV comes from the parsed spec, the same one used to render
    // the samples.
    if (!WriteBytes(output, EncodeWav(RenderChime(chime), chime.sampleRate)))
        return Fail(output, "cannot write");
    return 0;
}

int MakeNote(const std::string& source, const std::string& output, const std::string& version, const std::string& stamp)
{
    char* end = nullptr;
    // Base-10 parse; end must reach the terminating NUL, so "12x" is refused, and the empty string
    // is refused explicitly because strtoll would leave end on its NUL.
    const long long seconds = std::strtoll(stamp.c_str(), &end, 10);
    // The range 0..INT32_MAX makes the later int32_t cast lossless: "-5" and "2147483648" both
    // fail here.
    if (stamp.empty() || *end != '\0' || seconds < 0 || seconds > INT32_MAX)
        return Fail(source, "bad timestamp \"" + stamp + "\"");

    std::string text, error;
    NoteFile note;
    if (!ReadTextFile(source, text, error)
        || !ParseNoteSource(text, version, static_cast<std::int32_t>(seconds), note, error))
        return Fail(source, error);
    if (WriteNoteFile(output, note) != WriteResult::Ok)
        return Fail(output, "cannot write");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // argv[0] is left out, so args[0] is the subcommand.
    const std::vector<std::string> args(argv + 1, argv + argc);
    // The subcommand and the exact argument count must both match; "png a" with one path falls
    // through to Usage.
    if (args.size() == 3 && args[0] == "png")
        return MakePng(args[1], args[2]);
    if (args.size() == 3 && args[0] == "wav")
        return MakeWav(args[1], args[2]);
    if (args.size() == 5 && args[0] == "note")
        return MakeNote(args[1], args[2], args[3], args[4]);
    return Usage();
}
