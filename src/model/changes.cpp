/*
 * Keeps one program-wide list of handlers, each with the changes it wants, and runs the matching
 * ones in list order when a change is announced. Subscribing appends an entry under a fresh id;
 * the returned Subscription owns that id and erases the entry when it is destroyed or assigned
 * over.
 */
#include "model/changes.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace norv {
namespace {

struct Subscriber {
    int id;
    std::vector<Change> changes;
    std::shared_ptr<ChangeHandler> handler;
};

std::vector<Subscriber>& subscribers() {
    static std::vector<Subscriber> list;
    return list;
}

void unsubscribe(int id) {
    auto& list = subscribers();
    std::erase_if(list, [id](const Subscriber& s) { return s.id == id; });
}

bool subscribed(int id) {
    const auto& list = subscribers();
    return std::any_of(list.begin(), list.end(), [id](const Subscriber& s) { return s.id == id; });
}

}  // namespace

Subscription& Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        if (id_) unsubscribe(id_);
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

Subscription::~Subscription() {
    if (id_) unsubscribe(id_);
}

Subscription subscribe(std::initializer_list<Change> changes, ChangeHandler handler) {
    // Ids start at 1, which leaves 0 to mean a Subscription that holds nothing.
    static int lastId = 0;
    subscribers().push_back({++lastId, changes, std::make_shared<ChangeHandler>(std::move(handler))});
    return Subscription(lastId);
}

void announce(Change change) {
    // Handlers may subscribe or unsubscribe while this runs: walk a copy.
    std::vector<std::pair<int, std::shared_ptr<ChangeHandler>>> due;
    for (const Subscriber& s : subscribers())
        if (std::find(s.changes.begin(), s.changes.end(), change) != s.changes.end()) due.emplace_back(s.id, s.handler);
    // The copied shared pointer keeps a handler alive even when it ends its own subscription while
    // running.
    for (const auto& [id, handler] : due)
        if (subscribed(id)) (*handler)(change);
}

}  // namespace norv
