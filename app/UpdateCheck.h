#pragma once
#include <QByteArray>
#include <QString>
#include <functional>

class QWidget;
class TDownloadFile;

// The check behind "Baixar Atualização": downloads the published version text, compares
// its first line unchanged with the version of this program and, when they differ,
// starts the updater. Only a download that succeeded now is read, never a copy left by
// an earlier check.
class UpdateCheck {
public:
    UpdateCheck(TDownloadFile *download, QWidget *parent);

    // True when the updater was started and the program should end.
    bool executar();

    // How the updater is started; tests may replace it.
    std::function<bool(const QString &program, const QString &folder)> iniciarPrograma;

    static QString firstLine(const QByteArray &text);
    static QString updaterName() { return QStringLiteral("Atualizacao_Tarvelo"); }
    static QString versionUrl();

private:
    TDownloadFile *m_download;
    QWidget *m_parent;
};
