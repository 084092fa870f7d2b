/*
 * Turns an exception into something the user can read. Translate sorts each error: silent aborts
 * vanish, file errors and errors that arrive during another one go to a plain message box, and the
 * rest go to one of three branches. The general branch has the server word the message, the
 * lost-connection branch uses a fixed sentence, and both end in showWorded, which runs the modal
 * dialog. The accounting branch shows a list of inconsistencies instead and then resets them on
 * the server. If a branch throws, Translate falls back to the raw text, so the plain box must not
 * depend on the database.
 */
#include "romaneio/errors/tf_erro.h"

#include "artwork_p.h"
#include "romaneio/errors/tf_processarcontabilizacaoinconsistencia.h"

#include "romaneio/data/database.h"
#include "romaneio/data/query.h"
#include "romaneio/forms/guard.h"
#include "romaneio/report/newfile.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace romaneio::errors {

TF_Erro *F_Erro = nullptr;

namespace {

// Searched for anywhere in the message, case-sensitively; a match sends the error to
// accountingBranch instead of the general wording.
const QString kMarcaContabil = QStringLiteral("CTB_ONLINE");

// Sets a flag for the lifetime of the object, so a second error that arrives
// while the first is being shown does not re-enter the handler.
class BusyFlag
{
public:
    explicit BusyFlag(bool &flag) : m_flag(flag) { m_flag = true; }
    // Clears the flag instead of restoring an earlier value, which is right only because Translate
    // leaves before building this object when the flag is already set.
    ~BusyFlag() { m_flag = false; }
    // A copy would clear the flag when it died, while the first object still counted on it.
    BusyFlag(const BusyFlag &) = delete;
    BusyFlag &operator=(const BusyFlag &) = delete;

private:
    bool &m_flag;
};

void execBlock(const QString &block)
{
    data::Query q;
    q.setSqlText(block);
    q.execSql();
}

} // namespace

TF_Erro::TF_Erro(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("F_Erro"));
    setModal(true);
    setFixedSize(470, 230);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    // The background covers the whole dialog, so it is lowered beneath its siblings and lets mouse
    // events through. The memo's base is transparent to let this picture show behind the text.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(rect());
    Image1->setPixmap(errorBackground(size(), devicePixelRatioF()));
    Image1->setAttribute(Qt::WA_TransparentForMouseEvents);
    Image1->lower();

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(20, 20, 52, 52);
    Image2->setPixmap(errorIcon(52, devicePixelRatioF()));
    Image2->setAttribute(Qt::WA_TranslucentBackground);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    // With the fixed size of 470 by 230 this gives 362 by 150 pixels: the memo spans x 88 to 450
    // and y 20 to 170, clear of the icon on its left and of the button that starts at y 182.
    Memo1->setGeometry(88, 20, width() - 108, height() - 80);
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    Memo1->viewport()->setAutoFillBackground(false);
    QPalette memoPal = Memo1->palette();
    memoPal.setColor(QPalette::Text, kNavy);
    memoPal.setColor(QPalette::Base, Qt::transparent);
    Memo1->setPalette(memoPal);
    QFont memoFont = Memo1->font();
    memoFont.setPointSizeF(memoFont.pointSizeF() + 1);
    Memo1->setFont(memoFont);

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setAutoRaise(true);
    // The button takes no focus, so the memo keeps it and its text can be selected and copied.
    // Return and Enter still close the dialog through the shortcuts of Fechar1.
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    QFont okFont = SpeedButton1->font();
    okFont.setBold(true);
    SpeedButton1->setFont(okFont);
    QPalette okPal = SpeedButton1->palette();
    okPal.setColor(QPalette::ButtonText, kNavy);
    SpeedButton1->setPalette(okPal);
    SpeedButton1->setGeometry(width() - 100, height() - 48, 80, 30);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = PopupMenu1->addAction(QString());
    Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    Fechar1 = PopupMenu1->addAction(QString());
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    Fechar1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Fechar1->setShortcutContext(Qt::WindowShortcut);
    // The menu is only shown on demand; the dialog carries its shortcuts.
    addAction(Fechar1);

    connect(SpeedButton1, &QToolButton::clicked, this,
            forms::guarded([this] { SpeedButton1Click(SpeedButton1); }));
    connect(Fechar1, &QAction::triggered, this, forms::guarded([this] { SpeedButton1Click(Fechar1); }));
    connect(Copiarinformaestcnicas1, &QAction::triggered, this,
            forms::guarded([this] { Copiarinformaestcnicas1Click(Copiarinformaestcnicas1); }));
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->exec(Memo1->viewport()->mapToGlobal(pos)); });

    // Must stay after the widgets and actions exist: retranslateUi writes to them without
    // checking, and the actions were created with empty texts.
    setFocusProxy(Memo1);
    retranslateUi();
}

TF_Erro::~TF_Erro() = default;

void TF_Erro::retranslateUi()
{
    setWindowTitle(tr("Mensagem"));
    SpeedButton1->setText(tr("&OK"));
    Copiarinformaestcnicas1->setText(tr("Copiar informações técnicas"));
    Fechar1->setText(tr("Fechar"));
}

void TF_Erro::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

QString TF_Erro::messageOf(const std::exception &e)
{
    // A database error carries its text in message(); other exceptions have only what(), whose
    // bytes are read as UTF-8.
    if (auto *db = dynamic_cast<const data::DatabaseError *>(&e))
        return db->message();
    return QString::fromUtf8(e.what());
}

void TF_Erro::Translate(QObject *, const std::exception &e) noexcept
{
    if (dynamic_cast<const forms::SilentAbort *>(&e))
        return;
    const QString message = messageOf(e);
    // A file that could not be written is no database error: the server has
    // nothing to say about it, and its own sentence already says what happened.
    if (m_busy || dynamic_cast<const report::FileError *>(&e)) {
        // Also taken when a second error is raised from the event loop of a dialog already on
        // show. Going through the branches again would overwrite sMensagemTecnica and run the same
        // dialog inside itself.
        showPlain(message);
        return;
    }
    // Declared outside the try, so the flag is still set while the catch block shows its plain
    // box.
    BusyFlag busy(m_busy);
    try {
        const auto *database = dynamic_cast<const data::DatabaseError *>(&e);
        // A lost connection cannot word its own message, nor record anything:
        // the handler says so itself and sends nothing more.
        if (database && database->connectionLost())
            lostConnectionBranch(message);
        else if (message.contains(kMarcaContabil))
            accountingBranch();
        else
            generalBranch(message);
    } catch (...) {
        // The server could not word the message (or record the accounting
        // failure): the user still gets the raw text, once.
        showPlain(message);
    }
}

QString TF_Erro::mensagemErroSql()
{
    return QStringLiteral("select velor.pkg_erro.mensagem_erro(:1) mensagem from dual");
}

QString TF_Erro::gravaInconsistenciaSql()
{
    // The pieces are joined without line breaks, so the leading spaces are what keep BEGIN apart
    // from the next word.
    return QStringLiteral("BEGIN") + QStringLiteral("  VELOR_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;")
           + QStringLiteral("END;");
}

QString TF_Erro::zeraInconsistenciaSql()
{
    // Both statements travel in one block: if the procedure raises an error, the DELETE after it
    // is not run.
    return QStringLiteral("BEGIN") + QStringLiteral("  VELOR_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;")
           + QStringLiteral("  DELETE VELOR_FIS.INCONSISTENCIA_CONTABILIZACAO;") + QStringLiteral("END;");
}

void TF_Erro::generalBranch(const QString &message)
{
    // Stored before the server is asked, because the copy action puts this raw text beside the
    // worded one.
    sMensagemTecnica = message;
    QString worded;
    {
        // The inner scope destroys the query before showWorded starts its modal loop, so no cursor
        // stays open while the user reads.
        data::Query q;
        q.setSqlText(mensagemErroSql());
        q.paramByName(QStringLiteral("1")).setAsString(message);
        q.open();
        worded = q.fieldByName(QStringLiteral("mensagem")).asString();
    }
    showWorded(worded);
}

void TF_Erro::lostConnectionBranch(const QString &message)
{
    sMensagemTecnica = message;
    showWorded(tr("A conexão com o banco de dados foi perdida. Feche o sistema e entre novamente."));
}

void TF_Erro::showWorded(const QString &worded)
{
    Memo1->setPlainText(worded);
    Memo1->moveCursor(QTextCursor::Start);
    Memo1->setFocus();
    // Over the form where the error happened, not at a corner of the screen.
    if (QWidget *form = QApplication::activeWindow(); form && form != this) {
        adjustSize();
        // For a form at (100, 100) sized 800 by 600 the centre is (499, 399); less the dialog's
        // own centre (234, 114), the top left corner lands on (265, 285).
        move(form->frameGeometry().center() - rect().center());
    }
    exec();
}

void TF_Erro::accountingBranch()
{
    // Recorded before the list is built, since the list reads the inconsistency table. It stands
    // outside the try: if it fails, neither the list nor the reset runs.
    execBlock(gravaInconsistenciaSql());

    std::exception_ptr failure;
    TF_ProcessarContabilizacaoInconsistencia *list = nullptr;
    try {
        list = new TF_ProcessarContabilizacaoInconsistencia();
        list->reopen();
        if (list->rowCount() > 0)
            list->exec();
    } catch (...) {
        // The failure is held back so that the reset below still runs. It is rethrown afterwards,
        // and Translate then shows the original message in the plain box. If the constructor
        // itself threw, list is still null.
        failure = std::current_exception();
    }
    // The cursor is closed by hand because deleteLater only destroys the form once control is back
    // in an event loop, which is after the reset.
    if (list) {
        // Its cursor must not hold the rows the reset deletes.
        list->Q_Inconsistencia->close();
        list->deleteLater();
    }
    execBlock(zeraInconsistenciaSql());
    if (failure)
        std::rethrow_exception(failure);
}

void TF_Erro::showPlain(const QString &message)
{
    // Over the form where the error happened, not at a corner of the screen.
    QMessageBox box(QMessageBox::Critical, tr("Erro"), message, QMessageBox::Ok, QApplication::activeWindow());
    box.setObjectName(QStringLiteral("F_Erro_plain"));
    box.exec();
}

void TF_Erro::SpeedButton1Click(QObject *)
{
    done(QDialog::Accepted);
}

void TF_Erro::Copiarinformaestcnicas1Click(QObject *)
{
    const QString crlf = QStringLiteral("\r\n");
    // The memo's own line breaks travel as the clipboard's line breaks.
    QString shown = Memo1->toPlainText();
    // The memo separates lines with a bare line feed, so "a\nb" becomes "a\r\nb", matching the
    // breaks used around the two headings.
    shown.replace(QLatin1Char('\n'), crlf);
    const QString text = QStringLiteral("****** Mensagem Exibida ******") + crlf + shown + crlf + crlf
                         + QStringLiteral("****** Mensagem Técnica ******") + crlf + sMensagemTecnica + crlf;
    QGuiApplication::clipboard()->setText(text);
}

} // namespace romaneio::errors
