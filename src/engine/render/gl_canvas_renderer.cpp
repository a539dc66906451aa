#include "engine/render/gl_canvas_renderer.h"

#include "engine/render/gl_shaders.h"

namespace kb {

namespace {

// position 2, uv 2, colour 4, local 2, shape 3
constexpr int kFloatsPerVertex = 13;

}  // namespace

GlCanvasRenderer::~GlCanvasRenderer() {
    if (vao_ != 0) {
        glDeleteSamplers(1, &image_sampler_);
        glDeleteBuffers(1, &vbo_);
        glDeleteVertexArrays(1, &vao_);
    }
}

bool GlCanvasRenderer::init(std::string* error) {
    if (!program_.build("canvas", shaders::kCanvasVertex, shaders::kCanvasFragment, error)) {
        return false;
    }
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const GLsizei stride = kFloatsPerVertex * sizeof(float);
    auto attribute = [&](GLuint index, GLint count, int offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, count, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset * sizeof(float)));
    };
    attribute(0, 2, 0);
    attribute(1, 2, 2);
    attribute(2, 4, 4);
    attribute(3, 2, 8);
    attribute(4, 3, 10);
    glBindVertexArray(0);
    glGenSamplers(1, &image_sampler_);
    glSamplerParameteri(image_sampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(image_sampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(image_sampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(image_sampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    program_.use();
    program_.set("u_texture", 0);
    return true;
}

int GlCanvasRenderer::draw(Canvas2D& canvas, int width, int height) {
    const auto& quads = canvas.quads();
    if (quads.empty()) {
        return 0;
    }
    vertices_.clear();
    vertices_.reserve(quads.size() * 6 * kFloatsPerVertex);
    static constexpr int kCorner[6] = {0, 1, 2, 0, 2, 3};
    for (const CanvasQuad& q : quads) {
        const Vec2 half = 0.5f * q.size;
        const Vec2 local[4] = {
            {-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}};
        for (int k : kCorner) {
            const float v[kFloatsPerVertex] = {q.corners[k].x, q.corners[k].y, q.uv[k].x, q.uv[k].y,
                                               q.color.x,      q.color.y,      q.color.z, q.color.w,
                                               local[k].x,     local[k].y,     half.x,    half.y,
                                               q.corner_radius};
            vertices_.insert(vertices_.end(), v, v + kFloatsPerVertex);
        }
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, width, height);
    program_.use();
    program_.set("u_viewport", Vec2(static_cast<float>(width), static_cast<float>(height)));
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(float)),
                 vertices_.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);

    int calls = 0;
    std::size_t begin = 0;
    while (begin < quads.size()) {
        // A run of quads that draw with the same fill and texture.
        const CanvasQuad& first = quads[begin];
        std::size_t end = begin + 1;
        while (end < quads.size() && quads[end].fill == first.fill &&
               quads[end].image == first.image) {
            ++end;
        }
        int fill = 0;
        if (first.fill == CanvasQuad::Fill::PixelImage) {
            fill = 1;
            glBindTexture(GL_TEXTURE_2D, textures_.get(first.image));
            glBindSampler(0, image_sampler_);
        } else if (first.fill == CanvasQuad::Fill::Glyph) {
            fill = 2;
            glBindSampler(0, 0);
            glBindTexture(GL_TEXTURE_2D, textures_.atlas(canvas.atlas()));
        }
        program_.set("u_fill", fill);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(begin * 6),
                     static_cast<GLsizei>((end - begin) * 6));
        ++calls;
        begin = end;
    }
    glBindSampler(0, 0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    return calls;
}

}  // namespace kb
