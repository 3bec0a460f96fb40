#pragma once
// The wet-media brush modes: Marker (25), MarkerColorless (26), Smudge (27), GlowBrush (28) and Pastel
// (29). All but GlowBrush work on a 16-bit destination pair; MarkerColorless, Smudge and Pastel also read
// and write a 16-bit pick-up pair in inputs 2 and 3 (set with set_source / set_source_low, writable),
// which carries colour from dab to dab. They draw only through a mask or below full opacity. The
// per-pixel formulas are in WetMediaBlendModes.h.

#include "BrushRendering/GenericBlender.h"

namespace npc {

class MarkerBlender : public GenericBlender {
public:
    MarkerBlender();
    MarkerBlender(ilImage* destination, int x, int y);
    ~MarkerBlender() override;
    void install_kernels(bool vector_allowed) override;
    void set_opacity(float x) override;
    // Factor 1; the strength follows from it and the opacity.
    void set_amount(float x);
    void update_strength();

    int amount16 = 0;
    int marker_strength = 0;
};

class MarkerColorlessBlender : public GenericBlender {
public:
    MarkerColorlessBlender();
    MarkerColorlessBlender(ilImage* destination, int x, int y);
    ~MarkerColorlessBlender() override;
    void install_kernels(bool vector_allowed) override;
    void set_opacity(float x) override;
    void set_amount(float x);
    // Factor 2: how fast the pick-up takes on the canvas (at most 1/32 per dab).
    void set_pickup(float x);
    void update_strength();

    int amount16 = 0;
    int pickup_ratio = 0;
    int marker_strength = 0;
};

class SmudgeBlender : public GenericBlender {
public:
    SmudgeBlender();
    SmudgeBlender(ilImage* destination, int x, int y);
    ~SmudgeBlender() override;
    void install_kernels(bool vector_allowed) override;
    void set_pickup_rate(float x);

    int pickup_rate16 = 0;
};

class GlowBrushBlender : public GenericBlender {
public:
    GlowBrushBlender();
    GlowBrushBlender(ilImage* destination, int x, int y);
    ~GlowBrushBlender() override;
    void install_kernels(bool vector_allowed) override;
    void set_amount(float x);

    int amount16 = 0;
};

class PastelBlender : public GenericBlender {
public:
    PastelBlender();
    PastelBlender(ilImage* destination, int x, int y);
    ~PastelBlender() override;
    void install_kernels(bool vector_allowed) override;
    void set_mix_rate(float x);
    void set_canvas_share(float x);
    void set_deposit(float x);
    // The brush colour, a premultiplied packed word.
    void set_color(uint32_t packed) { color = packed; }

    int mix_rate16 = 1;
    int canvas_share16 = 0;
    int deposit16 = 0;
    uint32_t color = 0;
};

}  // namespace npc
