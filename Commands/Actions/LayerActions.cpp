/*
 * Carries layer edits as keyed properties and replays them. In each action readProperties fills
 * the fields from a dictionary, writeProperties builds a new dictionary under the same keys, and
 * perform hands the fields to the layer pane or to a document command. Actions that name layers by
 * index check them first, because an index saved in a recording may name nothing in the document
 * it is played on. Old opacities, old background values and the previous layer's index are saved
 * with the rest but take no part in perform.
 */
#include "Commands/Actions/LayerActions.h"

#include "Commands/Actions/ActionSupport.h"
#include "Commands/Actions/EventProperties.h"
#include "Commands/Actions/TextLayerRtf.h"
#include "Commands/Document/CanvasCommands.h"
#include "Commands/Document/DocumentCommands.h"
#include "Commands/Undo/LayerPaneController.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Layers/Text/LayerTextObj.h"
#include "XML/ValueTree.h"

namespace props = omActionProperties;
using namespace actionsupport;

namespace {

// Leaves the colour alone when the key cannot be read, so callers that ignore the result keep the
// colour they had. The range is the full unsigned one because a pixel with its top bit set, such
// as 0x80000000, is larger than INT32_MAX.
bool readColor(const omDictionary& properties, const char16_t* key, PaintColor& color) {
    uint32_t pixel = 0;
    if (!props::readInt(properties, key, 0, UINT32_MAX, pixel))
        return false;
    color.fromPixel32(pixel);
    return true;
}

}  // namespace

// ---- layer pane operations ------------------------------------------------------------------------------

void TpLayersEditorOperationAction::readProperties(const omDictionary& properties) {
    // The text is emptied before it is read, so a dictionary without the key cannot leave text
    // from an earlier read in place.
    props::readInt(properties, u"operation", INT32_MIN, INT32_MAX, operation);
    props::readInt(properties, u"LayerStackHandle", INT32_MIN, INT32_MAX, layerStackHandle);
    readIntArray(properties, u"layerIndex", layers);
    text = omString::IString();
    props::readString(properties, u"textRtf", text);
}

omDictionary* TpLayersEditorOperationAction::writeProperties() const {
    auto* properties = new omDictionary();
    props::setInt(*properties, u"operation", operation);
    props::setString(*properties, u"textRtf", text);
    setIntArray(*properties, u"layerIndex", layers);
    props::setInt(*properties, u"LayerStackHandle", layerStackHandle);
    return properties;
}

// Every entry is checked before the pane is called, so one bad index refuses the whole operation
// instead of leaving it half done. An operation of -1 means none was set.
bool TpLayersEditorOperationAction::perform() {
    TpLayerPaneController* pane = TpLayerPaneController::instance();
    if (operation == -1 || layers.empty())
        return refuse(*this, "no operation or no layers");
    if (pane == nullptr)
        return refuse(*this, "no layer pane");
    // Adding reads its entry as a position (0 the bottom, -1 the top of the list), and the merge-all,
    // merge-visible and delete-hidden lists name no layer at all.
    const bool positional = operation == 590 || operation == 594 || operation == 736 || operation == 739 ||
                            operation == 741;
    // The exemption covers only the values 0 and -1. With operation 590 a list holding -1 passes
    // unchecked, but a 5 must still name a layer of the stack; with an operation outside the
    // group, 0 and -1 must pass isLayer too.
    for (const int32_t layer : layers) {
        if (!(positional && (layer == 0 || layer == -1)) && !isLayer(layer, layerStackHandle))
            return refuse(*this, "a layer index names no layer of the stack");
    }
    pane->executeLayersEditorOperation(operation, layers, layerStackHandle, text);
    return true;
}

// ---- rename -------------------------------------------------------------------------------------------

TpRenameLayerAction::TpRenameLayerAction() = default;

TpRenameLayerAction::~TpRenameLayerAction() = default;

TpRenameLayerAction::TpRenameLayerAction(bool textVisible, bool thumbnailVisible,
                                         const omString::IString& name, ilImage* labelImage,
                                         int32_t layerIndex)
    : textVisible(textVisible),
      thumbnailVisible(thumbnailVisible),
      name(name),
      labelImage(labelImage),
      layerIndex(layerIndex) {}

void TpRenameLayerAction::readProperties(const omDictionary& properties) {
    props::readBool(properties, u"textVisible", textVisible);
    props::readBool(properties, u"thumbnailVisible", thumbnailVisible);
    name = omString::IString();
    props::readString(properties, u"layerText", name);
    // Cleared first, and the dynamic_cast gives null both for a missing key and for a value of
    // another kind. In either case the action ends up without an image, and perform refuses it.
    labelImage = nullptr;
    if (const auto* image = dynamic_cast<const omImageValue*>(properties.valueForKey(u"layerImage")))
        labelImage = image->image();
    props::readInt(properties, u"layerIndex", INT32_MIN, INT32_MAX, layerIndex);
}

omDictionary* TpRenameLayerAction::writeProperties() const {
    auto* properties = new omDictionary();
    props::setBool(*properties, u"textVisible", textVisible);
    props::setBool(*properties, u"thumbnailVisible", thumbnailVisible);
    props::setString(*properties, u"layerText", name);
    // Without an image the key is left out altogether. Otherwise the dictionary value holds a new
    // image built from the label, not the image object the action itself uses.
    if (labelImage) {
        om::RefPtr<ilImage> copy(new ilKVMemoryImg(labelImage.get()));
        properties->setValueForKey(u"layerImage", new omImageValue(copy.get()));
    }
    props::setInt(*properties, u"layerIndex", layerIndex);
    return properties;
}

bool TpRenameLayerAction::perform() {
    if (!labelImage)
        return refuse(*this, "no label image");
    // With no stack argument here, unlike the pane operations, since this action saves only a
    // layer index.
    if (!isLayer(layerIndex))
        return refuse(*this, "the layer index names no layer");
    TpRenameLayerCommand::State state;
    state.toggleA = textVisible;
    state.toggleB = thumbnailVisible;
    state.name = name;
    state.labelImage = labelImage;
    return TpRenameLayerCommand::performCommand(state, layerIndex);
}

// ---- reorder ------------------------------------------------------------------------------------------

void TpReorderLayersAction::readProperties(const omDictionary& properties) {
    int32_t count = 0;
    // The list is replaced only when a count can be read; otherwise the sources already held stay.
    if (props::readInt(properties, u"sourceLayerCount", 0, INT32_MAX, count)) {
        sources.clear();
        // A count from the file never walks past the entries the dictionary holds.
        count = std::min(count, properties.count());
        // Keys are numbered from 1, matching writeProperties. The cap cannot cut off a real
        // source, since each one takes an entry of its own, and a count of 1000000 in a dictionary
        // of five entries tries just five keys.
        for (int32_t i = 1; i <= count; ++i) {
            int32_t source = 0;
            // Missing, unreadable and non-positive entries are dropped and the rest close up in
            // order: 4, 0, 7 gives a list of 4 and 7.
            if (props::readInt(properties, numberedKey("layer", i).c_str(), INT32_MIN, INT32_MAX, source) &&
                source > 0)
                sources.push_back(source);
        }
    }
    props::readInt(properties, u"destinationLayerIndex", INT32_MIN, INT32_MAX, destinationLayerIndex);
    int32_t status = 0;
    // An absent status and a bad one differ: no key resets the status to 0, while a value outside
    // 0 to 4, such as 7, leaves the held status unchanged.
    if (!props::has(properties, u"movingLayerStatus"))
        movingLayerStatus = 0;
    else if (props::readInt(properties, u"movingLayerStatus", INT32_MIN, INT32_MAX, status) && status >= 0 &&
             status <= 4)
        movingLayerStatus = status;
}

omDictionary* TpReorderLayersAction::writeProperties() const {
    auto* properties = new omDictionary();
    props::setInt(*properties, u"sourceLayerCount", int32_t(sources.size()));
    // The order of the entries is part of the data, because perform passes the list to the pane as
    // it stands.
    for (size_t i = 0; i < sources.size(); ++i)
        props::setInt(*properties, numberedKey("layer", int32_t(i + 1)).c_str(), sources[i]);
    props::setInt(*properties, u"destinationLayerIndex", destinationLayerIndex);
    props::setInt(*properties, u"movingLayerStatus", movingLayerStatus);
    return properties;
}

bool TpReorderLayersAction::perform() {
    TpLayerPaneController* pane = TpLayerPaneController::instance();
    if (sources.empty() || pane == nullptr)
        return refuse(*this, "no sources or no layer pane");
    // All sources are tested together before the move, so a list with one stale index moves
    // nothing.
    if (!areLayers(sources))
        return refuse(*this, "a source names no layer");
    pane->moveLayers(sources, destinationLayerIndex, movingLayerStatus);
    return true;
}

// ---- opacity ------------------------------------------------------------------------------------------

void TpLayerTransparencyAction::readProperties(const omDictionary& properties) {
    // One new opacity applies to all the listed layers, while the old ones are kept as an array.
    props::readFloat(properties, u"transparency", transparency);
    readRealArray(properties, u"oldTransparency", oldTransparencies);
    readIntArray(properties, u"layerIndex", layers);
}

omDictionary* TpLayerTransparencyAction::writeProperties() const {
    auto* properties = new omDictionary();
    props::setReal(*properties, u"transparency", transparency);
    setRealArray(*properties, u"oldTransparency", oldTransparencies);
    setIntArray(*properties, u"layerIndex", layers);
    return properties;
}

bool TpLayerTransparencyAction::perform() {
    // The test is written as a negated range so that NaN is refused as well. Both comparisons are
    // false for NaN, whereas asking for below 0 or above 1 would let it through.
    if (!(transparency >= 0.0f && transparency <= 1.0f))
        return refuse(*this, "the opacity lies outside 0 to 1");
    if (layers.empty() || !areLayers(layers))
        return refuse(*this, "no layers, or a layer index names no layer");
    return TpLayerTransparencyCommand::performCommand(transparency, layers);
}

// ---- row selection ------------------------------------------------------------------------------------

constexpr PropertyField<TpSelectLayerAction> kSelectLayerFields[] = {
    {u"ShiftSelectLayerIndex", &TpSelectLayerAction::layerIndex},
};

// Reading and writing share one field table, so a key cannot differ between the two. A field added
// to the table is both saved and loaded.
void TpSelectLayerAction::readProperties(const omDictionary& properties) {
    readFields(properties, *this, kSelectLayerFields);
}

omDictionary* TpSelectLayerAction::writeProperties() const {
    return writeFields(*this, kSelectLayerFields);
}

bool TpSelectLayerAction::perform() {
    TpLayerPaneController* pane = TpLayerPaneController::instance();
    // The order matters: the pane is tested first and the index second, so the pane is called only
    // when it exists and the layer does. A failure here returns false without a reason, unlike the
    // actions that call refuse.
    return pane != nullptr && isLayer(layerIndex) && pane->shiftSelectLayer(layerIndex);
}

constexpr PropertyField<TpToggleSelectLayerAction> kToggleSelectLayerFields[] = {
    {u"LayerIndex", &TpToggleSelectLayerAction::layerIndex},
    {u"LayerStackHandle", &TpToggleSelectLayerAction::layerStackHandle},
};

void TpToggleSelectLayerAction::readProperties(const omDictionary& properties) {
    readFields(properties, *this, kToggleSelectLayerFields);
}

omDictionary* TpToggleSelectLayerAction::writeProperties() const {
    return writeFields(*this, kToggleSelectLayerFields);
}

bool TpToggleSelectLayerAction::perform() {
    TpLayerPaneController* pane = TpLayerPaneController::instance();
    // The same handle goes to the check and to the toggle, so the index is tested in the very
    // stack where the row is toggled.
    return pane != nullptr && isLayer(layerIndex, layerStackHandle) &&
           pane->toggleLayerSelection(layerIndex, layerStackHandle);
}

// ---- current layer ------------------------------------------------------------------------------------

constexpr PropertyField<TpChangeLayerAction> kChangeLayerFields[] = {
    {u"makeCurrent", &TpChangeLayerAction::makeCurrent},
    {u"layerIndex", &TpChangeLayerAction::layerIndex},
    {u"oldLayerIndex", &TpChangeLayerAction::oldLayerIndex},
    {u"oldLayerStackHandle", &TpChangeLayerAction::oldLayerStackHandle},
    {u"currentLayerStackHandle", &TpChangeLayerAction::currentLayerStackHandle},
};

void TpChangeLayerAction::readProperties(const omDictionary& properties) {
    readFields(properties, *this, kChangeLayerFields);
}

omDictionary* TpChangeLayerAction::writeProperties() const {
    return writeFields(*this, kChangeLayerFields);
}

// The order of the tests decides the result. An index of -1 is refused even when makeCurrent is
// false, but any other index then counts as success without being looked up, because nothing is to
// change.
bool TpChangeLayerAction::perform() {
    if (layerIndex == -1)
        return refuse(*this, "no layer");
    if (!makeCurrent)
        return true;
    if (!isLayer(layerIndex, currentLayerStackHandle))
        return refuse(*this, "the layer or stack names none of the document");
    // The command is given an actual stack index, so the kCurrent marker is resolved here, at
    // replay time. If stack 1 is current, kCurrent becomes 1, while a saved handle of 2 is used as
    // it is.
    const int32_t stack =
        currentLayerStackHandle == kCurrent ? pm().GetCurrentLayerStackIndex() : currentLayerStackHandle;
    return TpChangeLayerCommand::performCommand(stack, layerIndex);
}

// ---- background ---------------------------------------------------------------------------------------

void TpChangeBackgroundAction::readProperties(const omDictionary& properties) {
    // Each of the four values is read independently, so a missing colour does not stop the states
    // from being read.
    props::readBool(properties, u"oldState", oldState);
    readColor(properties, u"oldColor", oldColor);
    props::readBool(properties, u"newState", newState);
    readColor(properties, u"newColor", newColor);
}

omDictionary* TpChangeBackgroundAction::writeProperties() const {
    auto* properties = new omDictionary();
    props::setBool(*properties, u"oldState", oldState);
    // Written unsigned to match readColor, which accepts the full 32-bit range.
    props::setUInt(*properties, u"oldColor", oldColor.toPixel32());
    props::setBool(*properties, u"newState", newState);
    props::setUInt(*properties, u"newColor", newColor.toPixel32());
    return properties;
}

bool TpChangeBackgroundAction::perform() {
    if (!isStack(kCurrent))
        return refuse(*this, "no layer stack");
    // The result is kept so that the pane can be refreshed before returning. The refresh happens
    // whether or not the command succeeded, and the absence of a pane does not make the action
    // fail.
    const bool done = TpChangeBackgroundCommand::performCommand(newState, newColor);
    if (TpLayerPaneController* pane = TpLayerPaneController::instance())
        pane->updatePane();
    return done;
}

// ---- pivot flip and rotation --------------------------------------------------------------------------

constexpr PropertyField<TpFlipPivotAction> kFlipPivotFields[] = {
    {u"horizontal", &TpFlipPivotAction::horizontal},
};

void TpFlipPivotAction::readProperties(const omDictionary& properties) {
    readFields(properties, *this, kFlipPivotFields);
}

omDictionary* TpFlipPivotAction::writeProperties() const {
    return writeFields(*this, kFlipPivotFields);
}

// Nothing is checked here; the command's own result is the result of the action, and the same
// holds for the rotation below.
bool TpFlipPivotAction::perform() {
    return TpFlipPivotCommand::performCommand(horizontal);
}

constexpr PropertyField<TpRotatePivotAction> kRotatePivotFields[] = {
    {u"rotateRight", &TpRotatePivotAction::rotateRight},
};

void TpRotatePivotAction::readProperties(const omDictionary& properties) {
    readFields(properties, *this, kRotatePivotFields);
}

omDictionary* TpRotatePivotAction::writeProperties() const {
    return writeFields(*this, kRotatePivotFields);
}

bool TpRotatePivotAction::perform() {
    return TpRotatePivotCommand::performCommand(rotateRight);
}

// ---- text layers --------------------------------------------------------------------------------------

TpEditTextLayerAction::TpEditTextLayerAction() = default;

TpEditTextLayerAction::TpEditTextLayerAction(LayerTextObj* oldText, LayerTextObj* newText)
    : oldText(oldText), newText(newText) {}

TpEditTextLayerAction::~TpEditTextLayerAction() = default;

void TpEditTextLayerAction::readProperties(const omDictionary& properties) {
    // A missing key parses the empty string.
    omString::IString rtf;
    props::readString(properties, u"oldText", rtf);
    oldText = TpTextLayerRtf::fromRtf(rtf);
    // Emptied between the two reads; otherwise a dictionary without newText could take the old
    // text as the new one.
    rtf = omString::IString();
    props::readString(properties, u"newText", rtf);
    newText = TpTextLayerRtf::fromRtf(rtf);
}

// Both texts are saved as RTF strings, the form that readProperties parses back into text objects.
omDictionary* TpEditTextLayerAction::writeProperties() const {
    auto* properties = new omDictionary();
    props::setString(*properties, u"oldText", TpTextLayerRtf::toRtf(oldText.get()));
    props::setString(*properties, u"newText", TpTextLayerRtf::toRtf(newText.get()));
    return properties;
}

bool TpEditTextLayerAction::perform() {
    if (!newText)
        return refuse(*this, "no text");
    // No layer index is saved with this action, so it applies to whichever layer is current when
    // it is played. That layer may be of another kind than the one recorded, hence the test before
    // the command runs.
    if (!pm().IsTextLayer(kCurrent, kCurrent))
        return refuse(*this, "the current layer is no text layer");
    return TpEditTextLayerCommand::performCommand(oldText.get(), newText.get());
}
