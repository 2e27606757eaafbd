// Manager benchmark: a full refresh of N notes (reading, rows, sorting), where its time goes, resident memory, and a search typed a key at a time.
//   manager_bench [--runs R] [N...]    (default 0 1000 10000; each N is measured in a fresh child process, so memory figures stay apart)
// Needs a display; run it through tests/with-desktop.sh (cmake --build BUILD --target run_manager_bench).
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/listctrl.h>
#include <wx/log.h>

#include "bench/bench_app.h"
#include "bench/process_cpu.h"
#include "bench/startup_notes.h"
#include "common/utf16.h"
#include "manager/core/note_list.h"
#include "manager/core/note_search.h"
#include "manager/note_info.h"
#include "manager/notes_manager.h"
#include "tests/support/data_home.h"
#include "tests/support/note_builder.h"
#include "wxcommon/wx_text.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

/// Median milliseconds of runs calls.
double Time(int runs, const std::function<void()>& f)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        f();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return Median(ms);
}

long ResidentKb()
{
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

void Pump()
{
    for (int i = 0; i < 5; ++i) {
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
    }
}

/// Notes with varied titles and dates and the start-up benchmark's body, as a user's directory holds them.
void WriteNotes(const std::string& dir, int count)
{
    fs::create_directories(dir);
    const std::u16string body = Utf8ToUtf16(BenchNoteBodyXml());
    for (int i = 0; i < count; ++i) {
        // Scattered, so that sorting has real work: the index read backwards.
        std::string digits = std::to_string(i);
        std::reverse(digits.begin(), digits.end());
        const std::int32_t created = 1700000000 + (i * 7919) % 100000;
        const NoteBuilder note = NoteBuilder(Utf8ToUtf16("Note " + digits))
                                     .Body(body)
                                     .Times(created, created + 600)
                                     .Alarm(i % 5 == 0 ? 1800000000 : 0);
        char name[32];
        std::snprintf(name, sizeof name, "2025%010d", i);
        if (note.WriteTo(dir + "/" + name) != WriteResult::Ok)
            std::abort();
    }
}

/// The rows as a list control that keeps its own copy of every row would hold them.
double FillPlainList(wxWindow* parent, const NoteEntries& entries)
{
    auto* list = new wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxSize(500, 300), wxLC_REPORT);
    list->InsertColumn(0, "Title");
    list->InsertColumn(1, "Created Date");
    list->InsertColumn(2, "Modified Date");
    const auto start = Clock::now();
    list->Freeze();
    for (size_t i = 0; i < entries.size(); ++i) {
        const NoteEntry& e = *entries[i];
        const long row = list->InsertItem(static_cast<long>(i), ToWx(e.note.title), 0);
        list->SetItem(row, 1, FormatNoteTime(e.note.header.created));
        list->SetItem(row, 2, FormatNoteTime(e.note.header.modified));
        list->SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(&e));
    }
    list->SortItems(
        [](wxIntPtr a, wxIntPtr b, wxIntPtr) {
            return CompareTitles(reinterpret_cast<const NoteEntry*>(a)->note.title,
                                 reinterpret_cast<const NoteEntry*>(b)->note.title);
        },
        0);
    list->Thaw();
    list->Update();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    list->Destroy();
    return ms;
}

int MeasureOne(int count, int runs, bool quiet, int argc, char** argv)
{
    const UserDataHome home;
    setenv("WX_VELLUMO_DATA_DIR", VELLUMO_BINARY_DIR "/share/Vellumo", 1);
    const std::string notes = home.NotesDir();
    WriteNotes(notes, count);

    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
        return 2;
    delete wxLog::SetActiveTarget(new wxLogStderr);
    int status = 0;
    {
        wxEventLoop loop;
        wxEventLoopActivator activate(&loop);
        const long rssBefore = ResidentKb();

        // The Manager as the user has it: its memory is measured before the
        // benchmark keeps entries of its own.
        auto* frame = new NotesManager(nullptr, ID_MANAGER_FRAME, "Vellumo Manager", wxDefaultPosition,
                                       wxSize(600, 450), wxDEFAULT_FRAME_STYLE);
        frame->Show();
        Pump();
        if (frame->GetList()->GetItemCount() != count) {
            std::fprintf(stderr, "listed %ld of %d notes\n", static_cast<long>(frame->GetList()->GetItemCount()), count);
            status = 1;
        }
        const double refreshMs = Time(runs, [&] { frame->RefreshList(wxString()); });
        const double refreshPaintMs = Time(runs, [&] {
            frame->RefreshList(wxString());
            frame->Update();
        });
        Pump();
        const long rssListed = ResidentKb();

        // A search typed into the field, one key at a time: each key filters
        // every note read and shows the rows, the count and the focused note
        // with its matches marked, painted. The first word is in every note's
        // text, the second in some titles.
        const std::string typed = "brak 7";
        // The machine is shared: the CPU time the Manager spent is given
        // beside the time on the clock.
        std::vector<double> keyMs, keyCpuMs;
        for (int run = 0; run < runs; ++run) {
            for (std::size_t n = 1; n <= typed.size(); ++n) {
                const double cpuStart = ProcessCpuMs(getpid());
                const auto start = Clock::now();
                frame->Search(wxString::FromUTF8(typed.substr(0, n)));
                frame->Update();
                keyMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                keyCpuMs.push_back(ProcessCpuMs(getpid()) - cpuStart);
            }
            frame->CloseSearch();
            Pump();
        }
        const double keyMedianMs = keyMs.empty() ? 0 : Median(keyMs);
        const double keyMaxMs = keyMs.empty() ? 0 : *std::max_element(keyMs.begin(), keyMs.end());
        const double keyCpuMedianMs = keyCpuMs.empty() ? 0 : Median(keyCpuMs);

        // The window-free parts, each on its own.
        std::vector<std::string> names;
        const double listMs = Time(runs, [&] {
            names.clear();
            ListNoteFiles(notes, names);
        });
        // The system calls alone: open, read and close of every file, nothing decoded.
        const double rawMs = Time(runs, [&] {
            std::vector<char> buffer(1 << 16);
            for (const std::string& name : names) {
                const int fd = open((notes + "/" + name).c_str(), O_RDONLY);
                while (read(fd, buffer.data(), buffer.size()) > 0) {
                }
                close(fd);
            }
        });
        NotesListing listing;
        const double readMs = Time(runs, [&] { listing = ReadNotesDirectory(notes); });
        const double sortMs = Time(runs, [&] {
            std::reverse(listing.entries.begin(), listing.entries.end());
            SortEntries(listing.entries, COLUMN_TITLE);
        });
        const double dateSortMs = Time(runs, [&] {
            SortEntries(listing.entries, COLUMN_TITLE);
            SortEntries(listing.entries, COLUMN_MODIFIED);
        });
        const double plainMs = FillPlainList(frame, listing.entries);
        // The filter alone, for the widest of the keys: every note matches.
        const NoteSearch widest(typed.substr(0, 1));
        const double filterMs = Time(runs, [&] { MatchingEntries(listing.entries, widest); });
        // The part of reading that keeps each note's text for the search.
        const double searchTextMs = Time(runs, [&] {
            for (const auto& entry : listing.entries)
                entry->searchText = NoteSearchText(entry->note);
        });

        if (!quiet)
            std::printf("%6d notes | refresh %7.1f ms (with paint %7.1f) | listing %5.1f  reading %6.1f "
                        "(open/read/close alone %6.1f)  title sort %5.1f  date sort %5.1f ms | "
                        "plain list control fill %7.1f ms | RSS %6ld kB with the notes listed, %6ld kB before "
                        "the window | search keystroke %5.1f ms median (CPU %5.1f), %5.1f max (filter alone %4.1f; "
                        "the text kept for it at reading %5.1f)\n",
                        count, refreshMs, refreshPaintMs, listMs, readMs, rawMs, sortMs, dateSortMs, plainMs,
                        rssListed, rssBefore, keyMedianMs, keyCpuMedianMs, keyMaxMs, filterMs, searchTextMs);
        listing = NotesListing();
        frame->Destroy();
        Pump();
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    int runs = 5;
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else if ((arg == "--one" || arg == "--warm-up") && i + 1 < argc)
            return MeasureOne(std::atoi(argv[++i]), runs, arg == "--warm-up", 1, argv);
        else
            counts.push_back(std::atoi(arg.c_str()));
    }
    if (counts.empty())
        counts = {0, 1000, 10000};
    // A fresh desktop's first GTK program builds the font caches; a run that
    // measures nothing takes that cost out of the figures.
    counts.insert(counts.begin(), -1);
    int status = 0;
    for (int count : counts) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            const std::string n = std::to_string(count < 0 ? 0 : count);
            const std::string r = std::to_string(runs);
            execl("/proc/self/exe", argv[0], "--runs", r.c_str(), count < 0 ? "--warm-up" : "--one", n.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        int childStatus = 0;
        waitpid(child, &childStatus, 0);
        if (!WIFEXITED(childStatus) || WEXITSTATUS(childStatus) != 0)
            status = 1;
    }
    return status;
}
