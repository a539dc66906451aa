/*
 * Creates an AdsManager object, gives it the ad component, fills in its ad-unit, application and
 * game ids and turns on its five switches. The component comes back by reference, so a caller can
 * still adjust what was set here.
 */
#include "scenes/ads_manager_object.h"

#include "advertising/ads_pelmar_quorin.h"
#include "engine/core/engine.h"

namespace kb {

AdsPelmarQuorin& build_ads_manager(Engine& engine) {
    auto& ads = engine.create_object("AdsManager").add_component<AdsPelmarQuorin>();
    ads.BanerID = "pelmar-unit/kerbside-banner";
    ads.pelmar_LargeBannerID = "pelmar-unit/kerbside-large";
    ads.InterstiolID = "pelmar-unit/kerbside-interstitial";
    ads.RewardedID = "pelmar-unit/kerbside-rewarded";
    ads.AppId = "pelmar-app/kerbside";
    ads.QuorinID = "quorin-game/kerbside";
    ads.smallBanner_Pelmar = true;
    ads.largeBanner_Pelmar = true;
    ads.rewardedVideo_pelmar = true;
    ads.interstitial_pelmar = true;
    ads.QuorinAds = true;
    return ads;
}

}  // namespace kb
