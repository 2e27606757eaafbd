// A private home for one test or one run: HOME and the XDG base directories in a temporary directory.
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

/// While it lives, HOME, XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME and
/// XDG_RUNTIME_DIR (mode 0700) point into a new temporary directory, laid out
/// as a login's are; nothing a test or a program it starts writes can reach a
/// real user's files. The variables are put back, then the directory removed.
class UserDataHome {
public:
    explicit UserDataHome(const std::filesystem::path& parent = std::filesystem::temp_directory_path());

    /// $HOME: the temporary directory itself; also the place for a test's own files.
    const std::string& Root() const { return m_dir.Path(); }
    std::string File(const std::string& name) const { return m_dir.File(name); }
    std::string DataHome() const { return Root() + "/.local/share"; }
    std::string ConfigHome() const { return Root() + "/.config"; }
    std::string RuntimeDir() const { return Root() + "/run"; }
    /// The programs' per-user data directory, $XDG_DATA_HOME/Vellumo (not made).
    std::string UserDir() const { return DataHome() + "/Vellumo"; }
    std::string NotesDir() const { return UserDir() + "/notes"; }

private:
    TempDir m_dir;
    ScopedEnv m_home, m_data, m_config, m_cache, m_runtime;
};
