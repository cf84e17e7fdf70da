#include "ui/screenshots.h"

#include "edge/edge.h"
#include "ui/about_box.h"
#include "ui/calculations_page.h"
#include "ui/dlg_list_calc.h"
#include "ui/tform1.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>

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

// One example of each calculation of the terms page, in this year.
void fillTermsPage(TForm1& form) {
    const QString year = QString::number(QDate::currentDate().year());
    const auto type = [&](const char* name, const QString& text) {
        if (auto* field = form.findChild<QLineEdit*>(QLatin1String(name)))
            field->setText(text);
    };
    const auto press = [&](const char* name) {
        if (auto* button = form.findChild<QPushButton*>(QLatin1String(name)))
            button->click();
    };
    type("TermEvent", QStringLiteral("08.02.") + year);
    type("TermCount", QStringLiteral("1"));
    if (auto* unit = form.findChild<QComboBox*>(QStringLiteral("TermUnit")))
        unit->setCurrentIndex(2);
    press("TermCalculate");
    type("LeaveStart", QStringLiteral("22.04.") + year);
    type("LeaveDays", QStringLiteral("28"));
    press("LeaveCalculate");
    type("EarnedFrom", QStringLiteral("01.01.") + year);
    type("EarnedTo", QStringLiteral("14.06.") + year);
    press("EarnedCalculate");
}

}  // namespace

bool saveScreenshots(TForm1& form, const QString& dirName) {
    QDir dir(dirName);
    if (!dir.mkpath(QStringLiteral(".")))
        return false;
    bool saved = true;
    const QStringList pages = {
        QStringLiteral("page-1-calculations.png"), QStringLiteral("page-2-calendar.png"),
        QStringLiteral("page-3-holidays.png"), QStringLiteral("page-4-service.png"),
        QStringLiteral("page-5-terms.png")};
    fillTermsPage(form);
    for (int i = 0; i < pages.size(); ++i) {
        form.notebook()->setCurrentIndex(i);
        saved = save(&form, dir, pages.at(i)) && saved;
    }
    form.notebook()->setCurrentIndex(0);

    saved = saveShown(form.aboutBox(), dir, QStringLiteral("about.png")) && saved;

    // A batch of the kinds of line a clerk writes: a date plus days, a span, a failure, a remark.
    Lines table = {"; Отпуска отдела", "1 01.03.2001 28 ?", "2 01.01.2001 0 31.12.2001",
                   "3 ? 0 15.01.2001", "4 09.05.2001 -10 ?"};
    for (std::string& line : table)
        line = toCp1251(QString::fromUtf8(line.c_str()));
    form.calculationsPage()->runBatch(table);
    form.resultsDialog()->setLines(table);
    saved = saveShown(form.resultsDialog(), dir, QStringLiteral("results.png")) && saved;
    return saved;
}

}  // namespace trimelan
