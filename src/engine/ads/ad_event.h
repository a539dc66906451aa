#pragma once
// An ad object's event: a list of handlers that the network raises. A handler is named by the
// token that adding it returned, so it can be removed again; handlers added or removed while
// the event is being raised take effect at once (a removed one is not called).
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace kb {

template <class... Args>
class AdEvent {
  public:
    using Handler = std::function<void(Args...)>;

    // Adds a handler; the token (never 0) removes it.
    int add(Handler handler) {
        handlers_.push_back({++last_token_, std::move(handler)});
        return last_token_;
    }
    // Removes the handler of `token`; an unknown token (or 0) changes nothing.
    void remove(int token) {
        std::erase_if(handlers_, [token](const Entry& e) { return e.token == token; });
    }
    void clear() { handlers_.clear(); }
    std::size_t size() const { return handlers_.size(); }

    // Calls every handler, in the order they were added.
    void raise(Args... args) const {
        const std::vector<Entry> now = handlers_;
        for (const Entry& e : now) {
            const bool still_there =
                std::any_of(handlers_.begin(), handlers_.end(),
                            [&](const Entry& h) { return h.token == e.token; });
            if (still_there) {
                e.handler(args...);
            }
        }
    }

  private:
    struct Entry {
        int token;
        Handler handler;
    };
    std::vector<Entry> handlers_;
    int last_token_ = 0;
};

}  // namespace kb
