// The files sync engines keep in a folder they sync: their own temporaries and markers, and their conflict copies.
#include "common/sync_engine_files.h"

#include <fnmatch.h>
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

bool IsEngineConflictCopy(std::string_view name, std::string* original)
{
    // Syncthing puts its mark before the extension: "plan.sync-conflict-...-ABC1234.txt".
    static const std::regex syncthing(R"(^(.+)\.sync-conflict-[0-9]{8}-[0-9]{6}-[A-Z0-9]+(\.[^.]+)?$)");
    // Dropbox and Nextcloud: "plan (conflicted copy 2026-12-16 100400).txt",
    // "plan (Laptop's conflicted copy 2026-12-16).txt".
    static const std::regex conflicted(R"(^(.+?) \([^()]*conflicted copy[^()]*\)(\.[^. ()]+)?$)");
    const std::string plain(name);
    std::smatch match;
    if (!std::regex_match(plain, match, syncthing) && !std::regex_match(plain, match, conflicted))
        return false;
    if (original)
        *original = match.str(1) + match.str(2);
    return true;
}
