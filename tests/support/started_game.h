// The game a launcher under test started (the fake game, window class
// "UnityWndClass"). It runs in a session of its own, so killing the launcher
// leaves it running, and it keeps the test's inherited output open: CTest
// then waits for it until the test's time-out.
#pragma once

#include <string>

namespace zrn::test {

// Closes the started game through its window; one that does not end within a
// few seconds is killed. Nothing happens when no game window is registered.
void EndStartedGame();

// Kills every process whose program file lies under `folder` (a game started
// late by a repeated request, a child the launcher was still spawning) and
// waits until they are gone, so none outlives the test holding its output.
// Call it once the launcher itself has ended.
void EndProgramsUnder(const std::string& folder);

}  // namespace zrn::test
