// Process-wide state set for one scope and put back afterwards: environment variables and the umask.
#include "tests/support/scoped_env.h"

#include <cstdlib>
#include <sys/stat.h>

namespace {

void SetOrUnset(const std::string& name, const std::optional<std::string>& value)
{
    if (value)
        setenv(name.c_str(), value->c_str(), 1);
    else
        unsetenv(name.c_str());
}

}  // namespace

// The old value is read before the new one is set. m_previous is therefore empty exactly when the
// variable was absent, and the destructor then unsets it instead of setting it to an empty string.
ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value) : m_name(std::move(name))
{
    if (const char* old = std::getenv(m_name.c_str()))
        m_previous = old;
    SetOrUnset(m_name, value);
}

ScopedEnv::ScopedEnv(std::string name, const char* value)
    : ScopedEnv(std::move(name), value ? std::optional<std::string>(value) : std::nullopt)
{
}

ScopedEnv::~ScopedEnv()
{
    SetOrUnset(m_name, m_previous);
}

void ScopedEnv::Set(const std::optional<std::string>& value)
{
    SetOrUnset(m_name, value);
}

// umask returns the mask it replaces, so this one call both sets the new mask and keeps the old
// one for the destructor.
ScopedUmask::ScopedUmask(mode_t mask) : m_previous(umask(mask)) {}

ScopedUmask::~ScopedUmask()
{
    umask(m_previous);
}
