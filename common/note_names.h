// File names of new notes: the local time of the first write, made unique.
#pragma once

#include <ctime>
#include <functional>
#include <string>

/// "%Y%m%d%H%M%S" of a local broken-down time: 14 digits.
std::string FormatNoteTimestamp(const std::tm& local);

/// The 14-digit name of the given moment; when taken(name) is true for it,
/// the same name followed by "-2", "-3", ... until one is free.
std::string MakeUniqueNoteName(std::time_t when, const std::function<bool(const std::string&)>& taken);

/// The k-th (from 0) of the names MakeUniqueNoteName would try for the moment
/// when, leaving out those reserved(name) says are spoken for: for a writer
/// that itself passes over names taken on disk (WriteUnderFreeName).
std::string NoteNameCandidate(std::time_t when, int k, const std::function<bool(const std::string&)>& reserved);
