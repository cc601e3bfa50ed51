/*
 * Passes the request straight on and keeps no state.
 */
#include "online/my_leader_board.h"

#include "engine/platform/platform.h"

void MyLeaderBoard::StartLeaderBoard() { engine::Application::openLeaderboard(); }
