/*
 * Builds a small fixed-size dialog out of labels, a read-only text panel and one button. The
 * constructor sets the order: three create steps make the widgets as children of the dialog, the
 * layout step places them, and only then is the size hint taken and frozen. The picture comes from
 * the compiled-in resources, which the icon function registers before it uses them, so other
 * callers can ask for the icon without opening the dialog.
 */
#include "ui/about_box.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

// The resources live in a static library, so nothing pulls them in unless asked to.
static void initResources() {
    // The macro declares an external function, so it has to be expanded outside any namespace;
    // that is why this helper stands before the namespace opens.
    Q_INIT_RESOURCE(trimelan);
}

namespace trimelan {

QIcon programIcon() {
    // Registration has to precede the lookup of the ":/" path, or the icon would have no picture.
    initResources();
    return QIcon(QStringLiteral(":/trimelan/trimelan.svg"));
}

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    createHeading();
    createComments();
    createFooter();
    layOut();
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    // The hint covers the whole layout, so it means something only after layOut(). 311 by 239 is
    // the floor: a hint of 290 by 260 gives a window of 311 by 260.
    const QSize hint = sizeHint();
    setFixedSize(std::max(311, hint.width()), std::max(239, hint.height()));
}

void TAboutBox::createHeading() {
    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("ProgramIcon"));
    m_icon->setPixmap(programIcon().pixmap(64, 64));

    m_productName = new QLabel(QStringLiteral("Тримелан"), this);
    m_productName->setObjectName(QStringLiteral("ProductName"));
    QFont nameFont = m_productName->font();
    // Scaled from the inherited font, so the heading follows the system size: 10 points become 16.
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.6);
    nameFont.setBold(true);
    m_productName->setFont(nameFont);
    m_version = new QLabel(QStringLiteral("Version  2.01  от  10.07.2001"), this);
    m_version->setObjectName(QStringLiteral("Version"));
}

void TAboutBox::createComments() {
    m_comments = new QTextEdit(this);
    m_comments->setObjectName(QStringLiteral("Comments"));
    m_comments->setReadOnly(true);
    m_comments->setLineWrapMode(QTextEdit::NoWrap);
    m_comments->setFocusPolicy(Qt::NoFocus);
    QPalette palette = m_comments->palette();
    palette.setColor(QPalette::Base, QColor(0xC0, 0xC0, 0xC0));
    palette.setColor(QPalette::Text, Qt::black);
    m_comments->setPalette(palette);
    const QStringList lines = {
        QStringLiteral("Программа предназначена для применения в "),
        QStringLiteral("Отделе Кадров."),
        QStringLiteral("В данной версии добавлена возможность проводить "),
        QStringLiteral("расчеты с данными из текстовых файлов."),
        QStringLiteral("В след. версии ожидается возможность расчетов с "),
        QStringLiteral("данными из таблиц Excel."),
    };
    // Alignment belongs to a paragraph, so it is set after each append and not once for the panel.
    for (const QString& line : lines) {
        m_comments->append(line);
        m_comments->setAlignment(Qt::AlignHCenter);
    }
    // Tall and wide enough for the six lines without scrolling.
    const QFontMetrics metrics(m_comments->font());
    int widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // Both edges count. A document margin of 4 and a frame of 1 give 10; with a line spacing of 16
    // the height becomes 16 * 6 + 10 + 4 = 110.
    const int margins =
        2 * (int(m_comments->document()->documentMargin()) + m_comments->frameWidth());
    m_comments->setFixedHeight(metrics.lineSpacing() * int(lines.size()) + margins + 4);
    m_comments->setMinimumWidth(widest + margins + 8);
    m_comments->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_comments->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void TAboutBox::createFooter() {
    m_copyright = new QLabel(QStringLiteral("Beta-version"), this);
    m_copyright->setObjectName(QStringLiteral("Copyright"));
    m_freeNote = new QLabel(QStringLiteral("Программа бесплатная"), this);
    m_freeNote->setObjectName(QStringLiteral("FreeLabel"));
    QFont bold = m_freeNote->font();
    bold.setBold(true);
    m_freeNote->setFont(bold);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("OKButton"));
    m_ok->setDefault(true);
}

void TAboutBox::layOut() {
    auto* head = new QGridLayout;
    head->addWidget(m_icon, 0, 0, 2, 1, Qt::AlignTop);
    head->addWidget(m_productName, 0, 1);
    head->addWidget(m_version, 1, 1);
    head->setColumnStretch(1, 1);
    head->setHorizontalSpacing(12);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_copyright);
    bottom->addStretch();
    bottom->addWidget(m_ok);
    // The stretches on either side of the button keep it between the two labels as they move to
    // the edges.
    bottom->addStretch();
    bottom->addWidget(m_freeNote);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(m_comments, 1);
    layout->addLayout(bottom);
}

}  // namespace trimelan
