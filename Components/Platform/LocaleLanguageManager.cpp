/*
 * Names the user-interface language for callers that need it as text. A request passes from
 * omGetLanguageCode or omGetLocaleTag to the shared manager in g_manager, which asks the
 * application's locale manager and runs its installer first when none is set. The tag is fetched
 * again at each call, so nothing here goes stale when the language changes.
 */
#include "Platform/LocaleLanguageManager.h"

#include <cstring>
#include <iterator>

#include "Platform/LocaleManager.h"

namespace {

struct ShortCode {
    const char* tag;
    const char* code;
};
// Compared whole and with exact case; a tag not listed, such as "en-GB" or an empty one, gives
// "en" in the short form.
constexpr ShortCode kShortCodes[] = {
    {"ja-JP", "ja"},    {"fr-FR", "fr"},    {"de-DE", "de"}, {"zh-CN", "zh-cn"},
    {"zh-HK", "zh-tw"}, {"zh-TW", "zh-tw"}, {"es-ES", "es"}, {"it-IT", "it"},
    {"ko-KR", "ko"},    {"ru-RU", "ru"},    {"pt-BR", "pt"}, {"pt-PT", "pt"},
};

omLocaleLanguageManager* g_manager = nullptr;

}  // namespace

omLocaleLanguageManager::~omLocaleLanguageManager() = default;

omLocaleLanguageManager* omLocaleLanguageManager::instance() {
    if (!g_manager) {
        g_manager = new omWinLocaleLanguageManager;
    }
    return g_manager;
}

omString::IString& omWinLocaleLanguageManager::getLocaleTag(omString::IString& out) {
    if (!omLocaleManager::current && omLocaleManager::applicationInstaller) {
        omLocaleManager::applicationInstaller();
    }
    if (omLocaleManager::current) {
        out = omLocaleManager::current->languageTag();
    } else {
        out = u"en-US";  // no application: the program's own language
    }
    return out;
}

omString::CString omGetLocaleTag(bool shortForm, omLocaleLanguageManager* manager) {
    omString::CString tag("en-US");
    if (!manager) {
        manager = omLocaleLanguageManager::instance();
    }
    if (manager) {
        omString::IString text;
        tag = manager->getLocaleTag(text).asUTF8();
    }
    if (shortForm) {
        const char* code = "en";
        for (const ShortCode& entry : kShortCodes) {
            if (tag == entry.tag) {
                code = entry.code;
                break;
            }
        }
        tag = code;
    }
    return tag;
}

omString::CString omGetLanguageCode() {
    if (!omLocaleLanguageManager::instance()) {
        return "en";
    }
    const omString::CString tag = omGetLocaleTag(false);
    const char* text = tag.c_str();
    while (*text == '-') {
        ++text;
    }
    // For "zh-HK" the length is 2 and the result "zh", unlike the short form "zh-tw". An empty tag
    // gives length 0 and so "en".
    const std::size_t length = std::strcspn(text, "-");
    return length == 0 ? omString::CString("en") : omString::CString(text, static_cast<unsigned>(length));
}
