/*
 * Hands a change subscription to a child object of the owner, so both end together.
 */
#include "widgets/follow_changes.h"

#include <QObject>

namespace norv {
namespace {

class SubscriptionHolder : public QObject {
public:
    SubscriptionHolder(QObject* owner, Subscription subscription)
        : QObject(owner), subscription_(std::move(subscription)) {}

private:
    Subscription subscription_;
};

}  // namespace

void followChanges(QObject* owner, std::initializer_list<Change> changes, ChangeHandler handler) {
    // Not kept anywhere else: the owner deletes it as its child, so `owner` must not be null.
    new SubscriptionHolder(owner, subscribe(changes, std::move(handler)));
}

}  // namespace norv
