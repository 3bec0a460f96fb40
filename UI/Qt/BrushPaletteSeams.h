#pragma once
// What the brush groups need of the brush palette, which comes later above this library: the brush item
// button as a group reads and drives it, and the palette's controller that moves a dropped brush into a
// set. The palette derives its buttons from TpQBrushItem and installs its controller; until it does,
// instance() answers null and a drop moves nothing. Main thread.

#include <QPushButton>

#include <cstdint>

#include "Base/String.h"

// A brush's command id as the brush windows' signals and slots carry it.
using TYPE_BRUSH_ID = std::int32_t;

// The square button of one brush in a group. Its signals and its hold-timer slot are declared here, so
// that the connections made by signature text find them; the brush palette's button derives from it and
// adds the gestures.
class TpQBrushItem : public QPushButton {
    Q_OBJECT
public:
    explicit TpQBrushItem(QWidget* parent = nullptr) : QPushButton(parent) {}

    // The brush's command id; -1 for an icon item.
    std::int32_t brushId = -1;
    // The brush set the button belongs to.
    omString::IString setName;
    // Sort key of the button in its group, and its current place in the group's grid.
    std::int32_t orderIndex = 0;
    std::int32_t positionIndex = 0;

    // The button shows its half-transparent copy of the icon while its brush is dragged away, and its
    // icon again afterwards.
    virtual void showGhost() {}
    virtual void showIcon() {}
    // Loads the icon from the brush manager at the scale of the button's monitor.
    virtual void loadIcon() {}

signals:
    void ItemSelected(TYPE_BRUSH_ID brushId);
    void ItemSelected(omString::IString iconId);
    void ScrollMove(int deltaY);
    void ScrollEnd();

private slots:
    void dragItemTimer() { holdTimerFired(); }

protected:
    // The hold timer of a press fired.
    virtual void holdTimerFired() {}
};

class TpBrushPaletteController {
public:
    virtual ~TpBrushPaletteController() = default;

    // Moves the brush into the set named targetSet, before the brush at index there (at the end for a
    // negative index or one past the last); on success the palette and the library follow the move.
    // False when no set has that name or the move fails.
    virtual bool moveBrushToSet(std::int32_t brushId, const omString::IString& sourceSet,
                                const omString::IString& targetSet, std::int32_t index) = 0;

    static TpBrushPaletteController* instance() { return s_instance; }
    static void install(TpBrushPaletteController* controller) { s_instance = controller; }

private:
    static inline TpBrushPaletteController* s_instance = nullptr;
};
