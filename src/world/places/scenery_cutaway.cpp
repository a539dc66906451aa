/*
 * Hides scenery that stands between the camera and what the player must see, and shows it again
 * once the view is clear. tall_pieces measures a world-space box round each direct child of a
 * root, and late_update tests the sight lines from the camera against the boxes in `pieces`. The
 * boxes are not measured again there, so they hold only while the scenery stays still.
 */
#include "world/places/scenery_cutaway.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"

namespace kb {

namespace {

// Grows `lo`..`hi` by every drawn vertex under `o`, in the world.
void grow(const GameObject& o, Vec3& lo, Vec3& hi) {
    if (const auto* r = o.get_component<MeshRenderer>(); r != nullptr && r->mesh) {
        const Mat4 m = o.transform().world_matrix();
        for (const MeshVertex& v : r->mesh->vertices) {
            // Transforming each vertex, not just the corners of a local box, keeps the world box
            // tight when a piece is rotated.
            const Vec3 p = Vec3(m * Vec4(v.position, 1.0f));
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
    }
    for (const GameObject* child : o.children()) {
        grow(*child, lo, hi);
    }
}

}  // namespace

std::vector<SceneryCutaway::Piece> SceneryCutaway::tall_pieces(const GameObject& root,
                                                               float min_top) {
    std::vector<Piece> out;
    for (GameObject* child : root.children()) {
        if (child->name().rfind("Ceiling", 0) == 0) {
            continue;
        }
        Piece piece;
        // The box starts inside out, so the first vertex sets both ends; a child with no mesh
        // keeps hi.y at -1e9 and fails the height test below.
        piece.lo = Vec3(1e9f);
        piece.hi = Vec3(-1e9f);
        grow(*child, piece.lo, piece.hi);
        if (piece.hi.y > min_top) {
            piece.object = child->ref();
            out.push_back(piece);
        }
    }
    return out;
}

bool SceneryCutaway::crosses(const Vec3& a, const Vec3& b, const Vec3& lo, const Vec3& hi) {
    return segment_meets_box(a, b, lo, hi);
}

void SceneryCutaway::late_update() {
    const Camera* camera = Camera::current(engine());
    if (camera == nullptr) {
        return;
    }
    GameObject* player = player_.get();
    // The cached player is kept until it is gone or inactive, which saves a tag search on each
    // update.
    if (player == nullptr || !player->active_in_hierarchy()) {
        player = engine().find_first_with_tag("Player");
        player_ = player != nullptr ? player->ref() : Ref<GameObject>();
    }
    const Vec3 eye = camera->transform().position();
    // The car's roof and its wheels' height: the whole car stays in sight.
    std::vector<Vec3> targets;
    if (player != nullptr) {
        const Vec3 car = player->transform().position();
        targets.push_back(car + Vec3(0.0f, 0.3f, 0.0f));
        targets.push_back(car + Vec3(0.0f, 1.5f, 0.0f));
    }
    if (has_bay) {
        targets.push_back(bay);
    }
    for (Piece& piece : pieces) {
        GameObject* object = piece.object.get();
        if (object == nullptr) {
            continue;
        }
        // With no targets this stays false, so pieces hidden earlier come back.
        bool hides = false;
        for (const Vec3& target : targets) {
            hides = hides || crosses(eye, target, piece.lo, piece.hi);
        }
        // Equal flags mean the state is wrong: active and hiding (true, true) switches off,
        // inactive and clear (false, false) switches on.
        if (object->active_self() == hides) {
            object->set_active(!hides);
        }
    }
}

KB_REGISTER_COMPONENT(SceneryCutaway) {
    c.field("hidden", [](const SceneryCutaway& cut) {
        int hidden = 0;
        for (const SceneryCutaway::Piece& p : cut.pieces) {
            const GameObject* o = p.object.get();
            hidden += o != nullptr && !o->active_self() ? 1 : 0;
        }
        return field_to_text(hidden);
    });
}

}  // namespace kb
