#pragma once
// Internal to resources/: the parsers behind Resources::load for the JSON formats of
// docs/formats.md, and small JSON helpers shared with the scene loader. Each parser
// returns an empty handle and fills `error` with a short reason when the document is not
// of its kind.
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/scene/transform.h"

namespace engine {

class Material;
class ParticleEffect;
class Skin;

std::shared_ptr<Material> parseMaterial(const nlohmann::json& doc, std::string_view path, std::string& error);
std::shared_ptr<ParticleEffect> parseParticleEffect(const nlohmann::json& doc, std::string_view path, std::string& error);
std::shared_ptr<Skin> parseSkin(const nlohmann::json& doc, std::string_view path, std::string& error);

namespace json_util {
// Reads numbers leniently: a missing or mistyped field keeps `fallback`.
float number(const nlohmann::json& j, const char* key, float fallback);
// Whole numbers, clamped to +-1e9 so that no file value overflows an int.
int integer(const nlohmann::json& j, const char* key, int fallback);
// One element read as a float or clamped int (non-numbers give the fallback).
float toFloat(const nlohmann::json& v, float fallback);
int toInt(const nlohmann::json& v, int fallback);
bool boolean(const nlohmann::json& j, const char* key, bool fallback);
std::string string(const nlohmann::json& j, const char* key, std::string fallback = {});
Vec2 vec2(const nlohmann::json& j, const char* key, Vec2 fallback);
Vec3 vec3(const nlohmann::json& j, const char* key, Vec3 fallback);
// [r, g, b] or [r, g, b, a]; alpha defaults to 1.
Vec4 color(const nlohmann::json& j, const char* key, Vec4 fallback);
}  // namespace json_util

}  // namespace engine
