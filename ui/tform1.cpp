#include "ui/tform1.h"

#include "calculator/settings.h"
#include "edge/edge.h"
#include "ui/about_box.h"
#include "ui/calculations_page.h"
#include "ui/calendar_page.h"
#include "ui/dlg_list_calc.h"
#include "ui/holidays_page.h"
#include "ui/service_page.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cerrno>

namespace trimelan {

namespace {

constexpr int CalculationsPageIndex = 0;
constexpr int HolidaysPageIndex = 2;
constexpr int ServicePageIndex = 3;
constexpr int StartupDelayMs = 55;
// The client area the window was laid out for; it grows where the fonts need more room.
constexpr QSize DesignClientSize(575, 337);

}  // namespace

CalDate calDate(const QDate& date) {
    if (!date.isValid() || date.year() < 1 || date.year() > MaxYear)
        return {};
    return CalDate{static_cast<std::uint16_t>(date.day()), static_cast<std::uint16_t>(date.month()),
                   static_cast<std::uint16_t>(date.year())};
}

TForm1::TForm1(Environment& env, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      m_env(env),
      nvCalendar1(std::make_unique<nvCalendar>(calDate(env.today()))) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Тримелан"));
    setWindowIcon(programIcon());

    Label20 = new QLabel(this);
    Label20->setObjectName(QStringLiteral("Label20"));

    TN1 = new QTabWidget(this);
    TN1->setObjectName(QStringLiteral("TN1"));
    m_calculations = new CalculationsPage(env, *nvCalendar1, TN1);
    m_calendarPage = new CalendarPage(
        env, [this] { return m_calculations->date1Text(); },
        [this] { return m_calculations->date2Text(); }, TN1);
    m_holidaysPage = new HolidaysPage(env, *nvCalendar1, TN1);
    m_servicePage = new ServicePage(env, TN1);
    TN1->addTab(m_calculations, QStringLiteral("Вычисления"));
    TN1->addTab(m_calendarPage, QStringLiteral("Календарь"));
    TN1->addTab(m_holidaysPage, QStringLiteral("Праздники"));
    TN1->addTab(m_servicePage, QStringLiteral("Стаж"));
    connect(m_calendarPage, &CalendarPage::transferToDate1, m_calculations,
            &CalculationsPage::setDate1Text);
    connect(m_calendarPage, &CalendarPage::transferToDate2, m_calculations,
            &CalculationsPage::setDate2Text);
    connect(m_holidaysPage, &HolidaysPage::transferToDate1, m_calculations,
            &CalculationsPage::setDate1Text);
    connect(m_holidaysPage, &HolidaysPage::transferToDate2, m_calculations,
            &CalculationsPage::setDate2Text);

    BitBtn2 = new QPushButton(QStringLiteral("Выйти из программы"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setToolTip(QStringLiteral("Выход из программы"));
    Label10 = new QLabel(QStringLiteral("Правая кнопка мыши - МЕНЮ."), this);
    Label10->setObjectName(QStringLiteral("Label10"));
    BitBtn1 = new QPushButton(this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setIcon(programIcon());
    BitBtn1->setIconSize(QSize(20, 20));
    BitBtn1->setAccessibleName(QStringLiteral("О программе"));

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(BitBtn2);
    bottom->addStretch();
    bottom->addWidget(Label10);
    bottom->addStretch();
    bottom->addWidget(BitBtn1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(Label20);
    layout->addWidget(TN1, 1);
    layout->addLayout(bottom);

    // The window's pop-up menu. Its short cuts are the window's own, so that they work whether
    // or not the item is shown: a hidden QAction would switch its short cut off.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = PopupMenu1->addAction(QStringLiteral("Расчет\tF3"));
    N1->setObjectName(QStringLiteral("N1"));
    N6 = PopupMenu1->addAction(QStringLiteral("Ввод\tEnter"));
    N6->setObjectName(QStringLiteral("N6"));
    N6->setVisible(false);
    N6->setEnabled(false);
    m_f3 = new QShortcut(QKeySequence(Qt::Key_F3), this);
    m_return = new QShortcut(QKeySequence(Qt::Key_Return), this);
    m_enter = new QShortcut(QKeySequence(Qt::Key_Enter), this);
    m_return->setEnabled(false);
    m_enter->setEnabled(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(mapToGlobal(at)); });
    connect(m_f3, &QShortcut::activated, this, &TForm1::BitBtn3Click);
    connect(m_return, &QShortcut::activated, this, &TForm1::N6Click);
    connect(m_enter, &QShortcut::activated, this, &TForm1::N6Click);
    connect(N1, &QAction::triggered, this, &TForm1::BitBtn3Click);
    connect(N6, &QAction::triggered, this, &TForm1::N6Click);

    connect(m_calculations, &CalculationsPage::calculateRequested, this, &TForm1::BitBtn3Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TForm1::BitBtn2Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm1::BitBtn1Click);
    connect(TN1, &QTabWidget::currentChanged, this, &TForm1::TN1Change);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(StartupDelayMs);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);

    AboutBox = new TAboutBox(this);
    DlgListCalc = new TDlgListCalc(env, this);

    FormCreate();

    setFixedSize(minimumSizeHint().expandedTo(DesignClientSize));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TForm1::~TForm1() {
    // The pages go first; the calendar then saves its loaded month with nobody listening but the
    // error box.
    delete TN1;
    nvCalendar1->OnChange = nullptr;
    nvCalendar1->BeforeUpDate = nullptr;
    nvCalendar1->OnRepaint = nullptr;
    Prompter& prompter = m_env.prompter;
    nvCalendar1->OnFileError = [&prompter](const FileError& error, bool writing) {
        prompter.showError(nullptr,
                           fileErrorText(error, writing ? FileAction::Write : FileAction::Read));
    };
    nvCalendar1.reset();
}

void TForm1::FormCreate() {
    TN1->setCurrentIndex(CalculationsPageIndex);
    TN1Change(CalculationsPageIndex);
    CalculatorFields& fields = m_calculations->fields();
    fields.Date1 = toCp1251(dateText(m_env.today()));
    fields.Date2 = fields.Date1;
    fields.Count.assign(1, '0');
    m_calculations->showFields();
    Timer1->start();
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The first activation runs the Calculate command once the window is on the screen.
    if (!m_activated)
        QTimer::singleShot(0, this, &TForm1::firstActivation);
}

void TForm1::firstActivation() {
    if (m_activated)
        return;
    m_activated = true;
    BitBtn3Click();
}

void TForm1::Timer1Timer() {
    // The step never runs inside a calculation; it waits for the calculation to end.
    if (m_calculations->busy()) {
        Timer1->start();
        return;
    }
    StartupStep();
}

void TForm1::StartupStep() {
    Timer1->stop();
    // The first activation's calculation comes first, even when the window was shown late.
    firstActivation();
    writeStatusLine();
    m_holidaysPage->setSpinSyncOn(false);
    TN1->setCurrentIndex(HolidaysPageIndex);
    m_calendarPage->setToday();
    m_calculations->selectMode(1);
    m_calculations->selectMode(0);
    m_holidaysPage->startup();
    m_calculations->applySettings(LoadSettings(m_env.programDir));
    TN1->setCurrentIndex(CalculationsPageIndex);
    m_calculations->RunCalculation();
    m_holidaysPage->setSpinSyncOn(true);
    m_startedUp = true;
}

void TForm1::writeStatusLine() {
    const QDate today = m_env.today();
    const CalDate date = calDate(today);
    Label20->setText(QStringLiteral("Сегодня : ") + dateText(today) + QStringLiteral(" -> ") +
                     fromCp1251(WeekdayName(true, date.Day, date.Month, date.Year)));
}

void TForm1::BitBtn3Click() {
    if (m_calculations->busy() || m_closing)
        return;
    writeStatusLine();
    if (!m_calculations->batchSwitchOn()) {
        m_calculations->RunCalculation();
        return;
    }
    runBatch();
}

void TForm1::runBatch() {
    const QString fileName = m_env.prompter.openFileName(this, QStringLiteral("Открыть"),
                                                         TDlgListCalc::textFileFilter());
    if (fileName.isEmpty())
        return;
    const std::string path = pathFromQString(fileName);
    ReadResult read = ReadTextLines(path);
    if (read.status != ReadStatus::Ok) {
        const FileError error =
            read.status == ReadStatus::Missing ? FileError{path, ENOENT} : read.error;
        m_env.prompter.showError(this, fileErrorText(error, FileAction::Read));
        return;
    }
    BufList = std::move(read.lines);
    m_calculations->runBatch(BufList);
    if (m_closing)
        return;
    DlgListCalc->setLines(BufList);
    BufList.clear();
    DlgListCalc->ShowResults(QFileInfo(fileName).absoluteFilePath());
}

void TForm1::TN1Change(int index) {
    N1->setVisible(true);
    N6->setVisible(false);
    N6->setEnabled(false);
    if (index != CalculationsPageIndex)
        N1->setVisible(false);
    if (index == ServicePageIndex) {
        N6->setVisible(true);
        N6->setEnabled(true);
    }
    // A hidden QAction counts as disabled, so the short cuts follow the items' intended state:
    // N1 is never disabled, N6 only off the length-of-service page.
    m_return->setEnabled(index == ServicePageIndex);
    m_enter->setEnabled(index == ServicePageIndex);
}

void TForm1::N6Click() {
    if (TN1->currentIndex() == ServicePageIndex)
        m_servicePage->enterPeriod();
}

void TForm1::BitBtn1Click() {
    AboutBox->exec();
}

void TForm1::BitBtn2Click() {
    close();
}

void TForm1::closeEvent(QCloseEvent* event) {
    m_closing = true;
    m_calculations->abandonBatch();
    if (const auto error = SaveSettings(m_env.programDir, m_calculations->settings()))
        m_env.prompter.showError(this, pathToQString(SettingsWriteErrorText(*error)));
    event->accept();
}

}  // namespace trimelan
