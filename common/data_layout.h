// The data folders both programs share: the names of their parts, and which files of a folder are notes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

/// The user data directory ($XDG_DATA_HOME/Vellumo) holds the folders
/// NOTES_FOLDER and TEMPLATES_FOLDER and the settings file CONFIG_FILE; the
/// delivered data directory holds TEMPLATES_FOLDER, and in it HELPS_FOLDER.
inline constexpr char NOTES_FOLDER[] = "notes";          ///< one file per note
inline constexpr char TEMPLATES_FOLDER[] = "templates";  ///< the templates new notes start from
inline constexpr char HELPS_FOLDER[] = "helps";          ///< the help notes, inside the delivered templates
inline constexpr char CONFIG_FILE[] = "configs.dat";     ///< the note program's settings

/// Whether a folder entry of this name may hold a note or a template, whatever
/// it is. Hidden names never do: among them are the temporaries of crash-safe
/// saves (".NAME.XXXXXX") and ".", "..". Nor do the files of sync engines
/// (IsSyncEngineFile in sync_engine_files.h), whose conflict copies are notes
/// all the same. The name's extension and case do not matter otherwise:
/// templates and help notes are named by people.
bool IsNoteFileName(std::string_view name);

/// The regular, non-hidden files of dir, in the order the directory yields
/// them; a link to a regular file counts as one only when followLinks is set.
/// False when the directory cannot be opened.
bool ListPlainFiles(const std::string& dir, bool followLinks, std::vector<std::string>& names);

/// The notes (or templates) of a folder, as both programs list them: the
/// files whose names IsNoteFileName accepts that are regular files or links to
/// one, sorted by name (byte order), so that every listing of one folder gives
/// the same order. Folders, devices, pipes and dangling links are left out.
/// False, with names untouched, when the directory cannot be opened.
bool ListNoteFiles(const std::string& dir, std::vector<std::string>& names);
