#pragma once
// An offscreen window with the renderer added to an engine, for tests that look at pixels.
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/render/pixel_image.h"
#include "engine/render/render_system.h"
#include "engine/window/window.h"

namespace kb::test {

class OffscreenView {
  public:
    OffscreenView(Engine& engine, int width, int height, GlFlavour gl = GlFlavour::Default);
    // Whether the context is OpenGL ES.
    bool gles() const { return window_ && window_->gles(); }
    ~OffscreenView();
    bool ok() const { return render_ != nullptr; }
    const std::string& error() const { return error_; }
    RenderSystem& render() { return *render_; }
    // Runs `frames` frames of 1/60 s and returns the last one drawn.
    PixelImage draw(int frames = 1);

  private:
    Engine& engine_;
    std::unique_ptr<Window> window_;
    RenderSystem* render_ = nullptr;
    int width_;
    int height_;
    std::string error_;
};

}  // namespace kb::test
