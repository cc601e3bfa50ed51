#pragma once
// The game's one link to the platform's social service. Only the leaderboard display is
// used; account switching and the saved-game exchange are offered by the settings menu but
// do nothing. The display is the platform's own: the game neither waits for it nor learns
// when it closes.
class MyLeaderBoard {
public:
    // Asks the platform to show its leaderboard display.
    void StartLeaderBoard();

    void StartNetwork() {}
    void Logout() {}
    void SaveGame() {}
    void LoadGame() {}
    void ShowSelectUI() {}
};
