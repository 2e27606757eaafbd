// What a list row's pictures show, in words: the hidden mark and the alarm, for those who cannot see them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/note_file.h"

/// The words a row's state is told in, translated by the caller.
struct RowStateWords {
    std::u16string hidden;     ///< "hidden"
    std::u16string alarmAt;    ///< "alarm at %s": %s stands for the alarm's time
    std::u16string separator;  ///< between the two, ", "
};

/// The row's state in words: the hidden mark, then the alarm with its time as
/// formatTime gives it (the list's own date format), both when both hold;
/// empty for a shown note without an alarm. An alarm time the file cannot
/// represent (0 or below) is no alarm, as the row's picture has it.
std::u16string RowStateText(const NoteFileHeader& header, const RowStateWords& words,
                            const std::function<std::u16string(std::int32_t)>& formatTime);
