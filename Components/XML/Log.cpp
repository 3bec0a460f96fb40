/*
 * Both message functions ask writerFor first and drop the message when it answers null. That gate
 * combines two process-wide atomics with a look at the environment. omInstallLogServices puts the
 * switch, the writer setter and the folder placement into the foundation's table, so that code
 * there reaches them through function pointers.
 */
#include "XML/Log.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "Base/LogServices.h"
#include "Base/Logging.h"
#include "Platform/ShellFolders.h"
#include "XML/UserPreferenceFile.h"

namespace {

std::atomic<bool> g_enabled{false};
std::atomic<omLogWriter*> g_writer{nullptr};

// The writer when this category is to be written now, else null.
omLogWriter* writerFor(const char* category) {
    // The flag publishes no other data, so relaxed order is enough. Testing it first spares the
    // environment lookup while logging is off.
    if (!g_enabled.load(std::memory_order_relaxed)) {
        return nullptr;
    }
    // Acquire pairs with the release store in omSetLogWriter: a thread that sees the pointer also
    // sees everything written to the writer before it was installed.
    omLogWriter* writer = g_writer.load(std::memory_order_acquire);
    return writer != nullptr && omLogCategoryEnabled(category) ? writer : nullptr;
}

// The settings layer's answer to logging's request: the user preference file in the per-user data
// folder. That folder is named by a path below the application-data folder; a folder elsewhere is
// not a preference folder.
bool placePreferenceFolder(const omString::IString& folder) {
    omString::IString root;
    if (!omWinGetSpecialFolderPath(CSIDL_APPDATA, omString::IString(), root, false)) {
        return false;
    }
    // The closing slash keeps siblings out: with root "/data", the folder "/database/x" is
    // refused, while "/data/a/b" is cut to "a/b". The root itself is refused too, as nothing would
    // remain.
    if (!root.isEmpty() && root.charAt(root.length() - 1) != u'/') {
        root.append(u'/');
    }
    if (folder.length() <= root.length() || folder.substr(0, root.length()) != root) {
        return false;
    }
    omUserPreferenceIO io;
    return io.setFolder(omOS::Filename(folder.substr(root.length())));
}

}  // namespace

bool omLogCategoryEnabled(const char* category) {
    const char* categories = std::getenv("QSP_LOGGING_CATEGORIES");
    if (categories == nullptr) {
        return false;
    }
    // A null category passes only through "all".
    return std::strstr(categories, "all") != nullptr ||
           (category != nullptr && std::strstr(categories, category) != nullptr);
}

void omLog(const char* category, const char* format, ...) {
    if (omLogWriter* writer = writerFor(category)) {
        va_list args;
        va_start(args, format);
        writer->write(category, format, args);
        va_end(args);
    }
}

void omLogW(const char* category, const char16_t* format, ...) {
    if (omLogWriter* writer = writerFor(category)) {
        va_list args;
        va_start(args, format);
        writer->write(category, format, args);
        va_end(args);
    }
}

void omEnableLogging() {
    g_enabled.store(true, std::memory_order_relaxed);
}

void omDisableLogging() {
    g_enabled.store(false, std::memory_order_relaxed);
}

// Does not wait for messages under way: a thread may still be using the previous writer, which
// must outlive such calls.
void omSetLogWriter(omLogWriter* writer) {
    g_writer.store(writer, std::memory_order_release);
}

void omInstallLogServices() {
    omLogServices& services = omLogServicesTable();
    services.setEnabled = [](bool enabled) { enabled ? omEnableLogging() : omDisableLogging(); };
    services.setWriter = omSetLogWriter;
    services.placePreferenceFolder = placePreferenceFolder;
}
