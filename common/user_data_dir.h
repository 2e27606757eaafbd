// The user data directory of both programs: private folders, cleared of interrupted saves.
#pragma once

#include <string>

/// Makes path and every missing directory above it with mode 0700, so that a
/// permissive umask does not open them to others. Directories that exist keep
/// their mode. True when path is a directory afterwards.
bool MakePrivateDirectories(const std::string& path);

/// What a program does with the user data directory at its start: makes it
/// and its folders NOTES_FOLDER and TEMPLATES_FOLDER (data_layout.h) where
/// missing, private to the user, and removes the temporaries of killed saves
/// from the folders and, for CONFIG_FILE, from the directory itself.
void PrepareUserDataDir(const std::string& dataDir);
