// The data folders both programs share: the names of their parts, and which files of a folder are notes.
#include "common/data_layout.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

#include "common/sync_engine_files.h"

namespace {

bool IsRegularFile(const std::string& dir, const dirent* e, bool followLinks)
{
    if (e->d_type == DT_REG)
        return true;
    // Links and file systems that do not report types: ask.
    if ((e->d_type != DT_LNK || !followLinks) && e->d_type != DT_UNKNOWN)
        return false;
    const std::string path = dir + "/" + e->d_name;
    struct stat st {};
    return (followLinks ? stat(path.c_str(), &st) : lstat(path.c_str(), &st)) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool IsNoteFileName(std::string_view name)
{
    return !name.empty() && name.front() != '.' && !IsSyncEngineFile(name);
}

bool ListPlainFiles(const std::string& dir, bool followLinks, std::vector<std::string>& names)
{
    DIR* d = opendir(dir.c_str());
    if (!d)
        return false;
    while (const dirent* e = readdir(d)) {
        if (IsNoteFileName(e->d_name) && IsRegularFile(dir, e, followLinks))
            names.emplace_back(e->d_name);
    }
    closedir(d);
    return true;
}

bool ListNoteFiles(const std::string& dir, std::vector<std::string>& names)
{
    std::vector<std::string> found;
    if (!ListPlainFiles(dir, true, found))
        return false;
    std::sort(found.begin(), found.end());
    names.insert(names.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    return true;
}
