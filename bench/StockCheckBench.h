#pragma once

class TDM;

// "Verificar Estoque" and the low-stock alert on a generated shop, each against the bare
// fetch of its own statement, measured side by side; and, once, the grouped sums taken
// by walking the movement index product by product, the plan the check does not use.
namespace StockCheckBench {
void run(TDM &dm, int runs);
}
