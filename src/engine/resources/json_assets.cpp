// Material and particle-effect files, and the JSON helpers every asset parser shares.
#include "engine/resources/loaders.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/resources/material.h"
#include "engine/resources/particle_effect.h"
#include "engine/resources/resources.h"
#include "engine/resources/texture.h"

namespace engine {

namespace json_util {

// Text, booleans and null keep the fallback, as do non-finite values. A finite number too large
// for a float is not rejected but limited, so 1e300 becomes FLT_MAX.
float toFloat(const nlohmann::json& v, float fallback) {
    if (!v.is_number()) return fallback;
    const double d = v.get<double>();
    if (!std::isfinite(d)) return fallback;
    // Out-of-range doubles do not convert to float; files get the nearest float instead.
    return static_cast<float>(std::clamp(d, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

int toInt(const nlohmann::json& v, int fallback) {
    if (!v.is_number()) return fallback;
    const double d = v.get<double>();
    if (!std::isfinite(d)) return fallback;
    // Clamping comes before the cast because converting a double outside int's range is undefined.
    // Fractions are cut towards zero: 2.9 gives 2, and 5e12 gives 1000000000.
    return static_cast<int>(std::clamp(d, -1e9, 1e9));
}

namespace {
// Overwrites `out` only with a usable number, so a caller that fills `out` with a default first
// keeps it for elements that are missing or of another type.
bool component(const nlohmann::json& a, std::size_t i, float& out) {
    if (i >= a.size() || !a[i].is_number()) return false;
    out = toFloat(a[i], out);
    return true;
}
}  // namespace

float number(const nlohmann::json& j, const char* key, float fallback) {
    if (!j.is_object()) return fallback;
    auto it = j.find(key);
    return it != j.end() ? toFloat(*it, fallback) : fallback;
}

int integer(const nlohmann::json& j, const char* key, int fallback) {
    if (!j.is_object()) return fallback;
    auto it = j.find(key);
    return it != j.end() ? toInt(*it, fallback) : fallback;
}

bool boolean(const nlohmann::json& j, const char* key, bool fallback) {
    if (!j.is_object()) return fallback;
    auto it = j.find(key);
    // The type test is needed because get<bool> throws on another type. A 0 or 1 therefore gives
    // the fallback and is not read as a boolean; string() treats its type the same way.
    return it != j.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

std::string string(const nlohmann::json& j, const char* key, std::string fallback) {
    if (!j.is_object()) return fallback;
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : fallback;
}

Vec2 vec2(const nlohmann::json& j, const char* key, Vec2 fallback) {
    if (!j.is_object()) return fallback;
    auto it = j.find(key);
    if (it == j.end() || !it->is_array()) return fallback;
    // Elements are replaced one by one, so a short array changes only what it holds: [2] over a
    // fallback of (1, 1) gives (2, 1). Extra elements are ignored. vec3 works the same way.
    Vec2 v = fallback;
    for (int i = 0; i < 2; ++i) component(*it, static_cast<std::size_t>(i), v[i]);
    return v;
}

Vec3 vec3(const nlohmann::json& j, const char* key, Vec3 fallback) {
    if (!j.is_object()) return fallback;
    auto it = j.find(key);
    if (it == j.end() || !it->is_array()) return fallback;
    Vec3 v = fallback;
    for (int i = 0; i < 3; ++i) component(*it, static_cast<std::size_t>(i), v[i]);
    return v;
}

Vec4 color(const nlohmann::json& j, const char* key, Vec4 fallback) {
    if (!j.is_object()) return fallback;
    auto it = j.find(key);
    // Unlike vec2 and vec3, an array with fewer than three elements is ignored as a whole and
    // gives the complete fallback, its alpha included.
    if (it == j.end() || !it->is_array() || it->size() < 3) return fallback;
    // Once an array is accepted, alpha starts at 1 and not at the fallback's alpha. With a
    // fallback of (1, 1, 1, 0.5), [0.2, 0.4, 0.6] gives alpha 1, while a missing key gives 0.5.
    Vec4 v(fallback.r, fallback.g, fallback.b, 1.0f);
    for (int i = 0; i < 4; ++i) component(*it, static_cast<std::size_t>(i), v[i]);
    return v;
}

}  // namespace json_util

using namespace json_util;

// Each field is read with the new Material's own value as fallback, so defaults live only in the
// class: without "glossiness" it stays 0.3. Only a document that is no object or an unknown blend
// name fails; other mistyped fields keep their defaults.
std::shared_ptr<Material> parseMaterial(const nlohmann::json& doc, std::string_view path, std::string& error) {
    if (!doc.is_object()) {
        error = "not a JSON object";
        return nullptr;
    }
    auto m = std::make_shared<Material>();
    m->name = std::string(path);
    m->color = color(doc, "color", m->color);
    const std::string tex = string(doc, "texture");
    if (!tex.empty()) m->texture = Resources::load<Texture>(tex);  // a missing picture logs itself
    // A missing or non-text blend counts as "opaque"; only text that matches none of the three
    // names is an error. The comparison is case-sensitive, so "Alpha" fails.
    const std::string blend = string(doc, "blend", "opaque");
    if (blend == "alpha") m->blend = Material::Blend::Alpha;
    else if (blend == "additive") m->blend = Material::Blend::Additive;
    else if (blend == "opaque") m->blend = Material::Blend::Opaque;
    else {
        error = "unknown blend '" + blend + "'";
        return nullptr;
    }
    m->glossiness = number(doc, "glossiness", m->glossiness);
    m->reflectivity = number(doc, "reflectivity", m->reflectivity);
    m->unlit = boolean(doc, "unlit", m->unlit);
    m->doubleSided = boolean(doc, "doubleSided", m->doubleSided);
    m->tiling = vec2(doc, "tiling", m->tiling);
    return m;
}

// Works like parseMaterial, with ParticleEffect's own values as defaults, but has no field that
// can fail: once the document is an object, an effect is returned.
std::shared_ptr<ParticleEffect> parseParticleEffect(const nlohmann::json& doc, std::string_view path, std::string& error) {
    if (!doc.is_object()) {
        error = "not a JSON object";
        return nullptr;
    }
    auto p = std::make_shared<ParticleEffect>();
    p->path = std::string(path);
    p->rate = number(doc, "rate", p->rate);
    p->lifetime = number(doc, "lifetime", p->lifetime);
    p->startSize = number(doc, "startSize", p->startSize);
    p->endSize = number(doc, "endSize", p->endSize);
    p->speed = number(doc, "speed", p->speed);
    p->spread = number(doc, "spread", p->spread);
    p->gravity = vec3(doc, "gravity", p->gravity);
    p->startColor = color(doc, "startColor", p->startColor);
    p->endColor = color(doc, "endColor", p->endColor);
    p->additive = boolean(doc, "additive", p->additive);
    p->maxParticles = integer(doc, "maxParticles", p->maxParticles);
    // A negative limit becomes 0, so -5 means no particles and cannot turn into a huge number if
    // it is later used as an unsigned size.
    if (p->maxParticles < 0) p->maxParticles = 0;
    const std::string tex = string(doc, "texture");
    if (!tex.empty()) p->texture = Resources::load<Texture>(tex);
    return p;
}

}  // namespace engine
