/*
 * Turns a result into the Portuguese text shown to users. Success and cancel have fixed texts, and
 * a failure picks the text for its reason.
 */
#include "DownloadResult.h"

QString DownloadResult::message() const
{
    switch (outcome) {
    case Succeeded:
        return QStringLiteral("Download concluído.");
    case Canceled:
        return QStringLiteral("Download cancelado.");
    case Failed:
        break;
    }
    switch (failure) {
    case NoConnection:
        return QStringLiteral("Não foi possível conectar ao servidor. Verifique a conexão com a Internet.");
    case HttpStatus:
        // 404 gets its own text; every other status is named by its number, so 500 reads "erro
        // HTTP 500".
        if (httpStatus == 404)
            return QStringLiteral("O arquivo não foi encontrado no servidor (erro HTTP 404).");
        return QStringLiteral("O servidor recusou o pedido (erro HTTP %1).").arg(httpStatus);
    case Timeout:
        return QStringLiteral("O servidor demorou demais para responder.");
    case Incomplete:
        return QStringLiteral("A conexão caiu antes do fim do download; o arquivo chegou incompleto.");
    case TooLarge:
        return QStringLiteral("O arquivo no servidor é maior que o permitido.");
    case DiskFull:
        return QStringLiteral("Não há espaço livre no disco para gravar o arquivo.");
    case WriteError:
        return QStringLiteral("Não foi possível gravar o arquivo baixado no disco.");
    case None:
    case Other:
        break;
    }
    // None and Other fall through to a generic text, with the transport's detail appended only
    // when one was recorded.
    return detail.isEmpty() ? QStringLiteral("O download falhou.")
                            : QStringLiteral("O download falhou: %1").arg(detail);
}
