/*
 * Builds the help text as one HTML string for the tab that is open and shows it in a text browser.
 * The keys come from two sources: a fixed table looked up by the tab's title, and the mnemonics
 * found on the widgets now visible in the notebook's window. The sections on counting rules and
 * file locations are built from the rule table and the environment. The whole text is made anew at
 * every showFor(), so it follows the tab, the visible widgets and the folders at that moment.
 */
#include "ui/help_window.h"

#include "calculator/count_rule.h"
#include "calculator/settings.h"
#include "ui/edge.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace trimelan {

namespace {

// The page's own keys beside its Alt keys, by the page's tab.
struct PageKeys {
    // Compared with the tab's title after spoken() has cleaned it, so it must be that title
    // without the ampersand. A tab renamed without this table loses its fixed keys with no error.
    const char* tab;
    // Slots left over are null and showFor() skips them; more than ten keys for a page do not
    // compile until the size is raised.
    const char* keys[10];
};
constexpr PageKeys FixedKeys[] = {
    {"Вычисления",
     {"F3 или Enter — расчет (или расчет по файлу, по таблице, если стоит отметка)",
      "F5 в поле даты — поменять местами «Дата1» и «Дата2»",
      "Вверх и Вниз в поле «Кол-во Дней» — на день больше или меньше"}},
    {"Календарь", {"Стрелки, PageUp и PageDown в календаре — день, месяц"}},
    {"Праздники",
     {"Стрелки в календаре — день; PageUp и PageDown — месяц", "F7 — праздник",
      "Shift+F7 — перенесенный выходной", "F9 — рабочий день (суббота, воскресенье)",
      "F6 — сокращенный день", "F8 — не праздник (снимает любую отметку)",
      "Ctrl+Z — отменить отметку; Ctrl+Shift+Z — вернуть ее", "F2 — перейти на сегодня"}},
    {"Стаж",
     {"Enter — внести период в протокол (и в протоколе)",
      "Кнопки «Расчет», «Очистить протокол», печати, «Год за полтора» и протокол — только "
      "клавишами Alt, клавиша Tab их обходит; из протокола Tab ведет к следующему полю"}},
    {"Сроки", {"Enter в поле группы — расчет этой группы"}},
    {"Отпуска",
     {"Enter в полях работника и «На дату» — остаток; в поле «Дата увольнения» — компенсация; "
      "в поле «Событие» — дни для среднего"}},
};

// Turns a caption into plain words: "&Год" gives "Год" and "Статистика : " gives "Статистика". The
// lookahead keeps the first ampersand of a doubled one and drops the second, so "&&" becomes the
// single "&" that Qt would draw.
QString spoken(QString caption) {
    caption.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    caption.remove(QRegularExpression(QStringLiteral("[\\s:=]+$")));
    return caption.trimmed();
}

// Empty when the text has no mnemonic, which altKeysOf() takes as a widget to leave out.
QString altKey(const QString& text) {
    const QKeySequence key = QKeySequence::mnemonic(text);
    return key.isEmpty() ? QString() : key.toString(QKeySequence::NativeText);
}

// Each item is escaped, so a path or caption holding "<" or "&" is shown as it is and not read as
// markup.
QString list(const QStringList& items) {
    QString html = QStringLiteral("<ul>");
    for (const QString& item : items)
        html += QStringLiteral("<li>") + item.toHtmlEscaped() + QStringLiteral("</li>");
    return html + QStringLiteral("</ul>");
}

}  // namespace

// Visibility is asked relative to `page`, so widgets on the notebook's hidden tabs are left out
// while those outside the notebook still count.
QStringList altKeysOf(const QWidget* page) {
    QStringList keys;
    for (const QWidget* widget : page->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(page))
            continue;
        QString text;
        // A label counts only with a buddy, since without one its mnemonic moves the focus
        // nowhere. A widget of another type leaves the text empty and adds no line.
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            text = button->text();
        else if (const auto* label = qobject_cast<const QLabel*>(widget); label && label->buddy())
            text = label->text();
        else if (const auto* group = qobject_cast<const QGroupBox*>(widget))
            text = group->title();
        if (const QString key = altKey(text); !key.isEmpty())
            keys << key + QStringLiteral(" — ") + spoken(text);
    }
    return keys;
}

HelpWindow::HelpWindow(Environment& env, QWidget* parent)
    : QDialog(parent), m_env(env), m_browser(new QTextBrowser(this)) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Справка — Тримелан"));
    m_browser->setObjectName(QStringLiteral("HelpText"));
    // A click on a link must not make the browser leave the help text for another document.
    m_browser->setOpenLinks(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_browser);
    resize(560, 520);
}

// The title of the current tab chooses the fixed keys; a tab that the table does not know still
// gets its Alt keys and the common sections.
void HelpWindow::showFor(const QTabWidget* notebook) {
    const QString tab = spoken(notebook->tabText(notebook->currentIndex()));
    QString html = QStringLiteral("<h3>Клавиши страницы «%1»</h3>").arg(tab.toHtmlEscaped());
    QStringList keys;
    for (const PageKeys& page : FixedKeys)
        if (tab == QString::fromUtf8(page.tab))
            for (const char* key : page.keys)
                if (key)
                    keys << QString::fromUtf8(key);
    // The page's and the bottom strip's: what is on the screen.
    keys << altKeysOf(notebook->window());
    html += list(keys);

    html += QStringLiteral("<h3>Клавиши окна</h3>");
    html += list({QStringLiteral("F1 — эта справка"),
                  QStringLiteral("F3 — расчет страницы «Вычисления», с любой страницы"),
                  QStringLiteral("Tab и Shift+Tab — к следующему и предыдущему полю"),
                  QStringLiteral("Ctrl+Tab и Ctrl+Shift+Tab — следующая и предыдущая страница"),
                  QStringLiteral("Стрелки в группе переключателей — выбрать другой"),
                  QStringLiteral("Shift+F10 или клавиша меню — контекстное меню (там же "
                                 "недавние файлы)"),
                  QStringLiteral("Esc — закрыть окно справки, результатов или вопрос")});

    html += QStringLiteral("<h3>Условия расчета</h3>");
    QStringList rules;
    for (const CountRuleRow& row : CountRules) {
        QStringList skipped;
        // The two bits are tested apart and the words joined: both set give "субботы и воскресенья
        // не считаются", none gives "считаются все дни".
        if (row.skips & SkipSaturdays)
            skipped << QStringLiteral("субботы");
        if (row.skips & SkipSundays)
            skipped << QStringLiteral("воскресенья");
        rules << fromCp1251(row.caption) + QStringLiteral(": ") +
                     (skipped.isEmpty()
                          ? QStringLiteral("считаются все дни")
                          : skipped.join(QStringLiteral(" и ")) + QStringLiteral(" не считаются"));
    }
    rules << QStringLiteral(
        "Без праздников: не считаются и праздники, и перенесенные выходные "
        "производственного календаря");
    html += list(rules);

    html += QStringLiteral("<h3>Дни производственного календаря</h3>");
    html += list({QStringLiteral("Праздник — красный, флажок в левом верхнем углу"),
                  QStringLiteral("Перенесенный выходной — розовый, штриховка"),
                  QStringLiteral("Рабочий день (суббота, воскресенье) — зеленый, рамка"),
                  QStringLiteral("Сокращенный день (на час короче) — значок «-1» в правом "
                                 "верхнем углу"),
                  QStringLiteral("Строка под календарем называет выбранный день словами")});

    html += QStringLiteral("<h3>Где лежат файлы</h3>");
    // An empty program folder means the current one, so it is written as "./" instead of leaving
    // the line without a path.
    QStringList files{
        QStringLiteral("Праздники, по файлу на год (YE<год>.cnv): ") +
            pathToQString(m_env.programDir.empty() ? std::string("./") : m_env.programDir),
        QStringLiteral("Настройки: ") + pathToQString(SettingsPath(m_env.settingsDir))};
    for (const std::string& dir : m_env.shippedDirs)
        files << QStringLiteral("Производственные календари программы: ") + pathToQString(dir);
    html += list(files);

    m_browser->setHtml(html);
    // The window may already be open behind others, where show() changes nothing; raise() and
    // activateWindow() bring it to the front.
    show();
    raise();
    activateWindow();
}

QString HelpWindow::text() const {
    return m_browser->toPlainText();
}

}  // namespace trimelan
