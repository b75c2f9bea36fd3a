/*
 * Makes a thread pool that the application object owns and destroys.
 */
#include "widgets/worker_pool.h"

#include <QCoreApplication>

namespace norv {

QThreadPool* newWorkerPool(int threads) {
    auto* pool = new QThreadPool(QCoreApplication::instance());
    pool->setMaxThreadCount(threads);
    return pool;
}

}  // namespace norv
