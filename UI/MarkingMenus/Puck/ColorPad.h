#pragma once
// The on-canvas colour puck as the colour editor reaches it: whether the editor is in Random mode, which
// the puck shows. The puck installs its own object; until then instance() answers one that only keeps
// the flag. Main thread only.

class TpColorPad {
public:
    virtual ~TpColorPad() = default;

    // Stores whether the colour editor is in Random mode and redraws the puck.
    virtual void setRandomMode(bool random) { m_randomMode = random; }
    bool randomMode() const { return m_randomMode; }

    // The installed puck, or the built-in one.
    static TpColorPad* instance() { return s_installed != nullptr ? s_installed : &builtIn(); }
    // Borrowed; null returns to the built-in one.
    static void install(TpColorPad* pad) { s_installed = pad; }

private:
    static TpColorPad& builtIn() {
        static TpColorPad pad;
        return pad;
    }
    static inline TpColorPad* s_installed = nullptr;
    bool m_randomMode = false;
};
