// Two versions of one note: what they hold apart from where they are shown, joining them, and the title of a conflict copy.
#include "common/note_versions.h"

#include <cstdio>
#include <ctime>
#include <memory>

#include <xxhash.h>

#include "common/sync_engine_files.h"

namespace {

// The two flag bits that only describe how the window is shown, not what the note holds.
constexpr std::uint8_t SHOWN_FLAGS = NOTE_FLAG_MINIMIZED | NOTE_FLAG_HIDDEN;

} // namespace

std::uint64_t NoteContentHash(const NoteFile& note)
{
    // A copy with every shown-only field zeroed, so two versions differing only in those serialise
    // to the same bytes. Reserved bytes and every other header field still count.
    NoteFileHeader header = note.header;
    header.x = 0;
    header.y = 0;
    header.width = 0;
    header.height = 0;
    header.flags = static_cast<std::uint8_t>(header.flags & ~SHOWN_FLAGS);
    header.modified = 0;
    // The lengths come from the strings, so a stale length in the header cannot change the hash.
    header.titleLength = static_cast<std::int32_t>(note.title.size());
    header.bodyLength = static_cast<std::int32_t>(note.body.size());
    std::uint8_t bytes[NOTE_HEADER_SIZE];
    header.Serialize(bytes);

    // A streaming XXH3 state, freed by the unique_ptr on every return. It hashes the header bytes,
    // then the title's and body's code units in the memory order of char16_t.
    const std::unique_ptr<XXH3_state_t, XXH_errorcode (*)(XXH3_state_t*)> state(XXH3_createState(),
                                                                                 XXH3_freeState);
    XXH3_64bits_reset(state.get());
    XXH3_64bits_update(state.get(), bytes, sizeof bytes);
    XXH3_64bits_update(state.get(), note.title.data(), note.title.size() * sizeof(char16_t));
    XXH3_64bits_update(state.get(), note.body.data(), note.body.size() * sizeof(char16_t));
    return XXH3_64bits_digest(state.get());
}

NoteFile JoinNoteVersions(const NoteFile& content, const NoteFile& shown)
{
    NoteFile joined = content;
    NoteFileHeader& h = joined.header;
    h.x = shown.header.x;
    h.y = shown.header.y;
    h.width = shown.header.width;
    h.height = shown.header.height;
    // The content's other flag bits are kept, and only the shown bits are taken from shown.
    // Content flags 0x06 and shown flags 0x09 give (0x06 & ~0x09) | 0x09 = 0x0F.
    h.flags = static_cast<std::uint8_t>((h.flags & ~SHOWN_FLAGS) | (shown.header.flags & SHOWN_FLAGS));
    return joined;
}

std::u16string ConflictCopyTitle(const std::u16string& title, std::int32_t modified)
{
    // Spelled out rather than taken from the locale: the title is stored in
    // the note and read on other computers.
    static const char* const MONTHS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t when = modified;
    std::tm local{};
    // A time localtime_r cannot convert is shown as the epoch instead.
    if (!localtime_r(&when, &local)) {
        const std::time_t epoch = 0;
        localtime_r(&epoch, &local);
    }
    char text[64];
    std::snprintf(text, sizeof text, "(conflict copy, %d %s %d, %02d:%02d)", local.tm_mday, MONTHS[local.tm_mon],
                  local.tm_year + 1900, local.tm_hour, local.tm_min);
    std::u16string result = title;
    if (!result.empty())
        result += u' ';
    // Every character of the formatted text is ASCII, so widening each byte to char16_t gives the
    // same text in UTF-16.
    for (const char* c = text; *c; ++c)
        result += static_cast<char16_t>(*c);
    return result;
}

std::u16string ShownNoteTitle(const std::u16string& title, std::string_view fileName)
{
    // Only when the file name yields a conflict time is the title decorated; otherwise the stored
    // title is shown unchanged.
    const std::optional<std::int32_t> copied = EngineConflictTime(fileName);
    return copied ? ConflictCopyTitle(title, *copied) : title;
}
