// Line handling shared by the readers of the text sources under data/.
#include "tools/source_text.h"

#include "common/safe_file.h"

// "a\n\nb" gives "a", "", "b"; a final newline adds no empty line and empty text gives no lines.
std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        // Drops the "\r" of a CRLF ending.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Only spaces and tabs are trimmed, not other whitespace.
std::string_view TrimSpaces(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool SplitKeyValue(std::string_view line, std::string_view& key, std::string_view& value)
{
    // Splits at the first colon, so "title: a: b" gives key "title" and value "a: b".
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return false;
    key = TrimSpaces(line.substr(0, colon));
    value = TrimSpaces(line.substr(colon + 1));
    return true;
}

std::string LineError(std::size_t lineIndex, const std::string& what)
{
    // Converts the zero-based index to the one-based number an editor shows.
    return "line " + std::to_string(lineIndex + 1) + ": " + what;
}

bool ReadTextFile(const std::string& path, std::string& out, std::string& error)
{
    if (ReadWholeFile(path, out))
        return true;
    // The message names the path, since callers report errors against the source.
    error = "cannot read " + path;
    return false;
}
