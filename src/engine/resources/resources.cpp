// Resources by path: roots, typed lookup by extension, the cache and the file loaders.
#include "engine/resources/resources.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <type_traits>

#include "engine/core/log.h"
#include "engine/gui/gui.h"
#include "engine/resources/asset_check.h"
#include "engine/resources/loaders.h"
#include "engine/resources/material.h"
#include "engine/resources/mesh.h"
#include "engine/resources/model.h"
#include "engine/resources/particle_effect.h"
#include "engine/resources/texture.h"

namespace engine {

namespace {
namespace fs = std::filesystem;

// Turns a path and a requested type into a shared object. Each load<T> ends in loadCached, which
// answers from the cache or asks locate for a file in the roots, has Resources::readFile check and
// read it, and passes the bytes to a decoder. The cache, the roots, the file source and a request
// counter sit in one process-wide State. A failed load is cached too, as an empty entry, so it is
// logged once and stays failed until clearCache or setRoots. trimCache uses the counter and each
// entry's held test to choose what to let go.
struct Kind {
    const char* name;
    const char* extension;
};
// Every kind of file a path may name; the first five are the loadable resource types.
constexpr Kind kTexture{"texture", ".png"};
constexpr Kind kModel{"model", ".glb"};
constexpr Kind kMaterial{"material", ".material.json"};
constexpr Kind kSkin{"skin", ".skin.json"};
constexpr Kind kParticles{"particle effect", ".particles.json"};
constexpr Kind kAllKinds[] = {kTexture, kModel, kMaterial, kSkin, kParticles,
                              {"font", ".ttf"}, {"sound", ".wav"}, {"scene", ".json"}};

// Declared early because kStandardFiles below takes its address. It is the plain disk read;
// Resources::readFile wraps whichever source is set with the size and header checks.
bool readFile(const std::string& file, std::vector<unsigned char>& out);
bool isFile(const std::string& file) {
    std::error_code ec;
    return fs::is_regular_file(file, ec);
}
// An empty file succeeds with `size` 0 and no bytes, leaving the verdict to checkAssetHead. With n
// = 64, a 10-byte file gives 10 bytes and a 5000-byte file gives 64, while `size` reports 10 and
// 5000.
bool readHead(const std::string& file, std::size_t n, std::vector<unsigned char>& out, std::uint64_t& size) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff total = in.tellg();
    if (total < 0) return false;
    size = static_cast<std::uint64_t>(total);
    in.seekg(0, std::ios::beg);
    out.resize(static_cast<std::size_t>(std::min<std::uint64_t>(n, size)));
    return out.empty() || static_cast<bool>(in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size())));
}
constexpr Resources::FileSource kStandardFiles{isFile, readFile, readHead};

struct Entry {
    std::shared_ptr<void> value;  // empty: the load failed (not tried again)
    std::size_t bytes = 0;        // what the resource weighs: its file, a picture's pixels
    std::uint64_t used = 0;       // when last asked for
    // Filled with heldOutside<T> when the entry is made: `value` has lost its type, and this
    // pointer remembers which test fits it.
    bool (*held)(const std::shared_ptr<void>&) = nullptr;  // whether anything but the cache holds it
};

// The scene holds a model's meshes, materials and pictures, not the model itself. The model's
// own parts refer to one another (a mesh in two entries, a mesh's coarser copy, a material
// on many submeshes, a picture on many materials): only references beyond those hold it.
bool modelPartsHeldOutside(const Model& model) {
    // A part is held outside when its use count exceeds the references found here. A material on
    // three submeshes has own = 3 and total = 3; one more copy in a scene makes the total 4, and
    // the model counts as held.
    std::map<const void*, long> own;  // references from inside the model, per part
    std::map<const void*, long> total;
    // Pointers are taken by reference here and in the loops below: a copied shared_ptr would raise
    // the use count and make the part look held. The result is true on the first sight of a part,
    // so what hangs below a shared part is counted once.
    auto count = [&](const auto& ptr) {
        if (!ptr) return false;
        total[ptr.get()] = ptr.use_count();
        return own[ptr.get()]++ == 0;  // first time seen
    };
    for (const auto& entry : model.meshes) {
        const Mesh* m = count(entry.mesh) ? entry.mesh.get() : nullptr;
        while (m && count(m->coarser)) m = m->coarser.get();  // a mesh's coarser copies, once
        for (const auto& material : entry.materials)
            if (count(material)) count(material->texture);
    }
    for (const auto& [part, uses] : total)
        if (uses > own[part]) return true;
    return false;
}

template <class T>
bool heldOutside(const std::shared_ptr<void>& v) {
    // `v` is the cache's own pointer, passed by reference, so a count of 1 means the cache alone
    // holds it.
    if (v.use_count() > 1) return true;
    if constexpr (std::is_same_v<T, Model>) return modelPartsHeldOutside(*static_cast<const Model*>(v.get()));
    return false;
}

struct State {
    // Never null: setFileSource puts the standard source back when given null.
    const Resources::FileSource* files = &kStandardFiles;
    // Kept apart from roots.empty(), so that an empty list given to setRoots is not replaced by
    // the defaults.
    bool rootsSet = false;
    std::vector<std::string> roots;
    std::map<std::string, Entry, std::less<>> cache;
    // Raised before each use, so the first request is stamped 1 and a larger stamp is a later
    // request.
    std::uint64_t clock = 0;
    bool pixelsAtLoad = true;
};
State& state() {
    static State s;
    return s;
}

// The environment variable replaces the built-in roots when it names at least one folder. Empty
// parts are skipped: "a::b" gives a and b, while ":" alone gives nothing and falls through to the
// built-in ones.
std::vector<std::string> defaultRoots() {
    std::vector<std::string> roots;
    if (const char* env = std::getenv("DRAGRACE_ASSETS"); env && *env) {
        std::string all(env);
        std::size_t start = 0;
        // `<=` lets a trailing colon through: for "a:" the last round starts at 2, the string's
        // length, where substr gives an empty part.
        while (start <= all.size()) {
            const std::size_t colon = all.find(':', start);
            std::string part = all.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
            if (!part.empty()) roots.push_back(std::move(part));
            if (colon == std::string::npos) break;
            start = colon + 1;
        }
        if (!roots.empty()) return roots;
    }
#ifdef DRAGRACE_ASSETS_GENERATED
    roots.emplace_back(DRAGRACE_ASSETS_GENERATED);
#endif
#ifdef DRAGRACE_ASSETS_SOURCE
    roots.emplace_back(DRAGRACE_ASSETS_SOURCE);
#endif
    return roots;
}

// A read that fails midway leaves `out` already resized; Resources::readFile empties it before
// reporting the failure.
bool readFile(const std::string& file, std::vector<unsigned char>& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) return false;
    in.seekg(0, std::ios::beg);
    out.resize(static_cast<std::size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(out.data()), size)) return false;
    return true;
}

// Finds the file for `path` as `kind`; on a miss, logs why once: the path names another
// kind of file, or nothing at all.
std::string locate(std::string_view path, const Kind& kind) {
    std::string file = Resources::resolve(path, kind.extension);
    if (!file.empty()) return file;
    for (const Kind& other : kAllKinds) {
        if (std::string_view(other.extension) == kind.extension) continue;
        if (!Resources::resolve(path, other.extension).empty()) {
            Log::error("Resources: '" + std::string(path) + "' is a " + other.name + ", not a " + kind.name);
            return {};
        }
    }
    Log::error("Resources: " + std::string(kind.name) + " '" + std::string(path) + "' not found");
    return {};
}

// The key joins extension and path, as in ".png|gui/clock", so one path can be cached as several
// types. A hit on a failed entry returns null without a new log line. locate logs its own misses,
// so the "damaged" line is for files that were found but refused or not decoded.
template <class T, class Decode>
std::shared_ptr<T> loadCached(std::string_view path, const Kind& kind, Decode decode) {
    State& s = state();
    std::string key = std::string(kind.extension) + '|' + std::string(path);
    if (auto it = s.cache.find(key); it != s.cache.end()) {
        it->second.used = ++s.clock;
        return std::static_pointer_cast<T>(it->second.value);
    }
    std::shared_ptr<T> result;
    std::size_t weight = 0;
    const std::string file = locate(path, kind);
    if (!file.empty()) {
        std::vector<unsigned char> bytes;
        std::string error;
        if (Resources::readFile(file, bytes, &error)) result = decode(bytes, path, error);
        weight = bytes.size();
        if constexpr (std::is_same_v<T, Texture>) {
            // A picture weighs its RGBA8 size even when its pixels were not decoded: 512 x 256
            // counts as 524288 bytes, whatever the .png takes on disk.
            if (result) weight = static_cast<std::size_t>(result->width) * static_cast<std::size_t>(result->height) * 4;
        }
        if (!result)
            Log::error("Resources: " + std::string(kind.name) + " '" + std::string(path) + "' is damaged: " +
                       (error.empty() ? std::string("unreadable") : error));
    }
    // Converting to shared_ptr<void> keeps the original deleter, so dropping the entry still
    // destroys a proper T. The entry is stored when `result` is null as well, which is what stops
    // a second attempt.
    s.cache[std::move(key)] = Entry{result, weight, ++s.clock, &heldOutside<T>};
    return result;
}

// Broken JSON is caught without exceptions: the last argument of nlohmann's parse makes it return
// a discarded value. The try block is for valid JSON of the wrong shape, where reading a field as
// another type throws; the message then reaches the log through `error`.
template <class T>
std::shared_ptr<T> loadJson(std::string_view path, const Kind& kind,
                            std::shared_ptr<T> (*parse)(const nlohmann::json&, std::string_view, std::string&)) {
    return loadCached<T>(path, kind, [parse](const std::vector<unsigned char>& bytes, std::string_view p, std::string& error) {
        const auto doc = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
        if (doc.is_discarded()) {
            error = "not valid JSON";
            return std::shared_ptr<T>();
        }
        try {
            return parse(doc, p, error);
        } catch (const std::exception& e) {
            error = e.what();
            return std::shared_ptr<T>();
        }
    });
}

template <class T>
std::vector<std::shared_ptr<T>> loadFolder(std::string_view folder, const Kind& kind) {
    // The set gives name order and merges a name found in several roots; load then takes it from
    // the first root that has it.
    std::set<std::string> names;
    const std::string ext = kind.extension;
    for (const std::string& root : Resources::roots()) {
        std::error_code ec;
        const fs::path dir = fs::path(root) / std::string(folder);
        if (!fs::is_directory(dir, ec)) continue;
        for (const auto& entry : fs::directory_iterator(dir, ec)) {
            if (!entry.is_regular_file(ec)) continue;
            const std::string file = entry.path().filename().string();
            // The length test comes first, so the subtraction cannot wrap around; it also skips a
            // file named just ".png", whose stem would be empty.
            if (file.size() <= ext.size() || file.compare(file.size() - ext.size(), ext.size(), ext) != 0) continue;
            const std::string stem = file.substr(0, file.size() - ext.size());
            // ".png" must not pick up "x.material.json"-style double extensions of other kinds.
            if (ext == ".json" && stem.find('.') != std::string::npos) continue;
            names.insert(stem);
        }
    }
    std::vector<std::shared_ptr<T>> out;
    std::string prefix(folder);
    // "gui" and "gui/" both give "gui/clock", the same cache key as a direct load of that path. An
    // empty folder adds no slash, since a path is relative to the root.
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    // Resources that fail to load are left out, so the result can be shorter than the folder's
    // listing.
    for (const auto& name : names)
        if (auto r = Resources::load<T>(prefix + name)) out.push_back(std::move(r));
    return out;
}
}  // namespace

// Cache keys do not name the root a file came from, so entries from the old roots, failures
// included, must go. Objects still held elsewhere live on.
void Resources::setRoots(std::vector<std::string> roots) {
    State& s = state();
    s.roots = std::move(roots);
    s.rootsSet = true;
    s.cache.clear();
}

const std::vector<std::string>& Resources::roots() {
    State& s = state();
    if (!s.rootsSet) {
        s.roots = defaultRoots();
        s.rootsSet = true;
    }
    return s.roots;
}

std::string Resources::resolve(std::string_view path, std::string_view extension) {
    if (path.empty()) return {};
    if (std::string why; !assetPathInside(path, why)) {
        // Paths come from scene and asset files: one that climbs out of the asset folders is
        // refused, said once per path.
        static std::set<std::string, std::less<>> told;
        // locate may call resolve for all eight kinds with the same path, which would otherwise
        // repeat this line eight times.
        if (told.insert(std::string(path)).second) Log::error("Resources: '" + std::string(path) + "' refused: " + why);
        return {};
    }
    for (const std::string& root : roots()) {
        std::string file = root;
        file += '/';
        file += path;
        file += extension;
        if (fileSource().exists(file)) return file;
    }
    return {};
}

void Resources::clearCache() { state().cache.clear(); }

// The pointer is kept, not the struct, so a source must outlive its use here. Resources already
// cached stay as they are.
void Resources::setFileSource(const FileSource* source) { state().files = source ? source : &kStandardFiles; }
const Resources::FileSource& Resources::fileSource() { return *state().files; }
bool Resources::readFile(const std::string& file, std::vector<unsigned char>& out, std::string* why) {
    const FileSource& source = *state().files;
    std::string reason;
    auto refuse = [&](std::string r) {
        if (why) *why = std::move(r);
        out.clear();
        return false;
    };
    // Size and first bytes before the whole file: a huge or fake file costs a few bytes.
    if (source.head) {
        std::vector<unsigned char> head;
        std::uint64_t size = 0;
        if (!source.head(file, kAssetHeadBytes, head, size)) return refuse("cannot be read");
        if (!checkAssetHead(file, head.data(), head.size(), size, reason)) return refuse(reason);
    }
    if (!source.read(file, out)) return refuse("cannot be read");
    // The size is tested again on what was really read, since the head's figure came from a
    // separate call. A source without `head` gets its header check here instead. `reason` is still
    // empty when the size cap refused the file, hence the fallback text.
    if (out.size() > assetSizeCap(file) ||
        (!source.head && !checkAssetHead(file, out.data(), std::min(out.size(), kAssetHeadBytes), out.size(), reason)))
        return refuse(reason.empty() ? "too big for its kind" : reason);
    return true;
}

Resources::CacheFigures Resources::cacheFigures() {
    CacheFigures f;
    for (const auto& [key, e] : state().cache) {
        // Failed loads hold no object, so they are left out of the figures.
        if (!e.value) continue;
        ++f.entries;
        f.bytes += e.bytes;
        if (!e.held(e.value)) f.unusedBytes += e.bytes;
    }
    return f;
}

std::uint64_t Resources::useClock() { return state().clock; }

// Everything held shares one new stamp. If the clock stood at 41, held entries become 42 and those
// let go keep 41 or less, so 42 passed to trimCache as `keepUsedSince` separates the two.
std::uint64_t Resources::markHeld() {
    State& s = state();
    const std::uint64_t now = ++s.clock;
    for (auto& [key, e] : s.cache)
        if (e.value && e.held(e.value)) e.used = now;
    return now;
}

// With keepUsedSince 42 and dropUsedSince 10, an unheld entry stamped 42 stays, one stamped 20
// goes at once whatever its size, and one stamped 5 joins the stock that is measured against
// `keepBytes`.
std::size_t Resources::trimCache(std::size_t keepBytes, std::uint64_t keepUsedSince, std::uint64_t dropUsedSince) {
    State& s = state();
    std::size_t dropped = 0;
    // Dropping a material lets go of its picture, so the walk is repeated until nothing more goes.
    for (bool again = true; again;) {
        again = false;
        std::vector<std::map<std::string, Entry, std::less<>>::iterator> unused;
        std::size_t unusedBytes = 0;
        for (auto it = s.cache.begin(); it != s.cache.end();) {
            const Entry& e = it->second;
            // Failed entries stay too, so trimming does not cause a bad file to be tried again.
            if (!e.value || e.used >= keepUsedSince || e.held(e.value)) {
                ++it;
            } else if (e.used >= dropUsedSince) {
                it = s.cache.erase(it);
                ++dropped;
                again = true;
            } else {
                // Map iterators stay valid while other entries are erased, so they can be
                // collected here and erased after sorting.
                unused.push_back(it++);
                unusedBytes += e.bytes;
            }
        }
        if (unusedBytes <= keepBytes) break;
        std::sort(unused.begin(), unused.end(), [](const auto& a, const auto& b) { return a->second.used < b->second.used; });
        // With keepBytes 100 and unused entries of 60, 50 and 30 bytes, oldest first, the total is
        // 140; dropping the 60 leaves 80 and the loop stops.
        for (const auto& it : unused) {
            if (unusedBytes <= keepBytes) break;
            unusedBytes -= it->second.bytes;
            s.cache.erase(it);
            ++dropped;
            again = true;
        }
    }
    return dropped;
}

namespace {
// The picture named `texturePath` among a freshly decoded model's materials.
std::shared_ptr<Texture> findModelPicture(const Model& model, const std::string& texturePath) {
    for (const auto& entry : model.meshes)
        for (const auto& material : entry.materials)
            if (material && material->texture && material->texture->path == texturePath) return material->texture;
    return nullptr;
}
}  // namespace

// Works past the cache and decodes with pixels whatever setPixelsAtLoad says. A picture inside a
// model costs a decode of the whole model. On failure `texture` is left untouched.
bool Resources::reloadPixels(Texture& texture) {
    // "model#picture" names a picture inside a model file; anything else is a .png of its own.
    const std::size_t hash = texture.path.find('#');
    const bool inModel = hash != std::string::npos;
    const std::string source = inModel ? texture.path.substr(0, hash) : texture.path;
    const std::string file = resolve(source, inModel ? kModel.extension : kTexture.extension);
    std::vector<unsigned char> bytes;
    std::shared_ptr<Texture> fresh;
    if (!file.empty() && Resources::readFile(file, bytes)) {
        if (!inModel) {
            fresh = decodePng(bytes.data(), bytes.size(), source);
        } else if (auto model = decodeGlb(bytes.data(), bytes.size(), source)) {
            fresh = findModelPicture(*model, texture.path);
        }
    }
    // The size must match because width and height stay as they are, and hasPixels measures
    // `pixels` against them.
    if (!fresh || fresh->width != texture.width || fresh->height != texture.height || !fresh->hasPixels()) {
        Log::error("Resources: texture '" + texture.path + "' cannot be read again: " +
                   (file.empty() ? std::string("its file is gone") : file + " no longer holds the same picture"));
        return false;
    }
    texture.pixels = std::move(fresh->pixels);
    return true;
}

// Read at decode time, so pictures already cached do not change.
void Resources::setPixelsAtLoad(bool on) { state().pixelsAtLoad = on; }

// The primary template has no body, so a new resource type needs its own specialization here and
// its declaration in the header. The path goes in as the picture's name, which is what
// reloadPixels later resolves to find the file again.
template <>
std::shared_ptr<Texture> Resources::load<Texture>(std::string_view path) {
    return loadCached<Texture>(path, kTexture, [](const std::vector<unsigned char>& b, std::string_view p, std::string& e) {
        auto t = decodePng(b.data(), b.size(), p, state().pixelsAtLoad);
        if (!t) e = "not a PNG picture";
        else t->reloadable = true;
        return t;
    });
}

// Pictures are marked along the same walk, meshes to materials to texture, that findModelPicture
// uses to find them again for reloadPixels.
template <>
std::shared_ptr<Model> Resources::load<Model>(std::string_view path) {
    return loadCached<Model>(path, kModel, [](const std::vector<unsigned char>& b, std::string_view p, std::string& e) {
        auto m = decodeGlb(b.data(), b.size(), p, state().pixelsAtLoad);
        if (!m) e = "not a glTF binary";
        else
            for (const auto& entry : m->meshes)
                for (const auto& material : entry.materials)
                    if (material && material->texture) material->texture->reloadable = true;
        return m;
    });
}

template <>
std::shared_ptr<Material> Resources::load<Material>(std::string_view path) {
    return loadJson<Material>(path, kMaterial, &parseMaterial);
}

template <>
std::shared_ptr<Skin> Resources::load<Skin>(std::string_view path) {
    return loadJson<Skin>(path, kSkin, &parseSkin);
}

template <>
std::shared_ptr<ParticleEffect> Resources::load<ParticleEffect>(std::string_view path) {
    return loadJson<ParticleEffect>(path, kParticles, &parseParticleEffect);
}

template <>
std::vector<std::shared_ptr<Texture>> Resources::loadAll<Texture>(std::string_view folder) {
    return loadFolder<Texture>(folder, kTexture);
}

template <>
std::vector<std::shared_ptr<Material>> Resources::loadAll<Material>(std::string_view folder) {
    return loadFolder<Material>(folder, kMaterial);
}

}  // namespace engine
