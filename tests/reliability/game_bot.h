#pragma once
// A scripted player for the reliability runs: it plays the real screens through the harness
// the way a restless person would. From the showroom it races or visits the garage (and now
// and then browses to another car); in a race it shifts at random engine speeds, sometimes
// shifts down, jumps the start and restarts, pauses and resumes, or quits; on the result
// screen it takes the next race or goes back to the showroom; game over leads back too.
// Every choice comes from its own seeded generator, so a run can be repeated.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <set>
#include <string>

#include "engine/scene/world.h"
#include "engine/testing/harness.h"
#include "race/my_player.h"
#include "gui/gl_skr_gui_rects.h"
#include "texts/gui_tekst.h"

namespace reliability {

struct BotCounts {
    int races = 0;         // result screens reached from a race
    int garageVisits = 0;  // garage scenes entered
    int pauses = 0;
    int quits = 0;
    int falseStarts = 0;
    int downshifts = 0;
    int carChanges = 0;
    int stuck = 0;  // times nothing pressable was found for a long while
    int giveUps = 0;  // races left through the quit dialog because they dragged on
};

class GameBot {
public:
    // A careful bot shifts up at the top of the perfect band, never pauses, quits, jumps the
    // start, shifts down, browses or visits the garage, and takes the next race from the
    // result screen: it plays to win.
    // `carefulShiftRpm` is where a careful bot shifts up.
    GameBot(engine::testing::Harness& h, std::uint32_t seed, bool careful = false, float carefulShiftRpm = 8050.0f)
        : h_(h), rng_(seed), careful_(careful), carefulShiftRpm_(carefulShiftRpm) {}

    // Runs frames, acting on whatever screen is up, until `races` more races have reached the
    // result screen or `maxGameSeconds` of game time pass; false in the second case.
    bool playRaces(int races, double maxGameSeconds = 600.0) {
        const int target = counts.races + races;
        double elapsed = 0.0;
        while (counts.races < target) {
            if (elapsed > maxGameSeconds) return false;
            const long before = h_.engine().frames();
            frame();
            elapsed += static_cast<double>(h_.engine().frames() - before) * engine::Time::kFixedStep;
        }
        return true;
    }

    // Called each time a race reaches the result screen.
    std::function<void(const BotCounts&)> onRaceDone;
    BotCounts counts;

private:
    static bool isTrack(const std::string& s) { return s == "CITY" || s == "CANAL" || s == "TUNEL"; }
    bool chance(double p) { return !careful_ && std::uniform_real_distribution<double>(0.0, 1.0)(rng_) < p; }
    float shiftPoint() { return careful_ ? carefulShiftRpm_ : std::uniform_real_distribution<float>(6000.0f, 8400.0f)(rng_); }

    // One decision, running at least one frame.
    void frame() {
        engine::World& w = h_.world();
        const std::string scene = w.activeSceneName();
        if (scene != scene_) {
            enterScene(scene);
        }
        if (w.loadInProgress() || ++framesInScene_ < settleFrames_) {
            h_.runFrames(1);
            return;
        }
        if (framesInScene_ > 6000) {  // two minutes with nothing to do: leave by the back key
            ++counts.stuck;
            if (trace_) std::fprintf(stderr, "bot: nothing to do in %s for 6000 decisions; back key\n", scene.c_str());
            framesInScene_ = 0;
            h_.pressBack();
            h_.runFrames(1);
            return;
        }
        if (scene == "STARTUP" || scene.empty()) return h_.runFrames(1);
        if (scene == "SHOWROOM") return showroom();
        if (scene == "TUNE") return garage();
        if (isTrack(scene)) return race();
        if (scene == "TROPHEY") return result();
        if (scene == "gameover") return pressOr(GUITekst::ok());
        // Any other screen (settings, ladder): back to where the game goes from there.
        h_.pressBack();
        h_.runFrames(1);
    }

    void enterScene(const std::string& scene) {
        if (scene == "TROPHEY" && isTrack(scene_)) {
            ++counts.races;
            if (onRaceDone) onRaceDone(counts);
        }
        if (scene == "TUNE") ++counts.garageVisits;
        if (trace_) std::fprintf(stderr, "bot: %s -> %s after %d decisions\n", scene_.c_str(), scene.c_str(), framesInScene_);
        scene_ = scene;
        framesInScene_ = 0;
        settleFrames_ = 2 + static_cast<int>(rng_() % 20);  // a person's reaction time
        garageStep_ = 0;
        shiftAt_ = shiftPoint();
        armed_ = true;
        pressedInGear_ = -1;
        restartedAt_ = -1;
        boggedFor_ = 0;
        lastRpm_ = 0.0f;
        jumpStart_ = chance(0.08);
        pauseAt_ = chance(0.15) ? static_cast<int>(rng_() % 900) : -1;
        quitAt_ = chance(0.05) ? static_cast<int>(rng_() % 900) : -1;
    }

    void pressOr(const std::string& text) {
        if (!h_.press(text)) h_.runFrames(1);
    }

    void showroom() {
        if (chance(0.1)) {
            // Browse to the next car: only owned cars can be raced or tuned.
            GlSkrGUIRects r;
            r.RecalculateGUIRects(static_cast<float>(h_.platform().screenWidth()), static_cast<float>(h_.platform().screenHeight()));
            h_.tap(r.rightRect.center());
            ++counts.carChanges;
            h_.runFrames(2);
        }
        if (chance(0.25) && h_.findControl(GUITekst::tune())) return pressOr(GUITekst::tune());
        if (h_.findControl(GUITekst::race())) return pressOr(GUITekst::race());
        // A locked car is shown: move on to the next one.
        GlSkrGUIRects r;
        r.RecalculateGUIRects(static_cast<float>(h_.platform().screenWidth()), static_cast<float>(h_.platform().screenHeight()));
        h_.tap(r.rightRect.center());
        h_.runFrames(1);
    }

    void garage() {
        const std::string tabs[] = {GUITekst::parts(), GUITekst::paint(), GUITekst::decals(), GUITekst::spoiler(),
                                    GUITekst::engine()};
        ++garageStep_;
        if (garageStep_ == 1) return pressOr(tabs[rng_() % 5]);
        if (garageStep_ < 6) {
            if (h_.findControl(GUITekst::take()) && chance(0.7)) return pressOr(GUITekst::take());
            // The item arrows: right of the screen's middle, at its height.
            const float W = static_cast<float>(h_.platform().screenWidth());
            const float H = static_cast<float>(h_.platform().screenHeight());
            h_.tap({W - 0.0664f * W, H * 0.5f});
            h_.runFrames(1);
            return;
        }
        // BACK to the menu, BACK to the showroom.
        pressOr(GUITekst::back());
    }

    void race() {
        MyPlayer* mp = h_.world().findScript<MyPlayer>();
        if (!mp || !mp->autoCR) return h_.runFrames(1);
        if (mp->playerGUI == PlayerGUI::startedEarlier) {
            // The countdown starts again; the race's "started" flag stays set from the first GO,
            // so the bot itself waits out the new countdown (5 s) before it drives.
            restartedAt_ = framesInScene_;
            pressedInGear_ = -1;
            return pressOr(GUITekst::restart());
        }
        if (mp->playerGUI == PlayerGUI::quit) {
            if (quitting_) {
                quitting_ = false;
                ++counts.quits;
                return pressOr("YES");
            }
            return pressOr("NO");
        }
        if (framesInScene_ == pauseAt_ && !mp->finished) {
            ++counts.pauses;
            h_.pressBack();  // the quit dialog pauses the race
            h_.runFrames(static_cast<int>(rng_() % 30));
            return;
        }
        // A race that drags on for a minute and a half: give up on it through the quit dialog.
        if (framesInScene_ > 4500 && !mp->finished && !quitting_) {
            ++counts.giveUps;
            if (trace_) {
                std::fprintf(stderr, "bot: giving up: gear %d rpm %.0f speed %.1f gas %d\n", mp->autoCR->getGear(),
                             mp->autoCR->RPM, mp->autoCR->speedKMH, mp->autoCR->gasON);
            }
            quitAt_ = framesInScene_;
        }
        if (framesInScene_ == quitAt_ && !mp->finished) {
            quitting_ = true;
            h_.pressBack();
            h_.runFrames(1);
            return;
        }
        const int gear = mp->autoCR->getGear();
        const float rpm = mp->autoCR->RPM;
        if (!mp->racestarted || (restartedAt_ >= 0 && framesInScene_ - restartedAt_ < 260)) {
            if (jumpStart_ && gear == 0 && framesInScene_ > 100 && chance(0.05)) {
                ++counts.falseStarts;
                jumpStart_ = false;
                h_.pressKey(engine::Key::Up);
            } else {
                h_.runFrames(1);
            }
            return;
        }
        if (mp->finished) return h_.runFrames(1);
        if (pressedInGear_ >= 0 && gear != pressedInGear_) {
            pressedInGear_ = -1;
            armed_ = false;
            shiftAt_ = shiftPoint();
        } else if (pressedInGear_ >= 0 && framesInScene_ - pressedAtFrame_ > 40) {
            pressedInGear_ = -1;  // the press was refused (mid-shift, say): try again
        }
        const float rising = rpm - lastRpm_;
        lastRpm_ = rpm;
        if (!armed_ && rpm < shiftAt_ - 500.0f) armed_ = true;
        // Bogged down (a gear too high for the speed, the engine not pulling): change down,
        // as a player would.
        // Bogged down for two seconds (a gear too high for the speed, the engine not
        // pulling): change down, as a player would.
        boggedFor_ = gear > 1 && rising <= 0.5f && rpm < 5000.0f ? boggedFor_ + 1 : 0;
        const bool bogged = boggedFor_ > 100;
        if (pressedInGear_ < 0 && (bogged || (gear > 1 && chance(0.003)))) {
            boggedFor_ = 0;
            ++counts.downshifts;
            pressedInGear_ = gear;
            pressedAtFrame_ = framesInScene_;
            return h_.pressKey(engine::Key::Down);
        }
        if (pressedInGear_ < 0 && gear < 7 && (gear == 0 || (armed_ && rpm + rising >= shiftAt_))) {
            pressedInGear_ = gear;
            pressedAtFrame_ = framesInScene_;
            return h_.pressKey(engine::Key::Up);
        }
        h_.runFrames(1);
    }

    void result() {
        if ((careful_ || chance(0.6)) && h_.findControl(GUITekst::nextrace())) return pressOr(GUITekst::nextrace());
        pressOr(GUITekst::showroom());
    }

    engine::testing::Harness& h_;
    std::mt19937 rng_;
    bool careful_ = false;
    float carefulShiftRpm_ = 8050.0f;
    bool trace_ = std::getenv("DRAGRACE_BOT_TRACE") != nullptr;  // scene changes to stderr
    std::string scene_;
    int framesInScene_ = 0;
    int settleFrames_ = 2;
    int garageStep_ = 0;
    float shiftAt_ = 7800.0f;
    bool armed_ = true;
    int pressedInGear_ = -1;
    int pressedAtFrame_ = 0;
    int boggedFor_ = 0;
    int restartedAt_ = -1;  // decision at which the countdown was restarted
    float lastRpm_ = 0.0f;
    bool jumpStart_ = false;
    int pauseAt_ = -1;
    int quitAt_ = -1;
    bool quitting_ = false;
};

}  // namespace reliability
