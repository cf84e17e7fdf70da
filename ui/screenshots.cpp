#include "ui/screenshots.h"

#include "calculator/batch.h"
#include "documents/print_document.h"
#include "ui/about_box.h"
#include "ui/calculations_page.h"
#include "ui/dlg_list_calc.h"
#include "ui/edge.h"
#include "ui/environment.h"
#include "ui/help_window.h"
#include "ui/print_actions.h"
#include "ui/tform1.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>

namespace trimelan {

namespace {

bool save(QWidget* window, const QDir& dir, const QString& name) {
    QCoreApplication::processEvents();
    const QString path = dir.filePath(name);
    if (window->grab().save(path))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

// A window shown without its own event loop, long enough for its picture.
bool saveShown(QWidget* window, const QDir& dir, const QString& name) {
    window->show();
    const bool saved = save(window, dir, name);
    window->hide();
    return saved;
}

// Types into the named field of the window, as a clerk would.
void type(TForm1& form, const char* name, const QString& text) {
    if (auto* field = form.findChild<QLineEdit*>(QLatin1String(name)))
        field->setText(text);
}

// Presses the named button of the window.
void press(TForm1& form, const char* name) {
    if (auto* button = form.findChild<QPushButton*>(QLatin1String(name)))
        button->click();
}

// One example of each calculation of the terms page, in this year.
void fillTermsPage(TForm1& form) {
    form.notebook()->setCurrentIndex(4);  // built when first shown
    const QString year = QString::number(QDate::currentDate().year());
    type(form, "TermEvent", QStringLiteral("08.02.") + year);
    type(form, "TermCount", QStringLiteral("1"));
    if (auto* unit = form.findChild<QComboBox*>(QStringLiteral("TermUnit")))
        unit->setCurrentIndex(2);
    press(form, "TermCalculate");
    type(form, "LeaveStart", QStringLiteral("22.04.") + year);
    type(form, "LeaveDays", QStringLiteral("28"));
    press(form, "LeaveCalculate");
    type(form, "EarnedFrom", QStringLiteral("01.01.") + year);
    type(form, "EarnedTo", QStringLiteral("14.06.") + year);
    press(form, "EarnedCalculate");
}

// A popup menu over a widget, for its picture.
bool saveMenu(QMenu* menu, QWidget* over, const QDir& dir, const QString& name) {
    menu->popup(over->mapToGlobal(QPoint(over->width() / 2, over->height() / 2)));
    const bool saved = save(menu, dir, name);
    menu->hide();
    return saved;
}

// Two periods, one of them a year and a half, totalled: the protocol's widest lines.
void fillServicePage(TForm1& form) {
    type(form, "EditDate1", QStringLiteral("01.09.1998"));
    type(form, "EditDate2", QStringLiteral("31.12.2000"));
    press(form, "BitBtn8");
    type(form, "EditDate1", QStringLiteral("01.01.2001"));
    type(form, "EditDate2", QStringLiteral("30.06.2004"));
    if (auto* yearAndHalf = form.findChild<QCheckBox*>(QStringLiteral("CheckBox2")))
        yearAndHalf->setChecked(true);
    press(form, "BitBtn8");
    press(form, "BitBtn9");
}

// The print preview of the results table, shown without its own event loop.
bool savePrintPreview(Environment& env, TForm1& form, const QDir& dir) {
    const documents::PrintJob job =
        printJob(QStringLiteral("Расчёт по файлу «Отпуска.txt»"), calculationStamp(),
                 form.resultsDialog()
                     ->findChild<QPlainTextEdit*>(QStringLiteral("List1"))
                     ->toPlainText()
                     .split(QLatin1Char('\n')),
                 BatchHeading().size());
    const std::unique_ptr<QDialog> preview = printPreview(env, &form, job);
    if (!preview)
        return false;
    preview->resize(760, 640);
    return saveShown(preview.get(), dir, QStringLiteral("print-preview.png"));
}

// Qt's file dialog as the program opens it, over a folder with a sheet and a subfolder.
bool saveFileDialog(TForm1& form, const QDir& dir) {
    QTemporaryDir folder;
    QDir(folder.path()).mkdir(QStringLiteral("Архив"));
    QFile sheet(QDir(folder.path()).filePath(QStringLiteral("отпуска.csv")));
    if (sheet.open(QIODevice::WriteOnly))
        sheet.write("1;01.03.2001;28;\r\n");
    sheet.close();
    QFileDialog dialog(&form, QStringLiteral("Открыть таблицу"), folder.path(),
                       TDlgListCalc::sheetFileFilter());
    prepareFileDialog(dialog);
    dialog.show();
    // The listing fills in from a thread of its own.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const bool saved = save(&dialog, dir, QStringLiteral("file-dialog.png"));
    dialog.hide();
    return saved;
}

}  // namespace

bool saveScreenshots(Environment& env, TForm1& form, const QString& dirName) {
    QDir dir(dirName);
    if (!dir.mkpath(QStringLiteral(".")))
        return false;
    bool saved = true;
    const QStringList pages = {
        QStringLiteral("page-1-calculations.png"), QStringLiteral("page-2-calendar.png"),
        QStringLiteral("page-3-holidays.png"),     QStringLiteral("page-4-service.png"),
        QStringLiteral("page-5-terms.png"),        QStringLiteral("page-6-leave.png")};
    fillTermsPage(form);
    fillServicePage(form);
    for (int i = 0; i < pages.size(); ++i) {
        form.notebook()->setCurrentIndex(i);
        saved = save(&form, dir, pages.at(i)) && saved;
    }
    form.notebook()->setCurrentIndex(0);
    if (auto* spreadsheet = form.findChild<QCheckBox*>(QStringLiteral("CheckBox4")))
        spreadsheet->setChecked(true);
    saved = save(&form, dir, QStringLiteral("spreadsheet-switch.png")) && saved;
    if (auto* spreadsheet = form.findChild<QCheckBox*>(QStringLiteral("CheckBox4")))
        spreadsheet->setChecked(false);
    if (auto* date1 = form.findChild<QLineEdit*>(QStringLiteral("Edit1"))) {
        date1->selectAll();
        saved = saveMenu(form.findChild<QMenu*>(QStringLiteral("PopupMenu2")), date1, dir,
                         QStringLiteral("date-menu.png")) &&
                saved;
    }
    saved = saveShown(form.aboutBox(), dir, QStringLiteral("about.png")) && saved;
    // The help of the holiday page, the one with the most keys.
    form.notebook()->setCurrentIndex(2);
    form.showHelp();
    if (auto* help = form.findChild<HelpWindow*>())
        saved = saveShown(help, dir, QStringLiteral("help.png")) && saved;
    form.notebook()->setCurrentIndex(0);

    // A batch of the kinds of line a clerk writes: a date plus days, a span, a failure, a remark.
    Lines table = {"; Отпуска отдела", "1 01.03.2001 28 ?", "2 01.01.2001 0 31.12.2001",
                   "3 ? 0 15.01.2001", "4 09.05.2001 -10 ?"};
    for (std::string& line : table)
        line = toCp1251(QString::fromUtf8(line.c_str()));
    form.calculationsPage()->runBatch(table);
    form.resultsDialog()->setLines(table);
    saved = saveShown(form.resultsDialog(), dir, QStringLiteral("results.png")) && saved;
    saved = savePrintPreview(env, form, dir) && saved;
    saved = saveFileDialog(form, dir) && saved;
    return saved;
}

}  // namespace trimelan
