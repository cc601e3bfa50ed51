// Material, particle-effect and GUI skin files: each parser either refuses a document with a
// reason or returns a usable resource, whatever the document holds.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/gui/gui.h"
#include "engine/resources/loaders.h"
#include "engine/resources/material.h"
#include "engine/resources/particle_effect.h"
#include "fuzz_support.h"

namespace {

template <class T, class Parse>
void parse(const nlohmann::json& doc, Parse fn) {
    std::string error;
    std::shared_ptr<T> r = fn(doc, "fuzz/asset", error);
    fuzz::check(r != nullptr || !error.empty(), "a refused document gave no reason");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const nlohmann::json doc = nlohmann::json::parse(data, data + size, nullptr, false);
    if (doc.is_discarded()) return 0;  // the loaders log unparsable text before any parser runs
    parse<engine::Material>(doc, &engine::parseMaterial);
    parse<engine::ParticleEffect>(doc, &engine::parseParticleEffect);
    parse<engine::Skin>(doc, &engine::parseSkin);
    fuzz::resetLog();
    return 0;
}
