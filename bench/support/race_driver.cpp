/*
 * Plays a race by script: before each frame the gear, engine speed and frames since the last press
 * decide whether Up is pressed, until the next scene starts loading or the frame limit is reached.
 */
#include "support/race_driver.h"

#include "engine/scene/world.h"
#include "race/my_player.h"

bool bench::wantsShiftUp(const MyPlayer* p, long frame, long& lastShift) {
    if (!p || !p->autoCR || p->playerGUI != PlayerGUI::controls) return false;
    const WholeCar& car = *p->autoCR;
    const bool launch = car.getGear() == 0 && p->racestarted;
    // The launch has no such wait; after a press at frame 100 the next change comes at frame 116
    // at the earliest.
    const bool change = car.getGear() >= 1 && car.getGear() < 7 && car.RPM >= 7800.0f && frame - lastShift > 15;
    if (!launch && !change) return false;
    lastShift = frame;
    return true;
}

long bench::driveRace(engine::testing::Harness& h, const Drive& drive) {
    // Looked up once: the driver must not weigh on the race it measures.
    const MyPlayer* p = drive.press ? engine::world().findScript<MyPlayer>() : nullptr;
    long frames = 0, lastShift = -1000;
    while (!engine::world().loadInProgress() && frames < drive.maxFrames) {
        if (wantsShiftUp(p, frames, lastShift)) h.platform().pressKey(engine::Key::Up);
        h.runFrames(1);
        ++frames;
    }
    return frames;
}
