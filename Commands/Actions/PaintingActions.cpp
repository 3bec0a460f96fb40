/*
 * Performs the brush, colour, fill and symmetry actions and converts them to and from the property
 * dictionaries of a recording. Simple actions list their keys in a field table that serves both
 * directions; colours, seeds and the symmetry modes are handled by hand because a missing key has
 * a meaning there. A replay fills an action with readProperties and then calls perform, which
 * passes the values to the tool manager, the window controller, the paint manager or the symmetry
 * tool. Some actions note whether the recording gave them what they need, and perform then refuses
 * or takes shared settings instead.
 */
#include "Commands/Actions/PaintingActions.h"

#include <algorithm>

#include "Commands/Actions/ActionRecorder.h"
#include "Commands/Actions/ActionSupport.h"
#include "Commands/Actions/EventProperties.h"
#include "Commands/Actions/SymmetryTool.h"
#include "Commands/Actions/WindowController.h"
#include "Commands/CommandManager/DocumentSlot.h"
#include "Commands/CommandManager/Services/ApplicationServices.h"
#include "Commands/CommandManager/Services/ServiceAccess.h"
#include "Commands/CommandManager/Services/ToolManagerServices.h"
#include "Commands/CommandManager/Services/WindowControllerServices.h"
#include "XML/ValueTree.h"

namespace props = omActionProperties;
using namespace actionsupport;

namespace {

constexpr int32_t kBrushTool = 0;

// Separates a replay from a live change: the two fill option actions take their value from the
// record in the first case and from the tools in the second.
bool paintingActionsIsPlaying() {
    return omActionRecorder::instance().isPlaying();
}

using command_services::tools;

// The brush palette, library and editor and the pen pressure follow the brush.
void announceBrush(const void* source, int32_t flags) {
    TpPindleWindowControllerServices::current().brushChanged(source, flags);
    TpApplicationServices::current().refreshPenPressureForCurrentBrush();
}

// Up to four components of the array under the key replace those of start; the result is snapped.
bool paintingActionsReadColor(const omDictionary& properties, const char16_t* key, PaintColor start, PaintColor& color) {
    // The starting colour is passed by value, so a caller may give the same variable as start and
    // result. When the array can't be read the result stays untouched.
    std::vector<float> components;
    if (!readRealArray(properties, key, components))
        return false;
    float* slots[4] = {&start.red, &start.green, &start.blue, &start.alpha};
    // A short array changes only its leading components: {1, 0, 0} over a start of opaque black
    // gives opaque red, the alpha still 1. Components after the fourth are ignored.
    for (size_t i = 0; i < std::min<size_t>(components.size(), 4); ++i)
        *slots[i] = components[i];
    start.clamp();
    color = start;
    return true;
}

}  // namespace

// ---- brushes ------------------------------------------------------------------------------------------

constexpr PropertyField<TpChangeBrushAction> kChangeBrushFields[] = {
    {u"brushType", &TpChangeBrushAction::brushType},
    {u"flags", &TpChangeBrushAction::flags},
};

void TpChangeBrushAction::readProperties(const omDictionary& properties) {
    readFields(properties, *this, kChangeBrushFields);
}

omDictionary* TpChangeBrushAction::writeProperties() const {
    return writeFields(*this, kChangeBrushFields);
}

bool TpChangeBrushAction::perform() {
    if (tools().isBrushCaptureMode()) {
        // "Please quit the capture mode before you switch to the other brush."
        TpApplicationServices::current().showCaptureModeMessage(0);
        return false;
    }
    // The switch comes before the announcement, because the pen pressure is refreshed for the
    // brush that is current by then.
    tools().selectBrushCommand(brushType);
    announceBrush(source, flags);
    return true;
}

constexpr PropertyField<TpLastBrushAction> kLastBrushFields[] = {
    {u"toggleBrush", &TpLastBrushAction::toggleBrush},
};

void TpLastBrushAction::readProperties(const omDictionary& properties) {
    readFields(properties, *this, kLastBrushFields);
}

omDictionary* TpLastBrushAction::writeProperties() const {
    return writeFields(*this, kLastBrushFields);
}

bool TpLastBrushAction::perform() {
    // Without the toggle no brush is selected here; the action only announces the current one,
    // with no source and flags 1.
    if (toggleBrush) {
        // The brush tool by its id, whichever tool is active.
        if (!tools().hasTool(kBrushTool))
            return refuse(*this, "no brush tool");
        tools().selectPreviousBrush();
    }
    announceBrush(nullptr, 1);
    return true;
}

constexpr PropertyField<TpFlipBrushAction> kFlipBrushFields[] = {
    {u"flipToEraser", &TpFlipBrushAction::flipToEraser},
};

void TpFlipBrushAction::readProperties(const omDictionary& properties) {
    readFields(properties, *this, kFlipBrushFields);
}

omDictionary* TpFlipBrushAction::writeProperties() const {
    return writeFields(*this, kFlipBrushFields);
}

bool TpFlipBrushAction::perform() {
    flipToEraser ? tools().switchToEraser() : tools().switchBackFromEraser();
    return true;
}

// ---- colour -------------------------------------------------------------------------------------------

void TpChangeColorAction::readProperties(const omDictionary& properties) {
    // Starts from opaque black to match the writer, which leaves out an alpha of 1. A missing key
    // therefore leaves this colour as the result.
    PaintColor read{0, 0, 0, 1};
    paintingActionsReadColor(properties, u"color", read, read);
    color = read;
}

omDictionary* TpChangeColorAction::writeProperties() const {
    auto* properties = new omDictionary();
    std::vector<float> components = {color.red, color.green, color.blue};
    // Three components stand for an opaque colour, so any other alpha has to be written: {1, 0, 0,
    // 0.5} keeps its fourth component, {1, 0, 0, 1} is stored as {1, 0, 0}.
    if (color.alpha != 1.0f)
        components.push_back(color.alpha);
    setRealArray(*properties, u"color", components);
    return properties;
}

bool TpChangeColorAction::perform() {
    // With no window controller the action still succeeds and does nothing. In an action rebuilt
    // from a recording, source and extra are null, as neither is recorded.
    if (TpPindleWindowController* window = TpPindleWindowController::instance())
        window->colorChanged(source, color, extra);
    return true;
}

// ---- fills --------------------------------------------------------------------------------------------

void TpFloodFillAction::readProperties(const omDictionary& properties) {
    // The key is looked up and nothing of it is used: the class records no fields.
    (void)properties.valueForKey(u"floodFill");
}

omDictionary* TpFloodFillAction::writeProperties() const {
    return new omDictionary();
}

bool TpFloodFillAction::perform() {
    if (!m_hasSeed)
        return refuse(*this, "no seed: the recording carries none");
    // No document counts as success with nothing to fill, while a document without a current layer
    // is refused below. The order matters for the result: the layer is asked for only once a
    // document is known to exist.
    if (slotDocument(currentDocumentSlot()) == nullptr)
        return true;
    if (pm().GetLayerHandle(kCurrent, kCurrent, true) < 0)
        return refuse(*this, "no current layer");
    pm().FloodFill(x, y, tolerance, color, mode != 0, nullptr, kCurrent, kCurrent);
    return true;
}

constexpr PropertyField<TpFloodFillChangeSampleOptionAction> kSampleOptionFields[] = {
    {u"useAllLayer", &TpFloodFillChangeSampleOptionAction::useAllLayer},
};

void TpFloodFillChangeSampleOptionAction::readProperties(const omDictionary& properties) {
    readFields(properties, *this, kSampleOptionFields);
}

omDictionary* TpFloodFillChangeSampleOptionAction::writeProperties() const {
    return writeFields(*this, kSampleOptionFields);
}

bool TpFloodFillChangeSampleOptionAction::perform() {
    // Performed live, the field first takes the tools' setting, so that the action holds the value
    // to be recorded; whatever it held before is lost. While playing, the value read from the
    // recording is kept and applied.
    if (!paintingActionsIsPlaying())
        useAllLayer = tools().sampleAllLayers();
    tools().setSampleAllLayers(useAllLayer);
    return true;
}

constexpr PropertyField<TpFloodFillChangeToleranceAction> kToleranceFields[] = {
    {u"tolerance", &TpFloodFillChangeToleranceAction::tolerance},
};

void TpFloodFillChangeToleranceAction::readProperties(const omDictionary& properties) {
    readFields(properties, *this, kToleranceFields);
}

omDictionary* TpFloodFillChangeToleranceAction::writeProperties() const {
    return writeFields(*this, kToleranceFields);
}

bool TpFloodFillChangeToleranceAction::perform() {
    // Same scheme as the sample option: if the tools hold a tolerance of 20, a live action takes
    // 20 and sets it again, and a replay sets the recorded 20 whatever the tools hold then.
    if (!paintingActionsIsPlaying())
        tolerance = tools().fillTolerance();
    tools().setFillTolerance(tolerance);
    return true;
}

void TpSolidFillAction::readProperties(const omDictionary& properties) {
    // A recording carries the seed: an action that read it fills.
    const bool hasX = props::readInt(properties, u"seedX", INT32_MIN, INT32_MAX, seedX);
    // Read in its own statement, not inside the test below, so that a missing seedX doesn't skip
    // the reading of seedY.
    const bool hasY = props::readInt(properties, u"seedY", INT32_MIN, INT32_MAX, seedY);
    // One coordinate alone makes no seed. A seed given to the constructor stays valid even when
    // the dictionary has neither key.
    m_hasSeed = m_hasSeed || (hasX && hasY);
    props::readInt(properties, u"tolerance", INT32_MIN, INT32_MAX, tolerance);
    // The start has alpha 0 here, so an array of only three components gives a fully transparent
    // colour, unlike in the colour action.
    PaintColor read{0, 0, 0, 0};
    paintingActionsReadColor(properties, u"fillColor", read, read);
    fillColor = read;
    props::readBool(properties, u"useAllLayer", useAllLayer);
}

omDictionary* TpSolidFillAction::writeProperties() const {
    auto* properties = new omDictionary();
    props::setInt(*properties, u"seedX", seedX);
    props::setInt(*properties, u"seedY", seedY);
    props::setInt(*properties, u"tolerance", tolerance);
    // All four components are written, even for an alpha of 1: if it were left out, the reader's
    // start would turn it into 0.
    setRealArray(*properties, u"fillColor",
                 {fillColor.red, fillColor.green, fillColor.blue, fillColor.alpha});
    props::setBool(*properties, u"useAllLayer", useAllLayer);
    return properties;
}

bool TpSolidFillAction::perform() {
    // The mode is set before the seed is checked, so it is 0 after a refusal too.
    tools().setFillMode(0);
    if (!m_hasSeed)
        return refuse(*this, "no seed");
    tools().solidFillAt(seedX, seedY, tolerance, fillColor, useAllLayer);
    return true;
}

// Carries no value of its own, so the outcome depends on the gradient's state when the action
// runs.
bool TpGradientFillReverseAction::perform() {
    tools().reverseGradient();
    return true;
}

// ---- symmetry -----------------------------------------------------------------------------------------

constexpr PropertyField<TpSymmetryRecord> kSymmetryFields[] = {
    {u"ActionType", &TpSymmetryRecord::actionType},
    {u"CenterX", &TpSymmetryRecord::centerX},
    {u"CenterY", &TpSymmetryRecord::centerY},
    {u"CenterByDefault", &TpSymmetryRecord::centerByDefault},
    {u"XSymmetry", &TpSymmetryRecord::xSymmetry},
    {u"YSymmetry", &TpSymmetryRecord::ySymmetry},
    {u"StopAtCenter", &TpSymmetryRecord::stopAtCenter},
    {u"Locked", &TpSymmetryRecord::locked},
    {u"Visible", &TpSymmetryRecord::visible},
};

// Radial, free and the sector count are written too, so that a replay turns radial or free symmetry on
// (a toggle's new value) and sets the count the user chose; recordings without them leave the shared
// settings' values in place.
constexpr PropertyField<TpSymmetryRecord> kSymmetryModeFields[] = {
    {u"Radial", &TpSymmetryRecord::radial},
    {u"Free", &TpSymmetryRecord::free},
    {u"Sectors", &TpSymmetryRecord::sectors},
};

void TpSymmetryAction::readProperties(const omDictionary& properties) {
    readFields(properties, record, kSymmetryFields);
    // The three modes go into locals first, so that an incomplete set never reaches the record.
    bool radial = false, free = false;
    int32_t sectors = 0;
    // All three keys must be present, or none counts: with Radial and Free but no Sectors the flag
    // is false and perform takes all three from the shared settings. The flag is assigned anew on
    // each read, whatever the constructor had set.
    m_hasModes = props::readBool(properties, u"Radial", radial) && props::readBool(properties, u"Free", free) &&
                 props::readInt(properties, u"Sectors", INT32_MIN, INT32_MAX, sectors);
    if (m_hasModes) {
        record.radial = radial;
        record.free = free;
        record.sectors = sectors;
    }
}

omDictionary* TpSymmetryAction::writeProperties() const {
    // The inner call makes the dictionary with the common fields and the outer one adds the modes
    // to it. Writing all three modes together is what lets the reader accept them later.
    return writeFields(writeFields(record, kSymmetryFields), record, kSymmetryModeFields);
}

bool TpSymmetryAction::perform() {
    TpSymmetryTool* tool = TpSymmetryTool::instance();
    if (tool == nullptr)
        return refuse(*this, "no symmetry tool");
    // Done before any setter runs, so the values are those in force before this action changes the
    // guide. The flag stays false, and performing the action again takes them afresh.
    if (!m_hasModes) {
        const Symmetry& shared = pm().GetSymmetry();
        record.radial = shared.IsRadial();
        record.free = shared.IsFree();
        record.sectors = shared.GetSectorCount();
    }
    const TpSymmetryRecord& r = record;
    // Several bits may be set at once, and the order of the tests below, not the bits' values,
    // decides the order of the calls. For example 0x81 activates the tool (0x80) and then sets the
    // centre (0x1), while 0x400 alone matches no test and the action succeeds without a call.
    const auto has = [&](int32_t bit) { return (r.actionType & bit) != 0; };
    if (has(TpSymmetryRecord::kActivate))
        tool->activateNow();
    // With both bits set (0x180) the deactivation comes second. The setters below still run after
    // it when their bits are set.
    if (has(TpSymmetryRecord::kDeactivate))
        tool->deactivateNow();
    if (has(TpSymmetryRecord::kCenter))
        tool->setCenter(r.centerX, r.centerY, r.centerByDefault);
    if (has(TpSymmetryRecord::kXSymmetry))
        tool->setSymmetryX(r.xSymmetry);
    if (has(TpSymmetryRecord::kYSymmetry))
        tool->setSymmetryY(r.ySymmetry);
    if (has(TpSymmetryRecord::kRadial))
        tool->setRadial(r.radial);
    if (has(TpSymmetryRecord::kFree))
        tool->setFree(r.free);
    if (has(TpSymmetryRecord::kSectors))
        tool->setSectors(r.sectors);
    if (has(TpSymmetryRecord::kStopAtCenter))
        tool->setStopAtCenter(r.stopAtCenter);
    // Runs after the centre and the axes, so a record with 0x21 moves the centre first and sets
    // the lock afterwards.
    if (has(TpSymmetryRecord::kLocked))
        tool->setLocked(r.locked);
    if (has(TpSymmetryRecord::kVisible))
        tool->setLinesVisible(r.visible);
    return true;
}
