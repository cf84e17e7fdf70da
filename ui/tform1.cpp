#include "ui/tform1.h"

#include "calculator/settings.h"
#include "documents/documents_module.h"
#include "service/protocol.h"
#include "toolkit/cp1251.h"
#include "toolkit/str.h"
#include "ui/about_box.h"
#include "ui/calculations_page.h"
#include "ui/calendar_page.h"
#include "ui/dlg_list_calc.h"
#include "ui/edge.h"
#include "ui/help_window.h"
#include "ui/holidays_page.h"
#include "ui/leave_page.h"
#include "ui/service_page.h"
#include "ui/terms_page.h"
#include "ui/window_settings.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <variant>

namespace trimelan {

namespace {

constexpr int CalculationsPageIndex = 0;
constexpr int CalendarPageIndex = 1;
constexpr int HolidaysPageIndex = 2;
constexpr int ServicePageIndex = 3;
constexpr int TermsPageIndex = 4;
constexpr int LeavePageIndex = 5;
constexpr int StartupDelayMs = 55;
// The client area the window was laid out for; it grows where the fonts need more room.
constexpr QSize DesignClientSize(575, 337);
constexpr QSize AboutIconSize(20, 20);

}  // namespace

TForm1::TForm1(Environment& env, QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_env(env),
      m_holidayCalendar(
          std::make_unique<nvCalendar>(calDateOf(env.today()), false, env.programDir)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Тримелан"));

    createPages();
    createBottomStrip();
    createMenu();
    createTimerAndDialogs();
    layOut();
    connectControls();
    FormCreate();

    fitToPages();
    m_windowSettings = LoadWindowSettings(m_env.settingsDir);
    if (!m_windowSettings.lastFolder.empty() && m_env.prompter.lastFolder().isEmpty())
        m_env.prompter.setLastFolder(pathToQString(m_windowSettings.lastFolder));
    updateRecentMenu();
    placeWindow();
}

// Where and how large the window was last time, if that is on a screen now; else its default
// size in the middle of the screen.
void TForm1::placeWindow() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (const std::optional<WindowGeometry>& saved = m_windowSettings.geometry) {
        const QRect place(saved->left, saved->top, saved->width, saved->height);
        if (const QScreen* there = QGuiApplication::screenAt(place.center()))
            screen = there;
        const QRect free = screen ? screen->availableGeometry() : place;
        QRect fitted(place.topLeft(),
                     place.size().expandedTo(minimumSize()).boundedTo(free.size()));
        if (!free.contains(fitted.center()))
            fitted.moveCenter(free.center());
        setGeometry(fitted);
    } else {
        resize(defaultSize());
        if (screen)
            move(screen->availableGeometry().center() - rect().center());
    }
    if (m_windowSettings.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

namespace {

// The tab of a page built after the first frame; the page fills it as it would fill the tab.
QWidget* pageHost() {
    auto* host = new QWidget;
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    return host;
}

}  // namespace

// The status line and the notebook with its six pages.
void TForm1::createPages() {
    m_statusLine = new QLabel(this);
    m_statusLine->setObjectName(QStringLiteral("Label20"));

    m_notebook = new QTabWidget(this);
    m_notebook->setObjectName(QStringLiteral("TN1"));
    m_calculations = new CalculationsPage(m_env, *m_holidayCalendar, m_notebook);
    m_holidaysPage = new HolidaysPage(m_env, *m_holidayCalendar, m_notebook);
    // The widest page: the window's size is known before it is shown.
    m_servicePage = new ServicePage(m_env, m_notebook);
    m_notebook->addTab(m_calculations, QStringLiteral("Вычисления"));
    m_notebook->addTab(pageHost(), QStringLiteral("Календарь"));
    m_notebook->addTab(m_holidaysPage, QStringLiteral("Праздники"));
    m_notebook->addTab(m_servicePage, QStringLiteral("Стаж"));
    m_notebook->addTab(pageHost(), QStringLiteral("Сроки"));
    m_notebook->addTab(pageHost(), QStringLiteral("Отпуска"));
    nameFieldsByTheirCaptions(m_notebook);
}

// Builds the page of a tab whose host is still empty: the Calendar, Сроки and Отпуска pages,
// when their tab is first chosen.
void TForm1::buildPage(int index) {
    QWidget* host = m_notebook->widget(index);
    QWidget* page = nullptr;
    if (index == CalendarPageIndex && !m_calendarPage) {
        m_calendarPage = new CalendarPage(
            m_env, [this] { return m_calculations->date1Text(); },
            [this] { return m_calculations->date2Text(); }, host);
        connect(m_calendarPage, &CalendarPage::transferToDate1, m_calculations,
                &CalculationsPage::setDate1Text);
        connect(m_calendarPage, &CalendarPage::transferToDate2, m_calculations,
                &CalculationsPage::setDate2Text);
        m_calendarPage->setToday();
        page = m_calendarPage;
    } else if (index == TermsPageIndex && !m_termsPage) {
        page = m_termsPage = new TermsPage(m_env, *m_holidayCalendar, host);
        connect(m_termsPage, &TermsPage::noticeShown, this, &TForm1::showNotice);
    } else if (index == LeavePageIndex && !m_leavePage) {
        page = m_leavePage = new LeavePage(m_env, host);
    }
    if (!page)
        return;
    host->layout()->addWidget(page);
    page->show();
    nameFieldsByTheirCaptions(page);
    // A page made after the bottom strip would come after it in the Tab order; it goes back
    // before it, where it stands on the screen.
    QWidget* last = page;
    for (QWidget* next = page->nextInFocusChain(); page->isAncestorOf(next);
         next = next->nextInFocusChain())
        if (next->focusPolicy() != Qt::NoFocus)
            last = next;
    setTabOrder(last, m_exit);
    setTabOrder(m_exit, m_about);
    // The notebook's size is cached by the window's layout; it may have grown with the page.
    m_notebook->updateGeometry();
    fitToPages();
}

// The window can be made as small as its pages allow, every control still whole; a page built
// later may need more.
void TForm1::fitToPages() {
    setMinimumSize(minimumSizeHint());
}

// What the pages would like, within the screen: a small screen gets a window that fits it.
QSize TForm1::defaultSize() const {
    QSize size = sizeHint().expandedTo(DesignClientSize);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableSize());
    return size.expandedTo(minimumSize());
}

// The exit button, the hint about the menu and the About button.
void TForm1::createBottomStrip() {
    m_exit = new QPushButton(QStringLiteral("В&ыйти из программы"), this);
    m_exit->setObjectName(QStringLiteral("BitBtn2"));
    m_exit->setToolTip(QStringLiteral("Выход из программы"));
    m_menuHint = new QLabel(QStringLiteral("Правая кнопка мыши - МЕНЮ."), this);
    m_menuHint->setObjectName(QStringLiteral("Label10"));
    m_about = new QPushButton(this);
    m_about->setObjectName(QStringLiteral("BitBtn1"));
    m_about->setIconSize(AboutIconSize);
    // Until the start-up step brings the program icon, a blank one of its size keeps the
    // button, and so the window, at the size they will have.
    QPixmap blank(AboutIconSize);
    blank.fill(Qt::transparent);
    m_about->setIcon(QIcon(blank));
    m_about->setAccessibleName(QStringLiteral("О программе"));
}

// The window's pop-up menu. Its short cuts are the window's own, so that they work whether
// or not the item is shown: a hidden QAction would switch its short cut off.
void TForm1::createMenu() {
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PopupMenu1"));
    m_calculateItem = m_menu->addAction(QStringLiteral("Расчет\tF3"));
    m_calculateItem->setObjectName(QStringLiteral("N1"));
    m_enterItem = m_menu->addAction(QStringLiteral("Ввод\tEnter"));
    m_enterItem->setObjectName(QStringLiteral("N6"));
    m_enterItem->setVisible(false);
    m_enterItem->setEnabled(false);
    m_recentMenu = new QMenu(QStringLiteral("Недавние файлы"), m_menu);
    m_recentMenu->setObjectName(QStringLiteral("RecentFiles"));
    m_recentItem = m_menu->addMenu(m_recentMenu);
    m_helpItem = m_menu->addAction(QStringLiteral("Справка\tF1"));
    m_helpItem->setObjectName(QStringLiteral("Help"));
    m_helpKey = new QShortcut(QKeySequence(Qt::Key_F1), this);
    m_calculateKey = new QShortcut(QKeySequence(Qt::Key_F3), this);
    // Qt turns the Menu key into a context menu; Shift+F10 does the same here.
    m_contextMenuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this);
    m_returnKey = new QShortcut(QKeySequence(Qt::Key_Return), this);
    m_enterKey = new QShortcut(QKeySequence(Qt::Key_Enter), this);
    m_returnKey->setEnabled(false);
    m_enterKey->setEnabled(false);
    // The notebook turns its pages on Ctrl+Tab only when no field takes the key first, and a
    // drop-down list takes it as text to search its items; the window's keys work from any field.
    const auto turnPage = [this](int step) {
        const int count = m_notebook->count();
        m_notebook->setCurrentIndex((m_notebook->currentIndex() + step + count) % count);
    };
    auto* nextPage = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
    connect(nextPage, &QShortcut::activated, this, [turnPage] { turnPage(1); });
    auto* previousPage = new QShortcut(this);
    previousPage->setKeys({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)});
    connect(previousPage, &QShortcut::activated, this, [turnPage] { turnPage(-1); });
}

// The timer of the start-up step; the About box and the results dialog come when first asked for.
void TForm1::createTimerAndDialogs() {
    m_startupTimer = new QTimer(this);
    m_startupTimer->setObjectName(QStringLiteral("Timer1"));
    m_startupTimer->setSingleShot(true);
    m_startupTimer->setInterval(StartupDelayMs);
}

TAboutBox* TForm1::aboutBox() {
    if (!m_aboutBox)
        m_aboutBox = new TAboutBox(this);
    return m_aboutBox;
}

TDlgListCalc* TForm1::resultsDialog() {
    if (!m_resultsDialog)
        m_resultsDialog = new TDlgListCalc(m_env, this);
    return m_resultsDialog;
}

void TForm1::layOut() {
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_exit);
    bottom->addStretch();
    bottom->addWidget(m_menuHint);
    bottom->addStretch();
    bottom->addWidget(m_about);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(m_statusLine);
    layout->addWidget(m_notebook, 1);
    layout->addLayout(bottom);
}

void TForm1::connectControls() {
    connect(m_holidaysPage, &HolidaysPage::noticeShown, this, &TForm1::showNotice);
    connect(m_holidaysPage, &HolidaysPage::transferToDate1, m_calculations,
            &CalculationsPage::setDate1Text);
    connect(m_holidaysPage, &HolidaysPage::transferToDate2, m_calculations,
            &CalculationsPage::setDate2Text);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &TForm1::showMenu);
    connect(m_calculateKey, &QShortcut::activated, this, &TForm1::BitBtn3Click);
    connect(m_helpKey, &QShortcut::activated, this, &TForm1::showHelp);
    connect(m_helpItem, &QAction::triggered, this, &TForm1::showHelp);
    connect(m_servicePage, &ServicePage::protocolFileUsed, this,
            [this](const QString& fileName) { rememberRecent(RecentKind::Protocol, fileName); });
    // A file dropped anywhere on the window, on a field too, opens on its page.
    qApp->installEventFilter(this);
    setAcceptDrops(true);
    connect(m_contextMenuKey, &QShortcut::activated, this, &TForm1::openContextMenuOfFocus);
    connect(m_returnKey, &QShortcut::activated, this, &TForm1::N6Click);
    connect(m_enterKey, &QShortcut::activated, this, &TForm1::N6Click);
    connect(m_calculateItem, &QAction::triggered, this, &TForm1::BitBtn3Click);
    connect(m_enterItem, &QAction::triggered, this, &TForm1::N6Click);

    connect(m_calculations, &CalculationsPage::calculateRequested, this, &TForm1::BitBtn3Click);
    connect(m_calculations, &CalculationsPage::noticeShown, this, &TForm1::showNotice);
    connect(m_exit, &QPushButton::clicked, this, &TForm1::BitBtn2Click);
    connect(m_about, &QPushButton::clicked, this, &TForm1::BitBtn1Click);
    connect(m_notebook, &QTabWidget::currentChanged, this, &TForm1::TN1Change);
    connect(m_startupTimer, &QTimer::timeout, this, &TForm1::Timer1Timer);
}

TForm1::~TForm1() {
    // The pages go first; the calendar then saves its loaded month with nobody listening but the
    // error box.
    delete m_notebook;
    m_holidayCalendar->OnChange = nullptr;
    m_holidayCalendar->BeforeUpDate = nullptr;
    m_holidayCalendar->OnRepaint = nullptr;
    Prompter& prompter = m_env.prompter;
    m_holidayCalendar->OnFileError = [&prompter](const FileError& error, bool writing) {
        prompter.showError(nullptr,
                           fileErrorText(error, writing ? FileAction::Write : FileAction::Read));
    };
    m_holidayCalendar.reset();
}

void TForm1::FormCreate() {
    m_notebook->setCurrentIndex(CalculationsPageIndex);
    TN1Change(CalculationsPageIndex);
    CalculatorFields& fields = m_calculations->fields();
    fields.Date1 = toCp1251(dateText(m_env.today()));
    fields.Date2 = fields.Date1;
    fields.Count.assign(1, '0');
    m_calculations->showFields();
    m_startupTimer->start();
}

void TForm1::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    // The first frame is flushed to the screen once this paint returns; the first activation
    // comes right after it, so that its wait cursor and calculation do not hold the frame back.
    if (!m_painted) {
        m_painted = true;
        QTimer::singleShot(0, this, [this] {
            leaveFirstFrame();
            firstActivation();
        });
    }
}

void TForm1::leaveFirstFrame() {
    if (m_pastFirstFrame)
        return;
    m_pastFirstFrame = true;
    emit pastFirstFrame();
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
        m_startupTimer->start();
        return;
    }
    StartupStep();
}

void TForm1::StartupStep() {
    m_startupTimer->stop();
    leaveFirstFrame();
    // The first activation's calculation comes first, even when the window was shown late.
    firstActivation();
    // What the first frame did not need: the SVG icon (it maps Qt's SVG renderer).
    setWindowIcon(programIcon());
    m_about->setIcon(programIcon());
    writeStatusLine();
    m_holidaysPage->setSpinSyncOn(false);
    m_notebook->setCurrentIndex(HolidaysPageIndex);
    m_calculations->selectMode(1);
    m_calculations->selectMode(0);
    m_holidaysPage->startup();
    // Its bold heading has come with it.
    fitToPages();
    m_calculations->applySettings(LoadSettings(m_env.settingsDir));
    m_notebook->setCurrentIndex(CalculationsPageIndex);
    m_calculations->RunCalculation();
    m_holidaysPage->setSpinSyncOn(true);
    // The page the clerk left the program on.
    if (m_windowSettings.page > 0 && m_windowSettings.page < m_notebook->count())
        m_notebook->setCurrentIndex(m_windowSettings.page);
    m_startedUp = true;
}

void TForm1::writeStatusLine() {
    const QDate today = m_env.today();
    const CalDate date = calDateOf(today);
    m_statusLine->setText(QStringLiteral("Сегодня : ") + dateText(today) + QStringLiteral(" -> ") +
                          fromCp1251(WeekdayName(true, date.Day, date.Month, date.Year)));
}

void TForm1::showNotice(const QString& text) {
    writeStatusLine();
    if (!text.isEmpty())
        m_statusLine->setText(m_statusLine->text() + QStringLiteral("   ") + text);
}

void TForm1::BitBtn3Click() {
    if (m_calculations->busy() || m_closing)
        return;
    writeStatusLine();
    if (m_calculations->spreadsheetSwitchOn()) {
        runSheetBatch();
        return;
    }
    if (!m_calculations->batchSwitchOn()) {
        m_calculations->RunCalculation();
        return;
    }
    runBatch();
}

// «Данные из Excel»: the first sheet of a spreadsheet through the batch, then the results dialog
// with the completed sheet to save.
void TForm1::runSheetBatch() {
    const QString fileName = m_env.prompter.openFileName(this, QStringLiteral("Открыть таблицу"),
                                                         TDlgListCalc::sheetFileFilter());
    if (!fileName.isEmpty())
        runSheetFile(fileName);
}

void TForm1::runSheetFile(const QString& fileName) {
    if (m_calculations->busy() || m_closing)
        return;
    rememberRecent(RecentKind::Sheet, fileName);
    const std::string path = pathFromQString(fileName);
    const std::optional<documents::SheetFormat> format = documents::SheetFormatOfPath(path);
    if (!format) {
        m_env.prompter.showError(this,
                                 QStringLiteral("Файл «") + fileName +
                                     QStringLiteral("»: нужна таблица .xlsx, .ods, .xls или .csv"));
        return;
    }
    const documents::DocumentsModule* module = sheetsModule(m_env, this);
    if (!module)
        return;
    std::variant<documents::Sheet, documents::DocumentError> read =
        module->ReadSheet(path, *format);
    if (const auto* error = std::get_if<documents::DocumentError>(&read)) {
        m_env.prompter.showError(this, QString::fromStdString(error->Text()));
        return;
    }
    documents::Sheet& sheet = std::get<documents::Sheet>(read);
    std::optional<documents::SheetBatchOutcome> outcome =
        m_calculations->runSheetBatch(sheet, path, *format == documents::SheetFormat::Csv);
    if (!outcome || m_closing)
        return;
    if (outcome->error) {
        m_env.prompter.showError(this, QString::fromStdString(outcome->error->Text()));
        return;
    }
    TDlgListCalc* results = resultsDialog();
    results->setLines(outcome->table);
    results->setSheet(
        TDlgListCalc::CompletedSheet{std::move(sheet), *format, path, std::move(outcome->changes)});
    results->ShowResults(QFileInfo(fileName).absoluteFilePath());
}

void TForm1::runBatch() {
    runOpenedBatch(
        openTextFile(m_env, this, QStringLiteral("Открыть"), TDlgListCalc::textFileFilter()));
}

void TForm1::rememberRecent(RecentKind kind, const QString& fileName) {
    AddRecentFile(m_windowSettings.recent,
                  RecentFile{kind, pathFromQString(QFileInfo(fileName).absoluteFilePath())});
    updateRecentMenu();
}

void TForm1::updateRecentMenu() {
    m_recentMenu->clear();
    for (const RecentFile& file : m_windowSettings.recent) {
        const QString name = pathToQString(file.path);
        const QString kind = file.kind == RecentKind::Batch ? QStringLiteral("расчет по файлу")
                             : file.kind == RecentKind::Sheet ? QStringLiteral("таблица")
                                                              : QStringLiteral("протокол стажа");
        QAction* item = m_recentMenu->addAction(QFileInfo(name).fileName() + QStringLiteral(" (") +
                                                kind + QLatin1Char(')'));
        item->setToolTip(name);
        connect(item, &QAction::triggered, this, [this, file] { openRecent(file); });
    }
    m_recentItem->setVisible(!m_windowSettings.recent.empty());
}

void TForm1::openRecent(const RecentFile& file) {
    const QString name = pathToQString(file.path);
    switch (file.kind) {
        case RecentKind::Batch:
            m_notebook->setCurrentIndex(CalculationsPageIndex);
            runOpenedBatch(readTextFile(m_env, this, name));
            break;
        case RecentKind::Sheet:
            m_notebook->setCurrentIndex(CalculationsPageIndex);
            runSheetFile(name);
            break;
        case RecentKind::Protocol:
            m_notebook->setCurrentIndex(ServicePageIndex);
            m_servicePage->openProtocolFile(name);
            break;
    }
}

void TForm1::openFileOnItsPage(const QString& fileName) {
    if (documents::SheetFormatOfPath(pathFromQString(fileName))) {
        m_notebook->setCurrentIndex(CalculationsPageIndex);
        runSheetFile(fileName);
        return;
    }
    std::optional<OpenedTextFile> opened = readTextFile(m_env, this, fileName);
    if (!opened)
        return;
    const Lines header = ProtocolHeader();
    if (!opened->lines.empty() && !header.empty() &&
        TrimmedBlanks(opened->lines.front()) == TrimmedBlanks(header.front())) {
        m_notebook->setCurrentIndex(ServicePageIndex);
        m_servicePage->openProtocolFile(fileName);
        return;
    }
    m_notebook->setCurrentIndex(CalculationsPageIndex);
    runOpenedBatch(std::move(opened));
}

namespace {

// The one local file a drag carries, or an empty name.
QString droppedFile(const QMimeData* data) {
    if (!data || !data->hasUrls() || data->urls().size() != 1 ||
        !data->urls().front().isLocalFile())
        return {};
    return data->urls().front().toLocalFile();
}

}  // namespace

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return QWidget::eventFilter(watched, event);
    auto* target = qobject_cast<QWidget*>(watched);
    if (!target || target->window() != this)
        return QWidget::eventFilter(watched, event);
    auto* drop = static_cast<QDropEvent*>(event);
    const QString fileName = droppedFile(drop->mimeData());
    if (fileName.isEmpty())
        return QWidget::eventFilter(watched, event);
    drop->acceptProposedAction();
    // After the drop has ended: the file may bring up boxes and dialogs.
    if (type == QEvent::Drop)
        QTimer::singleShot(0, this, [this, fileName] { openFileOnItsPage(fileName); });
    return true;
}

void TForm1::showHelp() {
    if (!m_help)
        m_help = new HelpWindow(m_env, this);
    m_help->showFor(m_notebook);
}

void TForm1::runOpenedBatch(std::optional<OpenedTextFile> opened) {
    if (!opened || m_calculations->busy() || m_closing)
        return;
    rememberRecent(RecentKind::Batch, opened->fileName);
    m_batchLines = std::move(opened->lines);
    const bool completed = m_calculations->runBatch(m_batchLines);
    if (m_closing)
        return;
    if (!completed) {
        m_batchLines.clear();  // stopped with «Отмена»: no table to show
        return;
    }
    TDlgListCalc* results = resultsDialog();
    results->setLines(m_batchLines);
    results->setSheet(std::nullopt);
    m_batchLines.clear();
    results->ShowResults(QFileInfo(opened->fileName).absoluteFilePath());
}

void TForm1::TN1Change(int index) {
    buildPage(index);
    m_calculateItem->setVisible(true);
    m_enterItem->setVisible(false);
    m_enterItem->setEnabled(false);
    if (index != CalculationsPageIndex)
        m_calculateItem->setVisible(false);
    if (index == ServicePageIndex) {
        m_enterItem->setVisible(true);
        m_enterItem->setEnabled(true);
    }
    // A hidden QAction counts as disabled, so the short cuts follow the items' intended state:
    // m_calculateItem is never disabled, m_enterItem only off the length-of-service page. Enter
    // calculates on the first page, as F3 does.
    const bool enterKeyOn = index == ServicePageIndex || index == CalculationsPageIndex;
    m_returnKey->setEnabled(enterKeyOn);
    m_enterKey->setEnabled(enterKeyOn);
}

// A menu without a shown item would be an empty popup: invisible, yet taking every click until
// one lands outside it, so that the next right-clicks seemed to do nothing.
void TForm1::showMenu(const QPoint& at) {
    const QList<QAction*> items = m_menu->actions();
    if (std::any_of(items.begin(), items.end(),
                    [](const QAction* item) { return item->isVisible(); }))
        m_menu->popup(mapToGlobal(at));
}

// The context menu the focused control would show on a right click in its middle, or, where it
// has none, that of the control around it, up to the window's.
void TForm1::openContextMenuOfFocus() {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != this)
        focus = this;
    // Where Qt opens it for the Menu key: at the text cursor, or in the middle.
    const QPoint at = focus->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent event(QContextMenuEvent::Keyboard, at, focus->mapToGlobal(at));
    QApplication::sendEvent(focus, &event);
}

void TForm1::N6Click() {
    if (m_notebook->currentIndex() == ServicePageIndex)
        m_servicePage->enterPeriod();
    else if (m_notebook->currentIndex() == CalculationsPageIndex)
        BitBtn3Click();
}

void TForm1::BitBtn1Click() {
    const FocusReturn focus;
    aboutBox()->exec();
}

void TForm1::BitBtn2Click() {
    close();
}

WindowSettings TForm1::windowSettings() const {
    WindowSettings settings = m_windowSettings;
    // A maximised window keeps the place it will come back to.
    const QRect place = isMaximized() || isFullScreen() ? normalGeometry() : geometry();
    if (place.isValid())
        settings.geometry =
            WindowGeometry{place.left(), place.top(), place.width(), place.height()};
    settings.maximized = isMaximized();
    settings.page = m_notebook->currentIndex();
    settings.lastFolder = pathFromQString(m_env.prompter.lastFolder());
    return settings;
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (!m_closing && !m_servicePage->offerToSave()) {
        event->ignore();
        return;
    }
    m_closing = true;
    m_calculations->abandonBatch();
    if (const auto error = SaveSettings(m_env.settingsDir, m_calculations->settings()))
        m_env.prompter.showError(this, pathToQString(SettingsWriteErrorText(*error)));
    else if (const auto windowError = SaveWindowSettings(m_env.settingsDir, windowSettings()))
        m_env.prompter.showError(this, pathToQString(SettingsWriteErrorText(*windowError)));
    event->accept();
}

}  // namespace trimelan
