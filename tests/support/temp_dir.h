// A temporary directory that lives as long as its owner and is removed with everything in it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

/// A fresh directory (mkdtemp, mode 0700) under parent, removed with its
/// contents when the object goes. VELLUMO_KEEP_TMP=1 in the environment keeps
/// it and names it on stderr, to look at after a failure. Making the directory
/// cannot fail quietly: a test without its directory aborts.
class TempDir {
public:
    explicit TempDir(const std::filesystem::path& parent = std::filesystem::temp_directory_path());
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }
    /// Path() + "/" + name; nothing is made.
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    /// Every entry's name, hidden ones included, in the order the directory lists them.
    std::vector<std::string> Entries() const;

private:
    std::string m_path;
};
