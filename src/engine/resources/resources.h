#pragma once
// Resources by path: "gui/shifter/clock" names assets/gui/shifter/clock.<ext>, with the
// extension chosen by the requested type:
//   Texture        .png
//   Model          .glb
//   Material       .material.json
//   Skin           .skin.json
//   ParticleEffect .particles.json
// Assets are looked up in each root in turn (the committed assets folder and the folder of
// generated assets). A path that exists only as another type gives an empty handle and one
// log line; so does a missing or unreadable file. Loaded resources are cached by path.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Texture;
class Model;
class Material;
class Skin;
class ParticleEffect;

class Resources {
public:
    template <class T>
    static std::shared_ptr<T> load(std::string_view path);
    // Every resource of type T directly inside `folder`, in name order.
    template <class T>
    static std::vector<std::shared_ptr<T>> loadAll(std::string_view folder);

    // Roots searched in order. Defaults: the generated assets, then the committed ones.
    static void setRoots(std::vector<std::string> roots);
    static const std::vector<std::string>& roots();
    // Full file path of `path` + `extension` in the first root that has it, or empty.
    static std::string resolve(std::string_view path, std::string_view extension);
    static void clearCache();
    // Lets go of cached resources that nothing else holds any more, the longest unused first,
    // until those left weigh at most `keepBytes` (file sizes; a picture's pixels). A later
    // load reads the file again. Returns how many went.
    // Resources asked for at or after `keepUsedSince` (a useClock() reading) are kept as well;
    // those last asked for from `dropUsedSince` up to `keepUsedSince` get no place in the stock.
    static std::size_t trimCache(std::size_t keepBytes, std::uint64_t keepUsedSince = UINT64_MAX,
                                 std::uint64_t dropUsedSince = UINT64_MAX);
    // The cache's clock, which counts every request: a mark to pass to trimCache.
    static std::uint64_t useClock();
    // Counts everything that something besides the cache holds right now as asked for now, and
    // returns that reading: taken as a scene ends, it tells what the scene still held from what
    // it asked for and let go of (the cars looked at one after another in the showroom).
    static std::uint64_t markHeld();
    struct CacheFigures {
        std::size_t entries = 0, bytes = 0, unusedBytes = 0;  // weights as for trimCache
    };
    static CacheFigures cacheFigures();

    // Every asset file is found and read through these two: the standard library's unless
    // the platform gives its own (the SDL build reads through SDL's files, which on Android
    // are the APK's assets). `read` fills `out` with the whole file; false if it cannot.
    struct FileSource {
        bool (*exists)(const std::string& file);
        bool (*read)(const std::string& file, std::vector<unsigned char>& out);
        // The file's size and up to `n` of its first bytes, without reading the rest (null:
        // the checks are made after the whole file is read).
        bool (*head)(const std::string& file, std::size_t n, std::vector<unsigned char>& out, std::uint64_t& size);
    };
    static void setFileSource(const FileSource* source);  // nullptr: the standard library's
    static const FileSource& fileSource();
    // Reads a whole asset file once its size and first bytes pass checkAssetHead
    // (asset_check.h); false, with the reason in `why`, when it cannot be read or is refused.
    static bool readFile(const std::string& file, std::vector<unsigned char>& out, std::string* why = nullptr);
    // Reads a loaded picture's pixels again from its file (a picture inside a model from the
    // model's file), for a texture whose pixels were freed. False, with one log line, when the
    // file is gone or no longer holds a picture of the same size.
    static bool reloadPixels(Texture& texture);
    // Whether loading a picture (or a model's pictures) decodes its pixels: yes unless an
    // engine whose renderer draws no pictures runs (headless), where a picture is only its
    // size until something asks reloadPixels for it.
    static void setPixelsAtLoad(bool on);
};

template <> std::shared_ptr<Texture> Resources::load<Texture>(std::string_view path);
template <> std::shared_ptr<Model> Resources::load<Model>(std::string_view path);
template <> std::shared_ptr<Material> Resources::load<Material>(std::string_view path);
template <> std::shared_ptr<Skin> Resources::load<Skin>(std::string_view path);
template <> std::shared_ptr<ParticleEffect> Resources::load<ParticleEffect>(std::string_view path);
template <> std::vector<std::shared_ptr<Texture>> Resources::loadAll<Texture>(std::string_view folder);
template <> std::vector<std::shared_ptr<Material>> Resources::loadAll<Material>(std::string_view folder);

// Decoders used by the loaders (and by the fuzzers): empty result on bad input. Without
// pixels a picture is only its size, after the same checks of its file's layout.
std::shared_ptr<Texture> decodePng(const unsigned char* data, std::size_t size, std::string_view name,
                                   bool withPixels = true);
std::shared_ptr<Model> decodeGlb(const unsigned char* data, std::size_t size, std::string_view name,
                                 bool withPixels = true);

}  // namespace engine
