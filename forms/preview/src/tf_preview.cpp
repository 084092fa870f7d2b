// The preview window: its parts built one by one, and what each control
// does. The text search has a unit of its own (preview_search.h).
#include "romaneio/forms/tf_preview.h"

#include "tf_preview_p.h"

#include "romaneio/forms/guard.h"
#include "romaneio/forms/open_lists.h"
#include "romaneio/forms/tnumedit.h"
#include "romaneio/report/report.h"
#include "romaneio/report/viewer.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <stdexcept>

namespace romaneio::forms {

// Names the preview now showing a report, without owning it. It is set around Execute and cleared
// afterwards, and the destructor clears it too if it still names that window.
TF_Preview *F_Preview = nullptr;

namespace {

// Builds a button without connecting it. The callers here pass empty captions and hints, because
// retranslateUi writes the words later; caption is not used at all when pictureOnly is set.
QToolButton *toolButton(QWidget *parent, const QString &name, const QString &caption, const QString &hint,
                        QStyle::StandardPixmap icon, bool pictureOnly)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::NoFocus);   // tool buttons never take the focus from the page box
    if (pictureOnly) {
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setAutoRaise(true);
    } else {
        b->setText(caption);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setMinimumWidth(56);
    }
    return b;
}

// Makes a menu entry whose shortcut works anywhere in the window. The caption may be empty here,
// as retranslateUi fills it in.
QAction *menuAction(TF_Preview *owner, QMenu *menu, const QString &name, const QString &caption, const QKeySequence &key)
{
    auto *a = new QAction(caption, owner);
    a->setObjectName(name);
    a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
    // The window needs the action as well as the menu: an action held only by a closed popup menu
    // would not fire on its shortcut.
    owner->addAction(a);
    menu->addAction(a);
    return a;
}

// Tells whether a key must reach the window's menu instead of an edit box: Ctrl+P, Ctrl+G, Ctrl+Z
// or a plain Esc. The modifiers must match exactly, so Ctrl+Shift+Z gives false. eventFilter asks
// this for both of its boxes.
bool isMenuShortcut(const QKeyEvent *k)
{
    // The keypad bit only says where the key sits, so it must not spoil the exact comparison
    // below.
    const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier)
        return k->key() == Qt::Key_P || k->key() == Qt::Key_G || k->key() == Qt::Key_Z;
    return mods == Qt::NoModifier && k->key() == Qt::Key_Escape;
}

// Swallows the repeats of a key still held down when a window closed, so that
// a held Esc closes one window and not the one behind it too. Gone at the
// key's release, or after a moment should the release never come.
class HeldKeyGuard : public QObject
{
public:
    // The application is the parent and the guard deletes itself, so whoever creates one keeps no
    // pointer to it. As a filter on the application it sees a key event before the widget the
    // event is meant for.
    explicit HeldKeyGuard(int key) : QObject(QCoreApplication::instance()), m_key(key)
    {
        QCoreApplication::instance()->installEventFilter(this);
        QTimer::singleShot(3000, this, &QObject::deleteLater);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        const QEvent::Type t = event->type();
        // ShortcutOverride counts too: it comes before the key press and decides whether a
        // shortcut may fire.
        if (t != QEvent::KeyPress && t != QEvent::KeyRelease && t != QEvent::ShortcutOverride)
            return false;
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() != m_key)
            return false;
        // Some platforms send repeated releases as well as repeated presses while a key is held.
        // Both are swallowed here, so only the real release gets to the deletion below.
        if (k->isAutoRepeat()) {
            // Accepted: no shortcut fires, no widget sees it.
            event->accept();
            return true;
        }
        if (t == QEvent::KeyRelease)
            deleteLater();
        // The real release, or a fresh press of the same key, goes on to its widget as usual.
        return false;
    }

private:
    int m_key;
};

} // namespace

// Builds the window in an order that matters: buildPageView creates the viewer that the search
// bar, the status bar and the menu connect to, so it must run before those three. retranslateUi
// comes last because it touches controls from every part, and the search object too.
TF_Preview::TF_Preview(QWidget *owner) : QDialog(owner), d(std::make_unique<Private>(this))
{
    setObjectName(QStringLiteral("F_Preview"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    keepEscForOpenLists(this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(d->buildToolBar());
    column->addLayout(d->buildPageView(), 1);
    column->addWidget(d->buildSearchBar());
    column->addWidget(d->buildStatusBar());
    d->buildMenu();

    // The tool buttons refuse the focus, so Tab leads from the page box straight to the zoom list.
    setTabOrder(d->NumEdit1, d->cbZoom);
    retranslateUi();
}

// Exit, print, divider, then the paging and zoom groups and the outline's
// button.
QWidget *TF_Preview::Private::buildToolBar()
{
    ToolBar1 = new QWidget(q);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    auto *bar = new QHBoxLayout(ToolBar1);
    bar->setContentsMargins(4, 2, 4, 2);
    B_Sair = toolButton(ToolBar1, QStringLiteral("B_Sair"), {}, {},
                        QStyle::SP_DialogCloseButton, false);
    B_Imprime = toolButton(ToolBar1, QStringLiteral("B_Imprime"), {}, {},
                           QStyle::SP_FileDialogDetailedView, false);
    ToolButton7 = new QFrame(ToolBar1);
    ToolButton7->setObjectName(QStringLiteral("ToolButton7"));
    ToolButton7->setFrameShape(QFrame::VLine);
    ToolButton7->setFrameShadow(QFrame::Sunken);
    bar->addWidget(B_Sair);
    bar->addWidget(B_Imprime);
    bar->addWidget(ToolButton7);

    Panel4 = new QWidget(ToolBar1);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    auto *groups = new QHBoxLayout(Panel4);
    groups->setContentsMargins(0, 0, 0, 0);
    groups->addWidget(buildPaging(Panel4));
    groups->addWidget(buildZoom(Panel4));
    bar->addWidget(Panel4);
    B_Indice = toolButton(ToolBar1, QStringLiteral("B_Indice"), {}, {},
                          QStyle::SP_FileDialogListView, false);
    B_Indice->setCheckable(true);
    bar->addWidget(B_Indice);
    bar->addStretch(1);

    QObject::connect(B_Sair, &QToolButton::clicked, q, guarded([this] { B_SairClick(); }));
    QObject::connect(B_Imprime, &QToolButton::clicked, q, guarded([this] { B_ImprimeClick(); }));
    QObject::connect(B_Indice, &QToolButton::clicked, q, guarded([this] { B_IndiceClick(); }));
    return ToolBar1;
}

// The page buttons around the page box, which also takes the window's
// navigation keys.
QGroupBox *TF_Preview::Private::buildPaging(QWidget *parent)
{
    Panel2 = new QGroupBox(parent);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto *paging = new QHBoxLayout(Panel2);
    paging->setContentsMargins(4, 2, 4, 2);
    SpeedButton3 = toolButton(Panel2, QStringLiteral("SpeedButton3"), {}, {}, QStyle::SP_MediaSkipBackward, true);
    SpeedButton4 = toolButton(Panel2, QStringLiteral("SpeedButton4"), {}, {}, QStyle::SP_MediaSeekBackward, true);
    NumEdit1 = new TNumEdit(Panel2);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setAlignment(Qt::AlignCenter);
    NumEdit1->setDecimals(0);
    NumEdit1->setShowSeparator(true);
    NumEdit1->setValue(1);
    NumEdit1->setFixedWidth(70);
    SpeedButton5 = toolButton(Panel2, QStringLiteral("SpeedButton5"), {}, {}, QStyle::SP_MediaSeekForward, true);
    SpeedButton6 = toolButton(Panel2, QStringLiteral("SpeedButton6"), {}, {}, QStyle::SP_MediaSkipForward, true);
    paging->addWidget(SpeedButton3);
    paging->addWidget(SpeedButton4);
    paging->addWidget(NumEdit1);
    paging->addWidget(SpeedButton5);
    paging->addWidget(SpeedButton6);

    QObject::connect(SpeedButton3, &QToolButton::clicked, q, guarded([this] { SpeedButton3Click(); }));
    QObject::connect(SpeedButton4, &QToolButton::clicked, q, guarded([this] { SpeedButton4Click(); }));
    QObject::connect(SpeedButton5, &QToolButton::clicked, q, guarded([this] { SpeedButton5Click(); }));
    QObject::connect(SpeedButton6, &QToolButton::clicked, q, guarded([this] { SpeedButton6Click(); }));
    // Entering the box starts the report's run the first time after the window is shown; leaving
    // it goes to the page typed.
    QObject::connect(NumEdit1, &TNumEdit::entered, q, guarded([this] { NumEdit1Enter(); }));
    QObject::connect(NumEdit1, &TNumEdit::exited, q, guarded([this] { NumEdit1Exit(); }));
    // The window sees the box's keys first, in eventFilter, and turns the navigation keys into
    // scrolling and paging through NumEdit1KeyDown.
    NumEdit1->installEventFilter(q);
    return Panel2;
}

// The order of the entries is a rule shared with two other methods: cbZoomChange tells the first
// three apart by index, and retranslateUi names them by index. The others are read as a number
// followed by a percent sign.
QGroupBox *TF_Preview::Private::buildZoom(QWidget *parent)
{
    Panel3 = new QGroupBox(parent);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto *zoom = new QHBoxLayout(Panel3);
    zoom->setContentsMargins(4, 2, 4, 2);
    cbZoom = new QComboBox(Panel3);
    cbZoom->setObjectName(QStringLiteral("cbZoom"));
    cbZoom->setEditable(false);
    // The first three entries are named in retranslateUi.
    cbZoom->addItems({QString(), QString(), QString(), QStringLiteral("10%"),
                      QStringLiteral("25%"), QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
                      QStringLiteral("150%")});
    zoom->addWidget(cbZoom);

    // The activated signal comes from the user's choice only, also when the same entry is chosen
    // again. Setting the index or the words from code does not change the zoom.
    QObject::connect(cbZoom, &QComboBox::activated, q, guarded([this] { cbZoomChange(); }));
    return Panel3;
}

// The outline, hidden until asked for, beside the viewer.
QHBoxLayout *TF_Preview::Private::buildPageView()
{
    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    TV_Indice = new QTreeView(q);
    TV_Indice->setObjectName(QStringLiteral("TV_Indice"));
    TV_Indice->setHeaderHidden(true);
    // The model gets a function rather than the outline itself, because the viewer is created only
    // a few lines below. The function must not be called before that.
    m_outline = new detail::OutlineModel([this]() -> const report::Outline & { return ppViewer1->outline(); }, q);
    TV_Indice->setModel(m_outline);
    TV_Indice->setFixedWidth(280);
    TV_Indice->setUniformRowHeights(true);   // fast with thousands of entries
    TV_Indice->hide();
    body->addWidget(TV_Indice);
    ppViewer1 = new report::Viewer(q);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    // Must agree with entry 0 of cbZoom, which FormShow selects without applying it.
    ppViewer1->setZoomSetting(report::zsPageWidth);
    // NumEdit1KeyDown measures its moves in these steps: an arrow key scrolls by 20, and Page Up
    // or Page Down by ten steps, which is 200.
    ppViewer1->verticalBar()->setSingleStep(20);
    ppViewer1->horizontalBar()->setSingleStep(20);
    body->addWidget(ppViewer1, 1);
    // With an interval of 0 the timer fires whenever the event loop has nothing else to do, so
    // pages are made ahead for the outline while the window still answers.
    m_fill = new QTimer(q);
    m_fill->setInterval(0);

    QObject::connect(ppViewer1, &report::Viewer::pageChanged, q, guarded([this] { ppViewer1PageChange(); }));
    QObject::connect(ppViewer1, &report::Viewer::outlineGrown, q, guarded([this] { ppViewer1OutlineGrown(); }));
    // This handler needs the entry as an argument, so the guard is applied inside the lambda.
    const auto activate = [this](const QModelIndex &entry) { runGuarded([this, entry] { TV_IndiceActivate(entry); }); };
    // Enter arrives as activated and a single click as clicked. Where the desktop style activates
    // on one click both signals come, and the second only asks for the same page again.
    QObject::connect(TV_Indice, &QTreeView::activated, q, activate);
    QObject::connect(TV_Indice, &QTreeView::clicked, q, activate);
    // Makes four pages a turn and stops itself once the viewer has no more to make or the window
    // is hidden. NumEdit1Enter and showOutline start it.
    QObject::connect(m_fill, &QTimer::timeout, q, guarded([this] {
        if (!q->isVisible() || !ppViewer1->makeMorePages(4))
            m_fill->stop();
    }));
    return body;
}

// The search bar, hidden until Ctrl+F; its own keys are taken in
// TF_Preview::eventFilter.
QWidget *TF_Preview::Private::buildSearchBar()
{
    Panel5 = new QFrame(q);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Panel5->setFrameShape(QFrame::StyledPanel);
    auto *find = new QHBoxLayout(Panel5);
    find->setContentsMargins(6, 2, 6, 2);
    Label5 = new QLabel(Panel5);
    Label5->setObjectName(QStringLiteral("Label5"));
    find->addWidget(Label5);
    E_Busca = new QLineEdit(Panel5);
    E_Busca->setObjectName(QStringLiteral("E_Busca"));
    E_Busca->setMinimumWidth(240);
    find->addWidget(E_Busca);
    B_BuscaAnterior = toolButton(Panel5, QStringLiteral("B_BuscaAnterior"), {}, {},
                                 QStyle::SP_ArrowUp, true);
    B_BuscaProxima = toolButton(Panel5, QStringLiteral("B_BuscaProxima"), {}, {},
                                QStyle::SP_ArrowDown, true);
    find->addWidget(B_BuscaAnterior);
    find->addWidget(B_BuscaProxima);
    cbSemAcentos = new QCheckBox(Panel5);
    cbSemAcentos->setObjectName(QStringLiteral("cbSemAcentos"));
    cbSemAcentos->setChecked(true);
    find->addWidget(cbSemAcentos);
    L_Busca = new QLabel(Panel5);
    L_Busca->setObjectName(QStringLiteral("L_Busca"));
    // Its text names the needle, which may be long: the label must not
    // widen the window past the screen.
    L_Busca->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    find->addWidget(L_Busca, 1);
    Panel5->hide();
    // The search keeps references to the window, the viewer and the label, so all three must exist
    // by now. They also outlive it: the private part is destroyed before the window's child
    // widgets are.
    m_search = std::make_unique<detail::PreviewSearch>(*q, *ppViewer1, *L_Busca);

    QObject::connect(B_BuscaProxima, &QToolButton::clicked, q, guarded([this] { Localizar(false); }));
    QObject::connect(B_BuscaAnterior, &QToolButton::clicked, q, guarded([this] { Localizar(true); }));
    // eventFilter takes Enter, Shift+Enter and Esc from this box.
    E_Busca->installEventFilter(q);
    return Panel5;
}

QWidget *TF_Preview::Private::buildStatusBar()
{
    Panel1 = new QFrame(q);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    auto *status = new QHBoxLayout(Panel1);
    status->setContentsMargins(6, 2, 6, 2);
    // The dots stand until the viewer first reports a status.
    L_Status = new QLabel(QStringLiteral("..."), Panel1);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    QFont bold = L_Status->font();
    bold.setBold(true);
    L_Status->setFont(bold);
    status->addWidget(L_Status, 1);

    QObject::connect(ppViewer1, &report::Viewer::statusChanged, q, guarded([this] { ppViewer1StatusChange(); }));
    return Panel1;
}

// The popup menu, on the window and on the viewer; its items carry the
// window's shortcuts.
void TF_Preview::Private::buildMenu()
{
    PopupMenu1 = new QMenu(q);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Imprime1 = menuAction(q, PopupMenu1, QStringLiteral("Imprime1"), {}, QKeySequence(Qt::CTRL | Qt::Key_P));
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N1"));
    Irparapgina1 = menuAction(q, PopupMenu1, QStringLiteral("Irparapgina1"), {},
                              QKeySequence(Qt::CTRL | Qt::Key_G));
    Zoom1 = menuAction(q, PopupMenu1, QStringLiteral("Zoom1"), {}, QKeySequence(Qt::CTRL | Qt::Key_Z));
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N3"));
    Localizar1 = menuAction(q, PopupMenu1, QStringLiteral("Localizar1"), {},
                            QKeySequence(Qt::CTRL | Qt::Key_F));
    LocalizarProxima1 = menuAction(q, PopupMenu1, QStringLiteral("LocalizarProxima1"), {},
                                   QKeySequence(Qt::Key_F3));
    LocalizarAnterior1 = menuAction(q, PopupMenu1, QStringLiteral("LocalizarAnterior1"), {},
                                    QKeySequence(Qt::SHIFT | Qt::Key_F3));
    PopupMenu1->addSeparator();
    Sair1 = menuAction(q, PopupMenu1, QStringLiteral("Sair1"), {}, QKeySequence(Qt::Key_Escape));
    // Under this policy Qt emits a signal for a context menu request instead of handling it in the
    // widget. Both the window and the viewer need it for the same menu to open over either.
    q->setContextMenuPolicy(Qt::CustomContextMenu);
    ppViewer1->setContextMenuPolicy(Qt::CustomContextMenu);
    // popup returns at once, unlike exec, so no second event loop runs inside the handler. The
    // menu opens at the mouse pointer even when the keyboard asked for it.
    auto popup = [this] { PopupMenu1->popup(QCursor::pos()); };
    QObject::connect(q, &QWidget::customContextMenuRequested, q, popup);
    QObject::connect(ppViewer1, &QWidget::customContextMenuRequested, q, popup);

    QObject::connect(Imprime1, &QAction::triggered, q, guarded([this] { Imprime1Click(); }));
    QObject::connect(Irparapgina1, &QAction::triggered, q, guarded([this] { Irparapgina1Click(); }));
    QObject::connect(Zoom1, &QAction::triggered, q, guarded([this] { Zoom1Click(); }));
    QObject::connect(Sair1, &QAction::triggered, q, guarded([this] { Sair1Click(); }));
    QObject::connect(Localizar1, &QAction::triggered, q, guarded([this] { Localizar1Click(); }));
    // F3 and Shift+F3 run the same search as the two arrow buttons; with nothing typed yet they
    // open the search bar instead.
    QObject::connect(LocalizarProxima1, &QAction::triggered, q, guarded([this] { Localizar(false); }));
    QObject::connect(LocalizarAnterior1, &QAction::triggered, q, guarded([this] { Localizar(true); }));
}

TF_Preview::~TF_Preview()
{
    // Hidden before the private part goes: hiding a shown window moves the
    // focus, and the focus handlers reach that part.
    hide();
    // Another preview may be the one named by now, and its pointer must stay.
    if (F_Preview == this)
        F_Preview = nullptr;
}

// Shows the report and returns when the window is closed. The report is not run from here
// directly: exec shows the window, showEvent gives the page box the focus, and NumEdit1Enter then
// starts the run. The caller keeps the report and must keep it alive until this returns.
void TF_Preview::Execute(report::Report &report)
{
    // The viewer lets go of the report (and of its run) on every path.
    struct Detach
    {
        report::Viewer *viewer;
        ~Detach() { viewer->setReport(nullptr); }
    } detach{d->ppViewer1};
    // Set before exec, because the run started during the show takes its report from the viewer.
    d->ppViewer1->setReport(&report);
    // Fill the screen even where no window manager honours the maximised
    // state (a bare X server, a kiosk session).
    if (QScreen *s = screen())
        setGeometry(s->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);
    exec();
    // Created once the modal loop has ended, whichever way the window was closed, so that an Esc
    // still held down does not go on to the window behind. It deletes itself.
    new HeldKeyGuard(Qt::Key_Escape);
}

// Whether the run was started since the window was last shown; FormShow clears the flag at each
// new show.
bool TF_Preview::executed() const { return d->m_executed; }
int TF_Preview::currentPage() const { return d->ppViewer1->absolutePageNo(); }
// PreviewSearch takes this count as final only once the viewer's pageCountKnown says so; before
// that, more pages may still be made.
int TF_Preview::pageCount() const { return d->ppViewer1->pageCount(); }
int TF_Preview::outlineEntries() const { return d->m_outline->entries(); }
bool TF_Preview::searching() const { return d->m_search->searching(); }

// Goes through the button's click, so the choice is also saved as if the user had made it. Without
// the comparison, asking for the state already set would toggle it away.
void TF_Preview::setOutlineShown(bool shown)
{
    if (d->B_Indice->isChecked() != shown)
        d->B_Indice->click();
}

// Does what a user does: opens the bar, types the text and searches. The match may be found only
// later, from the search's timer, and searching() tells whether it is still looking. An empty text
// just leaves the bar open.
void TF_Preview::findText(const QString &text, bool backward)
{
    d->Localizar1Click();
    d->E_Busca->setText(text);
    d->Localizar(backward);
}

void TF_Preview::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, as when a minimised window is restored.
    // The report must not be started over for that.
    if (event->spontaneous())
        return;
    // Has to come before the focus is set below: the focus leads to NumEdit1Enter, which does
    // nothing unless FormShow has cleared m_executed.
    runGuarded([this] { d->FormShow(); });
    d->m_selectOnActivation = true;
    d->NumEdit1->setFocus(Qt::OtherFocusReason);
    // Should the window not be activated (no window manager), the page box
    // gets no focus event: generate anyway once the window is up.
    QTimer::singleShot(0, this, guarded([this] {
        // If the focus event did arrive, the run has already started. The window may also have
        // been closed before this timer fired, and then nothing should run.
        if (!d->m_executed && isVisible())
            d->NumEdit1Enter();
    }));
}

void TF_Preview::Private::FormShow()
{
    m_executed = false;
    m_outline->reset();
    // Calls showOutline and not the click handler, so reading the saved choice does not write it
    // again. m_executed is false at this point, so the filling of pages waits for NumEdit1Enter.
    showOutline(QSettings().value(QStringLiteral("preview/outline"), false).toBool());
    // The viewer starts at page width already: select, don't apply.
    const QSignalBlocker block(cbZoom);
    cbZoom->setCurrentIndex(0);
}

// Starts the report's run once for each show. Later returns of the focus to the page box, from the
// zoom list for example, end at the check.
void TF_Preview::Private::NumEdit1Enter()
{
    if (m_executed)
        return;
    // Set before the run, so that a second entry arriving while the report is being made cannot
    // start it again. It also stays set if the run throws.
    m_executed = true;
    if (report::Report *r = ppViewer1->report())
        r->printToDevices();
    // showOutline could not start the timer before the run began, so an outline already open gets
    // its pages from here.
    if (B_Indice->isChecked())
        m_fill->start();
}

// Turns the box's value into a page and goes there, both on leaving the box and on Enter. A value
// of 12 becomes the text "12" and is accepted; 2.5 or a number beyond int fails in toInt and is
// thrown as a message for the guarded caller.
void TF_Preview::Private::NumEdit1Exit()
{
    // The box holds a number; a page is a whole one.
    const QString text = QString::number(NumEdit1->value(), 'g', 15);
    bool ok = false;
    const int page = text.toInt(&ok);
    if (!ok)
        throw std::runtime_error(TF_Preview::tr("'%1' não é um número de página válido").arg(text).toStdString());
    ppViewer1->gotoPage(page);
}

// Scrolls within the page and turns it at the edges. The scroll bars clamp what they are given, so
// no case needs its own range check.
void TF_Preview::Private::NumEdit1KeyDown(QKeyEvent *key)
{
    QScrollBar *v = ppViewer1->verticalBar();
    QScrollBar *h = ppViewer1->horizontalBar();
    // Qt's maximum is already the range less the visible height.
    const int bottom = v->maximum();
    const bool ctrlOnly = (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        NumEdit1Exit();
        break;
    case Qt::Key_PageUp:
        // Only at the very top does the page turn. From 120, one press asks for -80 and stops at
        // 0; the next one goes to the page before.
        if (v->value() == 0) {
            if (ppViewer1->absolutePageNo() > 1) {
                ppViewer1->priorPage();
                // The maximum is read again because the page before may have another height, which
                // the value of bottom taken earlier does not know. Landing at its end lets the
                // reading go on upwards.
                v->setValue(v->maximum());
            }
        } else {
            v->setValue(v->value() - 10 * v->singleStep());
        }
        break;
    case Qt::Key_PageDown:
        // A page that fits the window has a maximum of 0, so the first press already turns it.
        if (v->value() >= bottom) {
            const int before = ppViewer1->absolutePageNo();
            ppViewer1->nextPage();
            // On the last page the number does not change and the view stays at the bottom instead
            // of jumping back to the top.
            if (ppViewer1->absolutePageNo() != before)
                v->setValue(0);
        } else {
            v->setValue(v->value() + 10 * v->singleStep());
        }
        break;
    case Qt::Key_Home:
        // Ctrl+Home and Ctrl+End move through the report, while the plain keys move within the
        // page shown.
        if (ctrlOnly)
            ppViewer1->firstPage();
        else
            v->setValue(0);
        break;
    case Qt::Key_End:
        if (ctrlOnly)
            ppViewer1->lastPage();
        else
            v->setValue(bottom);
        break;
    case Qt::Key_Up:
        v->setValue(v->value() - v->singleStep());
        break;
    case Qt::Key_Down:
        v->setValue(v->value() + v->singleStep());
        break;
    case Qt::Key_Left:
        h->setValue(h->value() - h->singleStep());
        break;
    case Qt::Key_Right:
        h->setValue(h->value() + h->singleStep());
        break;
    default:
        break;
    }
}

// Every page change the viewer reports comes through here, whether from a button, the outline or a
// search. Writing the number into the box does not navigate by itself; that takes Enter or leaving
// the box.
void TF_Preview::Private::ppViewer1PageChange()
{
    NumEdit1->setValue(ppViewer1->absolutePageNo());
    emit q->pageChanged();
}

void TF_Preview::Private::ppViewer1StatusChange()
{
    L_Status->setText(ppViewer1->status());
}

void TF_Preview::Private::SpeedButton3Click() { ppViewer1->firstPage(); }
void TF_Preview::Private::SpeedButton4Click() { ppViewer1->priorPage(); }
void TF_Preview::Private::SpeedButton5Click() { ppViewer1->nextPage(); }
void TF_Preview::Private::SpeedButton6Click() { ppViewer1->lastPage(); }

// Applies the entry just chosen. "Tamanho Normal" and "100%" both set 100.
void TF_Preview::Private::cbZoomChange()
{
    // The named entries by place: their words follow the language.
    const QString t = cbZoom->currentText();
    const int entry = cbZoom->currentIndex();
    if (entry == 0) {
        ppViewer1->setZoomSetting(report::zsPageWidth);
    } else if (entry == 1) {
        ppViewer1->setZoomSetting(report::zsWholePage);
    } else if (entry == 2) {
        ppViewer1->setZoomPercentage(100);
    } else if (t.endsWith(u'%')) {
        bool ok = false;
        // The percent sign is cut off before the conversion: "75%" becomes "75" and then 75.
        const int percent = t.chopped(1).toInt(&ok);
        if (ok && percent > 0)
            ppViewer1->setZoomPercentage(percent);
    }
    // Gives the focus back to the page box, where the arrow and page keys move through the report
    // again.
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TF_Preview::Private::B_ImprimeClick() { ppViewer1->print(); }
void TF_Preview::Private::B_SairClick() { q->close(); }
// Clicks the button instead of printing directly, so the menu does nothing while the button is
// disabled. Sair1Click works the same way.
void TF_Preview::Private::Imprime1Click() { B_Imprime->click(); }
void TF_Preview::Private::Irparapgina1Click() { NumEdit1->setFocus(Qt::ShortcutFocusReason); }
void TF_Preview::Private::Zoom1Click() { cbZoom->setFocus(Qt::ShortcutFocusReason); }
void TF_Preview::Private::Sair1Click() { B_Sair->click(); }

void TF_Preview::Private::B_IndiceClick()
{
    // A checkable button has already changed its state when clicked is emitted, so this is the new
    // one.
    const bool shown = B_Indice->isChecked();
    // FormShow reads this key the next time a preview is shown.
    QSettings().setValue(QStringLiteral("preview/outline"), shown);
    showOutline(shown);
}

// Shows or hides the outline, and makes pages ahead only while it is shown. Setting the button's
// check mark here emits no click, so B_IndiceClick is not entered again.
void TF_Preview::Private::showOutline(bool shown)
{
    B_Indice->setChecked(shown);
    TV_Indice->setVisible(shown);
    // Before the run has started there is nothing to fill from; NumEdit1Enter starts the timer
    // then.
    if (shown && m_executed)
        m_fill->start();
    else if (!shown)
        m_fill->stop();
}

void TF_Preview::Private::ppViewer1OutlineGrown()
{
    m_outline->catchUp();
}

void TF_Preview::Private::TV_IndiceActivate(const QModelIndex &entry)
{
    // The model keeps each entry's page under PageRole.
    if (entry.isValid())
        ppViewer1->gotoPage(entry.data(detail::OutlineModel::PageRole).toInt());
}

void TF_Preview::Private::Localizar1Click()
{
    Panel5->show();
    E_Busca->setFocus(Qt::ShortcutFocusReason);
    // With the old text selected, typing replaces it, while F3 or Enter still searches for it
    // again.
    E_Busca->selectAll();
}

// Hands the text over to PreviewSearch, which goes on from the marked match while the text and the
// accents option stay the same, and starts over when either changes.
void TF_Preview::Private::Localizar(bool backward)
{
    const QString needle = E_Busca->text();
    if (needle.isEmpty()) {
        Localizar1Click();
        return;
    }
    m_search->find(needle, cbSemAcentos->isChecked(), backward);
}

// Writes every word of the window in the current language, from the constructor and again at each
// language change. A new control gets its text here and not where it is built, or it would keep
// the old language.
void TF_Preview::retranslateUi()
{
    setWindowTitle(tr("Visualização"));
    d->B_Sair->setText(tr("&Sair"));
    d->B_Sair->setToolTip(tr("Fechar a janela"));
    d->B_Imprime->setText(tr("&Imprime"));
    d->B_Imprime->setToolTip(tr("Imprimir o relatório"));
    d->Panel2->setTitle(tr("Paginação"));
    d->SpeedButton3->setToolTip(tr("Primeira página"));
    d->SpeedButton4->setToolTip(tr("Página anterior"));
    d->NumEdit1->setToolTip(tr("Ir para a página ..."));
    d->SpeedButton5->setToolTip(tr("Próxima página"));
    d->SpeedButton6->setToolTip(tr("Última página"));
    d->Panel3->setTitle(tr("Zoom"));
    d->cbZoom->setToolTip(tr("Zoom"));
    // Only the words of the first three entries change, never their places, so the selected zoom
    // stays as it is.
    d->cbZoom->setItemText(0, tr("Largura da Página"));
    d->cbZoom->setItemText(1, tr("Página Inteira"));
    d->cbZoom->setItemText(2, tr("Tamanho Normal"));
    d->B_Indice->setText(tr("Í&ndice"));
    d->B_Indice->setToolTip(tr("Mostrar o índice do relatório"));
    d->Label5->setText(tr("Localizar:"));
    // The keys named in these two hints are set in buildMenu and must be changed together with
    // them.
    d->B_BuscaAnterior->setToolTip(tr("Ocorrência anterior (Shift+F3)"));
    d->B_BuscaProxima->setToolTip(tr("Próxima ocorrência (F3)"));
    d->cbSemAcentos->setText(tr("Ignorar acentos e maiúsculas"));
    d->Imprime1->setText(tr("Imprime"));
    d->Irparapgina1->setText(tr("Ir para página ..."));
    d->Zoom1->setText(tr("Zoom"));
    d->Localizar1->setText(tr("Localizar ..."));
    d->LocalizarProxima1->setText(tr("Localizar próxima"));
    d->LocalizarAnterior1->setText(tr("Localizar anterior"));
    d->Sair1->setText(tr("Sair"));
    // Before the first search there is no state to write and this does nothing.
    d->m_search->retranslate();
}

void TF_Preview::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    // The page box takes the focus before the window is active; once it is,
    // the page number is selected so that typing replaces it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && d->m_selectOnActivation) {
        // Done once for each show, so coming back from another window later does not select the
        // number again.
        d->m_selectOnActivation = false;
        if (focusWidget() == d->NumEdit1)
            d->NumEdit1->selectAll();
    }
}

// Decides who gets the keys typed in the search box and the page box. Qt first sends a
// ShortcutOverride: accepted, the key comes back as a normal key press; ignored, the window's
// shortcut may fire. Returning true keeps the box from answering for itself.
bool TF_Preview::eventFilter(QObject *watched, QEvent *event)
{
    // Esc is left out here because the next branch gives it a meaning of its own in the search
    // bar.
    if (watched == d->E_Busca && event->type() == QEvent::ShortcutOverride
        && isMenuShortcut(static_cast<QKeyEvent *>(event))
        && static_cast<QKeyEvent *>(event)->key() != Qt::Key_Escape) {
        // Ctrl+Z is the window's zoom key here too, not the edit's undo
        // (which took it once the box had something to undo).
        event->ignore();
        return true;
    }
    if (watched == d->E_Busca && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto *k = static_cast<QKeyEvent *>(event);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (k->key() == Qt::Key_Escape || enter) {
            // The bar's own keys: Esc here never closes the window.
            event->accept();
            // The same key arrives twice, as an override and then as a press. Acting only on the
            // press keeps one Enter from searching twice.
            if (event->type() == QEvent::KeyPress) {
                runGuarded([this, enter, k] {
                    if (enter) {
                        // Shift+Enter searches backwards, as Shift+F3 does.
                        d->Localizar(k->modifiers() & Qt::ShiftModifier);
                    } else if (searching()) {
                        // The first Esc stops a running search and leaves the bar open; the next
                        // one closes the bar. Mere counting is not searching, so Esc then closes
                        // the bar at once.
                        d->m_search->stop();
                    } else {
                        d->Panel5->hide();
                        d->NumEdit1->setFocus(Qt::OtherFocusReason);
                    }
                });
            }
            return true;
        }
    }
    if (watched == d->NumEdit1) {
        // Here Esc is included: from the page box it goes to the menu's shortcut and closes the
        // window.
        if (event->type() == QEvent::ShortcutOverride && isMenuShortcut(static_cast<QKeyEvent *>(event))) {
            // Ctrl+Z is the window's zoom key, not the edit's undo.
            event->ignore();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            runGuarded([this, key] { d->NumEdit1KeyDown(key); });
            // Never consumed: the page box sees the key too.
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace romaneio::forms
