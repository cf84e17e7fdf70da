// The main window as a whole working day meets it: a window that fits an 800×600 screen with
// every control whole and remembers itself, keys on every page, the focus never falling onto the
// exit button, and nothing lost without a question.
#include "calculator/settings.h"
#include "tests/ui/ui_fixture.h"
#include "ui/tform1.h"
#include "ui/window_settings.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>

#include <memory>

using namespace trimelan;
using trimelan::testing::UiFixture;

namespace {

constexpr int PageCount = 5;

bool isControl(const QWidget* widget) {
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QComboBox*>(widget) || qobject_cast<const QLabel*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QCalendarWidget*>(widget) || qobject_cast<const QTabBar*>(widget) ||
           widget->objectName() == QLatin1String("nvCalendar1");
}

// The controls shown, each once: a control inside another (a spin box's line edit) is the outer
// one's part.
QList<QWidget*> shownControls(QWidget* window) {
    QList<QWidget*> controls;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisible() || widget->isWindow() || !isControl(widget))
            continue;
        bool inner = false;
        for (QWidget* up = widget->parentWidget(); up && up != window; up = up->parentWidget())
            inner = inner || isControl(up);
        if (!inner)
            controls << widget;
    }
    return controls;
}

QString nameOf(const QWidget* widget) {
    const QString name = widget->objectName();
    return name.isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) +
                                QLatin1Char(' ') + widget->property("text").toString()
                          : name;
}

}  // namespace

class TForm1WindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<UiFixture> fx;
    std::unique_ptr<TForm1> form;

    void start() {
        form = std::make_unique<TForm1>(fx->env);
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QTRY_VERIFY(form->startedUp());
    }
    // Every control of the page in the window, at least as large as it asks to be, and none on
    // another.
    void checkPageWhole(int page) {
        form->notebook()->setCurrentIndex(page);
        QApplication::processEvents();
        const QRect window = form->rect();
        const QList<QWidget*> controls = shownControls(form.get());
        QVERIFY(controls.size() > 5);
        QList<QRect> places;
        for (QWidget* control : controls) {
            const QRect place(control->mapTo(form.get(), QPoint(0, 0)), control->size());
            const QString what = QStringLiteral("page %1, %2 at %3,%4 %5×%6")
                                     .arg(page)
                                     .arg(nameOf(control))
                                     .arg(place.x())
                                     .arg(place.y())
                                     .arg(place.width())
                                     .arg(place.height());
            QVERIFY2(window.contains(place), qPrintable(what + QStringLiteral(": off the window")));
            const QSize wanted = control->minimumSizeHint();
            QVERIFY2(control->width() >= wanted.width() && control->height() >= wanted.height(),
                     qPrintable(what + QStringLiteral(": cut")));
            places << place;
        }
        for (qsizetype i = 0; i < places.size(); ++i)
            for (qsizetype j = i + 1; j < places.size(); ++j)
                QVERIFY2(!places[i].intersects(places[j]),
                         qPrintable(QStringLiteral("page %1: %2 on %3")
                                        .arg(page)
                                        .arg(nameOf(controls[i]), nameOf(controls[j]))));
    }

private slots:
    void init() { fx = std::make_unique<UiFixture>(); }
    void cleanup() {
        form.reset();
        fx->finish();
        fx.reset();
    }

    // The smallest window, with a window manager's frame and a panel, fits an 800×600 screen, and
    // every page shows every control whole there as at the default size; the protocol grows
    // with the window.
    void smallestWindowFitsAnSvgaScreen() {
        start();
        // The pages built on their first show are in the window's minimum from then on.
        for (int page = 0; page < PageCount; ++page)
            form->notebook()->setCurrentIndex(page);
        const QSize smallest = form->minimumSize();
        QVERIFY2(smallest.width() <= 800 - 20 && smallest.height() <= 600 - 80,
                 qPrintable(QStringLiteral("%1×%2").arg(smallest.width()).arg(smallest.height())));
        for (const QSize size : {form->size(), smallest}) {
            form->resize(size);
            for (int page = 0; page < PageCount; ++page)
                checkPageWhole(page);
        }
        form->notebook()->setCurrentIndex(3);
        auto* protocol = form->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
        const QSize small = protocol->size();
        form->resize(smallest + QSize(120, 90));
        QApplication::processEvents();
        QCOMPARE(form->size(), smallest + QSize(120, 90));
        QCOMPARE(protocol->size(), small + QSize(120, 90));
    }

    // Size, place and page go to a section of their own; the lines of other programs and the
    // calculator's section stay, and the next start comes back to them.
    void windowRemembersItselfBesideForeignLines() {
        fx->writeDataFile(QStringLiteral("Trimelan.ini"),
                          "; kept\r\n[Other]\r\nKept=1\r\n[Window]\r\nForeign=x\r\nPage=junk\r\n");
        start();
        QCOMPARE(form->notebook()->currentIndex(), 0);
        form->setGeometry(QRect(40, 30, form->minimumWidth() + 50, form->minimumHeight() + 40));
        const QRect place = form->geometry();
        form->notebook()->setCurrentIndex(3);
        QVERIFY(form->close());
        form.reset();

        const QByteArray file = fx->readDataFile(QStringLiteral("Trimelan.ini"));
        QVERIFY2(
            file.startsWith("; kept\r\n[Other]\r\nKept=1\r\n[Window]\r\nForeign=x\r\nPage=3\r\n"),
            file.constData());
        QVERIFY(file.contains("[ANY]\r\n"));
        const WindowSettings saved = LoadWindowSettings(fx->dataDir());
        QCOMPARE(saved.page, 3);
        QVERIFY(saved.geometry.has_value());
        QCOMPARE(QRect(saved.geometry->left, saved.geometry->top, saved.geometry->width,
                       saved.geometry->height),
                 place);

        start();
        QCOMPARE(form->notebook()->currentIndex(), 3);
        QCOMPARE(form->size(), place.size());
    }
};

TRIMELAN_UI_TEST_MAIN(TForm1WindowTest)
#include "tform1_window_test.moc"
