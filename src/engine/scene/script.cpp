#include "engine/scene/script.h"

#include <algorithm>
#include <map>

namespace engine {

namespace {
long gUnstarted = 0;
}  // namespace

Script::Script() { ++gUnstarted; }
Script::~Script() {
    if (!started && !finished) --gUnstarted;
}
void Script::markStarted() {
    if (!started && !finished) --gUnstarted;
    started = true;
}
void Script::markFinished() {
    if (!started && !finished) --gUnstarted;
    finished = true;
}
long Script::unstartedCount() { return gUnstarted; }

void Script::startSequence(std::string name, Sequence seq) {
    if (finished || seq.done()) return;
    sequences_.push_back(Running{std::move(name), std::move(seq), false});
    // Run it up to its first wait. The vector may grow while it runs (a sequence starting
    // another one), so it is reached by index rather than by reference.
    const std::size_t index = sequences_.size() - 1;
    Sequence moved = std::move(sequences_[index].seq);
    const bool wasResuming = resuming_;
    resuming_ = true;
    sequences_[index].executing = true;
    moved.begin();
    sequences_[index].executing = false;
    resuming_ = wasResuming;
    if (!sequences_[index].stopped) sequences_[index].seq = std::move(moved);
    // A sequence stopped during its own first run is destroyed here, after it has suspended.
    if (!resuming_) sweep();
}

void Script::stopSequence(std::string_view name) {
    for (auto& r : sequences_)
        if (r.name == name) r.stopped = true;
    // A sequence may stop itself or its siblings while running; its frame is destroyed only
    // once no sequence of this script is executing.
    if (!resuming_) sweep();
}

void Script::stopAllSequences() {
    for (auto& r : sequences_) r.stopped = true;
    if (!resuming_) sweep();
}

int Script::runningSequences(std::string_view name) const {
    int n = 0;
    for (const auto& r : sequences_) n += r.name == name && !r.stopped && (r.executing || !r.seq.done());
    return n;
}

void Script::sweep() {
    sequences_.erase(std::remove_if(sequences_.begin(), sequences_.end(),
                                    [](const Running& r) { return r.stopped || r.seq.done(); }),
                     sequences_.end());
}

void Script::resumeSequences(double now, long frame) {
    if (resuming_ || sequences_.empty()) return;
    resuming_ = true;
    // Only the sequences that were running when this pass began; new ones ran up to their
    // first wait when they were started.
    const std::size_t n = sequences_.size();
    for (std::size_t i = 0; i < n && i < sequences_.size(); ++i) {
        if (sequences_[i].stopped) continue;
        // Move the coroutine out while it runs so that growth of the vector cannot touch it.
        Sequence running = std::move(sequences_[i].seq);
        sequences_[i].executing = true;
        running.resumeIfDue(now, frame);
        sequences_[i].executing = false;
        if (!sequences_[i].stopped) sequences_[i].seq = std::move(running);
    }
    resuming_ = false;
    sweep();
}

namespace {
struct Registered {
    ScriptRegistry::Factory factory;
    ScriptRegistry::Preload preload;
};
std::map<std::string, Registered, std::less<>>& registry() {
    static std::map<std::string, Registered, std::less<>> r;
    return r;
}
}  // namespace

void ScriptRegistry::add(std::string name, Factory factory, Preload preload) {
    registry()[std::move(name)] = {std::move(factory), std::move(preload)};
}

std::unique_ptr<Script> ScriptRegistry::create(std::string_view name) {
    auto& r = registry();
    auto it = r.find(name);
    if (it == r.end() || !it->second.factory) return nullptr;
    return it->second.factory();
}

bool ScriptRegistry::has(std::string_view name) { return registry().find(name) != registry().end(); }

void ScriptRegistry::preload(std::string_view name, World& preview) {
    auto& r = registry();
    if (auto it = r.find(name); it != r.end() && it->second.preload) it->second.preload(preview);
}

}  // namespace engine
