#pragma once
// The program's diagnostic log front end: category-filtered messages handed to the log writer that
// logging installs (Base/Logging.h). A message is written only while logging is enabled, a writer is
// installed and its category is enabled by the environment variable QSP_LOGGING_CATEGORIES.
//
// The flag and the writer are process-wide and change only when logging is installed and shut down;
// the writer serialises its own output.

#include <cstdarg>

class omLogWriter;

// Whether QSP_LOGGING_CATEGORIES is set and contains "all" or the category's name (a plain,
// case-sensitive substring test: "autosave.io,colors.history.io" enables both categories, and every
// category whose name occurs in that text). Read from the environment at every call.
bool omLogCategoryEnabled(const char* category);

// One message (om formats, Base/StringFormat.h; the format supplies the line end) in a category.
void omLog(const char* category, const char* format, ...);
void omLogW(const char* category, const char16_t* format, ...);

void omEnableLogging();
void omDisableLogging();
// Installs the writer (null: none).
void omSetLogWriter(omLogWriter* writer);

// Fills the foundation's log services (Base/LogServices.h) with this front end and with the
// placement of the user preference file, so that installLogging reaches them. Called once at
// start-up, before logging is installed.
void omInstallLogServices();
