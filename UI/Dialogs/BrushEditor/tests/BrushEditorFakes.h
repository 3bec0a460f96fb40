/*
 * Each fake puts itself into a process-wide slot in its constructor and clears that slot in its
 * destructor, so a test gets it in place just by declaring it. Calls made through the brush
 * editor's interfaces then land in public fields, which a test sets beforehand to steer answers
 * and reads afterwards to check results. Ordered logs (journal, calls) show sequence, maps keep
 * the last value per id, and counters cover calls whose order is not logged. Declare one fake of a
 * kind at a time, because a destructor leaves the slot empty instead of putting back an earlier
 * fake.
 */
#pragma once
// Fakes behind the brush editor: the brush manager and brush tool (a table of presets, a journal of
// saves, applications and broadcasts), its window (every call recorded, the state of each widget kept)
// and the modeless-dialog states.

#include <map>
#include <string>
#include <vector>

#include "Brushes/Presets/BrushPreset.h"
#include "Image/Base/Image.h"
#include "UI/Dialogs/BrushEditor/BrushEditorController.h"
#include "UI/Dialogs/BrushEditor/BrushEditorDialogView.h"
#include "UI/Dialogs/BrushEditor/BrushEditorServices.h"
#include "XML/PreferenceOwners/ModelessDialogManager.h"

namespace brusheditortest {

inline std::string text(const omString::IString& s) { return s.asUTF8(); }

// A plain round brush with the given radius range and radii.
inline om::RefPtr<BrushPreset> roundBrush(float maximumRadius = 20.0f) {
    om::RefPtr<BrushPreset> brush(new BrushPreset());
    brush->setId(u"round");
    brush->setMediaType(BrushPreset::kCustom);
    brush->setRadiusRange(0.1f, 511.0f);
    // The first radius is half the second: the default argument 20 gives 10 and 20, both within
    // the 0.1 to 511 range set just before.
    brush->setRadius(maximumRadius * 0.5f, maximumRadius);
    brush->setFlow(1.0f, 1.0f);
    brush->setStrokeOpacity(1.0f, 1.0f);
    brush->setSquish(1.0f);
    brush->setHardness(1.0f);
    brush->setSpacingBias(0.1f);
    return brush;
}

// The object must outlive the code that reaches the services through the installed pointer.
// Answers come from the fields at the bottom, which a test may change at any moment between calls.
struct FakeServices : TpBrushEditorServices {
    FakeServices() { install(this); }
    ~FakeServices() override { install(nullptr); }

    // Uses find and not the index operator, so asking for an unknown command returns null and adds
    // no empty entry to the table.
    om::RefPtr<BrushPreset> brushForCommand(int32_t command) override {
        auto it = brushes.find(command);
        return it != brushes.end() ? it->second : nullptr;
    }
    // The attempt is logged before the result is decided, so a save made to fail through
    // saveSucceeds still shows up in both journal and saved.
    bool saveBrush(BrushPreset* brush) override {
        journal.push_back("save " + text(brush->getId()));
        saved.push_back(brush);
        return saveSucceeds;
    }
    omString::IString lastLibraryError() override { return u"disk full"; }
    // A brush's name is simply its id here, and an unknown command gives an empty string. The null
    // check comes first because the lookup may return no brush.
    omString::IString brushNameForCommand(int32_t command) override {
        return brushForCommand(command) ? brushForCommand(command)->getId() : omString::IString();
    }
    omString::IString displayName(BrushPreset& brush) override { return brush.getId(); }
    TpBrushCommandInfo commandItemForBrush(BrushPreset& brush) override {
        TpBrushCommandInfo item;
        item.name = brush.getId();
        return item;
    }
    // The image is kept and the two kinds logged even when addTextureSucceeds is false; the caller
    // then learns of the failure from the empty name. Kinds 1 and 2 are logged as "add texture 1
    // 2".
    omString::IString addTextureImage(ilImage* image, const omString::IString&, int32_t colorKind,
                                      int32_t textureKind) override {
        journal.push_back("add texture " + std::to_string(colorKind) + " " + std::to_string(textureKind));
        addedTexture = image;
        return addTextureSucceeds ? omString::IString(u"imported") : omString::IString();
    }
    // Logs the widths of both images, normal first, so a test can check the two sizes. Both
    // pointers are dereferenced and must not be null.
    omString::IString addIconImage(ilImage* image, ilImage* hdImage) override {
        journal.push_back("add icon " + std::to_string(image->getWidth()) + " " + std::to_string(hdImage->getWidth()));
        return u"icon";
    }
    void purgeUnusedTextures() override { journal.push_back("purge"); }
    om::RefPtr<ilImage> textureImage(const omString::IString& name) override {
        auto it = textures.find(text(name));
        return it != textures.end() ? it->second : nullptr;
    }
    int32_t currentBrushCommand() override { return current; }
    // Only records the request: current stays as it was, so a test that needs the applied brush to
    // become the current one has to set it.
    void applyBrushCommand(int32_t command) override {
        ++applications;
        journal.push_back("apply " + std::to_string(command));
    }
    bool isCaptureModeOn() override { return capture; }
    void setCaptureMode(bool on) override { capture = on; }
    PaintColor currentColor() override { return colour; }
    void suspendStrokeModifiers() override { journal.push_back("suspend modifiers"); }
    void finishPendingOperations(bool) override { journal.push_back("finish operations"); }
    void clearStampTarget() override { journal.push_back("clear stamp target"); }
    void regeneratePaperTexture() override { journal.push_back("regenerate paper"); }
    void setStackRenderFlags(bool on) override { journal.push_back(on ? "render flags on" : "render flags off"); }
    // Recorded twice on purpose: broadcasts keeps who sent it, while the journal places it in
    // order among saves, applications and the rest. The source serves as an identity and is not
    // dereferenced here.
    void brushChanged(const void* source, int32_t what) override {
        broadcasts.push_back({source, what});
        journal.push_back("broadcast " + std::to_string(what));
    }
    void updateCommandItem(const TpBrushCommandInfo& item) override { journal.push_back("item " + text(item.name)); }
    // Counted but kept out of the journal, so pressure refreshes do not disturb checks on the
    // order of its entries.
    void refreshPenPressure() override { ++pressureRefreshes; }
    void setColorEditorMode(int32_t mode) override { journal.push_back("colour editor " + std::to_string(mode)); }
    // Returns at once with the default button, so no test waits for a user. Details, when present,
    // follow the message after a bar: "A" with details "B" is stored as "A | B".
    int32_t messageBox(const omString::IString& message, const omString::IString& details, int32_t, int32_t,
                       int32_t defaultButton) override {
        messages.push_back(text(message) + (details.isEmpty() ? "" : " | " + text(details)));
        return defaultButton;
    }
    // An empty chosenFile plays the user cancelling: the result is false and path is left
    // untouched.
    bool chooseImageFile(omString::IString& path) override {
        if (chosenFile.empty()) {
            return false;
        }
        path = omString::IString(chosenFile.c_str(), omString::kUTF8Encoding);
        return true;
    }

    // Counts entries equal to the whole text, not those that merely contain it: "apply 1" does not
    // match a logged "apply 12".
    int count(const std::string& entry) const {
        int n = 0;
        for (const std::string& line : journal) {
            n += line == entry ? 1 : 0;
        }
        return n;
    }

    std::map<int32_t, om::RefPtr<BrushPreset>> brushes;
    std::map<std::string, om::RefPtr<ilImage>> textures;
    // The starting command is 1, so a test that stores its preset in brushes[1] has a current
    // brush without further setup.
    int32_t current = 1;
    bool capture = false;
    bool saveSucceeds = true;
    bool addTextureSucceeds = true;
    PaintColor colour{0.0f, 0.0f, 0.0f, 1.0f};
    std::string chosenFile;
    om::RefPtr<ilImage> addedTexture;
    // Plain pointers that hold no reference: compare them freely, but dereference one only while
    // something else keeps the brush alive.
    std::vector<BrushPreset*> saved;
    std::vector<std::pair<const void*, int32_t>> broadcasts;
    std::vector<std::string> journal;
    std::vector<std::string> messages;
    int applications = 0;
    int pressureRefreshes = 0;
};

// The window: records each call; keeps the values, checks, enabled and visible states by id.
struct FakeDialog : TpBrushEditorDialogView {
    // The provider is a plain function without an object, so it finds the fake through the static
    // pointer. It reads that pointer on each call, which is why installing it one statement
    // earlier does no harm.
    FakeDialog() { installProvider(&provide); instance() = this; }
    ~FakeDialog() override {
        instance() = nullptr;
        installProvider(nullptr);
    }
    // Returns a reference to the pointer so that the constructor and destructor can assign through
    // it. The function-local static gives one shared pointer even when several test sources
    // include this header.
    static FakeDialog*& instance() {
        static FakeDialog* dialog = nullptr;
        return dialog;
    }
    static TpBrushEditorDialogView* provide() { return instance(); }

    void note(const std::string& line) { calls.push_back(line); }

    TpQWindow* window() override { return nullptr; }
    void setController(TpQWindowController* c) override { controller = c; }
    bool isVisible() override { return visible; }
    bool isInitialized() override { return initialized; }
    // Opening sets both flags, while hiding clears visible alone: a dialog that was opened and
    // then hidden still reports itself initialized.
    void openDialog() override { visible = initialized = true, note("open"); }
    void hideDialog() override { visible = false, note("hide"); }
    void activate() override { note("activate"); }
    void resetGeometry() override { note("reset geometry"); }
    void restoreGeometry() override { note("restore geometry"); }
    void createBrushTypeSelector() override { note("type selector"); }
    void addBrushTypeItem(int32_t type, const omString::IString& t) override {
        typeItems.push_back({type, text(t)});
    }
    // A separator is stored as the pair -1 and "-", in the same list as the types, so its position
    // among them can be checked.
    void addBrushTypeSeparator() override { typeItems.push_back({-1, "-"}); }
    void addSectionTitle(int32_t section, const omString::IString& t) override {
        note("title " + std::to_string(section) + " " + text(t));
    }
    void addSectionRow(int32_t section, const TpBrushParameterInfo& info) override {
        sectionRows[section].push_back(info.id);
    }
    void addSectionLabel(int32_t section, const omString::IString& t) override {
        note("label " + std::to_string(section) + " " + text(t));
    }
    // Sections and single check boxes append their flag ids to one list in call order; the section
    // number is not kept.
    void addShapeSection(int32_t, const TpBrushParameterFlag& flag) override { checkBoxIds.push_back(flag.id); }
    void addPaperTextureSection(int32_t, const TpBrushParameterFlag& flag) override { checkBoxIds.push_back(flag.id); }
    void addShapeCheckBox(const TpBrushParameterFlag& flag) override { checkBoxIds.push_back(flag.id); }
    void addPaperTextureCheckBox(const TpBrushParameterFlag& flag) override { checkBoxIds.push_back(flag.id); }
    // This call carries no section number, so its rows are filed under section 2, together with
    // any that addSectionRow puts there.
    void addPaperTextureRow(const TpBrushParameterInfo& info) override { sectionRows[2].push_back(info.id); }
    void addTiltSelector(int32_t, const omString::IString& t) override { note("tilt " + text(t)); }
    void addTiltItem(int32_t value, const omString::IString& t) override {
        note("tilt item " + std::to_string(value) + " " + text(t));
    }
    void addBasicRow(const TpBrushParameterInfo& info) override { basicRows.push_back(info); }
    void addMediaParameterRow(const TpBrushParameterInfo& info) override { mediaRows.push_back(info); }
    // Clears the row list alone; values, ranges and labels already recorded for those ids remain.
    void clearBasicRows() override { basicRows.clear(); }
    void clearMediaParameterRows() override { mediaRows.clear(); }
    // The maps keep the last write per id. Reading an id that was never set with the index
    // operator inserts zero, false or empty text, so use find or count to tell "set to false" from
    // "never set".
    void setParameterValue(int32_t id, float value) override { values[id] = value; }
    void setParameterRange(int32_t id, float minimum, float maximum, float) override { ranges[id] = {minimum, maximum}; }
    void setParameterLabels(int32_t id, const omString::IString& label, const omString::IString&) override {
        labels[id] = text(label);
    }
    void setParameterChecked(int32_t id, bool on) override { checked[id] = on; }
    void setParameterEnabled(int32_t id, bool on) override { enabled[id] = on; }
    void setParameterVisible(int32_t id, bool on) override { shown[id] = on; }
    void setMediaParameterLabel(int32_t key, const omString::IString& t) override { mediaLabels[key] = text(t); }
    void setMediaParameterValue(int32_t key, float value) override { mediaValues[key] = value; }
    void setOpacityRowsAvailable(bool available) override { opacityRowsAvailable = available; }
    void setTextureBodyVisible(int32_t id, bool on) override { bodies[id] = on; }
    // Both calls write the same entry, so the later one wins, and a section without an entry was
    // neither expanded nor collapsed.
    void expandSection(int32_t section) override { expanded[section] = true; }
    void collapseSection(int32_t section) override { expanded[section] = false; }
    void selectBrushType(int32_t type) override { selectedType = type; }
    void selectTiltItem(int32_t value) override { selectedTilt = value; }
    void showBrushIcon(int32_t command) override { note("icon " + std::to_string(command)); }
    void setBrushName(const omString::IString& name) override { brushName = text(name); }
    void setCaptureMode(bool on, int32_t kind) override {
        note(std::string("capture ") + (on ? "on " : "off ") + std::to_string(kind));
    }
    void showStandardLayout() override { layout = "standard"; }
    // With showStandardLayout this leaves one of three texts in layout: "standard", "media" or
    // "media with tabs". It is empty until the first of these calls.
    void showMediaParameterLayout(bool withTabs) override { layout = withTabs ? "media with tabs" : "media"; }
    void selectRememberedTab() override { note("remembered tab"); }
    // Scheduled previews are counted, whereas immediate refreshes go into calls, so a test can
    // tell a deferred redraw from a direct one.
    void scheduleBrushPreview() override { ++strokePreviews; }
    void scheduleShapePreview() override { ++shapePreviews; }
    void schedulePaperTexturePreview() override { ++paperPreviews; }
    void refreshShapePreview(bool clear) override { note(clear ? "shape preview cleared" : "shape preview"); }
    void refreshPaperTexturePreview(bool clear) override { note(clear ? "paper preview cleared" : "paper preview"); }

    TpQWindowController* controller = nullptr;
    bool visible = false;
    bool initialized = false;
    std::vector<std::string> calls;
    std::vector<std::pair<int32_t, std::string>> typeItems;
    std::map<int32_t, std::vector<int32_t>> sectionRows;
    std::vector<int32_t> checkBoxIds;
    std::vector<TpBrushParameterInfo> basicRows;
    std::vector<TpBrushParameterInfo> mediaRows;
    std::map<int32_t, float> values;
    std::map<int32_t, std::pair<float, float>> ranges;
    std::map<int32_t, std::string> labels;
    std::map<int32_t, bool> checked, enabled, shown, bodies;
    std::map<int32_t, std::string> mediaLabels;
    std::map<int32_t, float> mediaValues;
    std::map<int32_t, bool> expanded;
    // Starts true, so only a call passing false leaves a visible trace.
    bool opacityRowsAvailable = true;
    // The value -1 means nothing has been selected yet.
    int32_t selectedType = -1;
    int32_t selectedTilt = -1;
    std::string brushName;
    std::string layout;
    int strokePreviews = 0, shapePreviews = 0, paperPreviews = 0;
};

// The remembered window states.
struct FakeDialogStates : TpModelessDialogManager {
    // The pointer is set before the maker is installed, so the maker can hand out this object from
    // its first call; it creates nothing. The destructor goes the other way round, removing the
    // maker before clearing the pointer.
    FakeDialogStates() {
        instance() = this;
        installMaker([]() -> TpModelessDialogManager* { return instance(); });
    }
    ~FakeDialogStates() override {
        installMaker(nullptr);
        instance() = nullptr;
    }
    static FakeDialogStates*& instance() {
        static FakeDialogStates* states = nullptr;
        return states;
    }
    void setBrushEditorVisible(bool on) override { editorVisible = on; }
    // Groups count from 1 and group n lives in bit n - 1, so group 4 is tested by shifting right
    // by 3. Zero and negative numbers read as not collapsed.
    bool isGroupCollapsed(int n) const override { return n > 0 && ((collapsed >> (n - 1)) & 1u) != 0; }
    // Changes one bit and keeps the others: from 8, collapsing group 1 gives 9, and then expanding
    // group 4 gives 1. Here n has to lie between 1 and 32, as the shift is by n - 1.
    void setGroupCollapsed(int n, bool on) override {
        collapsed = on ? collapsed | (1u << (n - 1)) : collapsed & ~(1u << (n - 1));
    }
    bool editorVisible = false;
    // Binary 1000: group 4 starts collapsed and the others expanded.
    uint32_t collapsed = 8;
};

}  // namespace brusheditortest
