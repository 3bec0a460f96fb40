#pragma once
// Switches the calling thread to a named locale for one scope with uselocale, and back after.
// The process locale (setlocale) is never touched.

#include <locale.h>

#include <gtest/gtest.h>

class LocaleScope {
public:
    explicit LocaleScope(const char* name) {
        m_locale = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(0));
        if (m_locale) {
            m_previous = uselocale(m_locale);
        }
    }
    ~LocaleScope() {
        if (m_locale) {
            uselocale(m_previous);
            freelocale(m_locale);
        }
    }
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;

    bool active() const { return m_locale != static_cast<locale_t>(0); }

private:
    locale_t m_locale = static_cast<locale_t>(0);
    locale_t m_previous = static_cast<locale_t>(0);
};

// Runs the rest of the test under the locale, or fails when the machine lacks it.
#define QS_USE_LOCALE(name)                                               \
    LocaleScope qsLocaleScope(name);                                      \
    if (!qsLocaleScope.active()) {                                        \
        FAIL() << "locale " << name << " is missing (run scripts/setup)"; \
    }
