// The user data directory of both programs: private folders, cleared of interrupted saves.
#include "common/user_data_dir.h"

#include <cerrno>
#include <sys/stat.h>

#include "common/data_layout.h"
#include "common/safe_file.h"

namespace {

bool IsDirectory(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool MakePrivateDirectories(const std::string& path)
{
    if (path.empty())
        return false;
    // Walks down from the top, so each directory exists before its child is made.
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string part = path.substr(0, end);
        // The umask can only take bits away from 0700: private either way.
        // A failure is fine where a directory is already there (EEXIST, or
        // EACCES for a parent the user may enter but not change).
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST && !IsDirectory(part))
            return false;
        if (end == std::string::npos)
            break;
    }
    return IsDirectory(path);
}

void PrepareUserDataDir(const std::string& dataDir)
{
    for (const char* folder : {NOTES_FOLDER, TEMPLATES_FOLDER}) {
        const std::string path = dataDir + "/" + folder;
        MakePrivateDirectories(path);
        RemoveAbandonedTemporaries(path);
    }
    RemoveAbandonedTemporaries(dataDir, CONFIG_FILE);
}
