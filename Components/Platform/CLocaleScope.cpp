/*
 * Builds a copy of the thread's locale with one category replaced, installs it in the constructor
 * and puts the earlier one back in the destructor; if any step fails, the thread's locale stays as
 * it was.
 */
#include "Platform/CLocaleScope.h"

namespace {

int categoryMask(int category) {
    switch (category) {
        case LC_CTYPE:
            return LC_CTYPE_MASK;
        case LC_NUMERIC:
            return LC_NUMERIC_MASK;
        case LC_TIME:
            return LC_TIME_MASK;
        case LC_COLLATE:
            return LC_COLLATE_MASK;
        case LC_MONETARY:
            return LC_MONETARY_MASK;
        case LC_MESSAGES:
            return LC_MESSAGES_MASK;
        case LC_ALL:
            return LC_ALL_MASK;
        default:
            return 0;
    }
}

}  // namespace

omCLocaleScope::omCLocaleScope(int localeCategory)
    : category(localeCategory), m_savedLocale(uselocale(static_cast<locale_t>(nullptr))) {
    const int mask = categoryMask(category);
    if (mask == 0) {
        return;
    }
    // The thread's locale as it is, with the one category in "C".
    locale_t base = duplocale(m_savedLocale);
    if (!base) {
        return;
    }
    m_scopeLocale = newlocale(mask, "C", base);
    if (!m_scopeLocale) {
        // A failed newlocale leaves base untouched and still owned here; a successful one takes it
        // over.
        freelocale(base);
        return;
    }
    uselocale(m_scopeLocale);
}

omCLocaleScope::~omCLocaleScope() {
    if (m_scopeLocale) {
        // Restored first, since a locale in use must not be freed.
        uselocale(m_savedLocale);
        freelocale(m_scopeLocale);
    }
}
