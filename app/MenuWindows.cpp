/*
 * Fills TFMenu's shared factory table with one factory per built-in window, keyed by the class
 * name the menu entries ask for. It also hands TFEntrada the NF-e import flow. A name that already
 * has a factory keeps it, so a factory set before this runs wins. The TFMenu constructor calls
 * this, and a later call adds nothing new.
 */
#include "MenuWindows.h"
#include "NfeImportFlow.h"
#include "UBackup.h"
#include "UBancoDeDados.h"
#include "UCentroCusto.h"
#include "UCliente.h"
#include "UConsultaMovimentacoes.h"
#include "UEntrada.h"
#include "UFiltroCentroCusto.h"
#include "UEmpresa.h"
#include "UGraficos.h"
#include "UHistoricoMovimentacoes.h"
#include "UImportarNFe.h"
#include "UFiltroEstoque.h"
#include "UFiltroEstoqueSimples.h"
#include "UFiltroMovimentacoes.h"
#include "UFornecedor.h"
#include "UGrupo.h"
#include "UInventario.h"
#include "UMenu.h"
#include "UProdutos.h"
#include "USaida.h"
#include "USobre.h"
#include "USubGrupo.h"
#include "UUsuarios.h"
#include "UVerificarEstoque.h"

namespace MenuWindows {

namespace {

// The name must be spelt exactly as the menu's entries and `abrir` spell it, since the factory
// table is looked up by that text; the factory creates W with the given owner as its parent.
template <class W>
void add(const char *className)
{
    const QString name = QString::fromLatin1(className);
    // Skipping a name that already has a factory is what lets one installed earlier through
    // TFMenu::setWindowFactory replace the built-in window.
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
    add<TFCliente>("TFCliente");
    add<TFFornecedor>("TFFornecedor");
    add<TFProdutos>("TFProdutos");
    add<TFSobre>("TFSobre");
    add<TFUsuarios>("TFUsuarios");
    add<TFBancoDeDados>("TFBancoDeDados");
    add<TFBackup>("TFBackup");
    add<TFGraficos>("TFGraficos");
    add<TFFiltroMovimentacoes>("TFFiltroMovimentacoes");
    add<TFEntrada>("TFEntrada");
    add<TFSaida>("TFSaida");
    add<TFConsultaMovimentacoes>("TFConsultaMovimentacoes");
    add<TFFiltroEstoque>("TFFiltroEstoque");
    add<TFVerificarEstoque>("TFVerificarEstoque");
    add<TFHistoricoMovimentacoes>("TFHistoricoMovimentacoes");
    add<TFInventario>("TFInventario");
    add<TFFiltroEstoqueSimples>("TFFiltroEstoqueSimples");
    add<TFFiltroCentroCusto>("TFFiltroCentroCusto");
    add<TFImportarNFe>("TFImportarNFe");
    // Set again on every call, unlike the window factories above, so an invoice import handed to
    // TFEntrada earlier is replaced here.
    TFEntrada::setInvoiceImport([](QWidget *owner) { return NfeImportFlow::run(owner); });
}

} // namespace MenuWindows
