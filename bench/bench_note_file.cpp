// Reading and writing a 2 KiB note file: the file work behind every note load and save.
#include <benchmark/benchmark.h>

#include <string>

#include "common/note_file.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr std::size_t FILE_SIZE = 2048;

/// A title and a rich-text body that fill exactly FILE_SIZE bytes.
NoteFile TwoKiBNote()
{
    NoteFile note;
    note.title = u"Shopping list";
    const std::u16string paragraph = u"<paragraph><text>Milk, bread, eggs \u00e9t\u00e9</text></paragraph>\n";
    const std::size_t bodyUnits = (FILE_SIZE - NOTE_HEADER_SIZE) / 2 - note.title.size();
    while (note.body.size() < bodyUnits)
        note.body += paragraph;
    note.body.resize(bodyUnits);
    return note;
}

void BM_ReadNoteFile(benchmark::State& state)
{
    TempDir dir;  // under $TMPDIR: the write benchmark's fsyncs measure that file system
    const std::string path = dir.File("20240101120000");
    NoteFile written = TwoKiBNote();
    if (WriteNoteFile(path, written) != WriteResult::Ok) {
        state.SkipWithError("cannot write the note to read");
        return;
    }
    for (auto _ : state) {
        NoteFile note;
        if (ReadNoteFile(path, note) != NoteReadResult::Ok) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(note);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FILE_SIZE));
}
BENCHMARK(BM_ReadNoteFile);

// Each write flushes the file and its directory, so wall time is what counts.
void BM_WriteNoteFile(benchmark::State& state)
{
    TempDir dir;  // under $TMPDIR: the write benchmark's fsyncs measure that file system
    const std::string path = dir.File("20240101120000");
    NoteFile note = TwoKiBNote();
    for (auto _ : state) {
        if (WriteNoteFile(path, note) != WriteResult::Ok) {
            state.SkipWithError("write failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FILE_SIZE));
}
BENCHMARK(BM_WriteNoteFile)->UseRealTime();

}  // namespace
