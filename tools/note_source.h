// Templates and help notes from their text sources: header lines, a blank line, the body.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/note_file.h"

/// Reads a note source:
///
///     title: Shopping list
///     paper colour: #C8F0C8
///     text colour: #000000          (optional, black)
///     title colour: #406040         (optional; without it the title colour is
///                                    the mean of paper and text, as the note
///                                    program generates it)
///     opacity: 10                   (optional, 1-10)
///     width: 220                    (optional; also height, x, y)
///
///     # A heading line (bold)
///     - a bullet
///     -                             (an empty bullet)
///     A paragraph; **bold** inside a line.
///
/// Every body line is one paragraph; an empty line is an empty paragraph.
/// Empty lines at the end of the body are dropped. Every "@VERSION@" in the
/// title and body becomes version. created and modified are set to stamp.
bool ParseNoteSource(std::string_view text, const std::string& version, std::int32_t stamp,
                     NoteFile& out, std::string& error);
