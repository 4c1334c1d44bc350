/*
 * Builds a fixed-size About dialog with the emblem picture beside five plain-text lines about the
 * system and a Fechar button that closes it. When the program itself shows the dialog, FormShow
 * opens the version table of the data module.
 */
#include "USobre.h"
#include "Pictures.h"
#include "UDM.h"
#include "Windows.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TFSobre::TFSobre(QWidget *parent) : QDialog(parent, Windows::fixedWindowFlags(false))
{
    setObjectName(QStringLiteral("FSobre"));
    setWindowTitle(QStringLiteral("Tarvelo"));
    Windows::whiteBackground(this);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(Pictures::emblem(96));
    Image1->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    // One sentence over five lines, broken (and spaced) exactly as it has always read.
    const QStringList lines = {
        QStringLiteral("Tarvelo foi desenvolvido em 2010, para a organiza- "),
        QStringLiteral("ção e controle de estoques, ele permite  o controle  das"),
        QStringLiteral("movimentações de estoque e a geração de  diversos re-"),
        QStringLiteral("latórios, contendo importantes informações sobre os da-"),
        QStringLiteral("dos no sistema."),
    };
    // Pointers to the five label members, so the loop below can create each label and also store
    // it in Label1 to Label5.
    QLabel **labels[] = {&Label1, &Label2, &Label3, &Label4, &Label5};
    auto *text = new QVBoxLayout;
    text->setSpacing(1);
    for (int i = 0; i < 5; ++i) {
        auto *l = new QLabel(lines[i], this);
        l->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        // Plain text, so the lines are shown exactly as written and never read as rich text.
        l->setTextFormat(Qt::PlainText);
        *labels[i] = l;
        text->addWidget(l);
    }
    text->addStretch();

    btnFechar = new QPushButton(QStringLiteral("Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::close);

    auto *top = new QHBoxLayout;
    top->setSpacing(16);
    top->addWidget(Image1);
    top->addLayout(text);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnFechar);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->addLayout(top);
    layout->addLayout(bottom);

    // Sized only after every widget is in the layout, so that sizeHint covers all of them.
    setFixedSize(sizeHint());
    Windows::centreOnScreen(this);
}

void TFSobre::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. Only a show made by the program runs FormShow.
    if (!event->spontaneous())
        FormShow();
}

// The version is not shown here, but the table is opened for whoever reads it next.
void TFSobre::FormShow() { DM->TBVERSAO->open(); }
