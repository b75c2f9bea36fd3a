// The application's last-resort handler: exceptions escaping event handlers
// and timers are logged as "Global error:" and the program goes on.
#include "app/application.h"
#include "io/log.h"

#include <QEvent>
#include <QFile>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <stdexcept>

using namespace norv;

namespace {

// The whole log comes back as one string, or an empty one when the file cannot be opened, so a
// missing log fails the contains checks instead of stopping the test.
QString logText() {
    QFile f(QString::fromStdString(logFilePath()));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

// The fresh UUID matters because the log outlives a run: a contains check can then be met only by
// the line this very call led to.
QString uniqueMessage(const char* what) { return QString("%1 %2").arg(what, QUuid::createUuid().toString()); }

// Throws from its event handler for one custom event type.
class ThrowingObject : public QObject {
public:
    // Asking Qt for a type number keeps it clear of the built-in events and of other registered
    // ones.
    static inline const QEvent::Type kThrow = static_cast<QEvent::Type>(QEvent::registerEventType());
    QString message;
    bool throwUnknown = false;

    bool event(QEvent* e) override {
        if (e->type() != kThrow) return QObject::event(e);
        // An int has no what() to read, so this takes the handler through its branch for
        // exceptions outside std::exception.
        if (throwUnknown) throw 42;
        throw std::runtime_error(message.toStdString());
    }
};

}  // namespace

class LastResortHandlerTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this slot once, ahead of the test functions.
    void initTestCase() { logInfo("last-resort handler test"); }

    void exceptionFromATimerIsLoggedAndTheLoopGoesOn() {
        QString message = uniqueMessage("timer failure");
        bool later = false;
        QTimer::singleShot(0, [message] { throw std::runtime_error(message.toStdString()); });
        // Due after the throwing timer, this one can fire only if the event loop outlived the
        // exception.
        QTimer::singleShot(20, [&later] { later = true; });
        QTRY_VERIFY_WITH_TIMEOUT(later, 2000);
        QVERIFY(logText().contains("Global error: " + message));
    }

    void exceptionFromAPostedEventIsLogged() {
        ThrowingObject target;
        target.message = uniqueMessage("event failure");
        QCoreApplication::postEvent(&target, new QEvent(ThrowingObject::kThrow));
        // Delivery happens inside this call, so the log can be read straight afterwards without
        // waiting.
        QCoreApplication::sendPostedEvents(&target);
        QVERIFY(logText().contains("Global error: " + target.message));
    }

    void exceptionFromASentEventReturnsToTheSender() {
        ThrowingObject target;
        target.message = uniqueMessage("sent failure");
        QEvent e(ThrowingObject::kThrow);
        // The sender gets false, as for an event nobody handled, and the exception does not reach
        // it.
        QCOMPARE(QCoreApplication::sendEvent(&target, &e), false);
        QVERIFY(logText().contains("Global error: " + target.message));
    }

    void nonStandardExceptionIsLoggedToo() {
        ThrowingObject target;
        target.throwUnknown = true;
        // This text is fixed and may already be in the log, so the test counts: 2 lines before
        // must become 3.
        int before = logText().count("Global error: unknown exception");
        QEvent e(ThrowingObject::kThrow);
        QCoreApplication::sendEvent(&target, &e);
        QCOMPARE(logText().count("Global error: unknown exception"), before + 1);
    }

    void repeatedFailuresKeepTheTimerRunning() {
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&ticks] {
            ++ticks;
            throw std::runtime_error("tick failure");
        });
        timer.start(1);
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 3, 2000);
    }
};

int main(int argc, char** argv) {
    // Test mode comes first so that paths asked for later lie in Qt's test location.
    QStandardPaths::setTestModeEnabled(true);
    // The platform is read when the application object is built, so it is set before that; a value
    // given from outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    app.installLastResortHandler();
    LastResortHandlerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "last_resort_handler_qtest.moc"
