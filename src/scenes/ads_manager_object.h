#pragma once
// The ad manager's scene object, with the game's ad-unit, application and game ids and the
// switches. The menu scene and the gameplay scene each carry one.
namespace kb {

class Engine;
class AdsPelmarQuorin;

AdsPelmarQuorin& build_ads_manager(Engine& engine);

}  // namespace kb
