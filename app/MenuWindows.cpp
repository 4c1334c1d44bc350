#include "MenuWindows.h"
#include "UCentroCusto.h"
#include "UEmpresa.h"
#include "UFiltroEstoque.h"
#include "UFiltroMovimentacoes.h"
#include "UGrupo.h"
#include "UMenu.h"
#include "USobre.h"
#include "USubGrupo.h"
#include "UUsuarios.h"

namespace MenuWindows {

namespace {

template <class W>
void add(const char *className)
{
    const QString name = QString::fromLatin1(className);
    if (!TFMenu::hasWindowFactory(name))
        TFMenu::setWindowFactory(name, [](QWidget *owner) -> QWidget * { return new W(owner); });
}

} // namespace

void registerDefaults()
{
    add<TFGrupo>("TFGrupo");
    add<TFSubGrupo>("TFSubGrupo");
    add<TFEmpresa>("TFEmpresa");
    add<TFCentroCusto>("TFCentroCusto");
    add<TFSobre>("TFSobre");
    add<TFUsuarios>("TFUsuarios");
    add<TFFiltroMovimentacoes>("TFFiltroMovimentacoes");
    add<TFFiltroEstoque>("TFFiltroEstoque");
}

} // namespace MenuWindows
