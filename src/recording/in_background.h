#pragma once
// Asks the sound system off the user-interface thread (it may be slow to
// answer) and hands the answer back on the user-interface thread, to a
// receiver that is still there.
#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <functional>
#include <memory>

namespace norv {

template <class Result>
void inBackground(QObject* receiver, std::function<Result()> work, std::function<void(Result&)> done) {
    QThreadPool::globalInstance()->start([guard = QPointer<QObject>(receiver), work = std::move(work),
                                          done = std::move(done)] {
        auto result = std::make_shared<Result>(work());
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, done, result] {
                if (guard) done(*result);
            },
            Qt::QueuedConnection);
    });
}

}  // namespace norv
