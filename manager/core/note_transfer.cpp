// Naming and copying rules of the Manager's backup, restore and export, without a window.
#include "manager/core/note_transfer.h"

#include "common/read_file.h"
#include "common/safe_file.h"
#include "manager/core/note_list.h"

std::string BackupStamp(std::time_t when)
{
    std::tm local{};
    if (!localtime_r(&when, &local))
        return std::string();
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local);
    return std::string(text, length);
}

std::string RestoreName(const std::string& name, int k)
{
    return k == 0 ? name : name + "_" + std::to_string(k);
}

std::u16string SafeFileName(const std::u16string& title)
{
    std::u16string safe = title;
    for (char16_t& c : safe) {
        switch (c) {
        case u'*':
        case u'?':
        case u'\\':
        case u'/':
        case u':':
        case u'"':
        case u'<':
        case u'>':
        case u'|':
        case u'\0':
            c = u' ';
            break;
        default:
            break;
        }
    }
    return safe;
}

std::string ExportFileName(const std::string& base, int k)
{
    return k == 0 ? base + ".html" : base + "_" + std::to_string(k) + ".html";
}

bool ListRestorableFiles(const std::string& dir, std::vector<std::string>& names)
{
    // A link is never followed: it could lead anywhere outside the folder.
    return ListPlainFiles(dir, false, names);
}

CopyOutcome CopyToFreeName(const std::string& source, bool followLinks, const std::string& dir,
                           const std::function<std::string(int)>& nameFor)
{
    CopyOutcome outcome;
    std::string bytes;
    {
        ReadOnlyFile file;
        if (file.Open(source, followLinks) != OpenStatus::Ok || !file.ReadToEnd(bytes)) {
            outcome.status = CopyOutcome::SourceUnreadable;
            outcome.path = source;
            return outcome;
        }
    }
    std::string name;
    if (WriteUnderFreeName(dir, nameFor, bytes.data(), bytes.size(), name) != WriteResult::Ok) {
        outcome.status = CopyOutcome::TargetFailed;
        outcome.path = dir + "/" + nameFor(0);
        return outcome;
    }
    outcome.status = CopyOutcome::Copied;
    outcome.path = dir + "/" + name;
    return outcome;
}
