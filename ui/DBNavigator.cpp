/*
 * Moves a cache's cursor with four tool buttons. Each click goes through move, which calls a
 * supplied mover or steps the cache, then refreshes the buttons and emits clicked. updateButtons
 * runs on the cache's cursor, row and state signals and when the widget is enabled or disabled. A
 * pair set through setMover replaces both the cache checks and the cache moves.
 */
#include "DBNavigator.h"
#include "DataSource.h"
#include "TableCache.h"
#include <QEvent>
#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

DBNavigator::DBNavigator(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const struct {
        QStyle::StandardPixmap icon;
        const char *hint;
        const char *name;
    } specs[4] = {
        {QStyle::SP_MediaSkipBackward, "Primeiro", "btnPrimeiro"},
        {QStyle::SP_MediaSeekBackward, "Anterior", "btnAnterior"},
        {QStyle::SP_MediaSeekForward, "Próximo", "btnProximo"},
        {QStyle::SP_MediaSkipForward, "Último", "btnUltimo"},
    };
    // Index i follows the enum order First, Prior, Next, Last, which m_buttons and the captured i
    // rely on.
    for (int i = 0; i < 4; ++i) {
        auto *b = new QToolButton(this);
        b->setIcon(style()->standardIcon(specs[i].icon));
        b->setToolTip(QString::fromUtf8(specs[i].hint));
        b->setObjectName(QString::fromLatin1(specs[i].name));
        // The buttons take no focus, so a click leaves the focus in the control being edited.
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        connect(b, &QToolButton::clicked, this, [this, i] { move(Button(i)); });
        layout->addWidget(b);
        m_buttons[i] = b;
    }
    setFocusPolicy(Qt::NoFocus);
    updateButtons();
}

TableCache *DBNavigator::cache() const { return m_cache; }

void DBNavigator::setDataSource(DataSource *source)
{
    // Connections to the former cache are dropped so its signals no longer refresh these buttons.
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_source = source;
    m_cache = source ? source->dataSet() : nullptr;
    if (TableCache *c = m_cache)
        m_connections << connect(c, &TableCache::currentChanged, this, &DBNavigator::updateButtons)
                      << connect(c, &TableCache::rowsChanged, this, &DBNavigator::updateButtons)
                      << connect(c, &TableCache::stateChanged, this, &DBNavigator::updateButtons);
    updateButtons();
}

void DBNavigator::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::EnabledChange)
        updateButtons();
}

void DBNavigator::setMover(std::function<bool(Button)> canMove, std::function<void(Button)> move)
{
    m_canMove = std::move(canMove);
    m_move = std::move(move);
    updateButtons();
}

void DBNavigator::updateButtons()
{
    if (m_canMove) {
        for (Button b : {First, Prior, Next, Last})
            m_buttons[b]->setEnabled(m_canMove(b));
        return;
    }
    TableCache *c = cache();
    const bool usable = c && c->isActive() && c->recordCount() > 0;
    const int position = usable ? c->recNo() : -1;
    // Example: on row 0 First and Prior are off; a closed or empty cache turns all four off.
    const bool atFirst = !usable || position <= 0;
    // Read by pages, the rows after the last one read are still to come.
    const bool atLast = !usable || (position >= c->recordCount() - 1 && !c->canFetchMore());
    m_buttons[First]->setEnabled(!atFirst);
    m_buttons[Prior]->setEnabled(!atFirst);
    m_buttons[Next]->setEnabled(!atLast);
    m_buttons[Last]->setEnabled(!atLast);
}

void DBNavigator::move(Button which)
{
    if (m_move) {
        m_move(which);
        // The buttons are refreshed after a mover's move too, since it may have changed what
        // canMove answers.
        updateButtons();
        emit clicked(which);
        return;
    }
    TableCache *c = cache();
    if (!c || !c->isActive())
        return;
    switch (which) {
    case First: c->first(); break;
    case Prior: c->prior(); break;
    case Next: c->next(); break;
    case Last: c->last(); break;
    }
    updateButtons();
    emit clicked(which);
}
