// Process-wide state set for one scope and put back afterwards: environment variables and the umask.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

/// Sets (or, given no value, unsets) one environment variable while it lives;
/// puts back the value it found, or removes the variable if there was none.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::optional<std::string>& value);
    /// value nullptr unsets the variable.
    ScopedEnv(std::string name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    /// Changes the value within the scope; what the destructor puts back stays the original.
    void Set(const std::optional<std::string>& value);

private:
    std::string m_name;
    std::optional<std::string> m_previous;
};

/// Sets the process umask for one scope.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask);
    ~ScopedUmask();
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t m_previous;
};
