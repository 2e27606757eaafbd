// The Manager's backup, restore and export without a window: naming, copying, and reports of what they did.
#include "manager/core/note_transfer.h"

#include <cerrno>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "common/note_file.h"
#include "common/read_file.h"
#include "common/safe_file.h"
#include "manager/core/note_list.h"

std::string BackupStamp(std::time_t when)
{
    std::tm local{};
    // A failing localtime_r gives an empty stamp.
    if (!localtime_r(&when, &local))
        return std::string();
    char text[32];
    // The 14 digits and the terminator fit in 32 bytes; if strftime wrote nothing, length is 0 and
    // the result is empty.
    const std::size_t length = std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local);
    return std::string(text, length);
}

std::string RestoreName(const std::string& name, int k)
{
    // Step 0 tries the name itself, then "abc" becomes "abc_1", "abc_2" and so on.
    return k == 0 ? name : name + "_" + std::to_string(k);
}

std::u16string SafeFileName(const std::u16string& title)
{
    // Each replacement is one unit for one unit, so the length never changes. Surrogate halves
    // (0xD800 and up) fall through untouched, so characters outside the BMP survive.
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
            c = u' ';
            break;
        default:
            if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
                c = u' ';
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

namespace {

enum class Accept { AnyFile, NotesOnly };

// The note test and the copy use one open file, so the file that is judged is the file that is
// copied.
CopyOutcome Copy(const std::string& source, bool followLinks, Accept accept, const std::string& dir,
                 const std::function<std::string(int)>& nameFor)
{
    CopyOutcome outcome;
    outcome.path = source;
    ReadOnlyFile file;
    if (file.Open(source, followLinks) != OpenStatus::Ok) {
        outcome.status = CopyOutcome::SourceUnreadable;
        return outcome;
    }
    if (accept == Accept::NotesOnly) {
        NoteFileHeader header;
        if (!ReadNoteHeader(file, header)) {
            outcome.status = CopyOutcome::NotANote;
            return outcome;
        }
        // ReadNoteHeader has consumed the header bytes; without the rewind the copy would start
        // after them.
        if (!file.Rewind()) {
            outcome.status = CopyOutcome::SourceUnreadable;
            return outcome;
        }
    }

    // WriteUnderFreeName reports only that the write failed; this flag tells a source read error
    // apart from a target failure.
    bool readFailed = false;
    // The callback streams the source in chunks of COPY_CHUNK_SIZE; a read of 0 bytes is end of
    // file, and returning false stops the write.
    const auto copyBytes = [&file, &readFailed](const ByteSink& append) {
        std::vector<char> buffer(COPY_CHUNK_SIZE);
        for (;;) {
            std::size_t got = 0;
            if (!file.ReadSome(buffer.data(), buffer.size(), got)) {
                readFailed = true;
                return false;
            }
            if (got == 0)
                return true;
            if (!append(buffer.data(), got))
                return false;
        }
    };
    std::string name;
    if (WriteUnderFreeName(dir, nameFor, copyBytes, name) != WriteResult::Ok) {
        // After a read error the path stays the source; after a target failure it becomes the
        // first name tried, nameFor(0).
        outcome.status = readFailed ? CopyOutcome::SourceUnreadable : CopyOutcome::TargetFailed;
        if (!readFailed)
            outcome.path = dir + "/" + nameFor(0);
        return outcome;
    }
    outcome.status = CopyOutcome::Copied;
    outcome.path = dir + "/" + name;
    return outcome;
}

}  // namespace

CopyOutcome CopyToFreeName(const std::string& source, bool followLinks, const std::string& dir,
                           const std::function<std::string(int)>& nameFor)
{
    return Copy(source, followLinks, Accept::AnyFile, dir, nameFor);
}

CopyOutcome CopyNoteToFreeName(const std::string& source, bool followLinks, const std::string& dir,
                               const std::function<std::string(int)>& nameFor)
{
    return Copy(source, followLinks, Accept::NotesOnly, dir, nameFor);
}

RestoreReport RestoreFolder(const std::string& folder, const std::string& notesDir)
{
    RestoreReport report;
    std::vector<std::string> names;
    report.opened = ListRestorableFiles(folder, names);
    // listed counts every file offered, whatever later becomes of each copy.
    report.listed = names.size();
    for (const std::string& name : names) {
        // A link is never followed: it could lead anywhere outside the folder.
        const CopyOutcome copy = CopyNoteToFreeName(folder + "/" + name, false, notesDir,
                                                    [&name](int k) { return RestoreName(name, k); });
        switch (copy.status) {
        case CopyOutcome::Copied:
            report.restored.push_back(copy.path);
            break;
        case CopyOutcome::NotANote:
            report.notNotes.push_back(copy.path);
            break;
        case CopyOutcome::SourceUnreadable:
        case CopyOutcome::TargetFailed:
            // Both failure kinds keep the file's name in the folder alongside the path that
            // failed.
            report.failures.push_back({name, copy.path});
            break;
        }
    }
    return report;
}

bool IsEnterableFolder(const std::string& path)
{
    struct stat st {};
    // stat follows links, so a link to a folder qualifies; X_OK on a directory is the permission
    // to enter it.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

BackupReport BackupFiles(const std::vector<std::string>& sources, const std::string& target,
                         const std::string& folderName)
{
    BackupReport report;
    report.folder = target + "/" + folderName;
    // mkdir refuses an existing folder (EEXIST), so a second backup in the same second is reported
    // instead of mixed into the first.
    if (mkdir(report.folder.c_str(), 0700) != 0) {
        report.folderError = errno;
        return report;
    }
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const std::string& source = sources[i];
        // With no '/', rfind gives npos, and npos + 1 wraps to 0, so the whole source becomes the
        // name.
        const std::string name = source.substr(source.rfind('/') + 1);
        // The folder is new: a name is taken only by a second source of that name, which is not copied over it.
        const CopyOutcome copy =
            CopyToFreeName(source, true, report.folder, [&name](int k) { return k == 0 ? name : std::string(); });
        if (copy.status == CopyOutcome::Copied)
            report.written.push_back(copy.path);
        else
            report.failures.push_back({i,
                                       copy.status == CopyOutcome::SourceUnreadable ? TransferFault::SourceUnreadable
                                                                                    : TransferFault::TargetFailed,
                                       copy.path});
    }
    return report;
}

TransferReport ExportPages(const std::vector<std::string>& baseNames, const std::string& folder,
                           const PageMaker& makePage)
{
    TransferReport report;
    for (std::size_t i = 0; i < baseNames.size(); ++i) {
        const std::string& base = baseNames[i];
        std::string html;
        const PageResult made = makePage(i, html);
        if (made == PageResult::BodyUnreadable) {
            // No file was tried for an unreadable body, so the path is left empty.
            report.failures.push_back({i, TransferFault::BodyUnreadable, std::string()});
            continue;
        }
        // firstName serves only the failure reports; the name actually written may carry a suffix.
        const std::string firstName = folder + "/" + ExportFileName(base, 0);
        if (made != PageResult::Ok) {
            report.failures.push_back({i, TransferFault::PageFailed, firstName});
            continue;
        }
        std::string name;
        // html belongs to this pass of the loop, so only one page is held in memory at a time.
        if (WriteUnderFreeName(folder, [&base](int k) { return ExportFileName(base, k); }, html.data(), html.size(),
                               name) == WriteResult::Ok)
            report.written.push_back(folder + "/" + name);
        else
            report.failures.push_back({i, TransferFault::TargetFailed, firstName});
    }
    return report;
}
