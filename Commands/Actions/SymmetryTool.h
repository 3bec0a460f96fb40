#pragma once
// The symmetry tool (tool 13) as the symmetry action reaches it: activation and the setters that the
// action's change bits name. The tool keeps its mode flags in the paint manager's shared Symmetry settings
// as well, and applies its own rules between them (turning one mode on turns others off). The tool
// implements this and installs itself; until then instance() answers null and the action fails.
//
// Main thread only.

#include <cstdint>

class TpSymmetryTool {
public:
    virtual ~TpSymmetryTool() = default;

    virtual void activateNow() = 0;
    virtual void deactivateNow() = 0;
    // Canvas coordinates; byDefault puts the centre back in the middle of the canvas.
    virtual void setCenter(float x, float y, bool byDefault) = 0;
    virtual void setSymmetryX(bool on) = 0;
    virtual void setSymmetryY(bool on) = 0;
    virtual void setRadial(bool on) = 0;
    virtual void setFree(bool on) = 0;
    virtual void setSectors(int32_t sectors) = 0;
    virtual void setStopAtCenter(bool on) = 0;
    virtual void setLocked(bool on) = 0;
    virtual void setLinesVisible(bool on) = 0;

    static TpSymmetryTool* instance() { return s_instance; }
    // Borrowed; null removes it.
    static void install(TpSymmetryTool* tool) { s_instance = tool; }

private:
    static inline TpSymmetryTool* s_instance = nullptr;
};
