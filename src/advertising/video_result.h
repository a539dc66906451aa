#pragma once
// What a Quorin rewarded video's outcome does, for the ad manager's placement and the
// showroom's own: one log line per outcome (two when watched to the end), and the reward
// added to "cash" only when the video was watched to the end.

namespace kb {

class Store;

// `result` is the network's outcome: 0 failed, 1 skipped, 2 finished; any other value does
// nothing. A store that refuses the reward throws, as `add_cash` does.
void settle_video_result(Store& store, int result, int reward);

}  // namespace kb
