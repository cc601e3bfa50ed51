// Audio events: the bank, event instances and the call record that tests read.
//
// The call record is bounded so that long runs do not grow: Position, Parameter and Listener
// calls (sent every step by engine sounds and the camera) are thinned once the record holds
// kMaxCalls entries, by dropping the older half of them; every other kind is kept until the
// record holds kHardCap entries, when the oldest half of everything goes. A test that clears
// the record and then runs a race of a few minutes sees every call.
#include "engine/audio/audio.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/log.h"
#include "engine/resources/resources.h"

namespace engine {

namespace {

// The first thinning happens at this size, and trimAt never drops below it.
constexpr std::size_t kMaxCalls = 16384;
constexpr std::size_t kHardCap = 65536;

// `def` points into AudioState::defs, so instances must be gone before that vector is cleared or
// replaced; shutdown keeps this order.
struct InstanceState {
    const SoundDef* def = nullptr;
    bool paused = false;
};

// All state behind the static Audio functions and the EventInstance handles. `byPath` holds
// indexes into `defs`, so the two must change together. The std::less<> comparators allow lookups
// by string_view without building a string.
struct AudioState {
    std::unique_ptr<AudioBackend> backend;
    std::vector<SoundDef> defs;
    std::map<std::string, std::size_t, std::less<>> byPath;
    std::map<std::uint32_t, InstanceState> instances;
    std::uint32_t nextId = 1;
    std::vector<AudioCall> calls;
    std::size_t dropped = 0;
    std::size_t trimAt = kMaxCalls;  // record size that triggers the next thinning
    std::set<std::string, std::less<>> warnedPaths;
    bool noBank = false;  // the bank could not be loaded: that one line stands for every event
};

// A function-local static is built on first use, so audio calls made during another file's static
// initialisation still find it ready.
AudioState& as() {
    static AudioState s;
    return s;
}

// Installs the null back end on demand, so calls before init or after shutdown have somewhere to
// go and callers need no null check.
AudioBackend& backendOrNull() {
    AudioState& s = as();
    if (!s.backend) s.backend = makeNullAudioBackend();
    return *s.backend;
}

bool thinnable(AudioCall::Kind k) {
    return k == AudioCall::Kind::Position || k == AudioCall::Kind::Parameter || k == AudioCall::Kind::Listener;
}

// Keeps the record bounded. With 16384 thinnable calls, 8192 are dropped and trimAt stays 16384.
// With 16000 other calls and 384 thinnable ones, nothing is dropped and trimAt moves to 20480, so
// the scan is not repeated on every new call.
void trimCalls(AudioState& s) {
    if (s.calls.size() < s.trimAt) return;
    std::size_t frequent = 0;
    for (const AudioCall& c : s.calls) frequent += thinnable(c.kind);
    std::size_t before = s.calls.size();
    // When thinnable calls are few, dropping half of them would free little room, so they are all
    // kept.
    if (frequent > kMaxCalls / 4) {
        std::size_t toDrop = frequent / 2;
        // remove_if goes from oldest to newest and keeps the order of what stays, so counting
        // toDrop down removes the oldest thinnable calls. The count is captured by reference, so
        // it is shared if the algorithm copies the predicate.
        auto it = std::remove_if(s.calls.begin(), s.calls.end(), [&](const AudioCall& c) {
            if (toDrop == 0 || !thinnable(c.kind)) return false;
            --toDrop;
            return true;
        });
        s.calls.erase(it, s.calls.end());
    }
    // The last resort ignores the kind: at 65536 entries the oldest 32768 go, Create and Start
    // calls included.
    if (s.calls.size() >= kHardCap) s.calls.erase(s.calls.begin(), s.calls.begin() + static_cast<long>(kHardCap / 2));
    s.dropped += before - s.calls.size();
    s.trimAt = std::max(kMaxCalls, s.calls.size() + kMaxCalls / 4);
}

// Trims before appending, so the returned entry is not moved by its own call. Callers fill in
// value, position or parameter at once; the next record() may reallocate the vector and invalidate
// the reference.
AudioCall& record(AudioCall::Kind kind, std::uint32_t id, std::string_view path) {
    AudioState& s = as();
    trimCalls(s);
    AudioCall& c = s.calls.emplace_back();
    c.kind = kind;
    c.instance = id;
    c.path.assign(path.data(), path.size());
    return c;
}

// The state of a live instance, or null for invalid and released ones.
InstanceState* live(std::uint32_t id) {
    if (id == 0) return nullptr;
    auto& m = as().instances;
    // Map nodes do not move, so the returned pointer stays valid while other instances come and
    // go, until this one is erased.
    auto it = m.find(id);
    return it == m.end() ? nullptr : &it->second;
}

// Logs each unknown path once, so a sound requested every step does not flood the log. Without a
// bank it stays silent, as init has already logged that.
void warnUnknown(std::string_view path) {
    AudioState& s = as();
    if (s.noBank || s.warnedPaths.find(path) != s.warnedPaths.end()) return;
    s.warnedPaths.emplace(path);
    Log::warning("audio: no event '" + std::string(path) + "' in the bank");
}


}  // namespace

// --- instances ---

bool EventInstance::isValid() const { return live(id_) != nullptr; }

// As in the other methods here, a call on an invalid or released instance returns before the
// record and the back end see it.
void EventInstance::start() {
    InstanceState* st = live(id_);
    if (!st) return;
    record(AudioCall::Kind::Start, id_, st->def->path);
    backendOrNull().start(id_);
}

void EventInstance::stop(bool fadeOut) {
    InstanceState* st = live(id_);
    if (!st) return;
    record(AudioCall::Kind::Stop, id_, st->def->path).value = fadeOut ? 1.0f : 0.0f;
    backendOrNull().stop(id_, fadeOut);
}

// The record entry reads the path through `st`, so the erase has to come last. Afterwards every
// copy of this handle is invalid, because validity is looked up by id.
void EventInstance::release() {
    InstanceState* st = live(id_);
    if (!st) return;
    record(AudioCall::Kind::Release, id_, st->def->path);
    backendOrNull().release(id_);
    as().instances.erase(id_);
}

void EventInstance::setPaused(bool p) {
    InstanceState* st = live(id_);
    if (!st) return;
    // Kept here as well as in the back end, so paused() can answer without asking it.
    st->paused = p;
    record(AudioCall::Kind::Pause, id_, st->def->path).value = p ? 1.0f : 0.0f;
    backendOrNull().setPaused(id_, p);
}

bool EventInstance::paused() const {
    InstanceState* st = live(id_);
    return st && st->paused;
}

void EventInstance::set3DPosition(Vec3 p) {
    InstanceState* st = live(id_);
    if (!st) return;
    record(AudioCall::Kind::Position, id_, st->def->path).position = p;
    backendOrNull().setPosition(id_, p);
}

void EventInstance::setParameter(std::string_view name, float value) {
    InstanceState* st = live(id_);
    if (!st) return;
    // `c` must be filled before anything else is recorded, since another entry could move it.
    AudioCall& c = record(AudioCall::Kind::Parameter, id_, st->def->path);
    c.parameter.assign(name.data(), name.size());
    c.value = value;
    backendOrNull().setParameter(id_, name, value);
}

bool EventInstance::isPlaying() const {
    if (!live(id_)) return false;
    return backendOrNull().isPlaying(id_);
}

// --- the audio system ---

EventInstance Audio::createInstance(std::string_view path) {
    const SoundDef* def = event(path);
    if (!def) {
        // An unknown path still leaves a trace in the record, with id 0. The caller gets an
        // invalid instance whose methods do nothing, so it need not test for failure.
        record(AudioCall::Kind::CreateInvalid, 0, path);
        warnUnknown(path);
        return EventInstance();
    }
    AudioState& s = as();
    std::uint32_t id = s.nextId++;
    // After id 4294967295 the unsigned counter wraps to 0, which live() treats as invalid, so
    // numbering resumes at 1.
    if (s.nextId == 0) s.nextId = 1;  // 0 is the invalid instance
    s.instances[id] = InstanceState{def, false};
    record(AudioCall::Kind::Create, id, def->path);
    backendOrNull().create(id, *def);
    return EventInstance(id);
}

// One-shots get no id or InstanceState, so they cannot be stopped or moved through an
// EventInstance. The position is recorded even when the path is unknown.
void Audio::playOneShot(std::string_view path, Vec3 position) {
    const SoundDef* def = event(path);
    if (!def) {
        record(AudioCall::Kind::CreateInvalid, 0, path).position = position;
        warnUnknown(path);
        return;
    }
    record(AudioCall::Kind::OneShot, 0, def->path).position = position;
    backendOrNull().playOneShot(*def, position);
}

void Audio::setListener(Vec3 position, Vec3 forward, Vec3 up) {
    // Only the position goes into the record; forward and up reach the back end alone.
    record(AudioCall::Kind::Listener, 0, {}).position = position;
    backendOrNull().setListener(position, forward, up);
}

bool Audio::hasEvent(std::string_view path) { return event(path) != nullptr; }

// The pointer leads into `defs` and is valid only until the next init or shutdown.
const SoundDef* Audio::event(std::string_view path) {
    AudioState& s = as();
    auto it = s.byPath.find(path);
    return it == s.byPath.end() ? nullptr : &s.defs[it->second];
}

// Can be called again to change back end or bank. The call record is cleared here and not in
// shutdown, so it can still be read after a shutdown. If the bank fails to load, the back end
// stays installed with no events, and every path counts as unknown.
void Audio::init(std::unique_ptr<AudioBackend> backend, const std::string& bankPath) {
    shutdown();
    AudioState& s = as();
    s.backend = backend ? std::move(backend) : makeNullAudioBackend();
    s.calls.clear();
    s.dropped = 0;
    s.trimAt = kMaxCalls;

    std::string file = bankPath.empty() ? Resources::resolve("audio/bank", ".json") : bankPath;
    // Set before the early returns below, so each failure leaves it true and warnUnknown stays
    // quiet.
    s.noBank = true;  // until the bank is in
    if (file.empty()) {
        Log::error("audio: no sound bank audio/bank.json in the assets; playing silently");
        return;
    }
    std::vector<unsigned char> bytes;
    if (!Resources::readFile(file, bytes)) {
        Log::error("audio: cannot read the sound bank " + file + "; playing silently");
        return;
    }
    std::vector<SoundDef> defs;
    if (!parseBank(std::string(bytes.begin(), bytes.end()), defs)) return;  // parseBank said why
    s.defs = std::move(defs);
    // parseBank rejects repeated paths, so no entry overwrites another here.
    for (std::size_t i = 0; i < s.defs.size(); ++i) s.byPath[s.defs[i].path] = i;
    s.noBank = false;
}

// Live instances are released while the back end still exists, and are cleared before the
// definitions they point to. These releases are not recorded. nextId is not reset, so a handle
// kept from before does not match an instance created after the next init.
void Audio::shutdown() {
    AudioState& s = as();
    if (s.backend)
        for (auto& [id, st] : s.instances) s.backend->release(id);
    s.instances.clear();
    s.backend.reset();
    s.byPath.clear();
    s.defs.clear();
    s.warnedPaths.clear();
    s.noBank = false;
}

void Audio::update(float dt) { backendOrNull().update(dt); }

// Refers to the live record, so later audio calls can grow or thin it while a caller holds the
// reference.
const std::vector<AudioCall>& Audio::calls() { return as().calls; }

// trimAt is reset too; a raised value left from a long run would delay the next thinning.
void Audio::clearCalls() {
    as().calls.clear();
    as().dropped = 0;
    as().trimAt = kMaxCalls;
}

std::size_t Audio::droppedCalls() { return as().dropped; }

AudioBackend* Audio::backend() { return &backendOrNull(); }

// --- the bank file ---

bool Audio::parseBank(std::string_view text, std::vector<SoundDef>& out) {
    using nlohmann::json;
    // The last argument turns exceptions off: bad syntax gives a discarded value, tested below,
    // instead of a throw.
    json doc = json::parse(text.begin(), text.end(), nullptr, false);
    // Logs and returns false, so each check can reject the bank in a single return.
    auto bad = [](const std::string& why) {
        Log::error("audio: bad sound bank: " + why);
        return false;
    };
    if (doc.is_discarded()) return bad("not valid JSON");
    if (!doc.is_object() || !doc.contains("events") || !doc["events"].is_array())
        return bad("expected an object with an \"events\" array");

    // Collected locally and moved to `out` only at the end, so a bank with one bad event leaves
    // `out` untouched.
    std::vector<SoundDef> defs;
    std::set<std::string> seen;
    const json& events = doc["events"];
    for (std::size_t i = 0; i < events.size(); ++i) {
        const json& e = events[i];
        const std::string where = "event " + std::to_string(i);
        if (!e.is_object()) return bad(where + " is not an object");
        SoundDef d;
        // Returns false for a wrong type, and for a required key that is absent or empty. An
        // absent optional key succeeds and leaves the field at its default.
        auto str = [&](const char* key, std::string& field, bool required) {
            if (!e.contains(key)) return !required;
            if (!e[key].is_string()) return false;
            field = e[key].get<std::string>();
            return !(required && field.empty());
        };
        // An absent key keeps the SoundDef default. The value must also be finite once stored as a
        // float.
        auto number = [&](const char* key, float& field) {
            if (!e.contains(key)) return true;
            if (!e[key].is_number()) return false;
            field = e[key].get<float>();
            return std::isfinite(field);
        };
        auto flag = [&](const char* key, bool& field) {
            if (!e.contains(key)) return true;
            if (!e[key].is_boolean()) return false;
            field = e[key].get<bool>();
            return true;
        };
        if (!str("path", d.path, true)) return bad(where + ": \"path\" must be a non-empty string");
        const std::string named = where + " (" + d.path + ")";
        // Set before the read, because `str` leaves the field alone when the key is absent.
        d.kind = "loop";
        if (!str("kind", d.kind, false)) return bad(named + ": \"kind\" must be a string");
        if (d.kind != "engine" && d.kind != "loop" && d.kind != "oneshot" && d.kind != "music")
            return bad(named + ": unknown kind \"" + d.kind + "\"");
        if (!str("sample", d.sample, true)) return bad(named + ": \"sample\" must be a non-empty string");
        if (!str("offLoadSample", d.offLoadSample, false)) return bad(named + ": \"offLoadSample\" must be a string");
        // Has to precede the flag loop below, where an explicit "loop" in the bank overrides it.
        d.loop = d.kind != "oneshot";  // loops, engines and music repeat unless told otherwise
        // Pairs each key with the address of its field in `d`, so one loop reads all the numbers
        // and names the offending key.
        for (auto [key, field] : {std::pair{"volume", &d.volume}, std::pair{"fadeOut", &d.fadeOut},
                                  std::pair{"baseRpm", &d.baseRpm}, std::pair{"minPitch", &d.minPitch},
                                  std::pair{"maxPitch", &d.maxPitch}, std::pair{"offLoadVolume", &d.offLoadVolume},
                                  std::pair{"shiftCut", &d.shiftCut}})
            if (!number(key, *field)) return bad(named + ": \"" + key + "\" must be a number");
        for (auto [key, field] : {std::pair{"loop", &d.loop}, std::pair{"spatial", &d.spatial}})
            if (!flag(key, *field)) return bad(named + ": \"" + key + "\" must be true or false");
        if (d.volume < 0 || d.offLoadVolume < 0 || d.fadeOut < 0 || d.shiftCut < 0) return bad(named + ": negative volume, fade or cut");
        // Applies after defaults: an event giving only minPitch 3 is rejected, because maxPitch is
        // still 2.5.
        if (d.minPitch <= 0 || d.maxPitch < d.minPitch) return bad(named + ": pitch range must be 0 < min <= max");
        if (e.contains("rpmLayers")) {
            const json& layers = e["rpmLayers"];
            if (d.kind != "engine" || !layers.is_array()) return bad(named + ": \"rpmLayers\" must be an array of an engine sound");
            for (const json& l : layers) {
                RpmLayer layer;
                // The order matters: each type is tested before the get calls below, which throw
                // on a mismatch, and && stops before indexing something that is not an object.
                const bool shaped = l.is_object() && l.contains("rpm") && l["rpm"].is_number() && l.contains("sample") &&
                                    l["sample"].is_string() && (!l.contains("offLoadSample") || l["offLoadSample"].is_string());
                if (!shaped) return bad(named + ": a layer needs a number \"rpm\" and a string \"sample\"");
                layer.rpm = l["rpm"].get<float>();
                layer.sample = l["sample"].get<std::string>();
                if (l.contains("offLoadSample")) layer.offLoadSample = l["offLoadSample"].get<std::string>();
                // Each layer must lie strictly above the one before, starting from 0: 1000 then
                // 3000 passes, while 3000 then 3000 is rejected.
                const float below = d.rpmLayers.empty() ? 0.0f : d.rpmLayers.back().rpm;
                if (!(std::isfinite(layer.rpm) && layer.rpm > below) || layer.sample.empty())
                    return bad(named + ": layers need rising rpm above 0 and a sample");
                d.rpmLayers.push_back(std::move(layer));
            }
        }
        // Applies to engines with rpmLayers as well, so baseRpm cannot be left out there.
        if (d.kind == "engine" && d.baseRpm <= 0) return bad(named + ": an engine sound needs \"baseRpm\" > 0");
        // insert reports false for a path already seen. Without this check the later event would
        // silently replace the earlier one in byPath.
        if (!seen.insert(d.path).second) return bad(named + ": the path appears twice");
        defs.push_back(std::move(d));
    }
    out = std::move(defs);
    return true;
}

}  // namespace engine
