#include "ULogin.h"
#include "Startup.h"
#include <QLabel>
#include <QVBoxLayout>

TFLogin::TFLogin(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Login"));
    m_dm = Startup::run(this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Tarvelo"), this));
}
