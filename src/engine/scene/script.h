#pragma once
// Game behaviour attached to a scene object. The engine calls, on the main thread:
//   start()        once, before the script's first fixedUpdate() or update()
//   fixedUpdate()  on every fixed step (0.02 s of game time)
//   update()       once per frame
//   onGUI()        once per GUI pass (one per pointer event plus one repaint pass per frame)
//   onDisable(), onDestroy()  when the object is destroyed or its scene ends
// Timed sequences (engine/core/sequence.h) are started and stopped by name and end with the
// script.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/sequence.h"
#include "engine/scene/components.h"

namespace engine {

class World;

class Script : public Component {
public:
    Script();
    ~Script() override;
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void onGUI() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

    // Starts `seq` (it runs at once up to its first wait) under `name`.
    void startSequence(std::string name, Sequence seq);
    // Stops every running sequence started under `name`.
    void stopSequence(std::string_view name);
    void stopAllSequences();
    int runningSequences(std::string_view name) const;

    // Scripts are not copied when an object is cloned.
    std::unique_ptr<Component> clone() const override { return nullptr; }
    Script* asScript() override { return this; }

    // Engine use.
    bool started = false;
    bool finished = false;  // disabled and destroyed
    void resumeSequences(double now, long frame);
    // Marks the script started or finished; keeps the count of scripts still to start.
    void markStarted();
    void markFinished();
    // Scripts that exist and have neither started nor finished; the frame loop skips its
    // walk for start() when there are none.
    static long unstartedCount();

private:
    struct Running {
        std::string name;
        Sequence seq;
        bool stopped = false;  // stopped while sequences were being resumed; erased after
        bool executing = false;  // moved out of the list while it runs
    };
    void sweep();
    std::vector<Running> sequences_;
    bool resuming_ = false;
};

// Scene files attach scripts by registered name.
class ScriptRegistry {
public:
    using Factory = std::function<std::unique_ptr<Script>()>;
    // What a script's start will read and add, made ahead in its scene's preview while the
    // scene loads (World::pendingPreview): the models it places, the pictures its GUI draws
    // (World::preloadPicture). Its scene's first frame then finds them ready.
    using Preload = std::function<void(World& preview)>;
    static void add(std::string name, Factory factory, Preload preload = {});
    static std::unique_ptr<Script> create(std::string_view name);
    static bool has(std::string_view name);
    static void preload(std::string_view name, World& preview);
};

}  // namespace engine
