#pragma once
// The per-user data folders in which the colour code finds its files: this version's, and the one
// the previous major version used, from which some files are taken over once.

#include <QtCore/QString>

// The previous version's data folder relative to the user's roaming profile (a setting).
inline constexpr const char* kLegacyUserDataRelativeFolder = "Roaming/Quillstead/Quillstead/8.0";

// The application's per-user data folder (a setting of the application, omPerUserDataFolder), without
// a trailing separator; empty when the system names no data location.
QString userDataFolder();

// userDataFolder cut before its first "Roaming" (exact case; the whole folder when it holds none),
// followed by kLegacyUserDataRelativeFolder, with a '/' between them when the kept part does not end
// with a separator. Empty when userDataFolder is empty.
QString legacyUserDataFolder();
