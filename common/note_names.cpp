// File names of new notes: the local time of the first write, made unique.
#include "common/note_names.h"

std::string FormatNoteTimestamp(const std::tm& local)
{
    char text[64];
    const std::size_t n = std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local);
    return std::string(text, n);
}

namespace {

std::string BaseName(std::time_t when)
{
    std::tm local{};
    if (!localtime_r(&when, &local)) {
        // Only a time beyond the range of a broken-down year gets here.
        const std::time_t epoch = 0;
        localtime_r(&epoch, &local);
    }
    return FormatNoteTimestamp(local);
}

} // namespace

std::string MakeUniqueNoteName(std::time_t when, const std::function<bool(const std::string&)>& taken)
{
    const std::string base = BaseName(when);
    if (!taken(base))
        return base;
    for (unsigned n = 2;; ++n) {
        std::string name = base + "-" + std::to_string(n);
        if (!taken(name))
            return name;
    }
}

std::string NoteNameCandidate(std::time_t when, int k, const std::function<bool(const std::string&)>& reserved)
{
    const std::string base = BaseName(when);
    int left = k;
    for (unsigned n = 1;; ++n) {
        std::string name = n == 1 ? base : base + "-" + std::to_string(n);
        if (reserved(name))
            continue;
        if (left-- == 0)
            return name;
    }
}
