#pragma once
// The help and community commands: a topic key names a page of the product's web site or of its
// online help, which opens in the user's default browser. Keys are compared exactly; an unknown key
// opens the web site's home page.

#include "Base/String.h"

class TpHelp {
public:
    // The topic keys that code names (the menus pass others, such as "blog" and "free brushes").
    static constexpr const char16_t* kFlipbookHelp = u"flipbook help";
    static constexpr const char16_t* kApplicationHelpDocument = u"application help document";

    // The web address of the key's page.
    static omString::IString linkForTopic(const omString::IString& key);
    // Opens the key's page; whether the browser was reached.
    static bool openTopic(const omString::IString& key);
    // Opens the address in the default browser (web addresses only); whether that worked.
    static bool openURL(const omString::IString& address);
};
