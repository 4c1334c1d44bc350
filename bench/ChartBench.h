#pragma once

class TDM;

// The chart window on a generated shop: the movement chart of every product over every
// date, and the stock pie of every product, each against the bare fetch of its own
// query, measured side by side. Needs a QApplication and a connected data module.
namespace ChartBench {
void run(TDM &dm, int runs);
}
