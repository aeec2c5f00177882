// Window positions: a frame off the screens comes back onto the nearest
// one, and [Location] holds device pixels that round-trip at any scale
// (the scaled cases run in a child of this program with two screens and
// QT_SCALE_FACTOR=2).
#include <QProcess>
#include <QtTest>

#include "desktop/common/window_location.h"
#include "settings/config_file.h"
#include "window_test_fixture.h"

namespace {

const char* kScaledRun = "TALLYBOX_TEST_SCALED_RUN";

// Two screens side by side, the right one taller, as device pixels.
const char* kTwoScreens = R"({"screens": [
  {"name": "left", "x": 0, "y": 0, "width": 1440, "height": 900, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
  {"name": "right", "x": 1440, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}
]})";

}  // namespace

class WindowLocationTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TempRoot> root_;

 private slots:
  void init() { root_ = std::make_unique<TempRoot>(); }
  void cleanup() { root_.reset(); }

  void framesOffTheScreensComeBack() {
    const QList<QRect> areas{QRect(0, 0, 1440, 900), QRect(1440, 0, 1920, 1080)};
    struct Case {
      const char* what;
      QRect frame;
      QPoint corner;
    } cases[] = {
        {"wholly on the left", QRect(100, 100, 400, 300), QPoint(100, 100)},
        {"across both, all shown", QRect(1300, 100, 400, 300), QPoint(1300, 100)},
        {"buttons below the left screen", QRect(100, 700, 400, 300), QPoint(100, 600)},
        {"right edge past the right screen", QRect(3200, 200, 400, 300), QPoint(2960, 200)},
        {"far beyond, nearest the right", QRect(5000, 5000, 400, 300), QPoint(2960, 780)},
        {"far above and left", QRect(-3000, -3000, 400, 300), QPoint(0, 0)},
        {"below the left, where only the right reaches", QRect(1000, 950, 400, 100), QPoint(1000, 800)},
        {"larger than the screen it is on", QRect(-50, 20, 1600, 1000), QPoint(0, 0)},
        {"mostly on the right, hanging below", QRect(2000, 1000, 400, 300), QPoint(2000, 780)},
    };
    for (const Case& c : cases) {
      const QPoint got = KeepOnScreen(c.frame, areas);
      QVERIFY2(got == c.corner, qPrintable(QStringLiteral("%1: %2,%3").arg(QLatin1String(c.what)).arg(got.x()).arg(got.y())));
    }
    // No screen known: nothing to move onto.
    QCOMPARE(KeepOnScreen(QRect(5000, 5000, 10, 10), {}), QPoint(5000, 5000));
  }

  void savedCornerOffEveryScreenOpensOnOne() {
    // The offscreen screen: the window comes back onto it whole.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(SaveLocationValue(kMainLocation, 20000, -20000));
    QWidget window;
    window.resize(300, 200);
    LoadLocation(&window, kMainLocation);
    QVERIFY2(screen.contains(window.frameGeometry()), qPrintable(QStringLiteral("%1,%2").arg(window.x()).arg(window.y())));
    // A corner on the screen stays as it was saved.
    QVERIFY(SaveLocationValue(kMainLocation, 30, 40));
    LoadLocation(&window, kMainLocation);
    QCOMPARE(window.pos(), QPoint(30, 40));
    SaveLocation(&window, kMainLocation);
    int x = 0, y = 0;
    QVERIFY(LoadLocationValue(kMainLocation, &x, &y));
    QCOMPARE(QPoint(x, y), QPoint(30, 40));
  }

  void locationsAreDevicePixelsAtAnyScale() {
    if (!qEnvironmentVariableIsSet(kScaledRun)) {
      const QString config = root_->Root() + QStringLiteral("/screens.json");
      QFile f(config);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(kTwoScreens);
      f.close();
      QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
      e.insert(QString::fromLatin1(kScaledRun), QStringLiteral("1"));
      e.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
      e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
      QProcess child;
      child.setProcessEnvironment(e);
      child.setProcessChannelMode(QProcess::MergedChannels);
      child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("locationsAreDevicePixelsAtAnyScale")});
      QVERIFY(child.waitForFinished(60000));
      const QByteArray out = child.readAll();
      QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, out.constData());
      QVERIFY2(out.contains("PASS   : WindowLocationTest::locationsAreDevicePixelsAtAnyScale()"), out.constData());
      return;
    }
    // In the child: both screens at twice the scale.
    const QList<QScreen*> screens = QGuiApplication::screens();
    QCOMPARE(screens.size(), qsizetype(2));
    for (QScreen* s : screens) QCOMPARE(s->devicePixelRatio(), 2.0);
    struct Case {
      QPoint saved;   // device pixels, as in [Location]
      QPoint placed;  // logical pixels, what the window's pos() is
    } cases[] = {
        {QPoint(300, 200), QPoint(150, 100)},
        {QPoint(1440 + 600, 400), QPoint(1440 + 300, 200)},  // on the right screen
    };
    for (const Case& c : cases) {
      QVERIFY(SaveLocationValue(kMainLocation, c.saved.x(), c.saved.y()));
      QWidget window;
      window.resize(200, 100);
      LoadLocation(&window, kMainLocation);
      QCOMPARE(window.pos(), c.placed);
      SaveLocation(&window, kMainLocation);
      int x = 0, y = 0;
      QVERIFY(LoadLocationValue(kMainLocation, &x, &y));
      QCOMPARE(QPoint(x, y), c.saved);
      QCOMPARE(FromDevicePixels(ToDevicePixels(c.placed)), c.placed);
    }
    // Off every screen at this scale too: back onto the right one, whole.
    QVERIFY(SaveLocationValue(kMainLocation, 9000, 9000));
    QWidget window;
    window.resize(200, 100);
    LoadLocation(&window, kMainLocation);
    QVERIFY(screens[1]->availableGeometry().contains(window.frameGeometry()));
  }
};

QTEST_MAIN(WindowLocationTest)
#include "window_location_test.moc"
