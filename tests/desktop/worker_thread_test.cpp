// The one worker: a start waits until the previous thread has returned,
// even when that thread is still calling on the UI thread after its end,
// and waiting never blocks the UI thread.
#include <QtTest>
#include <atomic>
#include <chrono>
#include <thread>

#include "desktop/main/worker_thread.h"

class WorkerThreadTest : public QObject {
  Q_OBJECT
 private slots:
  void nextStartWaitsForTheThreadToReturn() {
    WorkerThread worker;
    std::atomic<bool> firstReturned{false};
    std::atomic<bool> overlap{false};
    std::atomic<int> order{0};
    int firstAt = 0, secondAt = 0, thirdAt = 0;
    worker.Start([&] {
      // After its end message a run may still wait for the UI (a box).
      QMetaObject::invokeMethod(qApp, [] {}, Qt::BlockingQueuedConnection);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      firstAt = ++order;
      firstReturned = true;
    });
    worker.Start([&] {
      if (!firstReturned) overlap = true;
      secondAt = ++order;
    });
    worker.Start([&] { thirdAt = ++order; });
    QVERIFY(worker.StartPending());
    QTRY_VERIFY(!worker.Running() && !worker.StartPending());
    QVERIFY(!overlap);
    QCOMPARE(firstAt, 1);
    QCOMPARE(secondAt, 2);
    QCOMPARE(thirdAt, 3);
  }

  void destructionWaitsForARunThatCallsOnTheUi() {
    std::atomic<bool> done{false};
    {
      WorkerThread worker;
      worker.Start([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        QMetaObject::invokeMethod(qApp, [] {}, Qt::BlockingQueuedConnection);
        done = true;
      });
    }
    QVERIFY(done);
  }
};

QTEST_MAIN(WorkerThreadTest)
#include "worker_thread_test.moc"
