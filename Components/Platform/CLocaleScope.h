#pragma once
// Puts one category of the calling thread's C locale into the "C" locale for the length of a scope
// (LC_NUMERIC around reading numbers from a file). Other threads are not affected: the scope uses a
// thread locale, never the process-wide setlocale.

#include <locale.h>

class omCLocaleScope {
public:
    explicit omCLocaleScope(int category);
    ~omCLocaleScope();
    omCLocaleScope(const omCLocaleScope&) = delete;
    omCLocaleScope& operator=(const omCLocaleScope&) = delete;

    const int category;

private:
    locale_t m_savedLocale;            // the thread's locale when the scope began
    locale_t m_scopeLocale = nullptr;  // owned; null when the category is unknown
};
