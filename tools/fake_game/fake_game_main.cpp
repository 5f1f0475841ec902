// zrn-fake-game: installed as "ZERATHYN.exe" by tests and the demo publisher.
#include <string>
#include <vector>

#include "tools/fake_game/fake_game.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv, argv + argc);
  zrn::fake_game::FakeGame game(std::move(arguments));
  return game.Run();
}
