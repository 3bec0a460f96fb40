// The open and save dialogs' filters as Qt's dialog gets them: patterns that match without regard to
// letter case, as the platform's filters do.
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "Native/commondlg/FileDialogFilters.h"

namespace {

// The filter string holds description and pattern pairs split by NUL and ended by two, so the two
// pairs here give two name filters.
TEST(FileDialogFilters, PatternsMatchWhateverTheLetterCase) {
    QStringList descriptions;
    const QStringList filters =
        native::nameFilters(u"Image Files\0*.png; *.TIF\0All Files (*.*)\0*.*\0\0", &descriptions);
    ASSERT_EQ(filters.size(), 2);
    // Each letter becomes a two-case set, so ".TIF" turns into ".[tT][iI][fF]".
    EXPECT_EQ(filters[0], QStringLiteral("Image Files (*.[pP][nN][gG] *.[tT][iI][fF])"));
    EXPECT_EQ(descriptions, (QStringList{QStringLiteral("Image Files"), QStringLiteral("All Files (*.*)")}));
    const QStringList patterns = {native::caseInsensitivePattern(QStringLiteral("*.png")),
                                  native::caseInsensitivePattern(QStringLiteral("*.TIF"))};
    struct Case {
        const char* name;
        bool matches;
    } cases[] = {{"a.png", true}, {"B.PNG", true}, {"c.Png", true}, {"scan.tif", true},
                 {"scan.TIF", true}, {"a.jpg", false}, {"png", false}};
    // The match itself is case-sensitive, so any folding must come from the pattern. "png" fails
    // because "*." demands a dot.
    for (const Case& c : cases) {
        bool any = false;
        for (const QString& pattern : patterns) {
            any = any || QRegularExpression::fromWildcard(pattern, Qt::CaseSensitive).match(c.name).hasMatch();
        }
        EXPECT_EQ(any, c.matches) << c.name;
    }
    // Letters already inside a bracket set stay as they are, since a set put within a set would
    // change what the pattern matches.
    EXPECT_EQ(native::caseInsensitivePattern(QStringLiteral("*.[ab]1")), QStringLiteral("*.[ab]1"));
    EXPECT_EQ(native::nameFilters(nullptr, &descriptions), QStringList{QStringLiteral("All Files (*)")});
}

}  // namespace
