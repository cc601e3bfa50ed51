#pragma once
// The line that tells the player progress is not being saved (another program holds the
// save file, it is read-only, from a newer version, or there is none), drawn just above
// the showroom's RACE button. Nothing when progress is saved.
namespace screens {

void DrawStoreNotice(float screenWidth, float screenHeight);

}  // namespace screens
