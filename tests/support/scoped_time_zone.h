// A time zone set for the length of a scope, for tests of local-time arithmetic.
#pragma once

#include <optional>
#include <string>

/// Sets TZ (and tzset()) to zone while it lives; puts back the TZ it found,
/// or none, when it goes. Use() changes the zone within the scope.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

    static void Use(const char* zone);

private:
    std::optional<std::string> m_previous;
};
