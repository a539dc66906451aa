#pragma once
// Draws what the ad networks show into the 2D canvas, over the game and its interface: every
// banner on the screen at its size and position, plainly labelled as a test banner, and the
// full-screen ad with its countdown and its close (skip) button.
namespace kb {

class AdPresenter;
class Canvas2D;
class RenderSystem;

void draw_ads(const AdPresenter& ads, Canvas2D& canvas);

// Adds an overlay that draws `ads` every frame (after the ones already added, so on top of
// the interface); returns its id. `ads` must outlive the overlay.
int attach_ad_drawing(RenderSystem& render, const AdPresenter& ads);

}  // namespace kb
