// Scripted input for tests and headless runs. Actions queue up between frames and are
// applied, in order, by the next pollEvents, which also turns them into the frame's GUI
// pointer events. One finger (id 0): touch positions and movements are reported in screen
// pixels with y up, as on the device; the script and the GUI events use GUI pixels, y down.
#include "engine/platform/headless/headless_platform.h"

#include <algorithm>

namespace engine {

HeadlessPlatform::HeadlessPlatform(int width, int height) : width_(width), height_(height) {}

void HeadlessPlatform::setScreenSize(int w, int h) {
    width_ = w;
    height_ = h;
}

void HeadlessPlatform::touchDown(Vec2 guiPos) { pending_.push_back({Pending::Kind::Down, guiPos, Key::Back}); }
void HeadlessPlatform::touchMove(Vec2 guiPos) { pending_.push_back({Pending::Kind::Move, guiPos, Key::Back}); }
void HeadlessPlatform::touchUp() { pending_.push_back({Pending::Kind::Up, fingerPos_, Key::Back}); }
void HeadlessPlatform::pressKey(Key k) { pending_.push_back({Pending::Kind::Key, {}, k}); }

void HeadlessPlatform::pollEvents(std::vector<GuiEvent>& events) {
    // A lifted finger is seen as Ended for one frame, then it is gone.
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                  [](const Touch& t) { return t.phase == TouchPhase::Ended; }),
                   touches_.end());
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vec2(0.0f);
    }
    keys_.clear();
    wheel_ = pendingWheel_;
    pendingWheel_ = Vec2(0.0f);

    auto toScreen = [this](Vec2 gui) { return Vec2(gui.x, static_cast<float>(height_) - gui.y); };
    auto finger = [this]() -> Touch* { return touches_.empty() ? nullptr : &touches_.front(); };

    for (const Pending& p : pending_) {
        switch (p.kind) {
            case Pending::Kind::Down:
                if (fingerDown_) {
                    // Already down: a second press of the same finger is a move there.
                    if (Touch* t = finger()) {
                        Vec2 s = toScreen(p.pos);
                        t->deltaPosition += s - t->position;
                        t->position = s;
                        if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
                    }
                    fingerPos_ = p.pos;
                    events.push_back({GuiEventType::PointerMove, p.pos});
                    break;
                }
                fingerDown_ = true;
                fingerPos_ = p.pos;
                touches_.clear();
                touches_.push_back({0, toScreen(p.pos), Vec2(0.0f), TouchPhase::Began});
                events.push_back({GuiEventType::PointerDown, p.pos});
                break;
            case Pending::Kind::Move:
                fingerPos_ = p.pos;
                if (Touch* t = finger(); fingerDown_ && t) {
                    Vec2 s = toScreen(p.pos);
                    t->deltaPosition += s - t->position;
                    t->position = s;
                    if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
                }
                events.push_back({GuiEventType::PointerMove, p.pos});  // hovering when not down
                break;
            case Pending::Kind::Up:
                if (!fingerDown_) break;
                fingerDown_ = false;
                if (Touch* t = finger()) t->phase = TouchPhase::Ended;
                events.push_back({GuiEventType::PointerUp, fingerPos_});
                break;
            case Pending::Kind::Key: keys_.push_back(p.key); break;
        }
    }
    pending_.clear();
}

bool HeadlessPlatform::keyWentDown(Key k) const { return std::find(keys_.begin(), keys_.end(), k) != keys_.end(); }

void HeadlessPlatform::rumble(float strength, int milliseconds) {
    // Like a pad without a motor, no pad means no rumble.
    if (pads_ > 0 && strength > 0.0f && milliseconds > 0) ++rumbles_;
}

void HeadlessPlatform::openLeaderboard() {
    ++leaderboardOpened_;
    showLeaderboardScene();
}

}  // namespace engine
