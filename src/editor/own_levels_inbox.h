#pragma once
// Codes that reach "My levels" from outside the game: the one the page's address carries
// (?level=CODE in the browser), imported once as the menu first opens, and those pasted into
// the page's box, imported as they come. It sits on an object that stays active, as the
// page itself is closed most of the time.
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace kb {

class OwnLevelsPage;

class OwnLevelsInbox : public Component {
    KB_COMPONENT(OwnLevelsInbox)
  public:
    Ref<OwnLevelsPage> page;
    // The code of the page's address, imported at the menu's first frame (then cleared). The
    // browser fills it from the address; scripts set it to play that part anywhere.
    static std::string addressCode;

    void update() override;

  private:
    bool address_checked_ = false;
};

}  // namespace kb
