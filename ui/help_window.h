// The help window (F1): the keys of the page shown, with the Alt keys read from the page itself
// so that the list is always the page's own, then the window's keys, the counting rules, the
// kinds of day of the production calendar and where the program's files live. It is not modal:
// the clerk keeps it open beside the window; Esc closes it.
#pragma once

#include "ui/environment.h"

#include <QDialog>

class QTabWidget;
class QTextBrowser;

namespace trimelan {

class HelpWindow final : public QDialog {
    Q_OBJECT

public:
    HelpWindow(Environment& env, QWidget* parent = nullptr);

    // Fills the window for the notebook's current page and shows it in front.
    void showFor(const QTabWidget* notebook);
    // The text shown, as plain text (for the tests).
    QString text() const;

private:
    Environment& m_env;
    QTextBrowser* m_browser;
};

// The Alt keys of what is shown of a widget: "Alt+С — Расчет" for each button, caption and group
// with one, in the order of the widgets.
QStringList altKeysOf(const QWidget* page);

}  // namespace trimelan
