// A private home for one test or one run: HOME and the XDG base directories in a temporary directory.
#include "tests/support/data_home.h"

namespace fs = std::filesystem;

UserDataHome::UserDataHome(const fs::path& parent)
    : m_dir(parent),
      m_home("HOME", Root()),
      m_data("XDG_DATA_HOME", DataHome()),
      m_config("XDG_CONFIG_HOME", ConfigHome()),
      m_cache("XDG_CACHE_HOME", Root() + "/.cache"),
      m_runtime("XDG_RUNTIME_DIR", RuntimeDir())
{
    for (const std::string& dir : {DataHome(), ConfigHome(), Root() + "/.cache", RuntimeDir()})
        fs::create_directories(dir);
    // Sockets and locks live there; GLib and the programs want it private.
    fs::permissions(RuntimeDir(), fs::perms::owner_all);
}
