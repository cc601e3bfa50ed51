#pragma once
// The name on the world board, scene "ONLINE_NAME", shown once when the online service is
// first used (and again after the service refused the name). Typed on keys of its own
// (a phone has no keyboard; the pad and the arrows move between them), kept as
// PLAYER_NAME; OK registers it with the service, LATER (or the back key) goes on to the
// showroom with the races kept until a name is given.
#include <memory>
#include <string>

#include "engine/gui/gui.h"
#include "engine/scene/script.h"

namespace engine {
class Texture;
}

class OnlineNameScreen : public engine::Script {
public:
    static constexpr int kMaxLength = 16;

    void start() override;
    void update() override;
    void onGUI() override;

    // A key's character typed: letters capitalised at the start of a word, lower after.
    void Type(char key);
    void Delete();
    void Confirm();
    void Later();
    const std::string& typed() const { return name_; }

private:
    std::shared_ptr<engine::Texture> background_;
    std::shared_ptr<engine::Skin> skin_;
    std::string name_, shown_;
    bool taken_ = false;
    engine::Style text_;
};
