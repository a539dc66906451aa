#pragma once
// How long a run's frames took, from the start of one to the start of the next, kept as a
// histogram of tenths of a millisecond (a fixed size however long the game runs): its median
// and 95th percentile tell how smoothly it ran where the mean would hide the slow frames.
#include <array>
#include <cstdint>
#include <string>

namespace kb {

class FrameTimes {
  public:
    static constexpr double kStepMs = 0.1;
    static constexpr int kSteps = 5000;  // up to 500 ms; longer frames count as 500 ms

    void add(double ms);
    long count() const { return count_; }
    // The frame time that `share` (0 to 1) of the frames took at most, in ms (upper edge of
    // its tenth of a millisecond); 0 with no frames.
    double percentile(double share) const;
    double worst_ms() const { return worst_ms_; }
    // "median M ms, 95th percentile P ms, worst W ms over N frames".
    std::string summary() const;

  private:
    std::array<std::uint32_t, kSteps + 1> bins_{};
    long count_ = 0;
    double worst_ms_ = 0.0;
};

}  // namespace kb
