#include "StockEvents.h"

StockEvents &StockEvents::instance()
{
    static StockEvents events;
    return events;
}
