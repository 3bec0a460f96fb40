/*
 * Runs a user command given as a number: executeCommand turns special keys into ordinary ids,
 * checks availability, finishes pending tool edits unless the id is exempt, then applies a brush
 * or colour itself or passes the id to dispatchCommand. Constant row tables of id ranges drive
 * these decisions, and one merged table lets executeCommand read three of them at once. Brush and
 * colour changes leave as action requests through the recorder. Hold commands take a separate
 * path: beginHoldCommand starts a temporary state and endHoldCommand ends it. The executing flag
 * drops commands that arrive while another one runs.
 */
#include "Commands/CommandManager/CommandManager.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "Commands/CommandManager/CommandContext.h"
#include "Commands/CommandManager/CommandDispatch.h"
#include "Commands/CommandManager/CommandIds.h"
#include "Commands/CommandManager/CommandTable.h"
#include "Commands/CommandManager/CommandTests.h"
#include "Commands/CommandManager/DocumentSlot.h"
#include "Commands/CommandManager/PindleDocument.h"
#include "Commands/CommandManager/Services/ActionRecorderServices.h"
#include "Commands/CommandManager/Services/LagoonServices.h"
#include "Commands/CommandManager/Services/PaneControllerServices.h"
#include "Commands/CommandManager/Services/ServiceAccess.h"
#include "Commands/CommandManager/Services/ToolManagerServices.h"
#include "Commands/CommandManager/Services/ViewControllerServices.h"
#include "Commands/CommandManager/Services/WindowControllerServices.h"
#include "Commands/Undo/LayerPaneController.h"

namespace {

using command_services::recorder;
using command_services::tools;
using command_services::view;
using command_services::window;

// Exact comparison of all four components. Opaque black, {0, 0, 0, 1}, differs in alpha and is not
// the marker, and no row of kColors matches it because each has alpha 1.
bool isTransparentMarker(const PaintColor& color) {
    return color.red == 0 && color.green == 0 && color.blue == 0 && color.alpha == 0;
}

void submitColor(const PaintColor& color) {
    TpActionRequest request;
    request.typeName = "ChangeColor";
    request.color = color;
    recorder().submit(request);
}

// ---- colour commands: the gray percentages are the amount of black -----------------------------------
struct ColorRow {
    // Both ends are inclusive, as in the other row types here; colour rows hold one id each, so
    // first equals last.
    int32_t first;
    int32_t last;
    PaintColor color;
};

// 559 lies inside the run but is no colour: it has no row here and goes on to the dispatcher.
constexpr ColorRow kColors[] = {
    {556, 556, {0, 0, 0, 1}},               // Black
    {557, 557, {0, 1, 0, 1}},               // Green
    {558, 558, {1, 0, 0, 1}},               // Red
    {560, 560, {0, 0, 1, 1}},               // Blue
    {561, 561, {1, 0, 1, 1}},               // Pink
    {562, 562, {1, 1, 1, 1}},               // White
    {563, 563, {1, 1, 0, 1}},               // Yellow
    {564, 564, {1, 160.0f / 255.0f, 0, 1}},  // Orange
    {565, 565, {0.9f, 0.9f, 0.9f, 1}},      // Gray 10%
    {566, 566, {0.8f, 0.8f, 0.8f, 1}},
    {567, 567, {0.7f, 0.7f, 0.7f, 1}},
    {568, 568, {0.6f, 0.6f, 0.6f, 1}},
    {569, 569, {0.5f, 0.5f, 0.5f, 1}},
    {570, 570, {0.4f, 0.4f, 0.4f, 1}},
    {571, 571, {0.3f, 0.3f, 0.3f, 1}},
    {572, 572, {0.2f, 0.2f, 0.2f, 1}},
    {573, 573, {0.1f, 0.1f, 0.1f, 1}},  // Gray 90%
};
// An id in two rows would have two answers while the index keeps one row per id, so overlapping
// ranges are rejected at compile time.
static_assert(TpCommandTable::rowsAreDisjoint(kColors));
constexpr auto kColorIndex = TpCommandTable::buildIndex(kColors);

// The ChangeColor request of each table colour, kept for the palette's usual answer (the colour as it
// came): building and dropping a request per colour command cost more than the rest of the command.
const TpActionRequest& keptColorRequest(const ColorRow& row) {
    // Built on the first call, in the order of kColors, so a row's position is also its request's
    // position.
    static const std::array<TpActionRequest, std::size(kColors)> requests = [] {
        std::array<TpActionRequest, std::size(kColors)> made;
        for (std::size_t i = 0; i < made.size(); ++i) {
            made[i].typeName = "ChangeColor";
            made[i].color = kColors[i].color;
        }
        return made;
    }();
    // The position comes from pointer subtraction, so row must be an element of kColors itself,
    // never a copy. The row of 558 is the third element and gives requests[2].
    return requests[std::size_t(&row - kColors)];
}

// Bit for bit, so that a palette that answers -0 for 0 still has its own colour submitted.
bool sameBits(const PaintColor& a, const PaintColor& b) {
    // memcmp would also compare padding bytes; the size check proves there are none between or
    // after the four floats.
    static_assert(sizeof(PaintColor) == 4 * sizeof(float));
    return std::memcmp(&a, &b, sizeof(PaintColor)) == 0;
}

// ---- ids that must not commit pending tool edits before they run ---------------------------------------
struct IdRange {
    int32_t first;
    int32_t last;
};

// Being listed is the exception: an id left out has its pending edits finished before it runs,
// which is what a new command gets by default. 534 is listed because executeCommand decides about
// the edits itself for Clear, and 9004 reaches this table only when Enter found nothing to commit.
constexpr IdRange kKeepPendingEdits[] = {
    {500, 501},   {504, 504},   {513, 513},   {532, 535},   {538, 540},   {544, 544},   {559, 559},
    {574, 583},   {590, 590},   {593, 593},   {682, 682},   {736, 736},   {882, 882},   {884, 885},
    {2002, 2002}, {2004, 2004}, {2010, 2010}, {2041, 2041}, {2070, 2071}, {2080, 2081}, {2110, 2111},
    {2115, 2115}, {2120, 2121}, {2126, 2140}, {2155, 2158}, {2500, 2503}, {2510, 2510}, {9004, 9004},
};
static_assert(TpCommandTable::rowsAreDisjoint(kKeepPendingEdits));
constexpr auto kKeepPendingIndex = TpCommandTable::buildIndex(kKeepPendingEdits);

// ---- availability rules; ids without a rule are available -----------------------------------------------
template <bool (TpLayerPaneController::*test)()>
bool layerPaneTest(const TpCommandContext*) {
    TpLayerPaneController* pane = TpLayerPaneController::instance();
    return pane != nullptr && (pane->*test)();
}

// Unlike layerPaneTest, a missing pane leaves the command available; only a fully locked selection
// or one holding a group refuses it.
bool canChangeTransparencyLock(const TpCommandContext*) {
    TpLayerPaneController* pane = TpLayerPaneController::instance();
    return pane == nullptr || !(pane->allSelectedLocked() || pane->selectionHasGroup());
}

bool always(const TpCommandContext*) { return true; }

// The table needs a test that takes the context alone, so this fixes canCopy's second argument.
bool canCopyFromLayer(const TpCommandContext* context) { return canCopy(context, false); }

struct RuleRow {
    int32_t first;
    int32_t last;
    TpCommandTest test;
};

// The tests receive the context as it is, and it may be null. 602 gets the same result from its
// rule as an id without a row would.
constexpr RuleRow kAvailability[] = {
    {532, 532, canUndo},
    {533, 533, canRedo},
    {534, 534, canClear},
    {535, 535, canCopyFromLayer},
    {537, 537, canPaste},
    {538, 538, canCut},
    {539, 540, canCrop},
    {544, 544, canAddImage},
    {545, 549, canAdjustImage},
    {590, 590, layerPaneTest<&TpLayerPaneController::canAddLayer>},
    {592, 592, layerPaneTest<&TpLayerPaneController::canDeleteSelectedLayers>},
    {593, 593, layerPaneTest<&TpLayerPaneController::canMergeDown>},
    {594, 594, layerPaneTest<&TpLayerPaneController::canMergeAll>},
    {595, 596, layerPaneTest<&TpLayerPaneController::canChangeLayerLock>},
    {600, 601, canChangeTransparencyLock},
    {602, 602, always},
    {603, 603, layerPaneTest<&TpLayerPaneController::canEditTextLayer>},
    {694, 694, layerPaneTest<&TpLayerPaneController::canUngroup>},
    {695, 695, layerPaneTest<&TpLayerPaneController::canMergeGroup>},
    {736, 736, layerPaneTest<&TpLayerPaneController::canAddGroup>},
    {744, 745, layerPaneTest<&TpLayerPaneController::canChangeLayerLock>},
};
static_assert(TpCommandTable::rowsAreDisjoint(kAvailability));
constexpr auto kAvailabilityIndex = TpCommandTable::buildIndex(kAvailability);

// ---- what executeCommand asks of every id, in one entry per user-command id ----------------------------
// The row numbers plus 1 (0 for none) of the id's availability rule, keep-pending range and colour, copied
// from the tables' own indexes: one load answers the three questions where three would touch three
// tables.
struct CommandFacts {
    // One byte holds a row number plus 1, so a table may have at most 255 rows. For 534 the entry
    // is rule 3, keepsPending 4 and color 0: third availability row, fourth range, no colour.
    uint8_t rule;
    uint8_t keepsPending;
    uint8_t color;
};

constexpr std::array<CommandFacts, TpCommandTable::kIndexSize> buildFacts() {
    std::array<CommandFacts, TpCommandTable::kIndexSize> facts{};
    for (std::size_t i = 0; i < facts.size(); ++i) {
        facts[i] = {kAvailabilityIndex.inside[i], kKeepPendingIndex.inside[i], kColorIndex.inside[i]};
    }
    return facts;
}
constexpr auto kFacts = buildFacts();

// The answers of factsOf in usable form: null pointers mean no rule and no colour. The pointers
// refer to the constant tables and stay valid for the whole run.
struct IdFacts {
    const RuleRow* rule;
    bool keepsPending;
    const ColorRow* color;
};

IdFacts factsOf(int32_t id) {
    if (id >= TpCommandTable::kIndexFirst && id <= TpCommandTable::kIndexLast) {
        // Each byte read from the table itself: a copy of the entry went through the stack as one 16-bit
        // store read back a byte at a time, which the processor cannot forward and stalls on.
        const CommandFacts& entry = kFacts[std::size_t(id - TpCommandTable::kIndexFirst)];
        const uint8_t rule = entry.rule;
        const uint8_t keepsPending = entry.keepsPending;
        const uint8_t color = entry.color;
        // Takes off the 1 that buildFacts' source indexes add; 0 must be tested first, as it would
        // otherwise address the element before the table.
        return {rule != 0 ? &kAvailability[rule - 1] : nullptr, keepsPending != 0,
                color != 0 ? &kColors[color - 1] : nullptr};
    }
    // Ids outside the merged table, such as kNone or the brush ids, are looked up in each table
    // separately, with the same meaning of the results.
    return {TpCommandTable::findRow(kAvailability, kAvailabilityIndex, id),
            TpCommandTable::findRow(kKeepPendingEdits, kKeepPendingIndex, id) != nullptr,
            TpCommandTable::findRow(kColors, kColorIndex, id)};
}

// ---- hold commands --------------------------------------------------------------------------------------
struct HoldRow {
    int32_t first;
    int32_t last;
    // Null for hold commands that are not handled here.
    void (*begin)(int32_t id);
    void (*end)(int32_t id);
};

// Each row pairs the start of a held state with its end, and both functions receive the id, so one
// row can serve several ids. Neither function sets the executing flag or calls refresh.
constexpr HoldRow kHoldCommands[] = {
    {502, 502,
     [](int32_t) {
         tools().suspendStrokeModifiers();
         tools().beginTemporaryTool(TpToolId::kPanZoom);
         tools().refreshHover();
     },
     [](int32_t) { tools().endTemporaryTool(); }},
    {589, 589,
     [](int32_t) {
         // Pending edits are finished and overlay tools closed before the layer transform takes
         // over as the temporary tool; the pan and zoom hold above leaves them alone.
         tools().finishPendingOperations(true);
         tools().suspendStrokeModifiers();
         tools().closeOverlayTools();
         tools().beginTemporaryTool(TpToolId::kTransformLayer);
         tools().refreshHover();
     },
     [](int32_t) { tools().endTemporaryTool(); }},
    {2040, 2040,
     [](int32_t) {
         tools().beginTemporaryTool(TpToolId::kEyeDropper);
         tools().clearPickFinished();
         tools().beginScreenPick(false);
     },
     [](int32_t) {
         // The pick may already be over when the key is released, so it is ended only while the
         // eyedropper is still active and ready.
         if (tools().isActiveAndReady(TpToolId::kEyeDropper)) {
             tools().endPick();
         }
     }},
    // The hotkey handler opens and closes the brush resize pad itself.
    {2082, 2084, nullptr, nullptr},
    {2100, 2100,
     [](int32_t) {
         tools().setDiagonalLineFlag(true);
         tools().refreshHover();
     },
     [](int32_t) { tools().setDiagonalLineFlag(false); }},
    {2101, 2101, [](int32_t) { tools().beginNoPressure(); }, [](int32_t) { tools().endNoPressure(); }},
    // The held view modes 5, 0, 1, 2, 3 and 4.
    {2550, 2555,
     [](int32_t id) {
         // The row's range keeps id - 2550 within 0 to 5, so extending the row needs more entries
         // here. 2550 gives mode 5 and 2553 gives mode 2. The mode is set before it is made
         // active.
         constexpr int32_t kModes[] = {5, 0, 1, 2, 3, 4};
         view().setHeldViewMode(kModes[id - 2550]);
         view().setHeldViewModeActive(true);
     },
     [](int32_t) { view().setHeldViewModeActive(false); }},
};
static_assert(TpCommandTable::rowsAreDisjoint(kHoldCommands));
constexpr auto kHoldIndex = TpCommandTable::buildIndex(kHoldCommands);

// Clears the flag when executeCommand returns, whichever way.
class ExecutingScope {
public:
    explicit ExecutingScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~ExecutingScope() { m_flag = false; }
    // A copy would clear the shared flag when it was destroyed, while the command was still
    // running.
    ExecutingScope(const ExecutingScope&) = delete;
    ExecutingScope& operator=(const ExecutingScope&) = delete;

private:
    bool& m_flag;
};

}  // namespace

// True does not mean that the command ran: it is also returned for kNone, for a nested call and
// for a command whose rule refuses it. Only the dispatcher's outcome can make the result false.
bool TpCommandManager::executeCommand(int32_t id) {
    if (executing || id == TpCommandId::kNone) {
        return true;
    }
    ExecutingScope scope(executing);

    // Cancel must come before the finishing step below, which would commit the very edits that it
    // is meant to drop.
    if (id == TpCommandId::kCancel) {
        return cancel(id);
    }
    // Enter ends here only if it committed something; otherwise it goes on to the dispatcher as an
    // ordinary id.
    if (id == TpCommandId::kEnter && tools().commitPendingOperations()) {
        return true;
    }

    TpCommandContext* context = TpCommandContext::current();

    if (id == TpCommandId::kClear) {
        // The selection tool may take the key for its pending edit; otherwise Clear runs only when it can.
        const bool consumed = tools().hasTool(TpToolId::kSelectNew) && tools().consumeClearKey();
        if (!consumed && context != nullptr && canClear(context)) {
            // 534 is exempt from the general finishing step, so the edits are finished here,
            // except while one of the two transform tools is active.
            if (!tools().isActive(TpToolId::kQuickTransform) && !tools().isActive(TpToolId::kTransformLayer)) {
                tools().finishPendingOperations(true);
            }
        } else {
            // kNone has no rule and no exemption, so the call still finishes the tool operations
            // and reaches the dispatcher, but no longer as Clear.
            id = TpCommandId::kNone;
        }
    } else if (id == TpCommandId::kPageUp || id == TpCommandId::kPageDown) {
        const TpPindleDocument* document = slotDocument(currentDocumentSlot());
        const bool pageUpIsPrevious = document != nullptr && document->pageUpIsPrevious();
        // Compares two booleans to cover both keys. With pageUpIsPrevious true, Page Up gives 587
        // and Page Down 585; with false, or without a document, Page Up gives 585 and Page Down
        // 587.
        id = (id == TpCommandId::kPageUp) == pageUpIsPrevious ? TpCommandId::kPreviousImage : TpCommandId::kNextImage;
    }

    // The rows of canExecute, commandFinishesPendingEdits and isColorCommand, read in one go.
    const bool brushCommand = id >= TpCommandId::kFirstBrush;
    // All brush ids share the facts of 10000, while runBrushCommand below still gets the real id.
    const int32_t tested = brushCommand ? TpCommandId::kFirstBrush : id;
    const IdFacts facts = factsOf(tested);
    // The rule is tested before any edit is finished, so a refused command leaves pending edits as
    // they were.
    if (facts.rule != nullptr && !facts.rule->test(context)) {
        return true;
    }
    if (!facts.keepsPending) {
        tools().finishToolOperations(true);
    }
    if (brushCommand) {
        runBrushCommand(id);
        refresh();
        return true;
    }
    if (const ColorRow* color = facts.color) {
        applyColor(color->color, &keptColorRequest(*color));
        refresh();
        return true;
    }
    // Not a row of kColors, since it switches the color editor's mode instead of submitting a
    // colour. colorOfCommand refreshes by itself, hence no refresh here.
    if (id == TpCommandId::kTransparentColor) {
        colorOfCommand(id);
        return true;
    }

    TpCommandDispatch dispatch{*this, context, TpLayerPaneController::instance()};
    const TpDispatchOutcome outcome = dispatchCommand(dispatch, id);
    // The dispatcher decides whether the windows need the update; brush and colour commands above
    // always do it.
    if (outcome.refresh) {
        refresh();
    }
    return outcome.result;
}

// Asks the same rule table as executeCommand, without running anything. An id without a row is
// available, which covers the brush ids without mapping them to 10000.
bool TpCommandManager::canExecute(int32_t id) const {
    const RuleRow* rule = TpCommandTable::findRow(kAvailability, kAvailabilityIndex, id);
    return rule == nullptr || rule->test(TpCommandContext::current());
}

bool TpCommandManager::cancel(int32_t id) {
    if (id != TpCommandId::kCancel) {
        return false;
    }
    // Set only when a snap tool or a warp was cancelled; it then keeps this key press from also
    // leaving full screen. Cancelling a fill, selection edit or crop does not set it.
    bool cancelled = false;
    if (tools().hasCurrentSnapTool()) {
        tools().suspendCurrentSnapTool();
        cancelled = true;
    }
    if (tools().hasTool(TpToolId::kFloodFill) && !tools().isActiveAndReady(TpToolId::kEyeDropper)) {
        tools().cancelFillPending();
    }
    if (tools().hasTool(TpToolId::kSelectNew)) {
        tools().cancelSelectionEdit();
    }
    if (tools().isWarpCurrent()) {
        tools().cancelWarp();
        cancelled = true;
    }
    tools().cancelCrop();
    tools().finishOperation(TpToolId::kTransformLayer, false);
    // An active eyedropper uses up the key: its pick ends, and neither the remaining pending
    // operations nor full screen is touched.
    if (tools().isActiveAndReady(TpToolId::kEyeDropper)) {
        tools().endPick();
        return true;
    }
    // The argument is false here and in finishOperation above, where the command paths pass true
    // to finish the edits.
    tools().finishPendingOperations(false);
    if (!cancelled && view().isFullScreen()) {
        view().setFullScreen(false);
    }
    return true;
}

bool TpCommandManager::isColorCommand(int32_t id) {
    return TpCommandTable::findRow(kColors, kColorIndex, id) != nullptr || id == TpCommandId::kTransparentColor;
}

// Refreshes even if the id is no colour command, in which case nothing else happens.
void TpCommandManager::colorOfCommand(int32_t id) {
    if (const ColorRow* row = TpCommandTable::findRow(kColors, kColorIndex, id)) {
        applyColor(row->color, &keptColorRequest(*row));
    } else if (id == TpCommandId::kTransparentColor) {
        constexpr int32_t kTransparencyMode = 3;
        TpPaneControllerServices::current().setColorEditorMode(kTransparencyMode);
    }
    refresh();
}

void TpCommandManager::applyColorCommand(const PaintColor& color) { applyColor(color, nullptr); }

void TpCommandManager::applyColor(const PaintColor& color, const TpActionRequest* kept) {
    // With a tool whose brush takes no paint colour the whole request is dropped: nothing is
    // submitted and the tool stays as it is.
    if (!tools().brushUsesPaintColor(tools().currentToolId())) {
        return;
    }
    PaintColor adapted = color;
    // The palette may change the colour in place. The kept request is submitted only if the result
    // still equals its colour; otherwise, or when no kept request was given, a new request carries
    // the adapted colour.
    TpPaneControllerServices::current().adaptCommandColor(adapted);
    if (kept != nullptr && sameBits(adapted, kept->color)) {
        recorder().submit(*kept);
    } else {
        submitColor(adapted);
    }
    constexpr int32_t kColorChanged = 16;
    window().brushChanged(this, kColorChanged);
    tools().activateBrushOrFillTool();
}

bool TpCommandManager::commandFinishesPendingEdits(int32_t id) {
    return TpCommandTable::findRow(kKeepPendingEdits, kKeepPendingIndex, id) == nullptr;
}

// Also true for 2082 to 2084, for which beginHoldCommand and endHoldCommand return false because
// their functions are null.
bool TpCommandManager::isHoldCommand(int32_t id) {
    return TpCommandTable::findRow(kHoldCommands, kHoldIndex, id) != nullptr;
}

bool TpCommandManager::beginHoldCommand(int32_t id) {
    const HoldRow* row = TpCommandTable::findRow(kHoldCommands, kHoldIndex, id);
    if (row == nullptr || row->begin == nullptr) {
        return false;
    }
    row->begin(id);
    return true;
}

// Does not check that the hold was begun; the caller has to pair the two calls.
bool TpCommandManager::endHoldCommand(int32_t id) {
    const HoldRow* row = TpCommandTable::findRow(kHoldCommands, kHoldIndex, id);
    if (row == nullptr || row->end == nullptr) {
        return false;
    }
    row->end(id);
    return true;
}

void TpCommandManager::submitNubAction(bool isNub, bool isFullScreen, bool isLeftHanded) {
    // One kept request for each of the eight layouts.
    static const std::array<TpActionRequest, 8> requests = [] {
        std::array<TpActionRequest, 8> made;
        for (std::size_t i = 0; i < made.size(); ++i) {
            // The bits of i stand for the three flags and must match the index computed at
            // submission: isNub 4, isFullScreen 2, isLeftHanded 1. A left-handed nub outside full
            // screen is 4 + 1, request 5.
            made[i].typeName = "Nub";
            made[i].isNub = (i & 4) != 0;
            made[i].isFullScreen = (i & 2) != 0;
            made[i].isLeftHanded = (i & 1) != 0;
        }
        return made;
    }();
    recorder().submit(requests[(isNub ? 4 : 0) | (isFullScreen ? 2 : 0) | (isLeftHanded ? 1 : 0)]);
}

void TpCommandManager::runBrushCommand(int32_t brushCommand) {
    // When the current colour is the transparent marker and the new brush takes no paint colour,
    // the black request goes out ahead of the brush change, so the recorder receives the two in
    // that order.
    if (isTransparentMarker(view().getCurrentColor()) && !tools().brushUsesPaintColor(brushCommand)) {
        recorder().submit(opaqueBlackRequest());
    }
    TpActionRequest request;
    request.typeName = "ChangeBrush";
    request.brushType = brushCommand;
    request.flags = true;
    recorder().submit(request);
    tools().activateBrushTool();
}

void TpCommandManager::refresh() {
    window().afterCommand();
    window().refreshCursor();
}
