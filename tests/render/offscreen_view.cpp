/*
 * Opens an offscreen window, adds a renderer to the caller's engine and steps both to produce a
 * frame. When either step of the set-up fails, render_ stays null and error_ says why, so ok()
 * must be checked before draw(), which uses render_ directly.
 */
#include "render/offscreen_view.h"

namespace kb::test {

OffscreenView::OffscreenView(Engine& engine, int width, int height, GlFlavour gl)
    : engine_(engine), width_(width), height_(height) {
    WindowSettings settings;
    settings.gl = gl;
    settings.width = width;
    settings.height = height;
    settings.offscreen = true;
    window_ = Window::open(settings, &error_);
    if (!window_) {
        return;
    }
    RenderSystem& render = engine.add_system<RenderSystem>(engine);
    if (!render.init(&error_)) {
        render.shutdown();
        return;
    }
    render_ = &render;
}

OffscreenView::~OffscreenView() {
    if (render_ != nullptr) {
        // A renderer whose init failed is still in the engine although render_ is null, so it is
        // looked up there.
        render_->shutdown();
    } else if (auto* r = engine_.system<RenderSystem>()) {
        r->shutdown();
    }
}

PixelImage OffscreenView::draw(int frames) {
    PixelImage last;
    render_->set_viewport_size(width_, height_);
    render_->set_keep_last_frame(true);
    for (int i = 0; i < frames; ++i) {
        engine_.step(1.0f / 60.0f);
        window_->swap();
    }
    return render_->last_frame() ? *render_->last_frame() : last;
}

}  // namespace kb::test
