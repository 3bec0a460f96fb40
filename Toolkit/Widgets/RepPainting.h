#pragma once
// Shared by the own-drawn widgets. Painting one part of an own-drawn widget from its rep into the image of an update walk: the rep's
// colour fills the part, then its image is tiled over it (a generic rep in image mode 1) or drawn
// once at the part's corner.

namespace omUI {

class Image;
class MouseEvent;
class WindowLayoutItemRep;

// A motion with buttons held that neither starts nor ends the press: a drag goes on.
bool isDragMotion(const MouseEvent& event);

// (x, y): the part's origin in the target's pixels; (width, height): its pixel size. With
// strokeThickness above 0 a colour without an image is drawn as a centred stroke of that many
// pixels across the part instead of filling it (vertical: a vertical stroke).
void paintRep(Image* target, WindowLayoutItemRep* rep, double x, double y, int width, int height,
              int strokeThickness = 0, bool verticalStroke = false);

}  // namespace omUI
