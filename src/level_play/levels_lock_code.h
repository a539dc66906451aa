#pragma once
// The lock icons of levels 2 to 50: while it is checking, every frame it hides the icon of each
// level whose key "Lock2" ... "Lock50" holds 1. Levels 30 to 50 are looked at only once "Lock29"
// is 1, and only then does the checking stop, a second after the first pass that found it.
#include <array>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace kb {

class LevelsLockCode : public Component {
    KB_COMPONENT(LevelsLockCode)
  public:
    static constexpr int kFirst = 2;
    static constexpr int kLast = 50;
    static constexpr int kGate = 29;  // the icon whose key opens the check of the rest

    bool checkLevels = false;

    // The icon of level n (2 to 50): the fields Lock2 ... Lock50.
    Ref<GameObject>& Lock(int n) { return locks_.at(static_cast<std::size_t>(n)); }
    const Ref<GameObject>& Lock(int n) const { return locks_.at(static_cast<std::size_t>(n)); }

    void start() override;
    void update() override;
    void T1() { checkLevels = false; }

  private:
    void hide_if_open(int n);

    std::array<Ref<GameObject>, kLast + 1> locks_;  // entries 0 and 1 stay empty
};

}  // namespace kb
