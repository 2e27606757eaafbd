// What a list row's pictures show, in words: the hidden mark and the alarm, for those who cannot see them.
#include "manager/core/row_state.h"

std::u16string RowStateText(const NoteFileHeader& header, const RowStateWords& words,
                            const std::function<std::u16string(std::int32_t)>& formatTime)
{
    std::u16string text;
    if (header.HasFlag(NOTE_FLAG_HIDDEN))
        text = words.hidden;
    if (header.alarmTime > 0) {
        std::u16string alarm = words.alarmAt;
        const std::u16string placeholder = u"%s";
        if (const std::size_t at = alarm.find(placeholder); at != std::u16string::npos)
            alarm.replace(at, placeholder.size(), formatTime(header.alarmTime));
        if (!text.empty())
            text += words.separator;
        text += alarm;
    }
    return text;
}
