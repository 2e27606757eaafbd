// Reading note bodies of 1, 4 and 16 MiB that are mostly text: the body loader alone, and from the note file's bytes on.
// Figures free of the allocator's fresh mappings (see Report) come from a run with
//   GLIBC_TUNABLES=glibc.malloc.mmap_threshold=1073741824:glibc.malloc.trim_threshold=4294967296
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include <sys/resource.h>

#include <wx/init.h>
#include <wx/richtext/richtextbuffer.h>

#include "common/note_file.h"
#include "common/utf16.h"
#include "wxcommon/rich_text_body.h"
#include "wxcommon/wx_text.h"

namespace {

enum Shape {
    ONE_TEXT,  ///< one text element holding every line, as a long paste can leave it
    PARAGRAPHS,  ///< one paragraph per line, as the program writes a typed body
};

/// A body of about `size` bytes of UTF-8 rich-text XML, nearly all of it text.
std::string BodyXml(Shape shape, std::size_t size)
{
    const std::string line = "Milk, bread &amp; eggs; caf\xC3\xA9 au lait &lt;2 l&gt;, and the quick brown fox again.";
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<richtext version=\"1.0.0.0\" xmlns=\"http://www.wxwidgets.org\">\n"
                      "  <paragraphlayout textcolor=\"#000000\" fontpointsize=\"10\" fontfamily=\"70\" "
                      "fontstyle=\"90\" fontweight=\"90\" fontunderlined=\"0\" fontface=\"Verdana\">\n";
    xml.reserve(size + 256);
    if (shape == ONE_TEXT) {
        xml += "    <paragraph>\n      <text>";
        while (xml.size() < size)
            xml += line + "\n";
        xml += "end</text>\n    </paragraph>\n";
    } else {
        while (xml.size() < size)
            xml += "    <paragraph>\n      <text>" + line + "</text>\n    </paragraph>\n";
    }
    xml += "  </paragraphlayout>\n</richtext>\n";
    return xml;
}

std::size_t MiB(const benchmark::State& state)
{
    return static_cast<std::size_t>(state.range(1)) << 20;
}

/// The process's minor page faults and user CPU time so far.
struct Usage {
    long faults;
    double userMs;
};

Usage UsageNow()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return Usage{usage.ru_minflt, usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3};
}

/// Per load: bytes read, and the page faults and user time behind the wall time.
/// A text of millions of characters is held as wchar_t strings of tens of MB,
/// which glibc maps afresh for each load, so the kernel's time to fault their
/// pages in can outweigh the loader's own work.
void Report(benchmark::State& state, const Usage& before, std::size_t bytes)
{
    const Usage after = UsageNow();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["faults"] =
        benchmark::Counter(static_cast<double>(after.faults - before.faults), benchmark::Counter::kAvgIterations);
    state.counters["user_ms"] = benchmark::Counter(after.userMs - before.userMs, benchmark::Counter::kAvgIterations);
}

void BM_LoadBody(benchmark::State& state)
{
    const std::string utf8 = BodyXml(static_cast<Shape>(state.range(0)), MiB(state));
    const wxString xml = wxString::FromUTF8(utf8.data(), utf8.size());
    const Usage before = UsageNow();
    for (auto _ : state) {
        wxRichTextBuffer buffer;
        if (!LoadRichTextBody(buffer, xml) || buffer.GetOwnRange().GetLength() < 1000) {
            state.SkipWithError("the body was not read");
            break;
        }
    }
    Report(state, before, utf8.size());
}

// The whole way a body takes when a note or the Manager's preview opens: the
// file's bytes parsed, the UTF-16 text made a wxString, the XML read.
void BM_LoadBodyFromNoteFile(benchmark::State& state)
{
    NoteFile note;
    note.title = u"Long";
    note.body = Utf8ToUtf16(BodyXml(static_cast<Shape>(state.range(0)), MiB(state)));
    const std::vector<std::uint8_t> bytes = SerializeNoteFile(note);
    const Usage before = UsageNow();
    for (auto _ : state) {
        NoteFile read;
        wxRichTextBuffer buffer;
        if (!ParseNoteFile(bytes.data(), bytes.size(), read) || !LoadRichTextBody(buffer, ToWx(read.body)) ||
            buffer.GetOwnRange().GetLength() < 1000) {
            state.SkipWithError("the body was not read");
            break;
        }
    }
    Report(state, before, bytes.size());
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"shape", "MiB"})->Unit(benchmark::kMillisecond)->UseRealTime();
    for (const Shape shape : {ONE_TEXT, PARAGRAPHS}) {
        for (const int mib : {1, 4, 16})
            b->Args({shape, mib});
    }
}

BENCHMARK(BM_LoadBody)->Apply(Sizes);
BENCHMARK(BM_LoadBodyFromNoteFile)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv)
{
    // wx's base and the rich-text module, which maps element names to objects; no display.
    wxInitializer toolkit;
    if (!toolkit.IsOk())
        return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
