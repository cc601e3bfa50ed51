#pragma once
// The result screen's word from the online service, in the space the screen leaves free
// beside the time slip: the race's world rank, why the service refused it, that it is on
// its way, or "OFFLINE" (said once while the service cannot be reached; afterwards how many
// races wait). Nothing at all without a service.
#include <string>

#include "engine/gui/gui.h"

namespace screens {

class OnlineResultLine {
public:
    // Reads the service's state for the race just finished; call on every pass (cheap).
    void draw(float W, float H, engine::Style& style);
    // The text drawn in the latest pass (empty when none), for tests.
    const std::string& text() const { return text_; }
    // Where the line goes: under the headline on a wide screen, above SHOWROOM on a tall one.
    static engine::Rect place(float W, float H);

private:
    std::string text_;
    engine::Style plain_;
    bool offlineSaid_ = false;  // this screen said "OFFLINE": it goes on saying it
};

}  // namespace screens
