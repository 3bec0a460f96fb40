#pragma once
// The blend modes through which most paint reaches an image: Normal (0, premultiplied over), Replace
// (24, moves the destination toward the source, alpha included), and the stroke-buffer modes Paint (30,
// alpha approaches a limit) and SolidColorPaint (32, each channel rises toward source × limit). Each
// class stores its number, sets its options and installs its row kernels (BasicBlendModes.h holds the
// per-pixel formulas).

#include "BrushRendering/GenericBlender.h"

namespace npc {

class NormalBlender : public GenericBlender {
public:
    NormalBlender();
    NormalBlender(ilImage* destination, int x, int y);
    ~NormalBlender() override;
    void install_kernels(bool vector_allowed) override;
};

// Runs even with a transparent constant colour (skip_empty off): that colour replaces too.
class ReplaceBlender : public GenericBlender {
public:
    ReplaceBlender();
    ReplaceBlender(ilImage* destination, int x, int y);
    ~ReplaceBlender() override;
    void install_kernels(bool vector_allowed) override;
};

// Has no unmasked kernel: without a mask at full opacity it draws nothing.
class PaintBlender : public GenericBlender {
public:
    PaintBlender();
    PaintBlender(ilImage* destination, int x, int y);
    ~PaintBlender() override;
    void install_kernels(bool vector_allowed) override;
    // The largest alpha a stroke may build up to, clamped to 0..1: stored as factor 5 and as
    // alpha_limit16 = trunc(limit × 65535), which it answers.
    virtual int set_alpha_limit(float limit);
    int alpha_limit16() const { return m_alphaLimit16; }

private:
    int m_alphaLimit16 = 65535;
};

class SolidColorPaintBlender : public GenericBlender {
public:
    SolidColorPaintBlender();
    SolidColorPaintBlender(ilImage* destination, int x, int y);
    ~SolidColorPaintBlender() override;
    void install_kernels(bool vector_allowed) override;
    virtual int set_alpha_limit(float limit);
    int alpha_limit16() const { return m_alphaLimit16; }

private:
    int m_alphaLimit16 = 65535;
};

}  // namespace npc
