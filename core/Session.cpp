/*
 * Hands out the single Session all windows share, created on first use.
 */
#include "Session.h"

Session &Session::instance()
{
    static Session s;
    return s;
}
