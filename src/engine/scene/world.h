#pragma once
// The scene world: every live object, scene loading, object lookup and creation, and the
// downward ray cast. Game code uses the free functions below, which act on the running
// engine's world.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/scene/game_object.h"
#include "engine/scene/script.h"

namespace engine {

class Model;
class ParticleEffect;
class Texture;
class Skin;

// Look of a scene, read from its file.
struct SceneSettings {
    Vec3 ambientColor{0.35f, 0.35f, 0.4f};
    Vec3 ambientProbeColor{0.5f, 0.5f, 0.55f};  // what light-probe renderers are lit with
    Vec3 skyTop{0.25f, 0.45f, 0.8f};
    Vec3 skyBottom{0.75f, 0.8f, 0.9f};
    Vec3 fogColor{0.7f, 0.75f, 0.85f};
    float fogDensity = 0.0f;
};

class World {
public:
    World();
    ~World();

    // --- objects ---
    GameObject* createObject(std::string name, Transform* parent = nullptr);
    // Object tree of a model at a world position and rotation; node names become child names.
    GameObject* instantiate(const Model& model, Vec3 position, Quat rotation);
    GameObject* instantiate(const std::shared_ptr<ParticleEffect>& effect, Vec3 position, Quat rotation);
    // Deep copy with children and components (scripts excepted); the copy has no parent.
    GameObject* clone(const GameObject& original);
    // Destroys the object and its children now: they leave the scene at once, scripts get
    // onDisable/onDestroy, memory is freed at the end of the frame.
    void destroy(GameObject* object);
    void keepAcrossScenes(GameObject* object);  // persistent, with its children
    // First object with that name (hidden ones included), in creation order.
    GameObject* find(std::string_view name) const;
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    // First live component of type T, in creation order of the objects (hidden ones included).
    template <class T>
    T* findScript() const {
        if constexpr (std::is_base_of_v<Script, T>) {
            for (Script* s : scripts_)
                if (!s->gameObject()->destroyed())
                    if (auto* t = dynamic_cast<T*>(s)) return t;
        } else {
            for (const auto& o : objects_)
                if (!o->destroyed())
                    if (auto* t = o->getComponent<T>()) return t;
        }
        return nullptr;
    }

    // Components by kind, in creation order of their objects: every script, every particle
    // emitter, and the first mesh renderer, collider and camera of each object. Objects
    // destroyed in this frame stay listed until the end of the frame (check destroyed()).
    const std::vector<Script*>& scripts() const { return scripts_; }
    const std::vector<MeshRenderer*>& meshRenderers() const { return renderers_; }
    const std::vector<Collider*>& colliders() const { return colliders_; }
    const std::vector<ParticleEmitter*>& particleEmitters() const { return emitters_; }
    const std::vector<Camera*>& cameras() const { return cameras_; }
    // The camera the scene is seen and heard through: the lowest depth among the cameras of
    // shown objects (the first made on a tie); nullptr when none is shown.
    const Camera* mainCamera() const;
    // Point where a ray straight down from `origin` first meets a collider.
    std::optional<Vec3> raycastDown(Vec3 origin, float maxDistance = 1e30f) const;

    // --- scenes ---
    // Loads now: the current scene ends and the new one starts at the end of this frame (of the
    // next one when asked between frames).
    bool loadScene(const std::string& name);
    // Set by the engine: makes a load asked for between frames ready before its first frame.
    // Run by every load that does not wait for frames (loadScene, loadSceneText with 0).
    std::function<void()> onLoadNow;
    // Loads asynchronously; loadInProgress() is true from the request until the swap.
    bool loadSceneAsync(const std::string& name);
    bool loadInProgress() const { return pending_.has_value(); }
    const std::string& activeSceneName() const { return sceneName_; }
    const SceneSettings& settings() const { return settings_; }
    // Whether assets/scenes/NAME.json exists.
    static bool sceneExists(const std::string& name);
    // Checks a scene document given as text and queues it as scene `name`, swapped in like a
    // load after `framesLeft` frames (scene files come through here; tools and fuzzers call it
    // directly). False, with one log line, when the text is not a scene.
    bool loadSceneText(const std::string& name, std::string_view text, int framesLeft = 0);
    // The load on its way in, as its file makes it, for the renderer to make ready before the
    // swap (uploads, a shader warm-up out of sight): the scene's objects with every one shown,
    // no scripts and no persistence, and what its scripts' preloads add. Made over two calls
    // (the objects, then the preloads: two frames' share), freed at the swap; nullptr when no
    // load waits.
    const World* pendingPreview();
    bool previewComplete() const { return preview_ && preview_->preloadsDue_.empty(); }
    // In a preview: pictures its scene's scripts will draw in their GUI (ScriptRegistry's
    // preloads hand them in), for the renderer to upload and draw out of sight too.
    void preloadPicture(std::shared_ptr<Texture> picture);
    void preloadSkin(const std::shared_ptr<Skin>& skin);  // every picture of its styles
    const std::vector<std::shared_ptr<Texture>>& preloadedPictures() const { return preloaded_; }
    // While the renderer is not ready for the scene on its way in, its swap waits (at most
    // kMostHeldFrames frames past its time). Loads asked for with loadScene never wait.
    void holdSwap(bool hold) { holdSwap_ = hold; }
    static constexpr int kMostHeldFrames = 30;
    // At the end of the frame, once its destroyed objects are freed, the cache lets go of what
    // this scene asked for and no longer holds: a scene that shows one loaded thing after
    // another (the showroom's cars) keeps only what it shows.
    void letGoOfDropped() { letGoOfDropped_ = true; }

    // --- frame loop hooks ---
    void runFixedUpdate();
    void runUpdate();
    void runSequences();
    void runGuiPass();
    void advanceParticles(float dt);
    // Swaps in a finished scene load; frees destroyed objects.
    void endOfFrame();
    // Shutdown: disables and destroys every script, persistent ones too, while the world is
    // still reachable from them, then frees every object.
    void endAll();
    int framesUntilAsyncSwap = 2;  // an asynchronous load completes this many frames later

private:
    friend class GameObject;
    void enlist(Component& c);  // a component was attached to one of this world's objects
    void pruneRegistries();     // drops the components of destroyed objects
    template <class Fn>
    void eachLiveScript(Fn&& fn);
    struct SceneDoc;  // a parsed scene file, checked when the load is requested
    struct Pending {
        std::string name;
        int framesLeft;
        std::shared_ptr<SceneDoc> doc;
        bool async = false;  // swapped frames after the request: may wait for the renderer
        int heldFrames = 0;
    };
    bool requestLoad(const std::string& name, int framesLeft);
    void swapScene(const Pending& pending);
    void buildScene(const SceneDoc& doc);
    void forEachScript(void (*fn)(Script&));
    void startPending();
    void endScript(Script& s);
    void markDestroyed(GameObject* object, std::vector<GameObject*>& out);
    void freeDestroyed();
    bool keptAcrossLoad(const GameObject& o) const;
    GameObject* cloneTree(const GameObject& original, Transform* parent);

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::uint64_t nextSerial_ = 1;
    bool anyDestroyed_ = false;  // some object waits to be freed at the end of the frame
    std::vector<Script*> scripts_;
    std::vector<MeshRenderer*> renderers_;
    std::vector<Collider*> colliders_;
    std::vector<ParticleEmitter*> emitters_;
    std::vector<Camera*> cameras_;
    // Index into scripts_ of the script walk in progress, moved on when a script is listed
    // before it; nullptr outside a walk.
    std::size_t* walkCursor_ = nullptr;
    std::optional<Pending> pending_;
    std::string sceneName_;
    std::uint64_t sceneUseMark_ = 0;  // the resource cache's clock when the scene began to load
    SceneSettings settings_;
    std::unique_ptr<World> preview_;  // of the pending load (pendingPreview)
    std::vector<std::shared_ptr<Texture>> preloaded_;
    std::vector<std::string> preloadsDue_;  // in a preview: scripts whose preloads are still to run
    bool previewOnly_ = false;        // this world is a preview: scenes are built without scripts
    bool holdSwap_ = false;
    bool letGoOfDropped_ = false;
};

// The running engine's world (set by Engine).
World& world();
bool hasWorld();

inline GameObject* findObject(std::string_view name) { return world().find(name); }
inline GameObject* createObject(std::string name) { return world().createObject(std::move(name)); }
inline void destroyObject(GameObject* o) { world().destroy(o); }

}  // namespace engine
