#pragma once
// The world's records of one kind, in the order they were registered, with removal in
// constant time: a removed record leaves an empty slot, and the slots are closed up (order
// kept) once they outnumber the records. The order matters: bodies are stepped, and
// colliders bound to the backend, in it, and the backend's results depend on that order.
//
// A record type has a `std::size_t slot` that the list keeps.
#include <cstddef>
#include <memory>
#include <vector>

namespace kb::physics_detail {

template <class T>
class RecordList {
    using Slots = std::vector<std::unique_ptr<T>>;

  public:
    // Iterates the records, passing over empty slots.
    class const_iterator {
      public:
        const_iterator(typename Slots::const_iterator at, typename Slots::const_iterator end)
            : at_(at), end_(end) {
            skip();
        }
        const std::unique_ptr<T>& operator*() const { return *at_; }
        const_iterator& operator++() {
            ++at_;
            skip();
            return *this;
        }
        bool operator==(const const_iterator& other) const { return at_ == other.at_; }

      private:
        void skip() {
            while (at_ != end_ && !*at_) {
                ++at_;
            }
        }
        typename Slots::const_iterator at_;
        typename Slots::const_iterator end_;
    };

    const_iterator begin() const { return {slots_.begin(), slots_.end()}; }
    const_iterator end() const { return {slots_.end(), slots_.end()}; }
    std::size_t size() const { return slots_.size() - empty_; }

    T* add(std::unique_ptr<T> record) {
        record->slot = slots_.size();
        slots_.push_back(std::move(record));
        return slots_.back().get();
    }

    // Destroys the record. Not while iterating.
    void remove(T* record) {
        slots_[record->slot].reset();
        if (++empty_ > slots_.size() / 2) {
            close_up();
        }
    }

    void clear() {
        slots_.clear();
        empty_ = 0;
    }

  private:
    void close_up() {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            if (slots_[i]) {
                slots_[i]->slot = kept;
                if (i != kept) {
                    slots_[kept] = std::move(slots_[i]);
                }
                ++kept;
            }
        }
        slots_.resize(kept);
        empty_ = 0;
    }

    Slots slots_;
    std::size_t empty_ = 0;
};

}  // namespace kb::physics_detail
