// The General, Brush and Canvas pages over the live values: what they show, what they write, and the
// entries they refuse with a substitute and a message (in the comma-decimal locale the tests run in).
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <memory>

#include <gtest/gtest.h>

#include "Base/QtText.h"
#include "Commands/CommandManager/Services/ViewControllerServices.h"
#include "Layers/Stack/ViewSettings.h"
#include "Platform/LocaleManager.h"
#include "PreferencesFixture.h"
#include "Session/Documents/StillDocument.h"
#include "UI/Dialogs/Preferences/BrushTab.h"
#include "UI/Dialogs/Preferences/CanvasTab.h"
#include "UI/Dialogs/Preferences/GeneralTab.h"
#include "UI/Dialogs/Preferences/PreferencesValues.h"
#include "XML/UserPreferences.h"

namespace {

using preferences_fixture::DialogAnswers;
using preferences_fixture::PlatformBoxes;
using preferences_fixture::platformBoxes;

// The new-canvas preferences as the document registers them, at their defaults.
void resetNewCanvasPreferences() {
    // Each registration returns a reference to the live value. The assignment behind it sets that
    // value whatever an earlier test left there, so each page test starts from the same numbers.
    omUserPreference::registerBool(u"New Canvas Size From Window", true, 0) = true;
    omUserPreference::registerFloat(u"New Canvas Width", 1024) = 1024;
    omUserPreference::registerString(u"New Canvas Width Unit", u"pixel", 0) = u"pixel";
    omUserPreference::registerFloat(u"New Canvas Height", 1024) = 1024;
    omUserPreference::registerString(u"New Canvas Height Unit", u"pixel", 0) = u"pixel";
    omUserPreference::registerFloat(u"New Canvas Resolution", 100) = 100;
    omUserPreference::registerString(u"New Canvas Resolution Unit", u"pixels/inch", 0) = u"pixels/inch";
}

// Converts to std::string so that a failed comparison prints readable text.
std::string text(const QLineEdit* field) {
    return field->text().toStdString();
}

// Builds the page on fresh values for each test and shows it, so that typing, Return and focus
// work on a real window.
class CanvasPage : public ::testing::Test {
protected:
    // The order matters: the preferences are reset before the page loads them, since the fields
    // take their contents from loadValues().
    void SetUp() override {
        resetNewCanvasPreferences();
        values = std::make_unique<TpPreferencesValues>(nullptr);
        page = std::make_unique<TpQPreferencesCanvasTab>(values.get(), nullptr);
        page->loadValues();
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }

    // Types into the field as a person does and ends the entry with Return.
    void enter(QLineEdit* field, const QString& value) {
        // Selecting everything first makes the typed keys replace the old entry instead of adding
        // to it. The closing Return makes the line edit report a finished edit, which setText()
        // alone would not do.
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, value);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // The field the page's window gives the keyboard to (also while the window is not the active one).
    static bool focused(QLineEdit* field) { return field->window()->focusWidget() == field; }

    // Declared before the page because the page is given a plain pointer to these values. Members
    // are destroyed in reverse order, so the page goes first.
    std::unique_ptr<TpPreferencesValues> values;
    std::unique_ptr<TpQPreferencesCanvasTab> page;
};

TEST_F(CanvasPage, TheDefaultsFollowTheWindowAndOkWritesThemBackUnchanged) {
    // With the size taken from the window, the size fields and unit lists are disabled but still
    // show the stored numbers. The resolution stays editable.
    EXPECT_TRUE(page->windowSizeBox()->isChecked());
    EXPECT_FALSE(page->widthField()->isEnabled());
    EXPECT_FALSE(page->heightUnitList()->isEnabled());
    EXPECT_TRUE(page->resolutionField()->isEnabled());
    EXPECT_EQ(text(page->widthField()), "1024");
    EXPECT_EQ(text(page->resolutionField()), "100");
    EXPECT_EQ(page->resolutionUnitList()->currentText().toStdString(), "pixels/inch");
    // Validating and then applying is the order OK uses.
    EXPECT_TRUE(page->validateValues());
    EXPECT_TRUE(page->applyValues());
    const TpNewCanvasDefaults stored = values->getNewCanvasDefaults();
    EXPECT_TRUE(stored.fromWindow);
    EXPECT_EQ(stored.width, 1024);
    // Units are stored as key strings and come back here as list positions, so "pixel" reads as 0,
    // and so does "pixels/inch" in the resolution's own list.
    EXPECT_EQ(stored.widthUnit, 0);
    EXPECT_EQ(stored.resolutionUnit, 0);
}

TEST_F(CanvasPage, EntriesOutsideTheLimitsAreReplacedWithAMessage) {
    // Unticking the box enables the size fields, which must be able to take the focus and the
    // keys.
    page->windowSizeBox()->setChecked(false);
    struct Case {
        const char* sizeUnit;  // the width and height lists' entry
        const char* field;     // "width", "height" or "resolution"
        const char* entry;
        const char* title;     // none: accepted
        const char* afterwards;
    };
    // The entries are written with a decimal comma. In inches the pixel limits are divided by the
    // resolution: at 100 per inch, 16 pixels become 0,16 and 30000 become 300. So "0,1", which is
    // 10 pixels, gives 0,16. The resolution "0" takes the default of 100, not a nearest bound.
    const Case cases[] = {
        {"pixels", "width", "15", "Invalid Width", "16"},
        {"pixels", "width", "30001", "Invalid Width", "30000"},
        {"pixels", "width", "15,6", nullptr, "15,6"},
        {"pixels", "height", "abc", "Invalid Height", "16"},
        {"inches", "width", "0,1", "Invalid Width", "0,16"},
        {"inches", "width", "301", "Invalid Width", "300"},
        {"pixels", "resolution", "0", "Invalid Resolution", "100"},
    };
    for (const Case& c : cases) {
        // Setting the width list is enough, as the height list follows it.
        page->widthUnitList()->setCurrentText(QString::fromUtf8(c.sizeUnit));
        // All three fields go back to 100 so that an earlier case cannot influence this one.
        // setText() does not count as a finished edit, so no check runs here. In the "301" inches
        // case the width is still expected at 300, although 30000 by 10000 pixels exceeds the area
        // limit: the height is not counted against an edited width.
        page->widthField()->setText(QStringLiteral("100"));
        page->heightField()->setText(QStringLiteral("100"));
        page->resolutionField()->setText(QStringLiteral("100"));
        QLineEdit* field = std::string(c.field) == "width"    ? page->widthField()
                           : std::string(c.field) == "height" ? page->heightField()
                                                              : page->resolutionField();
        // Made anew for each case, so that the messages seen belong to this entry alone.
        DialogAnswers answers;
        // An answer is queued only where a message is expected.
        if (c.title != nullptr) {
            answers.queue(QDialogButtonBox::Ok);
        }
        enter(field, QString::fromUtf8(c.entry));
        EXPECT_EQ(text(field), c.afterwards) << c.entry;
        if (c.title == nullptr) {
            EXPECT_TRUE(answers.seen.empty()) << c.entry;
            continue;
        }
        // One refused entry must give exactly one message. The assertion also protects the access
        // to the first element below.
        ASSERT_EQ(answers.seen.size(), 1u) << c.entry;
        EXPECT_EQ(answers.seen[0].first.toStdString(), c.title) << c.entry;
        // After the message the keyboard goes back to the refused field, so the user can correct
        // the entry straight away.
        EXPECT_TRUE(focused(field)) << c.entry;
    }
    // The messages name both bounds in the field's unit.
    page->widthUnitList()->setCurrentIndex(0);
    DialogAnswers answers;
    answers.queue(QDialogButtonBox::Ok);
    enter(page->widthField(), QStringLiteral("15"));
    ASSERT_EQ(answers.seen.size(), 1u);
    // The bounds in the expected text come from formatLength(), so their digits and unit words
    // follow the locale and need not be spelled out here.
    EXPECT_EQ(answers.seen[0].second.toStdString(),
              QStringLiteral("A value between %1 and %2 is required. The nearest value was substituted.")
                  .arg(omStringToQString(formatLength(16, 0)), omStringToQString(formatLength(30000, 0)))
                  .toStdString());
}

TEST_F(CanvasPage, AnAreaTooLargeIsHeldToTheLimitAfterAnEditAndAtOk) {
    page->windowSizeBox()->setChecked(false);
    {
        DialogAnswers answers;
        answers.queue(QDialogButtonBox::Ok);
        // The width passes without a message, because the height is still 1024 and 20000 x 1024 is
        // 20480000 pixels. The height then asks for 400000000, and the limit of 100000000 divided
        // by 20000 leaves 5000. That is why only one message appears and it names the height.
        enter(page->widthField(), QStringLiteral("20000"));
        enter(page->heightField(), QStringLiteral("20000"));
        EXPECT_EQ(text(page->heightField()), "5000");
        ASSERT_EQ(answers.seen.size(), 1u);
        EXPECT_EQ(answers.seen[0].first.toStdString(), "Invalid Height");
        EXPECT_TRUE(answers.seen[0].second.contains(omStringToQString(formatLength(5000, 0))));
    }
    // 50 x 50 inches at 100 per inch pass; at 400 per inch each side still passes but the area does not:
    // OK says so and keeps the dialog open.
    page->widthUnitList()->setCurrentText(QStringLiteral("inches"));
    // Text set by the program triggers no check, so the fields can hold an area that is too large
    // until validateValues() looks at them.
    page->widthField()->setText(QStringLiteral("50"));
    page->heightField()->setText(QStringLiteral("50"));
    page->resolutionField()->setText(QStringLiteral("400"));
    DialogAnswers answers;
    answers.queue(QDialogButtonBox::Ok);
    EXPECT_FALSE(page->validateValues());
    ASSERT_EQ(answers.seen.size(), 1u);
    EXPECT_EQ(answers.seen[0].first.toStdString(), "Invalid Height");
    // Fifty inches at 400 per inch are 20000 pixels. The area limit leaves 100000000 / 20000 =
    // 5000 pixels for the height, and 5000 / 400 is 12.5 inches.
    EXPECT_EQ(text(page->heightField()), "12,5");
    EXPECT_TRUE(focused(page->heightField()));
}

TEST_F(CanvasPage, UnitsConvertTheResolutionButNeverTheSizes) {
    page->windowSizeBox()->setChecked(false);
    // Position 1 is pixels per centimetre: 100 / 2.54 gives 39.37.
    page->resolutionUnitList()->setCurrentIndex(1);
    EXPECT_EQ(text(page->resolutionField()), "39,37");
    // Choosing the unit that is already set must not convert again; a second division by 2.54
    // would show 15,5.
    page->resolutionUnitList()->setCurrentIndex(1);
    EXPECT_EQ(text(page->resolutionField()), "39,37");
    // The way back must not drift. The shown 39,37 times 2.54 is only 99.9998, yet the field has
    // to read 100 again.
    page->resolutionUnitList()->setCurrentIndex(0);
    EXPECT_EQ(text(page->resolutionField()), "100");
    // The two size lists move together; the numbers stay.
    page->widthUnitList()->setCurrentIndex(1);
    EXPECT_EQ(page->heightUnitList()->currentIndex(), 1);
    EXPECT_EQ(text(page->widthField()), "1024");
    // The coupling works in both directions: here the height list leads and the width list
    // follows.
    page->heightUnitList()->setCurrentIndex(3);
    EXPECT_EQ(page->widthUnitList()->currentIndex(), 3);
    ASSERT_TRUE(page->applyValues());
    // The list position 3 is written as the key "mm", not as a number.
    EXPECT_EQ(omStringToQString(*values->newCanvasWidthUnit).toStdString(), "mm");
    EXPECT_EQ(omStringToQString(*values->newCanvasHeightUnit).toStdString(), "mm");
}

TEST_F(CanvasPage, AStoredUnitThatNamesNoUnitShowsNoneAndIsWrittenBackEmpty) {
    *values->newCanvasWidthUnit = u"furlong";
    *values->newCanvasHeightUnit = u"furlong";
    *values->newCanvasSizeFromWindow = false;
    // The fixture has already loaded the defaults, so the page must load again to pick up the
    // values changed just above.
    page->loadValues();
    // A combo box reports -1 when nothing is selected. The page has to carry this value through to
    // applyValues() without taking it for a position in the list of units.
    EXPECT_EQ(page->widthUnitList()->currentIndex(), -1);
    EXPECT_EQ(page->heightUnitList()->currentIndex(), -1);
    ASSERT_TRUE(page->applyValues());
    // Looked up by name in the preferences themselves, which shows that the write went past the
    // page and its values object.
    EXPECT_TRUE(omUserPreference::lookupString(u"New Canvas Width Unit").isEmpty());
}

// ---- General ----------------------------------------------------------------------------------------------

TEST(GeneralPage, ATypedZeroIsRefusedAtOkAndTheSecondOkStoresOne) {
    // Registers the preference and sets it to 50, so the test does not depend on what ran before
    // it.
    omUserPreference::registerUInt(u"Undo Queue Size", 50, 0) = 50;
    TpPreferencesValues values(nullptr);
    TpQPreferencesGeneralTab page(&values, nullptr);
    page.loadValues();
    EXPECT_EQ(page.undoSpinBox()->value(), 50);
    // Stays alive to the end of the test, because the last line counts the boxes of both refusals
    // together.
    PlatformBoxes boxes;
    // Typed but not committed: OK takes no focus, so only the text holds the 0.
    page.undoSpinBox()->findChild<QLineEdit*>()->setText(QStringLiteral("0"));
    EXPECT_FALSE(page.validateValues());
    ASSERT_EQ(platformBoxes().size(), 1u);
    // A platform box is recorded as one string: the title, an empty line and then the message.
    EXPECT_EQ(platformBoxes()[0],
              "Invalid Undo Queue Size\r\n\r\nA value between 1 and 100 is required. The nearest value was substituted.");
    // The refusal has already put the substitute into the spin box. A second OK therefore finds a
    // valid 1 and passes without another box.
    EXPECT_EQ(page.undoSpinBox()->value(), 1);
    EXPECT_TRUE(page.validateValues());
    EXPECT_TRUE(page.applyValues());
    EXPECT_EQ(*values.undoQueueSize, 1u);
    // An empty box reads as 0; a stored value above the range shows and is written back as 100.
    page.undoSpinBox()->findChild<QLineEdit*>()->clear();
    // The empty text is refused just like the typed 0 and also becomes 1. This raises the second
    // box.
    EXPECT_FALSE(page.validateValues());
    EXPECT_EQ(page.undoSpinBox()->value(), 1);
    *values.undoQueueSize = 500;
    // Loading 500 raises no message: the spin box just stops at its maximum. Applying then
    // replaces the stored 500 with 100, even though the user touched nothing.
    page.loadValues();
    EXPECT_EQ(page.undoSpinBox()->value(), 100);
    page.applyValues();
    EXPECT_EQ(*values.undoQueueSize, 100u);
    // Still two, so neither the load of 500 nor the write of 100 reported anything.
    EXPECT_EQ(platformBoxes().size(), 2u);
}

TEST(GeneralPage, ValuesOnlyChangeOnOkAndTheLinkOpensOnlyThroughTheProgramsOpener) {
    TpPreferencesValues values(nullptr);
    *values.defaultSaveTiff = true;
    *values.pageUpIsPrevious = false;
    // A reference to the live preference, so the checks below see a write by the page without
    // another lookup.
    bool& pixelPreview = omUserPreference::lookupBool(u"Pixel Preview");
    pixelPreview = false;
    TpQPreferencesGeneralTab page(&values, nullptr);
    page.loadValues();
    // The stored choice is TIFF, so the PSD button must start unticked; ticking it below is a real
    // change.
    EXPECT_FALSE(page.psdButton()->isChecked());
    page.psdButton()->setChecked(true);
    page.pagePreviousButton()->setChecked(true);
    page.pixelPreviewBox()->setChecked(true);
    EXPECT_TRUE(*values.defaultSaveTiff) << "nothing is written before OK";
    ASSERT_TRUE(page.applyValues());
    EXPECT_FALSE(*values.defaultSaveTiff);
    EXPECT_TRUE(*values.pageUpIsPrevious);
    EXPECT_TRUE(pixelPreview);
    // The preference outlives this test, so it is put back for the tests that follow.
    pixelPreview = false;
    // With openExternalLinks off, a QLabel does not open the address itself but only reports the
    // click, which leaves the opening to the program.
    EXPECT_FALSE(page.learnMoreLabel()->openExternalLinks());
    EXPECT_TRUE(page.learnMoreLabel()->text().contains(QStringLiteral("https://")));
}

// The locale manager over a languages folder of the test's; the stored choice in memory.
class Languages : public omLocaleManager {
public:
    explicit Languages(const QString& folder) : m_folder(folder) {}
    // Reports success without loading anything, so a language can be chosen although the library
    // files of the test are empty.
    bool loadLanguageLibrary(const omString::IString&) override { return true; }
    std::uint16_t storedLanguage() override { return stored; }
    bool setStoredLanguage(std::uint16_t languageId) override {
        stored = languageId;
        // Counting the writes tells a choice that was left alone apart from one that was stored
        // again with the same value.
        ++saves;
        return true;
    }
    omString::IString languagesFolder() override { return qStringToIString(m_folder); }
    void freeLanguageLibrary() override {}

    // 0 stands for no choice of the user's own, in which case the system's language applies.
    std::uint16_t stored = 0;
    int saves = 0;

private:
    QString m_folder;
};

TEST(GeneralPage, TheLanguageListShowsTheStoredChoiceAndTheSystemsOwnIsStoredAsNone) {
    // The tests' system speaks German; French and German libraries are installed.
    const QString folder = QDir::tempPath() + QStringLiteral("/preference-languages");
    QDir().mkpath(folder);
    // The file name carries the language number in hexadecimal: Res040C.rcc is for 0x040C. Empty
    // files are enough to make the two languages appear in the list.
    for (const char* name : {"Res0407.rcc", "Res040C.rcc"}) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    Languages languages(folder);
    // The page finds its locale manager through this global pointer. It must point to the test's
    // object before the page is built, and must be put back at the end because that object is
    // local.
    omLocaleManager* const previous = omLocaleManager::current;
    omLocaleManager::current = &languages;
    languages.stored = 0x040C;
    TpPreferencesValues values(nullptr);
    TpQPreferencesGeneralTab page(&values, nullptr);
    page.loadValues();
    QComboBox* list = page.languageBox();
    ASSERT_EQ(list->count(), 3);  // English and the two libraries, sorted by name
    EXPECT_EQ(list->currentText().toStdString(), omStringToQString(languages.displayName(0x040C)).toStdString());
    // OK without a change stores nothing; German, the system's own, is stored as no choice.
    page.applyValues();
    EXPECT_EQ(languages.saves, 0);
    // German is the tests' system language, so picking it must store 0 and not 0x0407.
    list->setCurrentText(omStringToQString(languages.displayName(0x0407)));
    page.applyValues();
    EXPECT_EQ(languages.stored, 0);
    // English needs no library file but differs from the system's German, so it has to be stored
    // under its own number.
    list->setCurrentText(omStringToQString(languages.displayName(0x0409)));
    page.applyValues();
    EXPECT_EQ(languages.stored, 0x0409);
    omLocaleManager::current = previous;
}

// Counts the canvas redraws the page asks for.
class RedrawCounter : public TpPindleViewControllerServices {
public:
    // Installs itself as the view services that receive the redraw requests. The destructor takes
    // it out again, so no request can reach a destroyed counter.
    RedrawCounter() { install(this); }
    ~RedrawCounter() override { install(nullptr); }
    void redraw() override { ++redraws; }
    int redraws = 0;
};

TEST(GeneralPage, PixelPreviewRedrawsTheCanvasOnlyWhenItChanges) {
    // Declared before the page, and so destroyed after it: the counter is in place for as long as
    // the page exists.
    RedrawCounter view;
    omUserPreference::lookupBool(u"Pixel Preview") = false;
    // The stored preference and the live view setting both start at false. If they differed, the
    // first applyValues() could already count as a change.
    layerViewSettings.pixelPreview = false;
    TpPreferencesValues values(nullptr);
    TpQPreferencesGeneralTab page(&values, nullptr);
    page.loadValues();
    page.applyValues();
    EXPECT_EQ(view.redraws, 0);
    page.pixelPreviewBox()->setChecked(true);
    page.applyValues();
    EXPECT_EQ(view.redraws, 1);
    EXPECT_TRUE(layerViewSettings.pixelPreview);
    // Applying the same ticked box a second time finds no difference from the live setting, so the
    // count stays at 1.
    page.applyValues();
    EXPECT_EQ(view.redraws, 1);
    page.pixelPreviewBox()->setChecked(false);
    page.applyValues();
    EXPECT_FALSE(layerViewSettings.pixelPreview);
    omUserPreference::lookupBool(u"Pixel Preview") = false;
}

// ---- Brush ------------------------------------------------------------------------------------------------

TEST(BrushPage, TheColourPuckKeepsOneComponentAndItsThreeFlagsEncodeTheChoice) {
    // The three flags together hold one choice: both components, brightness only or saturation
    // only. The references show directly what applyValues() writes.
    bool& both = omUserPreference::lookupBool(u"Enable Color Brightness Saturation");
    bool& brightness = omUserPreference::lookupBool(u"Enable Color Brightness Only");
    bool& saturation = omUserPreference::lookupBool(u"Enable Color Saturation Only");
    both = true;
    brightness = saturation = false;
    TpPreferencesValues values(nullptr);
    *values.tabletInputApi = 0;
    TpQPreferencesBrushTab page(&values, nullptr);
    page.loadValues();
    EXPECT_TRUE(page.luminanceBox()->isChecked());
    EXPECT_TRUE(page.saturationBox()->isChecked());
    // The stored 0 selects the pointer button. Further down, the Wintab button is stored as 1.
    EXPECT_TRUE(page.pointerButton()->isChecked());
    EXPECT_TRUE(page.activeLabel()->text().isEmpty()) << "no canvas window";

    struct Case {
        bool clearLuminance;
        bool clearSaturationFirst;
        bool both, brightness, saturation;
    };
    const Case cases[] = {
        {true, false, false, false, true},   // clearing luminance leaves saturation only
        {false, true, false, true, false},   // clearing saturation leaves luminance only
        {true, true, false, false, true},    // clearing both: the second clear ticks the first again
    };
    for (const Case& c : cases) {
        // Both boxes are ticked again, so that each case starts from the same state whatever the
        // previous one left.
        page.luminanceBox()->setChecked(true);
        page.saturationBox()->setChecked(true);
        // The order of the two clears decides the third case. Clearing saturation leaves luminance
        // alone, and clearing luminance then ticks saturation again. The other way round would end
        // with luminance only.
        if (c.clearSaturationFirst) {
            page.saturationBox()->setChecked(false);
        }
        if (c.clearLuminance) {
            page.luminanceBox()->setChecked(false);
        }
        // Clearing boxes by hand can never leave both of them empty.
        EXPECT_TRUE(page.luminanceBox()->isChecked() || page.saturationBox()->isChecked());
        ASSERT_TRUE(page.applyValues());
        EXPECT_EQ(both, c.both);
        EXPECT_EQ(brightness, c.brightness);
        EXPECT_EQ(saturation, c.saturation);
    }
    // Stored flags that are all false load as two clear boxes and save back as all false.
    both = brightness = saturation = false;
    // Loading is the one way to two empty boxes: the page shows the stored flags as they are and
    // does not tick one to repair them.
    page.loadValues();
    EXPECT_FALSE(page.luminanceBox()->isChecked());
    EXPECT_FALSE(page.saturationBox()->isChecked());
    page.applyValues();
    EXPECT_FALSE(both || brightness || saturation);

    page.wintabButton()->setChecked(true);
    page.applyValues();
    EXPECT_EQ(*values.tabletInputApi, 1);
    *values.tabletInputApi = 0;
    // Puts the flag back to the value the test began with.
    both = true;
}

}  // namespace
