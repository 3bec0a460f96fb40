#pragma once
// The application's locale manager as the tests need it: the stored choice in memory, the languages
// folder a test names, and library loads forwarded to a resource manager and recorded.

#include <string>
#include <vector>

#include "Platform/LocaleManager.h"
#include "Platform/WinResourceManager.h"

class FakeLocaleManager : public omLocaleManager {
public:
    explicit FakeLocaleManager(omWinResourceManager& resources, const omString::IString& folder = u"")
        : m_resources(resources), folder(folder) {}

    bool loadLanguageLibrary(const omString::IString& path) override {
        loaded.emplace_back(path.c_str(), static_cast<std::size_t>(path.length()));
        return m_resources.loadLanguageLibrary(path);
    }
    std::uint16_t storedLanguage() override { return stored; }
    bool setStoredLanguage(std::uint16_t languageId) override {
        stored = languageId;
        ++saves;
        return true;
    }
    omString::IString languagesFolder() override { return folder; }
    void freeLanguageLibrary() override {
        ++frees;
        m_resources.freeLanguageLibrary();
    }

private:
    omWinResourceManager& m_resources;

public:
    omString::IString folder;
    std::uint16_t stored = 0;
    int saves = 0;
    int frees = 0;
    std::vector<std::u16string> loaded;  // paths, in order
};
