// Line handling shared by the readers of the text sources under data/.
#pragma once

#include <string>
#include <string_view>
#include <vector>

/// The lines of a text, without their "\n" or "\r\n" ends.
std::vector<std::string_view> SplitLines(std::string_view text);

std::string_view TrimSpaces(std::string_view s);

/// "key: value" with both parts trimmed; false when there is no colon.
bool SplitKeyValue(std::string_view line, std::string_view& key, std::string_view& value);

/// "line N: what" for error messages.
std::string LineError(std::size_t lineIndex, const std::string& what);

/// Reads a whole text file; false (and a message) if it cannot be read.
bool ReadTextFile(const std::string& path, std::string& out, std::string& error);
