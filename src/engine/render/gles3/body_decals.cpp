/*
 * Pairs blended overlay decals with the opaque body they lie on by rewriting both lists in place:
 * a matched pair moves to bodies_, and whatever finds no partner stays in its list, in the old
 * order.
 */
#include "engine/render/gles3/body_decals.h"

#include <algorithm>
#include <cstring>

#include "engine/resources/material.h"

namespace engine::gles3 {

namespace {
bool sameBody(const DrawItem& body, const DrawItem& decal) {
    return body.mesh == decal.mesh && body.submesh == decal.submesh &&
           std::memcmp(&body.model, &decal.model, sizeof(Mat4)) == 0;
}
}  // namespace

void BodyDecals::prepare(std::vector<const DrawItem*>& opaque, std::vector<const DrawItem*>& blended) {
    bodies_.clear();
    std::size_t kept = 0;
    for (const DrawItem* it : blended) {
        const Material* m = it->material.get();
        const bool fits = it->overlay && m && m->blend == Material::Blend::Alpha;
        auto body = fits ? std::find_if(opaque.begin(), opaque.end(),
                                        [&](const DrawItem* b) {
                                            const bool twoSided = b->material && b->material->doubleSided;
                                            return sameBody(*b, *it) && twoSided == m->doubleSided;
                                        })
                         : opaque.end();
        if (body == opaque.end()) {
            // Kept decals are written over slots the loop has already read, since kept never
            // passes the loop's position.
            blended[kept++] = it;
            continue;
        }
        bodies_.push_back({*body, it});
        // Once taken out, the body cannot be found again, so a second decal on it stays in the
        // blended list.
        opaque.erase(body);
    }
    blended.resize(kept);
}

}  // namespace engine::gles3
