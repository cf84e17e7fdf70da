// The main window as a whole working day meets it: a window that fits an 800×600 screen with
// every control whole and remembers itself, keys on every page, the focus never falling onto the
// exit button, and nothing lost without a question.
#include "calculator/settings.h"
#include "service/protocol.h"
#include "tests/ui/ui_fixture.h"
#include "ui/count_edit.h"
#include "ui/edge.h"
#include "ui/environment.h"
#include "ui/help_window.h"
#include "ui/radio_group.h"
#include "ui/tform1.h"
#include "ui/window_settings.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTranslator>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

using namespace trimelan;
using trimelan::testing::Box;
using trimelan::testing::UiFixture;

namespace {

constexpr int PageCount = 6;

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

// The name a test gives a control: its objectName, or for an unnamed radio button its group's
// and its place in it ("RadioGroup2/3").
QString chainName(const QWidget* widget) {
    if (!widget)
        return QStringLiteral("(none)");
    if (widget->objectName().isEmpty() && qobject_cast<const QRadioButton*>(widget)) {
        const QList<QRadioButton*> items =
            widget->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
        return widget->parentWidget()->objectName() + QLatin1Char('/') +
               QString::number(items.indexOf(const_cast<QWidget*>(widget)));
    }
    return nameOf(widget);
}

// Alt and a letter as a keyboard sends it: the key of the upper-case letter, the text of the
// lower-case one.
void pressAlt(QChar letter) {
    QWidget* target = QApplication::focusWidget();
    const auto key = Qt::Key(letter.toUpper().unicode());
    const QString text(letter.toLower());
    QTest::sendKeyEvent(QTest::Press, target, key, text, Qt::AltModifier);
    QTest::sendKeyEvent(QTest::Release, target, key, text, Qt::AltModifier);
}

QChar mnemonicOf(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] != QLatin1Char('&'))
            return text[i + 1].toLower();
        ++i;
    }
    return {};
}

bool insideCalendarWidget(const QWidget* widget) {
    for (const QWidget* up = widget; up; up = up->parentWidget())
        if (qobject_cast<const QCalendarWidget*>(up))
            return true;
    return false;
}

// A control with an Alt key on the page shown, and what the key must do.
struct AltKey {
    QChar letter;
    QWidget* owner;   // the button, the label or the group box that carries it
    QWidget* target;  // the control the key goes to
};

QList<AltKey> shownAltKeys(QWidget* window) {
    QList<AltKey> keys;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisible() || insideCalendarWidget(widget))
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            if (const QChar letter = mnemonicOf(button->text()); !letter.isNull())
                keys << AltKey{letter, button, button};
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            if (const QChar letter = mnemonicOf(label->text()); !letter.isNull())
                keys << AltKey{letter, label, label->buddy()};
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            if (const QChar letter = mnemonicOf(group->title()); !letter.isNull())
                keys << AltKey{letter, group, group};
        }
    }
    return keys;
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
            // A text box scrolls what it cannot show; any other control must be whole.
            const QSize wanted = control->minimumSizeHint();
            QVERIFY2(
                qobject_cast<QPlainTextEdit*>(control) ||
                    (control->width() >= wanted.width() && control->height() >= wanted.height()),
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
    void init() {
        fx = std::make_unique<UiFixture>();
        fx->today = QDate(2001, 5, 15);
    }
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

    // Ctrl+Tab and Ctrl+Shift+Tab turn the pages from any field, a drop-down list too, which
    // would take the key as text to search.
    void ctrlTabTurnsThePagesFromAnyField() {
        start();
        form->notebook()->setCurrentIndex(4);
        auto* termForm = form->findChild<QComboBox*>(QStringLiteral("TermForm"));
        termForm->setFocus();
        QTest::keyClick(termForm, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(form->notebook()->currentIndex(), 5);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(form->notebook()->currentIndex(), 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab,
                        Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(form->notebook()->currentIndex(), 5);
    }

    // The file dialogs fit the screen too (offscreen, 800×600), «Открыть» and «Отмена» on it.
    void fileDialogFitsTheScreen() {
        start();
        QFileDialog dialog(form.get());
        prepareFileDialog(dialog);
        const QSize screen = dialog.screen()->availableSize();
        QVERIFY2(dialog.width() <= screen.width() && dialog.height() <= screen.height(),
                 qPrintable(QStringLiteral("%1×%2").arg(dialog.width()).arg(dialog.height())));
    }

    // From the tab bar, Tab goes through each page as it stands on the screen, top to bottom and
    // left to right within its groups, then to the bottom strip; into a group of radio buttons it
    // goes to the checked one.
    void tabOrderFollowsTheScreen_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("chain");
        QTest::newRow("Вычисления")
            << 0
            << QStringLiteral(
                   "RadioGroup1/0 RadioGroup2/1 CheckBox1 Edit1 SpinEdit1 Edit2 EditRes "
                   "BitBtn3 CheckBox3 CheckBox4 BitBtn7");
        QTest::newRow("Календарь") << 1
                                   << QStringLiteral(
                                          "qt_calendar_calendarview BitBtn4 BitBtn5 "
                                          "BitBtn6 Button1 Button2");
        QTest::newRow("Праздники")
            << 2 << QStringLiteral("SEDay SEMonth SEYear nvCalendar1 Button3 Button4");
        QTest::newRow("Стаж") << 3 << QStringLiteral("EditDate1 EditDate2 RadioGroup3/0 BitBtn8");
        QTest::newRow("Отпуска")
            << 5
            << QStringLiteral(
                   "LeaveHired LeaveAnnual LeaveUsed LeaveUnpaid LeaveExcluded "
                   "LeaveUntil LeaveBalance LeaveDismissed LeaveCompensation "
                   "LeaveReduction AverageEvent AverageDays AverageExcluded "
                   "LeaveReport LeavePrint LeavePdf LeaveCopy");
        QTest::newRow("Сроки") << 4
                               << QStringLiteral(
                                      "TermForm TermEvent TermCount TermUnit TermWorkingDays "
                                      "TermRule TermSkipHolidays TermMove TermCalculate TermEnd "
                                      "TermMoved LeaveStart LeaveDays LeaveKind LeaveCalculate "
                                      "LeaveLast LeaveBack EarnedFrom EarnedTo EarnedAnnual "
                                      "EarnedCalculate EarnedMonths EarnedDays NormFrom NormTo "
                                      "NormHours NormAbsences NormCalculate NormDays "
                                      "NormShortened NormHoursResult NormLeft");
    }
    void tabOrderFollowsTheScreen() {
        QFETCH(int, page);
        QFETCH(QString, chain);
        start();
        form->notebook()->setCurrentIndex(page);
        QTabBar* tabs = form->notebook()->tabBar();
        tabs->setFocus();
        QStringList names;
        for (int step = 0; step < 40; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (QApplication::focusWidget() == tabs)
                break;
            names << chainName(QApplication::focusWidget());
        }
        QCOMPARE(names.join(QLatin1Char(' ')), chain + QStringLiteral(" BitBtn2 BitBtn1"));
    }

    // Tab and Shift+Tab into a group land on its checked button, whichever it is; with none
    // checked on the first.
    void tabIntoARadioGroupLandsOnItsCheckedButton() {
        start();
        const auto tabFrom = [](const char* from, Qt::KeyboardModifiers modifiers) {
            QWidget* start = QApplication::activeWindow()->findChild<QWidget*>(QLatin1String(from));
            start->setFocus();
            QTest::keyClick(start, Qt::Key_Tab, modifiers);
            return chainName(QApplication::focusWidget());
        };
        auto* rules = form->findChild<RadioGroup*>(QStringLiteral("RadioGroup2"));
        rules->setItemIndex(3);
        QCOMPARE(tabFrom("CheckBox1", Qt::ShiftModifier), QStringLiteral("RadioGroup2/3"));
        rules->setItemIndex(-1);
        QCOMPARE(tabFrom("CheckBox1", Qt::ShiftModifier), QStringLiteral("RadioGroup2/0"));
        form->findChild<RadioGroup*>(QStringLiteral("RadioGroup1"))->setItemIndex(2);
        QCOMPARE(tabFrom("RadioGroup1", Qt::NoModifier), QStringLiteral("RadioGroup2/0"));

        form->notebook()->setCurrentIndex(3);
        auto* subtract = form->findChild<QGroupBox*>(QStringLiteral("RadioGroup3"))
                             ->findChildren<QRadioButton*>()[1];
        subtract->setChecked(true);
        QCOMPARE(tabFrom("EditDate2", Qt::NoModifier), QStringLiteral("RadioGroup3/1"));
        // The arrow keys still go from item to item.
        QTest::keyClick(subtract, Qt::Key_Left);
        QCOMPARE(chainName(QApplication::focusWidget()), QStringLiteral("RadioGroup3/0"));
    }

    // On every page each Alt key is taken once, every button, switch and input field has one, and
    // each does its work: a button is pressed, a caption's key goes to its field, a group's to
    // its checked button.
    void altKeysOnEveryPage() {
        start();
        for (int page = 0; page < PageCount; ++page) {
            form->notebook()->setCurrentIndex(page);
            QApplication::processEvents();
            const QList<AltKey> keys = shownAltKeys(form.get());
            QSet<QChar> taken;
            QSet<QWidget*> reached;
            for (const AltKey& key : keys) {
                QVERIFY2(
                    !taken.contains(key.letter),
                    qPrintable(QStringLiteral("page %1: Alt+%2 twice").arg(page).arg(key.letter)));
                taken.insert(key.letter);
                reached.insert(key.target);
            }
            for (const AltKey& key : keys) {
                const QString what = QStringLiteral("page %1, Alt+%2 (%3)")
                                         .arg(page)
                                         .arg(key.letter)
                                         .arg(nameOf(key.owner));
                form->notebook()->tabBar()->setFocus();
                if (auto* button = qobject_cast<QAbstractButton*>(key.target)) {
                    // Pressed, without what it does.
                    QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
                    const bool checked = button->isChecked();
                    QSignalSpy clicks(button, &QAbstractButton::clicked);
                    pressAlt(key.letter);
                    QVERIFY2(clicks.wait(1000), qPrintable(what));
                    button->setChecked(checked);
                    continue;
                }
                pressAlt(key.letter);
                QWidget* focus = QApplication::focusWidget();
                if (auto* group = qobject_cast<QGroupBox*>(key.target)) {
                    QVERIFY2(group->isAncestorOf(focus), qPrintable(what));
                    reached.insert(focus);
                    const QList<QRadioButton*> items = group->findChildren<QRadioButton*>();
                    const bool anyChecked =
                        std::any_of(items.begin(), items.end(),
                                    [](const QRadioButton* item) { return item->isChecked(); });
                    const auto* radio = qobject_cast<QRadioButton*>(focus);
                    if (anyChecked && items.size() > 1)
                        QVERIFY2(radio && radio->isChecked(), qPrintable(what));
                } else {
                    QVERIFY2(focus == key.target || key.target->isAncestorOf(focus),
                             qPrintable(what));
                }
            }
            // A group's key counts for the field it goes to.
            for (QWidget* widget : form->findChildren<QWidget*>()) {
                if (!widget->isVisible() || insideCalendarWidget(widget) || !widget->isEnabled())
                    continue;
                const auto* line = qobject_cast<QLineEdit*>(widget);
                const bool input = (line && !line->isReadOnly() &&
                                    !qobject_cast<QAbstractSpinBox*>(widget->parentWidget())) ||
                                   qobject_cast<QAbstractSpinBox*>(widget);
                const bool button =
                    (qobject_cast<QPushButton*>(widget) || qobject_cast<QCheckBox*>(widget)) &&
                    !static_cast<QAbstractButton*>(widget)->text().isEmpty();
                const bool radio = qobject_cast<QRadioButton*>(widget) != nullptr;
                if (radio)
                    QVERIFY2(reached.contains(widget->parentWidget()),
                             qPrintable(QStringLiteral("page %1: no Alt key for %2")
                                            .arg(page)
                                            .arg(chainName(widget))));
                else if (input || button)
                    QVERIFY2(reached.contains(widget),
                             qPrintable(QStringLiteral("page %1: no Alt key for %2")
                                            .arg(page)
                                            .arg(chainName(widget))));
            }
        }
    }

    // After a batch from the keyboard (the switch focused, F3, the table closed with Esc) and
    // after a sheet batch, the focus is back on the switch: the batch locks it, and Qt would have
    // passed the focus on to the exit button, where the next Space quits.
    void focusComesBackAfterABatch_data() {
        QTest::addColumn<QString>("switchName");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("text file") << QStringLiteral("CheckBox3") << QStringLiteral("batch.txt")
                                   << QByteArray("1 01.01.2000 10 ?\r\n");
        QTest::newRow("sheet") << QStringLiteral("CheckBox4") << QStringLiteral("batch.csv")
                               << QByteArray("1;01.01.2000;10;\r\n");
    }
    void focusComesBackAfterABatch() {
        QFETCH(QString, switchName);
        QFETCH(QString, fileName);
        QFETCH(QByteArray, contents);
        start();
        auto* batchSwitch = form->findChild<QCheckBox*>(switchName);
        batchSwitch->setChecked(true);
        batchSwitch->setFocus();
        fx->writeDataFile(fileName, contents);
        fx->prompter.openAnswers = {fx->dataPath(fileName)};
        fx->onNextModal([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
        QTest::keyClick(batchSwitch, Qt::Key_F3);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(fx->prompter.takeBoxes().size(), size_t(1));
        QTRY_COMPARE(chainName(QApplication::focusWidget()), switchName);
        QVERIFY(form->isVisible());
    }

    // Opening a protocol, clearing it and closing the window ask before unsaved periods go;
    // «Сохранить» saves first, «Не сохранять» goes on, «Отмена» keeps everything as it was.
    void unsavedPeriodsAreAskedAbout_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("choice");
        for (const char* action : {"open", "clear", "close"})
            for (const auto& [name, choice] :
                 {std::pair{"save", SaveChoice::Save}, std::pair{"discard", SaveChoice::Discard},
                  std::pair{"cancel", SaveChoice::Cancel}})
                QTest::addRow("%s, %s", action, name) << QString::fromLatin1(action) << int(choice);
    }
    void unsavedPeriodsAreAskedAbout() {
        QFETCH(QString, action);
        QFETCH(int, choice);
        start();
        form->notebook()->setCurrentIndex(3);
        auto* memo = form->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
        form->findChild<QLineEdit*>(QStringLiteral("EditDate1"))
            ->setText(QStringLiteral("01.01.2000"));
        form->findChild<QLineEdit*>(QStringLiteral("EditDate2"))
            ->setText(QStringLiteral("31.12.2000"));
        form->findChild<QPushButton*>(QStringLiteral("BitBtn8"))->click();
        const QString entered = memo->toPlainText();
        fx->writeDataFile(QStringLiteral("other.txt"), "other protocol\r\n");

        fx->prompter.saveChoiceAnswers = {SaveChoice(choice)};
        const QString savedTo = fx->dataPath(QStringLiteral("saved.txt"));
        if (SaveChoice(choice) == SaveChoice::Save)
            fx->prompter.saveAnswers = {savedTo};
        const bool goesOn = SaveChoice(choice) != SaveChoice::Cancel;
        if (action == QLatin1String("open") && goesOn)
            fx->prompter.openAnswers = {fx->dataPath(QStringLiteral("other.txt"))};
        if (action == QLatin1String("open"))
            form->findChild<QPushButton*>(QStringLiteral("OpenProtocol"))->click();
        else if (action == QLatin1String("clear"))
            form->findChild<QPushButton*>(QStringLiteral("BitBtn10"))->click();
        else
            form->close();

        std::vector<Box> boxes = fx->prompter.takeBoxes();
        QVERIFY(!boxes.empty());
        QCOMPARE(boxes[0].kind, Box::SaveQuestion);
        QCOMPARE(boxes[0].text, QStringLiteral("Сохранить изменения протокола?"));
        boxes.erase(boxes.begin());
        if (SaveChoice(choice) == SaveChoice::Save) {
            QCOMPARE(boxes.at(0).kind, Box::SaveFile);
            boxes.erase(boxes.begin());
            QVERIFY(QString::fromLocal8Bit(fx->readDataFile(QStringLiteral("saved.txt")))
                        .contains(QStringLiteral("01.01.2000  31.12.2000")));
        }
        if (action == QLatin1String("open") && goesOn) {
            QCOMPARE(boxes.at(0).kind, Box::OpenFile);
            boxes.erase(boxes.begin());
        }
        QVERIFY2(boxes.empty(), "no other question: clearing asks once");
        if (!goesOn)
            QCOMPARE(memo->toPlainText(), entered);
        else if (action == QLatin1String("open"))
            QCOMPARE(memo->toPlainText(), QStringLiteral("other protocol"));
        else if (action == QLatin1String("clear"))
            QVERIFY(!memo->toPlainText().contains(QStringLiteral("01.01.2000")));
        QCOMPARE(form->isVisible(), action != QLatin1String("close") || !goesOn);
    }

    // Nothing is asked when nothing would be lost: no periods, or all of them saved; a saved
    // protocol is cleared after the question it always had.
    void savedOrEmptyProtocolGoesWithoutTheQuestion() {
        start();
        form->notebook()->setCurrentIndex(3);
        auto* clear = form->findChild<QPushButton*>(QStringLiteral("BitBtn10"));
        form->findChild<QLineEdit*>(QStringLiteral("EditDate1"))
            ->setText(QStringLiteral("01.01.2000"));
        form->findChild<QLineEdit*>(QStringLiteral("EditDate2"))
            ->setText(QStringLiteral("31.12.2000"));
        form->findChild<QPushButton*>(QStringLiteral("BitBtn8"))->click();
        fx->prompter.saveAnswers = {fx->dataPath(QStringLiteral("saved.txt"))};
        form->findChild<QPushButton*>(QStringLiteral("SaveProtocol"))->click();
        // The totals are no change of the periods.
        form->findChild<QPushButton*>(QStringLiteral("BitBtn9"))->click();
        fx->prompter.confirmAnswers = {true};
        clear->click();
        std::vector<Box> boxes = fx->prompter.takeBoxes();
        QCOMPARE(boxes.size(), size_t(2));
        QCOMPARE(boxes[0].kind, Box::SaveFile);
        QCOMPARE(boxes[1].kind, Box::Confirm);
        QVERIFY(form->close());
        QVERIFY(fx->prompter.takeBoxes().empty());
    }

    // Enter on the first page calculates, as F3 does, from any of its fields.
    void enterCalculatesOnTheFirstPage() {
        start();
        auto* date1 = form->findChild<QLineEdit*>(QStringLiteral("Edit1"));
        auto* count = form->findChild<CountEdit*>(QStringLiteral("SpinEdit1"));
        form->findChild<RadioGroup*>(QStringLiteral("RadioGroup2"))->setItemIndex(0);
        form->findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(false);
        date1->setText(QStringLiteral("01.01.2000"));
        count->setText(QStringLiteral("10"));
        count->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(form->findChild<QLineEdit*>(QStringLiteral("EditRes"))->text(),
                 QStringLiteral("10.01.2000"));
    }

    // Shift+F10 opens the menu a right click would open there: the control's own, or the
    // window's around a control without one.
    void shiftF10OpensTheContextMenu_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("menu");
        QTest::newRow("date field") << 0 << QStringLiteral("Edit1") << QStringLiteral("PopupMenu2");
        QTest::newRow("switch") << 0 << QStringLiteral("CheckBox1") << QStringLiteral("PopupMenu1");
        QTest::newRow("holiday grid")
            << 2 << QStringLiteral("nvCalendar1") << QStringLiteral("PopupMenu3");
        QTest::newRow("protocol") << 3 << QStringLiteral("Memo1") << QStringLiteral("ProtocolMenu");
    }
    void shiftF10OpensTheContextMenu() {
        QFETCH(int, page);
        QFETCH(QString, focus);
        QFETCH(QString, menu);
        start();
        form->notebook()->setCurrentIndex(page);
        auto* target = form->findChild<QWidget*>(focus);
        target->setFocus();
        QTest::keyClick(target, Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
        QWidget* popup = QApplication::activePopupWidget();
        QCOMPARE(popup->objectName(), menu);
        // It opens over the control, not wherever the mouse happens to be.
        QVERIFY(QRect(target->mapToGlobal(QPoint(0, 0)), target->size())
                    .adjusted(-2, -2, 2, 2)
                    .contains(popup->geometry().topLeft()));
        popup->close();
    }

    // Qt's Russian texts on the buttons of the new question; the program's own boxes keep their
    // captions.
    void questionButtonsAreRussian() {
        QTranslator translator;
        if (!loadQtTranslations(translator))
            QSKIP("Qt's translations (qt6-translations-l10n) are not installed");
        QtPrompter boxes;
        QStringList captions;
        const auto read = [&captions](QWidget* box) {
            for (QAbstractButton* button : box->findChildren<QAbstractButton*>())
                captions << button->text().remove(QLatin1Char('&'));
            static_cast<QDialog*>(box)->reject();
        };
        fx->onNextModal(read);
        QCOMPARE(boxes.askToSave(nullptr, QStringLiteral("Сохранить изменения протокола?")),
                 SaveChoice::Cancel);
        captions.sort();
        QCOMPARE(captions.join(QLatin1Char('|')), QStringLiteral("Не сохранять|Отмена|Сохранить"));
        captions.clear();
        fx->onNextModal(read);
        QVERIFY(!boxes.confirm(nullptr, QStringLiteral("?")));
        captions.sort();
        QCOMPARE(captions.join(QLatin1Char('|')), QStringLiteral("Cancel|OK"));
        QCoreApplication::removeTranslator(&translator);
    }

    // Every input, result, switch and button of every page carries a name a screen reader says,
    // its caption where it has one, and no two on a page share one; the holiday grid is a table
    // whose cells say their day and its kind.
    void accessibilityTreeOfEveryPage() {
        start();
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form.get());
        QVERIFY(window);
        for (int page = 0; page < PageCount; ++page) {
            form->notebook()->setCurrentIndex(page);
            QApplication::processEvents();
            QStringList names;
            QList<QAccessibleInterface*> todo{window};
            while (!todo.isEmpty()) {
                QAccessibleInterface* node = todo.takeFirst();
                for (int i = 0; i < node->childCount(); ++i)
                    if (QAccessibleInterface* child = node->child(i);
                        child && !child->state().invisible)
                        todo << child;
                const QAccessible::Role role = node->role();
                if (role != QAccessible::EditableText && role != QAccessible::SpinBox &&
                    role != QAccessible::ComboBox && role != QAccessible::CheckBox &&
                    role != QAccessible::RadioButton && role != QAccessible::Button &&
                    role != QAccessible::Table)
                    continue;
                auto* widget = qobject_cast<QWidget*>(node->object());
                if (widget && (insideCalendarWidget(widget->parentWidget()) ||
                               qobject_cast<QTabBar*>(widget->parentWidget())))
                    continue;
                const QString name = node->text(QAccessible::Name);
                const QString what = QStringLiteral("page %1, %2 «%3»")
                                         .arg(page)
                                         .arg(widget ? chainName(widget) : QString())
                                         .arg(name);
                QVERIFY2(!name.isEmpty() && !name.contains(QLatin1Char('&')) &&
                             !name.endsWith(QLatin1Char('=')) && !name.endsWith(QLatin1Char(':')) &&
                             name == name.trimmed(),
                         qPrintable(what));
                // A field and its button may share a caption («Срок»): their roles tell them apart.
                const QString key = QString::number(int(role)) + QLatin1Char(' ') + name;
                QVERIFY2(!names.contains(key), qPrintable(what + QStringLiteral(": twice")));
                names << key;
            }
        }

        // The holiday grid as a table of weeks and weekdays, its cells in words.
        form->notebook()->setCurrentIndex(2);
        auto* grid = form->findChild<QWidget*>(QStringLiteral("nvCalendar1"));
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid);
        QCOMPARE(table->role(), QAccessible::Table);
        QAccessibleTableInterface* cells = table->tableInterface();
        QVERIFY(cells);
        QCOMPARE(cells->rowCount(), 6);
        QCOMPARE(cells->columnCount(), 7);
        QCOMPARE(cells->columnDescription(0), QStringLiteral("Пн"));
        // May 2001 begins on a Tuesday: the first week's Monday is blank.
        QCOMPARE(cells->cellAt(0, 0)->text(QAccessible::Name), QString());
        QCOMPARE(cells->cellAt(0, 1)->text(QAccessible::Name),
                 QStringLiteral("Вт 01.05.2001 — рабочий день"));
        QCOMPARE(cells->cellAt(0, 1)->role(), QAccessible::Cell);
        QCOMPARE(cells->selectedCellCount(), 1);
        QAccessibleInterface* selected = cells->selectedCells().constFirst();
        QCOMPARE(selected->text(QAccessible::Name), QStringLiteral("Вт 15.05.2001 — рабочий день"));
        QCOMPARE(selected->tableCellInterface()->rowIndex(), 2);
        QCOMPARE(selected->tableCellInterface()->columnIndex(), 1);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_F7);
        QCOMPARE(selected->text(QAccessible::Name), QStringLiteral("Вт 15.05.2001 — праздник"));
        QVERIFY(selected->state().focused);
        QCOMPARE(table->childAt(selected->rect().center().x(), selected->rect().center().y()),
                 selected);
    }

    // F1 opens the help on the page shown: its own keys, its Alt keys as the page has them, the
    // rules, the kinds of day and where the files live; Esc closes it.
    void f1OpensTheHelpOfThePageShown() {
        start();
        form->notebook()->setCurrentIndex(3);
        QWidget* focus = form->findChild<QWidget*>(QStringLiteral("EditDate1"));
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_F1);
        auto* help = form->findChild<HelpWindow*>();
        QVERIFY(help && help->isVisible());
        const QString text = help->text();
        for (const QString& part :
             {QStringLiteral("Клавиши страницы «Стаж»"), QStringLiteral("Alt+С — Расчет"),
              QStringLiteral("Alt+Ч — Очистить протокол"), QStringLiteral("Alt+Н — Нач.Дата"),
              QStringLiteral("Alt+Ы — Выйти из программы"), QStringLiteral("Enter — внести период"),
              QStringLiteral("Без суббот и воскресений: субботы и воскресенья не считаются"),
              QStringLiteral("Перенесенный выходной — розовый, штриховка"),
              QString::fromStdString(fx->dataDir()), QStringLiteral("Trimelan.ini")})
            QVERIFY2(text.contains(part), qPrintable(part));
        QVERIFY(!text.contains(QStringLiteral("F7 — праздник")));
        QTest::keyClick(help, Qt::Key_Escape);
        QVERIFY(!help->isVisible());

        form->notebook()->setCurrentIndex(2);
        form->findChild<QWidget*>(QStringLiteral("nvCalendar1"))->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        QVERIFY(help->isVisible());
        QVERIFY(help->text().contains(QStringLiteral("F7 — праздник")));
        QVERIFY(help->text().contains(QStringLiteral("Alt+М — Месяц")));
        help->close();
    }

    // The files opened (a protocol, a batch) come back in the menu's recent files after the next
    // start, newest first, and open on their page from there; the file dialogs start in the last
    // folder used.
    void recentFilesAndTheLastFolderOutliveTheWindow() {
        start();
        fx->writeDataFile(QStringLiteral("batch.txt"), "1 01.01.2000 10 ?\r\n");
        const QByteArray protocol = QByteArray::fromStdString(ProtocolHeader().front()) + "\r\n";
        fx->writeDataFile(QStringLiteral("стаж.txt"), protocol);
        form->findChild<QCheckBox*>(QStringLiteral("CheckBox3"))->setChecked(true);
        fx->prompter.openAnswers = {fx->dataPath(QStringLiteral("batch.txt")),
                                    fx->dataPath(QStringLiteral("стаж.txt"))};
        fx->onNextModal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
        form->BitBtn3Click();
        form->notebook()->setCurrentIndex(3);
        form->findChild<QPushButton*>(QStringLiteral("OpenProtocol"))->click();
        QCOMPARE(fx->prompter.takeBoxes().size(), size_t(2));
        QVERIFY(form->close());
        form.reset();
        fx->prompter.setLastFolder(QString());

        start();
        QCOMPARE(fx->prompter.lastFolder(), QDir::cleanPath(fx->dataPath(QString())));
        auto* recent = form->findChild<QMenu*>(QStringLiteral("RecentFiles"));
        QStringList items;
        for (const QAction* item : recent->actions())
            items << item->text();
        QCOMPARE(items.join(QStringLiteral(", ")),
                 QStringLiteral("стаж.txt (протокол стажа), batch.txt (расчет по файлу)"));
        form->notebook()->setCurrentIndex(0);
        recent->actions().constFirst()->trigger();
        QCOMPARE(form->notebook()->currentIndex(), 3);
        QCOMPARE(form->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText(),
                 fromCp1251(ProtocolHeader().front()));
    }

    // A file dropped on the window, on a field too, opens on its page: a protocol on Стаж, any
    // other text file as a batch.
    void droppedFileOpensOnItsPage() {
        start();
        const QByteArray protocol = QByteArray::fromStdString(ProtocolHeader().front()) + "\r\n";
        fx->writeDataFile(QStringLiteral("стаж.txt"), protocol);
        fx->writeDataFile(QStringLiteral("batch.txt"), "1 01.01.2000 10 ?\r\n");
        const auto drop = [this](const QString& name, QWidget* on) {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(fx->dataPath(name))});
            const QPoint at = on->rect().center();
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(on, &enter);
            QVERIFY(enter.isAccepted());
            QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(on, &dropped);
            QVERIFY(dropped.isAccepted());
        };
        auto* date1 = form->findChild<QLineEdit*>(QStringLiteral("Edit1"));
        const QString date1Text = date1->text();
        drop(QStringLiteral("стаж.txt"), date1);
        QTRY_COMPARE(form->notebook()->currentIndex(), 3);
        QCOMPARE(form->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText(),
                 fromCp1251(ProtocolHeader().front()));
        QCOMPARE(date1->text(), date1Text);

        bool shown = false;
        fx->onNextModal([&shown](QWidget* dialog) {
            shown = dialog->objectName() == QLatin1String("DlgListCalc");
            static_cast<QDialog*>(dialog)->reject();
        });
        drop(QStringLiteral("batch.txt"), form->findChild<QWidget*>(QStringLiteral("Memo1")));
        QTRY_VERIFY(shown);
        QCOMPARE(form->notebook()->currentIndex(), 0);
    }

    // Size, place and page go to a section of their own; the lines of other programs and the
    // calculator's section stay, and the next start comes back to them.
    void windowRemembersItselfBesideForeignLines() {
        fx->writeDataFile(QStringLiteral("Trimelan.ini"),
                          "; kept\r\n[Other]\r\nKept=1\r\n[Window]\r\nForeign=x\r\nPage=junk\r\n");
        start();
        QCOMPARE(form->notebook()->currentIndex(), 0);
        form->setGeometry(QRect(10, 20, form->minimumWidth() + 10, form->minimumHeight() + 40));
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
