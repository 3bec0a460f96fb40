#pragma once
// What the brush action asks of the tools: the brush tool's stroke operations (tool 0 of the tool
// manager), the view mapping of the current layer stack, the current brush and colour, and the event
// hooks of the guide and shape tools. The tool framework implements it and installs it once its tools
// exist; until then the built-in services stand for a program without tools: the view maps one to
// one with no canvas offset, no brush is current and every operation does nothing.

#include <cstdint>

#include "Base/PaintColor.h"
#include "Base/ReferenceCount.h"

class BrushPreset;

// The recorded-event hooks of a guide or shape tool.
class TpGuidesToolBase {
public:
    virtual ~TpGuidesToolBase() = default;
    virtual void applyStrokeDown(float x, float y, std::uint32_t flags) = 0;
    virtual void applyStrokeMove(float x, float y, float pressure) = 0;
    virtual void applyStrokeUp(float x, float y) = 0;
    virtual void applyPreview(float x, float y) = 0;
    virtual void applyActivate() = 0;
    virtual void applyDeactivate() = 0;
    virtual void applyFinish() = 0;
    virtual void applyMode(std::int32_t mode) = 0;
};

class TpBrushToolServices {
public:
    virtual ~TpBrushToolServices() = default;

    // ---- the brush tool, at view positions --------------------------------------------------------
    virtual void beginStroke(float x, float y, float pressure, float rotation, float altitude, float azimuth,
                             std::uint32_t flags) {
        (void)x, (void)y, (void)pressure, (void)rotation, (void)altitude, (void)azimuth, (void)flags;
    }
    virtual void addStrokePoint(float x, float y, float pressure, float rotation, float altitude, float azimuth) {
        (void)x, (void)y, (void)pressure, (void)rotation, (void)altitude, (void)azimuth;
    }
    virtual void endStroke(float x, float y, float pressure, float rotation, float altitude, float azimuth) {
        (void)x, (void)y, (void)pressure, (void)rotation, (void)altitude, (void)azimuth;
    }
    virtual void previewPoint(float x, float y, float rotation, float altitude, float azimuth) {
        (void)x, (void)y, (void)rotation, (void)altitude, (void)azimuth;
    }
    // A new reference to the current brush, or null.
    virtual om::RefPtr<BrushPreset> getCurrentPreset() { return nullptr; }
    virtual void setCurrentPreset(BrushPreset* preset, bool apply) { (void)preset, (void)apply; }
    // The brush tool's paint colour.
    virtual void setCurrentColor(const PaintColor& color) { (void)color; }
    // The paint manager's current brush colour.
    virtual PaintColor brushColor() { return PaintColor(); }

    // ---- the current layer stack's view mapping ---------------------------------------------------
    virtual void viewToCanvas(float& x, float& y) { (void)x, (void)y; }
    virtual void canvasToView(float& x, float& y) { (void)x, (void)y; }
    virtual void addCanvasOffset(float& x, float& y) { (void)x, (void)y; }
    virtual void removeCanvasOffset(float& x, float& y) { (void)x, (void)y; }

    // ---- tools by id --------------------------------------------------------------------------------
    virtual bool hasTool(std::int32_t toolId) { return (void)toolId, false; }
    // True for the smoothing, predicted-stroke, guide and shape tools.
    virtual bool isStrokeModifier(std::int32_t toolId) { return (void)toolId, false; }
    // The tool's recorded-event hooks; null when the id names no guide or shape tool.
    virtual TpGuidesToolBase* guidesTool(std::int32_t toolId) { return (void)toolId, nullptr; }

    // The installed services, or the built-in ones.
    static TpBrushToolServices& current() { return s_installed != nullptr ? *s_installed : builtIn(); }
    // Borrowed; null returns to the built-in services.
    static void install(TpBrushToolServices* services) { s_installed = services; }

private:
    static TpBrushToolServices& builtIn() {
        static TpBrushToolServices services;
        return services;
    }
    static inline TpBrushToolServices* s_installed = nullptr;
};
