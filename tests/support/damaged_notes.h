// Damaged and hostile note files, written into a directory for table tests of every reader.
#pragma once

#include <string>
#include <vector>

/// One entry of the corpus and what a reader must make of it.
struct DamagedNote {
    std::string name;     ///< its name in the directory; none is hidden
    bool headerReadable;  ///< a whole note: ReadNoteFile gives Ok and both programs list it
    bool bodyReadable;    ///< its body is rich text whose text a note shows; false for a
                          ///< readable header means the note still opens, with an empty body
};

/// Writes the corpus into dir, an existing directory, and returns its entries.
/// It holds one valid note, "valid", that the rest are made from: truncations
/// at every offset of the header, bad text lengths, unpaired UTF-16 surrogates,
/// bad and hostile body XML, and things that are no regular file (a directory,
/// a FIFO, symbolic links, a file of mode 000). The mode 000 file counts as
/// unreadable: read the corpus under FileModesEnforced, or root reads it.
std::vector<DamagedNote> WriteDamagedNotes(const std::string& dir);
