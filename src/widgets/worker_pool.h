#pragma once
// Worker threads of a feature's own, beside Qt's global pool: made at the
// first call, owned by the application and ended with it.
#include <QThreadPool>

namespace norv {

QThreadPool* newWorkerPool(int threads);

}  // namespace norv
