// The main window `TForm1`: the status line, the tabbed notebook m_notebook with its six pages,
// the bottom strip, the window's pop-up menu and short cuts, the start-up step, the Calculate
// command with its hand-over to the batch, and the close that saves the settings. It owns the one
// holiday calendar m_holidayCalendar that the Holidays page shows and the calculator counts with,
// and the results dialog and the About box.
//
// Short cuts: F3 (m_calculateItem, the Calculate command) works on every page; Enter (m_enterItem,
// the period entry) on the length-of-service page, wherever the focus is, the protocol memo
// included; on the first page Enter calculates as F3 does, on the others it is the fields'; F1
// opens the help of the page shown, Shift+F10 the context menu of the focused control; F5 belongs
// to the two date fields, F7/F8/F2 and Ctrl+Z/Ctrl+Shift+Z to the holiday calendar. The window's
// menu holds the recent files; a file dropped on the window opens on its page.
//
// Members and the names their widgets carry as objectName:
//   m_holidayCalendar                     nvCalendar1 (not a widget)
//   m_batchLines                          BufList
//   m_statusLine                          Label20
//   m_notebook                            TN1
//   m_exit, m_menuHint, m_about           BitBtn2, Label10, BitBtn1
//   m_menu, m_calculateItem, m_enterItem  PopupMenu1, N1, N6
// and the window's own additions, named for their role:
//   m_recentMenu, m_helpItem              RecentFiles, Help
//   m_help                                HelpWindow
//   m_startupTimer                        Timer1
//   m_aboutBox, m_resultsDialog           AboutBox, DlgListCalc
//
// The first frame shows only the calculations page, so the window starts with it, the Holidays
// page (it listens to the holiday calendar from the start, and with the Стаж page it sets the
// window's size) and the bottom strip. The Calendar, Сроки and Отпуска tabs hold empty hosts whose
// pages are built when their tab is first chosen. The dialogs are built when first asked for, the
// program icon is put on the window and the About button by the start-up step. The first
// activation's calculation runs just after the first frame.
#pragma once

#include "holidays/nv_calendar.h"
#include "toolkit/file_lines.h"
#include "ui/environment.h"
#include "ui/window_settings.h"

#include <QWidget>

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QShortcut;
class QTabWidget;
class QTimer;

namespace trimelan {

class CalculationsPage;
class HelpWindow;
class CalendarPage;
class HolidaysPage;
class ServicePage;
class LeavePage;
class TermsPage;
class TAboutBox;
class TDlgListCalc;

class TForm1 final : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(Environment& env, QWidget* parent = nullptr);
    ~TForm1() override;

    // The first activation's calculation and the start-up step have both run.
    bool startedUp() const { return m_startedUp; }

    nvCalendar& calendar() { return *m_holidayCalendar; }
    CalculationsPage* calculationsPage() const { return m_calculations; }
    TDlgListCalc* resultsDialog();
    TAboutBox* aboutBox();
    QTabWidget* notebook() const { return m_notebook; }

signals:
    // Once: the first frame is on the screen, or the start-up step has come first. From then on
    // the program may load what the first frame did not need.
    void pastFirstFrame();

public slots:
    void BitBtn3Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void TN1Change(int index);
    void Timer1Timer();
    // F1: the help of the page shown.
    void showHelp();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createPages();
    void createBottomStrip();
    void createMenu();
    void createTimerAndDialogs();
    void layOut();
    void connectControls();
    void FormCreate();
    void buildPage(int index);
    void fitToPages();
    QSize defaultSize() const;
    void placeWindow();
    // What the window remembers of itself now.
    WindowSettings windowSettings() const;
    void StartupStep();
    void leaveFirstFrame();
    void firstActivation();
    void writeStatusLine();
    // A remark on the last answer after the status line's date; empty: the date alone.
    void showNotice(const QString& text);
    void runBatch();
    void runSheetBatch();
    // The same for a file already chosen: a recent file, a file dropped on the window.
    void runOpenedBatch(std::optional<OpenedTextFile> opened);
    void runSheetFile(const QString& fileName);
    // Opens a file on its page: a sheet is run as a sheet batch, a protocol (a text file that
    // begins with the protocol's header) opens on the Стаж page, any other text file is run as a
    // batch.
    void openFileOnItsPage(const QString& fileName);
    void openRecent(const RecentFile& file);
    void rememberRecent(RecentKind kind, const QString& fileName);
    void updateRecentMenu();
    void N6Click();
    void openContextMenuOfFocus();
    void showMenu(const QPoint& at);

    Environment& m_env;
    WindowSettings m_windowSettings;
    std::unique_ptr<nvCalendar> m_holidayCalendar;
    // The lines of the batch file while the batch runs.
    Lines m_batchLines;
    bool m_painted = false;
    bool m_pastFirstFrame = false;
    bool m_activated = false;
    bool m_startedUp = false;
    bool m_closing = false;

    QLabel* m_statusLine;
    QTabWidget* m_notebook;
    CalculationsPage* m_calculations;
    CalendarPage* m_calendarPage = nullptr;
    HolidaysPage* m_holidaysPage;
    ServicePage* m_servicePage;
    TermsPage* m_termsPage = nullptr;
    LeavePage* m_leavePage = nullptr;
    QPushButton* m_exit;
    QLabel* m_menuHint;
    QPushButton* m_about;
    QMenu* m_menu;
    QAction* m_calculateItem;
    QAction* m_enterItem;
    QShortcut* m_calculateKey;
    QShortcut* m_contextMenuKey;
    QShortcut* m_returnKey;
    QShortcut* m_enterKey;
    QMenu* m_recentMenu;
    QAction* m_recentItem;
    QAction* m_helpItem;
    QShortcut* m_helpKey;
    HelpWindow* m_help = nullptr;
    QTimer* m_startupTimer;
    TAboutBox* m_aboutBox = nullptr;
    TDlgListCalc* m_resultsDialog = nullptr;
};

}  // namespace trimelan
