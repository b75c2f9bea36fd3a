#pragma once
// Ties a subscription to the change notification to a widget's life: the
// handler runs while `owner` exists and is dropped with it.
#include <initializer_list>

#include "model/changes.h"

class QObject;

namespace norv {

void followChanges(QObject* owner, std::initializer_list<Change> changes, ChangeHandler handler);

}  // namespace norv
