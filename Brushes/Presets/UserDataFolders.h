#pragma once
// The per-user data folders in which the colour code finds its files: this version's, and the one
// the previous major version used, from which some files are taken over once.

#include <QtCore/QString>

// The previous version's data folder relative to the user's roaming profile (a setting).
inline constexpr const char* kLegacyUserDataRelativeFolder = "Roaming/Quillstead/Quillstead/8.0";

// The application's per-user data folder (a setting of the application, omPerUserDataFolder), without
// a trailing separator; empty when the system names no data location.
QString userDataFolder();

// userDataFolder cut before its first "Roaming" (exact case), followed by
// kLegacyUserDataRelativeFolder. A folder without "Roaming" (every folder on Linux, where there is no
// roaming profile) whose last name is this version's number ("9.0") gives the same folder under the
// previous version's number ("8.0"), where the previous version kept its data; any other folder
// without "Roaming" is kept whole and followed by the relative folder. A '/' joins the parts when
// the kept part does not end with a separator. Empty when userDataFolder is empty.
QString legacyUserDataFolder();
