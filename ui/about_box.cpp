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
    Q_INIT_RESOURCE(trimelan);
}

namespace trimelan {

QIcon programIcon() {
    initResources();
    return QIcon(QStringLiteral(":/trimelan/trimelan.svg"));
}

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    ProgramIcon = new QLabel(this);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setPixmap(programIcon().pixmap(64, 64));

    ProductName = new QLabel(QStringLiteral("Тримелан"), this);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    QFont nameFont = ProductName->font();
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.6);
    nameFont.setBold(true);
    ProductName->setFont(nameFont);
    Version = new QLabel(QStringLiteral("Version  2.01  от  10.07.2001"), this);
    Version->setObjectName(QStringLiteral("Version"));

    Comments = new QTextEdit(this);
    Comments->setObjectName(QStringLiteral("Comments"));
    Comments->setReadOnly(true);
    Comments->setLineWrapMode(QTextEdit::NoWrap);
    Comments->setFocusPolicy(Qt::NoFocus);
    QPalette palette = Comments->palette();
    palette.setColor(QPalette::Base, QColor(0xC0, 0xC0, 0xC0));
    palette.setColor(QPalette::Text, Qt::black);
    Comments->setPalette(palette);
    const QStringList lines = {
        QStringLiteral("Программа предназначена для применения в "),
        QStringLiteral("Отделе Кадров."),
        QStringLiteral("В данной версии добавлена возможность проводить "),
        QStringLiteral("расчеты с данными из текстовых файлов."),
        QStringLiteral("В след. версии ожидается возможность расчетов с "),
        QStringLiteral("данными из таблиц Excel."),
    };
    for (const QString& line : lines) {
        Comments->append(line);
        Comments->setAlignment(Qt::AlignHCenter);
    }
    // Tall and wide enough for the six lines without scrolling.
    const QFontMetrics metrics(Comments->font());
    int widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const int margins = 2 * (int(Comments->document()->documentMargin()) + Comments->frameWidth());
    Comments->setFixedHeight(metrics.lineSpacing() * int(lines.size()) + margins + 4);
    Comments->setMinimumWidth(widest + margins + 8);
    Comments->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Comments->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    Copyright = new QLabel(QStringLiteral("Beta-version"), this);
    Copyright->setObjectName(QStringLiteral("Copyright"));
    FreeLabel = new QLabel(QStringLiteral("Программа бесплатная"), this);
    FreeLabel->setObjectName(QStringLiteral("FreeLabel"));
    QFont bold = FreeLabel->font();
    bold.setBold(true);
    FreeLabel->setFont(bold);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* head = new QGridLayout;
    head->addWidget(ProgramIcon, 0, 0, 2, 1, Qt::AlignTop);
    head->addWidget(ProductName, 0, 1);
    head->addWidget(Version, 1, 1);
    head->setColumnStretch(1, 1);
    head->setHorizontalSpacing(12);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Copyright);
    bottom->addStretch();
    bottom->addWidget(OKButton);
    bottom->addStretch();
    bottom->addWidget(FreeLabel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(Comments, 1);
    layout->addLayout(bottom);

    const QSize hint = sizeHint();
    setFixedSize(std::max(311, hint.width()), std::max(239, hint.height()));
}

}  // namespace trimelan
