#pragma once
// The user-interface language as a language tag for the web library, and its short forms.

#include "Base/String.h"

class omLocaleLanguageManager {
public:
    // Fills out with the tag of the user-interface language ("ja-JP") and returns it.
    virtual omString::IString& getLocaleTag(omString::IString& out) = 0;
    virtual ~omLocaleLanguageManager();

    // The process-wide manager (an omWinLocaleLanguageManager), created on first use and never
    // deleted. The first use must not happen on two threads at once.
    static omLocaleLanguageManager* instance();
};

// Asks the application's locale manager (installing it first when none is set) for the tag of the
// current language at every call; "en-US" when the application has no locale manager.
class omWinLocaleLanguageManager : public omLocaleLanguageManager {
public:
    omString::IString& getLocaleTag(omString::IString& out) override;
};

// The manager's tag (the process-wide manager when null) as 8-bit text, "en-US" without a manager.
// The short form is the tag's short code: "ja-JP" "ja", "fr-FR" "fr", "de-DE" "de", "zh-CN" "zh-cn",
// "zh-HK" and "zh-TW" "zh-tw", "es-ES" "es", "it-IT" "it", "ko-KR" "ko", "ru-RU" "ru", "pt-BR" and
// "pt-PT" "pt" (exact letter case), "en" for anything else.
omString::CString omGetLocaleTag(bool shortForm, omLocaleLanguageManager* manager = nullptr);
// The language part of the full tag (its first piece between runs of '-'); "en" when it has none.
omString::CString omGetLanguageCode();
