#include "XML/Help.h"

#include <memory>

#include "Platform/Web.h"

using omString::IString;

namespace {

// The pages of the help topics: settings of the product, on its web site and its online help site.
struct HelpPage {
    const char16_t* key;
    const char16_t* address;
};

constexpr const char16_t* kHomePage = u"https://quillstead.org/";

constexpr HelpPage kHelpPages[] = {
    {u"blog", u"https://quillstead.org/blog/"},
    {TpHelp::kApplicationHelpDocument, u"https://help.quillstead.org/"},
    {u"free brushes", u"https://quillstead.org/extras/"},
    {TpHelp::kFlipbookHelp, u"https://quillstead.org/flipbook-help/"},
};

}  // namespace

IString TpHelp::linkForTopic(const IString& key) {
    for (const HelpPage& page : kHelpPages) {
        if (key == IString(page.key)) {
            return IString(page.address);
        }
    }
    return IString(kHomePage);
}

bool TpHelp::openTopic(const IString& key) {
    return openURL(linkForTopic(key));
}

bool TpHelp::openURL(const IString& address) {
    std::unique_ptr<omWeb> web(omWeb::create(address));
    return web != nullptr && web->openInBrowser();
}
