#pragma once
#include "DownloadResult.h"
#include "UpdateManifest.h"
#include <QWidget>
#include <functional>

class QLabel;
class QProgressBar;
class QTimer;
class TDownloadFile;

// The updater's one window. It waits two ticks of its timer, downloads the signed
// manifest and then the published main program beside the installed one, puts the
// program in place only when the publisher's signature, size, hash, expiry and version
// all hold, says how it went and starts the main program again.
class TFAtualizador : public QWidget {
    Q_OBJECT
public:
    explicit TFAtualizador(QWidget *parent = nullptr);

    QProgressBar *ProgressBar1;
    QLabel *Label1;
    TDownloadFile *DownloadFile1;
    QTimer *Timer1;

    bool ocupado() const { return m_ocupado; }
    int ticks() const { return m_contador; }

    // How the main program is started at the end; tests may replace it.
    std::function<bool(const QString &program, const QString &folder)> iniciarPrograma;

    // Files beside the updater.
    static QString programName() { return QStringLiteral("PTarvelo"); }
    static QString percentText(double percent);

public slots:
    void Timer1Timer();
    void iniciar_download();
    void DownloadFile1Progress(QObject *Sender, quint32 ReceivedBytes, quint32 CalculatedFileSize);
    void DownloadFile1Finish(QObject *Sender, bool Canceled, const DownloadResult &Result);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void baixar(const QString &path, const QString &file, quint64 maxBytes);
    void manifestoBaixado();
    void programaBaixado();
    void concluir(const QString &mensagem, bool sucesso);
    void recusar(const QString &motivo);
    QString url(const QString &path) const;

    enum class Fase { Manifesto, Programa };
    int m_contador = 0;
    bool m_iniciar = false;
    bool m_ocupado = false;
    QString m_pasta;
    double m_porcentagem = 0;
    Fase m_fase = Fase::Manifesto;
    UpdateManifest m_manifesto;
};
