// File names of new notes: the local time of the first write, made unique.
#include "common/note_names.h"

std::string FormatNoteTimestamp(const std::tm& local)
{
    char text[64];
    const std::size_t n = std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local);
    return std::string(text, n);
}

std::string MakeUniqueNoteName(std::time_t when, const std::function<bool(const std::string&)>& taken)
{
    std::tm local{};
    if (!localtime_r(&when, &local)) {
        // Only a time beyond the range of a broken-down year gets here.
        const std::time_t epoch = 0;
        localtime_r(&epoch, &local);
    }
    const std::string base = FormatNoteTimestamp(local);
    if (!taken(base))
        return base;
    for (unsigned n = 2;; ++n) {
        std::string name = base + "-" + std::to_string(n);
        if (!taken(name))
            return name;
    }
}
