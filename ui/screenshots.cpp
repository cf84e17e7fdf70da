#include "ui/screenshots.h"

#include "edge/edge.h"
#include "ui/about_box.h"
#include "ui/calculations_page.h"
#include "ui/dlg_list_calc.h"
#include "ui/tform1.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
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

}  // namespace

bool saveScreenshots(TForm1& form, const QString& dirName) {
    QDir dir(dirName);
    if (!dir.mkpath(QStringLiteral(".")))
        return false;
    bool saved = true;
    const QStringList pages = {
        QStringLiteral("page-1-calculations.png"), QStringLiteral("page-2-calendar.png"),
        QStringLiteral("page-3-holidays.png"), QStringLiteral("page-4-service.png")};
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
