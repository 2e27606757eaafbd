// The files sync engines keep in a folder they sync: their own temporaries and markers, and their conflict copies.
#include "common/sync_engine_files.h"

#include <ctime>
#include <fnmatch.h>
#include <limits>
#include <regex>

namespace {

/// Shell patterns (fnmatch) of the engines' own entries.
constexpr const char* ENGINE_PATTERNS[] = {
    // Syncthing: the folder marker, the ignore list, the old versions, and the
    // temporaries a transfer writes before renaming them into place.
    ".stfolder",
    ".stignore",
    ".stversions",
    ".syncthing.*.tmp",
    "~syncthing~*.tmp",
    // Nextcloud and ownCloud: the client's log and journal databases (with
    // their -wal and -shm files), partly downloaded files, and lock files.
    ".owncloudsync.log",
    ".sync_*.db*",
    "*.part",
    ".~lock.*",
    // Dropbox: its markers, attributes and cache.
    ".dropbox*",
};

}  // namespace

bool IsSyncEngineFile(std::string_view name)
{
    const std::string plain(name);
    for (const char* pattern : ENGINE_PATTERNS) {
        // No FNM_PERIOD: a pattern that starts with "*" matches hidden names too.
        if (fnmatch(pattern, plain.c_str(), 0) == 0)
            return true;
    }
    return false;
}

namespace {

/// Syncthing puts its mark before the extension: "plan.sync-conflict-20261216-100400-ABC1234.txt".
/// Groups: name, date, time, extension.
bool MatchSyncthingCopy(const std::string& name, std::smatch& match)
{
    static const std::regex syncthing(R"(^(.+)\.sync-conflict-([0-9]{8})-([0-9]{6})-[A-Z0-9]+(\.[^.]+)?$)");
    return std::regex_match(name, match, syncthing);
}

int Digits(const std::string& text, std::size_t at, std::size_t count)
{
    return std::stoi(text.substr(at, count));
}

}  // namespace

bool IsEngineConflictCopy(std::string_view name, std::string* original)
{
    // Dropbox and Nextcloud: "plan (conflicted copy 2026-12-16 100400).txt",
    // "plan (Laptop's conflicted copy 2026-12-16).txt".
    static const std::regex conflicted(R"(^(.+?) \([^()]*conflicted copy[^()]*\)(\.[^. ()]+)?$)");
    const std::string plain(name);
    std::smatch match;
    if (MatchSyncthingCopy(plain, match)) {
        if (original)
            *original = match.str(1) + match.str(4);
        return true;
    }
    if (!std::regex_match(plain, match, conflicted))
        return false;
    if (original)
        *original = match.str(1) + match.str(2);
    return true;
}

std::optional<std::int32_t> EngineConflictTime(std::string_view name)
{
    const std::string plain(name);
    std::smatch match;
    if (!MatchSyncthingCopy(plain, match))
        return std::nullopt;
    const std::string date = match.str(2);
    const std::string time = match.str(3);
    std::tm fields{};
    fields.tm_year = Digits(date, 0, 4) - 1900;
    fields.tm_mon = Digits(date, 4, 2) - 1;
    fields.tm_mday = Digits(date, 6, 2);
    fields.tm_hour = Digits(time, 0, 2);
    fields.tm_min = Digits(time, 2, 2);
    fields.tm_sec = Digits(time, 4, 2);
    fields.tm_isdst = -1;
    const std::tm asked = fields;
    const std::time_t when = std::mktime(&fields);
    // mktime carries what is out of range into the next field (31 June is
    // 1 July): such a name holds no date.
    if (when == static_cast<std::time_t>(-1) || fields.tm_year != asked.tm_year || fields.tm_mon != asked.tm_mon ||
        fields.tm_mday != asked.tm_mday || asked.tm_hour > 23 || asked.tm_min > 59 || asked.tm_sec > 60)
        return std::nullopt;
    if (when < std::numeric_limits<std::int32_t>::min() || when > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(when);
}
